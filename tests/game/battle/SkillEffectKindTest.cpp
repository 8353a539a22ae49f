// The effect-kind table's flags and caps, and the field effects read from the built-in skill rows.
#include <gtest/gtest.h>

#include "battle/model/BattleFieldEffects.h"
#include "battle/model/SkillEffectKind.h"

namespace {

// The three counts add up to 310 + 29 + 68 = 407, the whole table from kind 0 to 406, so a kind
// with a cap other than 9999, 100 or 0 would leave one of the sums short.
TEST(SkillEffectKindTest, CapsSplitTheKindsAsDesigned) {
    int32_t unlimited = 0, percent = 0, none = 0;
    for (int32_t kind = 0; kind < SkillEffectKind::kKindCount; ++kind) {
        const int32_t limit = SkillEffectKind::getLimit(kind);
        unlimited += limit == 9999 ? 1 : 0;
        percent += limit == 100 ? 1 : 0;
        none += limit == 0 ? 1 : 0;
        // Flags 2 and 5 belong to no kind.
        EXPECT_EQ(SkillEffectKind::getFlag(kind, 2), 0) << kind;
        EXPECT_EQ(SkillEffectKind::getFlag(kind, 5), 0) << kind;
    }
    EXPECT_EQ(unlimited, 310);
    EXPECT_EQ(percent, 29);
    EXPECT_EQ(none, 68);
    // Kinds 39 and 40 are neighbours with different caps, so rows shifted by one place show up
    // here even when the totals still match.
    EXPECT_EQ(SkillEffectKind::getLimit(39), 100);
    EXPECT_EQ(SkillEffectKind::getLimit(40), 9999);
    EXPECT_EQ(SkillEffectKind::getLimit(383), 0);
}

TEST(SkillEffectKindTest, FlagsAnswerByKind) {
    struct Case {
        int32_t kind, flag, expected;
    };
    // Several kinds appear with both a set and a clear flag, such as 21 with flag 4 set and 7
    // clear, so a lookup that ignores the flag number fails.
    const Case cases[] = {
        {0, 1, 1},   {0, 7, 1},   {2, 0, 1},   {3, 1, 0},   {21, 4, 1},  {21, 7, 0},  {22, 6, 1},
        {23, 1, 0},  {45, 7, 1},  {46, 7, 0},  {62, 0, 0},  {140, 3, 1}, {191, 0, 0}, {191, 7, 0},
        {318, 0, 1}, {318, 1, 1}, {318, 7, 1}, {396, 6, 1}, {406, 0, 0}, {384, 3, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkillEffectKind::getFlag(c.kind, c.flag), c.expected) << c.kind << " flag " << c.flag;
}

TEST(SkillEffectKindTest, KindsAndFlagsOutsideTheTableAnswerNothing) {
    for (int32_t kind : {-1, 407}) {
        EXPECT_FALSE(SkillEffectKind::isValid(kind));
        EXPECT_EQ(SkillEffectKind::getEntry(kind), nullptr);
        EXPECT_EQ(SkillEffectKind::getFlag(kind, 7), 0);
        // An invalid kind has no flags yet answers the unlimited cap, not 0, so the limit alone
        // cannot tell it from an uncapped kind.
        EXPECT_EQ(SkillEffectKind::getLimit(kind), 9999);
    }
    // Kind 0 is valid, so these two calls test only the flag's own range, 0 to 7.
    EXPECT_EQ(SkillEffectKind::getFlag(0, -1), 0);
    EXPECT_EQ(SkillEffectKind::getFlag(0, 8), 0);
    ASSERT_NE(SkillEffectKind::getEntry(406), nullptr);
}

TEST(BattleFieldEffectsTest, RowsGiveTwoEntriesAndTheirCounts) {
    std::vector<BtlEffectEntry> list;
    appendFieldEffectRecords(3, list);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].sideFilter, 1);
    EXPECT_EQ(list[1].builderValue, 50);
    EXPECT_EQ(list[1].effectId, 244);
    EXPECT_EQ(list[1].firstRange[0], 100);
    EXPECT_EQ(list[1].secondRange[1], 10);
    // The list is not cleared between calls: row 5 lands at indices 2 and 3, behind row 3's pair.
    appendFieldEffectRecords(5, list); // a second effect of kind -1 still adds its entry
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[3].effectId, -1);

    // The counts start at 7, a value the rows checked here don't give, so an index outside the
    // table is seen to leave the array untouched. Row 35 is the last one, and 36 is one past it.
    int32_t counts[3] = {7, 7, 7};
    getFieldEffectCounts(36, counts);
    getFieldEffectCounts(-1, counts);
    appendFieldEffectRecords(36, list);
    EXPECT_EQ(counts[0], 7);
    EXPECT_EQ(list.size(), 4u);
    EXPECT_EQ(getFieldEffect(36), nullptr);
    getFieldEffectCounts(35, counts);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts[2], 0);
}

} // namespace
