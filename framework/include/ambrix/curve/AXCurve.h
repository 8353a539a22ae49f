// A value of type T (float, int, Vector3, Vector4) driven from a start to a target, shaped either
// by one of the 31 easing kinds (eased mode) or by the keys of a curve-data entry (keyed mode).
//
// Curve ids: 0 is linear easing; 1 to N-1 are the entries of the curve-data table (N its entry
// count); N to N+30 are the easing kinds 0 to 30. Any other id gives a curve that does not play.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ambrix/curve/AXEnvelope.h"
#include "ambrix/curve/CurveData.h"
#include "ambrix/curve/Easing.h"
#include "vxgl/math/Vector.h"

namespace ambrix {

// start + (target - start) * factor, per component.
inline float curveBlend(float start, float target, float factor) { return start + (target - start) * factor; }
// Truncated toward zero; the difference is taken in 64 bits so extreme ends cannot overflow.
inline int32_t curveBlend(int32_t start, int32_t target, float factor) {
    return int32_t(float(start) + float(int64_t(target) - int64_t(start)) * factor);
}
inline Vector3 curveBlend(const Vector3& start, const Vector3& target, float factor) {
    return start + (target - start) * factor;
}
inline Vector4 curveBlend(const Vector4& start, const Vector4& target, float factor) {
    Vector4 result;
    for (int i = 0; i < 4; ++i)
        result[i] = curveBlend(start[i], target[i], factor);
    return result;
}

template <class T>
class AXCurve : public AXEnvelope {
public:
    // The destructor, copies and moves are the envelope's (the keys are its); start, target and
    // kind are plain values.
    AXCurve() = default;

    // Starts a movement from start to target over duration seconds (see the ids above). A keyed
    // id whose entry is missing, not loaded or without keys changes nothing.
    void setCurveData(int curveId, const T& start, const T& target, float duration) {
        int entryCount = getCurveDataCount();
        if (curveId > 0 && curveId < entryCount) {
            const CurveDataEntry* entry = getCurveData(curveId);
            if (entry == nullptr || curveDataKeyCount(*entry) < 1)
                return;
            clear();
            int count = curveDataKeyCount(*entry);
            for (int i = 0; i < count; ++i) {
                const CurveDataKey& key = entry->keys[i];
                appendKey(key.point, duration * float(key.frame) / kEnvelopeFramesPerSecond, key.liner);
            }
            m_endValue = entry->keys[count - 1].point;
            m_loop = entry->bLoop == 1;
            restart();
            m_start = start;
            m_target = target;
            m_playing = m_firstKey != nullptr;
            m_kind = kKeyedMode;
            return;
        }
        clear();
        m_kind = curveId != 0 ? curveId - entryCount : EASE_LINEAR;
        m_start = start;
        m_target = target;
        m_playing = true;
        m_elapsed = 0.0f;
        m_duration = duration;
    }

    // The current value: start + (target - start) * factor.
    T getValue() const { return curveBlend(m_start, m_target, getFactor()); }

    // The easing factor at the elapsed time in eased mode (1 for a movement of no length, which
    // has arrived at once), else the envelope's value.
    float getFactor() const {
        if (!isEasingKind(m_kind))
            return m_value;
        if (!(m_duration > 0.0f))
            return 1.0f;
        return evaluateEasing(m_kind, m_elapsed, 0.0f, 1.0f, m_duration);
    }

    // In eased mode the update that reaches the duration still reports playing; the next one
    // stops. Elapsed never passes the duration.
    void update(float dt) override {
        if (m_playing && isEasingKind(m_kind)) {
            if (m_elapsed >= m_duration)
                m_playing = false;
            m_elapsed = std::min(m_elapsed + dt, m_duration);
        }
        AXEnvelope::update(dt);
    }

    bool isPlaying() const override { return isEasingKind(m_kind) ? m_playing : AXEnvelope::isPlaying(); }

    int getKind() const { return m_kind; }
    const T& getStart() const { return m_start; }
    const T& getTarget() const { return m_target; }

    // The kind of a curve whose envelope keys give the factor.
    static constexpr int kKeyedMode = -1;

private:
    T m_start{};
    T m_target{};
    int32_t m_kind = kKeyedMode;
};

extern template class AXCurve<float>;
extern template class AXCurve<int32_t>;
extern template class AXCurve<Vector3>;
extern template class AXCurve<Vector4>;

} // namespace ambrix
