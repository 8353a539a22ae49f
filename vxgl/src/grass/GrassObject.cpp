// The block handling of the grass, wind and gust objects.
#include "vxgl/grass/GrassObject.h"

#include "vxgl/system/System.h"

namespace vxgl {

IMemoryAllocator* resolveGrassAllocator(IMemoryAllocator* allocator) {
    if (allocator == nullptr && getSystem() != nullptr)
        allocator = getSystem()->getAllocator();
    return allocator;
}

void CGrassObject::destroySelf() {
    IMemoryAllocator* allocator = m_blockAllocator;
    this->~CGrassObject();
    if (allocator != nullptr)
        allocator->free(this);
}

} // namespace vxgl
