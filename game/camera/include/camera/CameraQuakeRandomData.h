// A random-jolt channel: every frame a value whose magnitude lies between the lower and upper
// bounds (in steps of 0.001) with either sign. It applies no fall-off and does not ease its width.
#pragma once

#include "camera/CameraQuakeBaseData.h"

class CameraQuakeRandomData : public CameraQuakeBaseData {
public:
    explicit CameraQuakeRandomData(int32_t id) : CameraQuakeBaseData(id) {}

    void update(float dt) override;
    void apply(CameraShakeBlock& block) override;
    // The upper bound is kept as the width.
    virtual void setRandom(int32_t type, float lower, float upper, float duration);

    float getLower() const { return m_lower; }
    float getValue() const { return m_value; }

private:
    float m_value = 0.0f;
    float m_lower = 0.0f;
};

// A draw between lower and upper in thousandths (bounds in either order), negated when the drawn
// count of thousandths is odd.
float randomSignedBetween(float lower, float upper);
