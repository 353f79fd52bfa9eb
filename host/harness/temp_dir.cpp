// TempDir: mkdtemp to make the folder, std::filesystem to fill and remove it.
#include "host/harness/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace harness {

// mkdtemp writes the chosen name over the X's, hence the writable, null-terminated copy. On
// failure path_ stays empty, which the other methods test.
TempDir::TempDir(const std::string& prefix) {
  std::string pattern = "/tmp/" + prefix + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // The error_code form reports failure without throwing, as a destructor needs.
  std::filesystem::remove_all(path_, ec);
  if (ec) std::fprintf(stderr, "could not remove %s: %s\n", path_.c_str(), ec.message().c_str());
}

std::string TempDir::subdir(const std::string& name) const {
  if (path_.empty()) return "";
  std::string dir = path_ + "/" + name;
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // create_directories returns false for a folder that already exists, so the folder itself is
  // checked instead.
  return std::filesystem::is_directory(dir, ec) ? dir : "";
}

}  // namespace harness
