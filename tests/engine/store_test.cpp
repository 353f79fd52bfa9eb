// Settings store: absent keys, flushing only on change, the file format, damaged files set aside,
// and durability when the writing process is killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/settings_store.h"
#include "engine/store/settings_text.h"
#include "host/harness/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using engine::FileStoreBackend;
using engine::SettingsStore;
using engine::SettingsText;
using Map = std::map<std::string, int>;

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

void writeFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// Files in dir whose name starts with prefix.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
  return out;
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.ok());
    dir_ = tmp_.path();
    path_ = dir_ + "/settings.txt";
    engine::setLogSink(&logs);
  }
  void TearDown() override {
    store()->setObserver(nullptr);
    store()->close();
    engine::setLogSink(nullptr);
  }
  static SettingsStore* store() { return SettingsStore::getInstance(); }
  void openStore(const std::string& path) {
    store()->open(std::make_unique<FileStoreBackend>(path));
  }
  void openStore() { openStore(path_); }

  engine::RecordingLogSink logs;
  harness::TempDir tmp_{"picname-store"};  // removed after TearDown
  std::string dir_, path_;
};

// A backend whose saves can be made to fail.
class FlakyBackend : public engine::StoreBackend {
 public:
  explicit FlakyBackend(bool* failing) : failing_(failing) {}
  bool save(const Map&, std::string& error) override {
    ++saves;
    if (*failing_) error = "could not write flaky (disk full)";
    return !*failing_;
  }
  std::string describe() const override { return "flaky"; }
  int saves = 0;

 protected:
  Fetch fetch(std::string&, std::string&) override { return Fetch::Absent; }
  bool setAside(const std::string&, std::string&, std::string&) override { return false; }

 private:
  bool* failing_;
};

TEST_F(StoreTest, AbsentKeyReadsZeroOrTheGivenDefault) {
  openStore();
  EXPECT_EQ(store()->getIntegerForKey("COIN_STORE_KEY"), 0);
  EXPECT_EQ(store()->getIntegerForKey("COIN_STORE_KEY", 1000), 1000);
  EXPECT_FALSE(store()->hasKey("COIN_STORE_KEY"));
  store()->setIntegerForKey("COIN_STORE_KEY", 1240);
  EXPECT_TRUE(store()->hasKey("COIN_STORE_KEY"));
  EXPECT_EQ(store()->getIntegerForKey("COIN_STORE_KEY", 1000), 1240);
  EXPECT_EQ(store()->getIntegerForKey("CURRENT_STEP_3_KEY"), 0);
}

TEST_F(StoreTest, MissingFileIsEmptyWithoutALogLine) {
  openStore();
  EXPECT_TRUE(store()->values().empty());
  EXPECT_TRUE(logs.entries().empty());
}

TEST_F(StoreTest, FlushedValuesComeBackAfterReopenInAFreshDirectory) {
  // The directory does not exist yet: the first flush creates it.
  const std::string path = dir_ + "/a/b/settings.txt";
  openStore(path);
  const Map values = {{"ONE_TIME_LOAD_KEY", 1}, {"COIN_STORE_KEY", 1240}, {"CURRENT_STEP_3_KEY", 7},
                      {"min", INT_MIN},         {"max", INT_MAX},         {"end", -1}};
  for (const auto& kv : values) store()->setIntegerForKey(kv.first, kv.second);
  ASSERT_TRUE(store()->flush());
  store()->close();
  EXPECT_TRUE(store()->values().empty());

  openStore(path);
  EXPECT_EQ(store()->values(), values);
  EXPECT_TRUE(logs.entries().empty());
  // Nothing but the settings file is left behind.
  EXPECT_EQ(filesStartingWith(dir_ + "/a/b", "settings.txt").size(), 1u);
}

