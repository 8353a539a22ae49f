// The growth screen: the amount grid each stat offers, the allotment with its digits and number
// animations, the learning and discard questions, the write-back and level-up, member switching,
// the preview that never touches the party record, and the screen reached from the status screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "MenuDataTables.h"
#include "MenuScreenFixture.h"
#include "data/text/PadConStrID.h"
#include "menu/GrowthSkillXml.h"
#include "menu/mainmenu/MainMenuGrowthSkill.h"
#include "menu/mainmenu/MainMenuStateGrowth.h"
#include "menu/mainmenu/MainMenuStateStatus.h"
#include "menu/mainmenu/MainMenuWinGrowth.h"
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"
#include "save/party/PartyDataManager.h"
#include "save/party/PartyMember.h"
#include "save/achievement/PlatformAchievement.h"
#include "ui/widgets/CommonDialogWindow.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayoutList.h"
#include "data/battle/SkillData.h"
#include "data/text/TextDataXml.h"
#include "screenlayout/Layout.h"
#include "screenlayout/TextBoxPane.h"
#include "DemoDataTables.h"
#include "DemoTableNames.h"
#include "TableFiles.h"

namespace {

using Window = MainMenuWinGrowth;

// Drives a growth window without the menu's state stack. A test joins members, writes their levels
// and points with setMember, then calls openWindow and sends keys; each frame goes through pump.
// m_window is a plain pointer into m_registry and turns null once the registry no longer holds
// that window, so tests check it wherever the window may have finished.
class GrowthWindowTest : public menuscreen::MenuFlowTest {
protected:
    void SetUp() override {
        MenuFlowTest::SetUp();
        // Each character gets its own growth table, and the tables stand before a test can open a
        // window, because the skill lists are built from them. The text stays in a local, since
        // convertText takes a bare pointer and a length.
        for (int32_t c = 0; c < kGrowthCharaCount; ++c) {
            const std::string text = growthSkillTableXml(demoGrowthSkillRows(c)).text();
            ASSERT_TRUE(GrowthSkillXml::getInstance()->convertText(c, text.data(), text.size()));
        }
        // The achievement marks are static state shared by the whole test program. They are
        // cleared here and again in TearDown, so a mark set by one test can't satisfy or spoil
        // another.
        PlatformAchievement::reset();
    }
    void TearDown() override {
        // The registry and its window go first, while the growth tables and the base fixture's
        // data still exist.
        m_registry.reset();
        GrowthSkillXml::release();
        PlatformAchievement::reset();
        MenuFlowTest::TearDown();
    }

    // Dereferences the lookup without a check, so the slot must have been joined first.
    static PartyMember& member(int32_t slot) { return *UserDataParty::getMember(slot); }
    // Writes straight into the party record, past the window and its limits. The levels go in
    // before the points, because the points are held to what the member's level leaves below 50
    // and that level follows from the four stats.
    static void setMember(int32_t slot, const GrowthLevels& levels, int32_t points) {
        for (int32_t stat = 0; stat < kGrowthStatCount; ++stat)
            member(slot).setDistribution(levels[size_t(stat)], stat);
        member(slot).setGrowthPoints(points);
    }
    // Reads what is stored for the party slot, not what an open window shows, so tests can tell a
    // pending allotment from a written one.
    static GrowthLevels savedLevels(int32_t slot) { return GrowthSkillXml::savedLevels(slot); }

    // A window on its own registry, run until it waits for the player.
    Window* openWindow() {
        // Each call builds a new registry with a new window, so a test may open the screen several
        // times and no allotment carries over. Members and their values have to be set before the
        // call.
        m_registry = std::make_unique<MainMenuWindowRegistry>(nullptr);
        m_window = m_registry->getGrowth();
        if (m_window == nullptr)
            return nullptr;
        // A window that finishes on the way, as it does for an empty party, sets m_window to null
        // inside pump. The return below then hands that null to the caller, which is why callers
        // assert on it.
        runTo(Window::kModeAllot);
        return m_window;
    }
    // One frame: input first, then animation. Input goes to the window only while the registry
    // still holds it in the growth slot.
    void pump() {
        if (m_window != nullptr && m_registry->getWindow(MainMenuWindowRegistry::kSlotGrowth) == m_window)
            m_window->processInput(kDt);
        m_registry->animate(kDt);
        // animate may have deleted the window, so the old pointer is only compared here and never
        // followed. Clearing it lets the loops in the helpers and tests stop on null.
        if (m_registry->getWindow(MainMenuWindowRegistry::kSlotGrowth) != m_window)
            m_window = nullptr;
    }
    // One frame with the key held and one with it released, so two calls with the same name count
    // as two presses and not as one long hold. Each call therefore moves the screen on by two
    // frames.
    void key(const char* name) {
        holdKeys({name});
        pump();
        holdKeys({});
        pump();
    }
    // Runs until the window is in the mode and its entry step has run (at most two seconds); false
    // when it does not get there.
    bool runTo(int32_t mode) {
        // The null test comes before getMode, since a pump in this loop can end the window. A
        // window already in the wanted mode skips the loop and gets just the one frame below.
        for (int i = 0; i < 120 && m_window != nullptr && m_window->getMode() != mode; ++i)
            pump();
        if (m_window == nullptr || m_window->getMode() != mode)
            return false;
        // The mode can change in the middle of a frame, before the new mode's first step has run.
        // This extra frame runs that step, and the mode is tested again because the step may
        // itself have moved on or closed the window.
        pump();
        return m_window != nullptr && m_window->getMode() == mode;
    }
    bool animPlays(const char* name) const { return playing(m_window->getLayout(), name); }
    // Reads the pane's first vertex colour as the measure of its tint. A missing pane gives 0
    // instead of a crash, so the comparison in the test reports it.
    uint32_t colourOf(const char* pane) const {
        const vxgl::scl::CPaneBase* p = m_window->getLayout()->findPane(pane);
        return p != nullptr ? p->getVertexColour(0) : 0;
    }
    // Answers the open question: yes moves the cursor up from its opening choice (no) first.
    void answer(bool yes) {
        // A key sent while the dialog is still animating could be lost, so this waits up to 60
        // frames for it to settle. With no question open the loop ends at once and the keys go to
        // the window itself.
        for (int i = 0; i < 60 && m_window->getSelection() != nullptr &&
                        m_window->getSelection()->getDialog()->isAnimating();
             ++i)
            pump();
        // The cursor opens on no, so a lone ENTER declines and UP followed by ENTER accepts.
        if (yes)
            key("UP_ARROW");
        key("ENTER");
    }

