// The item screen's four tabs and what each lists: tab 0 every held item, tab 1 the healing
// items, tab 2 the materials, tab 3 the field items, then the accessories, then the important
// items; inside a kind the ids ascend, and only items held at least once are listed. Also the
// screen's record for the run's summary: how often it opened, how many items were held when it
// first opened, and whether it closed again.
#pragma once

#include <cstdint>
#include <vector>

namespace itemmenu {

inline constexpr int32_t kTabCount = 4;
inline constexpr int32_t kTabAll = 0;
inline constexpr int32_t kTabUse = 1;
inline constexpr int32_t kTabMaterials = 2;
inline constexpr int32_t kTabOther = 3;

// Clears out and appends the held items of the tab; a tab outside 0..3 lists nothing.
void collectTabItems(int32_t tab, std::vector<int32_t>& out);
// The number of different items held (the length of tab 0).
int32_t countHeldItems();

} // namespace itemmenu
