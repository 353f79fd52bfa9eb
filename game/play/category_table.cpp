// The five rows of the category table.
#include "game/play/category_table.h"

#include "game/app/game_state.h"
#include "game/play/play_scenes.h"

namespace {

// Order matters: categoryRow finds a row by position, so the row numbered n must stay at index n -
// 1. The progress and count columns hold addresses of globals, so a change to a global shows here
// at once, and the play screen writes progress through them.
const Category_Row kRows[5] = {
    {1, "Animal", "Play_Scene_1", "Animal.plist", "ANIMAL_%d", "Animal_%d.png", &CURRENT_STEP_1,
     &CURRENT_STEP_1_KEY, &MAX_1, true, &Play_Scene_1::createScene},
    {2, "Fruit", "Play_Scene_2", "Fruit.plist", "FRUIT_%d", "Fruit_%d.png", &CURRENT_STEP_2,
     &CURRENT_STEP_2_KEY, &MAX_2, false, &Play_Scene_2::createScene},
    {3, "Vegetable", "Play_Scene_3", "Vegetable.plist", "VEGETABLE_%d", "Vegetable_%d.png",
     &CURRENT_STEP_3, &CURRENT_STEP_3_KEY, &MAX_3, false, &Play_Scene_3::createScene},
    {4, "Vehicle", "Play_Scene_4", "Vehicle.plist", "VEHICLE_%d", "Vehicle_%d.png", &CURRENT_STEP_4,
     &CURRENT_STEP_4_KEY, &MAX_4, false, &Play_Scene_4::createScene},
    {5, "Bird", "Play_Scene_5", "Bird.plist", "BIRD_%d", "Bird_%d.png", &CURRENT_STEP_5,
     &CURRENT_STEP_5_KEY, &MAX_5, false, &Play_Scene_5::createScene},
};

}  // namespace

const Category_Row& categoryRow(int n) {
  if (n < 1 || n > 5) return kRows[0];
  // For n = 3 this is kRows[2], the Vegetable row.
  return kRows[n - 1];
}