    std::unique_ptr<MainMenuWindowRegistry> m_registry;
    Window* m_window = nullptr;
};

TEST_F(GrowthWindowTest, TheAmountGridFollowsTheRemainingPointsAndTheLevelCap) {
    // A stat's column holds one row per amount, from 0 up to the smaller of the remaining points
    // and the room left below level 30. With 5 points, a stat at 28 has room for 2, so it offers
    // 0, 1 and 2: three rows. A stat at 30 offers just 0, and a stat at 1 offers 0 to 5: six rows.
    struct Case {
        const char* what;
        GrowthLevels levels;
        int32_t points;
        std::array<int32_t, 4> rows;
    };
    // The demo party's starting levels are (1 or 2, 1, 1 or 2, 1): a level above them raises the
    // member's level, and points are capped so that points plus level stay within 50.
    const Case cases[] = {
        {"no points: one row each", {1, 1, 1, 1}, 0, {1, 1, 1, 1}},
        {"three points", {1, 1, 1, 1}, 3, {4, 4, 4, 4}},
        {"a stat at 30 has one row", {30, 1, 1, 1}, 5, {1, 6, 6, 6}},
        {"near the cap", {28, 1, 1, 1}, 5, {3, 6, 6, 6}},
    };
    for (const Case& c : cases) {
        // Adds the case's text to a failure message, which otherwise would not say which round of
        // the loop failed.
        SCOPED_TRACE(c.what);
        joinMembers({0});
        setMember(0, c.levels, c.points);
        ASSERT_NE(openWindow(), nullptr);
        EXPECT_EQ(m_window->getRemainingPoints(), c.points);
        for (int32_t stat = 0; stat < 4; ++stat)
            EXPECT_EQ(m_window->rowCountOf(stat), c.rows[size_t(stat)]) << "stat " << stat;
        EXPECT_FALSE(m_window->getPad()->hasOption(ambrix::AXPadController::kOptionDecide))
            << "nothing allotted: no decide";
    }
}

TEST_F(GrowthWindowTest, AllottingSharesThePointsAcrossStatsAndMarksTheChangedDigits) {
    joinMembers({0});
    setMember(0, {1, 1, 1, 1}, 3);
    ASSERT_NE(openWindow(), nullptr);
    ambrix::AXLayout* layout = m_window->getLayout();
    // Row r of a column means r points, so each UP allots one more. Two presses take attack from 1
    // to 3 and the remaining points from 3 to 1.
    key("UP_ARROW");
    key("UP_ARROW");
    EXPECT_EQ(m_window->getAllotted(0), 2);
    EXPECT_EQ(m_window->getCurrentLevels()[0], 3);
    EXPECT_EQ(m_window->getRemainingPoints(), 1);
    EXPECT_TRUE(showsTexture(layout, "Tex_pt_num_0_atk", "pt_num_3"));
    EXPECT_TRUE(showsTexture(layout, "grw_pt_num_0", "grw_num_1"));
    // A digit is tinted when its value differs from the stored one. Defence has not been touched
    // and keeps the plain colour, while the remaining points have changed and are tinted too.
    EXPECT_EQ(colourOf("Tex_pt_num_0_atk"), Window::kChangedColour);
    EXPECT_EQ(colourOf("Tex_pt_num_0_def"), Window::kUnchangedColour);
    EXPECT_EQ(colourOf("grw_pt_num_0"), Window::kChangedColour);
    EXPECT_TRUE(m_window->getPad()->hasOption(ambrix::AXPadController::kOptionDecide));
    // The other stats can take only what is left.
    EXPECT_EQ(m_window->rowCountOf(1), 2);
    key("RIGHT_ARROW");
    EXPECT_EQ(m_window->getSelectedStat(), 1);
    // The pad's grid has to follow the selected column. If it kept attack's row count, the cursor
    // could move to an amount the points don't cover.
    EXPECT_EQ(m_window->getPad()->getRows(), 2);
    key("UP_ARROW");
    // The second press finds the cursor on the top row and must leave it there. Wrapping would put
    // it back on row 0 and silently take the point away again.
    key("UP_ARROW");
    EXPECT_EQ(m_window->getAllotted(1), 1) << "no row past the remaining points";
    EXPECT_EQ(m_window->getRemainingPoints(), 0);
    key("DOWN_ARROW");
    EXPECT_EQ(m_window->getAllotted(1), 0);
    EXPECT_EQ(m_window->getRemainingPoints(), 1);
    // The allotment lives in the window alone until the learning question is answered with yes.
    EXPECT_EQ(savedLevels(0), (GrowthLevels{1, 1, 1, 1})) << "nothing saved before a confirmation";
}

TEST_F(GrowthWindowTest, TheRemainingPointsShowTheirTensDigitOnlyFromTen) {
    joinMembers({0});
    setMember(0, {1, 1, 1, 1}, 10);
    ASSERT_NE(openWindow(), nullptr);
    ambrix::AXLayout* layout = m_window->getLayout();
    // The pane is looked up once and asked again after each key, since the screen hides and shows
    // the same pane.
    const vxgl::scl::CPaneBase* tens = layout->findPane("grw_pt_num_00");
    ASSERT_NE(tens, nullptr);
    EXPECT_TRUE(tens->isVisible());
    EXPECT_TRUE(showsTexture(layout, "grw_pt_num_00", "grw_num_1"));
    // Ten to nine is the step that loses a digit: the tens pane must vanish and the ones pane must
    // change from 0 to 9. The DOWN further on takes the point back and checks the way up from 9 to
    // 10.
    key("UP_ARROW");
    EXPECT_EQ(m_window->getRemainingPoints(), 9);
    EXPECT_FALSE(tens->isVisible()) << "no leading zero";
    EXPECT_TRUE(showsTexture(layout, "grw_pt_num_0", "grw_num_9"));
    key("DOWN_ARROW");
    EXPECT_EQ(m_window->getRemainingPoints(), 10);
    EXPECT_TRUE(tens->isVisible());
}

TEST_F(GrowthWindowTest, CrossingTenPlaysTheNumberAnimationsBothWays) {
    joinMembers({0});
    // The levels run 9, 10, 11, 10, 9 in this test. Just the first and the last step change the
    // number of digits, and those are the two that play an animation.
    setMember(0, {9, 1, 1, 1}, 2);
    ASSERT_NE(openWindow(), nullptr);
    key("UP_ARROW");
    EXPECT_EQ(m_window->getCurrentLevels()[0], 10);
    EXPECT_TRUE(animPlays("Tag_grow_pt_atk_up_num"));
    EXPECT_FALSE(animPlays("Tag_grow_pt_atk_down_num"));
    // Lets the up animation end. Otherwise the check after the next key could not tell a newly
    // started animation from the one still running.
    for (int i = 0; i < 30; ++i)
        pump();
    key("UP_ARROW");
    EXPECT_FALSE(animPlays("Tag_grow_pt_atk_up_num")) << "10 to 11 crosses nothing";
    // The first DOWN goes from 11 to 10 and crosses nothing; the second goes from 10 to 9 and
    // starts the down animation.
    key("DOWN_ARROW");
    key("DOWN_ARROW");
    EXPECT_EQ(m_window->getCurrentLevels()[0], 9);
    EXPECT_TRUE(animPlays("Tag_grow_pt_atk_down_num"));
}

TEST_F(GrowthWindowTest, NoKeepsTheAllotmentAndYesWritesTheLevelsBack) {
    joinMembers({0});
    setMember(0, {1, 1, 1, 1}, 3);
    const int32_t levelBefore = member(0).getLevel();
    ASSERT_NE(openWindow(), nullptr);
    // One point goes to attack and one to defence, which leaves one of the three.
    key("UP_ARROW");
    key("RIGHT_ARROW");
    key("UP_ARROW");
    key("ENTER");
    ASSERT_EQ(m_window->getMode(), Window::kModeConfirmLearning);
    answer(false);
    ASSERT_TRUE(runTo(Window::kModeAllot));
    EXPECT_EQ(m_window->getAllotted(0), 1);
    EXPECT_EQ(m_window->getAllotted(1), 1);
    EXPECT_EQ(savedLevels(0), (GrowthLevels{1, 1, 1, 1}));

    // ENTER goes straight back to the question with no new allotting, which works because the no
    // above kept both points in place.
    key("ENTER");
    answer(true);
    ASSERT_TRUE(runTo(Window::kModeLevelUp));
    // The levels are already written when the level-up presentation starts, so the save does not
    // depend on the player closing it. Two points spent raise the member's level by two.
    EXPECT_EQ(savedLevels(0), (GrowthLevels{2, 2, 1, 1}));
    EXPECT_EQ(member(0).getGrowthPoints(), 1);
    EXPECT_EQ(member(0).getLevel(), levelBefore + 2);
    // After the write the stored levels catch up with the current ones. Nothing differs any more,
    // so the digits, the points and the graph numbers lose their tint.
    EXPECT_EQ(m_window->getStoredLevels(), m_window->getCurrentLevels());
    for (const char* pane : {"Tex_pt_num_0_atk", "Tex_pt_num_0_def", "grw_pt_num_0", "Tex_graph_num_0_atk"})
        EXPECT_EQ(colourOf(pane), Window::kUnchangedColour) << pane;
    ASSERT_NE(m_window->getLevelUp(), nullptr);
    // The presentation runs on its own up to its waiting phase, and the assertion after the loop
    // makes sure it got there before the key that closes it is sent.
    for (int i = 0; i < 120 && m_window->getLevelUp()->getPhase() != GrowthLevelUpPanel::kWaiting; ++i)
        pump();
    ASSERT_EQ(m_window->getLevelUp()->getPhase(), GrowthLevelUpPanel::kWaiting);
    key("ENTER");  // CIRCLE closes the presentation
    ASSERT_TRUE(runTo(Window::kModeAllot));
    EXPECT_EQ(m_window->getLevelUp(), nullptr);
    EXPECT_EQ(m_window->getAllotted(0), 0);
    EXPECT_EQ(m_window->getAllotted(1), 0);
    // The spent points are now part of the stored levels, so the cursor has to return to amount 0.
    // Staying on row 1 would read as a fresh allotment of the last point.
    EXPECT_EQ(m_window->getPad()->getRow(), 0);
    EXPECT_EQ(m_window->getRemainingPoints(), 1);
    EXPECT_FALSE(PlatformAchievement::isMarked(Window::kAllLevel50Achievement));
}

TEST_F(GrowthWindowTest, CancelAsksOnlyWithAnAllotmentAndNoKeepsIt) {
    joinMembers({0});
    setMember(0, {1, 1, 1, 1}, 0);
    ASSERT_NE(openWindow(), nullptr);
    // With no points the column has the single row 0, so UP has nowhere to go and there is nothing
    // to confirm or to discard.
    key("UP_ARROW");
    EXPECT_EQ(m_window->getAllotted(0), 0) << "no points: no amount";
    key("ENTER");
    EXPECT_EQ(m_window->getMode(), Window::kModeAllot) << "decide is off";
    key("ESC");
    EXPECT_EQ(m_window->getMode(), Window::kModeClose) << "nothing allotted: no question";
    // Closing takes some frames. The registry then drops the window, and pump turns that into a
    // null m_window.
    for (int i = 0; i < 120 && m_window != nullptr; ++i)
        pump();
    EXPECT_EQ(m_window, nullptr) << "the window finished and was deleted";

    setMember(0, {1, 1, 1, 1}, 2);
    ASSERT_NE(openWindow(), nullptr);
    key("UP_ARROW");
    key("ESC");
    ASSERT_EQ(m_window->getMode(), Window::kModeConfirmDiscard);
    answer(false);
    ASSERT_TRUE(runTo(Window::kModeAllot));
    EXPECT_EQ(m_window->getAllotted(0), 1);
    // The allotment survived the no, so ESC raises the discard question again without another UP.
    key("ESC");
    answer(true);
    // The window may pass through its close mode and be deleted within the frames that answer and
    // runTo use up, so several outcomes count as closed. The null test has to stand before
    // isExiting, which needs a live window.
    EXPECT_TRUE(runTo(Window::kModeClose) || m_window == nullptr || m_window->isExiting());
    EXPECT_EQ(savedLevels(0), (GrowthLevels{1, 1, 1, 1})) << "a dropped allotment is never written";
    EXPECT_EQ(member(0).getGrowthPoints(), 2);
}

TEST_F(GrowthWindowTest, ShouldersSwitchAndWrapMembersOnlyWhenThereAreTwo) {
    joinMembers({0});
    setMember(0, {1, 1, 1, 1}, 2);
    ASSERT_NE(openWindow(), nullptr);
    EXPECT_EQ(m_window->getMemberCount(), 1);
    // E steps to the next member and Q to the one before. With a single member there is nowhere to
    // go, so the window stays in its allotting mode.
    key("E");
    EXPECT_EQ(m_window->getMode(), Window::kModeAllot);

    joinMembers({0, 1});
    setMember(1, {2, 1, 1, 1}, 0);
    ASSERT_NE(openWindow(), nullptr);
    key("UP_ARROW");
    EXPECT_EQ(m_window->getAllotted(0), 1);
    // Switching asks no question even with a point allotted; the point is simply dropped, and the
    // saved levels checked at the end show that it was never written.
    key("E");
    ASSERT_TRUE(runTo(Window::kModeAllot));
    EXPECT_EQ(m_window->getMemberIndex(), 1);
    EXPECT_EQ(m_window->getMemberSlot(), 1);
    EXPECT_EQ(m_window->getAllotted(0), 0) << "a switch drops the allotment";
    // These figures are the second member's own: no points and attack at 2, as set above. Values
    // left over from the first member would show up here.
    EXPECT_EQ(m_window->getRemainingPoints(), 0);
    EXPECT_EQ(m_window->getCurrentLevels()[0], 2);
    key("E");
    ASSERT_TRUE(runTo(Window::kModeAllot));
    EXPECT_EQ(m_window->getMemberIndex(), 0) << "past the last member: the first";
    key("Q");
    ASSERT_TRUE(runTo(Window::kModeAllot));
    EXPECT_EQ(m_window->getMemberIndex(), 1) << "before the first: the last";
    EXPECT_EQ(savedLevels(0), (GrowthLevels{1, 1, 1, 1}));
}

TEST_F(GrowthWindowTest, TheAchievementNeedsThreeMembersAtFiftyAfterAConfirmation) {
    joinMembers({0, 1, 2});
    // Each level above the starting ones raises the member's level by one.
    for (int32_t slot = 0; slot < 3; ++slot) {
        GrowthLevels levels{};
        // A negative starting value counts as 0, so the gains added below start from a valid
        // level.
        for (int32_t stat = 0; stat < 4; ++stat)
            levels[size_t(stat)] = std::max(PartyDataManager::getStartDistributionValue(slot, stat), 0);
        // Slot 0 gains 19 + 29 = 48 levels, which takes it from level 1 to 49; the others gain 49
        // and reach 50. Slot 0's gains are split over two stats so that attack stays well below 30
        // and the window can still add a point to it. The other two are never shown, so their high
        // attack doesn't matter.
        levels[0] += slot == 0 ? 48 - 29 : 49;
        levels[1] += slot == 0 ? 29 : 0;
        // Slot 0 gets the one point it needs to go from 49 to 50.
        setMember(slot, levels, slot == 0 ? 1 : 0);
    }
    // Checks the setup itself, so that a change in the demo party's starting levels fails here and
    // not as a puzzling achievement result.
    ASSERT_EQ(member(1).getLevel(), 50);
    ASSERT_EQ(member(0).getLevel(), 49);
    EXPECT_FALSE(PlatformAchievement::isMarked(Window::kAllLevel50Achievement));
    ASSERT_NE(openWindow(), nullptr);
    ASSERT_EQ(m_window->getMemberSlot(), 0);
    key("UP_ARROW");
    // The allotted point would bring the third member to 50, but the mark depends on the saved
    // levels.
    EXPECT_FALSE(PlatformAchievement::isMarked(Window::kAllLevel50Achievement)) << "not before a confirmation";
    key("ENTER");
    answer(true);
    ASSERT_TRUE(runTo(Window::kModeLevelUp));
    EXPECT_EQ(member(0).getLevel(), 50);
    // The mark is set along with the write-back and does not wait for the presentation to end.
    EXPECT_TRUE(PlatformAchievement::isMarked(Window::kAllLevel50Achievement));
}

TEST_F(GrowthWindowTest, NoMemberFinishesAtOnceAndAnUnlistedNumberOpensOnTheFirst) {
    // Nobody has joined yet. The return value is ignored because the check is on m_window, which
    // pump clears when the window finishes.
    openWindow();
    EXPECT_EQ(m_window, nullptr) << "without members the window finishes at its first pass";

    joinMembers({1, 2});
    // Opened by hand instead of through openWindow, because the member choice has to be right on
    // creation, before a frame has run.
    m_registry = std::make_unique<MainMenuWindowRegistry>(nullptr);
    m_window = m_registry->getGrowth();  // the background shows number 0, which is not listed
    ASSERT_NE(m_window, nullptr);
    EXPECT_EQ(m_window->getMemberIndex(), 0);
    // The index counts positions in the list of joined members and the slot is the party number.
    // With members 1 and 2 joined, index 0 is slot 1.
    EXPECT_EQ(m_window->getMemberSlot(), 1);
}

TEST_F(GrowthWindowTest, ThePreviewLeavesThePartyRecordUntouched) {
    joinMembers({0});
    setMember(0, {1, 1, 1, 1}, 4);
    // A reference to the live record, so the reads at the end of the test see any change the
    // preview made. The parameters are copied into a vector first to have something to compare
    // with.
    const PartyMember& record = member(0);
    std::vector<int32_t> before;
    for (int32_t i = 0; i < PartyMember::kParamCount; ++i)
        before.push_back(record.getParam(i));
    const int32_t levelBefore = record.getLevel();
    ASSERT_NE(openWindow(), nullptr);
    ambrix::AXLayout* layout = m_window->getLayout();
    EXPECT_FALSE(visible(layout, "Num_grw_stt_b_lv")) << "nothing allotted: no after column";
    EXPECT_FALSE(visible(layout, "grw_stt_txt_arw"));
    key("UP_ARROW");
    key("UP_ARROW");
    EXPECT_TRUE(visible(layout, "Num_grw_stt_b_lv"));
    // The after column shows the level the allotment would give, while the neighbouring pane keeps
    // the present one.
    EXPECT_EQ(textOf(layout, "Num_grw_stt_b_lv"), std::to_string(levelBefore + 2));
    EXPECT_EQ(textOf(layout, "Num_grw_stt_bk_lv"), std::to_string(levelBefore));
    int32_t figures[PartyMember::kPreviewFigures];
    // The same levels the two key presses gave: attack 1 + 2 = 3. Asking the record directly
    // yields the figures the screen is expected to show.
    const GrowthLevels preview{3, 1, 1, 1};
    EXPECT_EQ(record.previewGrowth(preview.data(), figures), levelBefore + 2);
    // The pane shows the gain and not the new total. Zero and above get a plus sign, so no gain
    // reads +0, while a negative number brings its own minus. A figure of 120 over a present 100
    // would read +20.
    EXPECT_EQ(textOf(layout, "Num_grw_stt_b_hp"),
              (figures[0] - before[59] >= 0 ? "+" : "") + std::to_string(figures[0] - before[59]));
    for (int32_t i = 0; i < PartyMember::kParamCount; ++i)
        EXPECT_EQ(record.getParam(i), before[size_t(i)]) << "parameter " << i;
    EXPECT_EQ(record.getLevel(), levelBefore);
    EXPECT_EQ(savedLevels(0), (GrowthLevels{1, 1, 1, 1}));
}

TEST_F(GrowthWindowTest, TheListsCollectLevelSkillsFirstAndTheGrowthEntriesByTheirRules) {
    joinMembers({0});
    setMember(0, {1, 1, 1, 1}, 10);
    ASSERT_NE(openWindow(), nullptr);
    GrowthSkillPanel* panel = m_window->getSkillPanel();
    ASSERT_NE(panel, nullptr);
    MainMenuWinGrowthLearnSkill* learn = panel->getLearnView();
    MainMenuWinGrowthGetSkill* get = panel->getGetView();
    // The demo rows: attack 3, defence 3 (after the first), support 4, technic 4, attack 6 with
    // defence 5, support and technic 6 (after the third).
    EXPECT_EQ(learn->getCount(), 0) << "nothing allotted teaches nothing";
    // Six entries less the two that wait for another entry make four.
    EXPECT_EQ(get->getCount(), 4) << "the second and sixth wait for entries these levels do not reach";
    // -1 is the answer for no skill.
    EXPECT_EQ(panel->currentSkill(), -1) << "browsing answers nothing while the learn view shows";
    for (int i = 0; i < 2; ++i)
        key("UP_ARROW");
    EXPECT_EQ(learn->getCount(), 1) << "attack 3 teaches the first entry";
    // Level skills take the first places in the list, so the first growth entry sits at the index
    // equal to their number.
    const GrowthSkillEntry* first = learn->entryAt(int32_t(learn->getLevelSkills().size()));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->requirements[0], 3);
    EXPECT_EQ(learn->skillAt(learn->getCount() + 4), first->skill) << "an index past the end takes the last entry";
    // The two ends differ: an index past the end falls back to the last entry, while a negative
    // one gives no skill.
    EXPECT_EQ(learn->skillAt(-1), -1);
    key("ENTER");
    answer(true);
    ASSERT_TRUE(runTo(Window::kModeLevelUp));
    for (int i = 0; i < 120 && m_window->getLevelUp()->getPhase() != GrowthLevelUpPanel::kWaiting; ++i)
        pump();
    EXPECT_EQ(m_window->getLevelUp()->getResultList()->getCount(), 1);
    key("ENTER");
    ASSERT_TRUE(runTo(Window::kModeAllot));
    // Four again, but not the same four: one entry was learned and left, and the one that waited
    // for it came in.
    EXPECT_EQ(get->getCount(), 4) << "the learned first entry leaves, the second it unlocks joins";
    // The demo entries use consecutive skills, so the newly listed second entry is the first one's
    // skill plus one. It takes the top place.
    EXPECT_EQ(get->skillAt(0), first->skill + 1);
    EXPECT_EQ(learn->getCount(), 0);
}

