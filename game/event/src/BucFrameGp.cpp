// The bust-up portrait frame's window.
#include "event/BucFrameGp.h"

#include "ambrix/layout/AXLayout.h"

namespace {
BucFrameGp* g_instance = nullptr;
constexpr float kInstantClose = 0.01f;
} // namespace

BucFrameGp::BucFrameGp() {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr) {
        m_layout->load(kLayoutName);
        m_layout->createAnimator("Tag_cmn_dialog_c_00_txt_in");
        m_layout->createAnimator("Tag_cmn_dialog_c_00_txt_out");
    }
    if (g_instance == nullptr)
        g_instance = this;
}

BucFrameGp::~BucFrameGp() {
    if (g_instance == this)
        g_instance = nullptr;
    ambrix::deleteLayout(m_layout);
}

BucFrameGp* BucFrameGp::getInstance() { return g_instance; }

void BucFrameGp::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
    if (m_closeSeconds > 0.0f) {
        m_closeSeconds -= dt;
        if (m_closeSeconds <= 0.0f)
            setRootVisible(false);
    }
}

void BucFrameGp::render() {
    if (m_shown && m_layout != nullptr)
        m_layout->draw();
}

void BucFrameGp::setRootVisible(bool visible) {
    m_shown = visible;
    m_closeSeconds = 0.0f;
}

void BucFrameGp::close(float seconds) {
    if (seconds <= kInstantClose) {
        setRootVisible(false);
        return;
    }
    m_closeSeconds = seconds;
}

vxgl::scl::CPaneBase* BucFrameGp::getMessagePane() const {
    return m_layout != nullptr ? m_layout->findPane("Txt_msg_00") : nullptr;
}
vxgl::scl::CPaneBase* BucFrameGp::getNamePane() const {
    return m_layout != nullptr ? m_layout->findPane("Txt_name_00") : nullptr;
}
vxgl::scl::CAnimatorBase* BucFrameGp::getTextInAnimator() const {
    return m_layout != nullptr ? m_layout->findAnimator("Tag_cmn_dialog_c_00_txt_in") : nullptr;
}
vxgl::scl::CAnimatorBase* BucFrameGp::getTextOutAnimator() const {
    return m_layout != nullptr ? m_layout->findAnimator("Tag_cmn_dialog_c_00_txt_out") : nullptr;
}
