// The command selection: candidates by group and filter, the party's cursor order, targets by
// range, the weights of the random pick and the monsters' target conditions.
#include "battle/model/BtlCmdSelect.h"

#include <gtest/gtest.h>

#include <map>

#include "BattleTestSupport.h"
#include "camera/effect/EffectManager.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Each test starts from a fresh battle with three party members and two monsters. The tests share
// one order of calls: set the acting character, call build, then query. The actor comes first
// because the same group number gives different candidates for a member and for a monster.
class BtlCmdSelectTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        select = battle->getCmdSelect();
        for (int32_t i = 0; i < 3; ++i)
            members[i] = addParty(i, i, 10);
        monsterA = addMonster(5);
        monsterB = addMonster(6);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers unchecked.
        ASSERT_NE(members[2], nullptr);
        ASSERT_NE(monsterB, nullptr);
    }
    // Keeps the order of the candidate list, so comparing the result checks the cursor order as
    // well as the membership.
    std::vector<int32_t> candidateIds() const {
        std::vector<int32_t> ids;
        for (const BtlChara* chara : select->getCandidates())
            ids.push_back(chara->getBattleId());
        return ids;
    }
    int32_t id(const BtlChara* chara) const { return chara->getBattleId(); }

    BtlCmdSelect* select = nullptr;
    BtlChara* members[3] = {};
    BtlChara* monsterA = nullptr;
    BtlChara* monsterB = nullptr;
};

// The characters aim their actions through the target selection the context hands out: the
// mode's command selection. A waiting character's targets are itself alone.
TEST_F(BtlCmdSelectTest, TheCharactersAimTheirActionsThroughTheModesSelection) {
    ASSERT_EQ(contextOf(battle)->getTargetSelection(), static_cast<BtlTargetSelection*>(select))
        << "the mode gave the context no target selection";
    charas().setActor(members[0]);
    ASSERT_NE(members[0]->pushAction(BTL_ACTION_WAIT, 0, 0, nullptr, 0), nullptr);
    // The action has to be pushed first: the chosen target is written into the current action,
    // which is read back below.
    members[0]->retargetToSelection();
    EXPECT_EQ(candidateIds(), std::vector<int32_t>{id(members[0])});
    EXPECT_EQ(members[0]->getCurrentAction()->getTargetId(), id(members[0]));
    EXPECT_EQ(charas().getChosenTarget(), members[0]);
}

TEST_F(BtlCmdSelectTest, GroupsAndFiltersChooseTheCandidates) {
    charas().setActor(members[0]);
    // One fallen monster and one escaped member make the filters tell apart: filter 0 gives
    // monsterA, filter 1 monsterB, filter 2 both.
    monsterB->setFlag(BTL_FLAG_ALIVE, false);
    members[2]->setFlag(BTL_FLAG_ESCAPED, true);
    // The party list runs in the order of positions 1, 0, 2.
    struct Case {
        int32_t group;
        int32_t filter;
        std::vector<int32_t> ids;
    };
    // With members[0] acting, group 0 is the opposing side, 1 the actor's own side, 2 the actor
    // alone and 3 the own side without the actor. The escaped members[2] appears in no row. Group
    // 5 yields the living actor even with filter 1, which picks the fallen monster in group 0.
    const Case cases[] = {
        {0, 0, {id(monsterA)}},
        {0, 1, {id(monsterB)}},
        {0, 2, {id(monsterA), id(monsterB)}},
        {1, 0, {id(members[1]), id(members[0])}},
        {2, 0, {id(members[0])}},
        {3, 0, {id(members[1])}},
        {5, 1, {id(members[0])}},
    };
    for (const Case& c : cases) {
        select->build(c.group, c.filter);
        EXPECT_EQ(candidateIds(), c.ids) << "group " << c.group << " filter " << c.filter;
    }
    // The list's cursor takes decide and cancel; the third button and the cursor's own decide
    // and cancel sounds are off.
    const PadConStrID& cursor = select->getCursor();
    using Pad = ambrix::AXPadController;
    EXPECT_TRUE(cursor.hasOption(Pad::kOptionDecide));
    EXPECT_TRUE(cursor.hasOption(Pad::kOptionCancel));
    for (const int off : {3, Pad::kOptionSoundDecide, Pad::kOptionSoundDecide + 1})
        EXPECT_FALSE(cursor.hasOption(off)) << off;
    // Filter 3 leaves out the lead named by event flag 4.
    members[2]->setFlag(BTL_FLAG_ESCAPED, false);
    // The flag holds a character id, not the battle id that the candidate lists are compared by.
    // Naming members[1] shortens the order 1, 0, 2 to 0, 2.
    UserDataEvent::setFlagValue(4, members[1]->getCharaId());
    select->build(1, 3);
    EXPECT_EQ(candidateIds(), (std::vector<int32_t>{id(members[0]), id(members[2])}));
    // The flag is set through a static call, not through the battle object, so the 0 keeps the
    // lead's id from staying behind. EXPECT above lets this line run even after a mismatch.
    UserDataEvent::setFlagValue(4, 0);
}

