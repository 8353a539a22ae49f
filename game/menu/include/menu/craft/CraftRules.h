// The rules of crafting over the recipe table and the save sections: which recipes become known,
// how many of a recipe the held materials allow, what one craft changes, and the craft screen's
// messages.
#pragma once

#include <cstdint>
#include <string>

namespace craft_rules {

inline constexpr int32_t kKnownLevel = 3;
inline constexpr int32_t kCraftedLevel = 10;
inline constexpr int32_t kMaxCraftCount = 99;
// Platform achievements of the first crafted recipe and of every recipe crafted.
inline constexpr int32_t kFirstCraftAchievement = 36;
inline constexpr int32_t kAllCraftedAchievement = 37;
// Messages hold at most this many bytes.
inline constexpr size_t kMessageBytes = 127;

// Every recipe whose unlocking event has run (or that needs none), still below the known level,
// becomes known when one of its materials is held.
void discoverRecipes();
// The largest count the held materials allow: 99 for a recipe without materials, 0 without a recipe.
int32_t getMaxCraftable(int32_t recipe);
// Removes the materials of count crafts, adds count made items, raises the item's and the recipe's
// knowledge to the crafted level and unlocks the crafting achievements. Nothing for a missing
// recipe or a count below 1.
void craft(int32_t recipe, int32_t count);
// What the crafts of the run made: how many crafts, and the last one's recipe, item and count
// (-1 before the first). Plain storage, read by the run's report.
struct CraftTally {
    int32_t crafts = 0;
    int32_t recipe = -1;
    int32_t item = -1;
    int32_t count = 0;
};
const CraftTally& craftTally();
void resetCraftTally();
// The text with the item name put in place of its first "%s"; every other '%' stays as written.
// Cut to at most 127 bytes without splitting a UTF-8 character.
std::string formatMessage(const char* text, const char* itemName);

} // namespace craft_rules
