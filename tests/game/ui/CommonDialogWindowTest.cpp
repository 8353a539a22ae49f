// The shared dialog: frames chosen by the entry count, decide and cancel from the pad, the
// button-help style switched while open and put back once closed, a layout without the dialog's
// panes; the button-help bar hidden for one frame on request.
#include <gtest/gtest.h>

#include <memory>

#include "InputTestSupport.h"
#include "UiLayoutFixtures.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/TextDataXml.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "ui/ButtonHelp.h"
#include "ui/UIAccessors.h"
#include "ui/CommonDialogWindow.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class CommonDialogWindowTest : public inputtest::InputLayerTest {
protected:
    void SetUp() override {
        InputLayerTest::SetUp();
        uitest::addDialogLayout();
        uitest::addButtonHelpLayouts();
        start();
        m_bar = std::make_unique<ButtonHelp>();
        m_bar->initialize();
    }
    void TearDown() override {
        CommonDialogWindow::setSystemMessageLookup(nullptr);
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

TEST_F(CommonDialogWindowTest, SystemMessagesComeFromTheInstalledLookup) {
    CommonDialogWindow::setSystemMessageLookup(
        [](int32_t index, int32_t group, std::string& message, std::vector<std::string>& choices) {
            message = "msg" + std::to_string(index);
            choices = {"g" + std::to_string(group), "x"};
            return true;
        });
    CommonDialogWindow dialog;
    dialog.setContentFromSystemMessage(9, 0, -1, true);
    EXPECT_EQ(dialog.getMessage(), "msg9");
    EXPECT_EQ(dialog.getEntryCount(), 2u);
    EXPECT_EQ(dialog.getChoiceGroup(), 0);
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

// The bar's hide request holds for the frame it was made in: that frame's draw leaves the bar out
// and the next frame shows it again unless asked anew.
TEST_F(CommonDialogWindowTest, TheButtonHelpBarHidesForOneFrameWhenAsked) {
    const auto drawFrame = [&](bool hide) {
        bar().beginFrame();
        if (hide)
            bar().requestHide();
        bar().draw();
        bar().draw();  // a second draw in the frame changes nothing
        return bar().wasShownAtLastDraw();
    };
    EXPECT_TRUE(drawFrame(false));
    EXPECT_FALSE(drawFrame(true));
    EXPECT_TRUE(drawFrame(false));
    bar().setVisible(false);
    bar().requestHide();
    bar().beginFrame();
    bar().draw();
    bar().setVisible(true);
    EXPECT_TRUE(drawFrame(false)) << "a request made while the bar was hidden lapses with its frame";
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
