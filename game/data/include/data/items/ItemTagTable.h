// The item tag tables: the 357 ITEM_ names (item ids 0 to 264, then the treasure names the other
// tables use), the 36 ITEM_CATEGORY_ names and the 4 ITEM_USE_ names. The names are fixed; they
// are built once in static storage by their families and answer exact matches only.
#pragma once

#include <cstdint>

namespace ItemTagTable {

inline constexpr int32_t kItemTagCount = 357;
inline constexpr int32_t kCategoryTagCount = 36;
inline constexpr int32_t kUseTagCount = 4;

// Positions of exactly equal names; -1 for null, absent or unknown names.
int32_t findItem(const char* tag);
int32_t findCategory(const char* tag);
int32_t findUse(const char* tag);
// The name at a position; null outside the table.
const char* itemName(int32_t index);
const char* categoryName(int32_t index);
const char* useName(int32_t index);

// Installs the three lookups behind findItemTag, findItemCategoryTag and findItemUseTag.
void install();

} // namespace ItemTagTable
