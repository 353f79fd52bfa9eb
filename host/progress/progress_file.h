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

// What importing incoming over current would lower, one phrase each ("coins 1200 -> 1000",
// "Fruit level 7 -> 2"); empty when nothing goes down.
std::vector<std::string> lowered(const Progress& current, const Progress& incoming);

// Writes incoming into the store with the first-run marker, so the next launch keeps it, in one
// flush. False when the flush failed (the store's backend has logged why); the store's keys then
// hold their old values again.
bool apply(engine::SettingsStore& store, const Progress& incoming);

}  // namespace progress
