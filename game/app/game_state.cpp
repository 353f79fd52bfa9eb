// The global game state, its initial values, its settings keys, and the table hosts use to dump
// or reset it (its per-category part comes from the category table).
#include "game/app/game_state.h"

#include <vector>

#include "game/app/category_table.h"

namespace {
constexpr int kSoundOn = 1;
constexpr int kStartingCoins = 1000;
constexpr int kFirstLevel = 1;
}  // namespace

int MUSIC = kSoundOn;
int COIN_STORE = kStartingCoins;
int CURRENT_STEP_1 = kFirstLevel;
int CURRENT_STEP_2 = kFirstLevel;
int CURRENT_STEP_3 = kFirstLevel;
int CURRENT_STEP_4 = kFirstLevel;
int CURRENT_STEP_5 = kFirstLevel;
int MAX_1 = 0;
int MAX_2 = 0;
int MAX_3 = 0;
int MAX_4 = 0;
int MAX_5 = 0;
int ONE_TIME_LOAD = 0;
int LOAD_ADD = 0;

const char* const ONE_TIME_LOAD_KEY = "ONE_TIME_LOAD_KEY";
const char* const COIN_STORE_KEY = "COIN_STORE_KEY";
const char* const CURRENT_STEP_1_KEY = "CURRENT_STEP_1_KEY";
const char* const CURRENT_STEP_2_KEY = "CURRENT_STEP_2_KEY";
const char* const CURRENT_STEP_3_KEY = "CURRENT_STEP_3_KEY";
const char* const CURRENT_STEP_4_KEY = "CURRENT_STEP_4_KEY";
const char* const CURRENT_STEP_5_KEY = "CURRENT_STEP_5_KEY";

namespace game {

namespace {

// In declaration order: the progress globals of every category, then their level counts.
std::vector<GlobalEntry> buildGlobals() {
  std::vector<GlobalEntry> table = {{"MUSIC", &MUSIC, kSoundOn},
                                    {"COIN_STORE", &COIN_STORE, kStartingCoins}};
  for (int n = 1; n <= kCategoryCount; ++n) {
    table.push_back({categoryRow(n).progress_name, categoryRow(n).progress, kFirstLevel});
  }
  for (int n = 1; n <= kCategoryCount; ++n) {
    table.push_back({categoryRow(n).level_count_name, categoryRow(n).level_count, 0});
  }
  table.push_back({"ONE_TIME_LOAD", &ONE_TIME_LOAD, 0});
  table.push_back({"LOAD_ADD", &LOAD_ADD, 0});
  return table;
}

const std::vector<GlobalEntry>& globals() {
  static const std::vector<GlobalEntry> table = buildGlobals();
  return table;
}

}  // namespace

const GlobalEntry* globalTable(int* count) {
  if (count != nullptr) *count = static_cast<int>(globals().size());
  return globals().data();
}

void resetGameState() {
  for (const GlobalEntry& g : globals()) *g.value = g.initial;
}

}  // namespace game
