// Shared memory blocks and the object memory of layouts.
#include "screenlayout/LayoutObjectMemory.h"

#include <cstring>
#include <new>

#include "screenlayout/MemoryAllocatorRes.h"

namespace vxgl::scl::prvt {

namespace {

constexpr uint64_t roundUpObjectBytes(uint64_t value, uint64_t alignment) {
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

} // namespace

void CSharedMemory::destroySelf() {
    IMemoryAllocator* allocator = m_allocator;
    this->~CSharedMemory();
    if (allocator != nullptr)
        allocator->free(this);
}

void* CSharedMemory::carve(uint64_t size, uint64_t alignment) {
    const uint64_t start = roundUpObjectBytes(m_used, alignment);
    if (start > m_capacity || size > m_capacity - start)
        return nullptr;
    m_used = start + size;
    return m_base + start;
}

CSharedMemory* createSharedMemory(IMemoryAllocator* allocator, uint64_t bytes, uint64_t alignment) {
    if (allocator == nullptr)
        return nullptr;
    if (alignment < 16)
        alignment = 16;
    const uint64_t header = roundUpObjectBytes(sizeof(CSharedMemory), alignment);
    if (bytes > UINT64_MAX - header)
        return nullptr;
    auto* block = static_cast<uint8_t*>(allocator->allocateAlignedZero(header + bytes, alignment, layoutAllocTag()));
    if (block == nullptr)
        return nullptr;
    auto* memory = new (block) CSharedMemory(allocator, block + header, bytes);
    memory->addRef();
    return memory;
}

void S_OBJECT_MEMORY_OWNER::giveBack(void* object) {
    if (shared != nullptr) {
        CSharedMemory* block = shared;
        shared = nullptr;
        block->release();
    } else if (allocator != nullptr && object != nullptr) {
        allocator->free(object);
    }
    allocator = nullptr;
}

void S_LAYOUT_OBJECT_MEMORY::init(CSharedMemory* sharedMemory, IMemoryAllocator* allocator) {
    fallback = allocator;
    shared = sharedMemory;
    if (shared != nullptr) {
        shared->addRef();
        exhausted = 0;
    } else {
        exhausted = 1;
    }
}

void S_LAYOUT_OBJECT_MEMORY::clear() {
    fallback = nullptr;
    shared = nullptr;
    exhausted = 0;
}

void S_LAYOUT_OBJECT_MEMORY::dissolve() {
    CSharedMemory* block = shared;
    clear();
    if (block != nullptr)
        block->release();
}

void* S_LAYOUT_OBJECT_MEMORY::allocateAligned(uint64_t size, uint64_t alignment, S_OBJECT_MEMORY_OWNER* owner) {
    *owner = S_OBJECT_MEMORY_OWNER{};
    if (exhausted == 0 && shared != nullptr) {
        if (void* memory = shared->carve(size, alignment)) {
            shared->addRef();
            owner->shared = shared;
            return memory;
        }
        exhausted = 1;
    }
    if (fallback == nullptr)
        return nullptr;
    void* memory = alignment > 1 ? fallback->allocateAlignedZero(size, alignment, layoutAllocTag())
                                 : fallback->allocateZero(size, layoutAllocTag());
    if (memory != nullptr)
        owner->allocator = fallback;
    return memory;
}

void* S_LAYOUT_OBJECT_MEMORY::allocate(uint64_t size, S_OBJECT_MEMORY_OWNER* owner) {
    return allocateAligned(size, 1, owner);
}

} // namespace vxgl::scl::prvt
