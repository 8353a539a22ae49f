// The mission screen: new stamps and seen marks as the cursor passes and the screen closes, the
// completed tab, row icons from the icon bits, the arrows of a long list, the capped point total,
// and the screen driven through the menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuDataTables.h"
#include "MenuScreenFixture.h"
#include "ambrix/layout/AXLayoutList.h"
#include "data/items/BonusData.h"
#include "data/story/MissionXml.h"
#include "data/text/PadConStrID.h"
#include "menu/mainmenu/MainMenuStateMission.h"
#include "menu/mainmenu/MainMenuWinMission.h"
#include "menu/mission/MissionInfoPanel.h"
#include "event/chara/CharaDataTable.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataMission.h"

namespace {

// A mission table of the given icon masks (mission n has 10 + n points) and the missions' states.
void setMissions(const std::vector<int>& iconMasks, const std::vector<std::pair<int32_t, int32_t>>& states) {
    std::vector<MissionTableRow> rows(iconMasks.size());
    for (size_t n = 0; n < rows.size(); ++n) {
        rows[n].iconMask = iconMasks[n];
        // Points differ per mission, so a points text tells which mission a row shows: "14" can
        // only be mission 4.
        rows[n].points = 10 + int(n);
    }
    const std::string text = missionTableXml(rows).text();
    // A failed ASSERT here returns from this helper alone. The calling test goes on, already
    // marked as failed, without the states below having been set.
    ASSERT_TRUE(MissionXml::getInstance()->parseMissions(text.data(), text.size()));
    // Clearing comes before the listed states are applied, so missions a test does not name keep
    // the reset state and nothing carries over from an earlier setup.
    UserDataMission::reset();
    for (const auto& [mission, state] : states)
        UserDataMission::setState(mission, state);
}

// The cleanup is written once over a template base, because the directly driven fixture and the
// menu-driven one derive from different fixtures but touch the same global tables.
template <class Base> class MissionTestBase : public Base {
protected:
    void TearDown() override {
        MissionXml::release();
        UserDataMission::reset();
        // Completing a mission makes the goals; the panel reads their table, the bonuses and the
        // character table.
        AchievementManager::release();
        AchievementXml::release();
        BonusData::releaseInstance();
        CharaDataTable::destroy();
        // The base fixture is torn down last, after the mission, goal, bonus and character tables
        // have been dropped.
        Base::TearDown();
    }
};

class MissionScreenTest : public MissionTestBase<menuscreen::MenuScreenTest> {
protected:
    // One input pass of the list with the key held, then one with it released.
    void move(MainMenuWinMissionList& list, const char* key) {
        // The pass with no key held ends the press, so two move() calls in a row count as two
        // presses instead of one long hold.
        holdKeys({key});
        list.handleInput(kDt);
        holdKeys({});
        list.handleInput(kDt);
    }
    // The number r counts the slots on screen from the top, not the missions. After scrolling to
    // top 2, row 4 shows the list's entry 6.
    static ambrix::AXLayout* row(const MainMenuWinMissionList& list, int32_t r) {
        return list.getRows()->getItemLayout(r);
    }
    // The row layout carries the stamp twice, with the suffixes 0 and 1, and a row counts as
    // stamped when both copies show.
    static bool stamped(const MainMenuWinMissionList& list, int32_t r) {
        return visible(row(list, r), "msn_stmp_new0") && visible(row(list, r), "msn_stmp_new1");
    }
};

class MissionFlowTest : public MissionTestBase<menuscreen::MenuFlowTest> {};

} // namespace

