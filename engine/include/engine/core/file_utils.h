// Asset files read by name, relative to one asset root.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
 public:
  // The one file access of the process (a platform interface); never nullptr.
  static FileUtils* getInstance();

  // The asset folder a host starts with: PICNAME_ASSETS when set and not empty, else builtInDir
  // when it names an existing directory (nullptr or "" skips it), else "assets" in the working
  // directory.
  static std::string defaultAssetRoot(const char* builtInDir);
  // True when path names an existing directory.
  static bool isDirectory(const std::string& path);

  // Directory that asset names are resolved against (default: "assets" in the working directory,
  // or the PICNAME_ASSETS environment variable when set).
  void setAssetRoot(const std::string& dir);
  // The directory set last (or the default).
  const std::string& getAssetRoot() const { return root_; }

  // Path of an asset name; absolute paths are returned unchanged.
  std::string fullPathForFilename(const std::string& name) const;
  // True when the asset is a regular file (links followed).
  bool isFileExist(const std::string& name) const;
  // Reads a whole asset. Returns false (and leaves out empty) when it cannot be read.
  [[nodiscard]] bool getData(const std::string& name, std::vector<uint8_t>& out) const;
  // The same as text.
  [[nodiscard]] bool getString(const std::string& name, std::string& out) const;

 private:
  FileUtils();
  std::string root_;
};

}  // namespace engine
