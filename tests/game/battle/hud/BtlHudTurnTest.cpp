// The turn timeline's cards, markers and depth-sort request, and the party panels' refresh rules.
#include <gtest/gtest.h>

#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/hud/BtlHudParamPartyS.h"
#include "battle/presentation/hud/BtlHudTurn.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"

namespace {

// Fixture with one party member in position 0, at 80 of 100 HP, and the HUD loaded over the basic
// layout. The timeline and the party panels both draw on that layout, so the tests read either
// part's work from the same panes.
class BtlHudTurnTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        btlhudtest::addBasicLayout();
        makeBattle();
        member = addParty(0, 0, 10);
        ASSERT_NE(member, nullptr);
        // Parameter 3 is the maximum HP and parameter 1 the current HP. Both are set before
        // load(), so the panel's first text is already 80.
        member->setBaseParam(3, 100);
        member->setParam(1, 80);
        battle->getHudMgr()->load();
        turn = static_cast<BtlHudTurn*>(battle->getHudMgr()->getPart(BTL_HUD_TURN));
        panels = static_cast<BtlHudParamPartyS*>(battle->getHudMgr()->getPart(BTL_HUD_PARAM_PARTY));
        basic = battle->getHudMgr()->getLayout(BtlHudMgr::kBasicLayout);
    }
    void TearDown() override {
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    // Reads the flag on the layout itself, that is, what the sort goes by, while isLayoutDirty()
    // tells what the timeline has asked for.
    bool sorting() const {
        return (basic->getLayout()->getFlags() & vxgl::scl::CLayout::kFlagSortPanesByDepth) != 0;
    }

    BtlChara* member = nullptr;
    BtlHudTurn* turn = nullptr;
    BtlHudParamPartyS* panels = nullptr;
    ambrix::AXLayout* basic = nullptr;
};

} // namespace

TEST_F(BtlHudTurnTest, CardsCarryAKoPlateAndOnlyPartyCardsAnEtherMark) {
    vxgl::scl::CPaneBase* cardTemplate = basic->findPane("Obj_card");
    struct Case {
        int32_t n;
        int32_t kind;
        bool ether;
    };
    // Kinds 0 and 2 are party cards and get an ether mark; kinds 3 and 4 are monster cards and get
    // none, though each card has a KO plate.
    const Case cases[] = {{0, 0, true}, {1, 2, true}, {2, 3, false}, {3, 4, false}};
    for (const Case& c : cases) {
        vxgl::scl::CPaneBase* card = turn->createCard(cardTemplate, c.n, c.kind);
        ASSERT_NE(card, nullptr);
        // A new card starts hidden, and whoever creates it has to show it.
        EXPECT_FALSE(card->isVisible());
        EXPECT_EQ(card->getParent(), turn->getTimelineRoot());
        vxgl::scl::CPaneBase* ko = turn->findKoPane(c.n);
        ASSERT_NE(ko, nullptr);
        // The plate hangs under its card, so it moves and disappears with the card.
        EXPECT_EQ(ko->getParent(), card);
        EXPECT_EQ(turn->findEtherPane(c.n, c.kind) != nullptr, c.ether) << c.kind;
    }
    EXPECT_EQ(turn->findEtherPane(0, 3), nullptr) << "no ether pane for a monster kind";
    EXPECT_EQ(turn->findFocusPane(0, 5), nullptr);
}

