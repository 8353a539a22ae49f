// The base of the engine's large water bodies: the virtual interface through which the renderer and
// the game update and draw a water body and ask it for the water height and normal at a point, the
// water-shading parameter block with its defaults, and the body's GPU objects. The river derives
// from it and owns one choppy water tile; the base's own operations are harmless defaults.
#pragma once

#include "vxgl/math/Vector.h"
#include "vxgl/system/Resource.h"

#include <cstdint>

namespace vxgl {

class CCamera;
class CDX11TexContext;
class CDX11Texture;
class CShader;
class COcean;

// The x/z rectangle a camera sees of a water plane.
struct S_OCEAN_RECT {
    float minX;
    float minZ;
    float maxX;
    float maxZ;
};

// What a water shader offers the water body that draws with it: before the body's draws it takes
// the body's textures, material values and the camera. A water shader derives from it beside
// CShader; the body finds it on the shader it is handed.
class IWaterShader {
public:
    virtual bool setupWater(COcean& water, const CCamera& camera) = 0;

protected:
    ~IWaterShader() = default;
};

class COcean : public CResource {
public:
    static constexpr uint32_t kGpuObjectCount = 7;
    // The refractive index of water, the default of the refraction parameter.
    static constexpr float kWaterRefractiveIndex = 1.3329901f;

    // The texture references among the GPU objects: the animated normal-map list, the reflection
    // and refraction targets, three further textures (the last the effect texture) and the
    // height-mask list.
    enum WaterTexture : uint32_t {
        WATER_NORMAL_MAP = 0,
        WATER_REFLECTION_TARGET = 1,
        WATER_REFRACTION_TARGET = 2,
        WATER_EXTRA_TEXTURE = 3,
        WATER_SECOND_EXTRA_TEXTURE = 4,
        WATER_EFFECT_TEXTURE = 5,
        WATER_HEIGHT_MASK = 6,
    };

    COcean() = default;
    // Releases every GPU object that is set.
    ~COcean() override;

    virtual void Update(float frameTime) { (void)frameTime; }
    // Draws the body with a water shader (one that offers IWaterShader) as the camera sees it.
    virtual void Draw(CShader* shader, const CCamera& camera) {
        (void)shader;
        (void)camera;
    }
    // Coarse height from the undisplaced grid; writes point.y in derived classes.
    virtual float GetHeight(Vector4& point) { (void)point; return 0.0f; }
    virtual float GetHeightAndNormal(Vector4& point, Vector4& normal) {
        (void)point;
        (void)normal;
        return 0.0f;
    }
    // Height on the displaced surface; false when none was found.
    virtual bool GetHeightExact(Vector4& point) { (void)point; return false; }
    virtual bool GetHeightAndNormalExact(Vector4& point, Vector4& normal) {
        (void)point;
        (void)normal;
        return false;
    }
    virtual float GetLargestOffset() { return 0.0f; }

    float GetBaseHeight() const { return m_baseHeight; }
    void SetBaseHeight(float height) { m_baseHeight = height; }
    // How far below the water level the refraction camera's near plane may reach.
    virtual float getRefractionOffset() const { return 0.0f; }

    // ---- the water-shading values, by name (the water shaders read them) ----
    // Seconds of water animation; grows without bound.
    double getTime() const { return m_time; }
    // The rest level of the surface, added to every height a body reports (the base height).
    float getWaterLevel() const { return m_baseHeight; }
    void setWaterLevel(float level) { m_baseHeight = level; }
    Vector4 getColorV() const { return Vector4(m_colours[0], m_colours[1], m_colours[2], m_colours[3]); }
    Vector4 getColorH() const { return Vector4(m_colours[4], m_colours[5], m_colours[6], m_colours[7]); }
    // Three channels are kept; w reads 1.
    Vector4 getDiffuseColor() const { return Vector4(m_groupA[5], m_groupA[6], m_groupA[7], 1.0f); }
    const Vector4& getExtraValues() const { return m_extraValues; }
    void setColorV(const Vector4& colour);
    void setColorH(const Vector4& colour);
    void setDiffuseColor(const Vector4& colour);
    void setExtraValues(const Vector4& values) { m_extraValues = values; }
    float getNormalRepeatX() const { return m_groupA[0]; }
    float getNormalRepeatZ() const { return m_groupA[1]; }
    float getNormalMapFramesPerSecond() const { return m_groupA[2]; }
    // Degrees.
    float getNormalMapAngle() const { return m_groupA[9]; }
    void setNormalMapAngle(float degrees) { m_groupA[9] = degrees; }
    float getHeightMaskSizeX() const { return m_groupA[3]; }
    float getHeightMaskSizeZ() const { return m_groupA[4]; }
    float getHeightMaskOffsetX() const { return m_heightMaskOffset[0]; }
    float getHeightMaskOffsetZ() const { return m_heightMaskOffset[1]; }
    float getSurfaceAlpha() const { return m_groupA[8]; }
    void setSurfaceAlpha(float alpha) { m_groupA[8] = alpha; }
    float getReflectionTermA() const { return m_groupB[2]; }
    float getReflectionTermB() const { return m_groupB[3]; }
    float getTransparency() const { return m_groupB[4]; }
    float getDiffuseTransparency() const { return m_groupB[5]; }
    float getRefractiveIndex() const { return m_groupB[6]; }
    float getScalar5() const { return m_groupB[8]; }
    void setReflectionTermA(float value) { m_groupB[2] = value; }
    void setReflectionTermB(float value) { m_groupB[3] = value; }
    void setTransparency(float value) { m_groupB[4] = value; }
    void setRefractiveIndex(float value) { m_groupB[6] = value; }
    void setScalar5(float value) { m_groupB[8] = value; }
    const Vector4& getAlbedo() const { return m_albedo; }
    const Vector4& getReflectance() const { return m_reflectance; }
    void setAlbedo(const Vector4& albedo) { m_albedo = albedo; }
    void setReflectance(const Vector4& reflectance) { m_reflectance = reflectance; }
    bool getUseSceneCameraForRefraction() const { return m_word3 != 0; }

