// The status screen: the background's character changes and stages with its tab bar, the
// selector's release states, the member pages' figures, grades and growth graph, and the screen
// driven through the menu with L1, R1, decide and cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "MenuScreenFixture.h"
#include "ambrix/input/AXPadController.h"
#include "data/text/PadConStrID.h"
#include "menu/mainmenu/MainMenuStateGrowth.h"
#include "menu/mainmenu/MainMenuStateStatus.h"
#include "menu/mainmenu/MainMenuWinStatus.h"
#include "menu/mainmenu/MainMenuWinStatusBackGround.h"
#include "save/party/PartyMember.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// Tests on this fixture drive the windows directly and have to advance the animations themselves,
// by settle() or by updating a layout.
class StatusScreenTest : public menuscreen::MenuScreenTest {
protected:
    // Animates the background until no change, stage step or opening runs (at most a second).
    static void settle(MainMenuWinStatusBackGround& background) {
        // The limit of 60 passes keeps a background that stays busy from hanging the test; the
        // expectation after the loop then reports it.
        for (int i = 0; i < 60 && background.isBusy(); ++i)
            background.animate(kDt);
        EXPECT_FALSE(background.isBusy());
    }
    // Checks all eight character tags, two stages times four phases, such as "Tag_1st_pc_l_out".
    // It serves to show that a refused change started no animation at all.
    static bool anyCharacterAnimationPlays(const MainMenuWinStatusBackGround& background) {
        for (const char* stage : {"1st", "2nd"})
            for (const char* phase : {"l_out", "l_in", "r_out", "r_in"})
                if (playing(background.getLayout(), (std::string("Tag_") + stage + "_pc_" + phase).c_str()))
                    return true;
        return false;
    }
};

class StatusFlowTest : public menuscreen::MenuFlowTest {
protected:
    // Slot 11 holds the status pages. The window is looked up on each call, and the result can be
    // null, which settleScreen() allows for.
    MainMenuWinStatus* pages() { return static_cast<MainMenuWinStatus*>(windows().getWindow(11)); }
    MainMenuWinStatusBackGround* background() { return windows().getStatusBackGround(); }
    // Runs frames until neither the background nor the page animations are busy.
    void settleScreen() {
        for (int i = 0; i < 90; ++i) {
            // A frame runs before the first look, so an animation that starts on that frame is
            // still waited for.
            steps(1);
            MainMenuWinStatus* status = pages();
            if (!background()->isBusy() && status != nullptr &&
                !playing(status->getLayout(), "Tag_statusmenu_in"))
                break;
        }
        // The loop watches the background and the menu's opening tag, but not the page tags such
        // as "Tag_status_pc02_in". These extra frames give those time to run.
        steps(15);
    }
};

} // namespace

