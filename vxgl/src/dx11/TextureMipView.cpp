// Single-level views of a texture.
#include "vxgl/dx11/TextureMipView.h"

#include <algorithm>
#include <new>

#include "vxgl/dx11/Texture.h"
#include "vxgl/dx11/TextureFactory.h"
#include "vxgl/dx11/TextureSet.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

// Builds a view of one mip level that shares the texture's resource and keeps the texture alive
// through m_parent. Returns null on bad arguments, when no allocator or memory is available, or
// when the restriction fails; otherwise the caller receives the reference taken below.
CTextureMipView* CTextureMipView::create(CDX11Texture* texture, uint32_t mip, IMemoryAllocator* allocator) {
    if (texture == nullptr || texture->getFactory() == nullptr || mip >= texture->getMipCount())
        return nullptr;
    // A null allocator argument falls back to the system's allocator, if a system exists.
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_ENGINE;
    void* memory = allocator->allocateAligned(sizeof(CTextureMipView), 16, tag);
    if (memory == nullptr)
        return nullptr;
    auto* view = new (memory) CTextureMipView();
    view->m_allocator = allocator;
    view->m_mip = mip;
    // The record takes its own references on the resource and the views it starts from; the
    // restriction below replaces the views with level-limited ones.
    const S_TEXTURE_DATA& source = texture->getData();
    view->m_data = source;
    // These pointers were copied without a reference being taken, and the destructor does not
    // release them, so they must not stay in the record.
    view->m_data.reinterpretView = nullptr;
    view->m_data.unorderedView = nullptr;
    view->m_data.attributes = nullptr;
    for (platform::gpu::Object* object : {static_cast<platform::gpu::Object*>(source.resource),
                                          static_cast<platform::gpu::Object*>(source.linearView),
                                          static_cast<platform::gpu::Object*>(source.srgbView)})
        if (object != nullptr)
            object->AddRef();
    texture->addRef();
    view->m_parent = texture;
    view->addRef();
    // All references are taken before this call, so on failure release() can give back a fully set
    // up record.
    if (!texture->getFactory()->restrictMipRange(view->m_data, mip, mip)) {
        view->release();
        return nullptr;
    }
    // Sizes come from the parent's level 0 and are clamped to 1: a 256x4 texture at mip 3 becomes
    // 32x1, since 4 >> 3 is 0.
    view->m_data.width = uint16_t(std::max(1u, uint32_t(source.width) >> mip));
    view->m_data.height = uint16_t(std::max(1u, uint32_t(source.height) >> mip));
    // One level: the mip count field (bits 10-14) becomes 1.
    view->m_data.description = uint16_t((view->m_data.description & ~(0x1Fu << 10)) | (1u << 10));
    return view;
}

// Gives back what create() took: the views, the resource and finally the parent texture.
CTextureMipView::~CTextureMipView() {
    for (platform::gpu::Object* object : {static_cast<platform::gpu::Object*>(m_data.linearView),
                                          static_cast<platform::gpu::Object*>(m_data.srgbView),
                                          static_cast<platform::gpu::Object*>(m_data.resource)})
        if (object != nullptr)
            object->Release();
    m_data = S_TEXTURE_DATA{};
    if (m_parent != nullptr)
        m_parent->release();
    m_parent = nullptr;
}

void CTextureMipView::destroySelf() {
    // The allocator is copied to a local because members cannot be read once the destructor has
    // run, yet the memory must still go back to it.
    IMemoryAllocator* allocator = m_allocator;
    this->~CTextureMipView();
    if (allocator != nullptr)
        allocator->free(this);
}

} // namespace vxgl