TEST_F(BtlHudTurnTest, TheArrowFollowsItsCardHalfAUnitInFrontAndTheNextMarkerMovesOnlyForANewCard) {
    vxgl::scl::CPaneBase* arrow = turn->getArrowPane();
    vxgl::scl::S_FLOAT_VECTOR4 loaded;
    loaded.y = 30.0f;
    arrow->setPosition(loaded);
    // The offsets are read at construction; a fresh load reads this one.
    battle->getHudMgr()->releaseAll();
    btlhudtest::addBasicLayout();
    battle->getHudMgr()->load();
    // releaseAll() ends the old parts and layouts, so both pointers must be fetched again. The
    // panels pointer is not renewed and must not be used in this test.
    turn = static_cast<BtlHudTurn*>(battle->getHudMgr()->getPart(BTL_HUD_TURN));
    basic = battle->getHudMgr()->getLayout(BtlHudMgr::kBasicLayout);
    vxgl::scl::CPaneBase* card = turn->createCard(basic->findPane("Obj_card"), 0, 0);
    vxgl::scl::S_FLOAT_VECTOR4 at;
    at.x = 100.0f;
    at.y = 20.0f;
    // The arrow is placed from the card's world position, since the card's own position is
    // relative to the timeline root.
    at.z = 2.0f;
    card->setPosition(at);
    turn->showArrowAt(card);
    EXPECT_TRUE(turn->getArrowPane()->isVisible());
    EXPECT_TRUE(basic->findAnimator("Tag_timeflag_arrow_loop")->isPlaying());
    turn->update(0.016f);
    const vxgl::scl::S_FLOAT_VECTOR4 placed = turn->getArrowPane()->getPosition();
    EXPECT_FLOAT_EQ(placed.x, card->getWorldPosition().x);
    EXPECT_FLOAT_EQ(placed.z, card->getWorldPosition().z - 0.5f);
    // The card moves: the arrow follows on the next update.
    at.x = 300.0f;
    card->setPosition(at);
    // showArrowAt() is not called again: the timeline remembers the card and reads its position at
    // each update().
    turn->update(0.016f);
    EXPECT_FLOAT_EQ(turn->getArrowPane()->getPosition().x, card->getWorldPosition().x);
    turn->hideArrow();
    EXPECT_FALSE(turn->getArrowPane()->isVisible());
    EXPECT_FALSE(basic->findAnimator("Tag_timeflag_arrow_loop")->isPlaying());

    vxgl::scl::CAnimatorBase* partyIn = basic->findAnimator("Tag_timeflg_next_pc_in");
    // True picks the party's marker and keeps the monsters' one hidden. The marker takes its x
    // from the card but has a fixed z of 10, not the card's 2.
    turn->setNextMarker(card, true);
    EXPECT_TRUE(turn->getPartyNextMarker()->isVisible());
    EXPECT_FALSE(turn->getMonsterNextMarker()->isVisible());
    EXPECT_FLOAT_EQ(turn->getPartyNextMarker()->getPosition().z, 10.0f);
    EXPECT_FLOAT_EQ(turn->getPartyNextMarker()->getPosition().x, 300.0f);
    // Stopped by hand, so that a replay caused by the second call would show.
    partyIn->stop();
    at.x = 500.0f;
    card->setPosition(at);
    // The card has moved to 500, but the marker compares the card and not its position, so it
    // stays at 300 and starts nothing.
    turn->setNextMarker(card, true);
    EXPECT_FALSE(partyIn->isPlaying()) << "the same card: no replay";
    EXPECT_FLOAT_EQ(turn->getPartyNextMarker()->getPosition().x, 300.0f) << "and no move";
}

TEST_F(BtlHudTurnTest, ShowingAsksForADepthSortUntilTheFrameIsDrawnAndHiddenTimelinesStayHidden) {
    vxgl::scl::CPaneBase* root = turn->getTimelineRoot();
    turn->show(0.0f);
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(turn->isLayoutDirty());
    // The request and the flag go through a cycle: show() sets both, update() keeps the flag while
    // the request stands, draw() ends the request, and the next update() drops the flag. Dropping
    // it earlier would let a frame be drawn with the cards unsorted.
    EXPECT_TRUE(sorting());
    battle->getHudMgr()->update(0.016f);
    EXPECT_TRUE(sorting()) << "kept until drawn";
    battle->getHudMgr()->draw();
    EXPECT_FALSE(turn->isLayoutDirty());
    battle->getHudMgr()->update(0.016f);
    EXPECT_FALSE(sorting());

    turn->setHidden(true);
    EXPECT_FALSE(root->isVisible());
    // Hiding wins over show(). Lifting it brings the root back without a further show().
    turn->show(0.0f);
    EXPECT_FALSE(root->isVisible());
    turn->setHidden(false);
    EXPECT_TRUE(root->isVisible());
}

