// Arrays of identical render targets.
#include "vxgl/material/TextureArray.h"

#include <cstdint>
#include <new>

#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

// Creates a fixed number of equally sized render targets behind one object and hands them out by
// index. createTextureArray takes a single memory block for the object and the element pointers
// that follow it, fills the slots one by one and adds a reference for the caller. element and
// binding answer an index outside the array with null, and destroySelf releases the targets before
// it gives the block back.
CDX11Texture* CTextureArray::element(int32_t index) const {
    return index >= 0 && index < m_count ? textures()[index] : nullptr;
}

const S_TEXTURE_DATA* CTextureArray::binding(int32_t index) const {
    CDX11Texture* texture = element(index);
    return texture != nullptr ? &texture->getData() : nullptr;
}

void CTextureArray::destroySelf() {
    for (int32_t i = 0; i < m_count; ++i) {
        if (textures()[i] != nullptr)
            textures()[i]->release();
        textures()[i] = nullptr;
    }
    // The allocator pointer is copied first because it is a member and must not be read once the
    // destructor has run.
    IMemoryAllocator* allocator = m_allocator;
    this->~CTextureArray();
    if (allocator != nullptr)
        allocator->free(this);
}

CTextureArray* createTextureArray(CDX11TextureFactory* factory, int32_t count, int32_t width, int32_t height,
                                  uint32_t mips, int32_t code, int32_t msaa, int32_t srgb,
                                  IMemoryAllocator* allocator) {
    if (factory == nullptr || count < 1 || width <= 0 || height <= 0)
        return nullptr;
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    // The element pointers follow the object; a count whose pointers overflow the size is refused.
    constexpr uint64_t kMaxCount = (UINT64_MAX - sizeof(CTextureArray)) / sizeof(CDX11Texture*);
    if (uint64_t(count) > kMaxCount)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    const uint64_t bytes = sizeof(CTextureArray) + uint64_t(count) * sizeof(CDX11Texture*);
    // Zeroed memory makes the slots start as null, so destroySelf can walk a half-filled array: if
    // the third of five targets fails, it meets two textures and three nulls.
    void* memory = allocator->allocateAlignedZero(bytes, 16, tag);
    if (memory == nullptr)
        return nullptr;
    auto* array = new (memory) CTextureArray();
    array->m_allocator = allocator;
    array->m_count = count;
    array->addRef();
    for (int32_t i = 0; i < count; ++i) {
        array->textures()[i] = factory->createRenderTarget(uint32_t(width), uint32_t(height), mips, code, msaa, srgb);
        if (array->textures()[i] == nullptr) {
            array->release();
            return nullptr;
        }
    }
    return array;
}

} // namespace vxgl
