// The category table: one row per pack with everything the game knows of it (names, settings key,
// list, pictures, place in the category screen's list). The launch, the global state, the
// category screen and the play screens read their per-pack values from here and nowhere else.
#pragma once

struct Category_Row {
  int number;                       // 1 Animal .. 5 Bird (the suffix of the globals)
  const char* category;             // "Animal"
  const char* class_name;           // "Play_Scene_1"
  const char* list_file;            // "Animal.plist"
  const char* key_format;           // "ANIMAL_%d", filled with the level number
  const char* picture_format;       // "Animal_%d.png", filled with the level number
  int* progress;                    // CURRENT_STEP_n: the level to play, from 1
  const char* progress_name;        // "CURRENT_STEP_1"
  const char* const* progress_key;  // &CURRENT_STEP_n_KEY
  int* level_count;                 // MAX_n: entries of the list, counted at launch
  const char* level_count_name;     // "MAX_1"
  bool logs_total_count;            // only the Animal screen logs the list's entry count
  const char* pack_image;           // category screen: the pack's button (normal and pressed)
  const char* play_image;           // its small play button (normal and pressed)
  float list_y;                     // design y of the pack button in the list (x is 384)
};

constexpr int kCategoryCount = 5;

// Row of category n (1..kCategoryCount); rows outside that range fall back to row 1.
const Category_Row& categoryRow(int n);