TEST_F(StoreTest, FlushWritesOnlyWhenContentsChanged) {
  openStore();
  EXPECT_TRUE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 0u);
  EXPECT_FALSE(fs::exists(path_));

  store()->setIntegerForKey("A", 1);
  EXPECT_TRUE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 1u);
  EXPECT_TRUE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 1u);

  store()->setIntegerForKey("A", 1);  // same value
  EXPECT_TRUE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 1u);

  store()->setIntegerForKey("A", 2);
  store()->setIntegerForKey("A", 1);  // changed and changed back before the flush
  EXPECT_TRUE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 1u);

  store()->setIntegerForKey("B", 0);  // a new key holding 0 is still a change
  EXPECT_TRUE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 2u);

  // Unchanged since it was loaded: the first flush writes nothing.
  store()->close();
  openStore();
  auto before = fs::last_write_time(path_);
  EXPECT_TRUE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 0u);
  EXPECT_EQ(fs::last_write_time(path_), before);
  store()->setIntegerForKey("A", 5);
  EXPECT_TRUE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 1u);
}

TEST_F(StoreTest, FailedFlushReportsFalseKeepsValuesAndWritesNextTime) {
  double now = 0;
  store()->setClock([&] { return now; });
  bool failing = true;
  store()->open(std::make_unique<FlakyBackend>(&failing));
  store()->setIntegerForKey("A", 3);
  EXPECT_FALSE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 0u);
  EXPECT_EQ(store()->getIntegerForKey("A"), 3);
  failing = false;
  now = 1;
  EXPECT_TRUE(store()->flush());
  EXPECT_EQ(store()->writeCount(), 1u);
  store()->setClock(nullptr);
}

// A full disk: the game flushes every frame, the store tries once a second and says so twice.
TEST_F(StoreTest, FailingWritesAreLoggedOnceAndRetriedAtMostOnceASecond) {
  double now = 100;
  store()->setClock([&] { return now; });
  bool failing = true;
  auto owned = std::make_unique<FlakyBackend>(&failing);
  FlakyBackend* backend = owned.get();
  store()->open(std::move(owned));
  int value = 0;
  auto frames = [&](int n) {  // n frames of 1/60 s, each setting a new value and flushing
    int failed = 0;
    for (int i = 0; i < n; ++i, now += 1.0 / 60) {
      store()->setIntegerForKey("A", ++value);
      if (!store()->flush()) ++failed;
    }
    return failed;
  };
  EXPECT_EQ(frames(600), 600);  // ten seconds
  EXPECT_GE(backend->saves, 9);
  EXPECT_LE(backend->saves, 11);
  ASSERT_EQ(logs.entries().size(), 1u);
  EXPECT_NE(logs.lines()[0].find("could not write flaky (disk full)"), std::string::npos);

  failing = false;
  frames(61);
  EXPECT_EQ(store()->writeCount() > 0, true);
  ASSERT_EQ(logs.entries().size(), 2u);
  EXPECT_NE(logs.lines()[1].find("flaky works again"), std::string::npos) << logs.lines()[1];
  const int savesWhileWorking = backend->saves;
  EXPECT_EQ(frames(10), 0);  // working again: every flush writes
  EXPECT_EQ(backend->saves, savesWhileWorking + 10);

  failing = true;  // a new failure is news again
  frames(120);
  EXPECT_EQ(logs.entries().size(), 3u);
  store()->setClock(nullptr);
}

