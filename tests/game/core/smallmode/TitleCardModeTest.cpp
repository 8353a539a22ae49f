// Chapter and time-zone title cards: the animation chosen from the request, clamping, the
// self-removal on the mode's own layer, no animation, and the time-zone card frozen under a menu.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "../SmallModeTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "core/smallmode/GameModeTitleCards.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "core/CoreProbe.h"
#include "ui/widgets/ButtonHelp.h"

using namespace modetest;

namespace {

constexpr float kTitleCardDt = 1.0f / 60.0f;

class TitleCardTest : public SmallModeTest {
protected:
    void SetUp() override {
        SmallModeTest::SetUp();
        // Chapter 1 has a start animation and chapter 3 an end animation; no other chapter card
        // has one, which the fallback and missing-animation tests rely on. Tex_other and
        // Root_chapter belong to neither, so they show whether unrelated panes stay hidden.
        addLayout(GameModeChapterTitle::kLayoutName, {"Root_chapter", "Tex_ch01", "Tex_ch03", "Tex_other"},
                  {{"chapter_title_01_start", 0, 3, {"Tex_ch01"}}, {"chapter_title_03_end", 0, 3, {"Tex_ch03"}}});
        addLayout(GameModeTimeZoneTitle::kLayoutName, {"Root_tz", "Tex_tz"},
                  {{"Tag_TimeZone_001", 0, 3, {"Tex_tz"}}, {"Tag_TimeZone_013", 0, 3, {"Tex_tz"}}});
    }
    // Pushes a card and processes the request at once, so the mode on top is the new card. The
    // first parameter is the chapter or time zone; the second is the chapter's end flag and stays
    // 0 for time zones. The pointer is of use while the card is on its layer.
    GameModeLayoutTitle* request(int32_t type, int32_t layer, int32_t p0, int32_t p1 = 0) {
        GAMEMODE_CREATE_DATA data(type);
        data.m_params[0] = p0;
        data.m_params[1] = p1;
        manager->requestPush(layer, data);
        manager->processRequests();
        return top<GameModeLayoutTitle>(layer);
    }
    static bool visible(GameModeLayoutTitle* mode, const char* pane) {
        return mode->getLayout()->findPane(pane)->isVisible();
    }
};

// The demo set's cards: every chapter's start and end card and every time zone's card has its
// animation, shows its own texts only and leaves its layer once played (a card whose animation
// is missing would stay for ever).
TEST_F(TitleCardTest, EveryDemoCardShowsItsOwnTextsAndLeaves) {
    // The demo layouts take the place of the small ones SetUp added under the same names, so this
    // has to come before the first request.
    for (const auto& [name, description] : demodata::demoLayoutDescriptions())
        if (name == GameModeChapterTitle::kLayoutName || name == GameModeTimeZoneTitle::kLayoutName) {
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description));
        }
    struct Case {
        int32_t type, value, endFlag;
        std::string shown, hidden;
    };
    std::vector<Case> cases;
    char name[32];
    // Two cases for a chapter and flag: one checks that the start and end texts exclude each
    // other, the other that a second chapter's number is hidden. The start of chapter 3 shows
    // Txt_chapter_03 and hides Txt_chapter_end, then shows Txt_chapter_start and hides
    // Txt_chapter_04.
    for (int32_t chapter = 1; chapter <= GameModeChapterTitle::kLastChapter; ++chapter)
        for (int32_t endFlag : {0, 1}) {
            std::snprintf(name, sizeof name, "Txt_chapter_%02d", chapter);
            cases.push_back({GAME_MODE_TYPE_CHAPTER_TITLE, chapter, endFlag, name,
                             endFlag != 0 ? "Txt_chapter_start" : "Txt_chapter_end"});
            // The remainder wraps the neighbour: 16 gives 17 and 17 gives 1, so the hidden number
            // differs from the shown one.
            std::snprintf(name, sizeof name, "Txt_chapter_%02d", chapter % 17 + 1);
            cases.push_back({GAME_MODE_TYPE_CHAPTER_TITLE, chapter, endFlag,
                             endFlag != 0 ? "Txt_chapter_end" : "Txt_chapter_start", name});
        }
    for (int32_t zone = 1; zone <= GameModeTimeZoneTitle::kLastTimeZone; ++zone) {
        std::snprintf(name, sizeof name, "Txt_timezone_%03d", zone);
        // Copied out because the buffer is written again for the hidden name.
        const std::string shown = name;
        std::snprintf(name, sizeof name, "Txt_timezone_%03d", zone % 13 + 1);
        cases.push_back({GAME_MODE_TYPE_TIMEZONE_TITLE, zone, 0, shown, name});
    }
    for (const Case& c : cases) {
        GameModeLayoutTitle* mode = request(c.type, 1, c.value, c.endFlag);
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->getAnimator(), nullptr) << c.shown;
        EXPECT_TRUE(visible(mode, c.shown.c_str())) << c.value;
        EXPECT_FALSE(visible(mode, c.hidden.c_str())) << c.value;
        // At most 120 frames, two seconds at this step, so a card that stays fails the check below
        // instead of looping for ever. The next case needs the layer empty again.
        for (int i = 0; i < 120 && !manager->isLayerEmpty(1); ++i)
            frame(kTitleCardDt);
        EXPECT_TRUE(manager->isLayerEmpty(1)) << c.shown;
    }
}

} // namespace

