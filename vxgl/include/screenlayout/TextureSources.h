// The texture sources a layout registers under names: a raw texture handle, a counted texture
// object with its handle embedded, or a counted sprite-sheet sub-texture that maps texture
// coordinates into its rectangle on the sheet; and the text element through which panes refer
// to a registered texture.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {
class CDX11Texture;
}

namespace vxgl::scl {

class CLayout;

// A texture handle as panes and stages hold it.
struct S_TEXTURE_HANDLE {
    CDX11Texture* texture = nullptr;
};

// A counted texture whose handle lives inside it; the layout hands out the handle's address.
class CTextureObject : public CResource {
public:
    explicit CTextureObject(CDX11Texture* texture) { m_handle.texture = texture; }
    // Objects are made with new by their loaders and deleted at the last release.
    void destroySelf() override { delete this; }

    S_TEXTURE_HANDLE* getHandle() { return &m_handle; }

private:
    S_TEXTURE_HANDLE m_handle;
};

class CSpriteSheetSubTexture : public CResource {
public:
    CSpriteSheetSubTexture(float left, float top, float right, float bottom, bool mappedAtDraw,
                           CTextureObject* sheet);
    ~CSpriteSheetSubTexture() override;
    void destroySelf() override { delete this; }

    void mapToSheet(float* u, float* v) const;
    void mapFromSheet(float* u, float* v) const;
    // Non-zero: the renderer maps at draw time and the panes keep unit coordinates.
    bool isMappedAtDraw() const { return m_mappedAtDraw != 0; }
    S_TEXTURE_HANDLE* getHandle() const { return m_sheet != nullptr ? m_sheet->getHandle() : nullptr; }
    CTextureObject* getTextureObject() const { return m_sheet; }

private:
    float m_left, m_top, m_right, m_bottom;
    uint8_t m_mappedAtDraw;
    CTextureObject* m_sheet;  // counted
};

namespace prvt {

enum : int32_t {
    kTexElemNone = -1,
    kTexElemHandle = 0,
    kTexElemObject = 1,
    kTexElemSubTexture = 2,
};

struct S_LAYOUT_TEXELEM {
    int32_t kind = kTexElemNone;
    void* source = nullptr;  // the handle, or the counted object of kinds 1 and 2
    CLayout* owner = nullptr;
    int16_t index = -1;

    S_LAYOUT_TEXELEM() = default;
    explicit S_LAYOUT_TEXELEM(int16_t elementIndex) : index(elementIndex) {}
    // Drops the reference of kinds 1 and 2 and returns to the default.
    void release();
    // The handle this element stands for (the sheet's for a sub-texture); null for none.
    S_TEXTURE_HANDLE* handle() const;
    CSpriteSheetSubTexture* subTexture() const {
        return kind == kTexElemSubTexture ? static_cast<CSpriteSheetSubTexture*>(source) : nullptr;
    }
};

// A source handed to registration; kinds 1 and 2 are counted while the source holds them.
struct S_TEXTURE_SOURCE {
    void* resource = nullptr;
    uint8_t isTexture = 0;
    uint8_t isSubTexture = 0;
    uint8_t isHandle = 0;

    static S_TEXTURE_SOURCE fromHandle(S_TEXTURE_HANDLE* handle);
    static S_TEXTURE_SOURCE fromObject(CTextureObject* texture);
    static S_TEXTURE_SOURCE fromSubTexture(CSpriteSheetSubTexture* subTexture);
    static S_TEXTURE_SOURCE fromElement(const S_LAYOUT_TEXELEM& element);
    bool isEmpty() const { return resource == nullptr || (isTexture | isSubTexture | isHandle) == 0; }
    int32_t kind() const;
    // Drops the counted reference.
    void clear();
};

} // namespace prvt
} // namespace vxgl::scl
