// The toon shaders' texture accessories.
#include "ambrix/shader/ToonAccessories.h"

#include <new>

#include "vxgl/system/Resource.h"
#include "vxgl/shader/Shader.h"

namespace ambrix {

// Gives back the reference taken in setTexture(); m_binding is not owned and is only forgotten.
template <uint32_t Kind> CToonTextureAccessory<Kind>::~CToonTextureAccessory() {
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = nullptr;
    m_binding = nullptr;
}

// Adds a link with no rows of its own, placed after the chain's last row: firstRow 4 and rowCount
// 3 give 7. The result points into this accessory, so it lives no longer than the accessory does.
template <uint32_t Kind>
const vxgl::S_PARAM_SET_DESC* CToonTextureAccessory<Kind>::chainParameterDescription(
    const vxgl::S_PARAM_SET_DESC* chain) {
    m_declaration = {chain, chain != nullptr ? chain->firstRow + chain->rowCount : 0, 0, nullptr};
    return &m_declaration;
}

template <uint32_t Kind> void CToonTextureAccessory<Kind>::applyTextures(vxgl::CShader* shader) {
    // A negative entry means the shader has no register for this Kind.
    const int32_t entry = shader->getRegisterEntry(Kind);
    if (entry >= 0)
        shader->setPixelTextureEntry(uint32_t(entry), m_binding);
}

template <uint32_t Kind>
void CToonTextureAccessory<Kind>::setTexture(int32_t kind, const vxgl::S_TEXTURE_DATA* binding,
                                             vxgl::CResource* texture, vxgl::CShader*) {
    if (kind != int32_t(Kind))
        return;
    // The new reference is taken before the old one is dropped, so setting the same texture again
    // cannot destroy it.
    if (texture != nullptr)
        texture->addRef();
    if (m_texture != nullptr)
        m_texture->release();
    m_texture = texture;
    m_binding = binding;
}

// The member bodies are in this source file, so each Kind used elsewhere must be instantiated
// here.
template class CToonTextureAccessory<131>;
template class CToonTextureAccessory<132>;
template class CToonTextureAccessory<130>;

void registerToonAccessories() {
    static CCorvaneMaskConstantAccessoryCreator maskConstant("cvMaskConstant");
    static CCorvaneHighLightAccessoryCreator highLight("cvHighLight");
    static CCorvaneDoubleMaskAccessoryCreator doubleMask("cvDoubleMask");
    (void)maskConstant;
    (void)highLight;
    (void)doubleMask;
}

} // namespace ambrix
