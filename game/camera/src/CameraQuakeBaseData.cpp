// The channel state every parameter-shake channel shares: life time, eased width and interval,
// and the distance fall-off.
#include "camera/CameraQuakeBaseData.h"

#include <algorithm>

#include "camera/PositionTarget.h"

// Types come in groups of three axes: 0 to 2 shift eye and target together, 3 to 5 the eye alone,
// 6 to 8 the target alone. Type 7, for example, adds to targetOffset[1]. Values add up, so several
// channels can share one block, and an unknown type changes nothing.
void addQuakeValue(CameraShakeBlock& block, int32_t type, float v) {
    if (type >= 0 && type <= 2) {
        block.eyeOffset[type] += v;
        block.targetOffset[type] += v;
    } else if (type >= 3 && type <= 5) {
        block.eyeOffset[type - 3] += v;
    } else if (type >= 6 && type <= 8) {
        block.targetOffset[type - 6] += v;
    } else if (type == kQuakeAxisRoll) {
        block.rollOffset += v;
    }
}

void addQuakeNoiseValue(CameraShakeBlock& block, int32_t type, float v) {
    if (type >= 0 && type <= 2) {
        // The eye gets half of what the target gets, so the noise turns the view a little as well
        // as sliding it.
        block.eyeOffset[type] += v * 0.5f;
        block.targetOffset[type] += v;
        return;
    }
    addQuakeValue(block, type, v);
}

void CameraQuakeBaseData::checkEnd() {
    // A duration of zero or less never runs out; such a channel goes on until stop is called.
    if (m_duration > 0.0f && m_duration < m_elapsed)
        stop();
}

void CameraQuakeBaseData::stop() {
    m_active = false;
    m_duration = 0.0f;
}

void CameraQuakeBaseData::setWidth(float width, float time, int32_t curveId) {
    // The ease begins at the present width, so a change in mid-shake makes no jump.
    m_widthMove.startCurve(m_width, width, curveId, time);
}

void CameraQuakeBaseData::setInterval(float interval, float time) {
    m_intervalMove.start(m_interval, interval, time);
}

void CameraQuakeBaseData::stepMovers(float dt) {
    m_elapsed += dt;
    m_widthMove.update(dt);
    m_intervalMove.update(dt);
    m_width = m_widthMove.getValue();
    m_interval = m_intervalMove.getValue();
}

// Pins both movers to the present values; without this the next stepMovers would overwrite the
// width and interval with what the movers still held.
void CameraQuakeBaseData::holdMovers() {
    m_intervalMove.setValue(m_interval);
    m_widthMove.setValue(m_width);
}

void CameraQuakeBaseData::setTarget(int32_t kind, int32_t id, int32_t point, const Vector3& rotation,
                                    float radius, int32_t curveId) {
    m_targetKind = kind;
    m_targetId = id;
    m_targetPoint = point;
    m_targetRotation = rotation;
    m_radius = radius;
    // Only the curve's keys shape the fall-off, so a built-in shape leaves it silent.
    m_attenuationCurve.setCurveData(curveId, 0.0f, 100.0f, radius);
}

float CameraQuakeBaseData::attenuation() {
    // A radius of zero or less means no fall-off: full strength at any distance.
    if (m_radius <= 0.0f)
        return 1.0f;
    const Vector3 target = resolveTargetPosition(m_targetKind, m_targetId, m_targetPoint, &m_targetRotation);
    const Vector3 camera = resolveTargetPosition(OBJ_TYPE_CAMERA, 0, 0, nullptr);
    const float distance = (target - camera).length() * kQuakeDistanceScale;
    if (distance > m_threshold)
        return 0.0f;
    // Closeness runs from 1 at the target to 0 at the radius and beyond: radius 10 and scaled
    // distance 2.5 give 0.75, which the curve then turns into the strength.
    const float n = std::max(0.0f, (m_radius - distance) / m_radius);
    return m_attenuationCurve.evaluate(n);
}
