// The settings store: an in-memory map of integer settings, and the file backend that keeps it on
// disk in a checksummed text form, replaced atomically so a crash leaves the old or the new file.
#include "engine/store/settings_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "engine/core/log.h"
#include "engine/store/settings_text.h"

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

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// Reads the whole file; errno tells why when it fails (ENOENT for a missing file).
bool readAll(const std::string& path, std::string& out) {
  out.clear();
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[8192];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      close(fd);
      errno = saved;
      return false;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return true;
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

std::string FileStoreBackend::defaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid for XDG variables and are ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/picname/settings.txt";
  const char* home = std::getenv("HOME");
  if (home && home[0]) return std::string(home) + "/.local/share/picname/settings.txt";
  return "picname/settings.txt";
}

StoreBackend::Fetch FileStoreBackend::fetch(std::string& text, std::string& why) {
  if (readAll(path_, text)) return Fetch::Text;
  // First run: nothing stored yet (ENOTDIR: a file stands where a directory on the path
  // should be, so there is no store file either; the flush reports that place).
  if (errno == ENOENT || errno == ENOTDIR) return Fetch::Absent;
  why = std::string("unreadable: ") + std::strerror(errno);
  return Fetch::Unreadable;
}

bool FileStoreBackend::setAside(const std::string&, std::string& where, std::string& error) {
  where = path_ + ".damaged-" + std::to_string(static_cast<long long>(std::time(nullptr)));
  if (exists(where)) {
    std::string base = where;
    for (int n = 1; exists(where); ++n) where = base + "-" + std::to_string(n);
  }
  if (std::rename(path_.c_str(), where.c_str()) == 0) return true;
  error = std::strerror(errno);
  return false;
}

bool FileStoreBackend::save(const std::map<std::string, int>& values) {
  const std::string dir = dirName(path_);
  if (!makeDirs(dir)) {
    logWarning("settings: could not create directory %s for %s: %s", dir.c_str(), path_.c_str(),
               std::strerror(errno));
    return false;
  }
  const std::string tmp = path_ + ".tmp." + std::to_string(static_cast<long>(getpid()));
  const std::string text = SettingsText::serialize(values);
  const char* step = nullptr;
  int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    step = "create";
  } else {
    if (!writeAll(fd, text))
      step = "write";
    else if (fsync(fd) != 0)
      step = "sync";
    if (close(fd) != 0 && !step) step = "close";
    if (!step && std::rename(tmp.c_str(), path_.c_str()) != 0) step = "rename";
  }
  if (step) {
    int saved = errno;
    unlink(tmp.c_str());
    logError("settings: could not write %s (%s %s failed: %s)", path_.c_str(), step, tmp.c_str(),
             std::strerror(saved));
    return false;
  }
  // The rename is durable only once the directory entry itself is on disk.
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    int rc = fsync(dfd);
    int saved = errno;
    close(dfd);
    // Some file systems cannot sync a directory; the file itself is already in place.
    if (rc != 0 && saved != EINVAL && saved != ENOTSUP) {
      logWarning("settings: could not sync directory %s after writing %s: %s", dir.c_str(),
                 path_.c_str(), std::strerror(saved));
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

bool SettingsStore::flush() {
  bool ok = true;
  if (backend_ && !(backendMatches_ && values_ == flushed_)) {
    ok = backend_->save(values_);
    if (ok) {
      flushed_ = values_;
      backendMatches_ = true;
      ++writes_;
    }
  }
  if (observer_) observer_(Op::Flush, std::string(), ok ? 1 : 0);
  return ok;
}

}  // namespace engine
