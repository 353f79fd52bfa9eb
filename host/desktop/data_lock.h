// One process owns a data folder at a time: an advisory lock (flock) on a lock file beside the
// settings file, held until the process ends. A second game on the same folder would otherwise
// write its own levels over the first one's.
#pragma once

#include <string>

namespace desktop {

class DataLock {
 public:
  enum class Result {
    Held,         // this process owns the folder now
    InUse,        // another process holds the lock
    Unavailable,  // no lock could be taken (why says so); nothing else is known
  };
  DataLock() = default;
  ~DataLock();
  DataLock(const DataLock&) = delete;
  DataLock& operator=(const DataLock&) = delete;

  // Takes the lock of the folder holding settingsPath (the folder is made when missing), without
  // waiting. The lock file is "<settings file>.lock".
  Result take(const std::string& settingsPath, std::string& why);
  // The folder, for messages.
  static std::string folderOf(const std::string& settingsPath);

 private:
  int fd_ = -1;
};

}  // namespace desktop