TEST_F(BtlHudTurnTest, CardsOfOneRootAreDrawnInDepthOrderOnceTheOrderChanges) {
    // The timeline sets a card's z to minus its order number: the next turn's card is the nearest
    // and is drawn last, over the cards after it, whatever order the cards were attached in.
    vxgl::scl::CPaneBase* cardTemplate = basic->findPane("Obj_card");
    vxgl::scl::CPaneBase* root = turn->getTimelineRoot();
    vxgl::scl::CPaneBase* cards[3] = {};
    for (int32_t n = 0; n < 3; ++n) {
        // Cards 0 and 1 are party cards of kinds 0 and 1, card 2 is a monster card of kind 3.
        cards[n] = turn->createCard(cardTemplate, n, n == 2 ? 3 : n);
        ASSERT_NE(cards[n], nullptr);
        cards[n]->setVisible(true);
    }
    // Changes z alone; x and y are read back from the card and written unchanged.
    const auto place = [&](const float (&z)[3]) {
        for (int32_t n = 0; n < 3; ++n) {
            vxgl::scl::S_FLOAT_VECTOR4 position = cards[n]->getPosition();
            position.z = z[n];
            turn->setPanePosition(n, position, cards[n]);
        }
    };
    // Goes by the place among the root's children, where a later child is drawn over an earlier
    // one. False also when either pane is not a child of the root, so a lost card cannot pass.
    const auto drawnAfter = [&](const vxgl::scl::CPaneBase* a, const vxgl::scl::CPaneBase* b) {
        int32_t ia = -1, ib = -1;
        for (uint32_t i = 0; i < root->getChildCount(); ++i) {
            if (root->getChild(i) == a)
                ia = int32_t(i);
            if (root->getChild(i) == b)
                ib = int32_t(i);
        }
        return ia > ib && ib >= 0;
    };
    // The party's first card is the first to act (order 1), the monster's the second.
    place({-1.0f, -3.0f, -2.0f});
    turn->show(0.0f);
    battle->getHudMgr()->update(0.016f);
    EXPECT_TRUE(drawnAfter(cards[0], cards[2]));
    EXPECT_TRUE(drawnAfter(cards[2], cards[1]));
    battle->getHudMgr()->draw();
    // The monster moves ahead: once the sort is asked for again, its card comes last.
    place({-2.0f, -3.0f, -1.0f});
    // A new z alone does not reorder anything: draw() has ended the earlier request, so the sort
    // must be asked for again. The order then becomes 1, 0, 2.
    turn->setPaneVisibleSorted(cards[2], true);
    battle->getHudMgr()->update(0.016f);
    EXPECT_TRUE(drawnAfter(cards[2], cards[0]));
    EXPECT_TRUE(drawnAfter(cards[0], cards[1]));
}

TEST_F(BtlHudTurnTest, AlphaIsClampedToAByte) {
    vxgl::scl::CPaneBase* pane = basic->findPane("Obj_card");
    struct Case {
        int32_t alpha;
        uint8_t written;
    };
    // Cut down to a byte without clamping, 300 would become 44 and -5 would become 251.
    for (const Case& c : {Case{300, 255}, Case{-5, 0}, Case{128, 128}}) {
        turn->setPaneAlpha(0, pane, c.alpha);
        EXPECT_EQ(pane->getBlendInfo(0)->alpha, c.written) << c.alpha;
    }
    // A null pane must be ignored; getting past this call is the whole check.
    turn->setPaneAlpha(0, nullptr, 10);
}

