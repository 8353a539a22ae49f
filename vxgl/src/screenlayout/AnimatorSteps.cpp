// Null-safe animator and pane steps.
#include "screenlayout/AnimatorSteps.h"

#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace vxgl::scl::steps {

void playOnce(CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->play(CAnimatorBase::kPlayOnce, true);
}

void playLooped(CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->play(CAnimatorBase::kPlayLoop, true);
}

void stop(CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->stop();
}

// The null test sits inside isPlaying, which reports false for a null animator, so the pointer is
// not dereferenced here.
void stopIfPlaying(CAnimatorBase* animator) {
    if (isPlaying(animator))
        animator->stop();
}

bool isPlaying(const CAnimatorBase* animator) { return animator != nullptr && animator->isPlaying(); }

// The frame is set before apply, so apply works from the new frame instead of the one the animator
// held before.
void setFrameNow(CAnimatorBase* animator, float frame) {
    if (animator == nullptr)
        return;
    animator->setFrame(frame);
    animator->apply();
}

// The null test cannot be left to setFrameNow: its argument, getStartFrame, is read through the
// pointer before that function runs. setEndNow guards for the same reason.
void setStartNow(CAnimatorBase* animator) {
    if (animator != nullptr)
        setFrameNow(animator, animator->getStartFrame());
}

void setEndNow(CAnimatorBase* animator) {
    if (animator != nullptr)
        setFrameNow(animator, animator->getEndFrame());
}

void setVisible(CPaneBase* pane, bool visible) {
    if (pane != nullptr)
        pane->setVisible(visible);
}

bool isVisible(const CPaneBase* pane) { return pane != nullptr && pane->isVisible(); }

} // namespace vxgl::scl::steps
