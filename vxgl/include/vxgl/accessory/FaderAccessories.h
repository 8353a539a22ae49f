// Three small row accessories of the decorated materials:
// - "OccFader" copies the process's pair of occlusion rates into "vOccRate" at every draw;
// - "HairHighlight" declares the second highlight colour and shift of hair, and with the option
//   "DiffuseControl" its diffuse control, all starting at zero (the material supplies them);
// - "ShadowMask" declares the shadow mask fade "fSdmFade", starting at 0.
#pragma once

#include <cstdint>

#include "vxgl/accessory/AccessorySupport.h"
#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"
#include "vxgl/system/Resource.h"

namespace vxgl {

class COcclusionFaderParameter final : public CResource {
public:
    // Both rates 1 (allocator null: the engine's); null when the allocation fails.
    static COcclusionFaderParameter* create(IMemoryAllocator* allocator);
    void destroySelf() override;

    float getFirstRate() const { return m_first; }
    float getSecondRate() const { return m_second; }

private:
    COcclusionFaderParameter() = default;

    IMemoryAllocator* m_allocator = nullptr;
    float m_first = 1.0f;
    float m_second = 1.0f;
};

class COcclusionFaderAccessory final : public CShaderAccessory {
public:
    static void setGlobalParameter(COcclusionFaderParameter* parameter);
    static COcclusionFaderParameter* getGlobalParameter();
    static void registerCreator();

    COcclusionFaderAccessory();
    ~COcclusionFaderAccessory() override;
    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    // Writes the rates when the accessory has a parameter; true.
    bool begin(CShader* shader) override;

    COcclusionFaderParameter* getParameter() const { return m_parameter; }

private:
    COcclusionFaderParameter* m_parameter = nullptr;
    S_PARAM_SET_DESC m_declaration{};
};

class COcclusionFaderAccessoryCreator final : public CShaderAccessoryCreator {
public:
    COcclusionFaderAccessoryCreator() : CShaderAccessoryCreator("OccFader") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 1; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(COcclusionFaderAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

class CHairHighlightAccessory final : public CShaderAccessory {
public:
    static void registerCreator();
    // "DiffuseControl" above 0 turns the diffuse control row on.
    static void readOptions(CHairHighlightAccessory* accessory, const S_SHADER_ACCESSORY_RECORD* record);
    static bool hasDiffuseControl(const S_SHADER_ACCESSORY_RECORD* record);

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;

    bool getDiffuseControl() const { return m_diffuseControl; }

private:
    S_PARAM_SET_DESC m_declaration{};
    bool m_diffuseControl = false;
};

class CHairHighlightAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CHairHighlightAccessoryCreator() : CShaderAccessoryCreator("HairHighlight") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD* record) const override {
        return CHairHighlightAccessory::hasDiffuseControl(record) ? 3 : 2;
    }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CHairHighlightAccessory);
    }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD* record, const CShaderFile*) override;
};

class CShadowMaskAccessory final : public CShaderAccessory {
public:
    static void registerCreator();

    const S_PARAM_SET_DESC* chainParameterDescription(const S_PARAM_SET_DESC* chain) override;
    bool onAttach(CShader* shader) override;

private:
    S_PARAM_SET_DESC m_declaration{};
};

class CShadowMaskAccessoryCreator final : public CShaderAccessoryCreator {
public:
    CShadowMaskAccessoryCreator() : CShaderAccessoryCreator("ShadowMask") {}
    uint32_t getParameterSize(const S_SHADER_ACCESSORY_RECORD*) const override { return 1; }
    uint32_t getAccessorySize(const S_SHADER_ACCESSORY_RECORD*) const override { return sizeof(CShadowMaskAccessory); }
    CShaderAccessory* construct(void* memory, const S_SHADER_ACCESSORY_RECORD*, const CShaderFile*) override;
};

} // namespace vxgl
