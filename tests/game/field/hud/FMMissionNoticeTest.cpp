// The field's mission cards at 1/60 s frames: requests shown one after another for about 4 s
// each, waiting outside free movement, a target request dropped while the same one waits, the
// clear mark of a cleared mission and never of an issued one, and the capped target points.
#include <gtest/gtest.h>

#include "DemoTables.h"
#include "HudLayoutFixtures.h"
#include "ambrix/layout/AXLayout.h"
#include "screenlayout/TextureStage.h"
#include "MenuDataTables.h"
#include "data/story/MissionXml.h"
#include "event/chara/CharaDataTable.h"
#include "save/achievement/AchievementManager.h"
#include "save/achievement/AchievementXml.h"
#include "field/states/FMIState.h"
#include "field/hud/FMMissionNotice.h"
#include "screenlayout/PaneBase.h"

using hudtest::kFrame;

namespace {


class FMMissionNoticeTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        hudtest::addLayout("05_field_mission",
                           {{"Root_mission_target", 0}, {"Root_missionmenu_SL", 0}, {"fld_msn_icn_clear", 1},
                            {"msn_stmp_new0", 1}, {"chek_mark_00", 1}, {"Txt_msn_title0", 2}, {"Num_msn_pt0", 2},
                            {"Tex_msn_icn0_00", 1}, {"Tex_msn_icn0_01", 1}, {"Tex_msn_icn0_02", 1},
                            {"Tex_msn_icn0_03", 1}},
                           {{"Tag_mission_slot_in", 6},
                            {"Tag_mission_slot_out", 6},
                            {"Tag_mission_slot_clear_in", 6},
                            {"Tag_mission_slot_clear_out", 6},
                            {"Tag_mission_target_in", 6},
                            {"Tag_mission_target_out", 6}},
                           0, {"msn_icn_00", "msn_icn_01", "msn_icn_02", "msn_icn_03"});
        // Mission 12 of a short table: 30 points, icons 1 and 3.
        std::vector<MissionTableRow> rows(13);
        rows[12].points = 30;
        rows[12].iconMask = 0b1010;
        const std::string text = missionTableXml(rows).text();
        ASSERT_TRUE(MissionXml::getInstance()->parseMissions(text.data(), text.size()));
    }
    void TearDown() override {
        list.reset();
        MissionXml::release();
        // The cards make the goals, their table and the character table on first use, in the
        // test's heaps.
        AchievementManager::release();
        AchievementXml::release();
        CharaDataTable::destroy();
        hudtest::HudTest::TearDown();
    }
    // Frames until no card is left (at most 30 s).
    int framesUntilEmpty() {
        int n = 0;
        while (list->getCard() != nullptr && n < 1800) {
            list->update(kFrame);
            ++n;
        }
        return n;
    }
    std::unique_ptr<FMMissionNoticeList> list = std::make_unique<FMMissionNoticeList>();
};

vxgl::scl::CPaneBase* paneOf(FMMissionNotice* card, const char* name) { return card->getLayout()->findPane(name); }

} // namespace

TEST_F(FMMissionNoticeTest, RequestsShowOneAfterAnotherForAboutFourSeconds) {
    list->addMissionIssued(12);
    list->addMissionCleared(12);
    list->addTargetAdvanced(40);
    list->addMissionIssued(-1);
    EXPECT_EQ(list->getRequests().size(), 3u) << "a negative id is ignored";
    list->update(kFrame);
    for (int kind : {0, 2, 1}) {
        const FMMissionNotice* card = list->getCard();
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->getKind(), kind);
        // About 4 s on screen, then the out animation; the next card comes as this one goes.
        int frames = 0;
        while (list->getCard() == card && list->getCard()->getKind() == kind && frames < 600) {
            list->update(kFrame);
            ++frames;
        }
        EXPECT_NEAR(frames, 240 + 8, 4) << kind;
    }
    EXPECT_EQ(list->getCard(), nullptr);
    EXPECT_TRUE(list->getRequests().empty());
}

TEST_F(FMMissionNoticeTest, OnlyACardOfAClearedMissionShowsTheClearMark) {
    list->addMissionIssued(12);
    list->update(kFrame);
    FMMissionNotice* issued = list->getCard();
    EXPECT_TRUE(paneOf(issued, "Tex_msn_icn0_00")->isVisible());
    EXPECT_TRUE(paneOf(issued, "Tex_msn_icn0_01")->isVisible()) << "two reward icons fill the first two panes";
    EXPECT_FALSE(paneOf(issued, "Tex_msn_icn0_02")->isVisible());
    EXPECT_FALSE(paneOf(issued, "Tex_msn_icn0_03")->isVisible());
    // The panes show the pictures of rewards 1 and 3.
    for (const auto& [pane, picture] : {std::pair{"Tex_msn_icn0_00", "msn_icn_01"}, {"Tex_msn_icn0_01", "msn_icn_03"}}) {
        const vxgl::scl::S_TEXTURE_STAGE* stage = paneOf(issued, pane)->getTextureStage(0, 0);
        ASSERT_TRUE(stage != nullptr && stage->property != nullptr) << pane;
        EXPECT_EQ(stage->property->getTextureHandle(), issued->getLayout()->findTexture(picture)) << pane;
    }
    for (int i = 0; i < 20; ++i)
        list->update(kFrame);
    EXPECT_EQ(issued->getState(), FMMissionNotice::kLeaving);
    EXPECT_FALSE(paneOf(issued, "fld_msn_icn_clear")->isVisible());
    framesUntilEmpty();

    list->addMissionCleared(12);
    list->update(kFrame);
    FMMissionNotice* cleared = list->getCard();
    EXPECT_FALSE(paneOf(cleared, "fld_msn_icn_clear")->isVisible()) << "hidden until the card is in";
    for (int i = 0; i < 10; ++i)
        list->update(kFrame);
    EXPECT_EQ(cleared->getState(), FMMissionNotice::kClearShown);
    EXPECT_TRUE(paneOf(cleared, "fld_msn_icn_clear")->isVisible());
}

