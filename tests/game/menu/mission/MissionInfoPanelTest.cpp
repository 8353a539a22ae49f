// The mission information panel on a fixture layout: its four pane groups filled from a mission and
// emptied for none, the capped point total, and the open and close animation states.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "../MenuLayoutFixtures.h"
#include "MenuDataTables.h"
#include "ambrix/layout/AXLayout.h"
#include "data/items/BonusData.h"
#include "data/screens/LayoutList.h"
#include "data/story/MissionXml.h"
#include "data/tags/TagTables.h"
#include "event/chara/CharaDataTable.h"
#include "event/chara/CharaSpeakers.h"
#include "menu/mission/MissionInfoPanel.h"
#include "save/achievement/AchievementBase.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataMission.h"
#include "screenlayout/PaneBase.h"

using menutest::kFrame;

namespace {

// Named panes and animations of a given frame length (60 frames a second).
void addLayout(const char* name, std::initializer_list<std::pair<const char*, uint8_t>> panes,
               std::initializer_list<std::pair<const char*, uint16_t>> animations) {
    layoutfile::LayoutDescription d;
    // The root pane is named after the layout, "Root_" plus its name, and comes first.
    d.panes.push_back({std::string("Root_") + name, 0, false});
    for (const auto& [pane, kind] : panes)
        d.panes.push_back({pane, kind, false});
    for (const auto& [animation, frames] : animations)
        d.animationTags.push_back({animation, 0, frames, {}});
    // The panel finds the description by this name, so it must be cached before a panel is made.
    layoutfile::cacheLayoutDescription(name, d);
}

constexpr int32_t kClientName = 5;
constexpr int32_t kClientText = 0x40001;
constexpr int32_t kTitleText = 0x150003;

class MissionInfoPanelTest : public menutest::LayoutTest {
protected:
    void SetUp() override {
        // The in and out animations differ in length, 6 and 9 frames, so a frame count tells which
        // of them the panel waited for.
        addLayout(MissionInfoPanel::kDefaultLayout,
                           {{"Root_right1", 0},        {"Txt_msn_title", 2},      {"Txt_msn_exp", 2},
                            {"Num_msn_pt", 2},         {"msn_lbl_dummy_0", 1},    {"msn_lbl_dummy_1", 1},
                            {"msn_lbl_dummy_2", 1},    {"Txt_msn_bonus", 2},      {"msn_txt_bonus", 1},
                            {"Root_right2", 0},        {"txt_msn_ipr", 1},        {"Null_tgt_info_00", 0},
                            {"Tex_tgt_icon_00", 1},    {"Txt_tgt_title_00", 2},   {"Num_tgt_pt_00", 2},
                            {"chek_mark_00", 1},       {"Null_tgt_info_01", 0},   {"Num_tgt_pt_01", 2},
                            {"chek_mark_01", 1},       {"Null_tgt_info_02", 0},   {"Num_tgt_pt_02", 2},
                            {"chek_mark_02", 1},       {"Root_right3", 0},        {"Txt_msn_cntr_name", 2},
                            {"Tex_msn_char_img", 1},   {"msn_icn_from", 1},       {"Num_total_pt", 2}},
                           {{"Tag_missionmenu_in", 6}, {"Tag_missionmenu_out", 9}, {"Tag_detail_reload", 4}});
        // Mission 12 of a short table: 30 points, icons 1 and 3, targets 40 and 41, client name 5
        // (the speaker table names it).
        std::vector<MissionTableRow> rows(13);
        // Index 12 is the last of the 13 rows, which makes 13 the first index without a mission.
        rows[12].points = 30;
        // Bits 1 and 3 are set. The labels fill from the first one whichever bits are set, so two
        // bits show labels 0 and 1 and leave label 2 hidden.
        rows[12].iconMask = 0b1010;
        rows[12].title = kTitleText;
        // The gap in the middle is deliberate: targets keep their slots, so goal 41 appears in
        // slot 2 and does not move up to slot 1.
        rows[12].targets = {getTagName(TagGroup::Achievement, 40, ""), "", getTagName(TagGroup::Achievement, 41, "")};
        rows[12].clientName = getTagName(TagGroup::Name, kClientName, "");
        const std::string text = missionTableXml(rows).text();
        ASSERT_TRUE(MissionXml::getInstance()->parseMissions(text.data(), text.size()));
        // Six entries, so that the client's name number 5 is a valid index.
        std::vector<SpeakerEntry> speakers(kClientName + 1);
        speakers[kClientName].nameTextId = kClientText;
        setSpeakerTable(speakers, {});
        UserDataMission::reset();
        UserDataAchievement::reset();
    }
    void TearDown() override {
        // The panel goes first, while the tables and saved data it was built on still exist.
        window.reset();
        MissionXml::release();
        restoreBuiltInSpeakerTable();
        UserDataMission::reset();
        UserDataAchievement::reset();
        // The panel makes the goals, their table, the bonus table, the layout lists and the
        // character table on first use.
        LayoutList::releaseInstance();
        BonusData::releaseInstance();
        AchievementManager::release();
        AchievementXml::release();
        CharaDataTable::destroy();
        menutest::LayoutTest::TearDown();
    }
    // A missing pane returns false, which would satisfy an EXPECT_FALSE on its own, so the absence
    // is reported as a failure here. That check does not stop the function, hence the second null
    // test.
    bool shown(const char* name) const {
        const vxgl::scl::CPaneBase* pane = window->getLayout()->findPane(name);
        EXPECT_NE(pane, nullptr) << name;
        return pane != nullptr && pane->isVisible();
    }
    // "(none)" marks a missing pane or one without text, so it cannot be confused with a text that
    // the panel has emptied.
    std::u16string text(const char* name) const {
        const vxgl::scl::CPaneBase* pane = window->getLayout()->findPane(name);
        return pane != nullptr && pane->getText() != nullptr ? std::u16string(pane->getText()) : u"(none)";
    }

