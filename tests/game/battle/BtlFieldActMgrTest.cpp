// Field actions: the two slots and the statuses they take back, and the heal counter.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/model/BtlBuiltInSkills.h"
#include "battle/model/BtlFieldActMgr.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"

namespace {

// Exercises the battle's field action manager, which keeps one action in each of two slots and
// takes back the statuses that action added once another starts in the same slot. The fixture
// makes a battle with a party member and a monster, so both sides can be checked. Statuses are
// recorded only between an action's start and the end of its run. The same slots decide whether
// healing is counted, and a running action takes over event hits from the actor's own sequence.
class BtlFieldActMgrTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        makeBattle();
        member = addParty(0, 0, 10);
        monster = addMonster(5);
        ASSERT_NE(member, nullptr);
        ASSERT_NE(monster, nullptr);
        fieldActs = battle->getFieldActMgr();
    }
    // Starts an action and lets it add statuses to both characters, as its hit would.
    void startWith(int32_t side, int32_t actionId, std::initializer_list<int32_t> statuses) {
        fieldActs->startFieldAction(side, actionId);
        for (int32_t kind : statuses) {
            member->addStatus(kind, 1, 0, -1);
            monster->addStatus(kind, 1, 0, -1);
        }
        // Ends the run, so statuses added after this are not recorded in the slot and survive its
        // replacement.
        fieldActs->setRunning(false);
    }

    BtlChara* member = nullptr;
    BtlChara* monster = nullptr;
    BtlFieldActMgr* fieldActs = nullptr;
};

} // namespace

TEST_F(BtlFieldActMgrTest, ASecondActionOfASlotTakesTheFirstsStatusesBackFromEverybody) {
    // Kind 36 is added four times, twice on each of two characters, yet the slot lists it once.
    startWith(1, 6, {36, 37, 36});
    ASSERT_NE(fieldActs->getSlot(1), nullptr);
    EXPECT_EQ(fieldActs->getSlot(1)->statuses, (std::vector<int32_t>{36, 37})) << "each kind once";
    startWith(0, 7, {43});
    EXPECT_TRUE(member->hasStatus(36));
    // An action that adds nothing still clears slot 1's earlier statuses, while slot 0 keeps 43.
    startWith(1, 8, {});
    for (BtlChara* c : {member, monster}) {
        EXPECT_FALSE(c->hasStatus(36));
        EXPECT_FALSE(c->hasStatus(37));
        EXPECT_TRUE(c->hasStatus(43)) << "the other slot's statuses stay";
    }
    EXPECT_EQ(fieldActs->getSlot(1)->actionId, 8);
    EXPECT_EQ(fieldActs->getCurrent(), fieldActs->getSlot(1));
    // Statuses added outside an action's run are the characters' own.
    member->addStatus(37, 1, 0, -1);
    // Action 8 recorded no statuses, so replacing it has nothing to take back and the 37 added by
    // hand stays.
    startWith(1, 9, {});
    EXPECT_TRUE(member->hasStatus(37));
}

TEST_F(BtlFieldActMgrTest, TheHealCounterRunsOnlyWithTheDrainStatusAndRestartsWithItsAction) {
    EXPECT_EQ(fieldActs->addHealAmount(30), 0) << "no slot holds the drain status";
    startWith(1, 6, {BtlFieldActMgr::kDrainStatus});
    EXPECT_EQ(fieldActs->addHealAmount(300), 300);
    member->setParam(1, 10);
    // An ordinary heal feeds the same counter as addHealAmount: 300 + 200 = 500.
    member->healHp(200);
    EXPECT_EQ(fieldActs->getHealCounter(), 500) << "every HP heal counts";
    // Row 5's first effect names the restart.
    ASSERT_EQ(getBuiltInSkill(5)->effects[0].kind, BtlFieldActMgr::kDrainRestartStatus);
    // Started in slot 0, so the drain status in slot 1 is not replaced and the zero comes from the
    // restart alone.
    fieldActs->startFieldAction(0, 5);
    EXPECT_EQ(fieldActs->getHealCounter(), 0);
}

