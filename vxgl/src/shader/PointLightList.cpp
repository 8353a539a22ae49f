// The clustered point-light list.
#include "vxgl/shader/PointLightList.h"

#include <cmath>

// Appends lights until kMaxLights are held and silently drops later ones; a negative exponent
// counts as 3 and is stored as 4, and a negative falloff becomes the square root of 1/6.
void PointLightList::add(const Vector3& position, float range, const Vector3& color, float exponent, float falloff) {
    if (int32_t(m_lights.size()) >= kMaxLights)
        return;
    Light light;
    light.position = position;
    light.range = range;
    light.color = color;
    light.exponent = (exponent < 0.0f ? 3.0f : exponent) + 1.0f;
    light.falloff = falloff < 0.0f ? std::sqrt(1.0f / 6.0f) : falloff;
    m_lights.push_back(light);
}
