// The field notice bases at 1/60 s frames over a layout whose animations last a few frames: in
// and out cutting each other, the loop phases, reset, and elements built on missing names.
#include <gtest/gtest.h>

#include "HudLayoutFixtures.h"
#include "ambrix/layout/AXLayout.h"
#include "field/hud/FMHudElementBase.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

using hudtest::kFrame;

namespace {

// Each test builds its elements on one shared layout and steps both by hand, because the layout
// advances the animations while the element only reacts to them in its own update. The elements
// are locals of the test body, so they are gone before TearDown releases the layout they were
// built on.
class FMHudElementBaseTest : public hudtest::HudTest {
protected:
    void SetUp() override {
        hudtest::addLayout("99_hud_test", {{"Null_note", 0}, {"Null_loop", 0}},
                           {{"Tag_note_in", 6}, {"Tag_note_loop", 6}, {"Tag_note_out", 6}});
        layout.load("99_hud_test");
        ASSERT_TRUE(layout.isReady());
    }
    void TearDown() override {
        layout.release();
        hudtest::HudTest::TearDown();
    }
    // The element updates before the layout, so it sees the animation frame left by the previous
    // pass. After the last pass the layout is one step ahead of what the element has acted on.
    template <class Element> void frames(Element& element, int n) {
        for (int i = 0; i < n; ++i) {
            element.update(kFrame);
            layout.update(kFrame);
        }
    }
    ambrix::AXLayout layout;
};

} // namespace

TEST_F(FMHudElementBaseTest, InTwicePlaysOnceAndOutCutsIn) {
    FMHudElementBase note(&layout, "Null_note", "Tag_note_in", "Tag_note_out");
    EXPECT_FALSE(note.getRoot()->isVisible()) << "hidden at construction";
    note.out();
    EXPECT_FALSE(note.isActive()) << "out on an element that is out does nothing";

    note.in();
    frames(note, 3);
    EXPECT_TRUE(note.getRoot()->isVisible());
    // Three steps in, the animation is away from its start frame, so a rewind by the second call
    // would show in the comparison.
    const float frame = note.getInAnim()->getCurrentFrame();
    note.in();
    EXPECT_FLOAT_EQ(note.getInAnim()->getCurrentFrame(), frame) << "a second in does not rewind";

    note.out();
    EXPECT_FALSE(note.getInAnim()->isPlaying());
    EXPECT_TRUE(note.getOutAnim()->isPlaying());
    EXPECT_TRUE(note.isActive()) << "active while the out animation plays";
    EXPECT_TRUE(note.getRoot()->isVisible()) << "the out animation takes it off the screen";

    frames(note, 2);
    note.in();  // cuts the out animation and starts the in animation from its first frame
    EXPECT_FALSE(note.getOutAnim()->isPlaying());
    EXPECT_TRUE(note.getInAnim()->isPlaying());
    EXPECT_FLOAT_EQ(note.getInAnim()->getCurrentFrame(), note.getInAnim()->getStartFrame());

    note.out();
    // Eight passes outlast the six-frame out animation and leave the element an update in which to
    // notice the end.
    frames(note, 8);
    EXPECT_FALSE(note.isActive());
    note.in();
    // Reset comes straight after in, with no update between, so it must itself stop the animation
    // that has just started.
    note.reset();
    EXPECT_FALSE(note.getRoot()->isVisible());
    EXPECT_FALSE(note.getInAnim()->isPlaying());
    EXPECT_FALSE(note.isIn());
}

TEST_F(FMHudElementBaseTest, LoopElementPhases) {
    FMLoopHudElementBase note(&layout, "Null_loop", "Tag_note_in", "Tag_note_loop", "Tag_note_out");
    note.in();
    EXPECT_EQ(note.getPhase(), FMLoopHudElementBase::kPhaseComingIn);
    // Ten steps are more than the six frames of the in animation, so it is already over when the
    // element gets its first update.
    for (int i = 0; i < 10; ++i)
        layout.update(kFrame);
    EXPECT_FALSE(note.getRoot()->isVisible()) << "without update the root pane stays hidden";
    EXPECT_EQ(note.getPhase(), FMLoopHudElementBase::kPhaseComingIn);

    // This single update both shows the root and moves on to the loop, since the in animation has
    // nothing left to play.
    note.update(kFrame);
    EXPECT_TRUE(note.getRoot()->isVisible());
    EXPECT_EQ(note.getPhase(), FMLoopHudElementBase::kPhaseLooping);
    EXPECT_TRUE(note.getLoopAnim()->isPlaying());
    note.in();
    EXPECT_EQ(note.getPhase(), FMLoopHudElementBase::kPhaseLooping) << "in while up does nothing";

    note.out();
    EXPECT_FALSE(note.getLoopAnim()->isPlaying());
    EXPECT_TRUE(note.getOutAnim()->isPlaying());
    EXPECT_EQ(note.getPhase(), FMLoopHudElementBase::kPhaseGoingOut);
    // A repeated out leaves the phase as it is.
    note.out();
    EXPECT_EQ(note.getPhase(), FMLoopHudElementBase::kPhaseGoingOut);
    note.in();  // the out animation is stopped first
    EXPECT_FALSE(note.getOutAnim()->isPlaying());
    EXPECT_EQ(note.getPhase(), FMLoopHudElementBase::kPhaseComingIn);
    note.out();  // cuts the in animation
    EXPECT_FALSE(note.getInAnim()->isPlaying());

    // After reset and in: the in animation, then the loop from its first frame.
    note.reset();
    EXPECT_EQ(note.getPhase(), FMLoopHudElementBase::kPhaseOut);
    EXPECT_FALSE(note.getRoot()->isVisible());
    note.in();
    frames(note, 3);
    EXPECT_EQ(note.getPhase(), FMLoopHudElementBase::kPhaseComingIn);
    int more = 0;
    // Here the layout steps before the element, so the end of the animation is noticed in the same
    // pass. The limit of 10 turns a loop phase that never comes into a failed count, 13 instead of
    // 7, rather than an endless loop.
    for (; more < 10 && note.getPhase() != FMLoopHudElementBase::kPhaseLooping; ++more) {
        layout.update(kFrame);
        note.update(kFrame);
    }
    // Three steps from the helper and four passes here make seven: six for the frames and one for
    // the end.
    EXPECT_EQ(3 + more, 7) << "the in animation's six frames, then its end";
    EXPECT_FLOAT_EQ(note.getLoopAnim()->getCurrentFrame(), note.getLoopAnim()->getStartFrame());
}

TEST_F(FMHudElementBaseTest, MissingNamesCountAsAbsent) {
    FMHudElementBase note(&layout, "Null_none", "Tag_none_in", "Tag_none_out");
    // Without a layout every name is absent, whereas the first element has a layout that lacks its
    // names.
    FMLoopHudElementBase loop(nullptr, "Null_loop", "Tag_note_in", "Tag_note_loop", "Tag_note_out");
    EXPECT_EQ(note.getRoot(), nullptr);
    note.in();
    note.update(kFrame);
    EXPECT_TRUE(note.isIn());
    note.out();
    EXPECT_FALSE(note.isActive()) << "an absent out animation is over at once";
    loop.in();
    // With no in animation to wait for, one update is enough to reach the loop phase.
    loop.update(kFrame);
    EXPECT_EQ(loop.getPhase(), FMLoopHudElementBase::kPhaseLooping);
    // Reset must also cope with the absent root and animations.
    loop.reset();
}
