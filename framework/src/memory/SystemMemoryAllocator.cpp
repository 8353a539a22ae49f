// Heap bookkeeping over the system allocator; see the header for why it exists.
#include "ambrix/memory/SystemMemoryAllocator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace ambrix {

// Header placed directly in front of the payload, which is how blockOf finds it. The links run
// both ways so that release can unlink a block without walking the list.
struct SystemMemoryAllocator::Block {
    Block* previous;
    Block* next;
    void* base;        // what the system allocator answered
    uint64_t size;     // payload, rounded up to the heap's alignment
    vxgl::S_ALLOC_TAG tag;
};

namespace {

// Works for powers of two only, since the mask clears the low bits: 13 with alignment 8 gives 20 &
// ~7 = 16.
uint64_t roundUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

} // namespace

SystemMemoryAllocator::~SystemMemoryAllocator() { freeAll(); }

// Frees whatever is still allocated, so pointers from before the call become invalid. The memory
// argument is ignored because blocks come from the system; size is just a limit. An exponent of 4
// gives 16-byte alignment.
void SystemMemoryAllocator::init(void*, uint64_t size, int alignmentExponent, int, int) {
    freeAll();
    m_alignment = uint64_t(1) << alignmentExponent;
    m_budget = size;
}

void SystemMemoryAllocator::freeAll() {
    // release moves m_blocks on to the next block, which is what ends this loop.
    while (m_blocks != nullptr)
        release(m_blocks);
    m_used = m_peak = 0;
}

void SystemMemoryAllocator::makeUninitialised() {
    freeAll();
    m_budget = 0;
}

// The pointer must be non-null and come from take; the header is found by plain subtraction, with
// no check.
SystemMemoryAllocator::Block* SystemMemoryAllocator::blockOf(const void* pointer) {
    return reinterpret_cast<Block*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(pointer)) - sizeof(Block));
}

void* SystemMemoryAllocator::take(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) {
    alignment = std::max(alignment, m_alignment);
    // A zero-byte request still gets one alignment unit, so it yields a block of its own.
    const uint64_t payload = size == 0 ? m_alignment : roundUp(size, m_alignment);
    // Capping m_used at the budget keeps the subtraction from wrapping below zero. Only payloads
    // count against the budget, not headers or padding.
    if (!isInitialised() || payload > m_budget - std::min<uint64_t>(m_budget, uint64_t(m_used)))
        return nullptr;
    // Rounding the header size up keeps the payload aligned. If the header took 48 bytes and the
    // alignment were 64, the payload would start at 64 and the header would fill bytes 16 to 63,
    // which is why base is stored separately.
    const uint64_t offset = roundUp(sizeof(Block), alignment);
    // aligned_alloc expects a size that is a multiple of the alignment, hence the second rounding.
    void* base = std::aligned_alloc(alignment, roundUp(offset + payload, alignment));
    if (base == nullptr)
        return nullptr;
    uint8_t* data = static_cast<uint8_t*>(base) + offset;
    Block* block = blockOf(data);
    *block = Block{nullptr, m_blocks, base, payload, tag};
    if (m_blocks != nullptr)
        m_blocks->previous = block;
    m_blocks = block;
    m_used += int64_t(payload);
    m_peak = std::max(m_peak, m_used);
    ++m_blockCount;
    return data;
}

// A null previous marks the head of the list, so m_blocks moves instead. The free has to come
// last, because the header lives inside the memory being given back.
void SystemMemoryAllocator::release(Block* block) {
    if (block->previous != nullptr)
        block->previous->next = block->next;
    else
        m_blocks = block->next;
    if (block->next != nullptr)
        block->next->previous = block->previous;
    m_used -= int64_t(block->size);
    --m_blockCount;
    std::free(block->base);
}

void* SystemMemoryAllocator::allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) {
    void* pointer = take(size, m_alignment, tag);
    if (pointer == nullptr)
        if (auto* callback = vxgl::getAllocatorFailureCallback())
            callback->onAllocateFailed(size, tag, this);
    return pointer;
}

void* SystemMemoryAllocator::allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) {
    void* pointer = take(size, alignment, tag);
    if (pointer == nullptr)
        if (auto* callback = vxgl::getAllocatorFailureCallback())
            callback->onAllocateAlignedFailed(size, alignment, tag);
    return pointer;
}

void* SystemMemoryAllocator::reallocate(void* pointer, uint64_t size, const vxgl::S_ALLOC_TAG& tag) {
    // Passing m_alignment also makes a failure below go to the callback without an alignment.
    return reallocateAligned(pointer, size, m_alignment, tag);
}

void* SystemMemoryAllocator::reallocateAligned(void* pointer, uint64_t size, uint64_t alignment,
                                               const vxgl::S_ALLOC_TAG& tag) {
    // Like the engine allocator: blocks never shrink, and a block that is large enough and
    // suitably aligned only takes the new tag.
    if (pointer != nullptr && blockOf(pointer)->size >= size && reinterpret_cast<uintptr_t>(pointer) % alignment == 0) {
        blockOf(pointer)->tag = tag;
        return pointer;
    }
    // The old block is still held here, so both count against the budget during a move. With a
    // budget of 160 and one block of 96, growing it to 128 fails because only 64 is left.
    void* moved = take(size, alignment, tag);
    if (moved == nullptr) {
        if (auto* callback = vxgl::getAllocatorFailureCallback()) {
            if (alignment == m_alignment)
                callback->onReallocateFailed(pointer, size, tag);
            else
                callback->onReallocateAlignedFailed(pointer, size, alignment, tag);
        }
        // The old block is untouched on failure and still belongs to the caller.
        return nullptr;
    }
    if (pointer != nullptr) {
        std::memcpy(moved, pointer, blockOf(pointer)->size);
        release(blockOf(pointer));
    }
    return moved;
}

void SystemMemoryAllocator::free(void* pointer) {
    if (pointer != nullptr)
        release(blockOf(pointer));
}

uint64_t SystemMemoryAllocator::getLargestFreeSize() {
    // This is the unspent budget, not a measured contiguous range, so the system allocator can
    // still refuse a request of this size.
    return m_budget - std::min<uint64_t>(m_budget, uint64_t(m_used));
}

uint64_t SystemMemoryAllocator::getUsedSizeOfCategory(int16_t category) {
    uint64_t total = 0;
    for (Block* block = m_blocks; block != nullptr; block = block->next)
        if (block->tag.category == category)
            total += block->size;
    return total;
}

// The rounded payload, which can exceed the request: 13 bytes at an alignment of 16 reports 16.
uint64_t SystemMemoryAllocator::getBlockSize(const void* pointer) { return blockOf(pointer)->size; }

// Points into the block's header, so it is valid until the block is released, and an in-place
// reallocation changes the tag seen through it.
const vxgl::S_ALLOC_TAG* SystemMemoryAllocator::getAllocTag(const void* pointer) { return &blockOf(pointer)->tag; }

} // namespace ambrix
