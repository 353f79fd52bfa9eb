// The five rows of the category table.
#include "game/app/category_table.h"

#include "game/app/game_state.h"

namespace {

// Row order matters: categoryRow finds category n at index n - 1, and the initializers are
// positional, so they must follow the field order of Category_Row. Progress, key and count are
// held as addresses, so the constant table still reaches the current values of the globals.
const Category_Row kRows[kCategoryCount] = {
    {1, "Animal", "Play_Scene_1", "Animal.plist", "ANIMAL_%d", "Animal_%d.png", &CURRENT_STEP_1,
     "CURRENT_STEP_1", &CURRENT_STEP_1_KEY, &MAX_1, "MAX_1", true, "Level_1.png", "LVL_Play.png",
     1400},
    {2, "Fruit", "Play_Scene_2", "Fruit.plist", "FRUIT_%d", "Fruit_%d.png", &CURRENT_STEP_2,
     "CURRENT_STEP_2", &CURRENT_STEP_2_KEY, &MAX_2, "MAX_2", false, "Level_2.png", "LVL_Play2.png",
     1100},
    {3, "Vegetable", "Play_Scene_3", "Vegetable.plist", "VEGETABLE_%d", "Vegetable_%d.png",
     &CURRENT_STEP_3, "CURRENT_STEP_3", &CURRENT_STEP_3_KEY, &MAX_3, "MAX_3", false, "Level_3.png",
     "LVL_Play.png", 800},
    {4, "Vehicle", "Play_Scene_4", "Vehicle.plist", "VEHICLE_%d", "Vehicle_%d.png", &CURRENT_STEP_4,
     "CURRENT_STEP_4", &CURRENT_STEP_4_KEY, &MAX_4, "MAX_4", false, "Level_4.png", "LVL_Play.png",
     500},
    {5, "Bird", "Play_Scene_5", "Bird.plist", "BIRD_%d", "Bird_%d.png", &CURRENT_STEP_5,
     "CURRENT_STEP_5", &CURRENT_STEP_5_KEY, &MAX_5, "MAX_5", false, "Level_5.png", "LVL_Play2.png",
     200},
};

}  // namespace

// The reference points into static storage, so callers may keep it.
const Category_Row& categoryRow(int n) {
  // Both 0 and 6 yield the Animal row, so a caller cannot detect a bad number from the result.
  if (n < 1 || n > kCategoryCount) return kRows[0];
  return kRows[n - 1];
}