// A level completed while the disk was full, room back, the game quits before the next retry is
// due: the last flush still writes. With the disk still full it names what was not saved.
TEST_F(StoreTest, TheLastFlushAlwaysTriesAndNamesWhatItCouldNotSave) {
  double now = 50;
  store()->setClock([&] { return now; });
  bool failing = false;
  auto owned = std::make_unique<FlakyBackend>(&failing);
  FlakyBackend* backend = owned.get();
  store()->open(std::move(owned));
  store()->setIntegerForKey("COIN_STORE_KEY", 1000);
  store()->setIntegerForKey("CURRENT_STEP_1_KEY", 3);
  ASSERT_TRUE(store()->flush());
  failing = true;
  store()->setIntegerForKey("COIN_STORE_KEY", 1010);
  store()->setIntegerForKey("CURRENT_STEP_1_KEY", 4);
  EXPECT_FALSE(store()->flush());
  failing = false;
  now += 0.3;
  EXPECT_FALSE(store()->flush()) << "within the retry spacing nothing is tried";
  const int saves = backend->saves;
  EXPECT_TRUE(store()->flushBeforeExit());
  EXPECT_EQ(backend->saves, saves + 1);

  failing = true;
  store()->setIntegerForKey("CURRENT_STEP_1_KEY", 5);
  EXPECT_FALSE(store()->flush());
  now += 0.1;
  const size_t lines = logs.entries().size();
  EXPECT_FALSE(store()->flushBeforeExit());
  ASSERT_EQ(logs.entries().size(), lines + 1);
  EXPECT_EQ(logs.entries().back().priority, engine::LogPriority::Error);
  EXPECT_NE(logs.lines().back().find("disk full"), std::string::npos) << logs.lines().back();
  EXPECT_NE(logs.lines().back().find("not saved before the game ended: CURRENT_STEP_1_KEY 5"),
            std::string::npos)
      << logs.lines().back();
  EXPECT_EQ(logs.lines().back().find("COIN_STORE_KEY"), std::string::npos) << "that one was saved";
  store()->setClock(nullptr);
}

TEST_F(StoreTest, UnwritableLocationFailsTheFlushWithOneLogLine) {
  // A regular file where the directory should be: no directory can be created there.
  writeFile(dir_ + "/blocker", "x");
  const std::string path = dir_ + "/blocker/settings.txt";
  openStore(path);
  store()->setIntegerForKey("A", 1);
  EXPECT_FALSE(store()->flush());
  ASSERT_EQ(logs.entries().size(), 1u);
  EXPECT_NE(logs.lines()[0].find(path), std::string::npos) << logs.lines()[0];
  EXPECT_EQ(store()->getIntegerForKey("A"), 1);
}

// Each system call of a save fails in turn (the 1st, the 2nd, ...): the file on disk stays a
// complete one, the failure is one log line, the values stay in memory, and the next flush after
// the retry interval writes them.
TEST_F(StoreTest, EachFailingSystemCallOfASaveLeavesACompleteFileAndTheNextFlushWrites) {
  double now = 0;
  store()->setClock([&] { return now; });
  int calls = 0, failAt = 0;
  std::vector<std::string> names;
  auto counted = [&](const char* name) {
    ++calls;
    names.push_back(name);
    if (calls == failAt) {
      errno = ENOSPC;
      return true;
    }
    return false;
  };
  const FileStoreBackend::Io real = FileStoreBackend::systemIo();
  FileStoreBackend::Io io;
  io.open = [&](const char* p, int f) { return counted("open") ? -1 : real.open(p, f); };
  io.write = [&](int fd, const void* d, size_t n) {
    return counted("write") ? -1L : real.write(fd, d, n);
  };
  io.fsync = [&](int fd) { return counted("fsync") ? -1 : real.fsync(fd); };
  io.close = [&](int fd) {
    const int rc = real.close(fd);  // the descriptor is gone either way
    return counted("close") ? -1 : rc;
  };
  io.rename = [&](const char* a, const char* b) {
    return counted("rename") ? -1 : real.rename(a, b);
  };
  auto openWithIo = [&] {
    auto backend = std::make_unique<FileStoreBackend>(path_);
    backend->setIo(io);
    store()->open(std::move(backend));
  };

  openWithIo();
  store()->setIntegerForKey("A", 1);
  ASSERT_TRUE(store()->flush());
  const int perSave = calls;
  EXPECT_EQ(names, (std::vector<std::string>{"open", "write", "fsync", "close", "rename", "open",
                                             "fsync", "close"}));
  for (int k = 1; k <= perSave; ++k) {
    SCOPED_TRACE(names[static_cast<size_t>(k - 1)] + " #" + std::to_string(k));
    logs.clear();
    calls = 0;
    failAt = k;
    now += 10;
    store()->setIntegerForKey("A", k + 1);
    const bool ok = store()->flush();
    // Once the rename is done the new file is in place; a failing folder sync still reports the
    // flush as failed (it may not survive a power loss), a failing folder close does not matter.
    Map out;
    ASSERT_TRUE(SettingsText::parse(readFile(path_), out));
    const bool renamed = k > 5;
    EXPECT_EQ(out, (Map{{"A", renamed ? k + 1 : k}}));
    EXPECT_EQ(filesStartingWith(dir_, "settings.txt").size(), 1u);
    if (k == 6 || k == 8) {
      // The folder cannot be opened: the file itself is in place; a folder close is not checked.
      EXPECT_TRUE(ok);
      EXPECT_TRUE(logs.entries().empty());
    } else {
      EXPECT_FALSE(ok);
      ASSERT_EQ(logs.entries().size(), 1u);
      EXPECT_NE(logs.lines()[0].find(path_), std::string::npos) << logs.lines()[0];
      EXPECT_FALSE(store()->flush());  // within the second: not tried again, not logged again
      EXPECT_EQ(logs.entries().size(), 1u);
      now += 1;
      failAt = 0;
      EXPECT_TRUE(store()->flush());
      ASSERT_TRUE(SettingsText::parse(readFile(path_), out));
      EXPECT_EQ(out, (Map{{"A", k + 1}}));
      EXPECT_EQ(logs.entries().size(), 2u);
    }
  }
  store()->setClock(nullptr);
}

