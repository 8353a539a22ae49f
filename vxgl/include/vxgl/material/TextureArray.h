// A fixed-length array of render targets made with identical parameters, held by one reference.
// The physically based shaders bind single elements as ambient specular maps; the array keeps
// every element alive while any shader holds it.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl {

class CDX11Texture;
class CDX11TextureFactory;
class IMemoryAllocator;
struct S_TEXTURE_DATA;

class CTextureArray final : public CResource {
public:
    void destroySelf() override;

    int32_t getCount() const { return m_count; }
    // Null for an index below 0 or at or past the count.
    CDX11Texture* element(int32_t index) const;
    // The element's binding record, null where element is null.
    const S_TEXTURE_DATA* binding(int32_t index) const;

private:
    friend CTextureArray* createTextureArray(CDX11TextureFactory*, int32_t, int32_t, int32_t, uint32_t, int32_t,
                                             int32_t, int32_t, IMemoryAllocator*);
    CTextureArray() = default;
    ~CTextureArray() override = default;
    CDX11Texture** textures() { return reinterpret_cast<CDX11Texture**>(this + 1); }
    CDX11Texture* const* textures() const { return reinterpret_cast<CDX11Texture* const*>(this + 1); }

    IMemoryAllocator* m_allocator = nullptr;
    int32_t m_count = 0;
};

// count render targets of width x height with mips, format code, multisampling and sRGB selection,
// in one block from allocator (null: the engine's). Null for a count, width or height below 1,
// without an allocator, when the block cannot be had, or when any target cannot be made (the
// targets already made are released with the array).
CTextureArray* createTextureArray(CDX11TextureFactory* factory, int32_t count, int32_t width, int32_t height,
                                  uint32_t mips, int32_t code, int32_t msaa, int32_t srgb,
                                  IMemoryAllocator* allocator);

} // namespace vxgl
