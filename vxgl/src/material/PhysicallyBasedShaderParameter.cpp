// The shared physically based material scalars.
#include "vxgl/material/PhysicallyBasedShaderParameter.h"

#include <new>

#include "vxgl/memory/AllocCategory.h"
#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/System.h"

namespace vxgl {

// Creates and destroys a reference-counted block of material scalars in raw 16-byte aligned
// memory, where create stores the allocator it used, the caller's or else the system's, so that
// destroySelf can hand the memory back to it.
CPhysicallyBasedShaderParameter* CPhysicallyBasedShaderParameter::create(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    if (allocator == nullptr)
        return nullptr;
    S_ALLOC_TAG tag;
    tag.category = ALLOC_CATEGORY_SHADER;
    void* memory = allocator->allocateAligned(sizeof(CPhysicallyBasedShaderParameter), 16, tag);
    if (memory == nullptr)
        return nullptr;
    auto* block = new (memory) CPhysicallyBasedShaderParameter();
    block->reset(allocator);
    // Counts the reference that is returned to the caller.
    block->addRef();
    return block;
}

void CPhysicallyBasedShaderParameter::reset(IMemoryAllocator* allocator) {
    m_allocator = allocator;
    m_ambientScaleX = m_ambientScaleY = 1.0f;
    m_occlusionRatio0 = m_occlusionRatio1 = 1.0f;
    m_ambientDiffuseScale = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    m_ambientSpecularScale = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
}

void CPhysicallyBasedShaderParameter::destroySelf() {
    // Read into a local first, because members are gone once the destructor has run and the memory
    // must still be freed.
    IMemoryAllocator* allocator = m_allocator;
    this->~CPhysicallyBasedShaderParameter();
    if (allocator != nullptr)
        allocator->free(this);
}

} // namespace vxgl