TEST_F(StoreTest, KeysOutsideTheAllowedCharactersAreRejectedAndLogged) {
  openStore();
  for (const char* bad : {"", "TWO WORDS", "line\nbreak", "k=v", "caf\xC3\xA9", "tab\t"}) {
    SCOPED_TRACE(bad);
    logs.clear();
    store()->setIntegerForKey(bad, 1);
    EXPECT_FALSE(store()->hasKey(bad));
    EXPECT_EQ(logs.entries().size(), 1u);
  }
  EXPECT_TRUE(store()->values().empty());
  store()->setIntegerForKey("Az09_.-", 4);
  EXPECT_EQ(store()->getIntegerForKey("Az09_.-"), 4);
}

TEST_F(StoreTest, ObserverSeesSetsAndFlushes) {
  openStore();
  std::vector<std::string> seen;
  store()->setObserver([&](SettingsStore::Op op, const std::string& key, int value) {
    seen.push_back((op == SettingsStore::Op::Set ? "set " : "flush ") + key + " " +
                   std::to_string(value));
  });
  store()->setIntegerForKey("COIN_STORE_KEY", 990);
  store()->flush();
  store()->setIntegerForKey("bad key", 1);
  store()->flush();
  EXPECT_EQ(seen, (std::vector<std::string>{"set COIN_STORE_KEY 990", "flush  1", "flush  1"}));
}

TEST_F(StoreTest, SerializedFormRoundTripsAndIsReadableText) {
  const Map values = {{"A", 1}, {"end", 2}, {"neg", -30}};
  const std::string text = SettingsText::serialize(values);
  EXPECT_EQ(text.rfind("picname-settings 1\nA 1\nend 2\nneg -30\nend 3 ", 0), 0u) << text;
  Map out;
  EXPECT_TRUE(SettingsText::parse(text, out));
  EXPECT_EQ(out, values);
  EXPECT_TRUE(SettingsText::parse(SettingsText::serialize({}), out));
  EXPECT_TRUE(out.empty());
}

