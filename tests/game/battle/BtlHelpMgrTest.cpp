// The support-member help prompt: slots, the choice by buttons and the moment a help runs.
#include <gtest/gtest.h>

#include "BattleTestSupport.h"
#include "battle/model/BtlHelpMgr.h"
#include "battle/model/BtlSupportChara.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "data/battle/PartyData.h"

namespace {

// Takes the help prompt of a battle through its steps: a request is offered into a slot, a button
// mask picks among the filled slots while the prompt is open, and the picked help starts when the
// asked mode matches its own. The fixture loads the party data, builds the battle and gives one
// member four supports, so a slot number is also an index into them.
class BtlHelpMgrTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        makeBattle();
        member = addParty(0, 0, 10);
        ASSERT_NE(member, nullptr);
        for (int32_t i = 0; i < 4; ++i) {
            supports[i] = createGameObject<BtlSupportChara>(member, i);
            member->addSupport(supports[i]);
        }
        help = battle->getHelpMgr();
    }
    void offer(int32_t slot, int32_t helpMode) {
        BtlHelpRequest request;
        request.owner = member;
        // A slot outside 0..3 gets a null support, so the tests can hand bad slot numbers to the
        // manager without reading past the array.
        request.support = slot >= 0 && slot < 4 ? supports[slot] : nullptr;
        request.actionKind = 3;
        request.skillIndex = 0;
        request.supportIndex = slot;
        request.helpMode = helpMode;
        request.helpedId = member->getBattleId();
        help->offerHelp(request);
    }

    BtlChara* member = nullptr;
    BtlSupportChara* supports[4] = {};
    BtlHelpMgr* help = nullptr;
};

} // namespace

TEST_F(BtlHelpMgrTest, OffersTakeTheirSlotAndTheLastPressedSlotOfAFrameIsChosen) {
    offer(4, 1);
    offer(-1, 1);
    EXPECT_FALSE(help->hasEntries()) << "slots outside 0..3 are ignored";
    offer(0, 1);
    offer(2, 3);
    ASSERT_TRUE(help->hasEntries());
    // Slots 0 and 2 are filled and pressed together. The higher one wins, so the expected choice
    // is 2.
    const bool both[4] = {true, false, true, false};
    help->choose(both);
    EXPECT_EQ(help->getSelected(), -1) << "the prompt is not open";
    help->setPromptOpen(true);
    help->choose(both);
    EXPECT_EQ(help->getSelected(), 2);
    EXPECT_FALSE(help->isPromptOpen());
    const bool first[4] = {true, false, false, false};
    help->choose(first);
    EXPECT_EQ(help->getSelected(), 2) << "closed at the first press";
    // An empty slot's button chooses nothing.
    help->clear();
    offer(1, 1);
    help->setPromptOpen(true);
    help->choose(first);
    EXPECT_EQ(help->getSelected(), -1);
    // The prompt closes only on a press that chose something, so a press on an empty slot leaves
    // the choice open.
    EXPECT_TRUE(help->isPromptOpen());
}

TEST_F(BtlHelpMgrTest, AChosenHelpRunsOnlyAtTheMomentItsModeNames) {
    EXPECT_FALSE(help->startChosenHelp(1)) << "nothing chosen";
    supports[2]->setActive(true);
    // The support is active and charged to its limit before the offer. The full gauge also makes
    // the final check on 0 meaningful.
    supports[2]->addCharge(supports[2]->getChargeLimit());
    offer(2, 3);
    help->setPromptOpen(true);
    const bool pressed[4] = {false, false, true, false};
    help->choose(pressed);
    ASSERT_EQ(help->getSelected(), 2);
    // The help was offered with mode 3, so asking for mode 1 must refuse without dropping the
    // choice.
    EXPECT_FALSE(help->startChosenHelp(1));
    EXPECT_EQ(help->getSelected(), 2) << "kept for its moment";
    EXPECT_TRUE(member->getActionQueue().isEmpty()) << "nothing queued for the wrong moment";
    EXPECT_TRUE(help->startChosenHelp(3));
    // A successful start uses up the choice, the entry in its slot and the whole charge, so the
    // same help cannot start twice from one offer.
    EXPECT_EQ(help->getSelected(), -1);
    EXPECT_EQ(help->getEntry(2), nullptr);
    EXPECT_FLOAT_EQ(supports[2]->getCharge(), 0.0f);
}
