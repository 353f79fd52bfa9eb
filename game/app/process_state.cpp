// The game's process state: the globals and the reward flag.
#include "game/app/process_state.h"

#include "game/app/game_state.h"
#include "game/play/play_scenes.h"

namespace game {

void resetProcessState() {
  resetGameState();
  Play_Scene_1::reward.store(false);
}

}  // namespace game
