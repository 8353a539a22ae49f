// Refraction of transparent materials:
// - "RefractionPrePass": while the render manager's refraction pre-pass runs, every draw of the
//   shader tests alpha against the material's own threshold ("fRpAlphaThres") under the current
//   alpha-test function; outside the pre-pass it does nothing;
// - "Refraction": per draw the camera position, direction and axes, the depth-to-distance
//   parameters and the world-to-texture transform of the two refraction scene textures (usage
//   kinds 34 and 35), which it binds;
// - "LightTransmission": a marker a shader carries so that it can be found by name.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"

namespace vxgl {

class CDX11SynergisticGraphicsContext;

// The rows the refraction pre-pass and refraction accessories chain behind their shader's rows:
// the pre-pass threshold (read on the processor side only) and the refraction's camera frame,
// depth decoding, world-to-texture rows, refractive index and transparency (pixel programs).
inline constexpr S_PARAM_ROW_DESC kRefractionPrePassParameterRows[1] = {
    {"fRpAlphaThres", 0, PARAM_TYPE_FLOAT, 0, 0}};
inline constexpr S_PARAM_ROW_DESC kRefractionParameterRows[8] = {
    {"vCameraPos", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"vCameraDir", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"vCameraViewX", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"vCameraViewY", kRowPixel, PARAM_TYPE_FLOAT3, 0, 0},
    {"vD2Z", kRowPixel, PARAM_TYPE_FLOAT2, 0, 0},
    {"mRrW2T", kRowPixel, PARAM_TYPE_FLOAT4, 3, 0},
    {"fRrRefractiveIndex", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
    {"fRrTransparency", kRowPixel, PARAM_TYPE_FLOAT, 0, 0},
};

// The pre-pass flag the render manager raises around the refraction pre-pass.
void setRefractionPrePassActive(bool active);
bool isRefractionPrePassActive();

class CRefractionPrePassAccessory final : public CShaderAccessory {
public:
    static void registerCreator();
    // The alpha-test reference of a threshold: 255 x value, clamped to 0-255 and truncated.
    static uint32_t thresholdReference(float value);

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    bool begin(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void end(CShader* shader) override;

    uint32_t getSavedReference() const { return m_savedReference; }

private:
    uint32_t currentReference(CShader* shader) const;

    S_PARAM_SET_DESC m_declaration{};
    uint32_t m_savedReference = 0;
};

class CRefractionPrePassAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CRefractionPrePassAccessoryCreator() : CShaderAccessoryCreator("RefractionPrePass") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 1; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CRefractionPrePassAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

class CRefractionAccessory final : public CShaderAccessory {
public:
    static constexpr uint32_t kUsageFirstScene = 34;
    static constexpr uint32_t kUsageSecondScene = 35;
    enum Row : uint32_t {
        ROW_CAMERA_POS = 0,
        ROW_CAMERA_DIR = 1,
        ROW_VIEW_X = 2,
        ROW_VIEW_Y = 3,
        ROW_DEPTH_TO_DISTANCE = 4,
        ROW_WORLD_TO_TEXTURE = 5,
        ROW_REFRACTIVE_INDEX = 6,
        ROW_TRANSPARENCY = 7,
    };

    static void registerCreator();
    // Columns 0, 1 and 3 of the view-projection followed by the clip-to-texture mapping.
    static void computeWorldToTexture(float out[3][4], const Matrix4& viewProjection);
    // (x, y) with 1 / distance = x + y x depth over the context's viewport depth range, for the
    // distances B (at the range's minimum) and A.
    static void computeDepthToDistance(float* outX, float* outY, float distanceB, float distanceA,
                                       const CDX11SynergisticGraphicsContext* context);

    ~CRefractionAccessory() override;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    bool begin(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    const float* getWorldToTexture() const { return &m_worldToTexture[0][0]; }

private:
    S_PARAM_SET_DESC m_declaration{};
    S_ACCESSORY_TEXTURE m_first;
    S_ACCESSORY_TEXTURE m_second;
    alignas(16) float m_worldToTexture[3][4] = {};
};

class CRefractionAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CRefractionAccessoryCreator() : CShaderAccessoryCreator("Refraction") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 8; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override { return sizeof(CRefractionAccessory); }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

class CLightTransmissionAccessory final : public CShaderAccessory {
public:
    static void registerCreator();
};

class CLightTransmissionAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CLightTransmissionAccessoryCreator() : CShaderAccessoryCreator("LightTransmission") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 0; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CLightTransmissionAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

} // namespace vxgl
