// The two bases of the field's small notices: a root pane of a layout that slides in and out with
// the layout's animations. FMHudElementBase has an in and an out animation; FMLoopHudElementBase
// adds an animation that loops while the notice stays up. The panes and animators belong to the
// layout; a name the layout lacks leaves a null, which every operation here treats as absent (an
// absent animation counts as finished).
#pragma once

#include <cstdint>

#include "screenlayout/AnimatorSteps.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

namespace fmhud {
// The screen-layout library's null-safe steps, and look-ups on a layout that may be null.
using vxgl::scl::steps::isPlaying;
using vxgl::scl::steps::isVisible;
using vxgl::scl::steps::playLooped;
using vxgl::scl::steps::playOnce;
using vxgl::scl::steps::setVisible;
using vxgl::scl::steps::stop;
using vxgl::scl::steps::stopIfPlaying;
vxgl::scl::CPaneBase* findPane(const ambrix::AXLayout* layout, const char* name);
vxgl::scl::CAnimatorBase* createAnimator(ambrix::AXLayout* layout, const char* name);
} // namespace fmhud

class FMHudElementBase {
public:
    FMHudElementBase() = default;
    FMHudElementBase(ambrix::AXLayout* layout, const char* rootPane, const char* inAnim, const char* outAnim);
    virtual ~FMHudElementBase() = default;
    FMHudElementBase(const FMHudElementBase&) = delete;
    FMHudElementBase& operator=(const FMHudElementBase&) = delete;

    // Shows the root pane while the element is in.
    virtual void update(float dt);
    virtual void in();
    // The root pane stays shown: the out animation takes the notice off the screen.
    virtual void out();
    virtual void reset();

    bool isIn() const { return m_isIn; }
    // In, or its out animation still plays.
    bool isActive() const { return m_isIn || fmhud::isPlaying(m_outAnim); }
    vxgl::scl::CPaneBase* getRoot() const { return m_root; }
    vxgl::scl::CAnimatorBase* getInAnim() const { return m_inAnim; }
    vxgl::scl::CAnimatorBase* getOutAnim() const { return m_outAnim; }

protected:
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    bool m_isIn = false;
};

class FMLoopHudElementBase {
public:
    enum Phase : int32_t { kPhaseOut = 0, kPhaseComingIn = 1, kPhaseLooping = 2, kPhaseGoingOut = 3 };

    FMLoopHudElementBase() = default;
    FMLoopHudElementBase(ambrix::AXLayout* layout, const char* rootPane, const char* inAnim, const char* loopAnim,
                         const char* outAnim);
    virtual ~FMLoopHudElementBase() = default;
    FMLoopHudElementBase(const FMLoopHudElementBase&) = delete;
    FMLoopHudElementBase& operator=(const FMLoopHudElementBase&) = delete;

    // Only while coming in: shows the root pane and starts the loop once the in animation ends.
    virtual void update(float dt);
    virtual void in();
    virtual void out();
    virtual void reset();

    int32_t getPhase() const { return m_phase; }
    vxgl::scl::CPaneBase* getRoot() const { return m_root; }
    vxgl::scl::CAnimatorBase* getInAnim() const { return m_inAnim; }
    vxgl::scl::CAnimatorBase* getLoopAnim() const { return m_loopAnim; }
    vxgl::scl::CAnimatorBase* getOutAnim() const { return m_outAnim; }

protected:
    vxgl::scl::CPaneBase* m_root = nullptr;
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_loopAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    int32_t m_phase = kPhaseOut;
};