TEST_F(TitleCardTest, ChapterOutOfRangeShowsChapterOneAndTheEndFlagPicksTheEndCard) {
    struct Case {
        int32_t chapter;
        int32_t endFlag;
        // Chapters 0, 18 and -1 lie outside the range and fall back to chapter 1. The end flag 3
        // counts as set; as a start card, chapter 3 would have no animation in this layout.
        const char* shown;
    } cases[] = {{0, 0, "Tex_ch01"}, {18, 0, "Tex_ch01"}, {-1, 0, "Tex_ch01"}, {3, 3, "Tex_ch03"}};
    for (const Case& c : cases) {
        GameModeLayoutTitle* mode = request(GAME_MODE_TYPE_CHAPTER_TITLE, 0, c.chapter, c.endFlag);
        ASSERT_NE(mode, nullptr);
        ASSERT_NE(mode->getAnimator(), nullptr) << c.chapter;
        EXPECT_TRUE(mode->getAnimator()->isPlaying());
        EXPECT_TRUE(visible(mode, c.shown)) << c.chapter;
        EXPECT_FALSE(visible(mode, "Tex_other"));
        EXPECT_FALSE(visible(mode, "Root_chapter")) << "every pane is hidden first";
        // Popped by hand, since no frame runs in this loop and the card would not reach its end.
        manager->requestPop(0);
        manager->processRequests();
    }
}

TEST_F(TitleCardTest, TheCardPopsItsOwnLayerWhenTheAnimationEnds) {
    GameModeLayoutTitle* mode = request(GAME_MODE_TYPE_TIMEZONE_TITLE, 1, 14);
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(visible(mode, "Tex_tz")) << "time zone 14 shows time zone 1";
    for (int i = 0; i < 10 && !manager->isLayerEmpty(1); ++i)
        frame(kTitleCardDt);
    EXPECT_TRUE(manager->isLayerEmpty(1));
}

TEST_F(TitleCardTest, WithoutItsAnimationTheCardStays) {
    // Chapter 5 has no animation in SetUp's layout, so no animation end comes to request the pop.
    GameModeLayoutTitle* mode = request(GAME_MODE_TYPE_CHAPTER_TITLE, 0, 5);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->getAnimator(), nullptr);
    for (int i = 0; i < 100; ++i)
        frame(kTitleCardDt);
    EXPECT_EQ(manager->getTopMode(0), mode);
    EXPECT_EQ(CoreProbe::queuedRequestCount(*manager, 0), 0u);
}

TEST_F(TitleCardTest, TimeZoneCardIsFrozenAndHiddenWhileAMenuIsOpenOnLayerZero) {
    FakeSpec& menu = spec("menu");
    manager->requestPush(0, data(GAME_MODE_TYPE_MENU, menu));
    manager->processRequests();
    GameModeLayoutTitle* mode = request(GAME_MODE_TYPE_TIMEZONE_TITLE, 1, 13);
    ASSERT_NE(mode, nullptr);
    // Ten frames let a card play out when no menu is open, as the test of the self-removal shows,
    // so frame 0 here means that the card's time stood still.
    for (int i = 0; i < 10; ++i)
        frame(kTitleCardDt);
    EXPECT_FLOAT_EQ(mode->getAnimator()->getCurrentFrame(), 0.0f);
    EXPECT_EQ(mode->getLayout()->getDrawCount(), 0u);
    // The frames that follow process this pop, and the card then plays from its first frame to its
    // end.
    manager->requestPop(0);
    for (int i = 0; i < 10 && !manager->isLayerEmpty(1); ++i)
        frame(kTitleCardDt);
    EXPECT_TRUE(manager->isLayerEmpty(1));
}

