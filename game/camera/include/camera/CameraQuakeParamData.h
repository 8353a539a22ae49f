// A sine channel of a parameter shake: width x sin(phase), the phase advancing a whole turn every
// interval seconds, scaled by the distance fall-off.
#pragma once

#include "camera/CameraQuakeBaseData.h"

class CameraQuakeParamData : public CameraQuakeBaseData {
public:
    explicit CameraQuakeParamData(int32_t id) : CameraQuakeBaseData(id) {}

    void update(float dt) override;
    void apply(CameraShakeBlock& block) override;
    // Phase in radians; with randomPhase a random phase in about [-pi, pi] is drawn instead.
    virtual void setParam(int32_t type, float width, float duration, float interval, float phase,
                          bool randomPhase);

    float getPhase() const { return m_phase; }
    float getValue() const { return m_value; }

protected:
    // Advances the phase by dt when the interval is above 0.
    void advancePhase(float dt);

    float m_phase = 0.0f;
    float m_value = 0.0f;
};
