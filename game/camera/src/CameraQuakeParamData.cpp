// The sine channel.
#include "camera/CameraQuakeParamData.h"

#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

void CameraQuakeParamData::setParam(int32_t type, float width, float duration, float interval, float phase,
                                    bool randomPhase) {
    m_type = type;
    m_width = width;
    m_duration = duration;
    m_interval = interval;
    m_active = true;
    m_elapsed = 0.0f;
    // A random start lies within half a turn either way, and the phase argument is then ignored.
    // Phases are in radians.
    m_phase = randomPhase ? randSymmetricFloat(kPi) : phase;
    holdMovers();
}

// The interval is the time of one full cycle: with 0.5 and dt 0.125 the phase advances by pi / 2.
// A zero or negative interval holds the phase and avoids the division.
void CameraQuakeParamData::advancePhase(float dt) {
    if (m_interval > 0.0f)
        m_phase += kTwoPi / m_interval * dt;
}

void CameraQuakeParamData::update(float dt) {
    if (!m_active)
        return;
    stepMovers(dt);
    advancePhase(dt);
    checkEnd();
}

void CameraQuakeParamData::apply(CameraShakeBlock& block) {
    if (m_interval <= 0.0f)
        return;
    m_value = m_width * fastSin(m_phase) * attenuation();
    addQuakeValue(block, m_type, m_value);
}