TEST_F(StatusScreenTest, ACharacterChangePairsItsAnimationsByDirectionAndStage) {
    // One change of character: the stage it happens at, the characters before and after, the
    // direction, and the tags expected to play in turn.
    struct Case {
        int32_t stage, from, to;
        bool backwards;
        const char* out;
        const char* in;
    };
    // Going forwards, the old picture leaves by the r_out tag and the new one enters by l_in;
    // going backwards it is l_out and r_in. The direction comes from the flag, not from the
    // numbers: 2 to 0 is forwards here, as when the last page wraps to the first. Stage 0 uses the
    // "1st" tags and stage 1 the "2nd" ones.
    const Case cases[] = {
        {0, 2, 0, false, "Tag_1st_pc_r_out", "Tag_1st_pc_l_in"},
        {0, 0, 2, true, "Tag_1st_pc_l_out", "Tag_1st_pc_r_in"},
        {1, 0, 1, false, "Tag_2nd_pc_r_out", "Tag_2nd_pc_l_in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        MainMenuWinStatusBackGround bg;
        bg.createTabs({0, 1, 2});
        bg.open();
        settle(bg);
        // A fresh background stands on character 0, so a case starting elsewhere needs a change
        // first. It has to settle, as a change asked for during another is dropped.
        if (c.from != 0) {
            bg.switchCharacter(c.from, true);
            settle(bg);
        }
        // Stages are reached one step at a time, each settled, because a step during a running one
        // is ignored.
        for (int32_t s = 0; s < c.stage; ++s) {
            bg.stepIn();
            settle(bg);
        }
        ambrix::AXLayout* layout = bg.getLayout();
        // The index and the tab bar move at once, while the pictures follow over the next frames.
        // Code that reads the index during the change already gets the new character.
        bg.switchCharacter(c.to, c.backwards);
        EXPECT_EQ(bg.getCharacterIndex(), c.to);
        EXPECT_TRUE(bg.isBusy());
        EXPECT_TRUE(playing(layout, c.out));
        EXPECT_FALSE(playing(layout, c.in)) << "the new picture waits for the old one to leave";
        EXPECT_TRUE(playing(bg.getTabs()->getLayout(), mainmenu::PaneName("Tag_tab_pc_%02d_on", c.to)));
        // In the first two cases the index would go from 0 or 2 to 1 if this call were accepted.
        bg.switchCharacter(1, false);
        EXPECT_EQ(bg.getCharacterIndex(), c.to) << "no second change while one runs";
        while (playing(layout, c.out))
            bg.animate(kDt);
        // The entry starts one pass after the exit has ended, and by then the old character's pane
        // is hidden, so the two pictures are not on screen together.
        bg.animate(kDt);
        EXPECT_TRUE(playing(layout, c.in));
        EXPECT_FALSE(visible(layout, mainmenu::PaneName("ctrl_chara_%02d", c.from)));
        settle(bg);
        EXPECT_TRUE(visible(layout, mainmenu::PaneName("ctrl_chara_%02d", c.to)));
    }
}

TEST_F(StatusScreenTest, StagesStepOneAtATimeWithinTheirLimitsAndTheTabBarFollows) {
    MainMenuWinStatusBackGround bg;
    bg.createTabs({0, 1, 2});
    ambrix::AXLayout* tabs = bg.getTabs()->getLayout();
    bg.open();
    EXPECT_EQ(bg.getStage(), 0);
    EXPECT_TRUE(playing(tabs, "Tag_tab_pc_in")) << "the tab bar's first opening";
    settle(bg);
    // Stage 0 is the lower limit, so stepping out from it changes nothing.
    bg.stepOut();
    EXPECT_EQ(bg.getStage(), 0);
    bg.stepIn();
    EXPECT_TRUE(playing(bg.getLayout(), "Tag_status_bg_1st_to_2nd"));
    // The stage number moves as soon as a step is accepted. Reading 1 here rather than 2 shows
    // that the second call was dropped, not queued.
    bg.stepIn();
    EXPECT_EQ(bg.getStage(), 1) << "no step while one runs";
    settle(bg);
    // The tab bar goes with stages 0 and 1, where characters can be changed, and closes on the way
    // to stage 2.
    bg.stepIn();
    EXPECT_EQ(bg.getStage(), 2);
    EXPECT_FALSE(bg.getTabs()->isOpen());
    EXPECT_TRUE(playing(tabs, "Tag_tab_pc_out"));
    settle(bg);
    // The background has settled before this call, so the refusal comes from the stage and not
    // from a running animation.
    bg.switchCharacter(1, false);
    EXPECT_EQ(bg.getCharacterIndex(), 0) << "no change at stage 2";
    EXPECT_FALSE(anyCharacterAnimationPlays(bg));
    bg.stepIn();
    settle(bg);
    EXPECT_EQ(bg.getStage(), 3);
    bg.switchCharacter(2, true);
    EXPECT_EQ(bg.getCharacterIndex(), 0) << "no change at stage 3";
    // Stage 3 is the upper limit. The refused step must not leave the background busy either, or
    // the step out that follows would be dropped.
    bg.stepIn();
    EXPECT_EQ(bg.getStage(), 3);
    EXPECT_FALSE(bg.isBusy());
    bg.stepOut();
    // The tags count stages from 1 and the code from 0, so "4th_to_3rd" is the step from stage 3
    // to stage 2.
    EXPECT_TRUE(playing(bg.getLayout(), "Tag_status_bg_4th_to_3rd"));
    settle(bg);
    bg.stepOut();
    EXPECT_EQ(bg.getStage(), 1);
    EXPECT_TRUE(bg.getTabs()->isOpen());
    // Coming back from stage 2 plays the re_in tag; the plain in tag belongs to the bar's first
    // opening.
    EXPECT_TRUE(playing(tabs, "Tag_tab_pc_re_in"));
    EXPECT_FALSE(playing(tabs, "Tag_tab_pc_in"));
}

// The page shows who it is about: the member's picture and name plate come in with the page, give
// way to the screens the page opens and come back with it.
TEST_F(StatusScreenTest, TheShownMembersPictureAndNameStandOnThePageOnly) {
    // No tabs are created here, so this also covers a background that opens, steps and changes
    // character without a tab bar.
    MainMenuWinStatusBackGround bg;
    const auto shown = [&](const char* pane) {
        const vxgl::scl::CPaneBase* found = bg.getLayout()->findPane(pane);
        EXPECT_NE(found, nullptr) << pane;
        return found != nullptr && found->isVisibleInTree();
    };
    // Character 0 is already the current one at this point, yet its picture waits for open().
    EXPECT_FALSE(shown("Tex_stt_chara_pic_00")) << "not before the page opens";
    bg.open();
    settle(bg);
    EXPECT_TRUE(shown("Tex_stt_chara_pic_00"));
    EXPECT_TRUE(shown("Tex_stt_chara_name_00"));
    EXPECT_FALSE(shown("Tex_stt_chara_pic_01"));
    bg.stepIn();
    settle(bg);
    EXPECT_FALSE(shown("Tex_stt_chara_pic_00")) << "the growth and fragment screens bring their own";
    bg.stepOut();
    settle(bg);
    EXPECT_TRUE(shown("Tex_stt_chara_name_00"));
    bg.switchCharacter(1, false);
    settle(bg);
    EXPECT_TRUE(shown("Tex_stt_chara_name_01"));
    EXPECT_FALSE(shown("Tex_stt_chara_name_00"));
}

TEST_F(StatusScreenTest, TheTabBarMarksListedNeighboursAndHidesTheShouldersForOneMember) {
    // With a single member there is nothing to switch to, so both shoulder button hints are
    // hidden.
    StatusCharacterTabs one({1});
    EXPECT_FALSE(visible(one.getLayout(), "ps4_btn_L1"));
    EXPECT_FALSE(visible(one.getLayout(), "ps4_btn_R1"));
    StatusCharacterTabs two({0, 2});
    EXPECT_TRUE(visible(two.getLayout(), "ps4_btn_L1"));
    // The bar works with party numbers, not with positions in its list. With {0, 2} listed,
    // select(1) names the absent number 1 and does nothing, although the list has a second entry.
    two.select(0);
    EXPECT_TRUE(visible(two.getLayout(), "sub_r_01_02")) << "number 2 is listed";
    EXPECT_FALSE(visible(two.getLayout(), "sub_r_00_02")) << "number 1 is not";
    EXPECT_TRUE(playing(two.getLayout(), "Tag_tab_pc_00_on"));
    two.select(1);
    EXPECT_FALSE(playing(two.getLayout(), "Tag_tab_pc_01_on")) << "an unlisted number is ignored";
    for (const char* other : {"Null_create", "Null_memories", "Null_msn"})
        EXPECT_FALSE(visible(two.getLayout(), other)) << other;
}

TEST_F(StatusScreenTest, PagesAndPicturesFollowThePartyNumbersOfTheMembersWhoJoined) {
    // Member 0 is left out so that page index and party number differ: page 0 is member 1 and page
    // 1 is member 2. Code that mixes up the two shows the wrong pane or picture here.
    joinMembers({1, 2});
    MainMenuWindowRegistry registry(nullptr);
    MainMenuWinStatusBackGround* bg = registry.getStatusBackGround();
    MainMenuWinStatus* status = registry.getStatus();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->getPartyNumbers(), (std::vector<int32_t>{1, 2}));
    ambrix::AXLayout* layout = status->getLayout();
    EXPECT_TRUE(visible(layout, "Root_status_pc_01"));
    EXPECT_FALSE(visible(layout, "Root_status_pc_02"));
    EXPECT_FALSE(visible(layout, "Root_status_pc_00"));
    // The background opens on its starting character 0, and opening the pages then moves it to 1,
    // the number of page 0.
    bg->open();
    status->open();
    EXPECT_EQ(status->getCurrentPage(), 0);
    EXPECT_EQ(bg->getCharacterIndex(), 1) << "the picture moves to the first listed member";
    settle(*bg);
    // settle() advances the background only, so the page layout's own opening is run on separately
    // before the key is tried.
    for (int i = 0; i < 30; ++i)
        layout->update(kDt);
    holdKeys({"E"});
    status->switchPage(kDt);
    holdKeys({});
    EXPECT_EQ(status->getCurrentPage(), 1);
    EXPECT_EQ(bg->getCharacterIndex(), 2);
    EXPECT_TRUE(visible(layout, "Root_status_pc_02"));
}

