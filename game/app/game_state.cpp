// The global game state, its initial values, its settings keys, and the table hosts use to dump
// or reset it.
#include "game/app/game_state.h"

int MUSIC = 1;
int COIN_STORE = 1000;
int CURRENT_STEP_1 = 1;
int CURRENT_STEP_2 = 1;
int CURRENT_STEP_3 = 1;
int CURRENT_STEP_4 = 1;
int CURRENT_STEP_5 = 1;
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

const GlobalEntry kGlobals[] = {
    {"MUSIC", &MUSIC},
    {"COIN_STORE", &COIN_STORE},
    {"CURRENT_STEP_1", &CURRENT_STEP_1},
    {"CURRENT_STEP_2", &CURRENT_STEP_2},
    {"CURRENT_STEP_3", &CURRENT_STEP_3},
    {"CURRENT_STEP_4", &CURRENT_STEP_4},
    {"CURRENT_STEP_5", &CURRENT_STEP_5},
    {"MAX_1", &MAX_1},
    {"MAX_2", &MAX_2},
    {"MAX_3", &MAX_3},
    {"MAX_4", &MAX_4},
    {"MAX_5", &MAX_5},
    {"ONE_TIME_LOAD", &ONE_TIME_LOAD},
    {"LOAD_ADD", &LOAD_ADD},
};

// Initial values, in the order of kGlobals.
const int kInitial[] = {1, 1000, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};

static_assert(sizeof kGlobals / sizeof kGlobals[0] == sizeof kInitial / sizeof kInitial[0],
              "every global needs its initial value");

}  // namespace

const GlobalEntry* globalTable(int* count) {
  if (count != nullptr) *count = static_cast<int>(sizeof kGlobals / sizeof kGlobals[0]);
  return kGlobals;
}

void resetGameState() {
  int count = 0;
  const GlobalEntry* table = globalTable(&count);
  for (int i = 0; i < count; ++i) *table[i].value = kInitial[i];
}

}  // namespace game
