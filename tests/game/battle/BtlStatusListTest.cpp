// The status-effect list: stacking and replacement, durations by turns and by time, ticks, cures
// by act, parameter changes and the effects on the owning character.
#include <gtest/gtest.h>

#include <vector>

#include "BattleTestSupport.h"
#include "battle/model/BtlStatusList.h"

namespace {

// Entries come back in list order with repeats kept, so comparing the result checks order and
// duplicates as well as which kinds are present.
std::vector<int32_t> kindsOf(const BtlStatusList& list) {
    std::vector<int32_t> kinds;
    for (const BtlStatusEntry& entry : list.getEntries())
        kinds.push_back(entry.kind);
    return kinds;
}

TEST(BtlStatusListRules, DurationsGroupsAndIcons) {
    struct Case {
        int32_t kind;
        int32_t param;
        // In the units advanceTime takes; 0 means the entry has no limit by time. A group of -1
        // means the kind shares no group.
        float duration;
        int32_t group;
    };
    // For some kinds the duration is param itself (2 with 700 gives 700), for others it is fixed
    // whatever param says: 15 given 999 lasts 10000, and 24 given 999 has no limit. Kinds with the
    // same group number exclude each other in a list, as 37 and 70 do in group 1.
    const Case cases[] = {
        {2, 700, 700.0f, -1},   {29, 3000, 3000.0f, -1}, {35, 50, 50.0f, 0},       {68, 50, 50.0f, 0},
        {37, 1, 1.0f, 1},       {70, 1, 1.0f, 1},        {41, 9, 9.0f, 6},         {78, 9, 9.0f, 6},
        {15, 999, 10000.0f, -1}, {24, 999, 0.0f, -1},    {26, 999, 2000.0f, -1},   {27, 1, 5000.0f, -1},
        {28, 1, 10000.0f, -1},  {102, 1, 10000.0f, -1},  {101, 1, 0.0f, -1},       {32, 0, 0.0f, 7},
        {0, 0, 0.0f, 8},        {1, 0, 0.0f, 8},         {48, 0, 0.0f, 9},         {43, 0, 0.0f, 10},
        {81, 0, 0.0f, 11},      {36, 500, 500.0f, -1},     {88, 400, 400.0f, -1},    {91, 5, 0.0f, -1},
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(BtlStatusList::durationOf(c.kind, c.param), c.duration) << "kind " << c.kind;
        EXPECT_EQ(BtlStatusList::groupOf(c.kind), c.group) << "kind " << c.kind;
    }
    // The sign of the value can choose the icon: kind 44 gives 24 for -5 and 9 for 5. A kind
    // without an icon gives -1.
    EXPECT_EQ(BtlStatusList::statusIconIndex(44, -5), 24);
    EXPECT_EQ(BtlStatusList::statusIconIndex(44, 5), 9);
    EXPECT_EQ(BtlStatusList::statusIconIndex(42, -1), 16);
    EXPECT_EQ(BtlStatusList::statusIconIndex(47, 3), 8);
    EXPECT_EQ(BtlStatusList::statusIconIndex(88, 0), 27);
    EXPECT_EQ(BtlStatusList::statusIconIndex(5, 0), -1);
}

TEST(BtlStatusListRules, ReplacementAndStacking) {
    BtlStatusList list;
    list.add(70, 10, 100, 3);
    list.add(37, 20, 100, 3);  // same group 1: replaces
    EXPECT_EQ(kindsOf(list), (std::vector<int32_t>{37}));
    list.add(36, 5, 100);  // no group, time-limited: the second replaces the first
    list.add(36, 7, 100);
    // One entry of kind 37 and one of kind 36: the second 36 took the place of the first, so its
    // value 7 is the one read back.
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.getValue(36), 7);
    // Kind 75 stacks instead: all four entries stay beside the two already there, 2 + 4 = 6.
    for (int32_t i = 0; i < 4; ++i)
        list.add(75, 1 + i, 10);
    EXPECT_EQ(list.count(), 6);
    // A negative kind adds nothing, so the count must not move.
    list.add(-1, 5);
    EXPECT_EQ(list.count(), 6);
}

TEST(BtlStatusListRules, ALastingEntryIsKeptAgainstOneNotStronger) {
    // Kind 4: no duration by time, no turns.
    struct Case {
        int32_t second;
        int32_t kept;
    };
    // Against a held value of 5, a second add of 3 leaves 5 and one of 8 gives 8. The count stays
    // 1 in each case, so the loser is dropped rather than stacked.
    for (const Case c : {Case{3, 5}, Case{5, 5}, Case{8, 8}}) {
        BtlStatusList list;
        list.add(4, 5);
        list.add(4, c.second);
        EXPECT_EQ(list.count(), 1);
        EXPECT_EQ(list.getValue(4), c.kept) << "second " << c.second;
    }
    // With a turn count the newer always replaces.
    BtlStatusList list;
    list.add(4, 5, 0, 2);
    list.add(4, 1, 0, 2);
    EXPECT_EQ(list.getValue(4), 1);
}

