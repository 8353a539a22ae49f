// The built-in skill table: its index rules and every row's effects.
#include <gtest/gtest.h>

#include "battle/model/BtlBuiltInSkills.h"

namespace {

// Checks both ends of the index range, then the fields that follow one rule in every row, so they
// need no expected table.
TEST(BtlBuiltInSkillsTest, RowsAnswerOnlyInsideTheTable) {
    EXPECT_EQ(getBuiltInSkill(-1), nullptr);
    // 36 is the first index past the end, written as a literal rather than as the constant, so a
    // table that gains a row fails here until the number is changed.
    EXPECT_EQ(getBuiltInSkill(36), nullptr);
    for (int32_t row = 0; row < kBuiltInSkillCount; ++row) {
        const BtlBuiltInSkill* skill = getBuiltInSkill(row);
        // ASSERT rather than EXPECT, because the checks below dereference the pointer.
        ASSERT_NE(skill, nullptr);
        // Ids and name texts both run consecutively with the row: row 35, the last, has id 0x80024
        // and name text 0x80049. Inserting a row in the middle shifts both for all rows after it.
        EXPECT_EQ(skill->id, 0x80001 + row);
        EXPECT_EQ(skill->nameTextId, 0x80026 + row);
        EXPECT_EQ(skill->effectFlags[1], 0);
        EXPECT_EQ(skill->effects[1].secondKey, -1);
        EXPECT_STREQ(skill->text, "");
    }
}

// Every row's flag, kinds and values, as the battle's effect records read them.
TEST(BtlBuiltInSkillsTest, EveryRowCarriesItsEffects) {
    // Holds only what varies between rows; the constant fields are compared with literals in the
    // loop.
    struct Row {
        int32_t flag;
        int32_t firstKind;
        int32_t firstValues[4];
        int32_t secondKind;
        int32_t secondValues[4];
    };
    // The order is the table's own, since entries are matched by index. An entry too many does not
    // compile, but one too few is zero-filled and shows up only as mismatches at run time. Where
    // the second kind is -1 its values are still four tens, and they are compared too.
    const Row rows[kBuiltInSkillCount] = {
        {0, 231, {10, 10, 10, 10}, 85, {10, 10, 10, 10}},
        {0, 232, {10, 10, 10, 10}, 85, {10, 10, 10, 10}},
        {0, 233, {10, 10, 10, 10}, 85, {10, 10, 10, 10}},
        {1, 244, {25, 25, 10, 10}, 244, {100, 100, 10, 10}},
        {0, 233, {10, 10, 10, 10}, 232, {10, 10, 10, 10}},
        {1, 245, {300, 300, 10, 10}, -1, {10, 10, 10, 10}},
        {0, 228, {20, 20, 20, 20}, -1, {10, 10, 10, 10}},
        {0, 121, {50, 50, 10, 10}, -1, {10, 10, 10, 10}},
        {1, 126, {-50, -50, 25, 25}, 126, {-50, -50, 10, 10}},
        {0, 21, {15, 30, 2, 2}, -1, {10, 10, 10, 10}},
        {0, 59, {1, 1, 2, 2}, -1, {10, 10, 10, 10}},
        {0, 124, {10, 10, 2, 2}, -1, {10, 10, 10, 10}},
        {0, 271, {10, 10, 1, 1}, -1, {10, 10, 10, 10}},
        {1, 70, {25, 25, 2, 2}, -1, {10, 10, 10, 10}},
        {1, 71, {25, 25, 2, 2}, -1, {10, 10, 10, 10}},
        {1, 72, {25, 25, 2, 2}, -1, {10, 10, 10, 10}},
        {0, 117, {15, 15, 2, 2}, -1, {10, 10, 10, 10}},
        {0, 125, {2, 2, 0, 0}, 82, {25, 25, 5, 5}},
        {0, 119, {8, 8, 1, 1}, -1, {10, 10, 10, 10}},
        {1, 233, {10, 10, 10, 10}, -1, {10, 10, 10, 10}},
        {0, 127, {50, 50, 5, 5}, 81, {-50, -50, 10, 10}},
        {0, 124, {10, 10, 5, 5}, -1, {10, 10, 10, 10}},
        {0, 120, {25, 25, 0, 0}, 87, {50, 50, 10, 10}},
        {0, 230, {15, 15, 0, 0}, 83, {25, 25, 10, 10}},
        {0, 237, {250, 250, 0, 0}, -1, {10, 10, 10, 10}},
        {1, 269, {20, 20, 5, 5}, -1, {10, 10, 10, 10}},
        {0, 273, {20, 20, 5, 5}, 94, {50, 50, 5, 5}},
        {1, 90, {10, 10, 999, 999}, -1, {10, 10, 10, 10}},
        {0, 238, {2, 2, 0, 0}, -1, {10, 10, 10, 10}},
        {1, 126, {25, 25, 0, 0}, -1, {10, 10, 10, 10}},
        {0, 272, {50, 50, 5, 5}, -1, {10, 10, 10, 10}},
        {1, 272, {-50, -50, 5, 5}, 272, {100, 100, 10, 10}},
        {0, 274, {33, 33, 5, 5}, -1, {10, 10, 10, 10}},
        {1, 271, {-15, -15, 5, 5}, -1, {10, 10, 10, 10}},
        {1, 245, {33, 33, 0, 0}, 121, {25, 25, 10, 10}},
        {1, 245, {50, 50, 0, 0}, 121, {50, 50, 10, 10}},
    };
    for (int32_t row = 0; row < kBuiltInSkillCount; ++row) {
        SCOPED_TRACE(row);
        // Dereferenced unchecked: row stays below kBuiltInSkillCount, the range the test above
        // asserts to be non-null.
        const BtlBuiltInSkill& skill = *getBuiltInSkill(row);
        EXPECT_EQ(skill.zero, 0);
        EXPECT_EQ(skill.one, 1);
        EXPECT_EQ(skill.effectFlags[0], rows[row].flag);
        EXPECT_EQ(skill.effects[0].kind, rows[row].firstKind);
        EXPECT_EQ(skill.effects[1].kind, rows[row].secondKind);
        EXPECT_EQ(skill.effects[0].secondKey, -1);
        // Compared position by position; row 9, with 15 and 30, is the only one whose first two
        // values differ.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(skill.effects[0].values[i], rows[row].firstValues[i]) << "first effect, value " << i;
            EXPECT_EQ(skill.effects[1].values[i], rows[row].secondValues[i]) << "second effect, value " << i;
        }
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(skill.effects[0].further[i], 0);
            EXPECT_EQ(skill.effects[1].further[i], 0);
        }
        EXPECT_EQ(skill.zero2, 0);
        EXPECT_EQ(skill.minusOne, -1);
    }
}

} // namespace
