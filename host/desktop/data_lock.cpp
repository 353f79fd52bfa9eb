// DataLock: flock on "<settings file>.lock", opened without following a link or waiting on a
// FIFO; the descriptor stays open (and the lock held) until the process ends.
#include "host/desktop/data_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace desktop {

namespace {

// mkdir -p.
bool makeFolders(const std::string& dir) {
  std::string path;
  // Runs one step past the end so that the last folder is made too: for "a/b", mkdir gets "a" at
  // the slash and "a/b" at i == 3. A leading slash finds path empty and is skipped.
  for (size_t i = 0; i <= dir.size(); ++i) {
    if ((i == dir.size() || dir[i] == '/') && !path.empty() && mkdir(path.c_str(), 0755) != 0 &&
        errno != EEXIST)
      return false;
    if (i < dir.size()) path += dir[i];
  }
  return true;
}

}  // namespace

std::string DataLock::folderOf(const std::string& settingsPath) {
  size_t slash = settingsPath.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : settingsPath.substr(0, slash);
}

DataLock::~DataLock() {
  if (fd_ >= 0) close(fd_);
}

DataLock::Result DataLock::take(const std::string& settingsPath, std::string& why) {
  if (fd_ >= 0) return Result::Held;
  const std::string path = settingsPath + ".lock";
  if (!makeFolders(folderOf(settingsPath))) {
    why = "cannot create " + folderOf(settingsPath) + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, which would hold the
  // lock after this process ended.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) {
    why = "cannot open " + path + ": " + std::strerror(errno);
    return Result::Unavailable;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    why = path + " is not a regular file";
    return Result::Unavailable;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // close may change errno, so the reason flock failed is kept for the test and message below.
    const int saved = errno;
    close(fd);
    if (saved == EWOULDBLOCK) return Result::InUse;
    why = "cannot lock " + path + ": " + std::strerror(saved);
    return Result::Unavailable;
  }
  // Stored only once the lock is held, so fd_ >= 0 means Held and a later take returns at once.
  fd_ = fd;
  return Result::Held;
}

}  // namespace desktop