TEST(BtlStatusListRules, TurnsRunDownAndGrowingKindsGrow) {
    BtlStatusList list;
    list.add(4, 5, 0, 2);
    list.add(5, 5, 0, 0);  // 0 turns: unlimited
    // Kind 106 grows on each turn by its param, here 3.
    list.add(106, 10, 3, -1);
    list.onTurn();
    list.onTurn();
    EXPECT_TRUE(list.has(4)) << "an entry given 2 turns survives 2 calls";
    // 10 + 3 + 3 after two calls. Only the value grows; the delta at index 5, worked out when the
    // entry was added, is still 10.
    EXPECT_EQ(list.getValue(106), 16);
    EXPECT_EQ(list.getEntries().back().deltas[5], 10) << "the deltas keep the value given at creation";
    // The third call is the one that removes an entry given 2 turns, so a turn count of n lasts
    // through n calls.
    list.onTurn();
    EXPECT_FALSE(list.has(4));
    EXPECT_TRUE(list.has(5));
}

TEST(BtlStatusListRules, TimeRunsOutAndTicksComeEvery1000Units) {
    BtlStatusList list;
    list.add(26, 30, 99999);  // lasts 2000 whatever param says
    list.add(2, 40, 5000);
    list.advanceTime(999.0f);
    // Taking a tick that is not ready gives 0 and must not restart the count, or the single unit
    // that follows could not complete the 1000.
    EXPECT_EQ(list.takeTickValue(2), 0);
    list.advanceTime(1.0f);
    // Asking whether a tick is ready does not use it up; the take on the next line still finds it.
    // Either take, of the param or of the value, restarts the count.
    EXPECT_TRUE(list.isTickReady(2));
    EXPECT_EQ(list.takeTickParam(2), 5000);
    EXPECT_EQ(list.takeTickValue(2), 0) << "a take restarts the tick";
    list.advanceTime(999.0f);
    EXPECT_TRUE(list.has(26));
    // Brings the total to 2000: kind 26 reaches its fixed duration, and kind 2 completes its
    // second tick, 1000 units after the take.
    list.advanceTime(1.0f);
    EXPECT_FALSE(list.has(26));
    EXPECT_EQ(list.takeTickValue(2), 40);
}

TEST(BtlStatusListRules, CuresByAct) {
    struct Case {
        int32_t act;
        // How many entries the act may take out; 0 sets no such limit, as act 60 shows by removing
        // three at once.
        int32_t count;
        std::vector<int32_t> before;
        std::vector<int32_t> after;
        bool removed;
    };
    // With a count, the newest matching entries go first: act 59 with 2 takes 17 and 20 and leaves
    // the older 16. Entries that stay keep their order. The result is false when nothing was
    // removed, as for act 62 on kind 69 alone.
    const Case cases[] = {
        {59, 2, {16, 40, 17, 20}, {16, 40}, true},
        {46, 0, {16, 17}, {17}, true},
        {55, 0, {25, 26}, {25}, true},
        {56, 0, {27, 28}, {27}, true},
        {58, 0, {29}, {}, true},
        {60, 0, {16, 40, 21, 29, 30}, {40, 30}, true},
        {238, 0, {27}, {}, true},
        {61, 1, {3, 16, 36}, {3, 16}, true},
        {62, 0, {68, 69, 77, 99, 101}, {69, 101}, true},
        {62, 0, {69}, {69}, false},
        {7, 0, {16}, {16}, false},
    };
    for (const Case& c : cases) {
        BtlStatusList list;
        for (int32_t kind : c.before)
            list.add(kind, 1, 1000, 5);
        EXPECT_EQ(list.removeByAct(c.act, c.count), c.removed) << "act " << c.act;
        EXPECT_EQ(kindsOf(list), c.after) << "act " << c.act;
    }
}

TEST(BtlStatusListRules, DeltasAreAtLeastTheValueGiven) {
    BtlStatusList list;
    list.add(35, 4, 10);
    list.add(65, -2);
    list.add(47, 9, 10);
    int32_t params[BtlStatusEntry::kDeltaCount] = {};
    list.sumDeltas(params);
    EXPECT_EQ(params[0], 4);
    // Entries add up, and one entry can reach several parameters: the -2 of kind 65 counts at
    // indices 5, 6 and 7, turning 12 into 10 at 5 and 7 and standing alone at 6.
    EXPECT_EQ(params[5], 12 - 2);
    EXPECT_EQ(params[6], -2);
    EXPECT_EQ(params[7], 12 - 2);
    EXPECT_EQ(params[12], 9);
}

class BtlStatusOwnerTest : public btltest::BattleTest {};

