// Pane and animator steps of the support equipment windows.
#include "SupportEquipSteps.h"

#include "ambrix/layout/AXLayout.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace support_steps {

// Wraps the shared animator and pane steps for the support windows, adding a forced restart, a
// stop on the last frame and a null check for the layout.
void replay(vxgl::scl::CAnimatorBase* animator) {
    if (animator == nullptr)
        return;
    animator->stop();
    vxgl::scl::steps::playOnce(animator);
}

// An animation that is not playing keeps its current frame; it is not moved to the end. Stopping
// first keeps playback from running on after the jump.
void stopAtEnd(vxgl::scl::CAnimatorBase* animator) {
    if (!vxgl::scl::steps::isPlaying(animator))
        return;
    animator->stop();
    vxgl::scl::steps::setEndNow(animator);
}

void playLooped(vxgl::scl::CAnimatorBase* animator) {
    vxgl::scl::steps::playLooped(animator);
}

void stopIfPlaying(vxgl::scl::CAnimatorBase* animator) {
    vxgl::scl::steps::stopIfPlaying(animator);
}

bool isPlaying(const vxgl::scl::CAnimatorBase* animator) {
    return vxgl::scl::steps::isPlaying(animator);
}

void setVisible(vxgl::scl::CPaneBase* pane, bool visible) {
    vxgl::scl::steps::setVisible(pane, visible);
}

vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name) {
    return layout != nullptr ? layout->createAnimator(name) : nullptr;
}

} // namespace support_steps
