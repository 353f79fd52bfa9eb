// The game's whole process state, put back to a fresh start for hosts and tests that run the
// game again in one process.
#pragma once

namespace game {

// Every global of the game state back to its initial value, the kept category lists dropped and
// the reward flag down, as in a process that has just started. The engine's own state is ended
// apart (endEngineProcess).
void resetProcessState();

}  // namespace game