TEST_F(GrowthWindowTest, BrowsingTheGetViewMovesItsCursorAndWrapsBackToTheTop) {
    joinMembers({0});
    setMember(0, {1, 1, 1, 1}, 10);
    ASSERT_NE(openWindow(), nullptr);
    key("TAB");  // TRIANGLE: nothing while the learn view shows
    EXPECT_EQ(m_window->getMode(), Window::kModeAllot);
    key("SPACE");  // SQUARE: the get view
    EXPECT_TRUE(m_window->isSkillViewShown());
    // Gives the change of view time to finish before the browse key is sent.
    for (int i = 0; i < 30; ++i)
        pump();
    key("TAB");
    ASSERT_TRUE(runTo(Window::kModeBrowse));
    MainMenuWinGrowthGetSkill* get = m_window->getSkillPanel()->getGetView();
    ASSERT_EQ(get->getEntryCount(), 4);
    EXPECT_FALSE(get->isScrollEnabled()) << "the stick does not scroll while browsing";
    // The detail window exists during browsing and is gone again after ESC, so its pointer must
    // not be kept across the mode change.
    ASSERT_NE(m_window->getSkillDetail(), nullptr);
    key("DOWN_ARROW");
    EXPECT_EQ(get->getCursor(), 1);
    EXPECT_EQ(m_window->getSkillPanel()->currentSkill(), get->skillAt(1));
    // From entry 1 the three presses go to 2, to 3 and round to 0.
    for (int i = 0; i < 3; ++i)
        key("DOWN_ARROW");
    EXPECT_EQ(get->getCursor(), 0) << "past the last entry: the first";
    EXPECT_EQ(get->getTopIndex(), 0);
    key("ESC");
    ASSERT_TRUE(runTo(Window::kModeAllot));
    EXPECT_EQ(m_window->getSkillDetail(), nullptr);
    EXPECT_TRUE(get->isScrollEnabled());
}

