// The ether gauge display (its glide and its digits) and the ether-kind buttons.
#include <gtest/gtest.h>

#include "LayoutFromDescription.h"
#include "BattleHudFixtures.h"
#include "BattleTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "battle/model/BtlEtherMgr.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "battle/presentation/hud/BtlHudActiveCommand.h"
#include "battle/presentation/hud/BtlHudEther.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

// Builds in memory the two layouts the tests look into, so no layout file is read. Panes and
// animations are later found by these exact names, so a name changed here must change in the
// tests' lookups too.
void addEtherLayouts() {
    layoutfile::LayoutDescription basic;
    basic.panes.push_back({"Root_basic", 0, false});
    basic.panes.push_back({"Null_reflect_gg", 0, false});
    // In the number panes' names the first index is the digit's place, counted from the lowest,
    // and the second is the copy of the whole number. Each of the three copies has three large and
    // two small digits, 15 panes in all.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            basic.panes.push_back({"Num_ref_l_" + btlhudtest::two(j) + "_" + btlhudtest::two(i), 1, false});
        for (int k = 0; k < 2; ++k)
            basic.panes.push_back({"Num_ref_s_" + btlhudtest::two(k) + "_" + btlhudtest::two(i), 1, false});
    }
    // The range spans 100 frames, one for each gauge unit, and starts at 10 rather than 0, so a
    // test can tell whether the start frame is added: a value of 20 belongs at frame 30.
    basic.animationTags.push_back({"Tag_dur_gauge_0to100", 10, 110, {}});
    btlhudtest::addLayout(BtlHudMgr::kBasicLayout, basic);
    layoutfile::LayoutDescription command;
    command.panes.push_back({"Root_btl_command", 0, false});
    for (const char* pane : {"crtl_btn_grd", "ctrl_btn_rcv", "crtl_btn_sup", "crtl_btn_tml", "btl_cmd_btn_false_01",
                             "btl_cmd_btn_false_02", "btl_cmd_btn_false_03", "btl_cmd_btn_false_04"})
        command.panes.push_back({pane, 0, false});
    for (const char* tag : {"Tag_btl_command_in", "Tag_btl_command_loop", "Tag_btl_command_out"})
        command.animationTags.push_back({tag, 0, 10, {}});
    for (const char* kind : {"guard", "recover", "support"})
        for (const char* step : {"_on", "_loop", "_off"})
            command.animationTags.push_back({std::string("Tag_") + kind + step, 0, 10, {}});
    // The timeline's closing tag ends in _out, not _off, so the loop above can't build it.
    for (const char* tag : {"Tag_timeline_on", "Tag_timeline_loop", "Tag_timeline_out"})
        command.animationTags.push_back({tag, 0, 10, {}});
    btlhudtest::addLayout(BtlHudActiveCommand::kLayout, command);
}

// Sets up a battle whose HUD is loaded from the two described layouts. The pointers are borrowed
// from the HUD manager and hold only while the battle's HUD exists.
class BtlHudEtherTest : public btltest::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        // The layouts must be registered before load(), and the parts and layouts are fetched only
        // after it.
        addEtherLayouts();
        makeBattle();
        battle->getHudMgr()->load();
        gauge = static_cast<BtlHudEther*>(battle->getHudMgr()->getPart(BTL_HUD_ETHER));
        buttons = static_cast<BtlHudActiveCommand*>(battle->getHudMgr()->getPart(BTL_HUD_ACTIVE_COMMAND));
        basic = battle->getHudMgr()->getLayout(BtlHudMgr::kBasicLayout);
        command = battle->getHudMgr()->getLayout(BtlHudActiveCommand::kLayout);
        // A fatal failure in SetUp keeps the test body from running, so the tests use both layouts
        // without checking them again.
        ASSERT_NE(basic, nullptr);
        ASSERT_NE(command, nullptr);
    }
    void TearDown() override {
        BattleTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    // Searches the command layout only; the gauge's ruler is looked up through basic. Callers use
    // the result unchecked, so the name must be one that addEtherLayouts registers.
    vxgl::scl::CAnimatorBase* anim(const char* name) const { return command->findAnimator(name); }

    BtlHudEther* gauge = nullptr;
    BtlHudActiveCommand* buttons = nullptr;
    ambrix::AXLayout* basic = nullptr;
    ambrix::AXLayout* command = nullptr;
};

} // namespace

TEST(BtlHudEtherDigits, LargeDigitsHideLeadingZerosAndSmallDigitsCarryTwoDecimals) {
    struct Case {
        float value;
        // Lowest place first, with -1 for a hidden leading zero: 42.5 gives 2, 4, -1. The units
        // digit stays even for 0.
        int32_t large[3];
        int32_t small[2]; // second decimal, first decimal
    };
    // 100 proves that zeros below the leading digit stay, and -3 that a negative value shows as 0.
    // The fractions .25 and .5 are exact in binary, so no rounding error can shift a decimal.
    const Case cases[] = {
        {100.0f, {0, 0, 1}, {0, 0}},
        {7.25f, {7, -1, -1}, {5, 2}},
        {0.0f, {0, -1, -1}, {0, 0}},
        {-3.0f, {0, -1, -1}, {0, 0}},
        {42.5f, {2, 4, -1}, {0, 5}},
    };
    for (const Case& c : cases) {
        const BtlHudEther::Digits d = BtlHudEther::splitDigits(c.value);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(d.large[j], c.large[j]) << c.value << " position " << j;
        EXPECT_EQ(d.small[0], c.small[0]) << c.value;
        EXPECT_EQ(d.small[1], c.small[1]) << c.value;
    }
}