// Damaged variants of a good file, each of which must be refused as a whole.
std::vector<std::pair<std::string, std::string>> damagedTexts() {
  const std::string good =
      SettingsText::serialize({{"COIN_STORE_KEY", 1240}, {"CURRENT_STEP_1_KEY", 7}});
  std::vector<std::pair<std::string, std::string>> cases = {
      {"empty file", ""},
      {"bad header", "picname-settings 2" + good.substr(good.find('\n'))},
      {"edited value",
       [&] {
         std::string t = good;
         t.replace(t.find("1240"), 4, "9999");
         return t;
       }()},
      {"line without value", "picname-settings 1\nCOIN_STORE_KEY\nend 1 00000000\n"},
      {"bad value", "picname-settings 1\nCOIN_STORE_KEY 12a\nend 1 00000000\n"},
      {"value out of range", "picname-settings 1\nA 2147483648\nend 1 00000000\n"},
      // Nineteen and twenty digits pass no 64-bit intermediate either.
      {"19-digit value", "picname-settings 1\nA 9999999999999999999\nend 1 00000000\n"},
      {"19-digit negative value", "picname-settings 1\nA -9999999999999999999\nend 1 00000000\n"},
      {"19-digit count", "picname-settings 1\nA 1\nend 9999999999999999999 00000000\n"},
      {"data after the end", good + "A 1\n"},
      {"count mismatch",
       [&] {
         std::string t = good;
         t.replace(t.find("end 2 "), 6, "end 3 ");
         return t;
       }()},
      // The count is outside the checksum: one too few with the checksum intact.
      {"count short by one",
       [&] {
         std::string t = good;
         t.replace(t.find("end 2 "), 6, "end 1 ");
         return t;
       }()},
      {"duplicate key", "picname-settings 1\nA 1\nA 1\nend 2 00000000\n"},
  };
  // Every cut of the good file short of its full length is a torn write.
  for (size_t cut = 1; cut < good.size(); cut += 7)
    cases.push_back({"cut at " + std::to_string(cut), good.substr(0, cut)});
  cases.push_back({"cut before the last newline", good.substr(0, good.size() - 1)});
  return cases;
}

TEST_F(StoreTest, ParserRefusesDamagedText) {
  for (const auto& c : damagedTexts()) {
    SCOPED_TRACE(c.first);
    Map out = {{"left", 1}};
    std::string error;
    EXPECT_FALSE(SettingsText::parse(c.second, out, &error));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(error.empty());
  }
}

TEST_F(StoreTest, DamagedFileIsSetAsideLoggedAndTheStoreStartsEmpty) {
  for (const auto& c : damagedTexts()) {
    SCOPED_TRACE(c.first);
    for (const auto& f : filesStartingWith(dir_, "settings.txt")) fs::remove(f);
    logs.clear();
    writeFile(path_, c.second);

    openStore();
    EXPECT_TRUE(store()->values().empty());
    EXPECT_EQ(store()->getIntegerForKey("COIN_STORE_KEY"), 0);
    EXPECT_FALSE(fs::exists(path_));
    const auto aside = filesStartingWith(dir_, "settings.txt.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(readFile(aside[0]), c.second);
    ASSERT_EQ(logs.entries().size(), 1u);
    const std::string line = logs.lines()[0];
    EXPECT_NE(line.find(path_), std::string::npos) << line;
    EXPECT_NE(line.find(aside[0]), std::string::npos) << line;

    // The next flush writes a fresh, valid file.
    store()->setIntegerForKey("COIN_STORE_KEY", 5);
    ASSERT_TRUE(store()->flush());
    Map out;
    EXPECT_TRUE(SettingsText::parse(readFile(path_), out));
    EXPECT_EQ(out, (Map{{"COIN_STORE_KEY", 5}}));
    store()->close();
  }
}

// Runs fn in a child process and returns its exit status, or -1 when it has not ended within
// the deadline (it is then killed): a store that blocks or reads without end fails, not hangs.
int runInChild(const std::function<int()>& fn, std::chrono::milliseconds deadline) {
  pid_t pid = fork();
  if (pid == 0) {
#if !defined(__SANITIZE_ADDRESS__)
    // Reading without end must fail here, not exhaust the machine's memory.
    struct rlimit limit = {1u << 30, 1u << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    _exit(fn());
  }
  if (pid < 0) return -2;
  const auto until = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

TEST_F(StoreTest, OnlyARegularFileOfBoundedSizeIsRead) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path, const std::string& dir)> make;
  };
  const Case cases[] = {
      {"FIFO", [](const std::string& path, const std::string&) { mkfifo(path.c_str(), 0644); }},
      {"link to a FIFO",
       [](const std::string& path, const std::string& dir) {
         mkfifo((dir + "/pipe").c_str(), 0644);
         fs::create_symlink("pipe", path);
       }},
      {"link to /dev/zero",
       [](const std::string& path, const std::string&) { fs::create_symlink("/dev/zero", path); }},
      {"directory",
       [](const std::string& path, const std::string&) { fs::create_directory(path); }},
      {"link loop",
       [](const std::string& path, const std::string& dir) {
         fs::create_symlink("loop", path);
         fs::create_symlink("settings.txt", dir + "/loop");
       }},
      {"oversized file",
       [](const std::string& path, const std::string&) {
         std::string text = SettingsText::serialize({{"A", 1}});
         text.resize(FileStoreBackend::kMaxFileBytes + 1, '\n');
         writeFile(path, text);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir_)) fs::remove_all(e.path(), ec);
    c.make(path_, dir_);
    const int status = runInChild(
        [&] {
          logs.clear();
          openStore();
          const bool ok = store()->values().empty() && logs.entries().size() == 1 &&
                          logs.lines()[0].find(path_) != std::string::npos &&
                          logs.lines()[0].find("damaged") != std::string::npos;
          store()->setIntegerForKey("A", 2);
          return ok && store()->flush() ? 0 : 1;
        },
        std::chrono::seconds(5));
    ASSERT_EQ(status, 0) << "-1: the store did not open within 5 s";
    // Set aside under another name, and a fresh file written in its place.
    EXPECT_EQ(filesStartingWith(dir_, "settings.txt.damaged-").size(), 1u);
    Map out;
    EXPECT_TRUE(SettingsText::parse(readFile(path_), out));
    EXPECT_EQ(out, (Map{{"A", 2}}));
  }
}

