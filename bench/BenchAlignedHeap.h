// An engine allocator over the C heap for benchmarks that make engine resources without the
// engine system: every block comes from malloc or aligned_alloc (padded past its size in the
// second form).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "vxgl/memory/MemoryAllocator.h"

namespace benchsupport {

class AlignedHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG&) override { return std::malloc(size); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
};

// Every block aligned (plain requests to 16 bytes) and padded by one alignment past its rounded
// size.
class PaddedAlignedHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
};

} // namespace benchsupport
