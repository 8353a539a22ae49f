// The SSS-transmit accessory ("SSSTransmit"): light transmitted through thin parts of skin-like
// materials. It keeps what the shader needs of the main light's shadow cascades (texture-space
// matrices, depth conversion vectors, cascade offsets, up to four depth textures) and of the light
// itself; the skin path fills that storage through the setters, and apply writes it into the rows.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CDX11TextureBase;

class CSSSTransmitAccessory final : public CShaderAccessory {
public:
    static constexpr int32_t kDepthKind = 28;
    static constexpr int32_t kMaxCascades = 4;
    enum Row : uint32_t {
        ROW_MATRICES = 0,
        ROW_SCALE = 1,
        ROW_LIGHT_DIR = 2,
        ROW_LIGHT_DIFFUSE = 3,
        ROW_DEPTH_TO_VIEW_Z = 4,
        ROW_DEPTH_TO_LIGHT_Z = 5,
        ROW_CASCADE_DEPTH = 6,
        ROW_CASCADE_OFFSET = 7,
        ROW_SCREEN_SCALE = 8,
        ROW_THRESHOLD = 9,
    };

    CSSSTransmitAccessory() = default;
    ~CSSSTransmitAccessory() override;

    // Reads the four required options in order; false at the first missing one.
    bool readOptions(const S_SHADER_ACCESSORY_RECORD* record);

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    // Cascade counts and depth texture counts of a depth map type.
    static int32_t cascadeCountOf(int32_t depthMapType);
    static int32_t depthTextureCountOf(int32_t depthMapType);

    // The setters only store; the values reach the shader at the next apply. Cascade and texture
    // indices outside 0-3 are ignored.
    void setTrsMatrix(int32_t cascade, const float matrix[16]);
    void setCascadeOffset(int32_t cascade, const float offset[4]);
    void setDepthToLightZ(int32_t cascade, const float values[8]);
    void setDepthToViewZ(const float values[4]);
    void setCascadeDepth(const float values[4]);
    void setLight(const float direction[4], const float diffuse[4]);
    void setScaleBase(float value) { m_scaleBase = value; }
    void setScaleDivisor(float value) { m_scaleDivisor = value; }
    void setScreenScale(float value) { m_screenScale = value; }
    void setThreshold(float value) { m_threshold = value; }
    void setDepthTexture(int32_t index, CDX11TextureBase* texture);
    void setDepthTextureBinding(int32_t index, const S_TEXTURE_DATA* binding, CResource* texture);

    float getScatterScale() const { return (1.0f - m_scaleBase) * 8.25f / m_scaleDivisor; }
    int32_t getCascadeCount() const { return cascadeCountOf(m_depthMapType); }
    int32_t getDepthTextureCount() const { return m_depthTextureCount; }
    int32_t getDepthMapType() const { return m_depthMapType; }
    float getScaleBase() const { return m_scaleBase; }
    float getScaleDivisor() const { return m_scaleDivisor; }
    float getScreenScale() const { return m_screenScale; }
    float getThreshold() const { return m_threshold; }
    const float* getCascadeDepth() const { return m_cascadeDepth; }
    const float* getTrsMatrix(int32_t cascade) const { return m_matrices[cascade & 3]; }
    const S_TEXTURE_DATA* getDepthBinding(int32_t index) const { return m_depth[index & 3].binding; }
    uint32_t getFirstRow() const { return m_declaration.firstRow; }

private:
    S_PARAM_SET_DESC m_declaration{};
    S_ACCESSORY_TEXTURE m_depth[kMaxCascades];
    int32_t m_depthTextureCount = 1;
    uint8_t m_separateSpec = 0;
    uint8_t m_depthInMrt = 0;
    uint8_t m_transmit = 0;
    int32_t m_depthMapType = 0;
    alignas(16) float m_matrices[kMaxCascades][16] = {};
    float m_scaleBase = 0.83f;
    float m_scaleDivisor = 0.012f;
    float m_lightDirection[4] = {};
    float m_lightDiffuse[4] = {};
    float m_depthToViewZ[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    alignas(16) float m_depthToLightZ[2 * kMaxCascades][4] = {};
    float m_cascadeDepth[4] = {};
    alignas(16) float m_cascadeOffsets[kMaxCascades][4] = {};
    float m_screenScale = 1.0f;
    float m_threshold = 0.0f;
};

class CSSSTransmitAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CSSSTransmitAccessoryCreator() : CShaderAccessoryCreator("SSSTransmit") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 10; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CSSSTransmitAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record,
                                const CShaderFile* file) override;
};

void registerSSSTransmitAccessoryCreator();

} // namespace vxgl
