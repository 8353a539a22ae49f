// Null-safe steps the game screens take on a layout's animators and panes: each does nothing for
// null (and answers false). To play once is mode 0 with rewind, to play looped mode 1 with rewind;
// both do nothing while the animator already plays. Setting a frame "now" applies it at once, so
// the panes show that frame in the same frame.
#pragma once

namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace vxgl::scl::steps {

void playOnce(CAnimatorBase* animator);
void playLooped(CAnimatorBase* animator);
void stop(CAnimatorBase* animator);
void stopIfPlaying(CAnimatorBase* animator);
bool isPlaying(const CAnimatorBase* animator);
void setFrameNow(CAnimatorBase* animator, float frame);
void setStartNow(CAnimatorBase* animator);
void setEndNow(CAnimatorBase* animator);
void setVisible(CPaneBase* pane, bool visible);
bool isVisible(const CPaneBase* pane);

} // namespace vxgl::scl::steps
