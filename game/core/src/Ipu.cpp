// Picture fades.
#include "core/Ipu.h"

// Holds a picture id and moves its alpha linearly over time.
void Ipu::show(int32_t pictureId, bool keepAspect) {
    m_pictureId = pictureId;
    m_keepAspect = keepAspect;
}

void Ipu::startFade(float target, float seconds) {
    // Starting from the current alpha avoids a jump when a fade interrupts another.
    m_fadeFrom = m_alpha;
    m_fadeTo = target;
    m_fadeSeconds = seconds;
    m_fadeElapsed = 0.0f;
    m_isFading = seconds > 0.0f;
    if (!m_isFading)
        m_alpha = target;
}

void Ipu::update(float dt) {
    if (!m_isFading)
        return;
    m_fadeElapsed += dt;
    if (m_fadeElapsed >= m_fadeSeconds) {
        m_alpha = m_fadeTo;
        m_isFading = false;
        return;
    }
    // From 0 to 1 over 2 s, 0.5 s elapsed gives 0.25.
    m_alpha = m_fadeFrom + (m_fadeTo - m_fadeFrom) * (m_fadeElapsed / m_fadeSeconds);
}