TEST_F(StatusScreenTest, TheSelectorOffersWhatIsReleased) {
    struct Case {
        bool growth, fragment;
        int32_t cursor;
    };
    // The cursor starts on the growth entry, 0, unless fragments alone are released; then it
    // starts on 1. With nothing released it stays 0.
    for (const Case& c : {Case{false, false, 0}, Case{false, true, 1}, Case{true, false, 0}, Case{true, true, 0}}) {
        SCOPED_TRACE(std::to_string(c.growth) + std::to_string(c.fragment));
        std::vector<std::string> released;
        if (c.growth)
            released.push_back("GROWTH");
        if (c.fragment)
            released.push_back("FRAGMENT");
        // The releases are set before the list is built, since its panes, cells and pad options
        // are checked straight after construction.
        release({}, released);
        ambrix::AXLayout layout;
        layout.load(MainMenuWinStatusSelect::kLayout);
        StatusSelectList list(&layout);
        PadConStrID& pad = *list.getPad();
        EXPECT_EQ(visible(&layout, "Null_mm_emp"), c.growth || c.fragment);
        EXPECT_EQ(visible(&layout, "mm_box_true_grw"), c.growth);
        EXPECT_EQ(visible(&layout, "Null_mm_frg"), c.fragment);
        EXPECT_EQ(pad.isCellEnabled(0, 0), c.growth);
        EXPECT_EQ(pad.isCellEnabled(0, 1), c.fragment);
        // Decide needs at least one entry and vertical movement needs both, while cancel stays on
        // in all four cases, so a player with nothing released can still leave.
        EXPECT_EQ(pad.hasOption(ambrix::AXPadController::kOptionDecide), c.growth || c.fragment);
        EXPECT_EQ(pad.hasOption(ambrix::AXPadController::kOptionVertical), c.growth && c.fragment);
        EXPECT_TRUE(pad.hasOption(ambrix::AXPadController::kOptionCancel));
        EXPECT_EQ(list.getCursor(), c.cursor);
        // With no enabled cell there is no pad row worth comparing, so that case is left out.
        if (c.growth || c.fragment) {
            EXPECT_EQ(pad.getRow(), c.cursor);
        }
    }
}