TEST_F(BtlFieldActMgrTest, APendingRequestStartsRunsAndEndsInOneStep) {
    fieldActs->applyPending();
    EXPECT_EQ(fieldActs->getCurrent(), nullptr) << "nothing pending";
    fieldActs->request(1, 6);
    EXPECT_TRUE(fieldActs->hasPending());
    // One call both starts and ends the action: the slot is filled, but nothing is left running.
    fieldActs->applyPending();
    EXPECT_FALSE(fieldActs->hasPending());
    EXPECT_FALSE(fieldActs->isRunning());
    ASSERT_NE(fieldActs->getSlot(1), nullptr);
    EXPECT_EQ(fieldActs->getSlot(1)->actionId, 6);
}

TEST_F(BtlFieldActMgrTest, ARequestedActionStartsWhenTheSkillsLastHitIsDealt) {
    member->startHit(0, 0, 0, 2);
    fieldActs->request(1, 6);
    member->dealHit(0, 0, 100);
    EXPECT_TRUE(fieldActs->hasPending()) << "one hit of two dealt";
    member->dealHit(0, 0, 100);
    EXPECT_FALSE(fieldActs->hasPending());
    ASSERT_NE(fieldActs->getSlot(1), nullptr);
    EXPECT_EQ(fieldActs->getSlot(1)->actionId, 6);
}

TEST_F(BtlFieldActMgrTest, AtItsTurnADrainingCharacterTakesItsShareOfTheCountedHealing) {
    startWith(1, 6, {BtlFieldActMgr::kDrainStatus});
    // Drops the drain status of value 1 given by startWith so it can return at 50. The slot still
    // lists the kind, so healing goes on being counted.
    member->clearAllStatus();
    member->addStatus(BtlFieldActMgr::kDrainStatus, 50, 0, -1);
    member->setParam(3, 100);
    member->setParam(1, 40);
    ASSERT_EQ(fieldActs->addHealAmount(30), 30);
    // The status value is a percentage of the count: 40 + 30 * 50 / 100 = 55.
    member->onTurnStart();
    EXPECT_EQ(member->getParam(1), 55) << "half of the 30 counted";
    EXPECT_EQ(fieldActs->getHealCounter(), 0) << "the share empties the count";
    // With nothing counted the turn heals nothing.
    member->onTurnStart();
    EXPECT_EQ(member->getParam(1), 55);
    // A character without the status leaves the count alone.
    ASSERT_EQ(fieldActs->addHealAmount(20), 20);
    // startWith gave the monster the drain status too, so it must go before this case.
    monster->clearAllStatus();
    monster->setParam(3, 100);
    monster->setParam(1, 40);
    monster->onTurnStart();
    EXPECT_EQ(monster->getParam(1), 40);
    EXPECT_EQ(fieldActs->getHealCounter(), 20);
}

TEST_F(BtlFieldActMgrTest, AnEventHitWhileAnActionRunsDealsTheActionsHitNotTheActors) {
    battle->getCharaMgr()->setActor(member);
    // Two hits, so the single hit dealt at the end leaves the actor's sequence unfinished.
    member->startHit(0, 0, 0, 2);
    fieldActs->startFieldAction(0, 6);
    ASSERT_TRUE(fieldActs->isRunning());
    ASSERT_TRUE(fieldActs->getHit().isRunning());
    monster->dealEventHit(4, 5, 100);
    EXPECT_FALSE(fieldActs->getHit().isRunning()) << "the action's one hit is dealt";
    EXPECT_EQ(fieldActs->getHit().getLastA(), 4);
    EXPECT_EQ(fieldActs->getHit().getLastB(), 5);
    EXPECT_EQ(member->getHitRecord().getHitsDone(), 0) << "the actor's sequence is untouched";
    // Once the action has ended the hit goes to the actor's sequence again.
    fieldActs->setRunning(false);
    monster->dealEventHit(1, 2, 100);
    EXPECT_EQ(member->getHitRecord().getHitsDone(), 1);
    EXPECT_EQ(member->getHitRecord().getLastA(), 1);
}
