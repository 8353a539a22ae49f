// The shared dialog: frames chosen by the entry count, decide and cancel from the pad, values,
// the button-help style switched while open and put back once closed, reopening while closing,
// the message log holding input, the controller's wait for a first move, a layout without the
// dialog's panes.
#include <gtest/gtest.h>

#include <memory>

#include "InputTestSupport.h"
#include "../UiLayoutFixtures.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PaneText.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextDataXml.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "ui/widgets/ButtonHelp.h"
#include "ui/widgets/CommonDialogWindow.h"
#include "ui/widgets/SharedScreenQueries.h"
#include "ui/widgets/UIAccessors.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class CommonDialogWindowTest : public inputtest::InputLayerTest {
protected:
    void SetUp() override {
        InputLayerTest::SetUp();
        uitest::addDialogLayout();
        uitest::addButtonHelpLayouts();
        start();
        // The bar's layout manager takes its layouts from an initialised layout system.
        ambrix::AXLayoutSystem::getInstance()->initialize(nullptr, "", nullptr, nullptr);
        m_bar = std::make_unique<ButtonHelp>();
        m_bar->initialize();
    }
    void TearDown() override {
        uiqueries::setSystemMessageQuery(nullptr);
        uiqueries::setChoiceTextQuery(nullptr);
        uiqueries::setMessageLogQuery(nullptr);
        // The bar's layouts and the text table the captions created live in the test heaps, which
        // go with the base fixture.
        m_bar.reset();
        TextDataXml::releaseInstance();
        InputLayerTest::TearDown();
        ambrix::AXLayoutSystem::destroyInstance();
    }
    // One frame with a key held (0: none).
    void frame(CommonDialogWindow& dialog, uint8_t held) {
        for (uint8_t k : {platform::kKeyUpArrow, platform::kKeyDownArrow, platform::kKeyEnter, platform::kKeyEscape})
            platform::setScriptedKey(k, k == held);
        ambrix::updateInput();
        dialog.updateInput(kFrame);
        dialog.animate(kFrame);
    }
    void settle(CommonDialogWindow& dialog) {
        for (int i = 0; i < 10; ++i)
            frame(dialog, 0);
    }

    std::unique_ptr<ButtonHelp> m_bar;
    ButtonHelp& bar() { return *m_bar; }
};

} // namespace

TEST_F(CommonDialogWindowTest, EntryCountChoosesTheFrame) {
    CommonDialogWindow dialog;
    struct Case {
        size_t entries;
        int32_t frame;
    } cases[] = {{0, 0}, {2, 1}, {1, 2}, {3, 2}, {5, 2}};
    for (const Case& c : cases) {
        dialog.setContent("m", std::vector<std::string>(c.entries, "e"), -1, true);
        EXPECT_EQ(dialog.getCurrentFrame(), c.frame) << c.entries;
    }
    dialog.setContent("m", {"a"}, -1, true);
    dialog.setContent("m", {"b"}, -1, false);
    EXPECT_EQ(dialog.getCurrentFrame(), 1);
    const vxgl::scl::CPaneBase* no = dialog.getLayout()->findPane("Txt_no_01");
    EXPECT_EQ(std::u16string(no->getText()), u"b");
}

