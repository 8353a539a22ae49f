// The field's pattern map: a scrolling pattern texture (moving cloud shadows and the like) that
// the field projects from above onto its terrain and onto the shaders that sample it. It keeps
// its source (the key light entry and the pattern texture), the environment's eight pattern
// values, the scroll position, the field's extent, the tint and far value the field gives it, the
// world-to-pattern matrix and the shaders that sample the pattern. Once per frame it advances the
// scroll, builds the matrix and hands matrix, values and texture to those shaders.
#pragma once

#include <cstdint>
#include <vector>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {
class CResource;
class CShader;
} // namespace vxgl

namespace ambrix {

struct EnvData;

class AXFieldPatternMap {
public:
    // The environment's pattern values: Light0Scale, Light0ScaleChara, ScaleX, ScaleZ, SpeedX,
    // SpeedZ, OffsetX, OffsetZ.
    static constexpr int32_t kPatternValues = 8;
    static constexpr int32_t kScaleX = 2;
    static constexpr int32_t kScaleZ = 3;
    static constexpr int32_t kSpeedX = 4;
    static constexpr int32_t kSpeedZ = 5;
    // A light entry: direction (x, y, z, w), then colour.
    static constexpr int32_t kLightFloats = 8;
    // The texture kind the pattern is bound as, and the parameter names it sets.
    static constexpr uint32_t kTextureKind = 7;
    static constexpr const char* kMatrixParam = "mW2Pt";
    static constexpr const char* kFactorParam = "fPtn";

    AXFieldPatternMap();
    ~AXFieldPatternMap();
    AXFieldPatternMap(const AXFieldPatternMap&) = delete;
    AXFieldPatternMap& operator=(const AXFieldPatternMap&) = delete;

    // The light entry the pattern is projected along (kLightFloats floats; null: straight down)
    // and the pattern texture (a texture set; its first texture is bound). Enables the map for
    // good.
    void setSource(const float* lightEntry, vxgl::CResource* texture);
    bool isEnabled() const { return m_enabled; }
    const float* getLightEntry() const { return m_light; }
    vxgl::CResource* getTexture() const { return m_texture; }
    // The light entry's owner is going: the pattern falls straight down from now on.
    void forgetLight() { m_light = nullptr; }
    // Back to the state after construction: disabled, no source, no shaders, no values.
    void reset();

    // Lists a shader that samples the pattern; ignored while disabled.
    void addShader(vxgl::CShader* shader);
    const std::vector<vxgl::CShader*>& getShaders() const { return m_shaders; }
    // The listed shaders no longer sample the pattern texture; the list stays.
    void unbindTexture();
    bool isTextureBound() const { return m_textureBound; }
    // Takes the environment's pattern values (only while enabled).
    void copyParameters(const EnvData* environment);
    // The extent: two leading values, then the field's size along x and along z.
    void setProjection(float a, float b, float c, float d);
    // The tint and the far value the field gives the pattern (kept, not read here).
    void setDirection(const Vector4& tint, float farValue);
    // The scroll speeds and the area (width and height) a stage's own settings give the pattern;
    // kept only while enabled, as a field without a pattern map has nothing to scroll.
    void setScrollSpeeds(float u, float v);
    void setArea(float width, float height);
    float getScrollSpeedU() const { return m_scrollSpeedU; }
    float getScrollSpeedV() const { return m_scrollSpeedV; }
    float getAreaWidth() const { return m_areaWidth; }
    float getAreaHeight() const { return m_areaHeight; }

    // Advances the scroll by the environment's speeds (each offset keeps its fractional part,
    // with the sign of the sum), builds the world-to-pattern matrix from a view looking straight
    // up from the middle of the field, and binds texture, matrix and factors in every listed
    // shader; nothing while disabled.
    void update(float dt);

    const float* getPattern() const { return m_pattern; }
    const float* getProjection() const { return m_extent; }
    const Vector4& getDirection() const { return m_tint; }
    float getDistance() const { return m_farValue; }
    float getScrollU() const { return m_scrollU; }
    float getScrollV() const { return m_scrollV; }
    const Matrix4& getWorldToPattern() const { return m_worldToPattern; }
    // The light the last update projected along: the source entry's direction (or straight down)
    // with the colour (1, 1, 1, 100).
    const float* getPatternLight() const { return m_patternLight; }

private:
    const float* m_light = nullptr;
    vxgl::CResource* m_texture = nullptr;
    bool m_enabled = false;
    bool m_textureBound = true;
    float m_pattern[kPatternValues] = {};
    float m_scrollU = 0.0f;
    float m_scrollV = 0.0f;
    float m_extent[4] = {};
    float m_farValue = 0.0f;
    Vector4 m_tint{0.0f, 0.0f, 0.0f, 1.0f};
    float m_scrollSpeedU = 0.0f;
    float m_scrollSpeedV = 0.0f;
    float m_areaWidth = 0.0f;
    float m_areaHeight = 0.0f;
    float m_patternLight[kLightFloats] = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 100.0f};
    Matrix4 m_worldToPattern = Matrix4::identity();
    std::vector<vxgl::CShader*> m_shaders;
};

} // namespace ambrix
