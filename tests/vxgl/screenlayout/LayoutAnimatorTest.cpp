// Animators: once, looped and backwards stepping, the one-frame delay to the panes, enable bits
// from the animation record, the references animators hold on their targets, and texture
// scrolling and flip-books on the stages of picture and window panes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LayoutTestSupport.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/BasicPanes.h"
#include "screenlayout/FunctionCurve.h"
#include "screenlayout/Layout.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/PaneGroup.h"

using vxgl::scl::CAnimatorBase;
using vxgl::scl::CLayout;
using vxgl::scl::CPaneBase;
using vxgl::scl::CPicturePane;
using vxgl::scl::CTextureStageProperty;
using vxgl::scl::CWindowPane;
using vxgl::scl::S_TEXTURE_STAGE;

namespace {

// Steps animators over named frame ranges and checks the frame they stand on, the flags they carry
// and the values their panes receive. A test creates an animator from a section's name and either
// steps it directly or calls layout->update(), which writes the current frame to the panes and
// then steps. The section's option and target bits become the animator's enable flags at creation,
// so they have to be set first. A second fixture plays texture curves on a picture and a window
// pane through one group.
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
        section->setFrames(start, end);
    }
    CAnimatorBase* animatorOn(const char* section) { return layout->createAnimatorForPane(section, "Null_anim"); }

    scltest::TestHeap heap{4u << 20};
    scltest::ScopedLayoutResources scope{heap.get()};
    CLayout* layout = nullptr;
    CPaneBase* pane = nullptr;
};

// Steps the animator itself, not the layout, so no pane is written. The first entry is the frame
// after one step; the starting frame is not in the list.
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
    // Playback starts on frame 0, so ten steps of one frame end on 10, and that last frame still
    // gets its turn before the animator counts as finished.
    const std::vector<float> frames = stepFrames(animator, 10, CAnimatorBase::kFrameSeconds);
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(frames[size_t(i)], float(i + 1), 1e-3f);
    EXPECT_FALSE(animator->isFinished());
    animator->step(CAnimatorBase::kFrameSeconds);
    // The eleventh step has nowhere to go: the frame holds at 10 and the animator finishes.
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
    // Row one moves 4 a step: 4, 8, then 12 is held at 10, and the next step wraps to 0, so the
    // end frame is shown before the loop turns. Rows two and three run backwards from the end, 2:
    // once reaches 0 and finishes a step later, while the loop jumps from 0 to 2. Row four passes
    // a mode that is neither once nor loop, and the frame stays at 0 without finishing.
    const Case cases[] = {
        {"Tag_0_10", CAnimatorBase::kPlayLoop, 4.0f, false, {4, 8, 10, 0, 4}, false},
        {"Tag_0_2", CAnimatorBase::kPlayOnce, -1.0f, true, {1, 0, 0}, true},
        {"Tag_0_2", CAnimatorBase::kPlayLoop, -1.0f, true, {1, 0, 2, 1}, false},
        {"Tag_0_10", 7, 1.0f, true, {0, 0}, false},
    };
    for (const Case& c : cases) {
        CAnimatorBase* animator = animatorOn(c.section);
        ASSERT_NE(animator, nullptr);
        // playAtSpeed() scales the time passed to step(), so at speed 1 one kFrameSeconds is one
        // frame. playAtRate() counts frames per step and does not depend on the time, which lets a
        // texture test below step with 0.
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
    // play() on an animator already playing does not rewind it, even with true passed: it stays on
    // frame 2, one step at speed 2 from 0.
    animator->play(CAnimatorBase::kPlayOnce, true);
    EXPECT_FLOAT_EQ(animator->getSpeed(), 2.0f);
    EXPECT_NEAR(animator->getCurrentFrame(), 2.0f, 1e-3f);
    animator->stop();
    EXPECT_FALSE(animator->isPlaying());
}

