// The texture sources a layout registers under names: a raw texture handle, a counted texture
// object with its handle embedded, or a counted sprite-sheet sub-texture that maps texture
// coordinates into its rectangle on the sheet; and the text element through which panes refer
// to a registered texture.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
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

// A counted texture whose handle lives inside it; the layout hands out the handle's address. An
// owning object holds one reference to its texture (sprite-sheet textures) and gives it back with
// itself; otherwise the texture is the caller's.
class CTextureObject : public CResource {
public:
    explicit CTextureObject(CDX11Texture* texture, bool owning = false) : m_owning(owning) {
        m_handle.texture = texture;
    }
    ~CTextureObject() override;
    // Objects are made with new by their loaders and deleted at the last release.
    void destroySelf() override { delete this; }

    S_TEXTURE_HANDLE* getHandle() { return &m_handle; }
    CDX11Texture* getTexture() const { return m_handle.texture; }

private:
    S_TEXTURE_HANDLE m_handle;
    bool m_owning;
};

// One region of a sprite-sheet texture: four corner coordinates inside the sheet. Pane stages
// bound to it keep coordinates in the region's own 0..1 space and map them onto the sheet (unless
// the no-remap flag is set, in which case the renderer maps at draw time). One allocation holds
// the object and its name.
class CSpriteSheetSubTexture : public CResource {
public:
    struct S_CORNER {
        float u, v;
    };
    enum : uint32_t { kTopLeft = 0, kTopRight = 1, kBottomLeft = 2, kBottomRight = 3, kCornerCount = 4 };

    // From a handle given directly (not owned) or a counted texture resource; count 1. Null when
    // the allocation fails or the corners span no width or no height (they could not be mapped back).
    static CSpriteSheetSubTexture* create(IMemoryAllocator* allocator, const char* name, S_TEXTURE_HANDLE* handle,
                                          const S_CORNER corners[kCornerCount], bool noRemap);
    static CSpriteSheetSubTexture* create(IMemoryAllocator* allocator, const char* name, CTextureObject* resource,
                                          const S_CORNER corners[kCornerCount], bool noRemap);
    // The object's bytes with room for name and its terminator.
    static uint64_t getAllocationSize(const char* name);

    ~CSpriteSheetSubTexture() override;
    // Runs the destructor, then frees the object through its allocator.
    void destroySelf() override;

    void mapToSheet(float* u, float* v) const;
    void mapFromSheet(float* u, float* v) const;
    const S_CORNER& getCorner(uint32_t index) const { return m_corners[index & 3u]; }
    const char* getName() const { return m_name != nullptr ? m_name : ""; }
    // Copies name into the name storage (cut to the storage's length).
    void setName(const char* name);
    bool isNoRemap() const { return m_noRemap != 0; }
    bool isExternal() const { return m_external != 0; }
    // The drawing handle: the resource's when one is held, else the one given.
    S_TEXTURE_HANDLE* getHandle() const { return m_resource != nullptr ? m_resource->getHandle() : m_handle; }
    CTextureObject* getTextureObject() const { return m_resource; }
    void setResource(CTextureObject* resource);
    void setHandle(S_TEXTURE_HANDLE* handle);
    // Drops the resource; corners back to the unit square; name, handle and flags cleared.
    void reset();

private:
    CSpriteSheetSubTexture(IMemoryAllocator* allocator, char* name, uint64_t nameCapacity);
    static CSpriteSheetSubTexture* allocate(IMemoryAllocator* allocator, const char* name,
                                            const S_CORNER corners[kCornerCount], bool noRemap);

    char* m_name;
    uint64_t m_nameCapacity;
    S_CORNER m_corners[kCornerCount];
    S_TEXTURE_HANDLE* m_handle = nullptr;
    CTextureObject* m_resource = nullptr;  // counted
    IMemoryAllocator* m_allocator;
    uint8_t m_noRemap = 0;
    uint8_t m_external = 0;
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
