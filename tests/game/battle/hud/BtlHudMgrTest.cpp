// The battle HUD manager: loading, the per-frame request rule, part and layout access, the basic
// HUD's open-once cycle and its release.
#include <gtest/gtest.h>

#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "battle/model/BtlDamageMgr.h"
#include "battle/presentation/hud/BtlHud.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/live/BtlLiveMgr.h"
#include "battle/model/BtlTimeline.h"
#include "battle/presentation/hud/BtlHudDamage.h"
#include "battle/presentation/hud/BtlHudTurn.h"
#include "core/dialog/GlobalUiSwitch.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"
#include "battle/BattleProbe.h"

namespace {

class BtlHudMgrTest : public btltest::BattleTest {
protected:
    void TearDown() override {
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    BtlHudMgr& hud() { return *battle->getHudMgr(); }
};

} // namespace

// The HUD's parts find their layouts through what the view hands out: the mode's HUD manager,
// as the layouts it loads.
TEST_F(BtlHudMgrTest, TheViewHandsThePartsTheHudManagersLayouts) {
    makeBattle();
    const BtlHudLayouts* layouts = battle->getView().getHudLayouts();
    ASSERT_NE(layouts, nullptr) << "the view hands the parts no layouts";
    EXPECT_EQ(layouts, static_cast<const BtlHudLayouts*>(&hud()));
    hud().load();
    for (int32_t index : {0, BtlHudLayouts::kBasicLayout, BtlHudLayouts::kReactLayout, 20})
        EXPECT_EQ(layouts->getLayout(index), hud().getLayout(index)) << index;
}

TEST_F(BtlHudMgrTest, BeforeLoadNothingRunsAndWithoutLayoutFilesTheBattleStillGetsEveryPart) {
    makeBattle();
    EXPECT_TRUE(hud().update(0.016f));
    EXPECT_TRUE(hud().draw());
    EXPECT_EQ(hud().getUpdateCount(), 0);
    EXPECT_EQ(hud().getDrawCount(), 0);
    EXPECT_EQ(hud().getPart(0), nullptr);

    hud().load();
    EXPECT_TRUE(hud().isLoaded());
    EXPECT_EQ(hud().countLoadedLayouts(), 0);
    EXPECT_EQ(hud().countParts(), BtlHudMgr::kPartCount);
    EXPECT_EQ(static_cast<BtlHud*>(hud().getDamage()), hud().getPart(BTL_HUD_DAMAGE));
    EXPECT_EQ(dynamic_cast<BtlHud*>(battle->getTimeline()->getHudTurn()), hud().getPart(BTL_HUD_TURN));
    EXPECT_EQ(BattleProbe::liveHud(*battle->getLiveMgr()), hud().getPart(BTL_HUD_LIVE));
    EXPECT_TRUE(hud().update(0.016f));
    EXPECT_TRUE(hud().draw());
    EXPECT_TRUE(hud().isTextureLoadDone()) << "no texture queued";
    // Range checks on every index.
    for (int32_t index : {-1, 17, 1000})
        EXPECT_EQ(hud().getPart(index), nullptr) << index;
    EXPECT_EQ(hud().getLayout(20), nullptr);
    EXPECT_EQ(hud().getLayout(-1), nullptr);
    EXPECT_NE(hud().getLayout(19), nullptr);
    EXPECT_EQ(hud().getLayoutList(5), nullptr);
    EXPECT_EQ(hud().createLayoutAnimator(25, "Tag"), nullptr);
}

TEST_F(BtlHudMgrTest, LayoutsLoadInIndexOrderByTheirNames) {
    btlhudtest::addBasicLayout();
    btlhudtest::addReactLayout(3);
    makeBattle();
    hud().load();
    EXPECT_EQ(hud().countLoadedLayouts(), 2);
    EXPECT_STREQ(hud().getLayout(9)->getName(), "00x_battle_basic");
    EXPECT_STREQ(hud().getLayout(18)->getName(), "03_itemmenu_SL");
    EXPECT_NE(hud().getLayout(9)->getLayout(), nullptr);
    EXPECT_EQ(hud().getLayout(8)->getLayout(), nullptr);
    // The texture sets are asked for in their order (none can be read yet).
    const std::vector<std::string>& sets = hud().getLayout(9)->getExternalSets();
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[0], "00x_battle_basic");
    EXPECT_EQ(sets[2], "x0_cmn_skl_icon");
}