TEST_F(MissionScreenTest, NewStampsHideAsTheCursorPassesAndTheCursorMissionIsSeenOnClose) {
    // State 1 is new, 2 is seen and 3 is completed. Missions 2, 4 and 6 therefore fill the first
    // tab, while 8 belongs to the other tab and 9, at state 0, is not listed.
    setMissions(std::vector<int>(10, 0), {{2, 1}, {4, 1}, {6, 1}, {8, 3}, {9, 0}});
    MainMenuWindowRegistry registry(nullptr);
    MainMenuWinMissionList* list = registry.getMissionList();
    ASSERT_NE(list, nullptr);
    // The check of row 3 further down needs a slot beyond the three listed missions, so the slot
    // count is settled first.
    ASSERT_GE(list->getRows()->getSlotCount(), MainMenuWinMissionList::kPageRows);
    list->open();
    EXPECT_EQ(list->getMissions(), (std::vector<int32_t>{2, 4, 6}));
    for (int32_t r = 0; r < 3; ++r)
        EXPECT_TRUE(stamped(*list, r)) << r;
    EXPECT_FALSE(row(*list, 3)->getPane(0)->isVisible()) << "rows past the list are hidden";
    // Row 1 holds mission 4, and 10 + 4 gives 14.
    EXPECT_EQ(textOf(row(*list, 1), "Num_msn_pt1"), "14");
    EXPECT_EQ(registry.getMissionInfo()->getPanel()->getMission(), 2);

    move(*list, "DOWN_ARROW");
    EXPECT_EQ(list->getCursorItem(), 1);
    EXPECT_EQ(UserDataMission::getState(2), 2) << "the mission the cursor left is seen";
    EXPECT_FALSE(stamped(*list, 0));
    EXPECT_TRUE(stamped(*list, 1));
    EXPECT_TRUE(stamped(*list, 2));
    EXPECT_EQ(UserDataMission::getState(4), 1) << "the cursor's own mission is not seen yet";
    EXPECT_EQ(registry.getMissionInfo()->getPanel()->getMission(), 4);
    EXPECT_TRUE(playing(row(*list, 1), "Tag_cursor_in"));
    EXPECT_TRUE(playing(row(*list, 0), "Tag_cursor_out"));

    // The cursor still stands on mission 4, so closing moves it from 1 to 2. Mission 6 was never
    // under the cursor and stays new, and mission 8 keeps its completed state.
    list->close(true);
    EXPECT_EQ(UserDataMission::getState(4), 2) << "closing marks the cursor mission seen";
    EXPECT_EQ(UserDataMission::getState(6), 1);
    EXPECT_EQ(UserDataMission::getState(8), 3);
}

TEST_F(MissionScreenTest, TheCompletedTabListsCompletedMissionsFromItsFirstRow) {
    // States 1 and 2 share the first tab, which gives missions 1 and 3, and state 3 puts missions
    // 5 and 7 in the second.
    setMissions(std::vector<int>(10, 0), {{1, 2}, {3, 1}, {5, 3}, {7, 3}});
    MainMenuWindowRegistry registry(nullptr);
    MainMenuWinMissionList* list = registry.getMissionList();
    ASSERT_NE(list, nullptr);
    list->open();
    // The cursor first leaves row 0, so finding it at 0 after the tab change shows that the change
    // reset it.
    move(*list, "DOWN_ARROW");
    EXPECT_EQ(list->getCursorItem(), 1);
    move(*list, "E");  // R1
    EXPECT_EQ(list->getTab()->getTab(), 1);
    EXPECT_EQ(list->getMissions(), (std::vector<int32_t>{5, 7}));
    EXPECT_EQ(list->getCursorItem(), 0);
    // The pad keeps a row of its own besides the list's cursor item. Both have to return to 0, or
    // the next key press would start from the old row.
    EXPECT_EQ(list->getPad()->getRow(), 0);
    // Marking a mission seen writes state 2, which would take a completed mission back out of this
    // tab.
    EXPECT_EQ(UserDataMission::getState(5), 3) << "a completed mission stays completed";
    EXPECT_TRUE(playing(list->getTab()->getLayout(), "Tag_tab_man_hst_on"));
    EXPECT_EQ(registry.getMissionInfo()->getPanel()->getMission(), 5);
    EXPECT_FALSE(row(*list, 2)->getPane(0)->isVisible());
    move(*list, "Q");  // L1
    EXPECT_EQ(list->getMissions(), (std::vector<int32_t>{1, 3}));
    EXPECT_TRUE(playing(list->getTab()->getLayout(), "Tag_tab_msn_now_on"));
}

