// A timed scalar (usually a speed factor): runs from a start to a target value along a curve, or
// holds a fixed value, and reports whether it is active.
#pragma once

#include "ambrix/curve/AXCurve.h"

class TimeEffect : public ambrix::AXCurve<float> {
public:
    TimeEffect() = default;
    TimeEffect(float from, float to, float duration, int curveKind, bool hold);

    void setData(float from, float to, float duration, int curveKind, bool hold);
    // Advances the curve; once it has stopped the effect becomes inactive and keeps its last value.
    void update(float dt) override;

    bool isActive() const { return m_active; }
    float getValue() const { return m_value; }
    bool isHolding() const { return m_hold; }
    // Makes the effect inactive at once.
    void stop() { m_active = false; }

private:
    float m_value = 1.0f;
    bool m_hold = false;
    bool m_active = false;
};
