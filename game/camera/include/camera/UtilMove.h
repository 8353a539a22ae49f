// Timed value movers: a float or a Vector3 goes from a start to a target in a given number of
// seconds, shaped by a curve id (0 linear, 1..71 the curve-data entries, 72..102 the built-in
// shapes; others never play, so the value waits at the start until arrival). UtilMoveAccel moves
// a float with constant acceleration and carries its velocity into the next move.
//
// The owner starts a move, calls update(dt) once a frame and reads the value after it. update
// answers kMoveRunning while moving, kMoveArrived on the call that arrives (exactly once per move)
// and kMoveIdle on every call while idle. A start with a duration of 0 or less is idle at once
// with the value at the target: it answers kMoveIdle, never kMoveArrived.
#pragma once

#include <cstdint>

#include "ambrix/curve/AXCurve.h"
#include "vxgl/math/Vector.h"

inline constexpr int32_t kMoveRunning = 0;
inline constexpr int32_t kMoveArrived = 1;
inline constexpr int32_t kMoveIdle = 2;

// T is float or Vector3.
template <class T> class UtilMove {
public:
    UtilMove() = default;
    virtual ~UtilMove() = default;
    UtilMove(const UtilMove&) = default;
    UtilMove& operator=(const UtilMove&) = default;

    // Linear move.
    void start(const T& from, const T& to, float duration) { startCurve(from, to, 0, duration); }
    // Move shaped by a curve id.
    void startCurve(const T& from, const T& to, int32_t curveId, float duration) {
        m_value = from;
        m_start = from;
        m_target = to;
        m_remaining = duration;
        m_curve.setCurveData(curveId, from, to, duration);
        if (duration <= 0.0f)
            m_value = m_target;
    }
    // The value is x at once and the mover is idle.
    void setValue(const T& x) { start(x, x, 0.0f); }

    int32_t update(float dt) {
        if (m_remaining > 0.0f) {
            if (m_remaining - dt <= 0.0f) {
                m_value = m_target;
                m_remaining = 0.0f;
                m_curve.clear();
                return kMoveArrived;
            }
            m_curve.update(dt);
            if (m_curve.isPlaying())
                m_value = m_curve.getValue();
            m_remaining -= dt;
            return kMoveRunning;
        }
        // Held at the target while idle; stop moves the target to the value, so a stopped mover
        // stays where it stood.
        m_value = m_target;
        m_remaining = 0.0f;
        m_curve.clear();
        return kMoveIdle;
    }

    // Ends the move where the value stands.
    void stop() {
        m_remaining = 0.0f;
        m_target = m_value;
        m_start = m_value;
    }

    const T& getValue() const { return m_value; }
    void getValue(T& out) const { out = m_value; }
    bool isMoving() const { return m_remaining > 0.0f; }
    const T& getStart() const { return m_start; }
    const T& getTarget() const { return m_target; }
    float getRemaining() const { return m_remaining; }
    const ambrix::AXCurve<T>& getCurve() const { return m_curve; }

private:
    T m_start = T(0.0f);
    T m_target = T(0.0f);
    T m_value = T(0.0f);
    ambrix::AXCurve<T> m_curve;
    // Seconds left; moving while above 0.
    float m_remaining = 0.0f;
};

extern template class UtilMove<float>;
extern template class UtilMove<Vector3>;

// A float moved with constant acceleration, chosen so that the value reaches the target exactly
// when the duration is up while starting with the velocity the previous move left.
template <class T> class UtilMoveAccel;

template <> class UtilMoveAccel<float> {
public:
    UtilMoveAccel() = default;
    virtual ~UtilMoveAccel() = default;
    UtilMoveAccel(const UtilMoveAccel&) = default;
    UtilMoveAccel& operator=(const UtilMoveAccel&) = default;

    // With a duration of 0 or less the value is the target at once and no acceleration is set.
    void start(float from, float to, float duration);
    void setValue(float x) { start(x, x, 0.0f); }
    // As UtilMove::update; the velocity is kept on arrival.
    int32_t update(float dt);

    float getValue() const { return m_value; }
    float getVelocity() const { return m_velocity; }
    float getAcceleration() const { return m_acceleration; }
    bool isMoving() const { return m_remaining > 0.0f; }

private:
    float m_start = 0.0f;
    float m_target = 0.0f;
    float m_value = 0.0f;
    // Units per second squared and per second.
    float m_acceleration = 0.0f;
    float m_velocity = 0.0f;
    float m_remaining = 0.0f;
};
