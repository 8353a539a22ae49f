// The field's pattern map.
#include "ambrix/field/PatternMapProjector.h"

#include <cmath>
#include <cstring>

#include "ambrix/render/RenderManager.h"

namespace ambrix {

// Holds the settings of a scrolling pattern map and advances its scroll offsets. copyParameters
// takes the pattern values that update later reads as speeds, so it has to run before update for
// new speeds to count. Most setters do nothing while m_enabled is false; setProjection and
// setDirection store their values regardless.
void PatternMapProjector::addShader(vxgl::CShader* shader) {
    if (m_enabled && shader != nullptr)
        m_shaders.push_back(shader);
}

void PatternMapProjector::unbindTexture() { m_textureBound = false; }

void PatternMapProjector::copyParameters(const EnvData* environment) {
    if (!m_enabled || environment == nullptr)
        return;
    // The copy is a raw block, so a change in the size of either side has to stop the build.
    static_assert(sizeof(environment->patternMap) == sizeof(m_pattern));
    std::memcpy(m_pattern, &environment->patternMap, sizeof m_pattern);
}

void PatternMapProjector::setProjection(float a, float b, float c, float d) {
    m_projection[0] = a;
    m_projection[1] = b;
    m_projection[2] = c;
    m_projection[3] = d;
}

void PatternMapProjector::setScrollSpeeds(float u, float v) {
    if (!m_enabled)
        return;
    m_scrollSpeedU = u;
    m_scrollSpeedV = v;
}

void PatternMapProjector::setArea(float width, float height) {
    if (!m_enabled)
        return;
    m_areaWidth = width;
    m_areaHeight = height;
}

void PatternMapProjector::setDirection(const Vector4& direction, float distance) {
    m_direction = direction;
    m_distance = distance;
}

void PatternMapProjector::update(float dt) {
    if (!m_enabled)
        return;
    float whole = 0.0f;
    // Keeps just the fraction, so the offset stays between -1 and 1 and loses no precision over
    // time: 0.9 + 0.3 becomes 0.2.
    m_scrollU = std::modf(m_scrollU + m_pattern[kSpeedX] * dt, &whole);
    m_scrollV = std::modf(m_scrollV + m_pattern[kSpeedZ] * dt, &whole);
    m_textureBound = true;
}

} // namespace ambrix
