// Animator playback: frame stepping, the boundary frame shown once, finishing and wrapping.
#include <gtest/gtest.h>

#include <vector>

#include "screenlayout/AnimatorBase.h"
#include "screenlayout/Layout.h"

using vxgl::scl::CAnimatorBase;

namespace {

std::vector<float> run(CAnimatorBase& animator, int steps, float dt) {
    std::vector<float> frames;
    for (int i = 0; i < steps; ++i) {
        animator.step(dt);
        frames.push_back(animator.getCurrentFrame());
    }
    return frames;
}

} // namespace

TEST(ScreenLayoutAnimator, OncePlaybackShowsEveryFrameThenFinishesOnTheNextStep) {
    CAnimatorBase animator(0.0f, 10.0f, {});
    animator.play(CAnimatorBase::kPlayOnce, true);
    const std::vector<float> frames = run(animator, 10, CAnimatorBase::kFrameSeconds);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(frames[size_t(i)], float(i + 1), 1e-3f);
    EXPECT_FALSE(animator.isFinished());
    animator.step(CAnimatorBase::kFrameSeconds);
    EXPECT_FLOAT_EQ(animator.getCurrentFrame(), 10.0f);
    EXPECT_TRUE(animator.isFinished());
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_EQ(animator.getFlags() & 0xFu, 0u);
}

TEST(ScreenLayoutAnimator, LoopAtRateClampsToTheEndThenWraps) {
    CAnimatorBase animator(0.0f, 10.0f, {});
    animator.playAtRate(CAnimatorBase::kPlayLoop, 4.0f, true);
    EXPECT_EQ(run(animator, 5, 0.0f), (std::vector<float>{4.0f, 8.0f, 10.0f, 0.0f, 4.0f}));
    EXPECT_FALSE(animator.isFinished());
}

TEST(ScreenLayoutAnimator, NegativeSpeedStartsAtTheEndAndFinishesAtTheStart) {
    CAnimatorBase animator(0.0f, 2.0f, {});
    animator.playAtSpeed(CAnimatorBase::kPlayOnce, -1.0f, true);
    EXPECT_FLOAT_EQ(animator.getCurrentFrame(), 2.0f);
    run(animator, 2, CAnimatorBase::kFrameSeconds);
    EXPECT_NEAR(animator.getCurrentFrame(), 0.0f, 1e-3f);
    EXPECT_FALSE(animator.isFinished());
    animator.step(CAnimatorBase::kFrameSeconds);
    EXPECT_TRUE(animator.isFinished());
}

TEST(ScreenLayoutAnimator, PlayWhilePlayingKeepsFrameAndSpeedAndStopEndsPlayback) {
    CAnimatorBase animator(0.0f, 100.0f, {});
    animator.playAtSpeed(CAnimatorBase::kPlayOnce, 2.0f, true);
    animator.step(CAnimatorBase::kFrameSeconds);
    animator.play(CAnimatorBase::kPlayOnce, true);
    EXPECT_FLOAT_EQ(animator.getSpeed(), 2.0f);
    EXPECT_NEAR(animator.getCurrentFrame(), 2.0f, 1e-3f);
    animator.stop();
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_FALSE(animator.isFinished());
    animator.setFrame(animator.getEndFrame());
    EXPECT_TRUE(animator.testFlag(CAnimatorBase::kFlagFrameChanged));
}

TEST(ScreenLayoutAnimator, AnUnknownModeNeverSteps) {
    CAnimatorBase animator(0.0f, 10.0f, {});
    animator.play(7, true);
    animator.step(1.0f);
    EXPECT_FLOAT_EQ(animator.getCurrentFrame(), 0.0f);
}

TEST(ScreenLayout, LayoutFindsPanesByNameAndAnimatorsDriveTheirPanes) {
    vxgl::scl::S_SCL_LAYOUT_DEFINITION definition;
    definition.panes = {{"Root_a", 0, false}, {"Txt_a", 2, true}, {"Txt_a", 2, false}, {"Null_b", 0, true}};
    definition.animationTags = {{"Tag_a_in", 0, 5, {"Txt_a", "Null_b", "missing"}}};
    vxgl::scl::CLayout layout("00_test", definition);
    ASSERT_EQ(layout.getPaneCount(), 4);
    EXPECT_EQ(layout.findPaneByName("Txt_a"), layout.getPane(1));
    EXPECT_EQ(layout.findPaneByName("nope"), nullptr);
    EXPECT_EQ(layout.getPane(4), nullptr);
    EXPECT_EQ(layout.createAnimator("Tag_b_in"), nullptr);
    vxgl::scl::CAnimatorBase* animator = layout.createAnimator("Tag_a_in");
    ASSERT_NE(animator, nullptr);
    ASSERT_EQ(animator->getTargets().size(), 2u);
    vxgl::scl::showAnimatorPanes(animator);
    EXPECT_TRUE(layout.getPane(1)->isVisible());
    EXPECT_TRUE(layout.getPane(3)->isVisible());
    layout.getPane(3)->setVisible(false);
    EXPECT_EQ(layout.getPane(3)->getFlags() & vxgl::scl::CPaneBase::kFlagHidden, vxgl::scl::CPaneBase::kFlagHidden);
}
