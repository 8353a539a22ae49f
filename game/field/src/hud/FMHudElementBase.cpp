// The field notices' in, loop and out animations.
#include "field/hud/FMHudElementBase.h"

#include "ambrix/layout/AXLayout.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace fmhud {

// A null layout gives a null pane, so an element can be constructed even when its layout could not
// be created.
vxgl::scl::CPaneBase* findPane(const ambrix::AXLayout* layout, const char* name) {
    return layout != nullptr ? layout->findPane(name) : nullptr;
}

vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name) {
    return layout != nullptr ? layout->createAnimator(name) : nullptr;
}

} // namespace fmhud

// ---- FMHudElementBase ----

FMHudElementBase::FMHudElementBase(ambrix::AXLayout* layout, const char* rootPane, const char* inAnim,
                                   const char* outAnim)
    : m_root(fmhud::findPane(layout, rootPane)), m_inAnim(fmhud::createAnimator(layout, inAnim)),
      m_outAnim(fmhud::createAnimator(layout, outAnim)) {
    fmhud::setVisible(m_root, false);
}

// Only ever turns the root on. After out() it stays visible so that the out animation can be seen;
// reset() is what hides it.
void FMHudElementBase::update(float) {
    if (m_isIn)
        fmhud::setVisible(m_root, true);
}

// Repeated calls are ignored, so an element already in does not replay its entry. A running out
// animation is stopped first, or both would drive the layout together.
void FMHudElementBase::in() {
    if (m_isIn)
        return;
    fmhud::stopIfPlaying(m_outAnim);
    fmhud::playOnce(m_inAnim);
    m_isIn = true;
}

void FMHudElementBase::out() {
    if (!m_isIn)
        return;
    fmhud::stopIfPlaying(m_inAnim);
    fmhud::playOnce(m_outAnim);
    m_isIn = false;
}

// Takes the element off at once from whichever state it is in, without an out animation.
void FMHudElementBase::reset() {
    fmhud::stopIfPlaying(m_inAnim);
    fmhud::stopIfPlaying(m_outAnim);
    fmhud::setVisible(m_root, false);
    m_isIn = false;
}

// ---- FMLoopHudElementBase ----

FMLoopHudElementBase::FMLoopHudElementBase(ambrix::AXLayout* layout, const char* rootPane, const char* inAnim,
                                           const char* loopAnim, const char* outAnim)
    : m_root(fmhud::findPane(layout, rootPane)), m_inAnim(fmhud::createAnimator(layout, inAnim)),
      m_loopAnim(fmhud::createAnimator(layout, loopAnim)), m_outAnim(fmhud::createAnimator(layout, outAnim)) {
    fmhud::setVisible(m_root, false);
}

// Only the coming-in phase needs work per frame: it shows the root and starts the loop once the in
// animation has ended.
void FMLoopHudElementBase::update(float) {
    if (m_phase != kPhaseComingIn)
        return;
    fmhud::setVisible(m_root, true);
    if (!fmhud::isPlaying(m_inAnim)) {
        fmhud::playLooped(m_loopAnim);
        m_phase = kPhaseLooping;
    }
}

// May interrupt a departure, whose animation is then stopped. Coming in and looping are left
// alone, so repeated calls do not restart them.
void FMLoopHudElementBase::in() {
    if (m_phase == kPhaseComingIn || m_phase == kPhaseLooping)
        return;
    if (m_phase == kPhaseGoingOut)
        fmhud::stop(m_outAnim);
    fmhud::playOnce(m_inAnim);
    m_phase = kPhaseComingIn;
}

// Stops the one animation the phase has running, in or loop, before the out animation starts. The
// phase then stays at going out until in() or reset() changes it.
void FMLoopHudElementBase::out() {
    if (m_phase == kPhaseOut || m_phase == kPhaseGoingOut)
        return;
    fmhud::stop(m_phase == kPhaseComingIn ? m_inAnim : m_loopAnim);
    fmhud::playOnce(m_outAnim);
    m_phase = kPhaseGoingOut;
}

void FMLoopHudElementBase::reset() {
    fmhud::stopIfPlaying(m_inAnim);
    fmhud::stopIfPlaying(m_loopAnim);
    fmhud::stopIfPlaying(m_outAnim);
    fmhud::setVisible(m_root, false);
    m_phase = kPhaseOut;
}
