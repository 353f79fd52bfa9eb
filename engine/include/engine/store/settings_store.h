// SettingsStore: the persistent key -> integer store. An absent key reads 0. flush() writes the
// backing file only when its contents changed since the last successful flush, atomically
// (temporary file, fsync, rename). A damaged file is set aside under another name and logged.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

// Where the store's contents live: a file, the browser's local storage, the phone's preferences.
// Every backend holds the SettingsText form; reading it and setting damaged data aside is one
// flow here, the backends only fetch, write and move their own kind of storage.
class StoreBackend {
 public:
  virtual ~StoreBackend() = default;
  // Reads the stored map. Returns false when the stored data is damaged (after setting it aside
  // and logging); out then holds nothing.
  bool load(std::map<std::string, int>& out);
  // Stores the map durably; returns false when it could not, with what failed (naming the place)
  // in error. The store logs it.
  [[nodiscard]] virtual bool save(const std::map<std::string, int>& values, std::string& error) = 0;
  // Where the data lives, for log lines (a path, a storage item name).
  virtual std::string describe() const = 0;

  // The two steps of load() a backend provides (public so that a wrapping backend can pass them
  // on).
  enum class Fetch {
    Absent,      // nothing stored yet (or no storage at all): the store starts empty
    Text,        // text holds what is stored
    Unreadable,  // damaged without a text; why says what failed
  };
  // Reads what is stored, as the enum says.
  virtual Fetch fetch(std::string& text, std::string& why) = 0;
  // Moves damaged data out of the way so that the next save starts afresh and nothing is lost.
  // where: the place it went to (or would have gone to); on false, error says why it did not.
  virtual bool setAside(const std::string& text, std::string& where, std::string& error) = 0;
};

// A file in a directory holding the store's text form (SettingsText), written atomically. Only a
// regular file (links followed) of at most kMaxFileBytes is read; anything else there is damaged.
// A link at the path stays a link: saves replace the file it names. Temporary files left by a
// killed save are removed when the store is loaded.
class FileStoreBackend : public StoreBackend {
 public:
  static constexpr size_t kMaxFileBytes = 4u << 20;

  // The store's file at path (its folder must exist for saves to work).
  explicit FileStoreBackend(std::string path);
  [[nodiscard]] bool save(const std::map<std::string, int>& values, std::string& error) override;
  std::string describe() const override { return path_; }
  // The path it was made with.
  const std::string& path() const { return path_; }
  // The default file: $XDG_DATA_HOME/<folder>/<file> (or ~/.local/share/<folder>/<file>); the
  // folder is the product's name and the file its settings file (AppConfig).
  static std::string defaultPath(const std::string& folder, const std::string& file);

  // The system calls a save makes, in this order: open (the temporary file), write (one or
  // more), fsync, close, rename, open (the folder), fsync (the folder). Tests replace them to
  // make each one fail in turn.
  struct Io {
    std::function<int(const char* path, int flags)> open;
    std::function<long(int fd, const void* data, size_t size)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
  };
  // The real system calls (the default).
  static Io systemIo();
  // Replaces them for the next saves.
  void setIo(Io io) { io_ = std::move(io); }

  Fetch fetch(std::string& text, std::string& why) override;
  bool setAside(const std::string& text, std::string& where, std::string& error) override;

 private:
  std::string path_;
  Io io_ = systemIo();
};

class SettingsStore {
 public:
  enum class Op { Set, Flush };
  // The one settings store of the process (a platform interface); never nullptr.
  static SettingsStore* getInstance();
  // Keys are one or more of A-Z a-z 0-9 _ . - ; setIntegerForKey ignores (and logs) any other.
  static bool isValidKey(const std::string& key);

  // Replaces the backend (owned) and loads its contents.
  void open(std::unique_ptr<StoreBackend> backend);
  // Drops the backend and every value (a store with no keys that keeps nothing).
  void close();
  // The backend open() was given; nullptr when closed.
  StoreBackend* backend() const { return backend_.get(); }

  // The value under key; defaultValue when absent.
  int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
  // Sets the value in memory (flush() writes it); an invalid key is logged and ignored.
  void setIntegerForKey(const std::string& key, int value);
  // True when the store holds key.
  bool hasKey(const std::string& key) const;
  // Writes through the backend when the contents changed since the last successful flush.
  // Returns false when the backend failed (the values stay in memory and are written next time).
  // While writes fail, the backend is tried at most once a second (flushes in between return
  // false at once); the failure is logged once, and once more when a write works again.
  bool flush();
  // The last flush before the process ends: it always tries, whatever the retry spacing says.
  // When it fails, one error line names every value that was not saved; false then.
  [[nodiscard]] bool flushBeforeExit();
  // The clock (seconds, any origin) that spaces retries; a steady clock by default.
  void setClock(std::function<double()> clock);
  // Every key and value in memory.
  const std::map<std::string, int>& values() const { return values_; }
  // Number of times the backend actually wrote since open().
  unsigned long writeCount() const { return writes_; }

  // Observer for hosts that record what the game stores: Set with the key and value; Flush on every
  // flush() call with an empty key and 1 (succeeded) or 0 (backend failed).
  void setObserver(const std::function<void(Op, const std::string& key, int value)>& obs) {
    observer_ = obs;
  }

 private:
  SettingsStore() = default;
  bool flushOnce(bool last);
  std::unique_ptr<StoreBackend> backend_;
  std::map<std::string, int> values_;
  std::map<std::string, int> flushed_;
  bool backendMatches_ = false;  // the backend holds exactly flushed_ (false: write even if equal)
  unsigned long writes_ = 0;
  bool failing_ = false;    // the last write failed (and was logged)
  double lastAttempt_ = 0;  // clock time of that write
  std::function<double()> clock_;
  std::function<void(Op, const std::string&, int)> observer_;
};

}  // namespace engine