TEST_F(StatusScreenTest, BonusTextsGradesAndGraphFactors) {
    // The number is padded to three places after the plus sign: 7 gets two spaces and 123 none.
    // Zero and negative values give an empty text instead of "+  0".
    EXPECT_EQ(MainMenuWinStatus::bonusText(7), "+  7");
    EXPECT_EQ(MainMenuWinStatus::bonusText(123), "+123");
    EXPECT_EQ(MainMenuWinStatus::bonusText(0), "");
    EXPECT_EQ(MainMenuWinStatus::bonusText(-4), "");
    EXPECT_FLOAT_EQ(MainMenuWinStatus::graphFactor(0), 0.25f);
    EXPECT_FLOAT_EQ(MainMenuWinStatus::graphFactor(30), 1.0f);
    // The factor rises evenly from 0.25 at 0 points to 1 at 30: 0.25 + 0.75 * 12 / 30 = 0.55. A
    // member without points still gets a small graph rather than none.
    EXPECT_FLOAT_EQ(MainMenuWinStatus::graphFactor(12), 0.55f);
    using Names = std::array<std::string, 4>;
    struct Case {
        std::vector<int32_t> codes;
        Names names;
    };
    // Codes 18 to 33 go four to a slot: (code - 18) / 4 is the slot and the remainder the grade.
    // Code 23 gives slot 1, remainder 1, super-resist; code 28 gives slot 2, remainder 2, weak.
    // Codes 34 and 37 make slots 0 and 3 immune. In the third case 20 sets slot 0 to weak and 18
    // then replaces it with resist. In the last, both lifts raise plain slots to super-resist, but
    // immune stays.
    const Case cases[] = {
        {{}, {"stt_eval_03", "stt_eval_03", "stt_eval_03", "stt_eval_03"}},
        // Resist, super-resist, weak and super-weak of each kind in turn; unknown codes ignored.
        {{18, 23, 28, 33, 3, 99}, {"stt_eval_00", "stt_eval_04", "stt_eval_01", "stt_eval_02"}},
        // A later code for a slot wins.
        {{20, 18, 37}, {"stt_eval_00", "stt_eval_03", "stt_eval_03", "stt_eval_05"}},
        // Lift A turns everything but super-resist and immune into resist.
        {{8, 20, 23}, {"stt_eval_00", "stt_eval_04", "stt_eval_00", "stt_eval_00"}},
        // Both lifts with an immune slot 0.
        {{8, 9, 34}, {"stt_eval_05", "stt_eval_04", "stt_eval_04", "stt_eval_04"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MainMenuWinStatus::gradeNames(c.codes), c.names) << ::testing::PrintToString(c.codes);
}

TEST_F(StatusScreenTest, PagesShowTheFiguresBonusesGradesAndGraphOfEachMember) {
    writeSheet(MainMenuWinStatusSelect::kLayout,
               {"stt_eval_00", "stt_eval_01", "stt_eval_02", "stt_eval_03", "stt_eval_04", "stt_eval_05"});
    joinMembers({0, 1});
    PartyMember& first = *UserDataParty::getMember(0);
    PartyMember& second = *UserDataParty::getMember(1);
    // The two members get the ends of the graph's range, 0 and 30 points in each stat, so their
    // pages must show the factors 0.25 and 1.
    for (int32_t stat = 0; stat < 4; ++stat) {
        first.setDistribution(0, stat);
        second.setDistribution(30, stat);
    }
    // The equipment parts of the figures: 7 for HP, 12 for attack, none for MP.
    struct BonusSource {
        // The member initializer of previous runs before this body, so it still catches the old
        // callback although it is declared below.
        BonusSource() {
            saveServices().fragmentStatBonus = [](int32_t, int32_t stat) { return stat == 0 ? 7 : stat == 2 ? 12 : 0; };
        }
        // Restoring in a destructor also covers an ASSERT that leaves the test early. The registry
        // is created later and so is destroyed first, while the replacement is still in place.
        ~BonusSource() { saveServices().fragmentStatBonus = previous; }
        decltype(SaveSectionServices::fragmentStatBonus) previous = saveServices().fragmentStatBonus;
    } bonuses;
    // The windows are created after the members, points and callback are set, because the figures
    // are read below without opening the screen.
    MainMenuWindowRegistry registry(nullptr);
    MainMenuWinStatus* status = registry.getStatus();
    ASSERT_NE(status, nullptr);
    ambrix::AXLayout* layout = status->getLayout();
    EXPECT_EQ(status->getPartyNumbers(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(textOf(layout, "Num_hpmax_00"), "+  7");
    EXPECT_EQ(textOf(layout, "Num_mpmax_00"), "");
    EXPECT_EQ(textOf(layout, "Num_atk_add_00"), "+ 12");
    EXPECT_EQ(textOf(layout, "Num_lv_01"), std::to_string(second.getLevel()));
    const int32_t hp = std::stoi(textOf(layout, "Num_hp_00"));
    // The three parameters are summed and held within 1 to 999. The 7 from the callback appears in
    // the bonus text alone, so adding it here as well would count it twice for the reader.
    EXPECT_EQ(hp, std::clamp(first.getParam(2) + first.getParam(19) + first.getParam(42), 1, 999))
        << "the figure leaves the equipment part out";
    EXPECT_TRUE(showsTexture(layout, "Tex_stt_eval_00_00", "stt_eval_03")) << "no attribute codes: plain";
    for (const char* quadrant : {"LT", "RT", "RB", "LB"}) {
        const vxgl::scl::CPaneBase* low = layout->findPane((std::string("Gg_graph_gauge_") + quadrant + "_00").c_str());
        const vxgl::scl::CPaneBase* high = layout->findPane((std::string("Gg_graph_gauge_") + quadrant + "_01").c_str());
        ASSERT_NE(low, nullptr);
        ASSERT_NE(high, nullptr);
        // Both axes carry the same factor, so a quadrant grows evenly instead of being stretched.
        EXPECT_FLOAT_EQ(low->getScale()[0], 0.25f) << quadrant;
        EXPECT_FLOAT_EQ(low->getScale()[1], 0.25f) << quadrant;
        EXPECT_FLOAT_EQ(high->getScale()[0], 1.0f) << quadrant;
        EXPECT_FLOAT_EQ(high->getScale()[1], 1.0f) << quadrant;
    }
    EXPECT_TRUE(visible(layout, "Root_status_pc_00"));
    EXPECT_FALSE(visible(layout, "Root_status_pc_01")) << "only the first page shows at first";
    EXPECT_FALSE(visible(layout, "Root_status_pc_02"));
    // The test does not call createTabs() itself: the bar has to be there, with the joined
    // members' numbers, once the pages have been created.
    ASSERT_NE(registry.getStatusBackGround()->getTabs(), nullptr);
    EXPECT_EQ(registry.getStatusBackGround()->getTabs()->getNumbers(), (std::vector<int32_t>{0, 1}));
}

TEST_F(StatusFlowTest, ShoulderButtonsWrapThePagesAndMoveTheBackgroundWhilePressesDuringChangesAreDropped) {
    release({"STATUS"}, {"GROWTH"});
    joinMembers({0, 1, 2});
    auto* state = openScreen<MainMenuStateStatus>(2);
    ASSERT_NE(state, nullptr);
    settleScreen();
    MainMenuWinStatus* status = pages();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->getPageCount(), 3);
    EXPECT_EQ(status->getCurrentPage(), 0);
    // Opening the screen may have played sounds already, so the count is compared with this value
    // and not with zero.
    const auto before = sound.effects().size();
    // L1 on page 0 wraps to page 2. The step is still backwards, so the background plays l_out
    // although the number goes up.
    press("Q");  // L1
    EXPECT_EQ(status->getCurrentPage(), 2);
    EXPECT_EQ(background()->getCharacterIndex(), 2);
    EXPECT_TRUE(playing(background()->getLayout(), "Tag_1st_pc_l_out"));
    EXPECT_TRUE(playing(status->getLayout(), "Tag_status_pc02_in"));
    EXPECT_TRUE(playing(status->getLayout(), "Tag_status_pc00_out"));
    EXPECT_EQ(sound.effects().size(), before + 1);
    EXPECT_EQ(sound.effects().back(), MainMenuWinStatus::kPageSound);
    press("E");  // R1 while the change runs
    EXPECT_EQ(status->getCurrentPage(), 2) << "not queued";
    // The same key that was dropped during the change works once the change has ended, so the
    // press was refused for its timing and not for the page.
    settleScreen();
    press("E");
    EXPECT_EQ(status->getCurrentPage(), 0) << "past the last page: the first";
    EXPECT_EQ(background()->getCharacterIndex(), 0);
    EXPECT_TRUE(playing(background()->getLayout(), "Tag_1st_pc_r_out"));
}

TEST_F(StatusFlowTest, OneMemberHasNoPageSwitchAndCancelClosesEveryWindow) {
    // Both entries are released, so the selector starts on growth and the ENTER below opens that
    // screen without moving the cursor.
    release({"STATUS"}, {"GROWTH", "FRAGMENT"});
    joinMembers({0});
    auto* state = openScreen<MainMenuStateStatus>(2);
    ASSERT_NE(state, nullptr);
    settleScreen();
    press("E");
    EXPECT_EQ(pages()->getCurrentPage(), 0);
    EXPECT_EQ(background()->getCharacterIndex(), 0);
    EXPECT_FALSE(visible(background()->getTabs()->getLayout(), "ps4_btn_R1"));

    // Growth opens its screen one stage deeper and clears the members' new-points marks; leaving
    // it steps back and the status screen is on top again.
    UserDataParty::getMember(0)->setGPGainFlag(true);
    press("ENTER");
    EXPECT_NE(dynamic_cast<MainMenuStateGrowth*>(topState()), nullptr);
    EXPECT_EQ(background()->getStage(), 1);
    EXPECT_FALSE(UserDataParty::getMember(0)->getGPGainFlag());
    // The growth screen gets time to finish opening before ESC, and the same again for closing,
    // before the state below it is checked.
    steps(90);
    press("ESC");
    steps(90);
    // The very same state object is on top again: the status state waited underneath and was not
    // built anew.
    EXPECT_EQ(topState(), state);
    EXPECT_EQ(background()->getStage(), 0);

    // The earlier ESC left the growth screen; this one closes the status screen itself.
    press("ESC");
    EXPECT_TRUE(state->isClosing());
    steps(60);
    EXPECT_NE(dynamic_cast<MainMenuStateBase*>(topState()), nullptr);
    EXPECT_NE(topState(), state);
    for (int32_t slot : {2, 11, 12})
        EXPECT_FALSE(windows().hasWindow(slot)) << "slot " << slot << " deleted after its closing";
    const std::string screens = MainMenuRunLog::describeScreens();
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix. The points figure in the middle of the text is left unchecked, and the next line
    // looks for what follows it.
    EXPECT_EQ(screens.rfind("status, growth (", 0), 0u) << screens;
    EXPECT_NE(screens.find("points) opened and closed"), std::string::npos) << screens;
    press("ESC");
    EXPECT_GT(runUntilClosed(), 0);
}
