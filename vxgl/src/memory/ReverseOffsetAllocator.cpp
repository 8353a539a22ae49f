// Reverse offset allocator over the range heap.
#include "vxgl/memory/ReverseOffsetAllocator.h"

#include <platform/system/Debug.h>

namespace vxgl {

// Hands out blocks from the top of a range heap that counts offsets from 0, while the 64-bit base
// is kept apart in m_base. Initialising drops the previous heap first and sets the base only on
// success.
bool CReverseOffsetAllocator::initialize(uint64_t base, uint32_t totalSize, IMemoryAllocator* memoryAllocator,
                                         uint32_t maxBlocks) {
    release();
    if (!m_heap.init(0, totalSize, memoryAllocator, maxBlocks))
        return false;
    m_base = base;
    return true;
}

void CReverseOffsetAllocator::release() {
    m_heap.release();
    m_base = 0;
}

// A failed request stops in the debugger and then answers null; allocateBelow() answers null
// without stopping.
CReverseOffsetAllocator::Block* CReverseOffsetAllocator::allocate(uint32_t size, uint32_t alignment) {
    Block* block = m_heap.allocateFromTop(size, alignment);
    if (block == nullptr)
        platform::DebugBreak();
    return block;
}

CReverseOffsetAllocator::Block* CReverseOffsetAllocator::allocateBelow(uint32_t size, uint32_t alignment,
                                                                       uint32_t limit) {
    return m_heap.allocateFromBottom(size, alignment, limit);
}

bool CReverseOffsetAllocator::free(Block* block) {
    return m_heap.free(block);
}

int32_t CReverseOffsetAllocator::countUsedBlocks() const {
    if (!m_heap.isInitialised())
        return -1;
    int32_t count = 0;
    // Starts below the sentinel that marks the end of the space and walks down to the lowest
    // block.
    for (const Block* region = m_heap.getTopNode()->lower; region != nullptr; region = region->lower)
        if (region->isInUse())
            ++count;
    return count;
}

} // namespace vxgl