TEST_F(BtlHudMgrTest, ARequestedPartIsClearedOnTheNextUpdateAndClearRequestsLeavesTheResultAlone) {
    makeBattle();
    hud().load();
    // The turn part asks to be cleared when it closes.
    hud().closePart(BTL_HUD_TURN);
    EXPECT_TRUE(hud().getPart(BTL_HUD_TURN)->isRequested());
    hud().update(0.016f);
    EXPECT_FALSE(hud().getPart(BTL_HUD_TURN)->isRequested());

    hud().getPart(BTL_HUD_COMMAND)->setRequested(true);
    hud().getPart(BTL_HUD_RESULT)->setRequested(true);
    hud().clearRequests();
    EXPECT_FALSE(hud().getPart(BTL_HUD_COMMAND)->isRequested());
    EXPECT_TRUE(hud().getPart(BTL_HUD_RESULT)->isRequested()) << "the result part is left alone";
    hud().clearAllRequests();
    EXPECT_FALSE(hud().getPart(BTL_HUD_RESULT)->isRequested());
}

TEST_F(BtlHudMgrTest, TheBasicHudOpensItsPartsOnceUntilItIsHiddenAndHidingShowsTheOutPoseAtOnce) {
    btlhudtest::addBasicLayout();
    makeBattle();
    hud().load();
    ambrix::AXLayout* basic = hud().getLayout(BtlHudMgr::kBasicLayout);
    vxgl::scl::CPaneBase* timeline = basic->findPane("Root_timeline");
    vxgl::scl::CPaneBase* status = basic->findPane("Null_pc_status");
    ASSERT_NE(timeline, nullptr);
    EXPECT_FALSE(timeline->isVisible()) << "hidden until opened";
    hud().showBasic(0.0f);
    EXPECT_TRUE(hud().isBasicOpen());
    EXPECT_TRUE(timeline->isVisible());
    EXPECT_TRUE(status->isVisible());
    EXPECT_TRUE(hud().isTimelineInPlaying());
    // A second showBasic replays the animations without opening the parts again: a part hidden
    // meanwhile stays hidden.
    timeline->setVisible(false);
    hud().finishBasicIn();
    EXPECT_FALSE(hud().isTimelineInPlaying());
    hud().playBasicIn();
    EXPECT_FALSE(timeline->isVisible());
    EXPECT_TRUE(hud().isTimelineInPlaying());

    hud().hideBasic(0.0f);
    EXPECT_FALSE(hud().isBasicOpen());
    EXPECT_FALSE(status->isVisible());
    vxgl::scl::CAnimatorBase* out = basic->findAnimator("Tag_battle_basic_out");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->getCurrentFrame(), out->getEndFrame());
    EXPECT_FALSE(hud().isBasicOutPlaying());
    hud().showBasic(0.0f);
    EXPECT_TRUE(timeline->isVisible()) << "opened again after hideBasic";
    hud().playBasicOut();
    EXPECT_TRUE(hud().isBasicOutPlaying());
    EXPECT_FALSE(hud().isTimelineInPlaying());

    // Hidden by the battle: showing does not bring the panels back.
    hud().setBasicHidden(true);
    hud().showBasic(0.0f);
    EXPECT_FALSE(timeline->isVisible());
    EXPECT_FALSE(status->isVisible());
    hud().setBasicHidden(false);
    EXPECT_TRUE(timeline->isVisible());
}

TEST_F(BtlHudMgrTest, AttachingNeedsRoomInTheParent) {
    btlhudtest::addBasicLayout();
    makeBattle();
    hud().load();
    ambrix::AXLayout* basic = hud().getLayout(BtlHudMgr::kBasicLayout);
    vxgl::scl::CPaneBase* parent = basic->findPane("Obj_card");
    vxgl::scl::CPaneBase* child = basic->findPane("Null_timeflag_parts");
    ASSERT_EQ(parent->getChildCapacity(), 0u);
    EXPECT_FALSE(BtlHudMgr::attachPane(parent, child)) << "no free place";
    EXPECT_EQ(parent->getChildCount(), 0u);
    EXPECT_FALSE(BtlHudMgr::attachPane(nullptr, child));
    ASSERT_TRUE(parent->reserveChildren(1));
    EXPECT_TRUE(BtlHudMgr::attachPane(parent, child));
    EXPECT_EQ(child->getParent(), parent);
}

TEST_F(BtlHudMgrTest, ReleaseLeavesNothingToUpdateAndRestoresTheUiSwitch) {
    makeBattle();
    hud().load();
    setGlobalUiSwitch(3);
    hud().releaseAll();
    EXPECT_EQ(getGlobalUiSwitch(), 3);
    EXPECT_FALSE(hud().isLoaded());
    EXPECT_EQ(hud().countParts(), 0);
    EXPECT_EQ(hud().getLayout(0), nullptr);
    EXPECT_EQ(hud().getDamage(), nullptr);
    const int32_t updates = hud().getUpdateCount();
    EXPECT_TRUE(hud().update(0.016f));
    EXPECT_EQ(hud().getUpdateCount(), updates);
    setGlobalUiSwitch(1);
}
