// Asset files by name, resolved against one asset root.
#include "engine/core/file_utils.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace engine {

// Finds and reads asset files: a relative name is joined to one root directory, checked to be a
// regular file and then read whole. The existence check and the readers share the same path
// resolution, so a changed root applies to the next lookup. The one instance is made on first use
// and never deleted.
FileUtils* FileUtils::getInstance() {
  static FileUtils* instance = new FileUtils();
  return instance;
}

FileUtils::FileUtils() {
  const char* env = std::getenv("PICNAME_ASSETS");
  root_ = (env != nullptr && env[0] != '\0') ? env : "assets";
}

// The environment variable wins without a check that its directory exists, while the built-in
// directory must exist to be chosen. The result is only returned; root_ stays as it is.
std::string FileUtils::defaultAssetRoot(const char* builtInDir) {
  const char* env = std::getenv("PICNAME_ASSETS");
  if (env != nullptr && env[0] != '\0') return env;
  if (builtInDir != nullptr && builtInDir[0] != '\0' && isDirectory(builtInDir)) return builtInDir;
  return "assets";
}

bool FileUtils::isDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void FileUtils::setAssetRoot(const std::string& dir) { root_ = dir; }

// With root "assets", "a.png" becomes "assets/a.png"; a name starting with a slash bypasses the
// root.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
  if (name.empty() || name[0] == '/') return name;
  if (root_.empty()) return name;
  if (root_.back() == '/') return root_ + name;
  return root_ + "/" + name;
}

bool FileUtils::isFileExist(const std::string& name) const {
  if (name.empty()) return false;
  struct stat st;
  return ::stat(fullPathForFilename(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FileUtils::getData(const std::string& name, std::vector<uint8_t>& out) const {
  out.clear();
  if (!isFileExist(name)) return false;
  FILE* f = std::fopen(fullPathForFilename(name).c_str(), "rb");
  if (f == nullptr) return false;
  // Collected apart from out, so that a read error midway leaves out empty rather than half
  // filled.
  std::vector<uint8_t> data;
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
  // fread returns 0 both at the end and on an error, so the stream must be asked before it is
  // closed.
  bool ok = std::ferror(f) == 0;
  std::fclose(f);
  if (!ok) return false;
  out.swap(data);
  return true;
}

bool FileUtils::getString(const std::string& name, std::string& out) const {
  std::vector<uint8_t> data;
  out.clear();
  if (!getData(name, data)) return false;
  out.assign(data.begin(), data.end());
  return true;
}

}  // namespace engine
