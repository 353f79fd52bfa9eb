// TempDir: a folder of its own for one test, benchmark or scripted run, removed with everything
// in it when the TempDir goes away.
#pragma once

#include <string>

namespace harness {

class TempDir {
 public:
  // A new, empty folder /tmp/<prefix>-XXXXXX. ok() is false when it could not be made.
  explicit TempDir(const std::string& prefix = "picname");
  // Removes the folder and everything below it (links are removed, not followed).
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  bool ok() const { return !path_.empty(); }
  // The folder's path; empty when it could not be made.
  const std::string& path() const { return path_; }
  // path()/name, created with its parents when missing; empty when that fails.
  std::string subdir(const std::string& name) const;

 private:
  std::string path_;
};

}  // namespace harness
