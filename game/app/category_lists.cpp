// The kept category lists: one slot per row of the category table, filled on first use.
#include "game/app/category_lists.h"

#include <array>
#include <optional>

namespace game {

namespace {

std::array<std::optional<engine::Dictionary>, kCategoryCount>& keptLists() {
  static std::array<std::optional<engine::Dictionary>, kCategoryCount> lists;
  return lists;
}

}  // namespace

const engine::Dictionary& categoryList(const Category_Row& row) {
  std::optional<engine::Dictionary>& slot = keptLists()[static_cast<size_t>(row.number - 1)];
  if (!slot) slot = engine::Dictionary::createWithContentsOfFile(row.list_file);
  return *slot;
}

void forgetCategoryLists() {
  for (std::optional<engine::Dictionary>& slot : keptLists()) slot.reset();
}

}  // namespace game
