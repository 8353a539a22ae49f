// The library windows' shared open and close.
#include "menu/library/LibraryWinBase.h"

#include "menu/MenuLayoutSteps.h"
#include "screenlayout/AnimatorSteps.h"

// Opens and closes a window by playing one animator forwards or backwards; m_open keeps a repeated
// call from restarting the animation, while m_closeRequested is set on every call.
void LibraryWinBase::openWithAnimation(vxgl::scl::CAnimatorBase* in) {
    if (!m_open) {
        vxgl::scl::steps::stop(in);
        menu_steps::playForwards(in);
        m_open = true;
    }
    m_closeRequested = false;
}

void LibraryWinBase::closeWithAnimation(vxgl::scl::CAnimatorBase* in) {
    if (m_open) {
        vxgl::scl::steps::stop(in);
        menu_steps::playBackwards(in);
        m_open = false;
    }
    m_closeRequested = true;
}

bool LibraryWinBase::isPlaying(const vxgl::scl::CAnimatorBase* animator) {
    return vxgl::scl::steps::isPlaying(animator);
}
