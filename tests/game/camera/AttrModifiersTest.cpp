// Attribute modifiers: the table's answers by kind, the pickers over a list and the one-per-kind
// rule of adding a modifier id.
#include <gtest/gtest.h>

#include "camera/AttrModifiers.h"

namespace {

using List = std::vector<int32_t>;

TEST(AttrModifiersTest, RowsAnswerOnlyForTheKindsTheyName) {
    EXPECT_EQ(getAttrModifierAmount(0, 12), 100);
    EXPECT_EQ(getAttrModifierAmount(1, 12), 0);
    EXPECT_FLOAT_EQ(getAttrModifierFactor(7, 8), 0.7f);
    EXPECT_FLOAT_EQ(getAttrModifierFactor(0, 8), 1.0f);
    EXPECT_FLOAT_EQ(getAttrModifierFactor(7, 37), 0.0f);
    for (int32_t id : {7, 38, -1}) {
        EXPECT_EQ(getAttrModifierRow(id), nullptr);
        EXPECT_FLOAT_EQ(getAttrModifierFactor(4, id), 1.0f);
    }
    EXPECT_EQ(getAttrModifierAmount(8, 16), 0); // kind outside 0 to 7
    EXPECT_TRUE(isAttrKindId(0));
    EXPECT_FALSE(isAttrKindId(8));
    EXPECT_TRUE(isAttrModifierId(8));
}

TEST(AttrModifiersTest, PickersTakeTheStrongestModifier) {
    EXPECT_FLOAT_EQ(pickAttrModifierFactor(4, {19, 21}), 1.5f);
    EXPECT_FLOAT_EQ(pickAttrModifierFactor(4, {21, 19}), 1.5f);
    EXPECT_FLOAT_EQ(pickAttrModifierFactor(4, {19, 34}), 0.0f);
    EXPECT_FLOAT_EQ(pickAttrModifierFactor(4, {}), 1.0f);
    EXPECT_FLOAT_EQ(pickAttrModifierFactor(0, {19, 21}), 1.0f);
    EXPECT_EQ(maxAttrModifierAmount(0, {12, 16}), 100);
    EXPECT_EQ(maxAttrModifierAmount(0, {16, 12}), 100);
    EXPECT_EQ(maxAttrModifierAmount(0, {16}), -100);
    EXPECT_EQ(maxAttrModifierAmount(1, {12}), 0);
}

TEST(AttrModifiersTest, AddingKeepsOneModifierPerFirstKind) {
    struct Case {
        List before;
        int32_t id;
        List after;
    };
    const Case cases[] = {
        {{8}, 9, {9}},
        {{9}, 8, {9}},
        {{12, 9}, 8, {12, 9}},
        {{}, 8, {8}},
        {{8}, 18, {8}},        // 0.7 is not greater than 0.75
        {{8}, 34, {34}},       // 0.7 is greater than 0.0
        {{8}, 22, {8, 22}},    // the first kind of 8 is 4, of 22 is 5
        {{13}, 22, {13, 22}},
        {{12}, 11, {11}},
        {{11}, 12, {11}},
        {{10}, 7, {10}},       // attribute kinds are not modifiers
        {{10}, 38, {10}},
        {{3, 10}, 11, {3, 11}}, // an element that is no modifier id is passed over
    };
    for (const Case& c : cases) {
        List ids = c.before;
        addAttrModifierId(c.id, ids);
        EXPECT_EQ(ids, c.after) << "adding " << c.id;
    }
    List kinds = {3};
    addAttrKindId(3, kinds);
    addAttrKindId(8, kinds);
    addAttrKindId(-1, kinds);
    EXPECT_EQ(kinds, (List{3, 3}));
}

} // namespace
