// Text box panes: the text's count rules, the flags that text, box and marquee changes set, the
// render-side jobs their drawing posts and releases, the two drawing modes; and the drawing gate
// that picture panes share with them.
#include <gtest/gtest.h>

#include <string>

#include "TextBoxTestSupport.h"
#include "screenlayout/BasicPanes.h"

using namespace vxgl::scl;

namespace {

class TextBoxPaneFixture : public scltext::TextBoxFixture {};

bool flag(const CPaneBase* pane, int32_t bit) { return pane->testFlag(bit); }

} // namespace

TEST_F(TextBoxPaneFixture, SetTextCopiesByCountOrUpToTheEnd) {
    CTextBoxPane* box = textBox("Txt_a", 60, 20);
    ASSERT_NE(box, nullptr);
    const char16_t withZero[] = {u'a', 0, u'b', u'c', 0};
    box->setText(withZero, 3);
    EXPECT_EQ(std::u16string(box->getText(), 3), std::u16string(withZero, 3)) << "the 0 inside is copied";
    EXPECT_EQ(box->getText()[3], 0);
    box->setText(u"hello", 0);
    EXPECT_EQ(std::u16string(box->getText()), u"hello");
    box->setText(u"hey", uint32_t(-4));
    EXPECT_EQ(std::u16string(box->getText()), u"hey");
}

TEST_F(TextBoxPaneFixture, FlagsFollowTextBoxAndMarqueeChanges) {
    CTextBoxPane* box = textBox("Txt_f", 60, 20);
    EXPECT_TRUE(flag(box, CTextBoxPane::kFlagPrimaryCopy));
    EXPECT_TRUE(flag(box, CPaneBase::kFlagFactoryMade));
    box->setText(u"abc", 0);
    EXPECT_TRUE(flag(box, CTextBoxPane::kFlagRedrawText));
    EXPECT_FALSE(flag(box, CTextBoxPane::kFlagExtentValid));
    box->measureText(system->getTextConverter());
    EXPECT_TRUE(flag(box, CTextBoxPane::kFlagExtentValid));
    EXPECT_EQ(box->getTextExtent().width, 30 + 0);
    EXPECT_EQ(box->getTextExtent().lineCount, 1);
    ASSERT_NE(box->ensureTextAddonOfLayout(CTextBoxPane::kAddonOverflowPolicy), nullptr);
    EXPECT_TRUE(box->hasTextAddon(CTextBoxPane::kAddonMarquee)) << "the policy brings a marquee";
    EXPECT_TRUE(flag(box, CTextBoxPane::kFlagOverflowPending));
    box->updateDrawState(nullptr);
    EXPECT_FALSE(flag(box, CTextBoxPane::kFlagOverflowPending));
    EXPECT_EQ(box->getTextAttributesRecord(0)->fitMode, 2) << "the text fits";
    box->setText(u"a text far wider than its box", 0);
    EXPECT_TRUE(flag(box, CTextBoxPane::kFlagOverflowPending));
    box->updateDrawState(nullptr);
    EXPECT_EQ(box->getTextAttributesRecord(0)->fitMode, 0);
    EXPECT_TRUE(box->getMarquee()->isRunning(true));
    recordFrame();
    EXPECT_FALSE(flag(box, CTextBoxPane::kFlagRedrawText));
    box->updateDrawState(nullptr);
    EXPECT_TRUE(flag(box, CTextBoxPane::kFlagRedrawText)) << "a moving marquee draws the text again";
}