// ---- the skill lists on their own ----

// A skill panel over chosen growth entries of party slot 0 (on the demo skill table's skills 32
// up), with a text for the stick's scroll caption. The lists' rows are copies of the row layout,
// which the layout system makes with a graphics device.
class GrowthSkillListTest : public menuscreen::MenuScreenTest {
protected:
    static constexpr int32_t kScrollCaption = 0x400067;
    static constexpr int32_t kFirstSkill = 32;

    void SetUp() override {
        MenuScreenTest::SetUp();
        FolderTableSink sink(m_folder, {"Saves_EN"});
        // The tables are written into the test folder first, because loadAll reads them from
        // there.
        ASSERT_TRUE(writeDemoSkillTable(sink));
        ASSERT_TRUE(SkillData::getInstance()->loadAll());
        ASSERT_TRUE(sink.addTable(TextDataXml::kTextFile,
                                  "<root><t String_No='" + std::to_string(kScrollCaption) + "' Text='scroll'/></root>",
                                  false));
        ASSERT_TRUE(TextDataXml::getInstance()->loadAll());
        std::vector<int32_t> base;
        PartyDataManager::getStartDistribution(0, base);
        // The copy below fills a fixed array and trusts the source's length, so a different number
        // of stats has to stop the test here.
        ASSERT_EQ(base.size(), m_base.size());
        std::copy(base.begin(), base.end(), m_base.begin());
        joinMembers({0});
        PartyMember& member = *UserDataParty::getMember(0);
        // The member is put on its starting levels, so the record agrees with the saved levels
        // that openGetView hands to the panel.
        for (int32_t stat = 0; stat < kGrowthStatCount; ++stat)
            member.setDistribution(m_base[size_t(stat)], stat);
        m_growthLayout = mainmenu::loadLayout("29_growth");
    }
    void TearDown() override {
        // The panel works on the growth layout, so it goes before the layout is deleted.
        m_panel.reset();
        ambrix::deleteLayout(m_growthLayout);
        TextDataXml::releaseInstance();
        MenuScreenTest::TearDown();
    }

