// Animators: once, looped and backwards stepping, the one-frame delay to the panes, enable bits
// from the animation record, and the references animators hold on their targets.
#include <gtest/gtest.h>

#include <vector>

#include "LayoutTestSupport.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

using vxgl::scl::CAnimatorBase;
using vxgl::scl::CLayout;
using vxgl::scl::CPaneBase;

namespace {

struct AnimatorFixture : ::testing::Test {
    void SetUp() override {
        layout = scltest::makeTestLayout(heap.get(), false, 4, 2, 16);
        ASSERT_NE(layout, nullptr);
        pane = layout->createPane("Null_anim", CPaneBase::KIND_NULL, 0, 0, 0, 4);
        addSection("Tag_0_10", 0, 10);
        addSection("Tag_0_2", 0, 2);
        addSection("Tag_0_100", 0, 100);
    }
    void TearDown() override { layout->release(); }

    void addSection(const char* name, uint16_t start, uint16_t end) {
        vxgl::scl::CAnimationSectionInfo* section = layout->addAnimationSection(name, 0);
        ASSERT_NE(section, nullptr);
        section->setAnimation(start, end, 0x7D, 0x7F);
    }
    CAnimatorBase* animatorOn(const char* section) { return layout->createAnimatorForPane(section, "Null_anim"); }

    scltest::TestHeap heap{4u << 20};
    scltest::ScopedLayoutResources scope{heap.get()};
    CLayout* layout = nullptr;
    CPaneBase* pane = nullptr;
};

std::vector<float> stepFrames(CAnimatorBase* animator, int steps, float dt) {
    std::vector<float> frames;
    for (int i = 0; i < steps; ++i) {
        animator->step(dt);
        frames.push_back(animator->getCurrentFrame());
    }
    return frames;
}

} // namespace

TEST_F(AnimatorFixture, OncePlaybackShowsEveryFrameThenFinishesOnTheNextStep) {
    CAnimatorBase* animator = animatorOn("Tag_0_10");
    ASSERT_NE(animator, nullptr);
    animator->play(CAnimatorBase::kPlayOnce, true);
    const std::vector<float> frames = stepFrames(animator, 10, CAnimatorBase::kFrameSeconds);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(frames[size_t(i)], float(i + 1), 1e-3f);
    EXPECT_FALSE(animator->isFinished());
    animator->step(CAnimatorBase::kFrameSeconds);
    EXPECT_FLOAT_EQ(animator->getCurrentFrame(), 10.0f);
    EXPECT_TRUE(animator->isFinished());
    EXPECT_EQ(animator->getFlags() & 0xFu, 0u);
    animator->setFrame(0.0f);
    EXPECT_FALSE(animator->isFinished());
}

TEST_F(AnimatorFixture, StepTable) {
    struct Case {
        const char* section;
        int mode;
        float rate;
        bool timeBased;
        std::vector<float> frames;
        bool finished;
    };
    const Case cases[] = {
        {"Tag_0_10", CAnimatorBase::kPlayLoop, 4.0f, false, {4, 8, 10, 0, 4}, false},
        {"Tag_0_2", CAnimatorBase::kPlayOnce, -1.0f, true, {1, 0, 0}, true},
        {"Tag_0_2", CAnimatorBase::kPlayLoop, -1.0f, true, {1, 0, 2, 1}, false},
        {"Tag_0_10", 7, 1.0f, true, {0, 0}, false},
    };
    for (const Case& c : cases) {
        CAnimatorBase* animator = animatorOn(c.section);
        ASSERT_NE(animator, nullptr);
        if (c.timeBased)
            animator->playAtSpeed(c.mode, c.rate, true);
        else
            animator->playAtRate(c.mode, c.rate, true);
        const std::vector<float> frames = stepFrames(animator, int(c.frames.size()), CAnimatorBase::kFrameSeconds);
        for (size_t i = 0; i < frames.size(); ++i)
            EXPECT_NEAR(frames[i], c.frames[i], 1e-3f) << c.section << " step " << i;
        EXPECT_EQ(animator->isFinished(), c.finished) << c.section;
    }
}

