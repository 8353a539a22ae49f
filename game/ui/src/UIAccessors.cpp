/*
 * Tells whether an animator is playing, with null counting as not playing.
 */
#include "ui/UIAccessors.h"

#include "screenlayout/AnimatorBase.h"

bool isAnimatorPlaying(const vxgl::scl::CAnimatorBase* animator) {
    return animator != nullptr && animator->isPlaying();
}
