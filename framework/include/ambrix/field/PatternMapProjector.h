// The field's pattern map: a scrolling pattern texture (moving cloud shadows and the like) that
// the field projects from above onto its terrain and onto the shaders that sample it. It keeps
// the environment's eight pattern values, the scroll position, the projection the field gives it
// (two leading values, then the field's size along x and z) and the light direction and distance
// it is projected along, and the shaders that sample it.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Vector.h"

namespace vxgl {
class CShader;
}

namespace ambrix {

struct EnvData;

class PatternMapProjector {
public:
    // The environment's pattern values: Light0Scale, Light0ScaleChara, ScaleX, ScaleZ, SpeedX,
    // SpeedZ, OffsetX, OffsetZ.
    static constexpr int32_t kPatternValues = 8;
    static constexpr int32_t kSpeedX = 4;
    static constexpr int32_t kSpeedZ = 5;

    // Enables the projector for good.
    void enable() { m_enabled = true; }
    bool isEnabled() const { return m_enabled; }

    // Lists a shader that samples the pattern; ignored while disabled.
    void addShader(vxgl::CShader* shader);
    const std::vector<vxgl::CShader*>& getShaders() const { return m_shaders; }
    // The listed shaders no longer sample the pattern texture; the list stays.
    void unbindTexture();
    bool isTextureBound() const { return m_textureBound; }
    // Takes the environment's pattern values (only while enabled).
    void copyParameters(const EnvData* environment);
    void setProjection(float a, float b, float c, float d);
    // The scroll speeds and the area (width and height) a stage's own settings give the pattern;
    // kept only while enabled, as a field without a pattern map has nothing to scroll.
    void setScrollSpeeds(float u, float v);
    void setArea(float width, float height);
    float getScrollSpeedU() const { return m_scrollSpeedU; }
    float getScrollSpeedV() const { return m_scrollSpeedV; }
    float getAreaWidth() const { return m_areaWidth; }
    float getAreaHeight() const { return m_areaHeight; }
    void setDirection(const Vector4& direction, float distance);

    // Advances the scroll by the speeds (each offset keeps its fractional part, with the sign of
    // the sum); nothing while disabled.
    void update(float dt);

    const float* getPattern() const { return m_pattern; }
    const float* getProjection() const { return m_projection; }
    const Vector4& getDirection() const { return m_direction; }
    float getDistance() const { return m_distance; }
    float getScrollU() const { return m_scrollU; }
    float getScrollV() const { return m_scrollV; }

private:
    bool m_enabled = false;
    bool m_textureBound = true;
    float m_pattern[kPatternValues] = {};
    float m_scrollU = 0.0f;
    float m_scrollV = 0.0f;
    float m_scrollSpeedU = 0.0f;
    float m_scrollSpeedV = 0.0f;
    float m_areaWidth = 0.0f;
    float m_areaHeight = 0.0f;
    float m_projection[4] = {};
    Vector4 m_direction{0.0f, 0.0f, 0.0f, 0.0f};
    float m_distance = 0.0f;
    std::vector<vxgl::CShader*> m_shaders;
};

} // namespace ambrix