TEST_F(AnimatorFixture, AStepReachesThePanesOneUpdateLater) {
    vxgl::scl::CFunctionCurve* curve = scltest::makeLinearCurve(layout, {{0.0f, 0.0f}, {10.0f, 10.0f}});
    pane->bindCurve(0, curve, false, 0);
    curve->release();
    CAnimatorBase* animator = animatorOn("Tag_0_10");
    animator->setFrame(5.0f);
    layout->update(0.0f);
    EXPECT_FLOAT_EQ(pane->getPosition().x, 5.0f) << "a set frame is written at the next update";
    animator->play(CAnimatorBase::kPlayOnce, true);
    // An update writes the frame first and steps afterwards. play() rewound from 5 to 0, so 0 is
    // written here and the animator moves on to 1, which the next update writes.
    layout->update(CAnimatorBase::kFrameSeconds);
    EXPECT_FLOAT_EQ(pane->getPosition().x, 0.0f) << "the rewound frame, not the stepped one";
    layout->update(CAnimatorBase::kFrameSeconds);
    EXPECT_NEAR(pane->getPosition().x, 1.0f, 1e-3f);
}

TEST_F(AnimatorFixture, SizeCurvesPlayWhateverTheSectionsOptionBitOne) {
    // Width (kind 8) and height (kind 9) curves on a section that lets only transforms through.
    vxgl::scl::CFunctionCurve* width = scltest::makeLinearCurve(layout, {{0.0f, 10.0f}, {10.0f, 30.0f}});
    vxgl::scl::CFunctionCurve* height = scltest::makeLinearCurve(layout, {{0.0f, 4.0f}, {10.0f, 24.0f}});
    ASSERT_TRUE(pane->bindCurve(8, width, false, 0));
    ASSERT_TRUE(pane->bindCurve(9, height, false, 0));
    width->release();
    height->release();
    vxgl::scl::CAnimationSectionInfo* section = layout->addAnimationSection("Tag_size", 0);
    ASSERT_NE(section, nullptr);
    section->setFrames(0, 10);
    // Option bit 0 lets transforms through; size has no option bit of its own, and its enable flag
    // is on regardless.
    section->setOptionBits(0x01);
    CAnimatorBase* animator = animatorOn("Tag_size");
    ASSERT_NE(animator, nullptr);
    animator->setFrame(5.0f);
    layout->update(0.0f);
    // Frame 5 is halfway: 10 + 20 / 2 = 20 wide and 4 + 20 / 2 = 14 high.
    EXPECT_EQ(pane->getSize()[0], 20);
    EXPECT_EQ(pane->getSize()[1], 14);
}

