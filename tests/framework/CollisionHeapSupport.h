// A thread-safe counting heap for tests that publish a collision root, whose broad phases,
// command lists and grids allocate from it on worker threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "vxgl/memory/MemoryAllocator.h"

namespace collisionheap {

class ThreadSafeTestHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        ++blocks;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override {
        if (pointer == nullptr)
            return;
        --blocks;
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    std::atomic<int64_t> blocks{0};
};

} // namespace collisionheap