// A single entry shows in the three-choice frame: the two other panes are emptied even when an
// earlier content filled them, and their rows cannot take the cursor, so a decide always answers
// the one entry.
TEST_F(CommonDialogWindowTest, UnusedChoicePanesAreEmptiedAndTheirRowsSkipped) {
    CommonDialogWindow dialog;
    dialog.setContent("m", {"a", "b", "c"}, -1, true);
    dialog.setContent("Only one", {"only"}, -1, true);
    ASSERT_EQ(dialog.getCurrentFrame(), 2);
    const auto paneText = [&](const char* name) {
        return std::u16string(dialog.getLayout()->findPane(name)->getText());
    };
    EXPECT_EQ(paneText("Txt_sel_00_02"), u"only");
    EXPECT_EQ(paneText("Txt_sel_01_02"), u"");
    EXPECT_EQ(paneText("Txt_sel_02_02"), u"");
    EXPECT_EQ(paneText("Txt_msg_02"), u"Only one");
    dialog.setValues({40, 50, 60});
    dialog.open();
    settle(dialog);
    frame(dialog, platform::kKeyDownArrow);
    EXPECT_NE(dialog.getResult(), 2);
    EXPECT_EQ(dialog.getCursor(), 0);
    frame(dialog, 0);
    frame(dialog, platform::kKeyEnter);
    EXPECT_EQ(dialog.getResult(), 0);
    EXPECT_EQ(dialog.getValue(), 40);

    // Five entries: the first three show and all three rows take the cursor again.
    dialog.setContent("m", {"1", "2", "3", "4", "5"}, -1, true);
    EXPECT_EQ(paneText("Txt_sel_02_02"), u"3");
    dialog.setCursor(7);
    EXPECT_EQ(dialog.getCursor(), 2) << "the controller clamps the row";
}

TEST_F(CommonDialogWindowTest, ValuesCancelValueAndPaneRewrites) {
    CommonDialogWindow dialog;
    EXPECT_EQ(dialog.getValue(), 0) << "no content, no values: the cursor";
    dialog.setMessageText("ignored");  // no frame yet: nothing to write
    dialog.setContent("Pick", {"x", "y"}, -1, true);
    dialog.setCursor(1);
    EXPECT_EQ(dialog.getValue(), 1) << "without values the value is the cursor";
    const int32_t values[] = {7};
    dialog.setValues(values, 1);
    EXPECT_EQ(dialog.getValue(), 1) << "no value for the cursor row";
    dialog.setCursor(0);
    EXPECT_EQ(dialog.getValue(), 7);
    dialog.setCancelValue(99);
    dialog.addItem("z");
    EXPECT_EQ(dialog.getCurrentFrame(), 1) << "an appended entry waits for the next content";
    dialog.setContent("Pick", std::vector<std::string>{}, -1, false);
    EXPECT_EQ(dialog.getCurrentFrame(), 2);
    EXPECT_EQ(dialog.getCancelValue(), 0) << "new content resets the cancel value";

    dialog.setMessageText("Changed");
    dialog.setItemTexts({"X"});
    EXPECT_EQ(std::u16string(dialog.getLayout()->findPane("Txt_msg_02")->getText()), u"Changed");
    EXPECT_EQ(std::u16string(dialog.getLayout()->findPane("Txt_sel_00_02")->getText()), u"X");
    EXPECT_EQ(dialog.getMessage(), "Pick") << "the stored content stays";

    const char* const entries[] = {"one", "two", nullptr, "unseen"};
    dialog.setContent("q", entries, nullptr, true);
    EXPECT_EQ(dialog.getEntryCount(), 2u);
}

// Opening again while the close animation runs ends the close first, which puts the bar's style
// back; the open then switches it again, and the next close restores it.
TEST_F(CommonDialogWindowTest, ReopeningWhileClosingRestoresTheBarFirst) {
    CommonDialogWindow dialog;
    dialog.setContent("m", {"a", "b"}, -1, true);
    dialog.open();
    settle(dialog);
    dialog.close();
    frame(dialog, 0);
    ASSERT_TRUE(dialog.isAnimating());
    ASSERT_TRUE(bar().isEventStyle());
    dialog.open();
    EXPECT_TRUE(dialog.isOpen());
    EXPECT_TRUE(bar().isEventStyle());
    settle(dialog);
    dialog.close();
    settle(dialog);
    EXPECT_TRUE(dialog.isHidden());
    EXPECT_FALSE(bar().isEventStyle());

    // A bar already in the event style is left alone on open and close.
    bar().setEventStyle(true);
    CommonDialogWindow second;
    second.setContent("m", {}, -1, true);
    second.open();
    settle(second);
    second.close();
    settle(second);
    EXPECT_TRUE(bar().isEventStyle());

    // A window that does not manage the bar leaves its style alone; one asked to apply its
    // control at once switches the bar there and puts it back when it goes.
    bar().setEventStyle(false);
    CommonDialogWindow quiet;
    quiet.setContent("m", {}, -1, true);
    quiet.setButtonHelpControl(false, true);
    quiet.open();
    EXPECT_FALSE(bar().isEventStyle());
    {
        CommonDialogWindow eager;
        eager.setButtonHelpControl(true, true);
        EXPECT_TRUE(bar().isEventStyle());
    }
    EXPECT_FALSE(bar().isEventStyle());
}