    // ---- the water textures (counted references among the GPU objects) ----
    CDX11TexContext* getNormalMap() const;
    CDX11Texture* getReflectionTarget() const;
    CDX11Texture* getRefractionTarget() const;
    // n = 0, 1, 2: the further textures (2 the effect texture).
    CDX11Texture* getExtraTexture(uint32_t n) const;
    CDX11TexContext* getHeightMask() const;
    int32_t getHeightMaskIndex() const { return m_indexWord; }
    // The animated normal map (the previous list is released), its repeat lengths and its rate.
    void setNormalMap(CDX11TexContext* list, float repeatX, float repeatZ, float framesPerSecond);
    void setNormalMap(CDX11TexContext* list, float repeat, float framesPerSecond) {
        setNormalMap(list, repeat, repeat, framesPerSecond);
    }
    // The refraction target, the texture kept after it and whether the refraction uses the scene
    // camera itself; (null, null, false) clears them.
    void setRefractionTextures(CDX11Texture* refraction, CDX11Texture* second, bool useSceneCamera);
    // Holds one reference, released at destruction (a previous object is released).
    void SetGpuObject(uint32_t slot, CResource* object);
    CResource* GetGpuObject(uint32_t slot) const { return slot < kGpuObjectCount ? m_gpuObjects[slot] : nullptr; }

    // The shading parameter groups in their fixed order (read by the water shaders and the river).
    const float* GetFirstParameterGroup() const { return m_groupA; }
    const float* GetSecondParameterGroup() const { return m_groupB; }
    const float* GetThirdParameterGroup() const { return m_groupC; }
    const float* GetColourParameters() const { return m_colours; }
    float* GetColourParameters() { return m_colours; }
    int32_t GetIndexWord() const { return m_indexWord; }

protected:
    void* m_pointers[2] = {nullptr, nullptr};
    double m_time = 0.0;
    float m_baseHeight = 0.0f;
    uint64_t m_word1 = 0;
    // normalRepeatX, normalRepeatZ, normal-map frames per second, height-mask sizes X and Z (1.0
    // each), the diffuse colour (0.1 each), surfaceAlpha 1.0, normalMapAngle 0 degrees.
    float m_groupA[10] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.1f, 0.1f, 0.1f, 1.0f, 0.0f};
    uint64_t m_word2 = 0;
    float m_scalar0 = 0.0f;
    // 1000, 1000 (not read by the water shaders), reflectionTermA 1.0, reflectionTermB 0,
    // transparency 0.1, diffuseTransparency 1.0, the refractive index, 100 (not read), scalar 5 1.0.
    float m_groupB[9] = {1000.0f, 1000.0f, 1.0f, 0.0f, 0.1f, 1.0f, kWaterRefractiveIndex, 100.0f, 1.0f};
    // Non-zero: the refraction uses the scene camera itself.
    uint16_t m_word3 = 0;
    // 1.0, then 1.0 and 0, then 0.
    float m_groupC[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    // colourV, colourH, then two values the water shaders do not read.
    float m_colours[10] = {0.2f, 0.2f, 0.5f, 1.0f, 0.2f, 0.2f, 0.2f, 1.0f, 0.1f, 1.0f};
    CResource* m_gpuObjects[kGpuObjectCount] = {};
    // The height-mask index.
    int32_t m_indexWord = -1;
    Vector4 m_extraValues{0.0f, 0.0f, 0.0f, 0.0f};
    Vector4 m_albedo{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 m_reflectance{0.02f, 0.02f, 0.02f, 0.0f};
    float m_heightMaskOffset[2] = {0.0f, 0.0f};
};

// The x/z rectangle of the plane y = the ocean's base height that the camera's view volume cuts:
// the points where the volume's twelve edges cross the plane, and corners lying on it. False
// (rect untouched) with fewer than three such points.
bool GetVisibleRect(const COcean& ocean, S_OCEAN_RECT& rect, const CCamera& camera);

} // namespace vxgl
