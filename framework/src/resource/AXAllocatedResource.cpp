// Last release of a framework resource: destructor, then the storage back to its allocator.
#include "ambrix/resource/AXAllocatedResource.h"

namespace ambrix {

void AXAllocatedResource::destroySelf() {
    vxgl::IMemoryAllocator* allocator = m_allocator;
    this->~AXAllocatedResource();
    freeMemory(this, allocator);
}

} // namespace ambrix
