// The number picker: the cursor controller's inputs and key repeat turned into a value that steps
// between a minimum and a maximum in multiples of a step size, with optional wrapping and
// acceleration after a long hold.
#pragma once

#include "ambrix/input/AXPadController.h"

namespace ambrix {

class AXPadControllerNo : public AXPadController {
public:
    static constexpr int32_t kDefaultAccelerationThreshold = 10;
    // A page-modified step moves this many indices.
    static constexpr int32_t kPageStep = 10;

    AXPadControllerNo();
    AXPadControllerNo(float value, float minimum, float maximum, float step, const char* tag);

    int32_t update(float dt) override;

    void setRange(float value, float minimum, float maximum, float step, const char* tag);
    void setMinimum(float minimum);
    void setMaximum(float maximum);
    void setValue(float value);
    void refresh();
    // Moves the index by amount (see the source for big steps); true when it changed.
    bool step(int32_t amount, bool wrap);

    float getValue() const { return m_value; }
    float getMinimumValue() const { return m_minimumValue; }
    float getMaximumValue() const { return m_maximumValue; }
    int32_t getIndex() const { return m_index; }
    int32_t getMinimumIndex() const { return m_minimumIndex; }
    int32_t getMaximumIndex() const { return m_maximumIndex; }
    int32_t getRepeatCount() const { return m_repeatCount; }
    // A held key starts again with single steps.
    void resetRepeatCount() { m_repeatCount = 0; }
    void setAcceleration(bool on) { m_acceleration = on ? 1 : 0; }

private:
    // value / step truncated toward zero, kept inside the 32-bit range.
    int32_t toIndex(float value) const;

    uint8_t m_acceleration = 1;
    float m_minimumValue = 0.0f;
    float m_maximumValue = 1.0f;
    float m_value = 0.0f;
    float m_step = 1.0f;
    int32_t m_minimumIndex = 0;
    int32_t m_maximumIndex = 0;
    int32_t m_index = 0;
    int32_t m_accelerationThreshold = kDefaultAccelerationThreshold;
    int32_t m_repeatCount = 0;
};

} // namespace ambrix
