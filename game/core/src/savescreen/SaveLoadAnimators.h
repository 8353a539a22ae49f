// Small animator steps the save menu's list and window share; null animators (absent from the
// layout) are skipped.
#pragma once

#include "screenlayout/AnimatorBase.h"
#include "ui/widgets/UIAccessors.h"

namespace saveload {

inline bool isPlaying(const vxgl::scl::CAnimatorBase* animator) { return isAnimatorPlaying(animator); }

inline void playOnce(vxgl::scl::CAnimatorBase* animator) {
    if (animator != nullptr) {
        animator->stop();
        animator->play(vxgl::scl::CAnimatorBase::kPlayOnce, true);
    }
}

// Stops an animation and leaves it on its last frame.
inline void stopAtEnd(vxgl::scl::CAnimatorBase* animator) {
    if (animator != nullptr) {
        animator->stop();
        animator->setFrame(animator->getEndFrame());
    }
}

// Stops an animation and puts it back on its first frame.
inline void rewind(vxgl::scl::CAnimatorBase* animator) {
    if (animator != nullptr) {
        animator->stop();
        animator->setFrame(animator->getStartFrame());
    }
}

} // namespace saveload
