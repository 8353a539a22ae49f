// What the close of the last battle granted: battle experience, growth points of the party and
// items, measured on the save data from the start of the result to the battle's last state, so
// that a goal's victory reward and the committed treasure both count. Kept in static storage: the
// run prints it after the battle and its heaps are gone.
#pragma once

#include <cstdint>
#include <string>

#include "save/sections/UserDataItem.h"

class BtlSpoils {
public:
    // Distinct items kept; further kinds count in the total only.
    static constexpr int32_t kItemKinds = 16;

    // The save data as the result begins.
    static void begin();
    // The gains since begin(); nothing without a begin().
    static void end();
    static void reset();

    static bool isRecorded() { return s_recorded; }
    static int32_t getExperience() { return s_experience; }
    // Growth points gained, summed over the party slots.
    static int32_t getGrowthPoints() { return s_growthPoints; }
    static int32_t getItemTotal() { return s_itemTotal; }
    static int32_t getItemKindCount() { return s_itemKindCount; }
    static int32_t getItem(int32_t kind) { return kind >= 0 && kind < s_itemKindCount ? s_items[kind] : -1; }
    static int32_t getItemCount(int32_t kind) { return kind >= 0 && kind < s_itemKindCount ? s_itemCounts[kind] : 0; }
    // "40 experience, 3 growth points, 2 items (ITEM_MAT_COBALT_GRASS x2)"; "nothing" when empty.
    static std::string describe();

private:
    static inline bool s_begun = false;
    static inline bool s_recorded = false;
    static inline int32_t s_experienceBefore = 0;
    static inline int32_t s_growthBefore = 0;
    static inline int32_t s_countsBefore[UserDataItem::kItemCount] = {};
    static inline int32_t s_experience = 0;
    static inline int32_t s_growthPoints = 0;
    static inline int32_t s_itemTotal = 0;
    static inline int32_t s_itemKindCount = 0;
    static inline int32_t s_items[kItemKinds] = {};
    static inline int32_t s_itemCounts[kItemKinds] = {};
};
