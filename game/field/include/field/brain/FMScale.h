// The brain's timed scale: a scale vector that runs from a start to a target at a constant rate
// over a time, started from code or from an event command's arguments.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"

class EventCmdArgList;

class Scale {
public:
    Scale() = default;
    virtual ~Scale() = default;
    Scale(const Scale&) = delete;
    Scale& operator=(const Scale&) = delete;

    // Nothing when time < 0; a time of 0 sets the value at once (no rate is computed from it).
    virtual void start(const Vector3& from, const Vector3& to, float time, int32_t mode);
    // Reads the target (three words in hundredths), the time (hundredths) and the mode at the
    // cursor and starts from `from`; missing words read as 0.
    virtual void startFromEventArgs(const EventCmdArgList& args, int32_t& cursor, const Vector3& from);
    bool isMoving() const { return m_isMoving; }
    const Vector3& getCurrent() const { return m_current; }
    void update(float dt);

protected:
    Vector3 m_current{1.0f, 1.0f, 1.0f};
    Vector3 m_target{1.0f, 1.0f, 1.0f};
    int32_t m_mode = 0;
    float m_timeLeft = 0.0f;
    Vector3 m_rate{0.0f, 0.0f, 0.0f};
    bool m_isMoving = false;
};

class FMScale final : public Scale {
public:
    // A time <= 0 puts the value at `from` at once and leaves the scale still.
    void start(const Vector3& from, const Vector3& to, float time, int32_t mode) override;
    void startFromEventArgs(const EventCmdArgList& args, int32_t& cursor, const Vector3& from) override;
    void set(const Vector3& from, const Vector3& to, float time) { start(from, to, time, 0); }
};