// An empty tab's panel leaves no points line behind; a mission brings it back.
TEST_F(MissionScreenTest, AnEmptyTabShowsNoPointsUnderItsList) {
    setMissions(std::vector<int>(3, 0), {{1, 1}});
    MainMenuWindowRegistry registry(nullptr);
    MainMenuWinMissionList* list = registry.getMissionList();
    ASSERT_NE(list, nullptr);
    list->open();
    const ambrix::AXLayout* panel = registry.getMissionInfo()->getLayout();
    // A missing pane is reported by name and then counts as not shown, so the lambda does not go
    // through a null pointer.
    const auto shown = [&](const char* name) {
        const vxgl::scl::CPaneBase* pane = panel->findPane(name);
        EXPECT_NE(pane, nullptr) << name;
        return pane != nullptr && pane->isVisibleInTree();
    };
    EXPECT_TRUE(shown("Num_msn_pt"));
    EXPECT_TRUE(shown("Txt_msn_pt_unit"));
    move(*list, "E"); // R1: nothing is done yet
    // This is an ASSERT because the checks below mean something only while the tab is empty.
    ASSERT_TRUE(list->getMissions().empty());
    EXPECT_FALSE(shown("Num_msn_pt"));
    EXPECT_FALSE(shown("Txt_msn_pt_unit"));
    EXPECT_TRUE(shown("Num_total_pt")) << "the total stays";
    move(*list, "Q");
    EXPECT_TRUE(shown("Num_msn_pt"));
}

TEST_F(MissionScreenTest, RowIconsFollowTheSetIconBitsInOrder) {
    writeSheet(MainMenuWinMissionInfo::kLayout, {"msn_icn_00", "msn_icn_01", "msn_icn_02", "msn_icn_03", "msn_lbl_00",
                                                  "msn_lbl_01", "msn_lbl_02", "msn_lbl_03"});
    // Mask 0b1001 has bits 0 and 3 set, so row 0 fills its first two icon places with icons 00 and
    // 03 and hides the third. Mask 0b0111 fills three places with icons 00, 01 and 02. Places are
    // packed from the left; the bit number picks the texture, not the place.
    setMissions({0b1001, 0b0111}, {{0, 2}, {1, 2}});
    MainMenuWindowRegistry registry(nullptr);
    // The list is not opened in this test: its rows are already filled when the registry hands it
    // over, which is why the sheet and the missions are set up before.
    MainMenuWinMissionList* list = registry.getMissionList();
    ASSERT_NE(list, nullptr);
    for (int32_t c = 0; c < 2; ++c) {
        const std::string prefix = "Tex_msn_icn" + std::to_string(c) + "_";
        EXPECT_TRUE(visible(row(*list, 0), (prefix + "00").c_str()));
        EXPECT_TRUE(visible(row(*list, 0), (prefix + "01").c_str()));
        EXPECT_FALSE(visible(row(*list, 0), (prefix + "02").c_str()));
        EXPECT_TRUE(showsTexture(row(*list, 0), (prefix + "00").c_str(), "msn_icn_00"));
        EXPECT_TRUE(showsTexture(row(*list, 0), (prefix + "01").c_str(), "msn_icn_03"));
        EXPECT_TRUE(visible(row(*list, 1), (prefix + "02").c_str()));
        EXPECT_TRUE(showsTexture(row(*list, 1), (prefix + "02").c_str(), "msn_icn_02"));
    }
}

