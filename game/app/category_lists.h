// The category lists, each read and parsed once per process and kept: the launch counts them and
// every play screen looks its answer up in the kept list, so entering a level does not grow with
// the pack.
#pragma once

#include "engine/store/dictionary.h"
#include "game/app/category_table.h"

namespace game {

// The list of the row's category, read from its list file the first time it is asked for and
// kept until forgetCategoryLists. A file that cannot be read or parsed is kept as an empty list
// (its log line is written once, at that first read).
const engine::Dictionary& categoryList(const Category_Row& row);

// Drops every kept list, as in a process that has just started.
void forgetCategoryLists();

}  // namespace game
