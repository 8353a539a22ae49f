// Icons above field gimmicks.
#include "field/notices/FMIconGimmick.h"

// Repeated calls with the same kind are harmless, as the pane stays in whatever phase it is. Only
// a newly made pane clears the closed flag and starts the in animation; -1 removes the pane.
void FMIconGimmick::setIcon(int32_t kind, const std::string& paneName) {
    if (kind == -1) {
        releasePane();
        return;
    }
    if (m_pane && m_pane->getKind() == kind)
        return;
    releasePane();
    m_pane = std::make_unique<FMIconPane>(getLayout(), kind, paneName);
    m_closed = false;
    m_pane->setVisible(true);
    m_pane->in();
}

void FMIconGimmick::update(float dt) {
    m_blink.update(dt);
    if (!m_pane)
        return;
    m_pane->updateLoop();
    setActive(m_wantVisible, false);
}

// The position takes effect at once, while visibility is only noted and handed to setActive by the
// next update(). Without a pane both are dropped.
void FMIconGimmick::setPosition(const Vector3& screenPosition, bool visible) {
    if (!m_pane)
        return;
    m_wantVisible = visible;
    m_pane->setLayoutPosition(screenPosition);
}

Vector3 FMIconGimmick::getPanePosition() const { return m_pane ? m_pane->getPosition() : Vector3(0.0f, 0.0f, 0.0f); }

void FMIconGimmick::close(int32_t value) {
    m_closed = true;
    if (m_pane)
        m_pane->out(value);
}

bool FMIconGimmick::isClosing() const { return m_pane && m_pane->getOutValue() != 0 && m_pane->isOutPlaying(); }

void FMIconGimmick::setActive(bool value, bool force) {
    if ((isActive() || force) && m_pane)
        m_pane->setVisible(value);
    storeActive(value);
}

// The flag keeps repeated calls from restarting a running blink, so a new period is taken only
// after stopBlink().
void FMIconGimmick::startBlink(float period) {
    if (m_blinking)
        return;
    m_blink.set(UtilBlink<float>::kPingPong, 0.0f, 1.0f, 0.0f, period);
    m_blinking = true;
}

void FMIconGimmick::stopBlink() {
    m_blinking = false;
    m_blink.set(UtilBlink<float>::kPingPong, 1.0f, 1.0f, 0.0f, 0.0f);
}
