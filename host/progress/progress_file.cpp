// ProgressFile: writes and reads the progress file. The body is the settings store's text (its
// header, key lines and checksummed closing line), so both share one format and one checksum.
#include "host/progress/progress_file.h"

#include "engine/store/dictionary.h"
#include "engine/store/settings_store.h"
#include "engine/store/settings_text.h"
#include "game/app/category_table.h"
#include "game/app/game_state.h"

namespace progress {

namespace {

// The trailing space belongs to the prefix, so the version digits start right after it, as in
// "picname-progress 1".
constexpr const char* kMagic = "picname-progress ";

// Pack indexes run from 0 to 4 while category rows count from 1, hence the i + 1.
const char* stepKey(int i) { return *categoryRow(i + 1).progress_key; }

// This key set is the file format: write() serializes it, read() demands exactly these keys and
// apply() stores them. A key added here makes read() refuse files written without it.
std::map<std::string, int> toMap(const Progress& p) {
  std::map<std::string, int> m;
  m[COIN_STORE_KEY] = p.coins;
  for (int i = 0; i < 5; ++i) m[stepKey(i)] = p.steps[i];
  return m;
}

// A version number: 1 to 6 digits and nothing else.
bool parseVersion(const std::string& s, int& out) {
  // Six digits keep v at 999999 or less, so the int cannot overflow. "0" passes here and is turned
  // down by read().
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

}  // namespace

bool fromStore(const std::map<std::string, int>& store, Progress& out, std::string& error) {
  // A missing key reads as 0. For a level that is below the 1 read() requires, so such a Progress
  // needs repaired() before its file can be read back.
  auto get = [&](const char* key) {
    auto it = store.find(key);
    return it == store.end() ? 0 : it->second;
  };
  if (get(ONE_TIME_LOAD_KEY) == 0) {
    error = "no progress yet: the game has not been started with this store";
    return false;
  }
  out.coins = get(COIN_STORE_KEY);
  for (int i = 0; i < 5; ++i) out.steps[i] = get(stepKey(i));
  return true;
}

std::string describe(const Progress& p) {
  std::string text = std::to_string(p.coins) + " coins; next levels:";
  for (int i = 0; i < 5; ++i)
    text += std::string(i == 0 ? " " : ", ") + categoryRow(i + 1).category + " " +
            std::to_string(p.steps[i]);
  return text;
}

// Values go out unchecked: a level of 0 is written as it is, and read() then refuses the file.
std::string write(const Progress& p) {
  return std::string(kMagic) + std::to_string(kVersion) + "\n" +
         engine::SettingsText::serialize(toMap(p));
}

bool read(const std::string& text, Progress& out, std::string& error) {
  if (text.size() > kMaxFileBytes) {
    error = "not a picname progress file (" + std::to_string(text.size()) + " bytes, too large)";
    return false;
  }
  const std::string magic = kMagic;
  // A text shorter than the prefix compares unequal too, so empty input ends here.
  if (text.compare(0, magic.size(), magic) != 0) {
    error = "not a picname progress file";
    return false;
  }
  size_t nl = text.find('\n');
  if (nl == std::string::npos) {
    error = "damaged progress file (truncated after its first line)";
    return false;
  }
  int version = 0;
  // Everything between the prefix and the newline must be digits, so a first line ending in "\r\n"
  // is refused as well.
  if (!parseVersion(text.substr(magic.size(), nl - magic.size()), version) || version < 1) {
    error = "damaged progress file (bad first line)";
    return false;
  }
  // Tested before the body is parsed, so a newer format is reported as newer even if its body
  // would not parse here.
  if (version > kVersion) {
    error = "the progress file comes from a newer picname (format " + std::to_string(version) +
            "; this one reads format " + std::to_string(kVersion) + ")";
    return false;
  }
  std::map<std::string, int> values;
  std::string why;
  // When the newline is the last character, nl + 1 equals the text's size and substr() gives an
  // empty body instead of throwing.
  if (!engine::SettingsText::parse(text.substr(nl + 1), values, &why)) {
    error = "damaged progress file (" + why + ")";
    return false;
  }
  Progress p;
  // Only the keys matter here; the values are the defaults of an empty Progress.
  const std::map<std::string, int> expected = toMap(p);
  for (const auto& kv : values) {
    if (expected.count(kv.first) == 0) {
      error = "not a picname progress file (unknown key " + kv.first + ")";
      return false;
    }
  }
  // With the loop above this makes the two key sets equal, so the lookups by key below find real
  // entries and never insert a 0.
  for (const auto& kv : expected) {
    if (values.count(kv.first) == 0) {
      error = "damaged progress file (no " + kv.first + ")";
      return false;
    }
  }
  p.coins = values[COIN_STORE_KEY];
  if (p.coins < 0) {
    error = "damaged progress file (negative coins " + std::to_string(p.coins) + ")";
    return false;
  }
  for (int i = 0; i < 5; ++i) {
    p.steps[i] = values[stepKey(i)];
    if (p.steps[i] < 1) {
      error = std::string("damaged progress file (") + categoryRow(i + 1).category + " level " +
              std::to_string(p.steps[i]) + ", levels count from 1)";
      return false;
    }
  }
  // The only write to out, reached after every check has passed; that keeps out unchanged on a
  // refusal.
  out = p;
  return true;
}

void installedLevelCounts(int counts[5]) {
  for (int i = 0; i < 5; ++i)
    counts[i] = static_cast<int>(
        engine::Dictionary::createWithContentsOfFile(categoryRow(i + 1).list_file).count());
}

bool checkLevels(const Progress& p, const int counts[5], std::string& error) {
  for (int i = 0; i < 5; ++i) {
    // The last level itself is allowed: with a count of 20, level 20 passes and level 21 is
    // refused.
    if (counts[i] >= 1 && p.steps[i] > counts[i]) {
      error = std::string(categoryRow(i + 1).category) + " level " + std::to_string(p.steps[i]) +
              " is past the pack's " + std::to_string(counts[i]) + " levels";
      return false;
    }
  }
  return true;
}

Progress repaired(const Progress& p, const int counts[5], std::vector<std::string>& notes) {
  Progress out = p;
  if (out.coins < 0) {
    notes.push_back("coins " + std::to_string(out.coins) + " as 0");
    out.coins = 0;
  }
  for (int i = 0; i < 5; ++i) {
    // Level 25 of a pack counted 20 falls through and becomes 1; with a count of 0 it stays 25,
    // but level 0 becomes 1 whatever the count.
    if (out.steps[i] >= 1 && (counts[i] < 1 || out.steps[i] <= counts[i])) continue;
    notes.push_back(std::string(categoryRow(i + 1).category) + " level " +
                    std::to_string(out.steps[i]) + " as 1");
    out.steps[i] = 1;
  }
  return out;
}

std::vector<std::string> lowered(const Progress& current, const Progress& incoming) {
  std::vector<std::string> out;
  if (incoming.coins < current.coins)
    out.push_back("coins " + std::to_string(current.coins) + " -> " +
                  std::to_string(incoming.coins));
  for (int i = 0; i < 5; ++i) {
    if (incoming.steps[i] < current.steps[i])
      out.push_back(std::string(categoryRow(i + 1).category) + " level " +
                    std::to_string(current.steps[i]) + " -> " + std::to_string(incoming.steps[i]));
  }
  return out;
}

bool apply(engine::SettingsStore& store, const Progress& incoming) {
  std::map<std::string, int> next = toMap(incoming);
  next[ONE_TIME_LOAD_KEY] = 1;
  // A copy taken before the first write, since the loop below changes the store.
  const std::map<std::string, int> before = store.values();
  for (const auto& kv : next) store.setIntegerForKey(kv.first, kv.second);
  if (store.flush()) return true;
  // Not stored: put the old values back, so a later flush by the game cannot store a mix.
  for (const auto& kv : before)
    if (next.count(kv.first) != 0) store.setIntegerForKey(kv.first, kv.second);
  return false;
}

}  // namespace progress
