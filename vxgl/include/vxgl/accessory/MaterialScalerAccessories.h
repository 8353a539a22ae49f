// Small accessories that give a material extra rows or textures:
// - "MaterialScaler" declares diffuse, specular and ambient scales ("vDifScl", "vSpcScl",
//   "vAmbScl"), all one after attach, for the game to tint the material through;
// - "ColorController" declares an additive and a multiplicative colour ("ccrACol", "ccrMCol"),
//   starting as no change;
// - "PrecomputedPixelLight" declares nothing: it keeps the material's two precomputed lighting
//   textures (usage kinds 22 and 23) and places them into the per-draw entries before each draw.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CMaterialScalerAccessory final : public CShaderAccessory {
public:
    static void registerCreator();
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;

private:
    S_PARAM_SET_DESC m_declaration{};
};

class CMaterialScalerAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CMaterialScalerAccessoryCreator() : CShaderAccessoryCreator("MaterialScaler") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 3; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CMaterialScalerAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

class CColorControllerAccessory final : public CShaderAccessory {
public:
    static void registerCreator();
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;

private:
    S_PARAM_SET_DESC m_declaration{};
};

class CColorControllerAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CColorControllerAccessoryCreator() : CShaderAccessoryCreator("ColorController") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 2; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CColorControllerAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

class CPrecomputedPixelLightAccessory final : public CShaderAccessory {
public:
    static constexpr uint32_t kFirstKind = 22;
    static constexpr uint32_t kSecondKind = 23;

    static void registerCreator();
    ~CPrecomputedPixelLightAccessory() override;
    // Kind 22 replaces the first texture, kind 23 the second; other kinds are ignored.
    void setTexture(int32_t kind, const S_TEXTURE_DATA* binding, CResource* texture, CShader* shader) override;
    // Both binding records into their per-draw entries (a missing one clears its entry).
    void applyTextures(CShader* shader) override;
    // Index 0 or 1 sets the first or second texture directly; other indices do nothing.
    void setLightTexture(int32_t index, const S_TEXTURE_DATA* binding, CResource* texture);

    const S_ACCESSORY_TEXTURE& getLightTexture(int32_t index) const { return m_textures[index & 1]; }

private:
    S_ACCESSORY_TEXTURE m_textures[2];
};

class CPrecomputedPixelLightAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CPrecomputedPixelLightAccessoryCreator() : CShaderAccessoryCreator("PrecomputedPixelLight") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 0; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CPrecomputedPixelLightAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

} // namespace vxgl