    std::unique_ptr<MissionInfoPanel> window;
};

TEST_F(MissionInfoPanelTest, AMissionFillsEveryGroupAndNoMissionEmptiesThem) {
    UserDataMission::addPoints(1234);
    // Goal 41 is the third target, so the check mark is expected in slot 2 and not in slot 0.
    UserDataAchievement::setValue2(41, kAchievementStateAchieved);
    window = std::make_unique<MissionInfoPanel>();
    EXPECT_EQ(window->getMission(), 0) << "mission 0 is shown from the start";
    window->show(12);

    EXPECT_EQ(text("Num_msn_pt"), u"30");
    // Two icon bits: the first two labels show, the third does not.
    EXPECT_TRUE(shown("msn_lbl_dummy_0"));
    EXPECT_TRUE(shown("msn_lbl_dummy_1"));
    EXPECT_FALSE(shown("msn_lbl_dummy_2"));
    EXPECT_TRUE(shown("msn_txt_bonus"));
    // Targets 40 and 41 show; the empty second slot is hidden. Only the achieved goal is checked.
    EXPECT_TRUE(shown("txt_msn_ipr"));
    EXPECT_TRUE(shown("Null_tgt_info_00"));
    EXPECT_FALSE(shown("Null_tgt_info_01"));
    EXPECT_TRUE(shown("Null_tgt_info_02"));
    EXPECT_FALSE(shown("chek_mark_00"));
    EXPECT_TRUE(shown("chek_mark_02"));
    EXPECT_EQ(text("Num_tgt_pt_00"), u"0/0");
    EXPECT_TRUE(shown("msn_icn_from"));
    EXPECT_EQ(text("Num_total_pt"), u"1234");

    // These lie below the table, far beyond it and just past its last row. The first has to clear
    // what mission 12 filled in; the other two must leave the panel empty.
    for (int32_t none : {-1, 511, 13}) {
        window->show(none);
        // The mission's own points fall back to "0", while the target points and the title become
        // empty texts.
        EXPECT_EQ(text("Num_msn_pt"), u"0") << none;
        EXPECT_FALSE(shown("msn_lbl_dummy_0")) << none;
        EXPECT_FALSE(shown("msn_lbl_dummy_1")) << none;
        EXPECT_FALSE(shown("msn_txt_bonus")) << none;
        EXPECT_FALSE(shown("txt_msn_ipr")) << none;
        EXPECT_FALSE(shown("chek_mark_02")) << none;
        EXPECT_EQ(text("Num_tgt_pt_00"), u"") << none;
        EXPECT_FALSE(shown("msn_icn_from")) << none;
        EXPECT_EQ(text("Txt_msn_title"), u"") << none;
    }
}

TEST_F(MissionInfoPanelTest, TheTotalIsCappedAtNineHundredNinetyNineMillion) {
    UserDataMission::addPoints(999999999);
    // The sum would be 1000000004, which still fits in 32 bits, so the expected 999999999 comes
    // from the cap and not from an overflow.
    UserDataMission::addPoints(5);
    window = std::make_unique<MissionInfoPanel>();
    EXPECT_EQ(text("Num_total_pt"), u"999999999");
}

TEST_F(MissionInfoPanelTest, OpeningAndClosingAnimateUntilTheirAnimationsEnd) {
    window = std::make_unique<MissionInfoPanel>();
    EXPECT_EQ(window->getState(), MissionInfoPanel::kClosed);
    EXPECT_FALSE(window->isAnimating());
    window->open();
    EXPECT_EQ(window->getState(), MissionInfoPanel::kOpening);
    int frames = 0;
    // The limit of 60 turns an animation that never ends into a failed count instead of an endless
    // loop.
    while (window->isAnimating() && frames < 60) {
        window->update(kFrame);
        ++frames;
    }
    EXPECT_NEAR(frames, 6, 1);
    // The state changes on the update after the animation has ended, so one more is needed before
    // kOpen can be seen.
    window->update(kFrame);
    EXPECT_EQ(window->getState(), MissionInfoPanel::kOpen);

    window->close();
    EXPECT_TRUE(window->isAnimating());
    // Closing half-way through does not wait for the in animation.
    window->open();
    // One of the six opening frames has run when close() is called. Waiting for the rest would
    // take about 5 + 9 = 14 frames, well outside the tolerance around 9.
    window->update(kFrame);
    window->close();
    frames = 0;
    while (window->isAnimating() && frames < 60) {
        window->update(kFrame);
        ++frames;
    }
    EXPECT_NEAR(frames, 9, 1);
    window->update(kFrame);
    EXPECT_EQ(window->getState(), MissionInfoPanel::kClosed);
}

TEST_F(MissionInfoPanelTest, ALayoutWithoutPanesOrAnimationsNeitherCrashesNorAnimates) {
    // No description is cached under this name, so every pane and animation lookup comes up empty.
    window = std::make_unique<MissionInfoPanel>("no_such_layout");
    window->show(12);
    window->open();
    EXPECT_FALSE(window->isAnimating());
    window->update(kFrame);
    // With no animation to wait for, a single update completes the opening.
    EXPECT_EQ(window->getState(), MissionInfoPanel::kOpen);
    window->draw();
}

} // namespace