// A card covers the screen: the help line of the screens beneath it (here a stable "Decide")
// goes while the card plays and comes back once the card has left its layer.
TEST_F(TitleCardTest, TheHelpLineStaysHiddenWhileACardPlays) {
    ButtonHelp bar;
    ButtonHelp::Captions decide;
    decide.latest[1] = "Decide";
    bar.update(kTitleCardDt, decide);
    bar.update(kTitleCardDt, decide);
    ASSERT_TRUE(bar.isShown());
    for (const int32_t type : {GAME_MODE_TYPE_TIMEZONE_TITLE, GAME_MODE_TYPE_CHAPTER_TITLE}) {
        // Time zone 13 and the start of chapter 1 are cards with an animation in SetUp's layouts;
        // without one the card would not leave.
        ASSERT_NE(request(type, 1, type == GAME_MODE_TYPE_TIMEZONE_TITLE ? 13 : 1), nullptr);
        int playedFrames = 0;
        for (; playedFrames < 20 && !manager->isLayerEmpty(1); ++playedFrames) {
            frame(kTitleCardDt);
            bar.update(kTitleCardDt, decide);
            // The frame that ends the card empties the layer, so the bar is checked while the card
            // is still there.
            if (!manager->isLayerEmpty(1))
                EXPECT_FALSE(bar.isShown()) << type << " frame " << playedFrames;
        }
        ASSERT_TRUE(manager->isLayerEmpty(1)) << type;
        // With a count of 1 the card would have left on its first frame and the check in the loop
        // would not have run.
        EXPECT_GT(playedFrames, 1) << type;
        frame(kTitleCardDt);
        bar.update(kTitleCardDt, decide);
        EXPECT_TRUE(bar.isShown()) << type;
    }
}

// The demo set's bar, hidden by its out animation, then given back by an event (as the opener's
// conversation does before its cards): the root shows, but the hidden line and its bar stay out of
// sight until a line is shown again, where the old line stood over the morning card.
TEST_F(TitleCardTest, AHiddenDemoHelpLineStaysHiddenWhenTheBarIsGivenBack) {
    for (const auto& [name, description] : demodata::demoLayoutDescriptions())
        if (name == ButtonHelp::kNormalLayoutName || name == ButtonHelp::kEventLayoutName) {
            ASSERT_TRUE(layoutfile::cacheLayoutDescription(name.c_str(), description));
        }
    ambrix::AXLayoutSystem::getInstance()->initialize(nullptr, "", nullptr, nullptr);
    ButtonHelp bar;
    bar.initialize();
    const ambrix::AXLayout* normal = bar.getLayout(false);
    ASSERT_NE(normal, nullptr);
    // Asks about the parents too, since the root and the line are shown and hidden separately. A
    // missing pane counts as not drawn.
    const auto drawn = [&](const char* pane) {
        const vxgl::scl::CPaneBase* found = normal->findPane(pane);
        return found != nullptr && found->isVisibleInTree();
    };
    ButtonHelp::Captions decide;
    decide.latest[1] = "Decide";
    for (int i = 0; i < 30; ++i)
        bar.update(kTitleCardDt, decide);
    ASSERT_TRUE(drawn(ButtonHelp::kTextPaneName));
    ASSERT_TRUE(drawn("Pic_btn_help_bar"));
    // Empty captions for a second, long enough for the out animation to end.
    for (int i = 0; i < 60; ++i)
        bar.update(kTitleCardDt, ButtonHelp::Captions{});
    ASSERT_FALSE(bar.isShown());
    EXPECT_FALSE(drawn(ButtonHelp::kTextPaneName));
    bar.setVisible(false);
    bar.setVisible(true);
    for (int i = 0; i < 3; ++i)
        bar.update(kTitleCardDt, ButtonHelp::Captions{});
    EXPECT_TRUE(bar.isVisible());
    EXPECT_FALSE(drawn(ButtonHelp::kTextPaneName)) << "the old line over the screen";
    EXPECT_FALSE(drawn("Pic_btn_help_bar"));
    for (int i = 0; i < 30; ++i)
        bar.update(kTitleCardDt, decide);
    EXPECT_TRUE(drawn(ButtonHelp::kTextPaneName)) << "a new line shows";
}