TEST_F(CommonDialogWindowTest, TheMessageLogHoldsInputAndTheFirstMoveWaitHoldsTheHighlight) {
    static bool s_logOpen = false;
    uiqueries::setMessageLogQuery([] { return s_logOpen; });
    CommonDialogWindow dialog;
    dialog.setContent("m", {"a", "b"}, -1, true);
    dialog.open();
    settle(dialog);
    s_logOpen = true;
    frame(dialog, platform::kKeyEnter);
    EXPECT_EQ(dialog.getResult(), -1);
    s_logOpen = false;
    frame(dialog, 0);
    frame(dialog, platform::kKeyEnter);
    EXPECT_EQ(dialog.getResult(), 0);

    // While the controller waits for a first up or down, the highlight does not start.
    CommonDialogWindow waiting;
    waiting.setContent("m", {"a", "b"}, -1, true);
    waiting.getPadController()->setOption(ambrix::AXPadController::kOptionWaiting, true);
    waiting.open();
    settle(waiting);
    vxgl::scl::CAnimatorBase* first = waiting.getLayout()->findAnimator("Tag_cmn_dialog_a_01_yes_in");
    ASSERT_NE(first, nullptr);
    // Highlighted: played forward (the unhighlighted state is played backwards to frame 0).
    const auto highlighted = [&] { return first->getSpeed() > 0.0f; };
    EXPECT_FALSE(highlighted());
    frame(waiting, platform::kKeyDownArrow);
    EXPECT_EQ(waiting.getResult(), -1) << "the first press only ends the wait";
    EXPECT_EQ(waiting.getCursor(), 0);
    frame(waiting, 0);
    EXPECT_TRUE(highlighted()) << "the highlight starts on the first animate after the wait";
}

// Opening at once skips the open animation: it stands at its end (and stops on the first
// animate), the cursor's choice is highlighted, and the next frame reads input. Without a frame
// (no content) there is nothing to open.
TEST_F(CommonDialogWindowTest, OpenImmediatelySkipsTheOpenAnimation) {
    CommonDialogWindow dialog;
    dialog.openImmediately();
    EXPECT_FALSE(dialog.isOpen());
    dialog.setContent("m", {"a", "b"}, -1, true);
    dialog.setCursor(1);
    dialog.openImmediately();
    EXPECT_TRUE(dialog.isOpen());
    const vxgl::scl::CAnimatorBase* no = dialog.getLayout()->findAnimator("Tag_cmn_dialog_a_01_no_in");
    ASSERT_NE(no, nullptr);
    EXPECT_EQ(no->getCurrentFrame(), no->getEndFrame());
    frame(dialog, 0);
    EXPECT_FALSE(dialog.isAnimating());
    frame(dialog, platform::kKeyEnter);
    EXPECT_EQ(dialog.getResult(), 0);
    EXPECT_EQ(dialog.getCursor(), 1);
}

TEST_F(CommonDialogWindowTest, DecideAndCancelAreReportedForOneFrame) {
    CommonDialogWindow dialog;
    dialog.setContent("Return?", {"Yes", "No"}, -1, true);
    dialog.setCursor(1);
    dialog.open();
    EXPECT_TRUE(bar().isEventStyle());
    frame(dialog, platform::kKeyEnter);
    EXPECT_EQ(dialog.getResult(), -1) << "input waits for the open animation";
    settle(dialog);
    frame(dialog, platform::kKeyEscape);
    EXPECT_EQ(dialog.getResult(), 1);
    EXPECT_TRUE(dialog.isCancelled());
    frame(dialog, 0);
    EXPECT_EQ(dialog.getResult(), -1);
    EXPECT_FALSE(dialog.isCancelled());
    frame(dialog, platform::kKeyEnter);
    EXPECT_EQ(dialog.getResult(), 0);
    EXPECT_EQ(dialog.getCursor(), 1);
    dialog.close();
    EXPECT_TRUE(bar().isEventStyle());
    settle(dialog);
    EXPECT_TRUE(dialog.isHidden());
    EXPECT_FALSE(bar().isEventStyle());
}

