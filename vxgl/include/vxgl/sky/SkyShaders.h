// The shaders of a field's sky in their least form: the sky plane, the cloud plane, the cloud
// height pass, the cloud particles and the stars. Each is a shader created from its shader file
// by the shader table; here they keep the values their users hand them and count their draws, so
// the sky's passes can be driven and checked before their programs are written.
#pragma once

#include <cstdint>

#include "vxgl/math/Vector.h"
#include "vxgl/shader/Shader.h"

namespace vxgl {

class CCloudPlane;
class CDX11Texture;

class CSkyPlane : public CShader {
public:
    // The glow around a direction: colour with the fade in w, start and end angles in radians.
    void setGlow(const Vector4& direction, const Vector4& color, float startAngle, float endAngle) {
        m_glowDirection = direction;
        m_glowColor = color;
        m_glowStart = startAngle;
        m_glowEnd = endAngle;
    }
    void setSetting(int32_t setting) { m_setting = setting; }
    // Draws the sky over the pixels the stencil lets through.
    void drawPlane() { ++m_draws; }

    const Vector4& getGlowDirection() const { return m_glowDirection; }
    const Vector4& getGlowColor() const { return m_glowColor; }
    float getGlowStart() const { return m_glowStart; }
    float getGlowEnd() const { return m_glowEnd; }
    int32_t getSetting() const { return m_setting; }
    int32_t getDrawCount() const { return m_draws; }

private:
    Vector4 m_glowDirection{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_glowColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_glowStart = 0.0f;
    float m_glowEnd = 0.0f;
    int32_t m_setting = 0;
    int32_t m_draws = 0;
};

class CCloudPlaneShader : public CShader {
public:
    // A constant the plane's program takes, the shading type and the ray count.
    void setPlaneValues(float value, int32_t shadingType, int32_t rayCount) {
        m_value = value;
        m_shadingType = shadingType;
        m_rayCount = rayCount;
    }
    // Begins with the plane's noise scale.
    bool beginPlane(float noiseScale) {
        m_noiseScale = noiseScale;
        return begin();
    }
    void drawPlane(const CCloudPlane& plane) {
        m_lastPlane = &plane;
        ++m_draws;
    }

    float getValue() const { return m_value; }
    int32_t getShadingType() const { return m_shadingType; }
    int32_t getRayCount() const { return m_rayCount; }
    float getNoiseScale() const { return m_noiseScale; }
    const CCloudPlane* getLastPlane() const { return m_lastPlane; }
    int32_t getDrawCount() const { return m_draws; }

private:
    float m_value = 0.0f;
    int32_t m_shadingType = 0;
    int32_t m_rayCount = 0;
    float m_noiseScale = 0.0f;
    const CCloudPlane* m_lastPlane = nullptr;
    int32_t m_draws = 0;
};

class CCloudHeightShader : public CShader {
public:
    // The density level per channel, the band count per channel and the pass to draw.
    void setLevels(const Vector4& level, const Vector4& bands, int32_t pass) {
        m_level = level;
        m_bands = bands;
        m_pass = pass;
    }
    // Turns the noise texture into the plane's height bands in the current target.
    void drawHeight(const CDX11Texture* noise, const CCloudPlane& plane) {
        m_lastNoise = noise;
        m_lastPlane = &plane;
        ++m_draws;
    }

    const Vector4& getLevel() const { return m_level; }
    const Vector4& getBands() const { return m_bands; }
    int32_t getPassSelected() const { return m_pass; }
    const CDX11Texture* getLastNoise() const { return m_lastNoise; }
    const CCloudPlane* getLastPlane() const { return m_lastPlane; }
    int32_t getDrawCount() const { return m_draws; }

private:
    Vector4 m_level{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_bands{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t m_pass = 0;
    const CDX11Texture* m_lastNoise = nullptr;
    const CCloudPlane* m_lastPlane = nullptr;
    int32_t m_draws = 0;
};

// Bound by the cloud display list when it draws.
class CCloudParticleShader : public CShader {};

// Bound by the star field when it draws.
class CStarShader : public CShader {};

} // namespace vxgl