TEST_F(BtlCmdSelectTest, RangeOneCoversTheTargetsSideAndAMissingTargetFallsBackToACandidate) {
    charas().setActor(members[0]);
    select->build(0, 2);
    EXPECT_EQ(select->resolveTargets(id(monsterB), 0), monsterB);
    EXPECT_EQ(select->getTargets(), (std::vector<BtlChara*>{monsterB}));
    // Range 1 still returns the monster aimed at; only the target list grows to both monsters.
    EXPECT_EQ(select->resolveTargets(id(monsterA), 1), monsterA);
    EXPECT_EQ(select->getTargets().size(), 2u);
    // A party member is no candidate in group 0. Which monster replaces it is left open, so either
    // one passes.
    BtlChara* fallback = select->resolveTargets(id(members[1]), 0);
    EXPECT_TRUE(fallback == monsterA || fallback == monsterB);
    // No fallen monster: no candidate, so no target and no pick.
    select->build(0, 1);
    EXPECT_EQ(select->resolveTargets(id(monsterA), 0), nullptr);
    EXPECT_TRUE(select->getTargets().empty());
    EXPECT_EQ(select->pickWeightedTarget(), nullptr);
}

TEST_F(BtlCmdSelectTest, TheMarkerStandsUnderTheFirstCandidateAndGlidesToTheNext) {
    charas().setActor(members[0]);
    monsterA->setModelPosition(Vector3(-200.0f, 0.0f, -300.0f));
    monsterB->setModelPosition(Vector3(250.0f, 0.0f, -400.0f));
    select->build(0, 0);
    ASSERT_EQ(candidateIds(), (std::vector<int32_t>{id(monsterA), id(monsterB)}));
    select->showCursor(true);
    const int32_t marker = select->getMarkerHandle();
    // Handle 0 is valid; -1 stands for no marker, as the end of the test shows.
    ASSERT_GE(marker, 0);
    EffectManager* effects = battle->getEffectManager();
    Vector3 at;
    ASSERT_TRUE(effects->getEffectPosition(at, marker));
    EXPECT_FLOAT_EQ(at.getX(), -200.0f);
    // The monster stands at y 0, so x and z come from its model position while the marker keeps
    // its own height of 0.8.
    EXPECT_FLOAT_EQ(at.getY(), 0.8f);
    EXPECT_FLOAT_EQ(at.getZ(), -300.0f);
    EXPECT_FALSE(effects->isEffectPositionMoving(marker));
    // The same marker moves on; it is not put down again at the next candidate.
    select->moveCursorTo(id(monsterB));
    EXPECT_EQ(select->getMarkerHandle(), marker);
    EXPECT_TRUE(effects->isEffectPositionMoving(marker));
    select->showCursor(false);
    EXPECT_EQ(select->getMarkerHandle(), -1);
}

TEST_F(BtlCmdSelectTest, TheMemberAtPositionZeroIsPickedWithWeight35Against25) {
    EXPECT_EQ(BtlCmdSelect::targetWeight(members[0]), 35);
    EXPECT_EQ(BtlCmdSelect::targetWeight(members[1]), 25);
    EXPECT_EQ(BtlCmdSelect::targetWeight(monsterA), 25);
    // With a monster acting, group 0 is the party, so the three members are the candidates.
    charas().setActor(monsterA);
    select->build(0, 0);
    std::map<const BtlChara*, int32_t> picks;
    // 8500 is 100 times the weight sum of 85, so each expected count is 100 times the weight.
    // Equal weights would give about 2833 each, well outside the tolerance of 250 around 3500,
    // while random scatter is only about 45.
    for (int32_t i = 0; i < 8500; ++i)
        ++picks[select->pickWeightedTarget()];
    // Expected shares 35/85, 25/85, 25/85 of 8500: 3500, 2500, 2500.
    EXPECT_NEAR(picks[members[0]], 3500, 250);
    EXPECT_NEAR(picks[members[1]], 2500, 250);
    EXPECT_NEAR(picks[members[2]], 2500, 250);
}

TEST_F(BtlCmdSelectTest, MonstersPickTheirTargetByCondition) {
    // Seen from monsterA at the origin the distances are 100, 300 and 200: members[0] is nearest,
    // members[1] farthest, and members[2] is neither, which leaves it free for the low HP case.
    members[0]->setModelPosition(Vector3(0.0f, 0.0f, 100.0f));
    members[1]->setModelPosition(Vector3(0.0f, 0.0f, 300.0f));
    members[2]->setModelPosition(Vector3(0.0f, 0.0f, 200.0f));
    monsterA->setModelPosition(Vector3(0.0f, 0.0f, 0.0f));
    for (int32_t i = 0; i < 3; ++i) {
        members[i]->setParam(3, 100);
        // Gives 90, 90 and 60. Parameter 3 is the same for all three, so members[2] is the lowest
        // by value and by share.
        members[i]->setParam(1, 90 - 30 * (i == 2 ? 1 : 0));
    }
    charas().setActor(monsterA);
    select->build(0, 0);
    EXPECT_EQ(select->pickTargetByCondition(monsterA, BtlCmdSelect::kConditionNear), members[0]);
    EXPECT_EQ(select->pickTargetByCondition(monsterA, BtlCmdSelect::kConditionFar), members[1]);
    // The pick also moves the cursor onto the chosen target.
    EXPECT_EQ(select->cursorTarget(), members[1]);
    EXPECT_EQ(select->pickTargetByCondition(monsterA, BtlCmdSelect::kConditionHpLow), members[2]);
    // This condition reads a battle id from the acting monster's own variable 31.
    monsterA->setVar(31, id(members[2]));
    EXPECT_EQ(select->pickTargetByCondition(monsterA, BtlCmdSelect::kConditionBeforeAttack), members[2]);
    // Here the id comes from variable 24 of the battle, not of the monster. It names another
    // member than the previous pick, so a leftover result would not pass.
    battle->setBattleVar(24, id(members[1]));
    EXPECT_EQ(select->pickTargetByCondition(monsterA, BtlCmdSelect::kConditionBeforeAction), members[1]);
}

} // namespace