TEST_F(BtlHudTurnTest, APanelIsRewrittenOnlyWhenItsNumbersChange) {
    // The count is taken after load(), which has already written the panel once; the two updates
    // with unchanged numbers must not add to it.
    const int32_t writes = panels->getWriteCount(0);
    EXPECT_EQ(btlhudtest::paneText(basic->findPane("Num_hp_pc00")), "80");
    battle->getHudMgr()->update(0.016f);
    battle->getHudMgr()->update(0.016f);
    EXPECT_EQ(panels->getWriteCount(0), writes);
    member->setParam(1, 0);
    battle->getHudMgr()->update(0.016f);
    // One changed number costs one write, and text, KO plate and gauge all follow from it.
    EXPECT_EQ(panels->getWriteCount(0), writes + 1);
    EXPECT_EQ(btlhudtest::paneText(basic->findPane("Num_hp_pc00")), "0");
    EXPECT_TRUE(basic->findPane("pc_stt_base_ko_00")->isVisible()) << "HP 0 shows the plate";
    const vxgl::scl::CPaneBase* hpGauge = basic->findPane("Gg_plyr_gg_hp_00");
    EXPECT_EQ(hpGauge->getSize()[0], 0);
    member->setParam(1, 50);
    battle->getHudMgr()->update(0.016f);
    EXPECT_FALSE(basic->findPane("pc_stt_base_ko_00")->isVisible());
    // Half the HP: half the authored width; the height and the layout's scale stay.
    EXPECT_EQ(hpGauge->getSize()[0], 100);
    // The height and the scale of 2 come from the layout; the gauge changes nothing but its width.
    EXPECT_EQ(hpGauge->getSize()[1], 8);
    EXPECT_FLOAT_EQ(hpGauge->getScale()[0], 2.0f);
    EXPECT_FLOAT_EQ(hpGauge->getScale()[1], 2.0f);
    // Empty slots are hidden once.
    EXPECT_FALSE(basic->findPane("Root_stt_pc_01")->isVisible());
    // Position 0 has the fixture's member, position 1 has nobody.
    EXPECT_TRUE(basic->findPane("Root_stt_pc_00")->isVisible());
}

TEST_F(BtlHudTurnTest, AGaugeWithAMaximumOfZeroIsEmpty) {
    // Parameter 4 is the maximum and parameter 2 the current value. With 5 of 0 the gauge must
    // show empty and not divide by zero.
    member->setBaseParam(4, 0);
    member->setParam(4, 0);
    member->setParam(2, 5);
    battle->getHudMgr()->update(0.016f);
    EXPECT_EQ(basic->findPane("Gg_plyr_gg_mp_00")->getSize()[0], 0);
}

TEST_F(BtlHudTurnTest, TheEtherNumberShowsOneDecimalAndStaysWhenTheGaugeEmpties) {
    member->setCharaId(0);
    vxgl::scl::CAnimatorBase* in = basic->findAnimator("Tag_sub_info_in");
    vxgl::scl::CAnimatorBase* out = basic->findAnimator("Tag_sub_info_out");
    panels->setEther(35.5f);
    EXPECT_EQ(btlhudtest::paneText(basic->findPane("Num_grd_per_00")), "35.5");
    EXPECT_EQ(basic->findPane("Gg_grd_body_00")->getSize()[0], 71); // 35.5 % of 200
    EXPECT_EQ(basic->findPane("Gg_grd_body_00")->getSize()[1], 8);
    // Set directly, the value appears without a transition: the in-animation is put on its last
    // frame instead of being played.
    EXPECT_EQ(in->getCurrentFrame(), in->getEndFrame());
    // The text buffer holds seven characters: a value out of the gauge's range is cut, not overrun.
    panels->setEther(123456.75f);
    // One decimal would need eight characters here, so the text ends after the point. The gauge
    // stops at its authored width of 200.
    EXPECT_EQ(btlhudtest::paneText(basic->findPane("Num_grd_per_00")), "123456.");
    EXPECT_EQ(basic->findPane("Gg_grd_body_00")->getSize()[0], 200);
    panels->setEther(35.5f);
    panels->setEther(0.0f);
    EXPECT_EQ(btlhudtest::paneText(basic->findPane("Num_grd_per_00")), "35.5") << "left as it was";
    // Zero puts the in-animation back on its first frame, which takes the display away, so the old
    // number can stay in the pane.
    EXPECT_EQ(in->getCurrentFrame(), in->getStartFrame());
    // Through the ether manager's gauge: 0 to a value plays in, back to 0 plays out.
    panels->setEther(0.0f);
    battle->getEtherMgr()->setGauge(12.3f);
    // Here update() notices that the manager's gauge has changed from the value shown last, and
    // this way the change is played as an animation.
    battle->getHudMgr()->update(0.016f);
    EXPECT_TRUE(in->isPlaying());
    EXPECT_EQ(btlhudtest::paneText(basic->findPane("Num_grd_per_00")), "12.3");
    battle->getEtherMgr()->setGauge(0.0f);
    battle->getHudMgr()->update(0.016f);
    EXPECT_TRUE(out->isPlaying());
    // Both animations work on the same display, so the in-animation has to stop when the
    // out-animation starts.
    EXPECT_FALSE(in->isPlaying());
}
