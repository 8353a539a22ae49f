// The three accessories that carry one extra texture each into a decorated toon shader: the
// highlight texture ("cvHighLight", usage kind 131), the constant mask ("cvMaskConstant", 132) and
// the double mask ("cvDoubleMask", 130). Each keeps the texture set on its kind and places the
// binding in the shader's per-draw resource table before every apply; none adds parameter rows.
#pragma once

#include <cstdint>

#include "vxgl/shader/ShaderAccessory.h"
#include "vxgl/shader/ShaderAccessoryCreator.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace ambrix {

template <uint32_t Kind> class CToonTextureAccessory final : public vxgl::CShaderAccessory {
public:
    static constexpr uint32_t kUsageKind = Kind;

    ~CToonTextureAccessory() override;
    // Links an empty record behind the chain: its first row follows the chain's rows.
    const vxgl::S_PARAM_SET_DESC* chainParameterDescription(const vxgl::S_PARAM_SET_DESC* chain) override;
    void applyTextures(vxgl::CShader* shader) override;
    // Only the accessory's own kind is kept; the new texture is referenced before the old one is
    // let go, so setting the same texture again is safe.
    void setTexture(int32_t kind, const vxgl::S_TEXTURE_DATA* binding, vxgl::CResource* texture,
                    vxgl::CShader* shader) override;

    vxgl::CResource* getTexture() const { return m_texture; }
    const vxgl::S_TEXTURE_DATA* getBinding() const { return m_binding; }
    const vxgl::S_PARAM_SET_DESC& getDeclaration() const { return m_declaration; }

private:
    vxgl::S_PARAM_SET_DESC m_declaration{};
    vxgl::CResource* m_texture = nullptr;
    const vxgl::S_TEXTURE_DATA* m_binding = nullptr;
};

using CCorvaneHighLightAccessory = CToonTextureAccessory<131>;
using CCorvaneMaskConstantAccessory = CToonTextureAccessory<132>;
using CCorvaneDoubleMaskAccessory = CToonTextureAccessory<130>;

template <uint32_t Kind> class CToonTextureAccessoryCreator final : public vxgl::CShaderAccessoryCreator {
public:
    explicit CToonTextureAccessoryCreator(const char* name) : vxgl::CShaderAccessoryCreator(name) {}
    uint32_t getParameterSize(const vxgl::S_SHADER_ACCESSORY_RECORD*) const override { return 0; }
    uint32_t getAccessorySize(const vxgl::S_SHADER_ACCESSORY_RECORD*) const override {
        return sizeof(CToonTextureAccessory<Kind>);
    }
    vxgl::CShaderAccessory* construct(void* memory, const vxgl::S_SHADER_ACCESSORY_RECORD*,
                                      const vxgl::CShaderFile*) override {
        return memory != nullptr ? new (memory) CToonTextureAccessory<Kind>() : nullptr;
    }
};

using CCorvaneHighLightAccessoryCreator = CToonTextureAccessoryCreator<131>;
using CCorvaneMaskConstantAccessoryCreator = CToonTextureAccessoryCreator<132>;
using CCorvaneDoubleMaskAccessoryCreator = CToonTextureAccessoryCreator<130>;

// Registers the three creators ("cvMaskConstant", "cvHighLight", "cvDoubleMask", in that order);
// later calls do nothing. The creators live until the process ends.
void registerToonAccessories();

} // namespace ambrix
