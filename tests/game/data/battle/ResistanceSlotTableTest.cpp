// The resistance slot table: the two groups never answer for each other.
#include <gtest/gtest.h>

#include "data/battle/ResistanceSlotTable.h"

namespace {

// Runs every key through both slot lookups and both membership checks, expecting -1 from a group
// that does not hold it. Key 15 gives attribute slot 5 and key 171 gives act slot 6, while 9 and
// 176 lie just past the tested runs and belong to neither.
TEST(ResistanceSlotTable, SlotsByGroup) {
    struct Case {
        int32_t key, attributeSlot, actSlot;
    };
    const Case cases[] = {
        {10, 0, -1}, {15, 5, -1}, {171, -1, 6}, {175, -1, 10}, {184, -1, 11}, {9, -1, -1}, {176, -1, -1}, {-1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getResistAttributeSlot(c.key), c.attributeSlot) << c.key;
        EXPECT_EQ(getAutoResistSlot(c.key), c.actSlot) << c.key;
        EXPECT_EQ(isResistAttribute(c.key), c.attributeSlot >= 0) << c.key;
        EXPECT_EQ(isAutoResistAct(c.key), c.actSlot >= 0) << c.key;
    }
}

TEST(ResistanceSlotTable, AddsAutoResistancesOnce) {
    std::vector<int32_t> list{171};
    addAutoResistAct(184, list);
    EXPECT_EQ(list, (std::vector<int32_t>{171, 184}));
    // The list already holds 184, so this call must add nothing.
    addAutoResistAct(184, list);
    addAutoResistAct(10, list);  // an attribute, not an effect
    addAutoResistAct(3, list);
    EXPECT_EQ(list, (std::vector<int32_t>{171, 184}));
}

} // namespace