    // One entry per requirement set (-1: none), skill kFirstSkill + k for entry k.
    static void setEntries(const std::vector<GrowthLevels>& requirements) {
        std::vector<GrowthSkillTableRow> rows;
        // Requirements are written in stat order, and an entry's skill number gives away its
        // place: entry 2 teaches skill 34. Each call replaces the entries set before, so a test
        // can go through several tables.
        for (size_t k = 0; k < requirements.size(); ++k) {
            GrowthSkillTableRow row;
            row.learnChara = demoTagName(TagGroup::Chara, 0);
            row.skill = demoTagName(TagGroup::Skill, kFirstSkill + int32_t(k));
            std::copy(requirements[k].begin(), requirements[k].end(), row.requirements.begin());
            rows.push_back(row);
        }
        const std::string text = growthSkillTableXml(rows).text();
        ASSERT_TRUE(GrowthSkillXml::getInstance()->convertText(0, text.data(), text.size()));
    }
    // Adds gains to the starting levels, which keeps the tests independent of what the demo
    // party's starting levels are.
    GrowthLevels above(const GrowthLevels& gains) const {
        GrowthLevels levels = m_base;
        for (size_t stat = 0; stat < levels.size(); ++stat)
            levels[stat] += gains[stat];
        return levels;
    }
    // A panel showing the get view for the allotment, its rows' in animations played out.
    MainMenuWinGrowthGetSkill* openGetView(const GrowthLevels& current) {
        m_panel = std::make_unique<GrowthSkillPanel>(m_growthLayout);
        // The saved and the current levels go in before the list is reset, because which entries
        // it shows, and how, depends on both.
        m_panel->setValues(0, m_base, current);
        m_panel->resetGetView();
        m_panel->switchView(true);
        for (int i = 0; i < 30; ++i)
            m_panel->animate(kDt);
        return m_panel->getGetView();
    }
    // The row is a place in the visible window, not an entry number; after scrolling, row 0 shows
    // a later entry.
    static ambrix::AXLayout* rowOf(const MainMenuWinGrowthSkill* view, int32_t row) {
        return view->getList()->getItemLayout(row);
    }
    static uint32_t textColour(const ambrix::AXLayout* row, const char* pane) {
        // A missing row, pane or text record ends in colour 0, so a wrong pane name shows up as a
        // failed comparison and not as a crash.
        vxgl::scl::CTextBoxPane* box =
            vxgl::scl::asTextBoxPane(row != nullptr ? row->findPane(pane) : nullptr);
        return box != nullptr && box->getTextAttributesRecord(0) != nullptr ? box->getTextAttributesRecord(0)->colours[0]
                                                                               : 0;
    }
    static std::string stickCaption() {
        // The caption can be null when none is set. Building a std::string from null is undefined,
        // so it becomes an empty string here.
        const char* caption = ambrix::getStickCaption(0);
        return caption != nullptr ? caption : "";
    }