TEST_F(AnimatorFixture, PlayWhilePlayingKeepsFrameAndSpeed) {
    CAnimatorBase* animator = animatorOn("Tag_0_100");
    animator->playAtSpeed(CAnimatorBase::kPlayOnce, 2.0f, true);
    animator->step(CAnimatorBase::kFrameSeconds);
    animator->play(CAnimatorBase::kPlayOnce, true);
    EXPECT_FLOAT_EQ(animator->getSpeed(), 2.0f);
    EXPECT_NEAR(animator->getCurrentFrame(), 2.0f, 1e-3f);
    animator->stop();
    EXPECT_FALSE(animator->isPlaying());
}

TEST_F(AnimatorFixture, AStepReachesThePanesOneUpdateLater) {
    vxgl::scl::CFunctionCurve* curve = vxgl::scl::createFunctionCurve(layout->getAllocatorRes(), 2);
    curve->addKey({0.0f, 0.0f, 0.0f, 0.0f, 1, {}});
    curve->addKey({10.0f, 10.0f, 0.0f, 0.0f, 1, {}});
    pane->bindCurve(0, curve, false, 0);
    curve->release();
    CAnimatorBase* animator = animatorOn("Tag_0_10");
    animator->setFrame(5.0f);
    layout->update(0.0f);
    EXPECT_FLOAT_EQ(pane->getPosition().x, 5.0f) << "a set frame is written at the next update";
    animator->play(CAnimatorBase::kPlayOnce, true);
    layout->update(CAnimatorBase::kFrameSeconds);
    EXPECT_FLOAT_EQ(pane->getPosition().x, 0.0f) << "the rewound frame, not the stepped one";
    layout->update(CAnimatorBase::kFrameSeconds);
    EXPECT_NEAR(pane->getPosition().x, 1.0f, 1e-3f);
}

TEST_F(AnimatorFixture, EnableBitsComeFromTheGroupAndStageWords) {
    struct Case {
        uint32_t groupWord;
        uint32_t stageWord;
        uint32_t enableBits;
    };
    const Case cases[] = {
        {0x00, 0x7F, 1u << 6},                            // size is always on
        {0x01, 0x00, 1u << 5 | 1u << 6},                  // transform
        {0x02, 0x00, 1u << 6},                            // bit 1 is not consulted
        {0x10, 0x0A, 1u << 6 | 1u << 10 | 1u << 12},      // stage 1 transform, indirect scale
        {0x20, 0x50, 1u << 6 | 1u << 13 | 1u << 15},      // patterns of stages 0 and 2
        {0x4C, 0x00, 1u << 6 | 1u << 7 | 1u << 8 | 1u << 16},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "Tag_bits_" + std::to_string(index++);
        vxgl::scl::CAnimationSectionInfo* section = layout->addAnimationSection(name.c_str(), 0);
        ASSERT_NE(section, nullptr);
        section->setAnimation(0, 1, c.groupWord, c.stageWord);
        CAnimatorBase* animator = layout->createAnimator(name.c_str());
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->getFlags(), c.enableBits) << name;
    }
}

TEST_F(AnimatorFixture, AnimatorsHoldTheirTargets) {
    const int32_t before = pane->getRefCount();
    CAnimatorBase* animator = animatorOn("Tag_0_10");
    ASSERT_NE(animator, nullptr);
    EXPECT_EQ(pane->getRefCount(), before + 1);
    EXPECT_EQ(animator->getRefCount(), 1) << "the layout holds the only reference";
    vxgl::scl::CPaneGroup* group = layout->createPaneGroup("G_anim", 1);
    group->addPane(pane);
    const int32_t groupRefs = group->getRefCount();
    const char* names[] = {"G_anim"};
    EXPECT_NE(layout->createAnimatorForGroups("Tag_0_10", names, 1), nullptr);
    EXPECT_EQ(group->getRefCount(), groupRefs + 1);
    const char* missing[] = {"G_none"};
    EXPECT_EQ(layout->createAnimatorForGroups("Tag_0_10", missing, 1), nullptr);
    EXPECT_EQ(layout->createAnimator("Tag_none"), nullptr);
    EXPECT_EQ(layout->createAnimatorForPane("Tag_0_10", "Null_none"), nullptr);
}
