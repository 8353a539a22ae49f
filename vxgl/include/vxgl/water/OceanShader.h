// The water shader: twenty parameters of its own (camera position, lit colours, normal-map frame,
// reflection and refraction terms, the three world-to-texture matrices, height mask, albedo and
// reflectance) and seven water texture entries. A water body hands it everything before it draws
// (setupWater): its textures, then the auxiliary cameras built from the scene camera (a mirror at
// the water level, a refraction camera stretched below it, an effect camera), then the material
// values, then the vertex-format variant. The river shaders derive from it.
//
// Every division by a value a water body supplies is guarded, so no parameter becomes NaN or
// infinite: a transparency of 0, a refractive index of -1, an empty viewport depth range or a
// normal-map rate of 0 give large finite values (or frame 0) instead.
#pragma once

#include <cstdint>

#include "vxgl/camera/Camera.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/water/Ocean.h"

namespace vxgl {

class CDX11TexContext;
class CDX11Texture;
class CDX11TextureBase;

// What a water body hands the water shader: its material values, its textures (borrowed; the
// shader takes its own references in setWaterTextures) and the refraction offset.
struct S_WATER_SURFACE {
    // Seconds.
    double time = 0.0;
    float waterLevel = 0.0f;
    Vector4 colorV{0.0f, 0.0f, 0.0f, 1.0f};
    Vector4 colorH{0.0f, 0.0f, 0.0f, 1.0f};
    float diffuse[3] = {0.0f, 0.0f, 0.0f};
    // Kept by the shader; no operation reads them.
    float extraValues[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float normalRepeatX = 1.0f;
    float normalRepeatZ = 1.0f;
    float normalMapFramesPerSecond = 1.0f;
    // Degrees.
    float normalMapAngle = 0.0f;
    float reflectionTermA = 0.0f;
    float reflectionTermB = 0.0f;
    float refractiveIndex = 1.33299f;
    float transparency = 1.0f;
    bool useSceneCameraForRefraction = false;
    float heightMaskSizeX = 1.0f;
    float heightMaskSizeZ = 1.0f;
    float heightMaskOffsetX = 0.0f;
    float heightMaskOffsetZ = 0.0f;
    float albedo[3] = {0.0f, 0.0f, 0.0f};
    float reflectance[3] = {0.0f, 0.0f, 0.0f};
    float surfaceAlpha = 1.0f;
    float diffuseTransparency = 0.0f;
    CDX11TexContext* normalMaps = nullptr;
    CDX11Texture* reflectionTarget = nullptr;
    CDX11Texture* refractionTarget = nullptr;
    // The third is the effect texture.
    CDX11TextureBase* textures[3] = {nullptr, nullptr, nullptr};
    CDX11TexContext* heightMasks = nullptr;
    int32_t heightMaskIndex = -1;
    // Height above the water level below which the refraction camera keeps the scene's clip range.
    float refractionOffset = 0.0f;
};

// A water body that draws with the water shaders.
class IWaterSurface {
public:
    virtual ~IWaterSurface() = default;
    virtual void getWaterSurface(S_WATER_SURFACE& out) const = 0;
};

class COceanShader : public CShader, public IWaterShader {
public:
    enum Param : uint32_t {
        PARAM_CAMERA_POS = 0,
        PARAM_COLOR_V = 1,
        PARAM_COLOR_H = 2,
        PARAM_DIFFUSE = 3,
        PARAM_NORMAL = 4,
        PARAM_REFLECTION_MATRIX = 5,
        PARAM_REFLECTION = 6,
        PARAM_REFRACTION_MATRIX = 7,
        PARAM_REFRACTION = 8,
        PARAM_DEPTH_TO_Z = 9,
        PARAM_EFFECT_MATRIX = 10,
        PARAM_REFRACTION_CAMERA_POS = 11,
        PARAM_REFRACTION_CAMERA_DIR = 12,
        PARAM_HEIGHT_MASK_UV = 13,
        PARAM_WATER_LEVEL = 14,
        PARAM_ALBEDO = 15,
        PARAM_REFLECTANCE = 16,
        PARAM_REFRACTIVE_INDEX = 17,
        PARAM_TRANSPARENCY = 18,
        PARAM_DIFFUSE_TRANSPARENCY = 19,
        kParamCount = 20,
    };
    // Texture entries from the shader's first class slot.
    enum Entry : uint32_t {
        ENTRY_NORMAL_MAP = 0,
        ENTRY_REFLECTION = 1,
        ENTRY_REFRACTION = 2,
        ENTRY_TEXTURE0 = 3,
        ENTRY_EFFECT = 5,
        ENTRY_HEIGHT_MASK = 6,
        kEntryCount = 7,
    };
    // How far below the surface things seem: refraction heights stretch by this factor.
    static constexpr float kRefractionStretch = 1.33299f;
    // The texture kind that also receives the height mask when the file switches shoaling on.
    static constexpr uint32_t kShoalingTextureKind = 134;
    // The smallest magnitude a divisor taken from water values keeps.
    static constexpr float kMinDivisor = 1.0e-6f;

    static const S_PARAM_SET_DESC* getParameterDescription();

