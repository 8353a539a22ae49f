// The field world as the field's effect core reads it: the distance beyond which effects are
// paused. A map's display-range settings give it; until then it is negative and nothing is culled.
// The world publishes itself in the field-object registry.
#pragma once

class FMWorld {
public:
    // Negative: no culling.
    float getEffectViewDistance() const { return m_effectViewDistance; }
    void setEffectViewDistance(float distance) { m_effectViewDistance = distance; }

private:
    float m_effectViewDistance = -1.0f;
};