TEST_F(MissionScreenTest, ArrowsFollowTheTopOfASevenMissionListAndTheTotalIsCapped) {
    std::vector<std::pair<int32_t, int32_t>> states;
    for (int32_t m = 0; m < 7; ++m)
        states.push_back({m, 2});
    setMissions(std::vector<int>(7, 0), states);
    // The sum still fits a 32-bit integer but lies above the nine-digit maximum that the text
    // shows.
    UserDataMission::addPoints(1500000000);
    MainMenuWindowRegistry registry(nullptr);
    MainMenuWinMissionList* list = registry.getMissionList();
    ASSERT_NE(list, nullptr);
    ambrix::AXLayout* main = registry.getMissionInfo()->getLayout();
    EXPECT_EQ(textOf(main, "Num_total_pt"), "999999999");
    // Fetching the user info window must leave the total alone, so the same text is read before
    // and after.
    ASSERT_NE(registry.getMissionUserInfo(), nullptr);
    EXPECT_EQ(textOf(main, "Num_total_pt"), "999999999");
    list->open();
    struct Step {
        int32_t cursor, top;
        bool up, down;
    };
    // Five rows fit on the screen, so the top stays 0 up to cursor 4 and is then the cursor minus
    // 4. The up arrow shows once the top is above 0. The down arrow shows while top + 5 is below
    // 7: 1 + 5 = 6 still has a mission below, 2 + 5 = 7 has none.
    const Step expected[] = {{1, 0, false, true}, {2, 0, false, true}, {3, 0, false, true},
                             {4, 0, false, true}, {5, 1, true, true},  {6, 2, true, false}};
    EXPECT_FALSE(visible(main, "msn_icn_arw_up"));
    EXPECT_TRUE(visible(main, "msn_icn_arw_down"));
    for (const Step& step : expected) {
        move(*list, "DOWN_ARROW");
        EXPECT_EQ(list->getCursorItem(), step.cursor);
        EXPECT_EQ(int32_t(list->getRows()->getTopIndex()), step.top) << step.cursor;
        EXPECT_EQ(visible(main, "msn_icn_arw_up"), step.up) << step.cursor;
        EXPECT_EQ(visible(main, "msn_icn_arw_down"), step.down) << step.cursor;
    }
    // With top 2, slot 4 shows mission 6, worth 10 + 6 = 16 points.
    EXPECT_EQ(textOf(row(*list, 4), "Num_msn_pt0"), "16") << "rows refill as the list scrolls";
}

TEST_F(MissionFlowTest, TheScreenOpensFromTheTopMenuMarksWhatTheCursorPassedAndCloses) {
    release({"MISSION"}, {});
    setMissions(std::vector<int>(10, 0), {{2, 1}, {4, 1}, {6, 1}});
    auto* state = openScreen<MainMenuStateMission>(1);
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(windows().getMissionInfo()->getPanel()->isAnimating()) << "the panel slides in first";
    steps(30);
    press("DOWN_ARROW");
    EXPECT_EQ(UserDataMission::getState(2), 2);
    // The layer is switched off by hand, so finding it active after ESC shows that closing the
    // screen turned it back on.
    m_menu->setPictureLayerActive(false);
    press("ESC");
    EXPECT_TRUE(state->isClosing());
    EXPECT_TRUE(m_menu->isPictureLayerActive());
    EXPECT_EQ(UserDataMission::getState(4), 2);
    EXPECT_EQ(UserDataMission::getState(6), 1);
    // The windows are deleted some frames after the closing starts, so their slots are checked
    // after these steps.
    steps(40);
    for (int32_t slot : {13, 14, 15})
        EXPECT_FALSE(windows().hasWindow(slot)) << "slot " << slot;
    // The log's 3 counts missions 2, 4 and 6 as they were on opening; by now only mission 6 is
    // still new.
    EXPECT_EQ(MainMenuRunLog::describeScreens(), "missions (3 new) opened and closed");
    // The first ESC closed just the mission screen; this one closes the menu below it.
    press("ESC");
    EXPECT_GT(runUntilClosed(), 0);
}