TEST_F(TextBoxPaneFixture, OverflowToleranceChoosesBetweenFittingAndScrolling) {
    struct Case {
        int16_t boxWidth;
        int32_t fitMode;
        bool scrolling;
    };
    // "abc" is 30 wide: 9 too wide still fits, 10 too wide scrolls left in a loop.
    for (const Case& c : {Case{21, 2, false}, Case{20, 0, true}}) {
        CTextBoxPane* box = textBox(c.scrolling ? "Txt_scroll" : "Txt_fit", c.boxWidth, 20);
        box->setText(u"abc", 0);
        ASSERT_NE(box->ensureTextAddonOfLayout(CTextBoxPane::kAddonOverflowPolicy), nullptr);
        box->getTextAttributesRecord(0)->offsetX = 5.0f;
        box->applyOverflowPolicy();
        EXPECT_EQ(box->getTextAttributesRecord(0)->fitMode, c.fitMode) << c.boxWidth;
        const S_TEXT_MARQUEE* marquee = box->getMarquee();
        EXPECT_EQ(marquee->isRunning(true), c.scrolling) << c.boxWidth;
        if (c.scrolling) {
            EXPECT_EQ(marquee->direction, 0);
            EXPECT_EQ(marquee->loopMode, 1);
        } else {
            EXPECT_FLOAT_EQ(box->getTextAttributesRecord(0)->offsetX, 0.0f);
        }
    }
}

TEST_F(TextBoxPaneFixture, ScrollExtentOfATextWithoutLinesStepsByItsWholeHeight) {
    CTextBoxPane* box = textBox("Txt_e", 50, 30);
    auto* extent = static_cast<S_TEXT_SCROLL_EXTENT*>(box->ensureTextAddonOfLayout(CTextBoxPane::kAddonScrollExtent));
    ASSERT_NE(extent, nullptr);
    EXPECT_EQ(extent->viewWidth, 50);
    EXPECT_EQ(extent->contentHeight, 30);
    EXPECT_EQ(extent->lineStep, 30u) << "no lines count as one";
    box->setText(u"one\ntwo\nthree", 0);
    EXPECT_EQ(extent->contentHeight, 60);
    EXPECT_EQ(extent->lineStep, 20u);
    EXPECT_EQ(extent->contentWidth, 50);
}

TEST_F(TextBoxPaneFixture, DrawingPostsJobsOnlyWhenTheTextChanged) {
    CTextBoxPane* box = textBox("Txt_j", 60, 20);
    box->setText(u"job", 0);
    EXPECT_EQ(recordFrame(), 1u);
    EXPECT_EQ(pendingJobs(), (std::vector<int32_t>{11})) << "one draw-text job, primary";
    EXPECT_FALSE(flag(box, CTextBoxPane::kFlagRedrawText));
    EXPECT_EQ(recordFrame(), 1u) << "unchanged text still draws its quad";
    EXPECT_EQ(pendingJobs().size(), 1u);
    EXPECT_EQ(box->getDrawText(), nullptr);
    // A looping marquee whose copy follows seamlessly posts the copy without clearing.
    auto* marquee = static_cast<S_TEXT_MARQUEE*>(box->ensureTextAddonOfLayout(CTextBoxPane::kAddonMarquee));
    ASSERT_NE(marquee, nullptr);
    marquee->gap = 10;
    marquee->setTextSize(100, 20);
    marquee->setBoxSize(60, 20);
    ASSERT_TRUE(marquee->start(true));
    marquee->position = 120;
    ASSERT_TRUE(marquee->isWrapCopyVisible());
    box->commitText();
    recordFrame();
    EXPECT_EQ(pendingJobs(), (std::vector<int32_t>{11, 11, 10}));
}

TEST_F(TextBoxPaneFixture, AFailedPostKeepsTheTextToDraw) {
    CTextBoxPane* box = textBox("Txt_p", 60, 20);
    box->setText(u"later", 0);
    system->setJobCreationEnabled(false);
    EXPECT_EQ(recordFrame(), 0u);
    EXPECT_TRUE(flag(box, CTextBoxPane::kFlagRedrawText));
    system->setJobCreationEnabled(true);
    EXPECT_EQ(recordFrame(), 1u);
    EXPECT_FALSE(flag(box, CTextBoxPane::kFlagRedrawText));
}

