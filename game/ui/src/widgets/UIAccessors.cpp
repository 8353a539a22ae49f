/*
 * Small helpers around an animator that accept null: ask whether it plays, move a playing one to
 * its end frame and stop it, or play it once.
 */
#include "ui/widgets/UIAccessors.h"

#include "screenlayout/AnimatorBase.h"

bool isAnimatorPlaying(const vxgl::scl::CAnimatorBase* animator) {
    return animator != nullptr && animator->isPlaying();
}

void stopAnimatorAtEnd(vxgl::scl::CAnimatorBase* animator) {
    if (animator != nullptr && animator->isPlaying()) {
        animator->setFrame(animator->getEndFrame());
        animator->stop();
    }
}

void playAnimatorOnce(vxgl::scl::CAnimatorBase* animator) {
    if (animator != nullptr)
        animator->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
}
