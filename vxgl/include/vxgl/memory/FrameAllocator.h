// What a per-frame collection takes its short-lived records from: a stack that the owner pops as a
// whole once the frame's records are no longer referenced. The graphics library only asks for
// blocks; the framework's frame stack answers them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vxgl {

class IFrameAllocator {
public:
    virtual ~IFrameAllocator() = default;
    // A block of at least bytes, aligned to 4 bytes; null when the frame's storage is full.
    virtual void* allocateFrameBlock(size_t bytes) = 0;

    // A block of at least bytes aligned to alignment (a power of two), taken as a 4-byte block
    // with room to move its start up; null when the frame's storage is full.
    void* allocateAlignedFrameBlock(size_t bytes, size_t alignment) {
        if (alignment <= 4)
            return allocateFrameBlock(bytes);
        void* block = allocateFrameBlock(bytes + alignment - 4);
        if (block == nullptr)
            return nullptr;
        const uintptr_t start = (reinterpret_cast<uintptr_t>(block) + alignment - 1) & ~uintptr_t(alignment - 1);
        return reinterpret_cast<void*>(start);
    }
};

} // namespace vxgl
