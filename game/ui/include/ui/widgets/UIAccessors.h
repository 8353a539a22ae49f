// Small operations the game's screens share on layout objects.
#pragma once

namespace vxgl::scl {
class CAnimatorBase;
}

// True while the animator plays, once or looped; false for null.
bool isAnimatorPlaying(const vxgl::scl::CAnimatorBase* animator);
// A playing animator jumps to its end frame and stops; nothing for null or a stopped one.
void stopAnimatorAtEnd(vxgl::scl::CAnimatorBase* animator);
// Plays the animator once from its start; nothing for null.
void playAnimatorOnce(vxgl::scl::CAnimatorBase* animator);