TEST_F(CommonDialogWindowTest, SystemMessagesAndChoiceGroupsComeFromTheInstalledQueries) {
    uiqueries::setSystemMessageQuery([](int32_t index, std::string& text) {
        text = "msg" + std::to_string(index);
        return index == 9;
    });
    uiqueries::setChoiceTextQuery([](int32_t group, int32_t entry) -> const char* {
        static const char* const kTexts[12] = {"Yes", "No", nullptr, "unseen"};
        return group == 4 ? kTexts[entry] : nullptr;
    });
    CommonDialogWindow dialog;
    dialog.setContentFromSystemMessage(9, 4, -1, true);
    EXPECT_EQ(dialog.getMessage(), "msg9");
    EXPECT_EQ(dialog.getEntryCount(), 2u) << "the group's texts up to the first empty one";
    EXPECT_EQ(dialog.getChoiceGroup(), 4);
    dialog.setContentFromSystemMessage(3, 5, -1, true);
    EXPECT_EQ(dialog.getMessage(), "") << "an unknown message shows no text";
    EXPECT_EQ(dialog.getEntryCount(), 0u);
    EXPECT_EQ(dialog.getCurrentFrame(), 0);
    dialog.setContentFromChoiceGroup("Sure?", 4, -1, true);
    EXPECT_EQ(dialog.getMessage(), "Sure?");
    EXPECT_EQ(dialog.getCurrentFrame(), 1);
}

TEST_F(CommonDialogWindowTest, WithoutItsLayoutTheDialogStillAnswers) {
    ambrix::AXLayoutSystem::getInstance()->releaseLayoutFile("99_cmn_dialog_a");
    CommonDialogWindow dialog;
    dialog.setContent("m", {"a", "b"}, -1, true);
    dialog.open();
    frame(dialog, platform::kKeyDownArrow);
    EXPECT_EQ(dialog.getResult(), 2);
    frame(dialog, platform::kKeyEnter);
    EXPECT_EQ(dialog.getResult(), 0);
    EXPECT_EQ(dialog.getCursor(), 1);
}

TEST_F(CommonDialogWindowTest, ButtonHelpDrawsOncePerFrameAndRendersTheQueuedLayouts) {
    ambrix::AXLayout screen;
    screen.load("99_cmn_dialog_a");
    screen.draw();
    bar().beginFrame();
    bar().draw();
    bar().draw();
    EXPECT_EQ(screen.getDrawCount(), 1u);
    bar().setText("<IM00>OK");
    EXPECT_EQ(bar().getText(), "<IM00>OK");
}

namespace {

// Screens poll isAnimatorPlaying until their open animation ends; a play-once animator answers
// true until it reaches its end (or is stopped), then false.
TEST_F(CommonDialogWindowTest, AnAnimatorCountsAsPlayingUntilItsPlayingBitClears) {
    ambrix::AXLayout* layout = ambrix::AXLayout::create();
    ASSERT_NE(layout, nullptr);
    layout->load("99_cmn_dialog_a");
    ASSERT_TRUE(layout->isReady());
    vxgl::scl::CAnimatorBase* animator = layout->createAnimator("Tag_cmn_dialog_a_00_in");
    ASSERT_NE(animator, nullptr);
    EXPECT_FALSE(isAnimatorPlaying(animator));
    EXPECT_FALSE(isAnimatorPlaying(nullptr));
    animator->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
    int frames = 0;
    while (isAnimatorPlaying(animator) && frames < 100) {
        layout->update(kFrame);
        ++frames;
    }
    EXPECT_GT(frames, 1) << "a five-frame animation plays over several frames";
    EXPECT_LT(frames, 100) << "and its playing bit clears at its end";
    animator->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
    EXPECT_TRUE(isAnimatorPlaying(animator));
    animator->stop();
    EXPECT_FALSE(isAnimatorPlaying(animator));
    ambrix::deleteLayout(layout);
}

} // namespace

