// One channel of a parameter shake: an oscillation, noise or jolt on one axis of the view, with
// an amplitude (width) and period (interval) that can be eased to new values, a life time, and an
// optional fall-off with the distance between the camera and a target. The channel classes add
// how the value is made (CameraQuakeParamData, CameraQuakeNoiseData, CameraQuakeRandomData,
// CameraQuakeCircularData).
//
// Axis types: 0..2 eye and target x, y or z together; 3..5 eye x, y or z; 6..8 target x, y or z;
// 9 roll (radians); other types move nothing. Noise channels move the eye by half the value on
// types 0..2.
#pragma once

#include <cfloat>
#include <cstdint>

#include "ambrix/curve/AXCurve.h"
#include "camera/CameraShakeBlock.h"
#include "camera/UtilMove.h"
#include "vxgl/math/Vector.h"

inline constexpr int32_t kQuakeAxisRoll = 9;
// Fall-off distances are field units over this.
inline constexpr float kQuakeDistanceScale = 0.01f;

// Adds v to the block by the axis type (sine, random and circular channels).
void addQuakeValue(CameraShakeBlock& block, int32_t type, float v);
// The same with the noise column: on types 0..2 the eye takes half.
void addQuakeNoiseValue(CameraShakeBlock& block, int32_t type, float v);

class CameraQuakeBaseData {
public:
    explicit CameraQuakeBaseData(int32_t id) : m_id(id) {}
    virtual ~CameraQuakeBaseData() = default;
    CameraQuakeBaseData(const CameraQuakeBaseData&) = delete;
    CameraQuakeBaseData& operator=(const CameraQuakeBaseData&) = delete;

    virtual void update(float dt) {}
    // Stops the channel once its duration (when above 0) has passed.
    virtual void checkEnd();
    virtual void apply(CameraShakeBlock& block) {}
    // Eases the width from its current value along the curve id over time seconds.
    virtual void setWidth(float width, float time, int32_t curveId);
    // Eases the interval linearly from its current value over time seconds.
    virtual void setInterval(float interval, float time);

    // Inactive with no duration; the parameter shake deletes it at its next update.
    void stop();
    // The fall-off factor: 1 without a radius; 0 beyond the threshold; else the attenuation curve
    // evaluated at 1 at the target falling to 0 at the radius.
    float attenuation();
    // Fall-off from the target reference: radius in field units / 100, the shape a key-frame curve id.
    void setTarget(int32_t kind, int32_t id, int32_t point, const Vector3& rotation, float radius,
                   int32_t curveId);
    void setThreshold(float distance) { m_threshold = distance; }
    void setDuration(float seconds) { m_duration = seconds; }
    void setTargetRotation(const Vector3& rotation) { m_targetRotation = rotation; }

    int32_t getId() const { return m_id; }
    int32_t getType() const { return m_type; }
    bool isActive() const { return m_active; }
    float getElapsed() const { return m_elapsed; }
    float getDuration() const { return m_duration; }
    float getWidth() const { return m_width; }
    float getInterval() const { return m_interval; }
    float getRadius() const { return m_radius; }
    float getThreshold() const { return m_threshold; }
    const Vector3& getTargetRotation() const { return m_targetRotation; }

protected:
    // elapsed += dt, the width and interval movers stepped and taken over.
    void stepMovers(float dt);
    // The movers hold the current interval and width.
    void holdMovers();

    int32_t m_type = 3;
    bool m_active = false;
    int32_t m_id;
    float m_elapsed = 0.0f;
    // 0 or less: until stopped.
    float m_duration = 0.0f;
    float m_width = 0.0f;
    // 0 or less silences sine, noise and circular channels.
    float m_interval = 0.0f;
    // 0 or less: no fall-off.
    float m_radius = 0.0f;
    float m_threshold = FLT_MAX;
    int32_t m_targetKind = 0;
    int32_t m_targetId = 0;
    int32_t m_targetPoint = 0;
    Vector3 m_targetRotation{0.0f, 0.0f, 0.0f};
    ambrix::AXCurve<float> m_attenuationCurve;
    UtilMove<float> m_intervalMove;
    UtilMove<float> m_widthMove;
};
