// The bust-up portrait frame of conversations as the speech balloons see it: an event-command
// executor with its own window layout "99_cmn_dialog_c" (name and message panes, text-in and
// text-out animations), shown or hidden through its root pane. The portraits themselves and their
// commands come with the event characters; until then the frame claims no command.
#pragma once

#include <cstdint>
#include <vector>

#include "event/EventExec.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CPaneBase;
class CAnimatorBase;
} // namespace vxgl::scl

class BucFrameGp : public EventExec {
public:
    static constexpr const char* kLayoutName = "99_cmn_dialog_c";

    BucFrameGp();
    ~BucFrameGp() override;

    // The frame of the running conversation; null when none exists.
    static BucFrameGp* getInstance();
    static const char* getLayoutName() { return kLayoutName; }

    // Advances its layout and finishes a pending close.
    void update(float dt);
    void render();
    void setRootVisible(bool visible);
    // Plays the closing animation over seconds, or hides at once for 0.01 s or less.
    void close(float seconds);
    bool isShown() const { return m_shown; }

    ambrix::AXLayout* getLayout() const { return m_layout; }
    vxgl::scl::CPaneBase* getMessagePane() const;
    vxgl::scl::CPaneBase* getNamePane() const;
    vxgl::scl::CAnimatorBase* getTextInAnimator() const;
    vxgl::scl::CAnimatorBase* getTextOutAnimator() const;

private:
    ambrix::AXLayout* m_layout = nullptr;
    bool m_shown = false;
    float m_closeSeconds = 0.0f;
};
