// The debug time-count sums: per-key totals and counts in the order of first addition.
#include <gtest/gtest.h>

#include "core/devtools/DebugTimeCountHud.h"

TEST(DebugTimeCountHud, SumsPerKeyInOrderOfFirstAddition) {
    DebugTimeCountHud hud;
    EXPECT_EQ(DebugTimeCountHud::getInstance(), &hud);
    hud.add(9, 5);
    hud.add(3, 1);
    EXPECT_EQ(hud.add(9, 7), 12u);
    ASSERT_EQ(hud.getEntries().size(), 2u);
    EXPECT_EQ(hud.getEntries()[0].key, 9u);
    EXPECT_EQ(hud.getEntries()[0].total, 12u);
    EXPECT_EQ(hud.getEntries()[0].count, 1u);
    EXPECT_EQ(hud.getEntries()[1].key, 3u);
    EXPECT_EQ(hud.getEntries()[1].count, 0u);
    hud.clear();
    EXPECT_TRUE(hud.getEntries().empty());
}
