// Hierarchy image resources.
#include "vxgl/spatial/BvhResource.h"

#include <new>

namespace vxgl {

// Builds the resource in memory the caller supplies and hands it back already holding one
// reference; destruction returns that memory to the resource's own allocator.
CBvhResource* CBvhResource::constructAt(void* memory, IMemoryAllocator* allocator, uint64_t size) {
    auto* resource = new (memory) CBvhResource(allocator, size);
    resource->addRef();
    return resource;
}

void CBvhResource::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CBvhResource();
    if (allocator != nullptr)
        allocator->free(this);
}

} // namespace vxgl
