// The settings store: an in-memory map of integer settings, and the file backend that keeps it on
// disk in a checksummed text form, replaced atomically so a crash leaves the old or the new file.
#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/core/log.h"
#include "engine/store/settings_text.h"
#include "engine/store/small_file.h"

namespace engine {

namespace {

bool isKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '-';
}

std::string dirName(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// mkdir -p: every missing directory on the way is created.
bool makeDirs(const std::string& dir) {
  if (dir.empty() || dir == "." || dir == "/") return true;
  struct stat st;
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return true;
    errno = ENOTDIR;
    return false;
  }
  std::string parent = dirName(dir);
  if (parent != dir && !makeDirs(parent)) return false;
  if (mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST) return true;
  return false;
}

// Where a write to path must go: path itself, or, when path is a symbolic link (to a link ...),
// the file it finally names, which may not exist yet. False for a loop of links.
bool resolveLinks(const std::string& path, std::string& target) {
  target = path;
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::string link(static_cast<size_t>(PATH_MAX), '\0');
    ssize_t n = readlink(target.c_str(), &link[0], link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return false;
    link.resize(static_cast<size_t>(n));
    target = link[0] == '/' ? link : dirName(target) + "/" + link;
  }
  errno = ELOOP;
  return false;
}

bool exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// StoreBackend

bool StoreBackend::load(std::map<std::string, int>& out) {
  out.clear();
  std::string text, why;
  const Fetch fetched = fetch(text, why);
  if (fetched == Fetch::Absent) return true;
  if (fetched == Fetch::Text && SettingsText::parse(text, out, &why)) return true;
  out.clear();
  // Keep the damaged data for inspection instead of overwriting it on the next flush.
  std::string where, error;
  if (setAside(text, where, error)) {
    logWarning("settings: %s is damaged (%s); moved it to %s and started with no keys",
               describe().c_str(), why.c_str(), where.c_str());
  } else {
    logWarning(
        "settings: %s is damaged (%s) and could not be moved to %s (%s); started with no keys",
        describe().c_str(), why.c_str(), where.c_str(), error.c_str());
  }
  return false;
}

// ---------------------------------------------------------------------------------------------
// FileStoreBackend

FileStoreBackend::FileStoreBackend(std::string path) : path_(std::move(path)) {}

std::string FileStoreBackend::defaultPath(const std::string& folder, const std::string& file) {
  const std::string tail = folder + "/" + file;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid for XDG variables and are ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + tail;
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.local/share/" + tail;
  return tail;
}

StoreBackend::Fetch FileStoreBackend::fetch(std::string& text, std::string& why) {
  std::string target;
  if (resolveLinks(path_, target)) {
    removeSmallFileLeftovers(target);
    if (target != path_) removeSmallFileLeftovers(path_);
  }
  std::string detail;
  switch (readSmallFile(path_, kMaxFileBytes, text, detail)) {
    case SmallFileRead::Ok:
      return Fetch::Text;
    // First run: nothing stored yet (ENOTDIR: a file stands where a directory on the path
    // should be, so there is no store file either; the flush reports that place).
    case SmallFileRead::Missing:
      return Fetch::Absent;
    case SmallFileRead::NotRegular:
    case SmallFileRead::TooLarge:
      why = detail;
      break;
    case SmallFileRead::Failed:
      why = "unreadable: " + detail;
      break;
  }
  text.clear();
  return Fetch::Unreadable;
}

bool FileStoreBackend::setAside(const std::string&, std::string& where, std::string& error) {
  // Behind a link, a damaged regular file is moved in its own folder so that the link stays; the
  // link itself is moved when it names anything else (a device, a FIFO, a loop, nothing).
  std::string from = path_, target;
  struct stat st;
  if (resolveLinks(path_, target) && target != path_ && lstat(target.c_str(), &st) == 0 &&
      S_ISREG(st.st_mode))
    from = target;
  where = from + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  if (exists(where)) {
    std::string base = where;
    for (int n = 1; exists(where); ++n) where = base + "-" + std::to_string(n);
  }
  if (std::rename(from.c_str(), where.c_str()) == 0) return true;
  error = std::strerror(errno);
  return false;
}

FileStoreBackend::Io FileStoreBackend::systemIo() {
  Io io;
  io.open = [](const char* path, int flags) { return ::open(path, flags, 0644); };
  io.write = [](int fd, const void* data, size_t size) {
    return static_cast<long>(::write(fd, data, size));
  };
  io.fsync = [](int fd) { return ::fsync(fd); };
  io.close = [](int fd) { return ::close(fd); };
  io.rename = [](const char* from, const char* to) { return std::rename(from, to); };
  return io;
}

bool FileStoreBackend::save(const std::map<std::string, int>& values, std::string& error) {
  // A link at the path stays a link: the file it names is replaced, in that file's folder.
  std::string target;
  if (!resolveLinks(path_, target)) {
    error = "could not write " + path_ + " (cannot follow its link: " + std::strerror(errno) + ")";
    return false;
  }
  const std::string dir = dirName(target);
  if (!makeDirs(dir)) {
    error = "could not create directory " + dir + " for " + path_ + ": " + std::strerror(errno);
    return false;
  }
  const std::string tmp = target + ".tmp." + std::to_string(static_cast<long>(getpid()));
  const std::string text = SettingsText::serialize(values);
  const char* step = nullptr;
  int fd = io_.open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC);
  if (fd < 0) {
    step = "create";
  } else {
    for (size_t done = 0; done < text.size();) {
      long n = io_.write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0) errno = EIO;
        step = "write";
        break;
      }
      done += static_cast<size_t>(n);
    }
    if (!step && io_.fsync(fd) != 0) step = "sync";
    int saved = errno;
    if (io_.close(fd) != 0 && !step)
      step = "close";
    else if (step)
      errno = saved;
    if (!step && io_.rename(tmp.c_str(), target.c_str()) != 0) step = "rename";
  }
  if (step) {
    int saved = errno;
    unlink(tmp.c_str());
    error = "could not write " + path_ + " (" + step + " " + tmp +
            " failed: " + std::strerror(saved) + ")";
    return false;
  }
  // The rename is durable only once the directory entry itself is on disk.
  int dfd = io_.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    int rc = io_.fsync(dfd);
    int saved = errno;
    io_.close(dfd);
    // Some file systems cannot sync a directory; the file itself is already in place.
    if (rc != 0 && saved != EINVAL && saved != ENOTSUP) {
      error = "could not sync directory " + dir + " after writing " + path_ + ": " +
              std::strerror(saved);
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// SettingsStore

SettingsStore* SettingsStore::getInstance() {
  static SettingsStore instance;
  return &instance;
}

bool SettingsStore::isValidKey(const std::string& key) {
  if (key.empty()) return false;
  for (char c : key)
    if (!isKeyChar(c)) return false;
  return true;
}

void SettingsStore::open(std::unique_ptr<StoreBackend> backend) {
  backend_ = std::move(backend);
  values_.clear();
  flushed_.clear();
  backendMatches_ = false;
  writes_ = 0;
  failing_ = false;
  if (!backend_) return;
  // What was loaded is what the backend holds, so flushing it unchanged writes nothing. A damaged
  // store was set aside: the first flush writes a fresh one even when nothing was set.
  backendMatches_ = backend_->load(values_);
  if (!backendMatches_) values_.clear();
  flushed_ = values_;
}

void SettingsStore::close() {
  backend_.reset();
  values_.clear();
  flushed_.clear();
  backendMatches_ = false;
  writes_ = 0;
  failing_ = false;
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
  if (!isValidKey(key)) {
    logWarning("settings: ignored key \"%s\": keys use only letters, digits, '_', '.' and '-'",
               key.c_str());
    return;
  }
  values_[key] = value;
  if (observer_) observer_(Op::Set, key, value);
}

bool SettingsStore::hasKey(const std::string& key) const { return values_.count(key) != 0; }

void SettingsStore::setClock(std::function<double()> clock) { clock_ = std::move(clock); }

bool SettingsStore::flush() { return flushOnce(false); }

bool SettingsStore::flushBeforeExit() { return flushOnce(true); }

bool SettingsStore::flushOnce(bool last) {
  bool ok = true;
  if (backend_ && !(backendMatches_ && values_ == flushed_)) {
    const double now =
        clock_ ? clock_()
               : std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
                     .count();
    if (!last && failing_ && now - lastAttempt_ < 1.0) {
      ok = false;  // the values stay in memory; the next try comes a second after the last
    } else {
      lastAttempt_ = now;
      std::string error;
      ok = backend_->save(values_, error);
      if (ok) {
        flushed_ = values_;
        backendMatches_ = true;
        ++writes_;
        if (failing_) logWarning("settings: writing %s works again", backend_->describe().c_str());
        failing_ = false;
      } else if (last) {
        // Nothing tries again after this one: say what is lost.
        std::string lost;
        for (const auto& kv : values_) {
          auto it = flushed_.find(kv.first);
          if (backendMatches_ && it != flushed_.end() && it->second == kv.second) continue;
          lost += (lost.empty() ? "" : ", ") + kv.first + " " + std::to_string(kv.second);
        }
        logError("settings: %s; not saved before the game ended: %s", error.c_str(),
                 lost.empty() ? "(no values)" : lost.c_str());
        failing_ = true;
      } else if (!failing_) {
        logError("settings: %s; keeping the values in memory and trying again", error.c_str());
        failing_ = true;
      }
    }
  }
  if (observer_) observer_(Op::Flush, std::string(), ok ? 1 : 0);
  return ok;
}

}  // namespace engine
