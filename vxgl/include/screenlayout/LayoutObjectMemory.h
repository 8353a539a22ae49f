// Memory of a loaded layout's objects: a counted shared block (the layout itself at its start,
// then its groups, sections, animators and panes while there is room) and the fallback allocator
// that serves once the block is exhausted. Each object records where its memory came from, so its
// release either drops its reference on the block or frees it through the allocator.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl::scl::prvt {

class CSharedMemory : public CResource {
public:
    CSharedMemory(IMemoryAllocator* allocator, uint8_t* base, uint64_t capacity)
        : m_allocator(allocator), m_base(base), m_capacity(capacity) {}

    void destroySelf() override;

    // Carves size bytes at the next multiple of alignment (0 or 1: no raise); null when they do
    // not fit.
    void* carve(uint64_t size, uint64_t alignment);
    uint8_t* getBase() const { return m_base; }
    uint64_t getUsed() const { return m_used; }
    uint64_t getCapacity() const { return m_capacity; }

private:
    IMemoryAllocator* m_allocator;
    uint8_t* m_base;
    uint64_t m_used = 0;
    uint64_t m_capacity;
};

// A zero-filled block of bytes behind the alignment-rounded header; count 1, or null.
CSharedMemory* createSharedMemory(IMemoryAllocator* allocator, uint64_t bytes, uint64_t alignment);

// Where one object's memory came from; giveBack returns it there.
struct S_OBJECT_MEMORY_OWNER {
    CSharedMemory* shared = nullptr;        // counted
    IMemoryAllocator* allocator = nullptr;  // not counted

    bool isSet() const { return shared != nullptr || allocator != nullptr; }
    // Drops the reference on the block (destroyed at 0) or frees object through the allocator.
    void giveBack(void* object);
};

struct S_LAYOUT_OBJECT_MEMORY {
    IMemoryAllocator* fallback = nullptr;
    CSharedMemory* shared = nullptr;  // counted
    uint8_t exhausted = 0;

    void init(CSharedMemory* sharedMemory, IMemoryAllocator* allocator);
    void clear();
    void dissolve();
    // Zero-filled memory from the block while it has room, then from the fallback allocator;
    // owner tells where it came from (the block gains a reference). Null when neither has room.
    void* allocateAligned(uint64_t size, uint64_t alignment, S_OBJECT_MEMORY_OWNER* owner);
    void* allocate(uint64_t size, S_OBJECT_MEMORY_OWNER* owner);
};

} // namespace vxgl::scl::prvt
