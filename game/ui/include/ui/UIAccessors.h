// Small operations the game's screens share on layout objects.
#pragma once

namespace vxgl::scl {
class CAnimatorBase;
}

// True while the animator plays, once or looped; false for null.
bool isAnimatorPlaying(const vxgl::scl::CAnimatorBase* animator);
