// Small files: bounded, non-blocking reads of regular files and whole-file replacement through a
// temporary file and a rename (see small_file.h).
#include "engine/store/small_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Gives a name that can be opened as a directory: "a.txt" yields ".", "/a.txt" yields "/" and
// "x/y/a.txt" yields "x/y".
std::string folderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

// On Ok, out holds the whole file; on every other result it is empty and why gives the reason.
SmallFileRead readSmallFile(const std::string& path, size_t maxBytes, std::string& out,
                            std::string& why) {
  out.clear();
  // O_NONBLOCK keeps the open of a FIFO without a writer from hanging before the type check below
  // can reject it.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return (errno == ENOENT || errno == ENOTDIR) ? SmallFileRead::Missing : SmallFileRead::Failed;
  }
  auto fail = [&](SmallFileRead result, const std::string& what) {
    // close may change errno, so the value the caller may want to read is put back afterwards.
    int saved = errno;
    close(fd);
    out.clear();
    why = what;
    errno = saved;
    return result;
  };
  struct stat st;
  // Checking the descriptor rather than the path ties type and size to the very file being read,
  // even if the path is replaced meanwhile.
  if (fstat(fd, &st) != 0) return fail(SmallFileRead::Failed, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return fail(SmallFileRead::NotRegular, "not a regular file");
  const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<unsigned long long>(st.st_size) > maxBytes)
    return fail(SmallFileRead::TooLarge, tooLarge);
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return fail(SmallFileRead::Failed, std::strerror(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
    // It grew while being read.
    if (out.size() > maxBytes) return fail(SmallFileRead::TooLarge, tooLarge);
  }
  close(fd);
  return SmallFileRead::Ok;
}

bool replaceSmallFile(const std::string& path, const std::string& text, std::string& why) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    return false;
  }
  // Sharing the target's folder keeps the rename within one directory; removeSmallFileLeftovers
  // relies on this ".tmp.<digits>" form.
  const std::string tmp = path + ".tmp." + std::to_string(static_cast<long>(getpid()));
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(tmp.c_str(), flags, 0644);
  // O_EXCL refuses an existing name, so a leftover with the same process id is removed and
  // creation is tried once more.
  if (fd < 0 && errno == EEXIST && unlink(tmp.c_str()) == 0) fd = open(tmp.c_str(), flags, 0644);
  if (fd < 0) {
    why = std::string("cannot create ") + tmp + ": " + std::strerror(errno);
    return false;
  }
  const char* step = nullptr;
  // A write may take fewer bytes than offered: if 4 of 10 are accepted, the next call sends the 6
  // from offset 4.
  for (size_t done = 0; done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      step = "write";
      break;
    }
    done += static_cast<size_t>(n);
  }
  // The data must reach the disk before the rename, or a crash could leave the final name on
  // incomplete contents.
  if (step == nullptr && fsync(fd) != 0) step = "sync";
  int saved = errno;
  if (close(fd) != 0 && step == nullptr) {
    step = "close";
    saved = errno;
  }
  if (step == nullptr && std::rename(tmp.c_str(), path.c_str()) != 0) {
    step = "rename";
    saved = errno;
  }
  if (step != nullptr) {
    unlink(tmp.c_str());
    why = std::string(step) + " failed: " + std::strerror(saved);
    return false;
  }
  // The rename is durable once the folder's entry is on disk (some file systems cannot sync a
  // folder; the file itself is in place either way).
  int dfd = open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

// For "d/a.txt" this deletes "d/a.txt.tmp.123" but keeps "d/a.txt.tmp." and "d/a.txt.tmp.12x".
void removeSmallFileLeftovers(const std::string& path) {
  const std::string dir = folderOf(path);
  size_t slash = path.find_last_of('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp.";
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  // Names are gathered first and unlinked after closedir, so the folder is not changed while
  // readdir walks it.
  std::vector<std::string> leftovers;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string::npos)
      leftovers.push_back(dir + "/" + name);
  }
  closedir(d);
  for (const auto& f : leftovers) unlink(f.c_str());
}

}  // namespace engine
