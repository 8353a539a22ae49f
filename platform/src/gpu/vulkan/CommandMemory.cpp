/*
 * Hands out blocks with a hidden header just before them, so a free or a reallocation needs only
 * the pointer. Small requests are rounded up to a size class and served from that class's free
 * list, or else cut from the current slab; a released block goes back to its list, and slabs are
 * freed only by the destructor. Larger or more strictly aligned requests get a C-library
 * allocation each, marked by class 0 and given back at release. The Vulkan callbacks set in the
 * constructor lead into these same methods, and one spin flag covers the lists, the slab cursor
 * and the byte counts.
 */
#include "CommandMemory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::gpu::vulkan {

namespace {

// Every block starts with a header of kGrain bytes just before what it gives out: its size class,
// 0 for a large block, which also keeps the start of its C-library allocation and its size.
struct Header {
    uint32_t sizeClass;
    uint32_t unused;
    void* base;
};
// Slab blocks lie whole grains apart, so a header of exactly one grain keeps the memory after it
// aligned to kGrain.
static_assert(sizeof(Header) == CommandMemory::kGrain);
struct LargeSize {
    size_t bytes;
};

Header& headerOf(const void* memory) {
    return *reinterpret_cast<Header*>(static_cast<uint8_t*>(const_cast<void*>(memory)) - sizeof(Header));
}

} // namespace

class CommandMemory::Guard {
public:
    explicit Guard(std::atomic_flag& busy) : m_busy(busy) {
        while (m_busy.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~Guard() { m_busy.clear(std::memory_order_release); }

private:
    std::atomic_flag& m_busy;
};

CommandMemory::CommandMemory() {
    m_callbacks.pUserData = this;
    m_callbacks.pfnAllocation = [](void* self, size_t size, size_t alignment, VkSystemAllocationScope) {
        return static_cast<CommandMemory*>(self)->allocate(size, alignment);
    };
    m_callbacks.pfnReallocation = [](void* self, void* original, size_t size, size_t alignment,
                                     VkSystemAllocationScope) {
        return static_cast<CommandMemory*>(self)->reallocate(original, size, alignment);
    };
    m_callbacks.pfnFree = [](void* self, void* memory) { static_cast<CommandMemory*>(self)->release(memory); };
}

CommandMemory::~CommandMemory() {
    for (void* slab : m_slabs)
        std::free(slab);
}

void* CommandMemory::allocate(size_t size, size_t alignment) {
    if (alignment > kGrain || size > kLargestSmall)
        return allocateLarge(size, alignment);
    // Rounds up to whole grains: 40 bytes give (40 + 15) / 16 = 3, a 48-byte block. A request for
    // 0 bytes takes class 1, since class 0 marks a large block.
    const size_t sizeClass = std::max<size_t>(1, (size + kGrain - 1) / kGrain);
    Guard guard(m_busy);
    if (FreeBlock* block = m_free[sizeClass]) {
        m_free[sizeClass] = block->next;
        return block;
    }
    return allocateSmall(sizeClass);
}

void* CommandMemory::allocateSmall(size_t sizeClass) {
    const size_t bytes = sizeof(Header) + sizeClass * kGrain;
    // The tail of the old slab is not used again once a new slab starts.
    if (m_slabLeft < bytes) {
        void* slab = std::malloc(kSlabBytes);
        if (slab == nullptr)
            return nullptr;
        m_slabs.push_back(slab);
        m_slabBytes += kSlabBytes;
        m_slabAt = static_cast<uint8_t*>(slab);
        m_slabLeft = kSlabBytes;
    }
    uint8_t* block = m_slabAt + sizeof(Header);
    m_slabAt += bytes;
    m_slabLeft -= bytes;
    headerOf(block) = {uint32_t(sizeClass), 0, nullptr};
    return block;
}

void* CommandMemory::allocateLarge(size_t size, size_t alignment) {
    // Room before the block for its size and header, kept to the block's alignment.
    const size_t front = std::max<size_t>(alignment, 2 * kGrain);
    static_assert(sizeof(LargeSize) + sizeof(Header) <= 2 * kGrain);
    void* base = nullptr;
    if (posix_memalign(&base, std::max<size_t>(alignment, kGrain), front + size) != 0)
        return nullptr;
    // The base has the block's alignment and front is a multiple of it: alignment 256 puts the
    // block 256 bytes in, alignment 8 puts it 32 bytes in.
    uint8_t* block = static_cast<uint8_t*>(base) + front;
    headerOf(block) = {0, 0, base};
    reinterpret_cast<LargeSize*>(block - sizeof(Header) - sizeof(LargeSize))->bytes = size;
    Guard guard(m_busy);
    m_largeBytes += front + size;
    return block;
}

size_t CommandMemory::capacity(const void* memory) {
    const Header& header = headerOf(memory);
    if (header.sizeClass != 0)
        return header.sizeClass * kGrain;
    return reinterpret_cast<const LargeSize*>(static_cast<const uint8_t*>(memory) - sizeof(Header) -
                                              sizeof(LargeSize))
        ->bytes;
}

void* CommandMemory::reallocate(void* original, size_t size, size_t alignment) {
    if (original == nullptr)
        return allocate(size, alignment);
    if (size == 0) {
        release(original);
        return nullptr;
    }
    const size_t held = capacity(original);
    // Only a small block can stay in place; a large one moves even when it shrinks.
    if (size <= held && alignment <= kGrain && headerOf(original).sizeClass != 0)
        return original;
    void* moved = allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, original, std::min(held, size));
    release(original);
    return moved;
}

void CommandMemory::release(void* memory) {
    if (memory == nullptr)
        return;
    const Header& header = headerOf(memory);
    if (header.sizeClass == 0) {
        // The same sum allocateLarge added: 5000 bytes at alignment 16 count as 32 + 5000 = 5032.
        // The header lies inside the allocation, so the base is copied out before the free.
        const size_t bytes = static_cast<uint8_t*>(memory) - static_cast<uint8_t*>(header.base) + capacity(memory);
        void* base = header.base;
        {
            Guard guard(m_busy);
            m_largeBytes -= bytes;
        }
        std::free(base);
        return;
    }
    Guard guard(m_busy);
    auto* block = static_cast<FreeBlock*>(memory);
    // The link overwrites the block's own first bytes, not its header, so the class is still there
    // when allocate hands the block out again.
    block->next = m_free[header.sizeClass];
    m_free[header.sizeClass] = block;
}

} // namespace platform::gpu::vulkan
