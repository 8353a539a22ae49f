// A circular-sway channel: the eye or the target (axis types 3..5 or 6..8) circles in its x and y
// components once every interval, the radius wobbling by jitter values that an accelerating mover
// eases to a new random target every quarter interval.
#pragma once

#include "camera/CameraQuakeParamData.h"
#include "camera/UtilMove.h"

class CameraQuakeCircularData : public CameraQuakeParamData {
public:
    explicit CameraQuakeCircularData(int32_t id) : CameraQuakeParamData(id) {}

    void update(float dt) override;
    void apply(CameraShakeBlock& block) override;
    // The sine set-up, then a random turn is added to the phase (with or without randomPhase).
    virtual void setCircular(int32_t type, float width, float jitter, float duration, float interval,
                             float phase, bool randomPhase);

    float getJitterX() const { return m_jitterX; }
    float getJitterY() const { return m_jitterY; }

private:
    float m_jitterAmplitude = 0.0f;
    float m_jitterTimer = 0.0f;
    float m_jitterX = 0.0f;
    float m_jitterY = 0.0f;
    UtilMoveAccel<float> m_jitterMoveX;
    UtilMoveAccel<float> m_jitterMoveY;
};
