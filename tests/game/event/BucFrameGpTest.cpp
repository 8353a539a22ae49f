// The portrait balloon frame over a cached layout file: the newest frame is the current one, open
// and close jump to the end for short times and otherwise play at 1 / seconds, the texts clear
// only once the out-animation has stopped, and its commands act at once.
#include "LayoutFromDescription.h"
#include "event/BucFrameGp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DemoTables.h"
#include "HeapTestSupport.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutSystem.h"
#include "ambrix/layout/PaneText.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace {

std::string bucFramePaneText(const vxgl::scl::CPaneBase* pane) {
    std::string out;
    const char16_t* text = pane != nullptr ? pane->getText() : nullptr;
    for (; text != nullptr && *text != 0; ++text)
        out.push_back(char(*text));
    return out;
}

EventCmdArgList bucFrameCommand(std::vector<uint32_t> words) {
    return EventCmdArgList(std::move(words));
}

class BucFrameGpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heaps.ok());
        layoutfile::LayoutDescription frame;
        frame.panes = {{"Root_cmn_dialog_c", 0, false},
                       {BucFrameGp::kBasePaneName, 3, false},
                       {BucFrameGp::kNamePaneName, 2, false},
                       {BucFrameGp::kMessagePaneName, 2, false}};
        frame.animationTags = {{BucFrameGp::kBaseInName, 0, 30, {BucFrameGp::kBasePaneName}},
                               {BucFrameGp::kBaseOutName, 0, 30, {BucFrameGp::kBasePaneName}},
                               {BucFrameGp::kTextInName, 0, 10, {}},
                               {BucFrameGp::kTextOutName, 0, 10, {}}};
        layoutfile::cacheLayoutDescription(BucFrameGp::kLayoutName, frame);
    }
    void TearDown() override { ambrix::AXLayoutSystem::destroyInstance(); }
    testsupport::SmallFrameworkHeaps m_heaps;
};

TEST_F(BucFrameGpTest, TheNewestFrameIsCurrentAndItsPartsAreFound) {
    EXPECT_EQ(BucFrameGp::getInstance(), nullptr);
    {
        BucFrameGp first;
        EXPECT_EQ(BucFrameGp::getInstance(), &first);
        {
            BucFrameGp second;
            EXPECT_EQ(BucFrameGp::getInstance(), &second);
        }
        EXPECT_EQ(BucFrameGp::getInstance(), nullptr) << "the newest went, none is current";
        EXPECT_NE(first.getBaseInAnimator(), nullptr);
        EXPECT_NE(first.getTextOutAnimator(), nullptr);
        EXPECT_NE(first.getNamePane(), nullptr);
        EXPECT_NE(first.getBasePane(), nullptr);
        EXPECT_STREQ(BucFrameGp::getLayoutName(), "99_cmn_dialog_c");
        first.setRootVisible(false);
        EXPECT_FALSE(first.isShown());
        first.setRootVisible(true);
        EXPECT_TRUE(first.isRootVisible());
    }
    EXPECT_EQ(BucFrameGp::getInstance(), nullptr);
}

TEST_F(BucFrameGpTest, OpenJumpsToTheEndForShortTimesAndPlaysAtOneOverSecondsOtherwise) {
    BucFrameGp frame;
    vxgl::scl::CAnimatorBase* in = frame.getBaseInAnimator();
    ASSERT_NE(in, nullptr);
    frame.open(0.01f);
    EXPECT_FALSE(in->isPlaying());
    EXPECT_FLOAT_EQ(in->getCurrentFrame(), in->getEndFrame());
    EXPECT_FALSE(frame.isAnimating());

    frame.open(0.5f);
    EXPECT_TRUE(in->isPlaying());
    EXPECT_FLOAT_EQ(in->getSpeed(), 2.0f);
    EXPECT_TRUE(frame.isAnimating());
    frame.close(0.0f);
    EXPECT_FALSE(in->isPlaying()) << "closing stops the in-animation";
    EXPECT_FALSE(frame.getBaseOutAnimator()->isPlaying());
}