TEST_F(StoreTest, WritesGoThroughASymlinkToTheFileItNames) {
  // settings.txt -> link2 -> real/settings-target.txt (relative links, the last not existing yet).
  fs::create_directory(dir_ + "/real");
  fs::create_symlink("link2", path_);
  fs::create_symlink("real/settings-target.txt", dir_ + "/link2");
  const std::string target = dir_ + "/real/settings-target.txt";
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    openStore();
    EXPECT_EQ(store()->getIntegerForKey("A"), round - 1);
    store()->setIntegerForKey("A", round);
    ASSERT_TRUE(store()->flush());
    store()->close();
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_TRUE(fs::is_symlink(dir_ + "/link2"));
    Map out;
    EXPECT_TRUE(SettingsText::parse(readFile(target), out));
    EXPECT_EQ(out, (Map{{"A", round}}));
    EXPECT_EQ(filesStartingWith(dir_ + "/real", "settings-target.txt").size(), 1u);
  }
  // A damaged file behind the link is set aside in its own folder; the link stays.
  writeFile(target, "garbage");
  openStore();
  EXPECT_TRUE(store()->values().empty());
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(filesStartingWith(dir_ + "/real", "settings-target.txt.damaged-").size(), 1u);
  EXPECT_TRUE(filesStartingWith(dir_, "settings.txt.damaged-").empty());
}

TEST_F(StoreTest, LeftoversOfKilledSavesAreRemovedAtOpen) {
  openStore();
  store()->setIntegerForKey("A", 7);
  ASSERT_TRUE(store()->flush());
  store()->close();
  for (const char* name : {"settings.txt.tmp.1", "settings.txt.tmp.123456"})
    writeFile(dir_ + "/" + name, "x");
  // Only the store's own leftovers go.
  const std::vector<std::string> kept = {"settings.txt.tmp.", "settings.txt.tmp.12a",
                                         "other.txt.tmp.5", "settings.txt.tmpl"};
  for (const auto& name : kept) writeFile(dir_ + "/" + name, "x");
  openStore();
  EXPECT_EQ(store()->getIntegerForKey("A"), 7);
  EXPECT_TRUE(logs.entries().empty());
  for (const char* name : {"settings.txt.tmp.1", "settings.txt.tmp.123456"})
    EXPECT_FALSE(fs::exists(dir_ + "/" + name)) << name;
  for (const auto& name : kept) EXPECT_TRUE(fs::exists(dir_ + "/" + name)) << name;
}

