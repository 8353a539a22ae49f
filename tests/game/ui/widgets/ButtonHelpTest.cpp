// The button-help bar: the help line composed from a frame's captions, the two-update rule for
// showing, changing and hiding it, the one-frame hide request, hiding at once, visibility.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "InputTestSupport.h"
#include "../UiLayoutFixtures.h"
#include "ambrix/input/Input.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ui/widgets/ButtonHelp.h"

namespace {

// Checks ButtonHelp on two levels: compose() as a plain conversion from captions to a string,
// driven by a table, and a live bar moved on one update at a time. The bar carries state from
// update to update, so in the fixture tests the number and order of the updates are what is being
// tested. step() hands captions straight to the bar, while the polling test fills them through the
// ambrix input calls and uses the update() that takes no captions.
constexpr float kBarFrame = 1.0f / 60.0f;

// The values index the caption arrays, so their order matters: CIRCLE is slot 1 and DOWN slot 15.
// They are not the icon numbers of the expected lines, where CIRCLE gives <IM00>.
enum BarButton : int { SQUARE = 0, CIRCLE, CROSS, TRIANGLE, L1, L2, L3, R1, R2, R3, SELECT, START, LEFT, RIGHT, UP, DOWN };

struct Caption {
    int button;  // 0..15, or 100 + stick
    const char* text;
    // Picks the earlier array instead of latest; it has no effect on a stick, whose branch is
    // tested first.
    bool earlier = false;
};

// Slots the list doesn't name keep the defaults of Captions, and a slot named twice in the same
// array keeps the last text. Indices aren't range-checked, so callers must stay within the ranges
// given in Caption.
ButtonHelp::Captions captionsOf(std::initializer_list<Caption> list) {
    ButtonHelp::Captions captions;
    for (const Caption& c : list) {
        // {101, "Look"} lands in stick[1], {100, "Walk"} in stick[0].
        if (c.button >= 100)
            captions.stick[c.button - 100] = c.text;
        else if (c.earlier)
            captions.earlier[c.button] = c.text;
        else
            captions.latest[c.button] = c.text;
    }
    return captions;
}

TEST(ButtonHelpCompose, CaptionSetsGiveTheirHelpLine) {
    struct Case {
        const char* what;
        ButtonHelp::Captions captions;
        std::string line;
    };
    // The order inside a caption list doesn't affect the result, since each text is stored by
    // slot: the sticks are listed as 101 then 100, yet stick 0 comes first in the line. Buttons
    // that share a text put their icons side by side before a single caption, as in
    // <IM11><IM15>Page.
    const Case cases[] = {
        {"nothing polled", captionsOf({}), ""},
        {"the title", captionsOf({{UP, "Move"}, {DOWN, "Move"}, {CIRCLE, "Decide"}}), "<IM09>Move <IM00>Decide"},
        {"four equal directions",
         captionsOf({{LEFT, "Move"}, {RIGHT, "Move"}, {UP, "Move"}, {DOWN, "Move"}}), "<IM10>Move"},
        {"up differs from left",
         captionsOf({{LEFT, "Tab"}, {RIGHT, "Tab"}, {UP, "Move"}, {DOWN, "Move"}}), "<IM09>Move <IM08>Tab"},
        {"up without down", captionsOf({{UP, "Move"}, {LEFT, "Tab"}}), ""},
        {"sticks", captionsOf({{101, "Look"}, {100, "Walk"}}), "<IM26>Walk <IM27>Look"},
        {"an empty stick caption", captionsOf({{100, ""}, {101, "Look"}}), "<IM27>Look"},
        {"equal shoulders", captionsOf({{L1, "Page"}, {R1, "Page"}}), "<IM11><IM15>Page"},
        {"different shoulders", captionsOf({{R1, "Next"}, {L1, "Prev"}}), "<IM11>Prev <IM15>Next"},
        {"cross equal to circle ends the line",
         captionsOf({{CROSS, "Close"}, {CIRCLE, "Close"}, {SQUARE, "Sort"}}), "<IM04>Sort <IM02><IM00>Close"},
        {"cross equal to select", captionsOf({{CROSS, "Skip"}, {SELECT, "Skip"}, {CIRCLE, "OK"}}),
         "<IM20><IM02>Skip <IM00>OK"},
        {"cross equal to start", captionsOf({{CROSS, "Skip"}, {START, "Skip"}}), "<IM19><IM02>Skip"},
        {"every face button",
         captionsOf({{CIRCLE, "Decide"}, {CROSS, "Back"}, {TRIANGLE, "Info"}, {START, "Menu"}, {SELECT, "Map"},
                     {SQUARE, "Sort"}}),
         "<IM20>Map <IM19>Menu <IM04>Sort <IM06>Info <IM02>Back <IM00>Decide"},
        {"an earlier caption stands in for an empty latest", captionsOf({{CIRCLE, ""}, {CIRCLE, "Talk", true}}),
         "<IM00>Talk"},
        {"the latest caption wins", captionsOf({{CIRCLE, "Decide"}, {CIRCLE, "Talk", true}}), "<IM00>Decide"},
    };
    // A failed EXPECT_EQ lets the loop go on, so the printed name is what tells which case broke.
    for (const Case& c : cases)
        EXPECT_EQ(ButtonHelp::compose(c.captions), c.line) << c.what;
}

class ButtonHelpTest : public inputtest::InputLayerTest {
protected:
    void SetUp() override {
        InputLayerTest::SetUp();
        uitest::addButtonHelpLayouts();
        start();
        // The bar's layout manager takes its layouts from an initialised layout system.
        ambrix::AXLayoutSystem::getInstance()->initialize(nullptr, "", nullptr, nullptr);
        m_bar = std::make_unique<ButtonHelp>();
        m_bar->initialize();
    }
    // The bar goes first, while the heaps of the base fixture and the layout system it was built
    // on still exist.
    void TearDown() override {
        m_bar.reset();
        InputLayerTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    void step(const ButtonHelp::Captions& captions) { m_bar->update(kBarFrame, captions); }

    std::unique_ptr<ButtonHelp> m_bar;
};

TEST_F(ButtonHelpTest, ALineShowsChangesAndHidesOnlyOnceStableForTwoUpdates) {
    ButtonHelp& bar = *m_bar;
    const ButtonHelp::Captions decide = captionsOf({{CIRCLE, "Decide"}});
    const ButtonHelp::Captions back = captionsOf({{CROSS, "Back"}});
    step(decide);
    EXPECT_FALSE(bar.isShown());
    EXPECT_EQ(bar.getText(), "");
    // The same line for a second update in a row meets the rule, so text and visibility change
    // together here.
    step(decide);
    EXPECT_TRUE(bar.isShown());
    EXPECT_EQ(bar.getText(), "<IM00>Decide");
    step(back);
    EXPECT_EQ(bar.getText(), "<IM00>Decide") << "a one-frame line changes nothing";
    // Separates the single "Back" update above from the pair below, so the change is reached by
    // two consecutive updates with the new line.
    step(decide);
    step(back);
    step(back);
    EXPECT_EQ(bar.getText(), "<IM02>Back");
    EXPECT_TRUE(bar.isShown());
    // Empty captions compose to an empty line, which has to hold for two updates like any other.
    step(captionsOf({}));
    EXPECT_TRUE(bar.isShown()) << "one empty update keeps the bar";
    step(captionsOf({}));
    EXPECT_FALSE(bar.isShown());
    EXPECT_EQ(bar.getText(), "<IM02>Back") << "the hidden bar keeps its text for the out animation";
}

// A hide request holds for the update it was made before: a stable bar hides at once and shows
// again on the next update with the same line.
TEST_F(ButtonHelpTest, AOneFrameHideRequestHidesAStableBar) {
    ButtonHelp& bar = *m_bar;
    const ButtonHelp::Captions decide = captionsOf({{CIRCLE, "Decide"}});
    step(decide);
    step(decide);
    // Stops the test here if the bar never showed, since the hide checked below would then prove
    // nothing.
    ASSERT_TRUE(bar.isShown());
    bar.requestHide();
    step(decide);
    EXPECT_FALSE(bar.isShown());
    step(decide);
    EXPECT_TRUE(bar.isShown());

    // A request on a line that is still changing waits like any other change.
    bar.requestHide();
    step(captionsOf({{CROSS, "Back"}}));
    EXPECT_TRUE(bar.isShown());
}

TEST_F(ButtonHelpTest, ThePollsOfTheFrameFeedTheBarAndItCanHideAtOnce) {
    ButtonHelp& bar = *m_bar;
    // Two passes with identical polls satisfy the two-update rule.
    for (int i = 0; i < 2; ++i) {
        // Each pass starts without captions, so the line comes from that pass's polls alone.
        ambrix::clearInputCaptions();
        // Only the captions matter here, so the results of the polls are ignored. Both directions
        // carry the same text because they share one icon in the expected line.
        ambrix::isDirectionInput(0, 1, "Move");
        ambrix::isDirectionInput(1, 1, "Move");
        ambrix::isButtonInput(ambrix::INPUT_CIRCLE, 1, "Decide");
        bar.update(kBarFrame);
    }
    EXPECT_EQ(bar.getText(), "<IM09>Move <IM00>Decide");
    EXPECT_TRUE(bar.isShown());

    bar.hideImmediately();
    EXPECT_FALSE(bar.isShown());
    // Nothing is cleared or polled in between, so the line is the same as before and one update is
    // enough.
    bar.update(kBarFrame);
    EXPECT_TRUE(bar.isShown()) << "the stable line shows again on the next update";
}

TEST_F(ButtonHelpTest, VisibilityFollowsTheShownLayoutsRootPane) {
    ButtonHelp& bar = *m_bar;
    EXPECT_TRUE(bar.isVisible());
    bar.setVisible(false);
    EXPECT_FALSE(bar.isVisible());
    // Changes the style while the bar is hidden: the hidden state must carry over to the layout of
    // the new style.
    bar.setEventStyle(true);
    EXPECT_FALSE(bar.isVisible());
    bar.setVisible(true);
    EXPECT_TRUE(bar.isVisible());
    EXPECT_TRUE(bar.isEventStyle()) << "showing the bar keeps its style";
}

} // namespace
