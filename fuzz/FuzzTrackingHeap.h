// An engine allocator for fuzz targets: it serves blocks from the C heap, remembers each live
// block with its size, fails requests above a limit (as an exhausted heap would; a damaged size
// field can ask for anything), copies only the old block's bytes when a block grows, and aborts on
// a free of a block it did not serve. `live()` answers the blocks not given back, which a target
// checks after each input.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>

#include "vxgl/memory/MemoryAllocator.h"

namespace fuzzsupport {

class TrackingHeap final : public vxgl::IMemoryAllocator {
public:
    static constexpr uint64_t kLargest = uint64_t(64) << 20;

    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        if (size > kLargest)
            return nullptr;
        void* block = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
        if (block != nullptr)
            m_live[block] = size;
        return block;
    }
    void* reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        void* grown = allocate(size, tag);
        if (grown != nullptr && pointer != nullptr) {
            const auto old = m_live.find(pointer);
            if (old == m_live.end())
                std::abort();
            __builtin_memcpy(grown, pointer, old->second < size ? old->second : size);
            free(pointer);
        }
        return grown;
    }
    void free(void* pointer) override {
        if (pointer == nullptr)
            return;
        if (m_live.erase(pointer) == 0)
            std::abort();
        std::free(pointer);
    }
    uint64_t getLargestFreeSize() override { return uint64_t(1) << 30; }
    size_t live() const { return m_live.size(); }

private:
    std::map<void*, uint64_t> m_live; // block -> its size
};

} // namespace fuzzsupport
