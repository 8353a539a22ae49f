// What a per-frame collection takes its short-lived records from: a stack that the owner pops as a
// whole once the frame's records are no longer referenced. The graphics library only asks for
// blocks; the framework's frame stack answers them.
#pragma once

#include <cstddef>

namespace vxgl {

class IFrameAllocator {
public:
    virtual ~IFrameAllocator() = default;
    // A block of at least bytes, aligned to 4 bytes; null when the frame's storage is full.
    virtual void* allocateFrameBlock(size_t bytes) = 0;
};

} // namespace vxgl
