// The built-in skill table's index rules and what the damage manager and HUD take from a row.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/BtlConstants.h"
#include "battle/BtlDamageMgr.h"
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

TEST(BtlBuiltInSkillsTest, DamageManagerAppendsBothEffectsOfARow) {
    BtlDamageMgr manager;
    manager.applyBuiltInSkill(36);
    manager.applyBuiltInSkill(-1);
    EXPECT_TRUE(manager.getEffectEntries().empty());
    EXPECT_EQ(manager.getSummary()[0], 0);

    manager.applyBuiltInSkill(5);
    ASSERT_EQ(manager.getEffectEntries().size(), 2u);
    EXPECT_EQ(manager.getSummary()[0], 2);
    EXPECT_EQ(manager.getSummary()[1], 2);
    EXPECT_EQ(manager.getSummary()[2], 0);
    const BtlEffectEntry& first = manager.getEffectEntries()[0];
    const BtlEffectEntry& second = manager.getEffectEntries()[1];
    EXPECT_EQ(first.flag, 1);
    EXPECT_EQ(first.value, 50);
    EXPECT_EQ(first.record.kind, 245);
    EXPECT_EQ(second.record.kind, -1);
    EXPECT_EQ(second.record.values[0], 10);
    EXPECT_EQ(second.record.values[3], 10);
    EXPECT_EQ(std::memcmp(&second.record, &getBuiltInSkill(5)->effects[1], sizeof(BtlActionEffectRecord)), 0);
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
