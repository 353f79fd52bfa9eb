// The global game state shared by every screen, its initial values and its settings keys.
#pragma once

// Sound switch: music and effects play only while it is 1.
extern int MUSIC;
extern int COIN_STORE;
extern int CURRENT_STEP_1;
extern int CURRENT_STEP_2;
extern int CURRENT_STEP_3;
extern int CURRENT_STEP_4;
extern int CURRENT_STEP_5;
extern int MAX_1;
extern int MAX_2;
extern int MAX_3;
extern int MAX_4;
extern int MAX_5;
extern int ONE_TIME_LOAD;
extern int LOAD_ADD;

// Settings keys: the global's name with "_KEY".
extern const char* const ONE_TIME_LOAD_KEY;
extern const char* const COIN_STORE_KEY;
extern const char* const CURRENT_STEP_1_KEY;
extern const char* const CURRENT_STEP_2_KEY;
extern const char* const CURRENT_STEP_3_KEY;
extern const char* const CURRENT_STEP_4_KEY;
extern const char* const CURRENT_STEP_5_KEY;

namespace game {

struct GlobalEntry {
  const char* name;
  int* value;
  int initial;  // the value it has when the process starts
};
// Every global integer by name, in declaration order (for hosts that dump the state).
const GlobalEntry* globalTable(int* count);
// Puts every global back to its initial value (a fresh process state, for hosts that restart).
void resetGameState();

}  // namespace game