TEST_F(StoreTest, RepeatedDamageKeepsEveryDamagedCopy) {
  for (int i = 0; i < 3; ++i) {
    writeFile(path_, "garbage " + std::to_string(i));
    openStore();
  }
  auto aside = filesStartingWith(dir_, "settings.txt.damaged-");
  ASSERT_EQ(aside.size(), 3u);
  std::vector<std::string> contents;
  for (const auto& f : aside) contents.push_back(readFile(f));
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"garbage 0", "garbage 1", "garbage 2"}));
  EXPECT_EQ(logs.entries().size(), 3u);
}

TEST_F(StoreTest, DefaultPathFollowsTheDataHome) {
  const char* oldXdg = std::getenv("XDG_DATA_HOME");
  const char* oldHome = std::getenv("HOME");
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  setenv("XDG_DATA_HOME", "/data/home", 1);
  setenv("HOME", "/home/player", 1);
  EXPECT_EQ(FileStoreBackend::defaultPath("picname", "settings.txt"),
            "/data/home/picname/settings.txt");
  setenv("XDG_DATA_HOME", "relative/dir", 1);  // not absolute: ignored
  EXPECT_EQ(FileStoreBackend::defaultPath("picname", "settings.txt"),
            "/home/player/.local/share/picname/settings.txt");
  unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(FileStoreBackend::defaultPath("picname", "settings.txt"),
            "/home/player/.local/share/picname/settings.txt");

  if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
  if (oldHome)
    setenv("HOME", savedHome.c_str(), 1);
  else
    unsetenv("HOME");
}

// A child process rewrites a large store as fast as it can, each generation with every key set
// to the generation number, and is killed at random moments. Whatever instant the kill lands on,
// the file must hold one complete generation, never older than what was already seen.
TEST_F(StoreTest, KilledWriterLeavesTheOldOrTheNewFileNeverADamagedOne) {
  constexpr int kKeys = 3000;
  constexpr int kRounds = 30;
  auto keyName = [](int i) { return "LEVEL_PROGRESS_KEY_" + std::to_string(i); };

  // One writer cycle as the child runs it (open, set every key, flush), timed here so the kills
  // fall among the child's first few flushes whatever this machine's disk costs.
  auto started = std::chrono::steady_clock::now();
  openStore();
  for (int i = 0; i < kKeys; ++i) store()->setIntegerForKey(keyName(i), 0);
  ASSERT_TRUE(store()->flush());
  store()->close();
  const long cycleUs = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                             std::chrono::steady_clock::now() - started)
                                             .count());

  std::mt19937 rng(12345);
  std::uniform_int_distribution<long> delayUs(cycleUs + 500, 4 * cycleUs + 2000);
  int lastGeneration = 0;
  int roundsThatAdvanced = 0;
  // On a loaded machine the child runs slower than the cycle measured here: a round in which it
  // wrote nothing stretches the next rounds' delays.
  long stretch = 1;
  for (int round = 0; round < kRounds; ++round) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      openStore();
      int generation = store()->getIntegerForKey(keyName(0));
      for (;;) {
        ++generation;
        for (int i = 0; i < kKeys; ++i) store()->setIntegerForKey(keyName(i), generation);
        if (!store()->flush()) _exit(3);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng) * stretch));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself, status " << status;

    Map values;
    std::string error;
    ASSERT_TRUE(SettingsText::parse(readFile(path_), values, &error))
        << "round " << round << ": " << error;
    ASSERT_EQ(values.size(), static_cast<size_t>(kKeys));
    const int generation = values.at(keyName(0));
    for (const auto& kv : values) ASSERT_EQ(kv.second, generation) << kv.first;
    ASSERT_GE(generation, lastGeneration);
    if (generation > lastGeneration)
      ++roundsThatAdvanced;
    else if (stretch < 16)
      stretch *= 2;
    lastGeneration = generation;
  }
  // The writer did get to write in most rounds, so the kills landed among real flushes.
  EXPECT_GT(roundsThatAdvanced, kRounds / 2);
  EXPECT_TRUE(filesStartingWith(dir_, "settings.txt.damaged-").empty());
}

}  // namespace
