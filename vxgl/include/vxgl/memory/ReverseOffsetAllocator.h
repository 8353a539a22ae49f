// Hands out ranges of offsets inside one linear range (a block of video memory, a buffer) that the
// caller keeps itself. allocate takes space from the top end of a free region, so allocations grow
// downwards from the end of the range; allocateBelow takes space from the bottom of a free region
// under a limit. Freed ranges merge with free neighbours at once.
//
// The bookkeeping is the range heap's (vxgl/RangeHeap.h) over offsets 0 to the total size; this
// class adds the caller's base value, the debugger break on a failed allocate and the block count.
// No lock; callers serialise.
#pragma once

#include <cstdint>

#include "vxgl/memory/RangeHeap.h"

namespace vxgl {

class IMemoryAllocator;

class CReverseOffsetAllocator {
public:
    // One region of the range; m_offset of an answered block is the allocated offset.
    using Block = S_RANGE_NODE;

    CReverseOffsetAllocator() = default;
    ~CReverseOffsetAllocator() { release(); }
    CReverseOffsetAllocator(const CReverseOffsetAllocator&) = delete;
    CReverseOffsetAllocator& operator=(const CReverseOffsetAllocator&) = delete;

    // Releases any previous state, then takes maxBlocks + 1 block records from memoryAllocator
    // (allocation category 1). False, leaving the allocator empty, when the records cannot be had.
    bool initialize(uint64_t base, uint32_t totalSize, IMemoryAllocator* memoryAllocator, uint32_t maxBlocks);
    void release();

    // Top-down; breaks into the debugger and answers null when nothing fits.
    Block* allocate(uint32_t size, uint32_t alignment);
    // Bottom-up, ending at or below limit; null without a break when nothing fits or fewer than two
    // block records are spare.
    Block* allocateBelow(uint32_t size, uint32_t alignment, uint32_t limit);
    // Gives a block answered by this allocator back; false (nothing changes) for anything else.
    bool free(Block* block);

    uint32_t getLargestFree() const { return m_heap.getLargestFreeSize(); }
    uint32_t getUsedSize() const { return m_heap.getUsedSize(); }
    uint32_t getTotalSize() const { return m_heap.getTotalSize(); }
    uint64_t getBase() const { return m_base; }
    // Regions in use, the top sentinel not counted; -1 before initialize.
    int32_t countUsedBlocks() const;

private:
    uint64_t m_base = 0;
    CRangeHeap m_heap;
};

} // namespace vxgl
