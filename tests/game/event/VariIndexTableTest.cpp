// The event character variables: binding through the binding commands, the resolution of short
// forms, variables and roles, and which argument positions each command family has rewritten.
#include "event/VariIndexTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "save/sections/UserDataEvent.h"

namespace {

using Words = std::vector<uint32_t>;

uint32_t variWord(int32_t value) {
    return uint32_t(value);
}

class VariIndexTableTest : public ::testing::Test {
protected:
    void SetUp() override { UserDataEvent::reset(); }
    void TearDown() override { UserDataEvent::reset(); }

    // The command's words after the rewrite, and its answer.
    Words rewritten(Words words, bool* answer = nullptr) {
        EventCmdArgList cmd(std::move(words));
        const bool result = table.rewrite(cmd);
        if (answer != nullptr)
            *answer = result;
        return cmd.words();
    }

    VariIndexTable table;
};

TEST_F(VariIndexTableTest, BindingResolvesVariablesShortFormsAndRoles) {
    bool answer = true;
    // Slot 5 is variable 10032; a variable id names itself.
    EXPECT_EQ(rewritten({VariIndexTable::kIndexSetting, 5, 20}, &answer),
              (Words{VariIndexTable::kIndexSetting, 5, 20}));
    EXPECT_FALSE(answer);
    EXPECT_EQ(table.resolveVariable(10032), 20);
    rewritten({VariIndexTable::kIndexSetting, 10040, 30});
    EXPECT_EQ(table.resolveVariable(10040), 30);

    // ECT_CHARA_MOTION_SET by the variable and by its short form (687 + 9345 = 10032).
    EXPECT_EQ(rewritten({0x73000005u, 10032, 7, 10032}, &answer), (Words{0x73000005u, 20, 7, 10032}))
        << "only position 1 of a motion command names a character";
    EXPECT_TRUE(answer);
    EXPECT_EQ(rewritten({0x73000005u, 687}), (Words{0x73000005u, 20}));
    // An unbound variable passes unchanged.
    EXPECT_EQ(rewritten({0x73000005u, 10033}), (Words{0x73000005u, 10033}));

    // 413 is the character of event flag 4; 656 is the target role, then its character.
    UserDataEvent::setFlagValue(VariIndexTable::kMapPlayerFlag, 12);
    EXPECT_EQ(rewritten({0x73000005u, 413}), (Words{0x73000005u, 12}));
    EXPECT_EQ(rewritten({0x73000005u, 656}), (Words{0x73000005u, 10001})) << "no target set";
    table.setRoleValue(10001, 44);
    EXPECT_EQ(rewritten({0x73000005u, 656}), (Words{0x73000005u, 44}));
    // A variable bound to a role follows the role.
    rewritten({VariIndexTable::kIndexSetting, 6, 10001});
    EXPECT_EQ(rewritten({0x73000005u, 10033}), (Words{0x73000005u, 44}));

    // The start of a variable block clears the variables, not the roles.
    EXPECT_EQ(rewritten({VariIndexTable::kIndexStart}, &answer), (Words{VariIndexTable::kIndexStart}));
    EXPECT_FALSE(answer);
    EXPECT_EQ(table.resolveVariable(10032), 10032);
    EXPECT_EQ(table.resolveRole(10001), 44);
}

TEST_F(VariIndexTableTest, BindingsOutsideTheVariablesChangeNothing) {
    // Slot 53 would be 10080, a negative slot below 10027: neither is a variable.
    rewritten({VariIndexTable::kIndexSetting, 53, 20});
    rewritten({VariIndexTable::kIndexSetting, variWord(-1), 21});
    rewritten({VariIndexTable::kIndexSetting, variWord(-2147483647), 22});
    rewritten({VariIndexTable::kIndexSetting, 3}); // no character: nothing bound
    for (int32_t slot = 0; slot < VariIndexTable::kSlotCount; ++slot)
        EXPECT_EQ(table.findVariableOfValue(20 + slot % 3), -1) << slot;
    EXPECT_EQ(table.resolveVariable(10029), 10029);
    EXPECT_EQ(VariIndexTable::variableIdOfSlot(53), -1);
    EXPECT_EQ(VariIndexTable::variableIdOfSlot(52), 10079);
    EXPECT_FALSE(VariIndexTable::isVariableId(10080));
    EXPECT_FALSE(VariIndexTable::isCharaId(655));
    EXPECT_TRUE(VariIndexTable::isCharaId(654));
    table.setPosition(10080, Vector3(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(table.getPosition(10080).getX(), 0.0f);
    table.setPosition(10027, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(table.getPosition(10027).getZ(), 3.0f);
    table.setValue(10028, 9);
    EXPECT_EQ(table.findVariableOfValue(9), 10028);
    table.reset();
    EXPECT_EQ(table.getPosition(10027).getZ(), 0.0f);
}

TEST_F(VariIndexTableTest, EachGroupRewritesItsPositionsOnly) {
    // Every word of the command is the short form of variable 10032, bound to 20.
    table.setValue(10032, 20);
    constexpr uint32_t v = 687;
    constexpr uint32_t c = 20;
    struct Case {
        uint32_t code;
        Words after; // the words after the code
        bool answer;
    } cases[] = {
        {0x73000003u, {c, v, v, v, v, v, v, v}, true},  // position 1
        {0x73000049u, {c, c, v, v, v, v, v, v}, true},  // 1 and 2
        {0x73000014u, {c, v, c, v, v, v, v, v}, true},  // 1 and 3 (the move's target id)
        {0x73000029u, {c, v, v, c, v, v, v, v}, true},  // 1 and 4
        {0x73000026u, {c, v, v, v, v, c, v, v}, true},  // 1 and 6
        {0x74000011u, {v, c, v, v, v, v, v, v}, true},  // 2
        {0x74000009u, {v, c, v, v, v, v, v, c}, true},  // 2 and 8
        {0x75f00004u, {v, v, v, v, v, v, v, v}, false}, // no group
        {0x7300001fu, {v, v, v, v, v, v, v, v}, false}, // no character executor's either
        {0x74000001u, {1, v, v, v, v, v, v, v}, true},  // camera type 1: untouched
        {0x74000001u, {2, v, c, v, v, v, v, v}, true},  // camera types 2 and 3: position 3
        {0x74000001u, {3, v, c, v, v, v, v, v}, true},
    };
    for (const Case& k : cases) {
        Words words{k.code};
        const bool isCameraType = k.code == 0x74000001u;
        words.push_back(isCameraType ? k.after[0] : v);
        words.insert(words.end(), 7, v);
        Words expected{k.code};
        expected.insert(expected.end(), k.after.begin(), k.after.end());
        bool answer = !k.answer;
        EXPECT_EQ(rewritten(words, &answer), expected) << std::hex << k.code;
        EXPECT_EQ(answer, k.answer) << std::hex << k.code;
    }
    // A command shorter than its positions is rewritten as far as it goes.
    EXPECT_EQ(rewritten({0x74000009u, v, v}), (Words{0x74000009u, v, c}));
    EXPECT_EQ(rewritten({0x73000014u, v}), (Words{0x73000014u, c}));
}

} // namespace
