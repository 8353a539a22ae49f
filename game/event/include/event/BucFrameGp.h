// The bust-up portrait balloon frame: the window layout "99_cmn_dialog_c" with a base frame, a
// name and a message text box, opened and closed by its base animations, and an event-command
// executor for its open and close commands. The conversation's balloon manager creates one and
// keeps its root pane visible; the speech balloons borrow its window while that root is shown and
// reach the current frame through getInstance. Every frame command acts at once and is finished
// in the same step (its start answers false).
#pragma once

#include <cstdint>

#include "event/EventExec.h"

namespace ambrix {
class AXLayout;
}
namespace vxgl::scl {
class CPaneBase;
class CAnimatorBase;
} // namespace vxgl::scl

// The frame's commands (times in hundredths of a second).
inline constexpr uint32_t kBucFrameOpen = 0x74200011u;
inline constexpr uint32_t kBucFrameClose = 0x74200012u;
inline constexpr uint32_t kBucFrameWait = 0x74200013u;
inline constexpr uint32_t kBucFrameOpenNoBase = 0x7420001bu;
inline constexpr uint32_t kBucFrameQueueWait = 0x7500002au;

class BucFrameGp : public EventExec {
public:
    static constexpr const char* kLayoutName = "99_cmn_dialog_c";
    static constexpr const char* kBaseInName = "Tag_cmn_dialog_c_00_base_in";
    static constexpr const char* kBaseOutName = "Tag_cmn_dialog_c_00_base_out";
    static constexpr const char* kTextInName = "Tag_cmn_dialog_c_00_txt_in";
    static constexpr const char* kTextOutName = "Tag_cmn_dialog_c_00_txt_out";
    static constexpr const char* kMessagePaneName = "Txt_msg_00";
    static constexpr const char* kNamePaneName = "Txt_name_00";
    static constexpr const char* kBasePaneName = "dialog_c_base_00";
    // An open or close this short jumps to the animation's end.
    static constexpr float kInstantSeconds = 0.01f;

    BucFrameGp();
    ~BucFrameGp() override;

    // The most recently made frame; null once it is destroyed (or before any).
    static BucFrameGp* getInstance();
    static const char* getLayoutName() { return kLayoutName; }

    // Empties the texts once a close has finished, then advances the layout.
    bool update(float dt);
    bool draw();
    bool render() { return draw(); }
    // The layout's root pane; false without a layout.
    void setRootVisible(bool visible);
    bool isRootVisible() const;
    bool isShown() const { return isRootVisible(); }
    void setBaseVisible(bool visible);
    // Plays the base in-animation at 1 / seconds, or shows its end at once for 0.01 s or less.
    void open(float seconds);
    // The same with the out-animation; the texts are emptied when it has stopped.
    void close(float seconds);
    void clearTexts();
    bool isAnimating() const;
    bool isClosing() const { return m_closing; }

    ambrix::AXLayout* getLayout() const { return m_layout; }
    vxgl::scl::CPaneBase* getMessagePane() const { return m_messageText; }
    vxgl::scl::CPaneBase* getNamePane() const { return m_nameText; }
    vxgl::scl::CPaneBase* getBasePane() const { return m_base; }
    vxgl::scl::CAnimatorBase* getBaseInAnimator() const { return m_baseIn; }
    vxgl::scl::CAnimatorBase* getBaseOutAnimator() const { return m_baseOut; }
    vxgl::scl::CAnimatorBase* getTextInAnimator() const { return m_textIn; }
    vxgl::scl::CAnimatorBase* getTextOutAnimator() const { return m_textOut; }

    // ---- executor ----
    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList& cmd) override { return cmd.getCode() == kBucFrameQueueWait; }
    // Acts on the frame's commands and answers false, so none is left running.
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;

private:
    void playBase(vxgl::scl::CAnimatorBase* animator, float seconds);

    ambrix::AXLayout* m_layout = nullptr;
    vxgl::scl::CAnimatorBase* m_baseIn = nullptr;
    vxgl::scl::CAnimatorBase* m_baseOut = nullptr;
    vxgl::scl::CAnimatorBase* m_textIn = nullptr;
    vxgl::scl::CAnimatorBase* m_textOut = nullptr;
    vxgl::scl::CPaneBase* m_messageText = nullptr;
    vxgl::scl::CPaneBase* m_nameText = nullptr;
    vxgl::scl::CPaneBase* m_base = nullptr;
    bool m_closing = false;
};
