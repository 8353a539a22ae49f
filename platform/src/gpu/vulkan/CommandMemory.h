// Host memory for a command pool's commands. The software device allocates each recorded command
// (and the copies of its arguments) from its pool's allocator and frees every one at the pool's
// reset; through the C library that is a malloc and a free a command, as much again as the
// command's own work. This allocator keeps freed blocks on a list per size class (16-byte steps up
// to kLargestSmall bytes), so a frame's commands take the blocks the frame before gave back: an
// allocation and a free are a few instructions. Larger or more strictly aligned blocks go to the C
// library. Memory taken stays with the allocator until it is destroyed, after the pool.
#pragma once

#include <vulkan/vulkan.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::gpu::vulkan {

class CommandMemory {
public:
    CommandMemory();
    ~CommandMemory();
    CommandMemory(const CommandMemory&) = delete;
    CommandMemory& operator=(const CommandMemory&) = delete;

    // The callbacks to make the pool with (and destroy it with); they point at this object.
    const VkAllocationCallbacks* callbacks() const { return &m_callbacks; }

    static constexpr size_t kGrain = 16;
    static constexpr size_t kLargestSmall = 4096;
    // Bytes the allocator holds from the C library: its slabs and the large blocks still out.
    size_t bytesHeld() const { return m_slabBytes + m_largeBytes; }

    void* allocate(size_t size, size_t alignment);
    void* reallocate(void* original, size_t size, size_t alignment);
    void release(void* memory);

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static constexpr size_t kClasses = kLargestSmall / kGrain;
    static constexpr size_t kSlabBytes = 64 * 1024;

    void* allocateSmall(size_t sizeClass);
    void* allocateLarge(size_t size, size_t alignment);
    // The bytes a block given out can hold.
    static size_t capacity(const void* memory);

    // The pool is used from one thread at a time, but the device's own threads may free through
    // it too: a flag taken with one exchange keeps the lists whole.
    class Guard;
    std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    FreeBlock* m_free[kClasses + 1] = {};
    std::vector<void*> m_slabs;
    uint8_t* m_slabAt = nullptr;
    size_t m_slabLeft = 0;
    size_t m_slabBytes = 0;
    size_t m_largeBytes = 0;
    VkAllocationCallbacks m_callbacks{};
};

} // namespace platform::gpu::vulkan
