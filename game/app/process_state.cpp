// The game's process state: the globals, the kept category lists and the reward flag.
#include "game/app/process_state.h"

#include "game/app/category_lists.h"
#include "game/app/game_state.h"
#include "game/play/play_scenes.h"

namespace game {

void resetProcessState() {
  resetGameState();
  forgetCategoryLists();
  Play_Scene_1::reward.store(false);
}

}  // namespace game
