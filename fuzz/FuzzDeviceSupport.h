// A graphics device for fuzz targets that load into GPU resources, on a heap of its own. The
// device's worker may allocate while the target runs, so the heap locks: it serves blocks from
// the C heap, remembers each live one, aborts on a free of a block it did not serve, and answers
// `live()`, which a target checks after each input.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <set>

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/display/GpuDisplay.h"

namespace fuzzsupport {

class LockedTrackingHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        std::lock_guard guard(m_lock);
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        if (block != nullptr)
            m_live.insert(block);
        return block;
    }
    void free(void* pointer) override {
        std::lock_guard guard(m_lock);
        if (m_live.erase(pointer) == 0)
            std::abort();
        std::free(pointer);
    }
    bool isThreadSafe() override { return true; }
    size_t live() {
        std::lock_guard guard(m_lock);
        return m_live.size();
    }

private:
    std::mutex m_lock;
    std::set<void*> m_live;
};

// A small unpaced device on heap; the run aborts when none can be made.
inline vxgl::CDX11GraphicsDevice* makeFuzzDevice(vxgl::IMemoryAllocator* heap) {
    platform::gpu::displayControls().noPacing = true;
    vxgl::CDX11GraphicsDevice* made = vxgl::createGraphicsDevice(nullptr, heap);
    if (made == nullptr || !made->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)))
        std::abort();
    return made;
}

} // namespace fuzzsupport