TEST_F(AnimatorFixture, AnimatorFlagsComeFromTheSectionsOptionAndTargetBits) {
    struct Case {
        uint32_t optionBits;
        uint32_t targetBits;
        uint32_t animatorFlags;
    };
    // Flag bit 6 is set in every row. Option bit 0 gives flag 5, bits 2 and 3 give 7 and 8, and
    // bit 6 gives 16. Target bit n gives flag 9 + n, with bits 0 to 3 let through by option bit 4
    // and bits 4 to 6 by option bit 5: targets 0x0A under options 0x12 are bits 1 and 3, hence
    // flags 10 and 12. The last row sets the twelve bits 5 to 16.
    const Case cases[] = {
        {0x00, 0x7F, 1u << 6},                             // targets only count under options 4 and 5
        {0x01, 0x00, 1u << 5 | 1u << 6},                   // transform; size is always on
        {0x02, 0x00, 1u << 6},                             // option bit 1 adds nothing
        {0x12, 0x0A, 1u << 6 | 1u << 10 | 1u << 12},       // stage 1 transform, indirect scale
        {0x22, 0x50, 1u << 6 | 1u << 13 | 1u << 15},       // patterns of stages 0 and 2
        {0x4E, 0x00, 1u << 6 | 1u << 7 | 1u << 8 | 1u << 16},
        {0x7F, 0x7F, 0xFFFu << 5},                         // a fresh section drives everything
    };
    int index = 0;
    for (const Case& c : cases) {
        // Sections are looked up by name, so a new name per row keeps an animator from picking up
        // an earlier row's bits.
        const std::string name = "Tag_bits_" + std::to_string(index++);
        vxgl::scl::CAnimationSectionInfo* section = layout->addAnimationSection(name.c_str(), 0);
        ASSERT_NE(section, nullptr);
        section->setFrames(0, 1);
        section->setOptionBits(c.optionBits);
        section->setTargetBits(c.targetBits);
        CAnimatorBase* animator = layout->createAnimator(name.c_str());
        ASSERT_NE(animator, nullptr);
        EXPECT_EQ(animator->getFlags(), c.animatorFlags) << name;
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
    // A name that is not found answers null, whether it is a group, a section or a pane, rather
    // than an animator with nothing to drive.
    const char* missing[] = {"G_none"};
    EXPECT_EQ(layout->createAnimatorForGroups("Tag_0_10", missing, 1), nullptr);
    EXPECT_EQ(layout->createAnimator("Tag_none"), nullptr);
    EXPECT_EQ(layout->createAnimatorForPane("Tag_0_10", "Null_none"), nullptr);
}

namespace {

// A UV scroll and a flip-book on a picture pane's stage 0, and a turning stage on the centre
// part of a window pane, all played by one animator through their group.
struct TextureAnimationFixture : ::testing::Test {
    void SetUp() override {
        layout = scltest::makeTestLayout(heap.get(), false, 4, 2, 2, 4);
        ASSERT_NE(layout, nullptr);
        // Cells 0 and 2 are whole textures and cell 1 is part of a sheet, so the flip-book passes
        // through both kinds.
        frames[0] = layout->registerTextureHandle("Frame0", &handles[0], false);
        frames[2] = layout->registerTextureHandle("Frame2", &handles[1], false);
        auto* sheet = new vxgl::scl::CTextureObject(nullptr);
        cell = scltest::makeSubTexture(0.5f, 0.25f, 1.0f, 0.75f, false, sheet);
        frames[1] = layout->registerSubTexture("Cell", cell, false);
        ASSERT_NE(frames[1], nullptr);

        picture = static_cast<CPicturePane*>(layout->createPane("Pic_scroll", CPaneBase::KIND_PICTURE, 32, 32, 0, 4));
        window = static_cast<CWindowPane*>(layout->createPane("Win_turn", CPaneBase::KIND_WINDOW, 64, 64, 0, 4));
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(window, nullptr);
        picture->setTextureStageCount(1);
        CTextureStageProperty* stage = picture->getTextureStageProperty(0, 0);
        ASSERT_NE(stage, nullptr);
        // Set before the list is reserved, so that its memory comes from the layout's allocator.
        stage->setAllocator(layout->getAllocatorRes());
        stage->reserveElements(3);
        for (vxgl::scl::prvt::S_LAYOUT_TEXELEM* element : frames)
            stage->addElement(element);
        // Cell 0 is bound from the start, which gives the tests a known value that ignored input
        // must leave alone.
        stage->setTextureHandle(frames[0]);
        window->setTextureStageCount(1, kCentre);
        ASSERT_NE(window->getTextureStage(0, kCentre), nullptr);

        bind(picture, 36, 0, {{0.0f, 0.0f}, {10.0f, 1.0f}});   // scroll u by one width
        bind(picture, 37, 0, {{0.0f, 0.0f}, {10.0f, -0.5f}});  // and v by half a height
        bind(picture, 51, 0, {{0.0f, 0.0f}, {10.0f, 3.0f}});   // three cells; 3.0 is past the list
        // Kind 40 turns the stage from 0 to 90 degrees and kind 38 stretches u from 1 to 2; v gets
        // no scale curve and serves as the control.
        bind(window, 40, kCentre, {{0.0f, 0.0f}, {10.0f, 90.0f}});
        bind(window, 38, kCentre, {{0.0f, 1.0f}, {10.0f, 2.0f}});

        vxgl::scl::CPaneGroup* group = layout->createPaneGroup("G_tex", 2);
        group->addPane(picture);
        group->addPane(window);
        section = layout->addAnimationSection("Tag_tex", 1);
        section->addGroup(group);
    }
    // The fixture's own reference to the cell goes after the layout, where the cell is registered.
    void TearDown() override {
        layout->release();
        cell->release();
    }

    void bind(CPaneBase* pane, int32_t kind, int32_t part, std::initializer_list<std::pair<float, float>> keys) {
        vxgl::scl::CFunctionCurve* curve = scltest::makeLinearCurve(layout, keys);
        ASSERT_TRUE(pane->bindCurve(kind, curve, false, part));
        curve->release();
    }
    // Compares element addresses, since the stage tells which element is bound and not its number;
    // -1 means none of the three.
    int32_t boundFrame() const {
        const auto* bound = picture->getTextureStageProperty(0, 0)->getTextureHandle();
        for (int32_t i = 0; i < 3; ++i)
            if (bound == frames[i])
                return i;
        return -1;
    }

    static constexpr uint32_t kCentre = 5;
    static constexpr uint32_t kTextureGroups = vxgl::scl::CAnimationSectionInfo::kOptionTextureTransforms |
                                               vxgl::scl::CAnimationSectionInfo::kOptionTexturePatterns;
    // Has to come before createAnimator(), which turns these bits into the animator's enable
    // flags.
    void setAnimation(uint16_t start, uint16_t end, uint32_t optionBits, uint32_t targetBits) {
        section->setFrames(start, end);
        section->setOptionBits(optionBits);
        section->setTargetBits(targetBits);
    }
    scltest::TestHeap heap{4u << 20};
    scltest::ScopedLayoutResources scope{heap.get()};
    CLayout* layout = nullptr;
    vxgl::scl::S_TEXTURE_HANDLE handles[2] = {};
    vxgl::scl::CSpriteSheetSubTexture* cell = nullptr;
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* frames[3] = {};
    CPicturePane* picture = nullptr;
    CWindowPane* window = nullptr;
    vxgl::scl::CAnimationSectionInfo* section = nullptr;
};

} // namespace

TEST_F(TextureAnimationFixture, ScrollAndFlipBookChangeFrameByFrame) {
    setAnimation(0, 10, kTextureGroups, 0x11);  // stage 0's transform and pattern
    CAnimatorBase* animator = layout->createAnimator("Tag_tex");
    ASSERT_NE(animator, nullptr);
    // Rate 1 moves one frame per update whatever the time passed, so update(0.0f) is enough to
    // step.
    animator->playAtRate(CAnimatorBase::kPlayOnce, 1.0f, true);
    const S_TEXTURE_STAGE* pictureStage = picture->getTextureStage(0, 0);
    const S_TEXTURE_STAGE* windowStage = window->getTextureStage(0, kCentre);
    std::vector<int32_t> shownFrames;
    // Eleven rounds cover frames 0 to 10, because the frame is read before the update steps the
    // animator.
    for (int step = 0; step < 11; ++step) {
        const float frame = animator->getCurrentFrame();
        layout->update(0.0f);  // the panes take the frame the animator stands on, then it steps
        SCOPED_TRACE(frame);
        // At frame 5 these checks mean u 0.5, v -0.25, a turn of 45 degrees and a u scale of 1.5.
        EXPECT_NEAR(pictureStage->transform.translateU, frame / 10.0f, 1e-4f);
        EXPECT_NEAR(pictureStage->transform.translateV, -frame / 20.0f, 1e-4f);
        EXPECT_NEAR(windowStage->transform.rotationDegrees, frame * 9.0f, 1e-3f);
        EXPECT_NEAR(windowStage->transform.scaleU, 1.0f + frame / 10.0f, 1e-4f);
        EXPECT_FLOAT_EQ(windowStage->transform.scaleV, 1.0f) << "no curve drives it";
        shownFrames.push_back(boundFrame());
        // The cell of the sprite sheet is mapped into the stage's corners while it is shown.
        float u = 0.0f, v = 0.0f;
        // Corner 3 is read for its v and corner 0 for its u: the cell gives its bottom 0.75 and
        // its left 0.5, a whole texture 1 and 0.
        picture->getTexCoord(0, 3, 0, &u, &v);
        EXPECT_FLOAT_EQ(v, boundFrame() == 1 ? 0.75f : 1.0f);
        picture->getTexCoord(0, 0, 0, &u, &v);
        EXPECT_FLOAT_EQ(u, boundFrame() == 1 ? 0.5f : 0.0f);
    }
    // 0.3 per frame: frames 0-3 show cell 0, 4-6 cell 1, 7-9 cell 2; 3.0 selects nothing.
    EXPECT_EQ(shownFrames, (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
}

TEST_F(TextureAnimationFixture, StageWordBitsGateEachStagesTransformAndPattern) {
    // Each animator shows one frame of the section with the stage word it was made with.
    auto showFrame = [&](uint32_t targetBits, float frame) {
        setAnimation(0, 10, kTextureGroups, targetBits);
        CAnimatorBase* animator = layout->createAnimator("Tag_tex");
        ASSERT_NE(animator, nullptr);
        animator->setFrame(frame);
        layout->update(0.0f);
    };
    // Patterns of stage 0 only: the scroll and the window's stage keep their values.
    showFrame(0x10, 5.0f);
    EXPECT_EQ(boundFrame(), 1);
    // An open gate would have given 0.5 here and 45 degrees on the window's stage.
    EXPECT_FLOAT_EQ(picture->getTextureStage(0, 0)->transform.translateU, 0.0f);
    EXPECT_FLOAT_EQ(window->getTextureStage(0, kCentre)->transform.rotationDegrees, 0.0f);
    // Transforms of stage 0 only: the pattern stays where it was.
    showFrame(0x01, 8.0f);
    // Frame 8 gives a pattern value of 2.4, so an open gate would have bound cell 2.
    EXPECT_EQ(boundFrame(), 1);
    EXPECT_NEAR(picture->getTextureStage(0, 0)->transform.translateU, 0.8f, 1e-4f);
}

TEST_F(TextureAnimationFixture, ValuesForStagesAPaneLacksChangeNothing) {
    // Stage 2 of the picture and stage 1 of the window part do not exist; kinds 53 and 46 on them,
    // and a pattern of a text box's settings-only stage, are ignored.
    picture->applyAnimationValue(0, 5, 53, 1.0);
    // Transform kinds go five to a stage from 36, so 41 is the first of stage 1 and 46 the first
    // of stage 2. Pattern kinds go one to a stage from 51.
    picture->applyAnimationValue(0, 4, 46, 7.0);
    window->applyAnimationValue(kCentre, 4, 41, 7.0);
    EXPECT_EQ(boundFrame(), 0);
    EXPECT_FLOAT_EQ(window->getTextureStage(0, kCentre)->transform.translateU, 0.0f);
    CPaneBase* text = layout->createPane("Txt_none", CPaneBase::KIND_TEXT_BOX, 8, 8, 0, 1);
    ASSERT_NE(text, nullptr);
    text->applyAnimationValue(0, 5, 51, 0.0);
    text->applyAnimationValue(0, 4, 36, 1.0);
    // A NaN or far-off pattern value selects nothing.
    picture->applyAnimationValue(0, 5, 51, std::nan(""));
    // Converting NaN or 1e30 to an integer is undefined in C++, so the range has to be checked on
    // the floating value, before the cast.
    picture->applyAnimationValue(0, 5, 51, 1e30);
    picture->applyAnimationValue(0, 5, 51, -1.0);
    EXPECT_EQ(boundFrame(), 0);
    picture->applyAnimationValue(0, 5, 51, -0.5);
    EXPECT_EQ(boundFrame(), 0) << "truncates to cell 0";
    picture->applyAnimationValue(0, 5, 51, 2.9);
    // Truncated, not rounded: 3 would be past the list and leave cell 0 bound.
    EXPECT_EQ(boundFrame(), 2);
}