    // Releases every texture reference.
    ~COceanShader() override;
    // The base, then every texture entry leaves its slot as it is until apply sets it.
    bool begin() override;
    // The water entries (normal-map frame, targets, textures, height mask; the shoaling slot),
    // then the base.
    void apply() override;
    // The base; binds the three matrices; notes the "EnvMap" accessory and the file's "OcWave"
    // switches: "Shoaling", and "Unreflected" (the parameter set, other than 0, of the surface's
    // program without the reflection's look-up).
    bool prepareTextureSlots() override;

    virtual bool setCameraMatrices(const IWaterSurface& water, const S_CAMERA& camera);
    virtual bool setWaterParameters(const IWaterSurface& water, const S_CAMERA& camera);
    virtual bool setWaterTextures(const IWaterSurface& water);
    // The skinning and format variants; with a file that names the parameter set of a surface
    // program without the reflection, that set while the reflection row's scale is not above zero,
    // else set 0.
    virtual bool setWaterFormat(const IWaterSurface& water);
    // Textures, camera matrices, parameters, format, in this order; false at the first failure.
    bool setupWater(const IWaterSurface& water, const S_CAMERA& camera);
    // The same from a water body's own values (a river's river values too), as the body's draw
    // asks for it.
    bool setupWater(COcean& water, const CCamera& camera) override;

    void setEffectFovScale(float scale) { m_effectFovScale = scale; }
    void setReflectionFovScale(float scale) { m_reflectionFovScale = scale; }
    void setRefractionFovScale(float scale) { m_refractionFovScale = scale; }

    // ---- the cameras and their matrices ----
    // The mirror of camera in the plane y = level.
    static CCamera buildReflectionCamera(const S_CAMERA& camera, float level, float fovScale);
    // The camera seeing through the surface at level: heights stretched about the level, the clip
    // range fitted below it (offset: the refraction offset).
    static CCamera buildRefractionCamera(const S_CAMERA& camera, float level, float offset, float fovScale);
    // Clip space to texture space: each row (x, y, z, w) becomes (x/2 + w/2, -y/2 + w/2, z, w).
    static Matrix4 textureMatrixFromViewProjection(const Matrix4& viewProjection);
    // The refraction camera's depth linearisation for a viewport depth range.
    static void computeDepthToZ(float nearClip, float farClip, float minDepth, float maxDepth, float out[2]);
    // The frame of an animated list of count frames at time seconds; -1 without frames.
    static int32_t normalMapFrame(int32_t count, double time, float framesPerSecond);
    // The lit colour: the light set's base colour plus the first directional light by its
    // elevation, clamped to 0..1.
    static Vector4 computeLitColor(const Vector4& baseColor, const Vector4* directionalColor,
                                   const Vector4* directionalDirection);

    // ---- observers ----
    // Transposed world-to-texture matrices (their first three rows are the parameters).
    const Matrix4& getReflectionMatrix() const { return m_matrices[0]; }
    const Matrix4& getRefractionMatrix() const { return m_matrices[1]; }
    const Matrix4& getEffectMatrix() const { return m_matrices[2]; }
    float getNormalMapFramesPerSecond() const { return m_normalMapFramesPerSecond; }
    const float* getExtraValues() const { return m_extraValues; }
    bool hasEnvMapAccessory() const { return m_hasEnvMapAccessory; }
    bool isShoaling() const { return m_shoaling; }
    // The parameter set the file names for the surface without the reflection; 0: none.
    uint32_t getUnreflectedSet() const { return m_unreflectedSet; }
    float getTime() const { return m_time; }
    int32_t getHeightMaskIndex() const { return m_heightMaskIndex; }
    float getEffectFovScale() const { return m_effectFovScale; }
    // The stored floats of parameter k (count at most 4; nothing outside the table).
    void getParam(uint32_t k, float* out, uint32_t count) const;

protected:
    // Parameter writes compare with the stored value and mark only changes.
    void setParam1(uint32_t k, float x);
    void setParam2(uint32_t k, float x, float y);
    void setParam3(uint32_t k, float x, float y, float z);
    void setParam4(uint32_t k, float x, float y, float z, float w);
    void storeMatrix(uint32_t which, const Matrix4& worldToTexture);
    // Cameras and refraction set-up at a water level (the river adds its reference height).
    void setCameraMatricesAt(const S_WATER_SURFACE& water, const S_CAMERA& camera, float level);
    // A divisor kept away from 0 with its sign (0 counts as positive).
    static float guardDivisor(float value);

private:
    void releaseTextures();

    Matrix4 m_matrices[3] = {Matrix4::identity(), Matrix4::identity(), Matrix4::identity()};
    float m_normalMapFramesPerSecond = 1.0f;
    float m_extraValues[4] = {};
    CDX11TexContext* m_normalMaps = nullptr;
    CDX11Texture* m_reflectionTarget = nullptr;
    CDX11Texture* m_refractionTarget = nullptr;
    CDX11TextureBase* m_textures[3] = {};
    CDX11TexContext* m_heightMasks = nullptr;
    int32_t m_heightMaskIndex = -1;
    bool m_hasEnvMapAccessory = false;
    bool m_shoaling = false;
    uint32_t m_unreflectedSet = 0;
    float m_time = 0.0f;
    float m_reflectionFovScale = 1.0f;
    float m_refractionFovScale = 1.0f;
    float m_effectFovScale = 1.0f;
};

} // namespace vxgl
