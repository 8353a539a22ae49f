// Three small material accessories and the pattern projection:
// - "PatternMap" projects a scrolling pattern texture onto the surface with a world-to-pattern
//   matrix and pattern factors, which the field's pattern projector fills;
// - "ShadowBias" puts the current shadow-bias settings on the shadow mapper while a model is drawn
//   into a shadow map and restores the mapper's own afterwards;
// - "AmbientOcc" adds up to three ambient-occlusion factors chosen by its options.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class CShadowMapper;

// ---- pattern map ----

class CPatternMapAccessory final : public CShaderAccessory {
public:
    static constexpr uint32_t kUsagePattern = 7;
    enum Row : uint32_t { ROW_WORLD_TO_PATTERN = 0, ROW_PATTERN = 1, ROW_FACTORS = 2, ROW_FIRST_FACTORS = 3 };

    ~CPatternMapAccessory() override { m_texture.drop(); }
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;
    void onTextureSlotsRegistered(CShader* shader) override;
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;

    // The two factor vectors ("fPtnPlSub"); each marks its row changed when it differs. Nothing in
    // the product sets them: the field's pattern map writes only "mW2Pt" and "fPtn" through the
    // shader's parameters, so they keep their zeros unless a material's own code gives them.
    void setPatternFactors(CShader* shader, const float factors[8]);
    const Matrix4& getWorldToPattern() const { return m_worldToPattern; }
    const float* getPatternFactors() const { return m_factors; }
    uint32_t getPatternSlot() const { return m_patternSlot; }
    uint32_t getFirstRow() const { return m_declaration.firstRow; }

private:
    S_PARAM_SET_DESC m_declaration{};
    S_ACCESSORY_TEXTURE m_texture;
    uint32_t m_patternSlot = 0;
    Matrix4 m_worldToPattern = Matrix4::identity();
    alignas(16) float m_factors[8] = {};
};

class CPatternMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CPatternMapAccessoryCreator() : CShaderAccessoryCreator("PatternMap") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 4; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CPatternMapAccessory);
    }
    // Null (the shader's creation fails) without the "MapType" option.
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

void registerPatternMapAccessoryCreator();

// The projection of a pattern along direction (sizes and offsets in pattern units): maps a world
// point through M, projects it along the direction onto the pattern plane and scales and centres
// it, so the origin lands on (0.5, 0.5).
void buildPatternProjection(Matrix4* out, const Vector4& direction, const Matrix4& m, float sizeU, float sizeV,
                            float offsetU, float offsetV);
// The same from a point source: source holds at least sixteen floats, its first four a position
// and its sixteenth the squared reach.
void buildPerspectivePatternProjection(Matrix4* out, const float* source, const Matrix4& m, float sizeU, float sizeV,
                                       float offsetU, float offsetV);

// ---- shadow bias ----

// The settings the shadow pass gives every model it draws: a depth bias and a slope bias.
class CShadowBiasSource final : public CResource {
public:
    // A counted source (allocator null: the engine's); null when the allocation fails.
    static CShadowBiasSource* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    float depthBias = 0.0f;
    float slopeBias = 0.0f;

private:
    CShadowBiasSource() = default;
    IMemoryAllocator* m_allocator = nullptr;
};

// The process's source: a reference to the new one, then the old one released.
void setShadowBiasSource(CShadowBiasSource* source);
CShadowBiasSource* getShadowBiasSource();
// The mapper a shader draws into (its shadow-map shader's mapper); null for other shaders.
CShadowMapper* getShaderShadowMapper(CShader* shader);

class CShadowBiasAccessory final : public CShaderAccessory {
public:
    CShadowBiasAccessory();
    ~CShadowBiasAccessory() override;
    // Saves the mapper's three values, puts the source's on it (the third value -1) and records
    // the depth bias when the context records one.
    bool begin(CShader* shader) override;
    // Puts the saved values back (a negative third value as -1).
    void end(CShader* shader) override;

private:
    static void recordBias(CShader* shader, CShadowMapper* mapper);

    CShadowBiasSource* m_source = nullptr;
    float m_savedBias = 0.0f;
    float m_savedSlope = 0.0f;
    float m_savedThird = 0.0f;
};

class CShadowBiasAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CShadowBiasAccessoryCreator() : CShaderAccessoryCreator("ShadowBias") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 0; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CShadowBiasAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

// Exists beside the accessory; the start-up does not call it.
void registerShadowBiasAccessoryCreator();

// ---- ambient occlusion ----

class CAmbientOcclusionAccessory final : public CShaderAccessory {
public:
    // Flag bits: "Scaler", diffuse occlusion of kind 2, "ApplyType" 1.
    static constexpr uint16_t kScaler = 1;
    static constexpr uint16_t kDiffuseOcclusion = 2;
    static constexpr uint16_t kAlbedoScale = 4;

    static uint16_t flagsOf(const S_SHADER_ACCESSORY_RECORD* record);
    static uint16_t packKindOf(const S_SHADER_ACCESSORY_RECORD* record);
    // Rows of the flags: one per set bit.
    static uint32_t rowCountOf(uint16_t flags);

    explicit CAmbientOcclusionAccessory(const S_SHADER_ACCESSORY_RECORD* record)
        : m_packKind(packKindOf(record)), m_flags(flagsOf(record)) {}
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;

    uint16_t getPackKind() const { return m_packKind; }
    uint16_t getFlags() const { return m_flags; }

private:
    S_PARAM_SET_DESC m_declaration{};
    S_PARAM_ROW_DESC m_rows[3]{};
    uint16_t m_packKind;
    uint16_t m_flags;
};

class CAmbientOcclusionAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CAmbientOcclusionAccessoryCreator() : CShaderAccessoryCreator("AmbientOcc") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const override {
        return CAmbientOcclusionAccessory::rowCountOf(CAmbientOcclusionAccessory::flagsOf(record));
    }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CAmbientOcclusionAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

void registerAmbientOcclusionAccessoryCreator();

} // namespace vxgl
