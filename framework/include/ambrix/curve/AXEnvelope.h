// A scalar that follows a list of time-stamped keys: linear, step and smooth (natural spline)
// segments, optional looping, and an end value taken once the keys are exhausted. Curves
// (AXCurve.h) build on it, and keyed curves take their keys from the curve-data table.
//
// Keys are single blocks of the User heap (tag category 47), kept in the order they were added;
// they must be added in ascending time. A key with a negative time ends the usable list.
#pragma once

#include <cstdint>

#include "ambrix/curve/CurveData.h"

namespace ambrix {

enum EnvelopeKeyType : int32_t {
    ENVELOPE_KEY_SPLINE = 0,
    ENVELOPE_KEY_LINEAR = 1,
    ENVELOPE_KEY_STEP = 2,
};

// Key frames count in 1/60 s.
inline constexpr float kEnvelopeFramesPerSecond = 60.0f;

struct AXEnvelopeKey {
    float value = 0.0f;
    float time = 0.0f;
    int32_t type = ENVELOPE_KEY_LINEAR;
    AXEnvelopeKey* prev = nullptr;
    AXEnvelopeKey* next = nullptr;
};

class AXEnvelope {
public:
    AXEnvelope() = default;
    // Copies duplicate the key records, so no two envelopes ever own the same keys; a key the
    // heap has no room for is left out of the copy.
    AXEnvelope(const AXEnvelope& other);
    AXEnvelope& operator=(const AXEnvelope& other);
    AXEnvelope(AXEnvelope&& other) noexcept;
    AXEnvelope& operator=(AXEnvelope&& other) noexcept;

    // Clears and frees the keys.
    virtual ~AXEnvelope();
    // Key at frame / 60 seconds; then as addKeyAtTime.
    virtual void addKey(float value, int16_t frame, int32_t type);
    // Appends a key, makes its value the end value and restarts. A key the heap has no room for
    // is not added.
    virtual void addKeyAtTime(float value, float time, int32_t type);
    // Appends the entry's keys (time frame / 60 s) to those present, takes the last one's value as
    // end value and the entry's loop flag, and restarts. An entry without keys changes nothing.
    virtual void setKeys(const CurveDataEntry& entry);
    virtual void setLoop(bool loop);
    virtual void setEndValue(float value);
    // The current value. Curves hide getValue with their own (the value of type T), so the slot
    // carries its own name.
    virtual float getCurrentValue() const;
    // Time since the last restart.
    virtual float getTime() const;
    // Last usable key time minus the first key time.
    virtual float getDuration() const;
    // The value at fraction t of the duration, without changing anything; the end value outside
    // [0, 1], 0 without keys.
    virtual float evaluate(float t) const;
    // Advances by dt seconds and recomputes the value.
    virtual void update(float dt);
    virtual bool isPlaying() const;
    // Frees every key; duration and elapsed become -1 and playing false. Value, end value, loop
    // and finished stay.
    virtual void clear();

    // Duration from the keys, elapsed 0, value of the first key, not finished.
    void restart();
    // Time x folded into the key range of a looping envelope.
    float wrapTime(float x) const;
    bool isInKeyRange(float x) const;
    float interpolateLinear(const AXEnvelopeKey* key, float a) const;
    float interpolateSpline(const AXEnvelopeKey* key, float a) const;

    float getValue() const { return getCurrentValue(); }
    // The end value is also called the default value: the value held after the last key.
    void setDefaultValue(float value) { setEndValue(value); }
    bool isFinished() const { return m_finished; }
    bool isLooping() const { return m_loop; }
    float getEndValue() const { return m_endValue; }
    int getKeyCount() const { return m_keyCount; }
    const AXEnvelopeKey* getFirstKey() const { return m_firstKey; }

protected:
    // The key of the segment holding time a.
    const AXEnvelopeKey* findSegment(float a) const;
    // Value of the segment at a by the key's type; fallback for types without a rule.
    float segmentValue(const AXEnvelopeKey* key, float a, float fallback) const;
    bool appendKey(float value, float time, int32_t type);
    void takeKeysFrom(AXEnvelope& other);
    void copyFieldsFrom(const AXEnvelope& other);

    float m_value = 0.0f;
    float m_endValue = 0.0f;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    bool m_loop = false;
    bool m_playing = false;
    bool m_finished = false;
    AXEnvelopeKey* m_firstKey = nullptr;
    AXEnvelopeKey* m_lastKey = nullptr;
    int m_keyCount = 0;
};

} // namespace ambrix
