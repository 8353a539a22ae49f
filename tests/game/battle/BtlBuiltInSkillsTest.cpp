// The built-in skill table's index rules.
#include <gtest/gtest.h>

#include "battle/BtlBuiltInSkills.h"
#include "battle/BtlConstants.h"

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

TEST(BtlConstantsTest, BossThresholdPassesAtOneThousand) {
    EXPECT_FALSE(btl::passesBossThreshold(999));
    EXPECT_TRUE(btl::passesBossThreshold(1000));
}

} // namespace