    GrowthLevels m_base{};
    ambrix::AXLayout* m_growthLayout = nullptr;
    std::unique_ptr<GrowthSkillPanel> m_panel;
};

TEST_F(GrowthSkillListTest, LevelSkillsComeFirstWithDashesAndAShortStatIsRedWithoutTheGetMark) {
    // The requirements are given relative to the saved levels, and the allotment adds 2 to each
    // stat. The first entry asks for exactly 2 more and is met; the second asks for 3 more defence
    // and stays one short; the third needs 2 more in both support and technic and gets them; the
    // last asks for no more than is already saved.
    const GrowthLevels& b = m_base;
    // Met, one defence level short, met on two stats, met by the saved levels already.
    setEntries({{b[0] + 2, -1, -1, -1}, {-1, b[1] + 3, -1, -1}, {-1, -1, b[2] + 2, b[3] + 2}, {b[0], -1, -1, -1}});
    // Eight levels more pass level 7, where member 0's level table teaches its skill 1.
    MainMenuWinGrowthGetSkill* get = openGetView(above({2, 2, 2, 2}));
    MainMenuWinGrowthLearnSkill* learn = m_panel->getLearnView();
    // One level skill plus the first and third entries.
    ASSERT_EQ(learn->getCount(), 3);
    EXPECT_EQ(learn->skillAt(0), 1);
    EXPECT_EQ(learn->skillAt(1), kFirstSkill);
    EXPECT_EQ(learn->skillAt(2), kFirstSkill + 2) << "the short entry is not taught";
    // The level skill plus the three entries not yet learned. Unlike the learn view, this one also
    // keeps the entry that is still short.
    ASSERT_EQ(get->getCount(), 4) << "the entry the saved levels meet is learned: listed nowhere";
    EXPECT_EQ(get->skillAt(2), kFirstSkill + 1);
    EXPECT_EQ(get->getList()->getItemCount(), 4);

    for (int32_t stat = 0; stat < kGrowthStatCount; ++stat) {
        // Builds the box name for the stat, such as Num_grw_point_02_00 for stat 2.
        const std::string box = "Num_grw_point_0" + std::to_string(stat) + "_00";
        EXPECT_EQ(textOf(rowOf(get, 0), box.c_str()), "-") << stat;
        EXPECT_EQ(textColour(rowOf(get, 0), box.c_str()), growthmenu::kPlainColour) << stat;
    }
    EXPECT_TRUE(visible(rowOf(get, 0), "grw_icon_get_00")) << "a level skill always carries the mark";
    EXPECT_EQ(textOf(rowOf(get, 1), "Num_grw_point_00_00"), std::to_string(b[0] + 2));
    EXPECT_EQ(textColour(rowOf(get, 1), "Num_grw_point_00_00"), growthmenu::kPlainColour);
    for (const char* none : {"Num_grw_point_01_00", "Num_grw_point_02_00", "Num_grw_point_03_00"})
        EXPECT_EQ(textOf(rowOf(get, 1), none), "-") << none << ": a stat the entry does not ask for";
    EXPECT_TRUE(visible(rowOf(get, 1), "grw_icon_get_00"));
    EXPECT_EQ(textOf(rowOf(get, 2), "Num_grw_point_01_00"), std::to_string(b[1] + 3));
    EXPECT_EQ(textColour(rowOf(get, 2), "Num_grw_point_01_00"), growthmenu::kShortColour);
    // Red marks just the stat that falls short. A box with a dash asks for nothing and stays
    // plain, even in a row that is not met.
    EXPECT_EQ(textColour(rowOf(get, 2), "Num_grw_point_00_00"), growthmenu::kPlainColour);
    EXPECT_FALSE(visible(rowOf(get, 2), "grw_icon_get_00"));
}