TEST_F(BucFrameGpTest, TextsStayUntilTheOutAnimationHasStopped) {
    BucFrameGp frame;
    ambrix::setPaneText(frame.getNamePane(), "Name");
    ambrix::setPaneText(frame.getMessagePane(), "Line");
    frame.execCommand(bucFrameCommand({kBucFrameClose, 50}));
    EXPECT_TRUE(frame.isClosing());
    EXPECT_TRUE(frame.getBaseOutAnimator()->isPlaying());
    frame.update(0.1f);
    EXPECT_EQ(bucFramePaneText(frame.getNamePane()), "Name");
    EXPECT_EQ(bucFramePaneText(frame.getMessagePane()), "Line");
    for (int i = 0; i < 20 && frame.getBaseOutAnimator()->isPlaying(); ++i)
        frame.update(0.1f);
    ASSERT_FALSE(frame.getBaseOutAnimator()->isPlaying());
    frame.update(0.1f);
    EXPECT_EQ(bucFramePaneText(frame.getNamePane()), "");
    EXPECT_EQ(bucFramePaneText(frame.getMessagePane()), "");
    EXPECT_FALSE(frame.isClosing());
}

// A close of no time (the one a new frame starts with) empties the texts at once and leaves nothing
// pending: a line written into the closed frame before its next update stays. The pending close
// once emptied that first line, so an event that opened its balloons and showed a line in the same
// frame showed an empty window.
TEST_F(BucFrameGpTest, AnInstantCloseEmptiesTheTextsAtOnceAndKeepsALineWrittenAfterIt) {
    BucFrameGp frame;
    ambrix::setPaneText(frame.getMessagePane(), "Old line");
    frame.close(0.0f);
    EXPECT_FALSE(frame.isClosing());
    EXPECT_EQ(bucFramePaneText(frame.getMessagePane()), "");
    ambrix::setPaneText(frame.getNamePane(), "Name");
    ambrix::setPaneText(frame.getMessagePane(), "The term is over.");
    frame.update(0.1f);
    frame.update(0.1f);
    EXPECT_EQ(bucFramePaneText(frame.getNamePane()), "Name");
    EXPECT_EQ(bucFramePaneText(frame.getMessagePane()), "The term is over.");
}

TEST_F(BucFrameGpTest, CommandsActAtOnceAndAnswerFalse) {
    BucFrameGp frame;
    for (uint32_t code : {kBucFrameOpen, kBucFrameClose, kBucFrameWait, kBucFrameOpenNoBase})
        EXPECT_TRUE(frame.isMyCommand(bucFrameCommand({code})));
    EXPECT_FALSE(frame.isMyCommand(bucFrameCommand({0x74200014u, 0})));
    EXPECT_TRUE(frame.isMyWaitCommand(bucFrameCommand({kBucFrameQueueWait})));

    EXPECT_FALSE(frame.execCommand(bucFrameCommand({kBucFrameOpenNoBase, 100})));
    EXPECT_FALSE(frame.getBasePane()->isVisible());
    EXPECT_TRUE(frame.getBaseInAnimator()->isPlaying());
    EXPECT_FALSE(frame.updateCommand(0.0f, bucFrameCommand({kBucFrameWait}))) << "the wait holds while animating";
    EXPECT_FALSE(frame.execCommand(bucFrameCommand({kBucFrameOpen})));
    EXPECT_TRUE(frame.getBasePane()->isVisible());
    // Through the queue: refused at the start, so nothing stays queued.
    EXPECT_TRUE(frame.pushCommand(0.0f, bucFrameCommand({kBucFrameClose})));
    EXPECT_TRUE(frame.getOwnQueue().isEmpty());
}