TEST_F(FMMissionNoticeTest, TargetRequestsAreNotQueuedTwiceAndCardsWaitWhileTheyMayNotStart) {
    list->addTargetAdvanced(7);
    list->addTargetAdvanced(7);
    EXPECT_EQ(list->getRequests().size(), 1u);
    for (int i = 0; i < 30; ++i)
        list->update(kFrame, false);
    EXPECT_EQ(list->getCard(), nullptr) << "another state is in front";
    list->update(kFrame, true);
    ASSERT_NE(list->getCard(), nullptr);
    list->addTargetAdvanced(7);
    EXPECT_EQ(list->getRequests().size(), 1u) << "queued again once shown";
}

TEST_F(FMMissionNoticeTest, TargetPointsShowTheProgressCappedAtTheGoal) {
    EXPECT_EQ(FMMissionNotice::formatTargetPoints(7, 5), "5/5");
    EXPECT_EQ(FMMissionNotice::formatTargetPoints(3, 5), "3/5");
    EXPECT_EQ(FMMissionNotice::formatTargetPoints(-2147483647 - 1, 2147483647), "-2147483648/2147483647");
    // Ids outside the missions leave the card as it is.
    FMMissionNotice card(FMMissionNotice::kIssued);
    card.setContent(511);
    card.setContent(-3);
    EXPECT_EQ(card.getId(), -3);
}

namespace {

// The cards on the demo set's layout, as a person sees them on the field.
class FMMissionNoticeDemoLayoutTest : public FMMissionNoticeTest {
protected:
    void SetUp() override {
        FMMissionNoticeTest::SetUp();
        for (const auto& [name, description] : demodata::hudLayoutDescriptions())
            if (name == "05_field_mission") {
                ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description));
            }
    }
    // A pane's drawn extent across, in layout units from the screen's middle.
    static std::pair<float, float> across(vxgl::scl::CPaneBase* pane) {
        const float middle = pane->getWorldMatrix()->translation().getX();
        const float half = float(pane->getSize()[0]) * pane->getWorldScale()[0] / 2.0f;
        return {middle - half, middle + half};
    }
};

} // namespace

// A card stands on its panel in the right half, clear of the player in the middle: its title and
// its number side by side on the panel, not over each other; the other kind's panel stays hidden;
// once the card has gone nothing of it is left on the screen.
TEST_F(FMMissionNoticeDemoLayoutTest, ACardStandsOnItsPanelBesideTheMiddleAndLeavesNothingBehind) {
    struct Case {
        int32_t kind;
        const char* root;
        const char* otherRoot;
        const char* panel;
        const char* title;
        const char* number;
    };
    for (const Case c : {Case{FMMissionNotice::kIssued, "Root_missionmenu_SL", "Root_mission_target", "Pic_msn_card",
                              "Txt_msn_title0", "Num_msn_pt0"},
                         Case{FMMissionNotice::kTargetAdvanced, "Root_mission_target", "Root_missionmenu_SL",
                              "Pic_tgt_card", "Txt_tgt_title_00", "Num_tgt_pt_00"}}) {
        SCOPED_TRACE(c.root);
        if (c.kind == FMMissionNotice::kIssued)
            list->addMissionIssued(12);
        else
            list->addTargetAdvanced(40);
        for (int i = 0; i < 40; ++i)
            list->update(kFrame);
        FMMissionNotice* card = list->getCard();
        ASSERT_NE(card, nullptr);
        card->getLayout()->draw();
        for (const char* name : {c.panel, c.title, c.number})
            ASSERT_TRUE(paneOf(card, name) != nullptr && paneOf(card, name)->isVisible()) << name;
        EXPECT_FALSE(paneOf(card, c.otherRoot)->isVisible());
        const auto panel = across(paneOf(card, c.panel));
        const auto title = across(paneOf(card, c.title));
        const auto number = across(paneOf(card, c.number));
        EXPECT_GT(panel.first, 0.0f) << "in the right half";
        EXPECT_LE(title.second, number.first) << "the title ends before the number begins";
        EXPECT_GE(title.first, panel.first);
        EXPECT_LE(number.second, panel.second);
        bool hiddenWhileThere = false;
        for (int i = 0; i < 600 && list->getCard() == card && !hiddenWhileThere; ++i) {
            list->update(kFrame);
            hiddenWhileThere = list->getCard() == card && !paneOf(card, c.root)->isVisible();
        }
        EXPECT_TRUE(hiddenWhileThere) << "its out animation takes it off the screen before it goes";
        framesUntilEmpty();
    }
}
