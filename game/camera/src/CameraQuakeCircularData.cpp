// The circular-sway channel.
#include "camera/CameraQuakeCircularData.h"

#include "vxgl/math/Random.h"
#include "vxgl/math/ScalarMath.h"

void CameraQuakeCircularData::setCircular(int32_t type, float width, float jitter, float duration,
                                          float interval, float phase, bool randomPhase) {
    setParam(type, width, duration, interval, phase, randomPhase);
    m_jitterAmplitude = jitter;
    // The random turn is added whatever randomPhase says, and it has to follow setParam, which
    // receives the starting phase.
    m_phase += randSymmetricFloat(kPi);
    m_jitterX = 0.0f;
    m_jitterY = 0.0f;
    m_jitterMoveX.setValue(0.0f);
    m_jitterMoveY.setValue(0.0f);
}

void CameraQuakeCircularData::update(float dt) {
    if (!m_active)
        return;
    stepMovers(dt);
    advancePhase(dt);
    m_jitterTimer += dt;
    // A new random goal is drawn each quarter interval but eased over half of one, so the jitter
    // is redirected before it arrives. With an interval of 0.4 a draw comes after more than 0.1
    // seconds, while the ease would take 0.2.
    if (m_jitterTimer > m_interval * 0.25f) {
        m_jitterTimer = 0.0f;
        const float rx = randSymmetricFloat(m_jitterAmplitude);
        const float ry = randSymmetricFloat(m_jitterAmplitude);
        m_jitterMoveX.start(m_jitterX, rx, m_interval * 0.5f);
        m_jitterMoveY.start(m_jitterY, ry, m_interval * 0.5f);
    }
    m_jitterMoveX.update(dt);
    m_jitterMoveY.update(dt);
    m_jitterX = m_jitterMoveX.getValue();
    m_jitterY = m_jitterMoveY.getValue();
    checkEnd();
}

void CameraQuakeCircularData::apply(CameraShakeBlock& block) {
    if (m_interval <= 0.0f)
        return;
    const float x = m_width * (1.0f + m_jitterX) * fastCos(m_phase);
    float y = m_width * (1.0f + m_jitterY) * fastSin(m_phase);
    // A negative width has already flipped both axes; flipping y back leaves only x mirrored, so
    // the circle runs the other way round.
    if (m_width < 0.0f)
        y = -y;
    const float a = attenuation();
    // The type picks only eye or target, not an axis: the sway uses x and y for all three types of
    // a group, and types outside both groups add nothing.
    if (m_type >= 3 && m_type <= 5) {
        block.eyeOffset[0] += x * a;
        block.eyeOffset[1] += y * a;
    } else if (m_type >= 6 && m_type <= 8) {
        block.targetOffset[0] += x * a;
        block.targetOffset[1] += y * a;
    }
}
