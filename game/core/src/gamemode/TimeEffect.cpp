// Timed scalar over the framework's curve.
#include "core/gamemode/TimeEffect.h"

// Moves a value along a curve and turns inactive when the curve ends. With hold set it runs no
// curve: the value stays at from and the effect stays active until it is stopped or replaced.
TimeEffect::TimeEffect(float from, float to, float duration, int curveKind, bool hold) {
    setData(from, to, duration, curveKind, hold);
}

void TimeEffect::setData(float from, float to, float duration, int curveKind, bool hold) {
    m_value = from;
    m_hold = hold;
    m_active = true;
    if (hold) {
        clear();
        return;
    }
    setCurveData(curveKind, from, to, duration);
}

void TimeEffect::update(float dt) {
    if (m_hold || !m_active)
        return;
    AXCurve<float>::update(dt);
    if (isPlaying()) {
        m_value = AXCurve<float>::getValue();
        return;
    }
    clear();
    m_active = false;
}
