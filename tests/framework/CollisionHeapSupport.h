// A thread-safe counting heap for tests that publish a collision root, whose broad phases,
// command lists and grids allocate from it on worker threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/spatial/CollisionEngine.h"

namespace collisionheap {

class ThreadSafeTestHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        ++blocks;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    // The engine system a root makes for itself is allocated this way.
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void free(void* pointer) override {
        if (pointer == nullptr)
            return;
        --blocks;
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    std::atomic<int64_t> blocks{0};
};

// A root for a test without an engine system: the system the root makes for itself over the heap
// opens no file device.
inline vxgl::CCollisionEngine* createTestRoot(vxgl::IMemoryAllocator& heap, bool multithread = false) {
    vxgl::S_COLLISION_ENGINE_SETTINGS settings;
    settings.systemFileDevice.flags = 0;
    return vxgl::createCollisionEngine(&heap, 1, &settings, 64, multithread);
}

} // namespace collisionheap
