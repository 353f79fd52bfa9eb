// ProgressFile: the player's coins and per-pack progress as a small text file that moves between
// the desktop app and the web page. A line "picname-progress <version>" heads the settings store's
// own checksummed text holding exactly the coins key and the five progress keys. Reading it is
// outside input: anything damaged, foreign or of a newer version is refused with a reason.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine {
class SettingsStore;
}

namespace progress {

// The format version this build writes and the newest it reads.
constexpr int kVersion = 1;
// Larger files are refused unread: a real one is a few hundred bytes.
constexpr size_t kMaxFileBytes = 64 * 1024;

struct Progress {
  int coins = 0;
  int steps[5] = {0, 0, 0, 0, 0};  // CURRENT_STEP_1 .. CURRENT_STEP_5: the level to play next
};

// What the store holds. False (with why in error) when the store has no progress yet: the game
// has never started on it (no first-run marker).
bool fromStore(const std::map<std::string, int>& store, Progress& out, std::string& error);

// For messages: "1010 coins; next levels: Animal 3, Fruit 2, Vegetable 1, Vehicle 1, Bird 1".
std::string describe(const Progress& p);

// The file's text.
std::string write(const Progress& p);

// Parses a file's text. False with a one-line reason in error for a damaged, foreign or newer file
// or values the game cannot use (negative coins, a level below 1); out is then unchanged.
bool read(const std::string& text, Progress& out, std::string& error);

// The installed packs' level counts, counted as the game counts them at launch (the entries of
// each pack's list among the assets FileUtils reads); 0 for a pack whose list is missing.
void installedLevelCounts(int counts[5]);

// False, with a one-line reason in error, when a level lies past its pack's count (a pack
// counted 0 is not checked: the game leaves such a pack's level as it is).
bool checkLevels(const Progress& p, const int counts[5], std::string& error);

// What the store holds made into what read() and checkLevels() accept, as the game's launch
// repairs a store: a level below 1 or past its pack's count is 1, negative coins are 0 in the
// file. notes gets one phrase per change ("Animal level 0 as 1", "coins -5000 as 0").
Progress repaired(const Progress& p, const int counts[5], std::vector<std::string>& notes);

// What importing incoming over current would lower, one phrase each ("coins 1200 -> 1000",
// "Fruit level 7 -> 2"); empty when nothing goes down.
std::vector<std::string> lowered(const Progress& current, const Progress& incoming);

// Writes incoming into the store with the first-run marker, so the next launch keeps it, in one
// flush. False when the flush failed (the store's backend has logged why); the store's keys then
// hold their old values again.
bool apply(engine::SettingsStore& store, const Progress& incoming);

}  // namespace progress
