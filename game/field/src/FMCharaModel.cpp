// The field character's model state.
#include "field/FMCharaModel.h"

// Keeps a field character's colour and motion time, both advanced by update.
FMCharaModel::FMCharaModel() : m_position(0.0f, 0.0f, 0.0f), m_color(1.0f, 1.0f, 1.0f, 1.0f) {}

void FMCharaModel::update(float dt) {
    if (m_colorFading) {
        m_colorFade.update(dt);
        // The value is read before the playing flag, so the fade's last step still reaches
        // m_color.
        m_color = m_colorFade.getValue();
        m_colorFading = m_colorFade.isPlaying();
    }
    m_motionTime += dt * m_motionSpeed;
    if (m_motionLoop && m_motionLength > 0.0f) {
        // Subtracting keeps the overshoot: length 1.0 and time 2.5 give 0.5. The length check
        // above prevents an endless loop at zero.
        while (m_motionTime >= m_motionLength)
            m_motionTime -= m_motionLength;
    } else if (m_motionTime > m_motionLength) {
        m_motionTime = m_motionLength;
    }
}

void FMCharaModel::fadeColor(const Vector4& target, float seconds, int32_t curve) {
    // Zero, negative or NaN seconds set the colour at once and drop a running fade.
    if (!(seconds > 0.0f)) {
        m_colorFading = false;
        m_color = target;
        return;
    }
    // Starts from the present colour, so a fade begun during another does not jump.
    m_colorFade.setCurveData(curve, m_color, target, seconds);
    m_colorFading = m_colorFade.isPlaying();
}

Vector4 FMCharaModel::getColor() const { return m_color; }

void FMCharaModel::playMotion(int32_t motion, int32_t variation, float blendSeconds, bool loop) {
    m_motionTime = 0.0f;
    m_motionLoop = loop;
}
