// The general shader: a shader whose parameters and textures are declared by its file's general
// section instead of by code. At set-up the section's parameter records become rows behind the
// class's own; at every apply the textures given by usage kind or by name are placed into the
// pixel entries the register map assigns to the items' register codes.
#pragma once

#include <cstdint>

#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderParamBlock.h"

namespace vxgl {

class CDX11TexContext;

class CGeneralShader : public CShader {
public:
    ~CGeneralShader() override;

    // Builds the file rows; true also without a general section (or with one of another version).
    bool prepareTextureSlots() override;
    void apply() override;
    // Every item carrying the usage kind (first or second) takes the binding and the texture.
    void setTextureImpl(uint32_t usageKind, const S_TEXTURE_DATA* binding, CResource* texture) override;

    // The first item of the name takes the texture (its record as binding); false without one.
    bool setTextureByName(const char* name, CResource* texture, const S_TEXTURE_DATA* record);
    // The same with entry index of the texture set (null outside it); the reference is on the set.
    bool setTextureFromSet(const char* name, CDX11TexContext* set, int32_t index);

    const S_PARAM_SET_DESC& getFileRowDescription() const { return m_fileRows; }
    uint32_t getTextureItemCount() const { return m_itemCount; }
    const S_TEXTURE_DATA* getItemBinding(uint32_t n) const {
        return n < m_itemCount && m_bindings != nullptr ? m_bindings[n] : nullptr;
    }
    CResource* getItemTexture(uint32_t n) const {
        return n < m_itemCount && m_textures != nullptr ? m_textures[n] : nullptr;
    }

    // The bytes of a record's data area (0: the value lives in the row).
    static uint32_t dataAreaSize(uint32_t type, uint32_t count);

private:
    void exchange(uint32_t item, const S_TEXTURE_DATA* binding, CResource* texture);

    S_PARAM_SET_DESC m_fileRows{};
    uint8_t* m_block = nullptr;
    CResource** m_textures = nullptr;
    const S_TEXTURE_DATA** m_bindings = nullptr;
    uint32_t m_itemCount = 0;
};

} // namespace vxgl
