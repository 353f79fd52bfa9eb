// The category table: the only values in which the five play screens differ.
#pragma once

#include "engine/scene/scene.h"

struct Category_Row {
  int number;                        // 1 Animal .. 5 Bird (the suffix of the globals)
  const char* category;              // "Animal"
  const char* class_name;            // "Play_Scene_1"
  const char* list_file;             // "Animal.plist"
  const char* key_format;            // "ANIMAL_%d", filled with the level number
  const char* picture_format;        // "Animal_%d.png", filled with the level number
  int* progress;                     // CURRENT_STEP_n: the level to play, from 1
  const char* const* progress_key;   // &CURRENT_STEP_n_KEY
  int* level_count;                  // MAX_n: entries of the list, counted at launch
  bool logs_total_count;             // only the Animal screen logs the list's entry count
  engine::Scene* (*create_scene)();  // the scene factory of the same class (for Next)
};

// Row of category n (1..5); rows outside that range fall back to row 1.
const Category_Row& categoryRow(int n);