TEST_F(BtlStatusOwnerTest, ChangesRecalculateTheOwnersParameters) {
    makeBattle();
    BtlChara* chara = addParty(0, 0, 10);
    ASSERT_NE(chara, nullptr);
    chara->setBaseParam(5, 200);
    // 30 % of an attack of 200; a change of 1 % would still be at least 1 point.
    chara->addStatus(37, 30, 100, 2);
    EXPECT_EQ(chara->getParam(5), 260);
    chara->addStatus(38, -1, 100, 2);
    // One percent down still costs a whole point, but the parameter never falls below 1, so a base
    // of 1 stays 1.
    EXPECT_EQ(chara->getParam(6), chara->getBaseParam(6) - 1 < 1 ? 1 : chara->getBaseParam(6) - 1);
    EXPECT_TRUE(chara->removeStatus(37));
    EXPECT_EQ(chara->getParam(5), 200);
    // Status 42 raises maximum HP by a percentage; HP is kept.
    const int32_t maxHp = chara->getParam(3);
    chara->addStatus(42, 50, 0, 2);
    EXPECT_EQ(chara->getParam(3), maxHp + maxHp / 2);
    // Parameter 1 is current HP. It equals the old maximum because the character starts at full
    // HP, and raising the maximum does not heal.
    EXPECT_EQ(chara->getParam(1), maxHp);
}

TEST_F(BtlStatusOwnerTest, TheTimedDeathKillsTheOwnerWhenItRunsOut) {
    makeBattle();
    BtlChara* chara = addParty(0, 0, 10);
    ASSERT_NE(chara, nullptr);
    chara->addStatus(29, 0, 1500, -1);
    chara->addStatus(1, 50, 0, -1);
    // With a param of 0 this entry has no time limit, so when it is gone at the end the defeat
    // removed it, not the clock.
    chara->addStatus(36, 5, 0, -1);
    chara->getStatusList().advanceTime(1000.0f);
    EXPECT_TRUE(chara->isAlive());
    chara->getStatusList().advanceTime(500.0f);
    EXPECT_FALSE(chara->isAlive());
    EXPECT_EQ(chara->getParam(1), 0);
    // The defeat keeps only the pending revival (kind 1).
    EXPECT_EQ(kindsOf(chara->getStatusList()), (std::vector<int32_t>{1}));
}

TEST_F(BtlStatusOwnerTest, EntriesAddedWhileVariable44NamesSomethingAreMarked) {
    makeBattle();
    BtlChara* chara = addParty(0, 0, 10);
    ASSERT_NE(chara, nullptr);
    // -1 stands for naming nothing. The mark is decided when an entry is added, so the variable
    // has to be set before each add.
    battle->setBattleVar(44, -1);
    chara->addStatus(36, 1, 0, 2);
    EXPECT_FALSE(chara->hasMarkedStatus());
    battle->setBattleVar(44, 3);
    chara->addStatus(46, 1, 100, 2);
    EXPECT_TRUE(chara->hasMarkedStatus());
}

TEST_F(BtlStatusOwnerTest, AnEntryAddedToACharacterThatCannotActEndsItsGuardAndItsDoneAction) {
    makeBattle();
    BtlChara* chara = addParty(0, 0, 10);
    ASSERT_NE(chara, nullptr);
    // Both flags are set afresh before each add, since the add itself may clear them.
    const auto guardAndAdd = [chara](int32_t kind) {
        chara->setFlag(BTL_FLAG_GUARDING, true);
        chara->setFlag(BTL_FLAG_ACTION_DONE, true);
        chara->addStatus(kind, 1, 0, 2);
    };
    guardAndAdd(36);
    EXPECT_TRUE(chara->getFlag(BTL_FLAG_GUARDING));
    EXPECT_TRUE(chara->getFlag(BTL_FLAG_ACTION_DONE));
    // Status 16 keeps the character from acting: the entry added with it ends both.
    chara->addStatus(16, 1, 0, 2);
    // The checks below mean something only if the character has really lost the ability to act, so
    // the test stops here otherwise.
    ASSERT_FALSE(chara->isInState(BTL_STATE_CAN_ACT));
    guardAndAdd(46);
    EXPECT_FALSE(chara->getFlag(BTL_FLAG_GUARDING));
    EXPECT_FALSE(chara->getFlag(BTL_FLAG_ACTION_DONE));
}

TEST(BtlStatusListRules, AListWithoutAnOwnerKeepsItsRulesAndTellsNobody) {
    BtlStatusList list;
    list.add(29, 0, 1500, -1);
    list.add(37, 30, 100, 2);
    EXPECT_FALSE(list.getEntries()[0].marked);
    // A scaled effect of an owner's parameter is at least its value without one.
    int32_t params[BtlStatusEntry::kDeltaCount] = {};
    list.sumDeltas(params);
    // With no owner there is no parameter to take a percentage of, so the plain value 30 counts;
    // an owner with a base of 200 would get 60.
    EXPECT_EQ(params[5], 30);
    EXPECT_TRUE(list.remove(37));
    // Kind 29 simply leaves the list here. With an owner, the same expiry would defeat the
    // character.
    list.advanceTime(1500.0f);
    EXPECT_TRUE(list.getEntries().empty());
}

} // namespace
