// Memory of a layout's objects. CSharedMemory is one counted bump arena sized for a layout (the
// layout itself is its first allocation, then its panes, groups, sections, animators, curves and
// part records). S_SHARED_MEMORY_ALLOCATOR is the layout's object allocator: it takes from the
// arena until one request does not fit and from the general allocator for good afterwards. Each
// object records where it came from (S_OBJECT_MEMORY_OWNER), so its release either drops its
// reference on the arena or frees it through the allocator; the arena goes with its last reference.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/system/Resource.h"

namespace vxgl::scl::prvt {

class CSharedMemory : public CResource {
public:
    // Bytes in front of the data area are at least this many (the object sits there).
    static constexpr uint64_t kHeaderBytes = 64;

    // A zeroed block from allocator, aligned to alignment (a power of two): the object at its
    // start, the data area at the first aligned offset at or after 64 bytes, holding size rounded
    // up to the alignment. Count 1; null for a zero block, a sum that overflows, a bad alignment
    // or a failed allocation.
    static CSharedMemory* create(IMemoryAllocator* allocator, uint64_t size, uint64_t alignment);

    ~CSharedMemory() override;
    void destroySelf() override;

    // Bump allocation: the gap up to the alignment, then size bytes; null when they do not fit.
    void* allocate(uint64_t size, uint64_t alignment);
    uint8_t* getDataArea() const { return m_dataArea; }
    uint64_t getDataSize() const { return m_dataSize; }
    uint64_t getUsed() const { return m_used; }
    uint64_t getCapacity() const { return m_capacity; }

private:
    CSharedMemory(IMemoryAllocator* allocator, uint8_t* dataArea, uint64_t capacity);

    uint8_t* m_start;
    uint64_t m_used = 0;
    uint64_t m_capacity;
    IMemoryAllocator* m_allocator;
    uint8_t* m_dataArea;
    uint64_t m_dataSize;
};

// Where one object's memory came from; giveBack returns it there.
struct S_OBJECT_MEMORY_OWNER {
    CSharedMemory* shared = nullptr;       // counted
    IMemoryAllocator* allocator = nullptr; // not counted

    bool isSet() const { return shared != nullptr || allocator != nullptr; }
    bool isArena() const { return shared != nullptr; }
    // Drops the reference on the arena (destroyed at 0) or frees object through the allocator.
    void giveBack(void* object);
};

// A part record of a text box: three words in the layout's object memory.
struct S_PART_RECORD {
    enum : int32_t { kOwnerAllocator = 0, kOwnerArena = 1 };
    void* owner = nullptr; // CSharedMemory (counted) or IMemoryAllocator
    uint64_t words[3] = {};
    int32_t ownerKind = kOwnerAllocator;

    void initOverAllocator(IMemoryAllocator* allocator);
};

struct S_SHARED_MEMORY_ALLOCATOR {
    enum : int32_t { kModeArena = 0, kModeGeneral = 1 };

    IMemoryAllocator* allocator = nullptr;
    CSharedMemory* arena = nullptr; // counted
    int32_t mode = kModeArena;

    // Keeps allocator; with an arena takes a reference to it (arena mode), else general mode.
    void init(CSharedMemory* sharedMemory, IMemoryAllocator* generalAllocator);
    void clear();
    // Drops the arena reference, then clears.
    void release();
    // Zeroed memory from the arena while it serves, else from the general allocator (the first
    // arena request that does not fit switches the mode for good). owner tells where it came
    // from: the arena gains a reference for an arena object. Null when nothing can serve.
    void* allocateAligned(uint64_t size, uint64_t alignment, S_OBJECT_MEMORY_OWNER* owner);
    void* allocate(uint64_t size, S_OBJECT_MEMORY_OWNER* owner);
    // A T constructed (owner, args...) in memory aligned 16, with count 1; null when none is left.
    template <typename T, typename... Args> T* constructObject(Args&&... args) {
        S_OBJECT_MEMORY_OWNER owner;
        void* memory = allocateAligned(sizeof(T), 16, &owner);
        if (memory == nullptr)
            return nullptr;
        T* object = new (memory) T(owner, std::forward<Args>(args)...);
        object->addRef();
        return object;
    }
    // Arena: capacity - used; general: the allocator's total minus used size.
    uint64_t getFreeSize() const;
    // One zeroed part record owned by the arena (counted) or the allocator; null on failure.
    S_PART_RECORD* allocatePart();
    static void releasePart(S_PART_RECORD* part);
};

} // namespace vxgl::scl::prvt
