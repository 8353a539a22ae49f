// A hand-shake noise channel: three octaves of one-dimensional gradient noise over tables of 32
// random gradients, the first octave one table step per interval, each further octave at half the
// width and half the period.
#pragma once

#include "camera/CameraQuakeBaseData.h"

class CameraQuakeNoiseData : public CameraQuakeBaseData {
public:
    static constexpr int kOctaves = 3;
    static constexpr int kTableSize = 32;

    // Builds the gradient tables from the runtime generator.
    explicit CameraQuakeNoiseData(int32_t id);

    void update(float dt) override;
    void apply(CameraShakeBlock& block) override;
    // The elapsed time is kept.
    virtual void setNoise(int32_t type, float width, float duration, float interval);

    // The noise of the current elapsed time: 0 at every whole number of periods.
    float noiseSum() const;
    float getValue() const { return m_value; }
    float getApplied() const { return m_applied; }
    float getGradient(int table, int i) const { return m_tables[table][i]; }

private:
    float sample(const float* table, float period) const;

    float m_tables[kOctaves][kTableSize];
    float m_value = 0.0f;
    float m_applied = 0.0f;
};
