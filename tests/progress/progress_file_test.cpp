// The progress file: what it writes reads back the same; damaged, foreign and newer files and
// values the game cannot use are refused with a reason; lowering is reported; the store gets the
// first-run marker with the import.
#include "host/progress/progress_file.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/store/settings_store.h"
#include "engine/store/settings_text.h"

namespace {

progress::Progress sample() {
  progress::Progress p;
  p.coins = 1240;
  // The five levels all differ, so a reader or writer that swapped two categories would be caught.
  const int steps[5] = {3, 1, 7, 2, 40};
  for (int i = 0; i < 5; ++i) p.steps[i] = steps[i];
  return p;
}

// The same values as sample() under their store keys; steps[i] belongs to CURRENT_STEP_(i+1)_KEY,
// so steps[4] = 40 is CURRENT_STEP_5_KEY. The two functions must be changed together.
std::map<std::string, int> sampleMap() {
  return {{"COIN_STORE_KEY", 1240},  {"CURRENT_STEP_1_KEY", 3}, {"CURRENT_STEP_2_KEY", 1},
          {"CURRENT_STEP_3_KEY", 7}, {"CURRENT_STEP_4_KEY", 2}, {"CURRENT_STEP_5_KEY", 40}};
}

// A file with a valid checksum over whatever map it is given.
std::string fileOf(const std::map<std::string, int>& m,
                   const std::string& first = "picname-progress 1") {
  // The serialized settings text carries its own header and checksum, so a test can change the
  // first line or the map and still get past the checksum to the check it is after.
  return first + "\n" + engine::SettingsText::serialize(m);
}

TEST(ProgressFile, WrittenFileReadsBackTheSameValues) {
  const std::string text = progress::write(sample());
  // The file opens with two headers: its own format line, then that of the settings text inside
  // it.
  EXPECT_EQ(text.rfind("picname-progress 1\npicname-settings 1\n", 0), 0u) << text;
  progress::Progress back;
  std::string error;
  ASSERT_TRUE(progress::read(text, back, error)) << error;
  EXPECT_EQ(back.coins, 1240);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(back.steps[i], sample().steps[i]) << i;
}

TEST(ProgressFile, RefusesDamagedForeignAndNewerFilesLeavingTheResultUntouched) {
  const std::string good = progress::write(sample());
  std::string flipped = good;
  // Turns 1240 into 9240, which is still a well-formed number, so nothing but the checksum can
  // reveal the change.
  flipped[flipped.find("1240")] = '9';
  // Both helpers take the map by value and return the changed copy, leaving the caller's map as it
  // was.
  auto without = [](std::map<std::string, int> m, const char* key) {
    m.erase(key);
    return m;
  };
  auto with = [](std::map<std::string, int> m, const char* key, int v) {
    m[key] = v;
    return m;
  };
  // Each reason must fit the first check that fails. The oversized case, for example, also has
  // junk after a good file, yet must be reported as too large and not as damaged.
  const struct {
    const char* name;
    std::string text;
    const char* reason;  // a piece of the message
  } cases[] = {
      {"empty", "", "not a picname progress file"},
      {"a settings file, no header of ours", engine::SettingsText::serialize(sampleMap()),
       "not a picname progress file"},
      {"other text", "hello\n", "not a picname progress file"},
      {"a digit changed", flipped, "checksum mismatch"},
      {"closing line cut off", good.substr(0, good.rfind("end ")), "damaged"},
      {"header only", "picname-progress 1", "truncated"},
      {"newer format", fileOf(sampleMap(), "picname-progress 2"), "newer picname (format 2"},
      {"bad version", fileOf(sampleMap(), "picname-progress x1"), "bad first line"},
      {"version 0", fileOf(sampleMap(), "picname-progress 0"), "bad first line"},
      {"key missing", fileOf(without(sampleMap(), "CURRENT_STEP_4_KEY")), "no CURRENT_STEP_4_KEY"},
      {"unknown key", fileOf(with(sampleMap(), "OTHER_KEY", 1)), "unknown key OTHER_KEY"},
      {"first-run marker is not ours to carry", fileOf(with(sampleMap(), "ONE_TIME_LOAD_KEY", 1)),
       "unknown key ONE_TIME_LOAD_KEY"},
      {"negative coins", fileOf(with(sampleMap(), "COIN_STORE_KEY", -5)), "negative coins"},
      {"level 0", fileOf(with(sampleMap(), "CURRENT_STEP_2_KEY", 0)), "Fruit level 0"},
      {"too large", good + std::string(progress::kMaxFileBytes, '#'), "too large"},
      {"data after the end", good + "COIN_STORE_KEY 5\n", "damaged"},
  };
  for (const auto& c : cases) {
    progress::Progress out;
    // A value found in none of the files, so a read that filled in the coins before failing would
    // show.
    out.coins = 77;
    std::string error;
    EXPECT_FALSE(progress::read(c.text, out, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(out.coins, 77) << c.name;
  }
}

TEST(ProgressFile, LoweredNamesEveryValueThatGoesDown) {
  progress::Progress current = sample();
  progress::Progress incoming = sample();
  EXPECT_TRUE(progress::lowered(current, incoming).empty());
  incoming.coins = 1300;
  incoming.steps[0] = 9;
  EXPECT_TRUE(progress::lowered(current, incoming).empty()) << "raising asks nothing";
  incoming.coins = 1000;
  // Category 3 falls from 7 to 2 while category 1 stays raised from 3 to 9. The list must name the
  // coins first, then the lowered level, and leave out the raised one.
  incoming.steps[2] = 2;
  const std::vector<std::string> want = {"coins 1240 -> 1000", "Vegetable level 7 -> 2"};
  EXPECT_EQ(progress::lowered(current, incoming), want);
}

TEST(ProgressFile, LevelsPastAPacksCountAreRefusedAndRepairedToOne) {
  const int counts[5] = {40, 26, 26, 0, 30};  // Vehicle's list is missing: not checked
  const struct {
    int steps[5];
    const char* refusal;  // nullptr: accepted
  } cases[] = {
      {{40, 26, 26, 9999, 30}, nullptr},
      {{41, 1, 1, 1, 1}, "Animal level 41 is past the pack's 40 levels"},
      {{1, 1, 1, 1, 2147483647}, "Bird level 2147483647 is past the pack's 30 levels"},
  };
  for (const auto& c : cases) {
    progress::Progress p;
    for (int i = 0; i < 5; ++i) p.steps[i] = c.steps[i];
    std::string error;
    EXPECT_EQ(progress::checkLevels(p, counts, error), c.refusal == nullptr) << c.steps[0];
    if (c.refusal != nullptr) {
      EXPECT_EQ(error, c.refusal);
    }
  }
  progress::Progress stored;
  stored.coins = -5000;
  const int steps[5] = {0, 27, -3, 9999, 30};
  for (int i = 0; i < 5; ++i) stored.steps[i] = steps[i];
  std::vector<std::string> notes;
  const progress::Progress fixed = progress::repaired(stored, counts, notes);
  EXPECT_EQ(fixed.coins, 0);
  const int want[5] = {1, 1, 1, 9999, 30};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(fixed.steps[i], want[i]) << i;
  EXPECT_EQ(notes, (std::vector<std::string>{"coins -5000 as 0", "Animal level 0 as 1",
                                             "Fruit level 27 as 1", "Vegetable level -3 as 1"}));
  progress::Progress back;
  std::string error;
  EXPECT_TRUE(progress::read(progress::write(fixed), back, error) &&
              progress::checkLevels(back, counts, error))
      << error;
}

TEST(ProgressFile, FromStoreNeedsAStartedGame) {
  progress::Progress p;
  std::string error;
  EXPECT_FALSE(progress::fromStore({}, p, error));
  EXPECT_NE(error.find("no progress yet"), std::string::npos) << error;
  std::map<std::string, int> store = sampleMap();
  store["ONE_TIME_LOAD_KEY"] = 1;
  // Unrelated keys are ignored when reading from the store, unlike in a progress file, where an
  // unknown key is refused.
  store["SOMETHING_ELSE"] = 4;
  ASSERT_TRUE(progress::fromStore(store, p, error));
  EXPECT_EQ(p.coins, 1240);
  EXPECT_EQ(p.steps[4], 40);
}

// Keeps what it was given; fails its saves while fail is set.
class MemoryBackend : public engine::StoreBackend {
 public:
  // The store takes ownership of the backend, so the test controls and observes it through these
  // two pointers. What they point to must live until the store is closed.
  MemoryBackend(std::map<std::string, int> initial, bool* fail, std::map<std::string, int>* saved)
      : initial_(std::move(initial)), fail_(fail), saved_(saved) {}
  // Hands the initial values over as serialized text, so the store parses them as it would a real
  // settings file.
  Fetch fetch(std::string& text, std::string&) override {
    text = engine::SettingsText::serialize(initial_);
    return Fetch::Text;
  }
  bool setAside(const std::string&, std::string&, std::string&) override { return false; }
  bool save(const std::map<std::string, int>& values, std::string& error) override {
    // A refused save leaves *saved_ untouched, so an empty map there means that nothing was ever
    // stored.
    if (*fail_) {
      error = "memory refused the write";
      return false;
    }
    *saved_ = values;
    return true;
  }
  std::string describe() const override { return "memory"; }

 private:
  std::map<std::string, int> initial_;
  bool* fail_;
  std::map<std::string, int>* saved_;
};

TEST(ProgressFile, ApplyStoresTheValuesWithTheFirstRunMarkerInOneFlush) {
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  bool fail = false;
  std::map<std::string, int> saved;
  store->open(
      std::make_unique<MemoryBackend>(std::map<std::string, int>{{"OTHER", 5}}, &fail, &saved));
  ASSERT_TRUE(progress::apply(*store, sample()));
  std::map<std::string, int> want = sampleMap();
  want["ONE_TIME_LOAD_KEY"] = 1;
  // OTHER was in the store beforehand and must survive: the import sets its own keys and keeps the
  // rest.
  want["OTHER"] = 5;
  EXPECT_EQ(saved, want);
  // A single write means that the coins, levels and marker reach the backend together, so no
  // stored state can hold just some of them.
  EXPECT_EQ(store->writeCount(), 1u);
  // The store is a singleton shared by the tests, and its backend points at this function's
  // locals, so it must be closed before they go out of scope.
  store->close();
}

TEST(ProgressFile, ApplyThatCannotStorePutsTheOldValuesBack) {
  engine::SettingsStore* store = engine::SettingsStore::getInstance();
  bool fail = true;
  std::map<std::string, int> saved;
  std::map<std::string, int> before = sampleMap();
  before["ONE_TIME_LOAD_KEY"] = 1;
  // Differs from the 1240 coins in sample(), so the comparison after the failed apply can tell
  // restored values from imported ones.
  before["COIN_STORE_KEY"] = 50;
  store->open(std::make_unique<MemoryBackend>(before, &fail, &saved));
  EXPECT_FALSE(progress::apply(*store, sample()));
  EXPECT_EQ(store->values(), before);
  // The game's next flush (the backend works again) stores the old values, not a mix.
  fail = false;
  EXPECT_TRUE(store->flush());
  // Either outcome is accepted: the flush may find nothing to write and leave saved empty, or it
  // may write the old values.
  EXPECT_TRUE(saved.empty() || saved == before);
  store->close();
}

}  // namespace