TEST_F(BtlHudEtherTest, TheShownValueGlidesTowardsTheGaugeAndSnapsWithinOne) {
    battle->getEtherMgr()->setGauge(20.0f);
    // Setting the gauge leaves the shown value alone; only update() moves it. The two steps below
    // each cover half the remaining distance: 0 to 10, then 10 to 15.
    ASSERT_FLOAT_EQ(gauge->getShown(), 0.0f);
    gauge->update(0.05f);
    EXPECT_FLOAT_EQ(gauge->getShown(), 10.0f);
    gauge->update(0.05f);
    EXPECT_FLOAT_EQ(gauge->getShown(), 15.0f);
    int steps = 0;
    // The cap of 100 ends the loop should the value never arrive.
    while (gauge->getShown() != 20.0f && steps < 100) {
        const float before = gauge->getShown();
        gauge->update(0.05f);
        if (gauge->getShown() != 20.0f) {
            EXPECT_GT(gauge->getShown(), before);
        }
        ++steps;
    }
    EXPECT_FLOAT_EQ(gauge->getShown(), 20.0f);
    // This bound is what proves the snap: halving alone would still leave about 0.005 of the last
    // 5 units after ten steps.
    EXPECT_LT(steps, 10);
    vxgl::scl::CAnimatorBase* ruler = basic->findAnimator("Tag_dur_gauge_0to100");
    EXPECT_FLOAT_EQ(ruler->getCurrentFrame(), 30.0f) << "20 frames past the start frame 10";
    // 20 has two digits, so in every copy the tens place shows and the hundreds place is hidden.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(basic->findPane(("Num_ref_l_01_" + btlhudtest::two(i)).c_str())->isVisible());
        EXPECT_FALSE(basic->findPane(("Num_ref_l_02_" + btlhudtest::two(i)).c_str())->isVisible());
    }
}

TEST_F(BtlHudEtherTest, AButtonPressesOnceLoopsAfterItsOnAnimationAndReleasesOnlyPressedButtons) {
    buttons->setPressed(2, true);
    EXPECT_TRUE(anim("Tag_support_on")->isPlaying());
    // Stopping the animation by hand makes a restart visible: a second press that was not ignored
    // would set it playing again.
    anim("Tag_support_on")->stop();
    buttons->setPressed(2, true);
    EXPECT_FALSE(anim("Tag_support_on")->isPlaying()) << "already pressed: nothing changes";
    EXPECT_TRUE(buttons->isPressed(2));

    // The on-animation ends: the loop starts in the update that sees the end.
    buttons->setPressed(0, true);
    // While the on animation still plays, an update must not start the loop.
    buttons->update(0.016f);
    EXPECT_FALSE(anim("Tag_guard_loop")->isPlaying());
    anim("Tag_guard_on")->stop();
    buttons->update(0.016f);
    EXPECT_TRUE(anim("Tag_guard_loop")->isPlaying());

    // A kind of -1 releases every pressed button. Guard and support were pressed and play their
    // off animations; recover and timeline never were, so theirs stay still.
    buttons->showKind(-1);
    EXPECT_TRUE(anim("Tag_guard_off")->isPlaying());
    EXPECT_TRUE(anim("Tag_support_off")->isPlaying());
    EXPECT_FALSE(anim("Tag_recover_off")->isPlaying());
    EXPECT_FALSE(anim("Tag_timeline_out")->isPlaying());
    EXPECT_FALSE(anim("Tag_guard_loop")->isPlaying());
    // Neither index belongs to one of the four buttons; the calls only have to return without
    // harm.
    buttons->setPressed(4, true);
    buttons->setPressed(-1, true);
}

TEST_F(BtlHudEtherTest, ThePanelOpensOnlyWithTheEtherAndTheManagerDrivesItsButtons) {
    BtlEtherMgr* ether = battle->getEtherMgr();
    vxgl::scl::CPaneBase* root = command->findPane("Root_btl_command");
    ether->init();
    battle->deliverBattleEvents();
    ASSERT_FALSE(ether->isEnabled()) << "no kind unlocked";
    for (const char* pane : {"crtl_btn_grd", "ctrl_btn_rcv", "btl_cmd_btn_false_03", "crtl_btn_tml"})
        EXPECT_FALSE(command->findPane(pane)->isVisible()) << pane;
    // With the ether disabled, open() is refused and leaves the root hidden. The same call
    // succeeds further down once a kind has a level.
    buttons->open(battle->getHudMgr());
    EXPECT_FALSE(root->isVisible());
    EXPECT_FALSE(buttons->isOpening());

    ether->setLevel(BtlEtherMgr::kRecoveryKind, 2);
    // The enabled state is worked out anew from the levels here, so this follows setLevel and
    // comes before open().
    ether->updateEnabled();
    buttons->open(battle->getHudMgr());
    EXPECT_TRUE(root->isVisible());
    EXPECT_TRUE(buttons->isOpening());
    ether->selectKind(BtlEtherMgr::kRecoveryKind);
    // The selection is made on the ether manager, not on the buttons; the test delivers the
    // battle's events before it expects button 1 to be pressed.
    battle->deliverBattleEvents();
    EXPECT_TRUE(buttons->isPressed(1));
    EXPECT_TRUE(anim("Tag_recover_on")->isPlaying());
    buttons->finish();
    EXPECT_FALSE(anim("Tag_recover_on")->isPlaying());
    EXPECT_TRUE(buttons->isPressed(1)) << "finish keeps what is pressed";
    EXPECT_TRUE(anim("Tag_btl_command_out")->isPlaying());
    EXPECT_FALSE(buttons->isOpening());
}
