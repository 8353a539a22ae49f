// Base of the framework's small resource classes: an engine resource that remembers the allocator
// its own storage came from and gives the storage back there at its last release.
#pragma once

#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/system/Resource.h"

namespace ambrix {

class AXAllocatedResource : public vxgl::CResource {
public:
    void destroySelf() override;
    vxgl::IMemoryAllocator* getAllocator() const { return m_allocator; }

protected:
    template <class T>
    friend T* createAllocatedResource(vxgl::IMemoryAllocator* allocator);

    vxgl::IMemoryAllocator* m_allocator = nullptr;
};

// A T from allocator (the VXGL-System heap when null), allocation tag 46, with one reference.
// Null when the allocation fails.
template <class T>
T* createAllocatedResource(vxgl::IMemoryAllocator* allocator) {
    vxgl::IMemoryAllocator* heap = allocator != nullptr ? allocator : getHeapByKind(HEAP_KIND_VXGL_SYSTEM);
    T* object = createObject<T>(heap, vxgl::S_ALLOC_TAG{vxgl::ALLOC_CATEGORY_RAW});
    if (object == nullptr)
        return nullptr;
    object->m_allocator = heap;
    object->addRef();
    return object;
}

} // namespace ambrix