TEST_F(GrowthSkillListTest, TheStickCaptionShowsWhileTheListHoldsMoreEntriesThanItsFiveRows) {
    // The list area shows five rows and keeps one slot more for the row scrolling in.
    for (const auto& [entries, caption] : std::vector<std::pair<int, std::string>>{{5, ""}, {6, "scroll"}, {7, "scroll"}}) {
        std::vector<GrowthLevels> requirements;
        // Ten levels and more above the saved attack is out of reach here, so no entry counts as
        // learned and the list holds exactly as many as were set.
        for (int k = 0; k < entries; ++k)
            requirements.push_back({m_base[0] + 10 + k, -1, -1, -1});
        setEntries(requirements);
        MainMenuWinGrowthGetSkill* get = openGetView(m_base);
        ASSERT_EQ(get->getCount(), entries);
        // Each frame starts with no caption: the frame's own queries set them.
        ambrix::clearInputCaptions();
        m_panel->stickScroll(kDt);
        EXPECT_EQ(stickCaption(), caption) << entries << " entries";
    }
}

TEST_F(GrowthSkillListTest, BrowsingSevenEntriesScrollsTheFiveRowWindowAndWrapsBackToTheTop) {
    std::vector<GrowthLevels> requirements;
    for (int k = 0; k < 7; ++k)
        requirements.push_back({m_base[0] + 10 + k, -1, -1, -1});
    setEntries(requirements);
    MainMenuWinGrowthGetSkill* get = openGetView(m_base);
    // Row r shows entry e when its attack box holds entry e's requirement.
    const auto shows = [&](int32_t row, int32_t entry) {
        return textOf(rowOf(get, row), "Num_grw_point_00_00") == std::to_string(m_base[0] + 10 + entry);
    };
    m_panel->beginBrowse();
    ASSERT_EQ(m_panel->entryCount(), 7);
    EXPECT_TRUE(playing(rowOf(get, 0), "Tag_cursor_in"));
    // A move onto the row the cursor is on restarts its highlight and takes none away.
    m_panel->setBrowseCursor(0);
    EXPECT_TRUE(playing(rowOf(get, 0), "Tag_cursor_in"));
    EXPECT_FALSE(playing(rowOf(get, 0), "Tag_cursor_out"));
    // Entries 1 to 4 are still inside the first five rows, so the cursor moves and the window
    // stays.
    for (int32_t entry = 1; entry <= 4; ++entry)
        m_panel->setBrowseCursor(entry);
    EXPECT_EQ(get->getTopIndex(), 0);
    m_panel->setBrowseCursor(5);
    // The window moves just far enough to bring the cursor's entry into its last row: 5 - 4 = 1,
    // so it shows entries 1 to 5. The next move gives 6 - 4 = 2.
    EXPECT_EQ(get->getTopIndex(), 1);
    EXPECT_EQ(get->getBottomIndex(), 5);
    EXPECT_TRUE(shows(0, 1));
    EXPECT_TRUE(shows(4, 5));
    m_panel->setBrowseCursor(6);
    EXPECT_EQ(get->getTopIndex(), 2);
    EXPECT_TRUE(shows(4, 6));
    EXPECT_EQ(m_panel->currentSkill(), kFirstSkill + 6);

    m_panel->setBrowseCursor(0);
    EXPECT_EQ(get->getCursor(), 0);
    EXPECT_EQ(get->getTopIndex(), 0) << "past the last entry the window jumps back to the top";
    EXPECT_EQ(get->getBottomIndex(), 4);
    EXPECT_TRUE(shows(0, 0));
    EXPECT_TRUE(shows(4, 4));
    EXPECT_TRUE(playing(rowOf(get, 0), "Tag_cursor_in"));
    // The cursor left entry 6, which was in row 4. The jump has already given that row to entry 4,
    // and the out animation plays on the row all the same.
    EXPECT_TRUE(playing(rowOf(get, 4), "Tag_cursor_out")) << "the old row is the window's last";

    m_panel->endBrowse();
    // Ending the browse takes the highlight off the cursor's row and gives the list back to the
    // stick.
    EXPECT_TRUE(playing(rowOf(get, 0), "Tag_cursor_out"));
    EXPECT_TRUE(get->isScrollEnabled());
    // A second browse plays the cursor animators the first one made (the rows' only ones).
    m_panel->beginBrowse();
    EXPECT_TRUE(playing(rowOf(get, 0), "Tag_cursor_in"));
    EXPECT_FALSE(playing(rowOf(get, 0), "Tag_cursor_out"));
}

