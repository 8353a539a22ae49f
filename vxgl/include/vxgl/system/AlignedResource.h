// A resource constructed inside a block whose alignment and memory it does not own: it remembers
// the allocator the block came from, and its own last release frees nothing. A derived resource
// that heads its block (a hierarchy image, say) gives the block back in its destroySelf.
#pragma once

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl::rh {

class CAlignedResource : public CResource {
public:
    // Reference count 0.
    explicit CAlignedResource(IMemoryAllocator* allocator) : m_allocator(allocator) {}
    ~CAlignedResource() override = default;

    void destroySelf() override {}

    IMemoryAllocator* getAllocator() const { return m_allocator; }

protected:
    IMemoryAllocator* m_allocator;
};

} // namespace vxgl::rh
