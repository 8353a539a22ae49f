// One field icon's own copy of its kind's template in the advertise core's gimmick layout: the
// template pane "Null_gim_%02d" copied under the icon's prefix, a pane group "<prefix>Grp_gim_%02d"
// holding the copy, and animators of "Tag_fld_gim_%02d_in", "_loop" and "_out" driving only that
// group, recorded under the prefixed names. A second icon with the same prefix finds the copy and
// its animators by name and shares them, the copy shown again if an icon before it gave it back.
//
// The pane that moves and shows is the copy's first child. Without a layout, a template or room
// for the copy the icon has no pane: every operation then does nothing, and missing animators
// count as finished, so an icon still comes in, goes out and finishes.
#pragma once

#include <cstdint>
#include <string>

#include "vxgl/math/Vector.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CAnimatorBase;
class CPaneBase;
} // namespace vxgl::scl

class FMIconPane {
public:
    enum AnimState : int32_t { kNone = -1, kComingIn = 0, kLooping = 1, kGoingOut = 2 };

    FMIconPane(ambrix::AXLayout* layout, int32_t kind, const std::string& prefix);
    // The pane goes back as release gives it back.
    ~FMIconPane() { release(); }
    FMIconPane(const FMIconPane&) = delete;
    FMIconPane& operator=(const FMIconPane&) = delete;

    // The layout names of a kind's template, group and animations.
    static std::string templateName(int32_t kind);
    static std::string paneName(int32_t kind);
    static std::string groupName(int32_t kind);
    static std::string animationName(int32_t kind, const char* phase);

    // Hides the pane, hands the copy back to the layout's clone pool and forgets the pane. The
    // layout cannot take panes out, so the copy stays there under its name for the next icon of
    // this prefix.
    void release();
    void setVisible(bool visible);
    bool isVisible() const;
    // Screen pixels from the top left of the configured screen to the 1920 x 1080 layout, with z
    // kept: x' = (x - W/2) x 1920 / W, y' = (H/2 - y) x 1080 / H.
    void setScreenPosition(const Vector3& pixels);
    // A position already in layout units.
    void setLayoutPosition(const Vector3& position);
    Vector3 getPosition() const;
    int32_t getWidth() const;

    // Plays the in animation once (a playing out animation goes back to its start), unless shown.
    void in();
    // Plays the out animation once when shown (a playing in animation jumps to its end first);
    // the value is kept for isOutDone either way.
    void out(int32_t value);
    // Once the in animation has ended, the loop animation plays looped.
    void updateLoop();
    // 0 while the animation of the current state plays, else the low byte of the out value.
    int32_t isOutDone() const;

    int32_t getKind() const { return m_kind; }
    int32_t getAnimState() const { return m_animState; }
    bool isShown() const { return m_isShown; }
    int32_t getOutValue() const { return m_outValue; }
    bool isOutPlaying() const;
    bool isInPlaying() const;
    vxgl::scl::CPaneBase* getPane() const { return m_pane; }
    vxgl::scl::CPaneBase* getGroupPane() const { return m_group; }
    vxgl::scl::CAnimatorBase* getInAnim() const { return m_inAnim; }
    vxgl::scl::CAnimatorBase* getLoopAnim() const { return m_loopAnim; }
    vxgl::scl::CAnimatorBase* getOutAnim() const { return m_outAnim; }

private:
    void makeCopy(vxgl::scl::CPaneBase* source, const std::string& prefix);

    ambrix::AXLayout* m_layout;
    vxgl::scl::CPaneBase* m_pane = nullptr;
    vxgl::scl::CPaneBase* m_group = nullptr;
    vxgl::scl::CAnimatorBase* m_inAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_outAnim = nullptr;
    vxgl::scl::CAnimatorBase* m_loopAnim = nullptr;
    int32_t m_kind;
    int32_t m_animState = kNone;
    int32_t m_outValue = 0;
    bool m_isShown = false;
};
