// Parallax mapping accessories. "ParallaxMap" declares the parallax scale "vPlx" and the extra
// sample count "nPlxExtraSampleNum" with their defaults. "ParallaxMapBlend" serves materials that
// blend two normal maps: the same scale row plus sixteen blend weights "fBW" kept in its own
// storage, and before each draw it puts the material's first two normal maps (usage kind 3) into
// the per-draw entry before the kind-3 entry and into the kind-3 entry itself.
//
// Both read the options "Mirror" and "TexCoord" (required) and only store them. "ParallaxMapBlend"
// has a registration function that the start-up table does not run.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CParallaxMapAccessory : public CShaderAccessory {
public:
    static constexpr uint32_t kNormalMapKind = 3;

    static void registerCreator();
    // Reads "Mirror" and "TexCoord"; false when either is missing.
    bool readOptions(const S_SHADER_ACCESSORY_RECORD* record);

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;

    int32_t getMirror() const { return m_mirror; }
    int32_t getTexCoord() const { return m_texCoord; }

protected:
    int32_t m_mirror = 0;
    int32_t m_texCoord = 0;
    S_PARAM_SET_DESC m_declaration{};
};

class CParallaxMapBlendAccessory final : public CParallaxMapAccessory {
public:
    static constexpr uint32_t kWeightCount = 16;

    static void registerCreator();

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;
    void applyTextures(CShader* shader) override;

    const float* getBlendWeights() const { return m_weights; }

private:
    S_PARAM_SET_DESC m_blendDeclaration{};
    float m_weights[kWeightCount * 4] = {};
};

class CParallaxMapAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CParallaxMapAccessoryCreator() : CShaderAccessoryCreator("ParallaxMap") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 2; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override { return sizeof(CParallaxMapAccessory); }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

class CParallaxMapBlendAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CParallaxMapBlendAccessoryCreator() : CShaderAccessoryCreator("ParallaxMapBlend") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 2; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CParallaxMapBlendAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

} // namespace vxgl