TEST_F(TextBoxPaneFixture, ABoxOfAnotherSizeReplacesItsTargets) {
    CTextBoxPane* box = textBox("Txt_s", 60, 20);
    vxgl::CDX11Texture* before = box->getTextTexture();
    ASSERT_NE(before, nullptr);
    box->setText(u"size", 0);
    recordFrame();
    box->layoutText();
    EXPECT_EQ(box->getTextTexture(), before) << "same size: same targets";
    EXPECT_EQ(pendingJobs(), (std::vector<int32_t>{11}));
    box->setSize(80, 24);
    box->layoutText();
    ASSERT_NE(box->getTextTexture(), nullptr);
    EXPECT_NE(box->getTextTexture(), before);
    EXPECT_EQ(box->getTextTexture()->getWidth(), 80);
    EXPECT_EQ(box->getShadowTexture()->getHeight(), 24);
    EXPECT_EQ(pendingJobs(), (std::vector<int32_t>{3, 3, 3})) << "its pending draw dropped, three deletes";
    EXPECT_EQ(std::u16string(box->getText()), u"size");
}

TEST_F(TextBoxPaneFixture, ReleasingTargetsLeavesOtherPanesJobsInOrder) {
    CTextBoxPane* first = textBox("Txt_1", 60, 20);
    CTextBoxPane* second = textBox("Txt_2", 60, 20);
    first->setText(u"one", 0);
    second->setText(u"two", 0);
    recordFrame();
    ASSERT_EQ(pendingJobs(), (std::vector<int32_t>{11, 11}));
    first->releaseRenderTargets();
    EXPECT_EQ(pendingJobs(), (std::vector<int32_t>{11, 3, 3, 3}));
    EXPECT_EQ(first->getTextTexture(), nullptr);
    EXPECT_EQ(recordFrame(), 1u) << "a box without targets skips drawing";
}

TEST_F(TextBoxPaneFixture, DirectModeDrawsCommandsAtTheTextOrigin) {
    CTextBoxPane* box = textBox("Txt_d", 60, 20);
    ASSERT_TRUE(CTextBoxPane::switchPaneToDirectText(box, 640, 480, true));
    EXPECT_FALSE(box->switchToDirectText(640, 480, true)) << "once only";
    EXPECT_EQ(box->getTextTexture(), nullptr);
    EXPECT_EQ(recordFrame(), 0u) << "an empty text draws nothing";
    box->setText(u"ab", 0);
    box->setPosition(S_FLOAT_VECTOR4{10.0f, 20.0f, 0.0f, 1.0f});
    layout->updatePanes(nullptr);
    EXPECT_EQ(recordFrame(), 1u);
    const prvt::CTextDrawInfo* info = box->getTextDrawInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getCommandCount(), 3u) << "the line's position and two glyphs";
    // Centred pivot and alignment: origin = screen centre + translation - half the box.
    const Matrix4* transform = info->getWorldMatrix();
    EXPECT_FLOAT_EQ(transform->at(3, 0), 320.0f + 10.0f - 30.0f);
    EXPECT_FLOAT_EQ(transform->at(3, 1), 240.0f - 20.0f - 10.0f);
    EXPECT_TRUE(pendingJobs().empty()) << "direct mode posts no jobs";
}

TEST_F(TextBoxPaneFixture, PanesSkipDrawingWhenTransparentOrUnderAHiddenAncestor) {
    CPaneBase* root = layout->createPane("Null_r", CPaneBase::KIND_NULL, 0, 0, 2, 0);
    auto* picture = static_cast<CPicturePane*>(layout->createPane("Tex_p", CPaneBase::KIND_PICTURE, 8, 8, 0, 0));
    CTextBoxPane* box = textBox("Txt_h", 60, 20);
    CPaneBase::attachTo(root, picture, false);
    CPaneBase::attachTo(root, box, false);
    box->setText(u"x", 0);
    layout->updatePanes(nullptr);
    EXPECT_EQ(recordFrame(), 2u);
    picture->getBlendInfo(0)->alpha = 0;
    layout->updatePanes(nullptr);
    EXPECT_EQ(recordFrame(), 1u);
    picture->setFlag(CPaneBase::kFlagDrawAlways, true);
    EXPECT_EQ(recordFrame(), 2u) << "bit 14 draws it anyway";
    picture->setFlag(CPaneBase::kFlagDrawAlways, false);
    root->setVisible(false);
    EXPECT_EQ(recordFrame(), 0u);
}