// The demo set's portrait balloon carries a panel under its lines, hung under the base pane: a
// new balloon (closed at once, as its manager starts it) draws no panel, the open with its base
// fades the panel in, the open without its base leaves it out, and a timed close fades it out and
// hides it. The layout once had no picture at all, so every event line stood bare over the scene.
TEST(BucFrameGpDemoLayoutTest, TheDemoPanelIsShownByTheOpenAndHiddenByTheClose) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    const auto& layouts = demodata::hudLayoutDescriptions();
    const auto demo = std::find_if(layouts.begin(), layouts.end(),
                                   [](const auto& layout) { return layout.first == BucFrameGp::kLayoutName; });
    ASSERT_NE(demo, layouts.end());
    layoutfile::cacheLayoutDescription(BucFrameGp::kLayoutName, demo->second);
    {
        BucFrameGp frame;
        const vxgl::scl::CPaneBase* panel = frame.getLayout()->findPane("Pic_cmn_dialog_c_panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->getParent(), frame.getBasePane()) << "hiding the base hides the panel";
        const auto drawn = [&] { return panel->isVisibleInTree() && panel->getEffectiveAlpha() > 0; };
        frame.setRootVisible(true);
        frame.close(0.0f);
        frame.update(0.0f);
        EXPECT_FALSE(drawn()) << "a new balloon starts closed";

        frame.execCommand(bucFrameCommand({kBucFrameOpen, 20}));
        // A fifth of a second: two hundredths in, the panel is on its way in.
        frame.update(0.01f);
        frame.update(0.01f);
        EXPECT_TRUE(drawn());
        EXPECT_LT(panel->getEffectiveAlpha(), 255) << "fading in";
        for (int i = 0; i < 10; ++i)
            frame.update(0.05f);
        EXPECT_TRUE(drawn());
        EXPECT_EQ(panel->getEffectiveAlpha(), 255);

        frame.execCommand(bucFrameCommand({kBucFrameClose, 20}));
        frame.update(0.01f);
        frame.update(0.01f);
        EXPECT_TRUE(drawn()) << "fading out";
        EXPECT_LT(panel->getEffectiveAlpha(), 255) << "fading out";
        for (int i = 0; i < 10; ++i)
            frame.update(0.05f);
        EXPECT_FALSE(drawn()) << "closed";

        frame.execCommand(bucFrameCommand({kBucFrameOpenNoBase, 0}));
        frame.update(0.0f);
        EXPECT_FALSE(drawn()) << "the open without its base shows no panel";
        frame.execCommand(bucFrameCommand({kBucFrameOpen, 0}));
        frame.update(0.0f);
        EXPECT_TRUE(drawn());
    }
    ambrix::AXLayoutSystem::destroyInstance();
}

// The demo panel's page arrow: nothing before any line (the frame stands from the conversation's
// start), in as a line's fade-in ends, so a waiting line shows where to press, and out with the
// line's fade-out. The panel's lines once waited with no mark at all.
TEST(BucFrameGpDemoLayoutTest, TheDemoPanelShowsItsPageArrowWithAWaitingLineOnly) {
    testsupport::SmallFrameworkHeaps heaps;
    ASSERT_TRUE(heaps.ok());
    const auto& layouts = demodata::hudLayoutDescriptions();
    const auto demo = std::find_if(layouts.begin(), layouts.end(),
                                   [](const auto& layout) { return layout.first == BucFrameGp::kLayoutName; });
    ASSERT_NE(demo, layouts.end());
    layoutfile::cacheLayoutDescription(BucFrameGp::kLayoutName, demo->second);
    {
        BucFrameGp frame;
        const vxgl::scl::CPaneBase* arrow = frame.getLayout()->findPane("Pic_cmn_dialog_c_arrow");
        ASSERT_NE(arrow, nullptr);
        const auto drawn = [&] { return arrow->isVisibleInTree() && arrow->getEffectiveAlpha() > 0; };
        frame.setRootVisible(true);
        frame.close(0.0f);
        frame.update(0.0f);
        EXPECT_FALSE(drawn()) << "no line yet";
        frame.execCommand(bucFrameCommand({kBucFrameOpen, 20}));
        for (int i = 0; i < 10; ++i)
            frame.update(0.05f);
        EXPECT_FALSE(drawn()) << "the panel alone asks for nothing";

        // A line fades in as its balloon opens it (the text-in animation), then waits.
        frame.getTextInAnimator()->play(0, true);
        frame.update(0.0f);
        EXPECT_FALSE(drawn()) << "not while the line comes in";
        for (int i = 0; i < 20; ++i)
            frame.update(1.0f / 60.0f);
        EXPECT_TRUE(drawn()) << "the line waits";
        EXPECT_EQ(arrow->getEffectiveAlpha(), 255);

        frame.getTextOutAnimator()->play(0, true);
        for (int i = 0; i < 20; ++i)
            frame.update(1.0f / 60.0f);
        EXPECT_FALSE(drawn()) << "gone with the line";
    }
    ambrix::AXLayoutSystem::destroyInstance();
}

} // namespace