// ---- through the menu ----

class GrowthFlowTest : public GrowthWindowTest {
protected:
    MainMenuStateGrowth* openGrowth() {
        release({"STATUS"}, {"GROWTH"});
        auto* status = openScreen<MainMenuStateStatus>(2);
        if (status == nullptr)
            return nullptr;
        // Lets the status screen finish opening before it is sent a key.
        steps(90);
        press("ENTER");
        // The cast gives null when ENTER led to another state or to none, and the caller's
        // assertion catches that.
        return dynamic_cast<MainMenuStateGrowth*>(topState());
    }
    // Looks the window up in the menu's own registry on each call, since the menu may delete it
    // between frames. m_window and m_registry stay unused in these tests, so keys go through press
    // and steps, not through key and pump.
    MainMenuWinGrowth* window() {
        return static_cast<MainMenuWinGrowth*>(windows().getWindow(MainMenuWindowRegistry::kSlotGrowth));
    }
};

TEST_F(GrowthFlowTest, TheStatusScreenOpensTheGrowthScreenAndAConfirmationIsSaved) {
    joinMembers({0, 1});
    setMember(0, {1, 1, 1, 1}, 2);
    auto* state = openGrowth();
    ASSERT_NE(state, nullptr);
    MainMenuWinStatusBackGround* background = windows().getStatusBackGround();
    EXPECT_EQ(background->getStage(), 1);
    for (int i = 0; i < 120 && window()->getMode() != Window::kModeAllot; ++i)
        steps(1);
    ASSERT_EQ(window()->getMode(), Window::kModeAllot);
    steps(2);
    press("UP_ARROW");
    press("ENTER");
    // Time for the learning question to open and settle; UP then moves from no to yes.
    steps(30);
    press("UP_ARROW");
    press("ENTER");
    for (int i = 0; i < 120 && window()->getMode() != Window::kModeLevelUp; ++i)
        steps(1);
    EXPECT_EQ(savedLevels(0)[0], 2);
    EXPECT_EQ(member(0).getGrowthPoints(), 1);
    // The run's record of the confirmation: once, party slot 0, the level it gave, one point left.
    EXPECT_EQ(MainMenuRunLog::growth().confirmations, 1);
    EXPECT_EQ(MainMenuRunLog::growth().slot, 0);
    EXPECT_EQ(MainMenuRunLog::growth().level, member(0).getLevel());
    EXPECT_EQ(MainMenuRunLog::growth().pointsLeft, 1);
    // The null test lets the loop end if the presentation is already gone, and it has to come
    // before getPhase.
    for (int i = 0; i < 120 && window()->getLevelUp() != nullptr &&
                    window()->getLevelUp()->getPhase() != GrowthLevelUpPanel::kWaiting;
         ++i)
        steps(1);
    press("ENTER");
    for (int i = 0; i < 120 && window()->getMode() != Window::kModeAllot; ++i)
        steps(1);
    steps(2);
    press("ESC");
    steps(120);
    // Compares the address only, because the growth state may have been deleted by now.
    EXPECT_NE(topState(), state);
    EXPECT_FALSE(windows().hasWindow(MainMenuWindowRegistry::kSlotGrowth));
    // The background is shared with the status screen and outlives the growth screen. Its stage
    // was 1 while growth was open and must return to 0 for the status screen.
    EXPECT_EQ(background->getStage(), 0);
    // The log keeps the 2 points the screen was opened with, not the 1 left after the
    // confirmation. The status screen is still open at this moment, so the log can't yet say that
    // everything closed.
    EXPECT_EQ(MainMenuRunLog::describeScreens(), "status, growth (2 points) opened, not all closed");
    press("ESC");
    steps(60);
    press("ESC");
    EXPECT_GT(runUntilClosed(), 0);
    EXPECT_EQ(MainMenuRunLog::describeScreens(), "status, growth (2 points) opened and closed");
}

} // namespace