// The choices stand under the message at the layout's heights; a content without a message (a
// talk's choice, whose question is in its balloon) centres the shown choices, their highlight bars
// with them, on the frame's middle instead of leaving the message's row empty above them.
TEST_F(CommonDialogWindowTest, WithoutAMessageTheShownChoicesAreCentredInTheFrame) {
    layoutfile::LayoutDescription d;
    d.panes.push_back({"Root_cmn_dialog_a", 0, false});
    const float messageY[3] = {0.0f, 68.0f, 95.0f};
    for (int f = 0; f < 3; ++f) {
        const std::string n = "0" + std::to_string(f);
        d.panes.push_back({"Null_cmn_dialog_a_" + n, 0, false});
        d.panes.push_back({"Txt_msg_" + n, 2, false, 960, 120, 0x11, 1, {}, 0.0f, messageY[f]});
        d.parents.push_back({"Txt_msg_" + n, "Null_cmn_dialog_a_" + n});
    }
    const auto choice = [&](const std::string& frame, const std::string& text, const std::string& cursor, float y) {
        d.panes.push_back({text, 2, false, 600, 40, 0x11, 1, {}, 0.0f, y});
        d.panes.push_back({cursor, 1, false, 640, 48, 0x11, 1, {}, 0.0f, y});
        d.parents.push_back({text, frame});
        d.parents.push_back({cursor, frame});
    };
    choice("Null_cmn_dialog_a_01", "Txt_yes_01", "cmn_cursor_00_01", -17.0f);
    choice("Null_cmn_dialog_a_01", "Txt_no_01", "cmn_cursor_01_01", -73.0f);
    for (int i = 0; i < 3; ++i)
        choice("Null_cmn_dialog_a_02", "Txt_sel_0" + std::to_string(i) + "_02", "cmn_cursor_0" + std::to_string(i) + "_02",
               10.0f - 56.0f * float(i));
    ASSERT_TRUE(layoutfile::cacheLayoutDescription("99_cmn_dialog_a", d));

    CommonDialogWindow dialog;
    const auto heightOf = [&](const char* name) { return dialog.getLayout()->findPane(name)->getPosition().y; };
    struct Case {
        const char* message;
        std::vector<std::string> entries;
        std::vector<std::pair<const char*, float>> heights;
    } cases[] = {
        {"", {"Yes", "No"}, {{"Txt_yes_01", 28.0f}, {"cmn_cursor_00_01", 28.0f}, {"Txt_no_01", -28.0f},
                             {"cmn_cursor_01_01", -28.0f}}},
        {"Go?", {"Yes", "No"}, {{"Txt_yes_01", -17.0f}, {"cmn_cursor_00_01", -17.0f}, {"Txt_no_01", -73.0f}}},
        {"", {"a", "b", "c"}, {{"Txt_sel_00_02", 56.0f}, {"Txt_sel_01_02", 0.0f}, {"cmn_cursor_02_02", -56.0f}}},
        // One entry in the three-choice frame: that one row is centred.
        {"", {"only"}, {{"Txt_sel_00_02", 0.0f}, {"cmn_cursor_00_02", 0.0f}}},
        {"Pick", {"a", "b", "c"}, {{"Txt_sel_00_02", 10.0f}, {"Txt_sel_02_02", -102.0f}}},
    };
    for (const Case& c : cases) {
        dialog.setContent(c.message, c.entries, -1, true);
        for (const auto& [pane, y] : c.heights)
            EXPECT_FLOAT_EQ(heightOf(pane), y) << '"' << c.message << "\" " << c.entries.size() << ' ' << pane;
    }
}
