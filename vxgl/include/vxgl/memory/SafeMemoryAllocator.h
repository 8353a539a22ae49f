// Locking wrappers around CMemoryAllocator. The engine system embeds a CSafeMemoryAllocator that
// serialises on the system's allocator lock; a CExclusiveSafeMemoryAllocator serialises on a
// critical section of its own, for a library that wants its allocations kept apart from the
// engine heap's lock. Both keep per-thread caches of freed blocks in front of the lock
// (CHeapThreadCaches), so threads allocating at once rarely meet on it.
#pragma once

#include "vxgl/memory/HeapThreadCaches.h"
#include "vxgl/memory/MemoryAllocator.h"

#include "platform/threads/Threads.h"

namespace vxgl {

class CDX11CriticalSection;

// Every call except isThreadSafe and getBaseAllocator holds the lock while it forwards to the
// embedded allocator, apart from allocations and frees the calling thread's cache serves. The
// statistics leave out blocks resting in caches (see CHeapThreadCaches). The lock belongs to the
// owner (the engine system passes its allocator lock) and must outlive every call; a null lock
// means calls are not serialised.
class CSafeMemoryAllocator : public IMemoryAllocator {
public:
    explicit CSafeMemoryAllocator(platform::CRITICAL_SECTION* lock);
    // Takes no lock: the owner destroys the allocator after its last use, possibly after the
    // lock itself is gone. The threads' caches of the heap are dropped.
    ~CSafeMemoryAllocator() override = default;
    CSafeMemoryAllocator(const CSafeMemoryAllocator&) = delete;
    CSafeMemoryAllocator& operator=(const CSafeMemoryAllocator&) = delete;

    uint64_t getLargestFreeSize() override;
    uint64_t getUsedSizeOfCategory(int16_t category) override;
    uint64_t getUsedSize() override;
    uint64_t getTotalSize() override;
    void* allocate(uint64_t size, const S_ALLOC_TAG& tag) override;
    void* allocateZero(uint64_t size, const S_ALLOC_TAG& tag) override;
    void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) override;
    void* allocateAlignedZero(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) override;
    void* reallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) override;
    void* reallocateAligned(void* pointer, uint64_t size, uint64_t alignment,
                            const S_ALLOC_TAG& tag) override;
    void free(void* pointer) override;
    int64_t getUsedBlockCount() override;
    int64_t getPeakUsedSize() override;
    int64_t resetPeakUsedSize() override;
    uint64_t getBlockSize(const void* pointer) override;
    bool isThreadSafe() override { return true; }
    const S_ALLOC_TAG* getAllocTag(const void* pointer) override;
    IMemoryAllocator* getBaseAllocator() override { return &m_allocator; }

    // CMemoryAllocator's set-up operations, each under the lock.
    void init(void* memory, uint64_t size, int alignmentExponent, int granularityExponent, int classCount);
    void freeAll();
    void makeUninitialised();

    platform::CRITICAL_SECTION* getLock() const { return m_lock; }

private:
    class Scope;
    class Lock final : public IHeapLock {
    public:
        explicit Lock(platform::CRITICAL_SECTION* section) : m_section(section) {}
        void lockHeap() override;
        void unlockHeap() override;

    private:
        platform::CRITICAL_SECTION* m_section;
    };

    platform::CRITICAL_SECTION* m_lock;
    CMemoryAllocator m_allocator;
    Lock m_heapLock{m_lock};
    CHeapThreadCaches m_caches{m_allocator, m_heapLock};
};

// Serialises on the given critical section, which it holds a reference to: construction adds one,
// destruction releases it, so the section goes when its last holder does.
class CExclusiveSafeMemoryAllocator : public CSafeMemoryAllocator {
public:
    explicit CExclusiveSafeMemoryAllocator(CDX11CriticalSection* section);
    ~CExclusiveSafeMemoryAllocator() override;

    CDX11CriticalSection* getCriticalSection() const { return m_section; }

private:
    CDX11CriticalSection* m_section;
};

} // namespace vxgl
