// The built-in skill table's index rules and what the HUD takes from a row.
#include <gtest/gtest.h>

#include "battle/BtlBuiltInSkills.h"
#include "battle/BtlConstants.h"
#include "battle/BtlHud.h"

namespace {

TEST(BtlBuiltInSkillsTest, RowsAnswerOnlyInsideTheTable) {
    EXPECT_EQ(getBuiltInSkill(-1), nullptr);
    EXPECT_EQ(getBuiltInSkill(36), nullptr);
    for (int32_t row = 0; row < kBuiltInSkillCount; ++row) {
        const BtlBuiltInSkill* skill = getBuiltInSkill(row);
        ASSERT_NE(skill, nullptr);
        EXPECT_EQ(skill->id, 0x80001 + row);
        EXPECT_EQ(skill->nameTextId, 0x80026 + row);
        EXPECT_EQ(skill->effectFlags[1], 0);
        EXPECT_EQ(skill->effects[1].secondKey, -1);
        EXPECT_STREQ(skill->text, "");
    }
}

TEST(BtlBuiltInSkillsTest, HudShowsTheNameTextUnlessItIsEmpty) {
    char out[BtlHud::kTextBufferSize];
    auto lookup = [](int32_t id) -> const char* { return id == 0x80026 + 3 ? "Guard Break" : ""; };
    EXPECT_TRUE(BtlHud::formatSkillName(3, lookup, out));
    EXPECT_STREQ(out, "Guard Break");
    EXPECT_FALSE(BtlHud::formatSkillName(4, lookup, out));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(BtlHud::formatSkillName(40, lookup, out));
}

TEST(BtlConstantsTest, BossThresholdPassesAtOneThousand) {
    EXPECT_FALSE(btl::passesBossThreshold(999));
    EXPECT_TRUE(btl::passesBossThreshold(1000));
}

} // namespace
