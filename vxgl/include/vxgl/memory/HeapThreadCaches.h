// Per-thread caches of freed blocks in front of a locked engine heap. A block freed on a thread
// rests in that thread's cache for the heap, and the next request of the same payload size on
// that thread takes it back without the heap's lock; the lock is taken only for misses, for a
// cache that is full, for the set-up operations and when a thread ends. Without this every call
// of every thread queues on the one lock, which is what limits a heap shared by several threads.
//
// Accounting: a cached block stays in use in the heap underneath, but the owner's statistics of
// what is in use leave it out: bytes in use, blocks in use and bytes by category count only the
// blocks callers hold, read while no block can move between a cache and a caller. Cached blocks
// carry the tag category ALLOC_CATEGORY_THREAD_CACHE while they rest, so category totals never
// see them. The owner's largest free size is read after every thread's cache has gone back
// (DrainedScope), so it is the largest request the heap can serve. The peak is the heap's own:
// it counts blocks that rested in caches at the time; resetting it gives the caches back first,
// so it starts again from what callers hold.
//
// Room: only blocks of up to 8 KiB of payload are cached. A thread's cache of a heap takes in
// blocks while it holds less than 1/128 of the heap's bytes (2 MiB at most) and less than 1/(16 n)
// of them with n caches of the heap attached, so the caches of many threads together rest about
// 1/16 of the heap at most (a cache filled before others attached keeps what it holds). A request the heap cannot serve as it stands
// takes every thread's cache back into the heap (see the hand-over note in the source), where the
// blocks merge with their free neighbours, and tries once more before it reports the failure:
// blocks resting in caches never make a request fail that the heap would serve without them.
// A request of a cached size that misses the caches takes a small free block of the heap in
// preference to carving a large one: with small frees resting in caches, plain first fit would
// carve such misses out of the large block freed last and scatter long-lived blocks over the
// ranges that large requests need whole.
//
// Lifetime: a thread's caches go back into their heaps when the thread ends. Re-initialising,
// freeing everything in or forgetting a heap's memory drops every thread's cache of it (its
// blocks belonged to the memory as it was), and so does destroying the owner.
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

// The lock the owner of a heap serialises its calls with.
class IHeapLock {
public:
    virtual void lockHeap() = 0;
    virtual void unlockHeap() = 0;

protected:
    ~IHeapLock() = default;
};

class CHeapThreadCaches {
public:
    // Caches nothing until the first reset that enables them.
    CHeapThreadCaches(CMemoryAllocator& heap, IHeapLock& lock);
    ~CHeapThreadCaches();
    CHeapThreadCaches(const CHeapThreadCaches&) = delete;
    CHeapThreadCaches& operator=(const CHeapThreadCaches&) = delete;

    // The heap's operations of the same names, through the calling thread's cache where it can
    // serve them and under the heap lock otherwise. Failures are reported as the heap reports
    // them, after one retry with every thread's cache given back.
    void* allocate(uint64_t size, const S_ALLOC_TAG& tag);
    void* allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag);
    void* reallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag);
    void* reallocateAligned(void* pointer, uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag);
    // Ignores what the heap's free ignores (null, addresses off its payload grid, blocks already
    // free) and blocks already resting in a cache.
    void free(void* pointer);

    // Runs change (which initialises, clears or forgets the heap's memory) under the heap lock and
    // drops every thread's cache of the heap. Caching resumes over the heap as change left it
    // when enable is true and the heap is initialised.
    template <class Change>
    void resetHeap(bool enable, Change&& change) {
        ExclusiveScope scope(*this);
        change();
        restartLocked(enable);
    }

private:
    class ExclusiveScope {
    public:
        explicit ExclusiveScope(CHeapThreadCaches& caches);
        ~ExclusiveScope();
        ExclusiveScope(const ExclusiveScope&) = delete;
        ExclusiveScope& operator=(const ExclusiveScope&) = delete;

    private:
        CHeapThreadCaches& m_caches;
    };

public:
    // Holds the heap lock, with the caches' membership fixed, for a statistics query; the totals
    // are what rests in the caches at that moment.
    class StatisticsScope {
    public:
        explicit StatisticsScope(CHeapThreadCaches& caches);
        ~StatisticsScope();
        StatisticsScope(const StatisticsScope&) = delete;
        StatisticsScope& operator=(const StatisticsScope&) = delete;

        int64_t cachedBytes() const { return m_bytes; }
        int64_t cachedBlocks() const { return m_blocks; }

    private:
        CHeapThreadCaches& m_caches;
        int64_t m_bytes = 0;
        int64_t m_blocks = 0;
    };

    // Holds the heap lock after every thread's cache has gone back into the heap, for a query
    // that must see resting blocks as free memory of the heap (its largest free size, a reset
    // of its peak).
    class DrainedScope {
    public:
        explicit DrainedScope(CHeapThreadCaches& caches);
        DrainedScope(const DrainedScope&) = delete;
        DrainedScope& operator=(const DrainedScope&) = delete;

    private:
        ExclusiveScope m_scope;
    };

    struct Cache;
    // Gives the calling thread's caches back to their heaps; nothing is cached on the thread
    // afterwards. Runs by itself when a thread ends.
    static void closeThread();

private:
    // The calling thread's cache of this heap, attached on first use; null when caching is off.
    Cache* currentCache();
    Cache* attach();
    // With the heap lock held: every block of the cache goes back to the heap.
    bool flushLocked(Cache* cache);
    // With the registry and heap locks held: every thread's cache goes back.
    void drainAllLocked();
    // attempt under the heap lock; on null once more after drainAllLocked.
    template <class Attempt>
    void* attemptLocked(Attempt&& attempt);
    // With the registry lock held.
    void unlinkLocked(Cache* cache);
    void restartLocked(bool enable);
    void updateBudgetLocked();

    void* allocateLocked(uint64_t size, const S_ALLOC_TAG& tag);
    void freeLocked(void* pointer, Cache* cache, uint32_t bin);

    CMemoryAllocator& m_heap;
    IHeapLock& m_lock;
    // 0 while nothing is cached; otherwise unique to this heap and this set-up of its memory.
    std::atomic<uint64_t> m_epoch{0};
    int32_t m_slot = -1;       // index of this heap in every thread's table of caches
    uint32_t m_shift = 0;      // log2 of the heap's alignment: a bin per payload size
    uint64_t m_alignment = 0;
    uint64_t m_largestCached = 0;
    // Bytes one thread's cache may hold; set under the registry lock as caches attach and go.
    std::atomic<uint64_t> m_budget{0};
    uint64_t m_cacheCount = 0; // attached caches, under the registry lock
    Cache* m_caches = nullptr; // attached caches, under the registry lock
};

} // namespace vxgl
