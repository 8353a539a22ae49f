// Per-thread caches of freed blocks in front of a locked engine heap; see the header for the
// accounting and the lifetime rules.
//
// Each thread keeps a table of caches indexed by the heap's slot (a heap takes a free slot when
// it is made; heaps beyond the table's size run uncached). A cache is a set of bins, one per
// payload size, each a list threaded through the first word of the resting blocks' payloads.
// The registry lock orders the attaching and dropping of caches, thread ends, drains and
// statistics against each other; it is always taken before a heap's lock.
//
// Hand-over: a cache's bins and counters change only while its own gate is held. The owning
// thread holds it for a few instructions around each push or pop and never waits for it: when
// the gate is shut it goes to the heap under the heap's lock instead. Another thread shuts it
// (with the registry and heap locks held) to give the resting blocks back or to count them; the
// owner never waits for the heap's lock with its gate shut, so that cannot deadlock.
#include "vxgl/memory/HeapThreadCaches.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "vxgl/memory/AllocCategory.h"

namespace vxgl {

namespace {

// Blocks of up to this payload are cached; larger ones always go to the heap.
constexpr uint64_t kLargestCachedPayload = 8192;
constexpr uint32_t kMaxBins = 512;
// A bin that reaches this many blocks gives half of them back at once. Few blocks per size
// leave a cache's bytes to many sizes: mixed requests find their size more often.
constexpr uint16_t kBinLimit = 16;
// One thread's cache of a heap holds at most this share of the heap's bytes, and never more
// than kMaxCacheBytes; all the threads' caches of a heap together at most kCachesShareDivisor
// of it, split evenly among the caches attached.
constexpr uint64_t kCacheShareDivisor = 128;
constexpr uint64_t kCachesShareDivisor = 16;
constexpr uint64_t kMaxCacheBytes = 2u << 20;
constexpr int32_t kHeapSlotCount = 64;
// A request of a cached size that no cache serves spares the heap's free blocks of this payload
// or more while one of the next kSparingCandidates fitting blocks is smaller. Without caches a
// freed small block is the first the heap reuses; with them, small frees rest in the caches, and
// first fit would carve the misses out of whatever large block was freed last (a frame's worth
// of pixels, say). Blocks of callers that live long then sit in the middle of the large free
// ranges, which a later request of that size no longer finds whole.
constexpr uint64_t kSparedFreeBlock = 16u << 10;
constexpr int kSparingCandidates = 64;
// A cache that belongs to no heap; no heap's epoch ever has this value.
constexpr uint64_t kDetached = ~uint64_t{0};

// The file word of a resting block's tag points here, which no caller's tag does: a second free
// of a cached block is recognised and ignored.
constinit const char kRestingMark = 0;
constexpr S_ALLOC_TAG kRestingTag{ALLOC_CATEGORY_THREAD_CACHE, 0, &kRestingMark};

constinit std::mutex g_registryLock;
constinit uint64_t g_slotsInUse = 0;
constinit uint64_t g_nextEpoch = 1;

} // namespace

struct CHeapThreadCaches::Cache {
    // Shut (1) while a thread works on the bins; see the hand-over note above.
    std::atomic<uint32_t> gate;
    std::atomic<uint64_t> epoch;
    // Under the registry lock: the heap attached to and the links of its list.
    CHeapThreadCaches* owner;
    Cache* previous;
    Cache* next;
    // Written with the gate shut; read for statistics.
    std::atomic<int64_t> bytes;
    std::atomic<int64_t> blocks;
    void* heads[kMaxBins];
    uint16_t counts[kMaxBins];
};

namespace {

struct ThreadCaches {
    CHeapThreadCaches::Cache* slots[kHeapSlotCount];
};

constinit thread_local ThreadCaches* t_caches = nullptr;
constinit thread_local bool t_closed = false;

// Its destructor gives the thread's caches back when the thread ends; touched once, when the
// thread's table is made.
struct ThreadCachesCloser {
    void arm() {}
    ~ThreadCachesCloser() { CHeapThreadCaches::closeThread(); }
};
thread_local ThreadCachesCloser t_closer;

// The heap's category totals read the category of every block in use under the heap lock, while
// a thread retags a block it holds without it: the category is stored atomically.
void retag(S_ALLOC_TAG& stored, const S_ALLOC_TAG& tag) {
    stored.line = tag.line;
    stored.file = tag.file;
    std::atomic_ref<int16_t>(stored.category).store(tag.category, std::memory_order_relaxed);
}

void addToCounter(std::atomic<int64_t>& counter, int64_t delta) {
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

// The owner's attempt: false when another thread has the gate shut.
bool tryShut(CHeapThreadCaches::Cache* cache) {
    return cache->gate.exchange(1, std::memory_order_acquire) == 0;
}

// Waits for the holder, who keeps the gate shut for a few instructions and never waits itself.
void shut(CHeapThreadCaches::Cache* cache) {
    while (cache->gate.exchange(1, std::memory_order_acquire) != 0) {
        while (cache->gate.load(std::memory_order_relaxed) != 0)
            __builtin_ia32_pause();
    }
}

void open(CHeapThreadCaches::Cache* cache) { cache->gate.store(0, std::memory_order_release); }

} // namespace

CHeapThreadCaches::CHeapThreadCaches(CMemoryAllocator& heap, IHeapLock& lock) : m_heap(heap), m_lock(lock) {
    std::lock_guard registry(g_registryLock);
    for (int32_t slot = 0; slot < kHeapSlotCount; ++slot) {
        if ((g_slotsInUse & (uint64_t{1} << slot)) == 0) {
            g_slotsInUse |= uint64_t{1} << slot;
            m_slot = slot;
            break;
        }
    }
}

CHeapThreadCaches::~CHeapThreadCaches() {
    std::lock_guard registry(g_registryLock);
    restartLocked(false);
    if (m_slot >= 0)
        g_slotsInUse &= ~(uint64_t{1} << m_slot);
}

CHeapThreadCaches::ExclusiveScope::ExclusiveScope(CHeapThreadCaches& caches) : m_caches(caches) {
    g_registryLock.lock();
    m_caches.m_lock.lockHeap();
}

CHeapThreadCaches::ExclusiveScope::~ExclusiveScope() {
    m_caches.m_lock.unlockHeap();
    g_registryLock.unlock();
}

// Every gate stays shut for the scope, so no block moves between a cache and its caller while
// the heap's figures are read: the totals and the figures describe the same moment.
CHeapThreadCaches::StatisticsScope::StatisticsScope(CHeapThreadCaches& caches) : m_caches(caches) {
    g_registryLock.lock();
    m_caches.m_lock.lockHeap();
    for (Cache* cache = m_caches.m_caches; cache != nullptr; cache = cache->next) {
        shut(cache);
        m_bytes += cache->bytes.load(std::memory_order_relaxed);
        m_blocks += cache->blocks.load(std::memory_order_relaxed);
    }
}

CHeapThreadCaches::StatisticsScope::~StatisticsScope() {
    for (Cache* cache = m_caches.m_caches; cache != nullptr; cache = cache->next)
        open(cache);
    m_caches.m_lock.unlockHeap();
    g_registryLock.unlock();
}

CHeapThreadCaches::DrainedScope::DrainedScope(CHeapThreadCaches& caches) : m_scope(caches) {
    caches.drainAllLocked();
}

void CHeapThreadCaches::drainAllLocked() {
    for (Cache* cache = m_caches; cache != nullptr; cache = cache->next) {
        shut(cache);
        flushLocked(cache);
        open(cache);
    }
}

void CHeapThreadCaches::restartLocked(bool enable) {
    // The resting blocks belong to the memory as it was: they are forgotten, not freed.
    while (Cache* cache = m_caches) {
        unlinkLocked(cache);
    }
    m_epoch.store(0, std::memory_order_relaxed);
    if (!enable || m_slot < 0 || !m_heap.isInitialised())
        return;
    m_alignment = m_heap.alignment();
    m_shift = 0;
    while ((uint64_t{1} << m_shift) < m_alignment)
        ++m_shift;
    m_largestCached = std::min<uint64_t>(kLargestCachedPayload, uint64_t{kMaxBins} << m_shift);
    m_cacheCount = 0;
    updateBudgetLocked();
    m_epoch.store(g_nextEpoch++, std::memory_order_release);
}

void CHeapThreadCaches::updateBudgetLocked() {
    const uint64_t total = m_heap.isInitialised() ? m_heap.getTotalSize() : 0;
    const uint64_t shared = total / kCachesShareDivisor / std::max<uint64_t>(m_cacheCount, 1);
    m_budget.store(std::min({kMaxCacheBytes, total / kCacheShareDivisor, shared}), std::memory_order_relaxed);
}

void CHeapThreadCaches::unlinkLocked(Cache* cache) {
    if (cache->previous != nullptr)
        cache->previous->next = cache->next;
    else
        m_caches = cache->next;
    if (cache->next != nullptr)
        cache->next->previous = cache->previous;
    cache->previous = cache->next = nullptr;
    cache->owner = nullptr;
    cache->epoch.store(kDetached, std::memory_order_relaxed);
    --m_cacheCount;
    updateBudgetLocked();
}

inline CHeapThreadCaches::Cache* CHeapThreadCaches::currentCache() {
    if (ThreadCaches* caches = t_caches; caches != nullptr && m_slot >= 0) {
        Cache* cache = caches->slots[m_slot];
        if (cache != nullptr &&
            cache->epoch.load(std::memory_order_relaxed) == m_epoch.load(std::memory_order_relaxed))
            return cache;
    }
    return attach();
}

CHeapThreadCaches::Cache* CHeapThreadCaches::attach() {
    if (m_epoch.load(std::memory_order_acquire) == 0 || m_slot < 0 || t_closed)
        return nullptr;
    ThreadCaches* caches = t_caches;
    if (caches == nullptr) {
        // From the system allocator: the heaps' own memory is for their callers.
        caches = static_cast<ThreadCaches*>(std::calloc(1, sizeof(ThreadCaches)));
        if (caches == nullptr)
            return nullptr;
        t_caches = caches;
        t_closer.arm();
    }
    Cache*& cache = caches->slots[m_slot];
    if (cache == nullptr) {
        void* memory = std::calloc(1, sizeof(Cache));
        if (memory == nullptr)
            return nullptr;
        cache = ::new (memory) Cache();
        cache->gate.store(0, std::memory_order_relaxed);
        cache->epoch.store(kDetached, std::memory_order_relaxed);
    }
    std::lock_guard registry(g_registryLock);
    const uint64_t epoch = m_epoch.load(std::memory_order_relaxed);
    if (epoch == 0)
        return nullptr;
    if (cache->owner != nullptr)
        cache->owner->unlinkLocked(cache);
    std::memset(cache->heads, 0, sizeof cache->heads);
    std::memset(cache->counts, 0, sizeof cache->counts);
    cache->bytes.store(0, std::memory_order_relaxed);
    cache->blocks.store(0, std::memory_order_relaxed);
    cache->owner = this;
    cache->previous = nullptr;
    cache->next = m_caches;
    if (m_caches != nullptr)
        m_caches->previous = cache;
    m_caches = cache;
    ++m_cacheCount;
    updateBudgetLocked();
    cache->epoch.store(epoch, std::memory_order_relaxed);
    return cache;
}

void CHeapThreadCaches::closeThread() {
    ThreadCaches* caches = t_caches;
    t_caches = nullptr;
    t_closed = true;
    if (caches == nullptr)
        return;
    {
        std::lock_guard registry(g_registryLock);
        for (Cache* cache : caches->slots) {
            if (cache == nullptr || cache->owner == nullptr)
                continue;
            CHeapThreadCaches* owner = cache->owner;
            owner->m_lock.lockHeap();
            shut(cache);
            owner->flushLocked(cache);
            open(cache);
            owner->m_lock.unlockHeap();
            owner->unlinkLocked(cache);
        }
    }
    for (Cache* cache : caches->slots)
        std::free(cache);
    std::free(caches);
}

bool CHeapThreadCaches::flushLocked(Cache* cache) {
    if (cache->blocks.load(std::memory_order_relaxed) == 0)
        return false;
    const uint32_t bins = uint32_t(m_largestCached >> m_shift);
    for (uint32_t bin = 0; bin < bins; ++bin) {
        void* block = cache->heads[bin];
        while (block != nullptr) {
            void* next = *static_cast<void**>(block);
            m_heap.free(block);
            block = next;
        }
        cache->heads[bin] = nullptr;
        cache->counts[bin] = 0;
    }
    cache->bytes.store(0, std::memory_order_relaxed);
    cache->blocks.store(0, std::memory_order_relaxed);
    return true;
}

void* CHeapThreadCaches::allocate(uint64_t size, const S_ALLOC_TAG& tag) {
    if (size <= m_largestCached) {
        if (Cache* cache = currentCache()) {
            const uint64_t rounded = size == 0 ? m_alignment : (size + m_alignment - 1) & ~(m_alignment - 1);
            const uint32_t bin = uint32_t(rounded >> m_shift) - 1;
            if (tryShut(cache)) {
                void* block = cache->heads[bin];
                if (block != nullptr) {
                    cache->heads[bin] = *static_cast<void**>(block);
                    --cache->counts[bin];
                    addToCounter(cache->bytes, -int64_t(rounded));
                    addToCounter(cache->blocks, -1);
                    retag(m_heap.headerOf(block)->tag, tag);
                }
                open(cache);
                if (block != nullptr)
                    return block;
            }
        }
    }
    return allocateLocked(size, tag);
}

// A request the heap cannot serve as it stands may fit once every thread's resting blocks are
// back and merged with their neighbours.
template <class Attempt>
void* CHeapThreadCaches::attemptLocked(Attempt&& attempt) {
    m_lock.lockHeap();
    void* block = attempt();
    m_lock.unlockHeap();
    if (block == nullptr && m_epoch.load(std::memory_order_relaxed) != 0) {
        DrainedScope drained(*this);
        block = attempt();
    }
    return block;
}

// The failure is reported after the lock is let go, so a callback may use the heaps itself.
void* CHeapThreadCaches::allocateLocked(uint64_t size, const S_ALLOC_TAG& tag) {
    const bool spare = size <= m_largestCached && m_epoch.load(std::memory_order_relaxed) != 0;
    void* block = attemptLocked([&] {
        return spare ? m_heap.tryAllocateSparing(size, tag, kSparedFreeBlock, kSparingCandidates)
                     : m_heap.tryAllocate(size, tag);
    });
    if (block == nullptr)
        m_heap.reportAllocateFailure(size, tag);
    return block;
}

void* CHeapThreadCaches::allocateAligned(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) {
    // What the heap's own alignment covers is a plain allocation, as in the heap itself.
    if (alignment <= m_alignment && m_epoch.load(std::memory_order_relaxed) != 0) {
        if (void* block = allocate(size, tag))
            return block;
        // allocate has told the callback of the plain failure; the aligned one follows.
        if (ICMemoryAllocatorCallBack* callback = getAllocatorFailureCallback())
            callback->onAllocateAlignedFailed(size, alignment, tag);
        return nullptr;
    }
    void* block = attemptLocked([&] { return m_heap.tryAllocateAligned(size, alignment, tag); });
    if (block == nullptr)
        m_heap.reportAllocateAlignedFailure(size, alignment, tag);
    return block;
}

void* CHeapThreadCaches::reallocate(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) {
    void* moved = attemptLocked([&] { return m_heap.tryReallocate(pointer, size, tag); });
    if (moved == nullptr)
        m_heap.reportReallocateFailure(pointer, size, tag);
    return moved;
}

void* CHeapThreadCaches::reallocateAligned(void* pointer, uint64_t size, uint64_t alignment,
                                           const S_ALLOC_TAG& tag) {
    void* moved = attemptLocked([&] { return m_heap.tryReallocateAligned(pointer, size, alignment, tag); });
    if (moved == nullptr)
        m_heap.reportReallocateAlignedFailure(pointer, size, alignment, tag);
    return moved;
}

void CHeapThreadCaches::free(void* pointer) {
    if (pointer == nullptr)
        return;
    Cache* cache = currentCache();
    if (cache == nullptr) {
        freeLocked(pointer, nullptr, 0);
        return;
    }
    // The same pointers the heap's free ignores are ignored here, before any header is read.
    const auto* address = static_cast<const uint8_t*>(pointer);
    if (address < m_heap.m_firstBlock + m_heap.m_headerSize || address >= m_heap.m_areaEnd ||
        (uint64_t(address - m_heap.m_firstBlock) & (m_alignment - 1)) != 0)
        return;
    CMemoryAllocator::BlockHeader* header = m_heap.headerOf(pointer);
    const int64_t payload = header->payload;
    if (payload >= 0 || header->tag.file == &kRestingMark)
        return;
    const uint64_t size = uint64_t(-payload);
    if (size > m_largestCached) {
        freeLocked(pointer, nullptr, 0);
        return;
    }
    const uint32_t bin = uint32_t(size >> m_shift) - 1;
    if (!tryShut(cache)) {
        freeLocked(pointer, nullptr, 0);
        return;
    }
    const int64_t bytes = cache->bytes.load(std::memory_order_relaxed);
    if (uint64_t(bytes) + size > m_budget.load(std::memory_order_relaxed) || cache->counts[bin] >= kBinLimit) {
        const bool binFull = cache->counts[bin] >= kBinLimit;
        open(cache);
        freeLocked(pointer, binFull ? cache : nullptr, bin);
        return;
    }
    retag(header->tag, kRestingTag);
    *static_cast<void**>(pointer) = cache->heads[bin];
    cache->heads[bin] = pointer;
    ++cache->counts[bin];
    cache->bytes.store(bytes + int64_t(size), std::memory_order_relaxed);
    addToCounter(cache->blocks, 1);
    open(cache);
}

void CHeapThreadCaches::freeLocked(void* pointer, Cache* cache, uint32_t bin) {
    m_lock.lockHeap();
    if (cache != nullptr) {
        shut(cache);
        // A full bin gives half of its blocks back with the one that overflowed it.
        const uint16_t keep = kBinLimit / 2;
        const uint64_t size = uint64_t(bin + 1) << m_shift;
        int64_t released = 0;
        while (cache->counts[bin] > keep) {
            void* block = cache->heads[bin];
            cache->heads[bin] = *static_cast<void**>(block);
            --cache->counts[bin];
            m_heap.free(block);
            ++released;
        }
        addToCounter(cache->bytes, -released * int64_t(size));
        addToCounter(cache->blocks, -released);
        open(cache);
    }
    m_heap.free(pointer);
    m_lock.unlockHeap();
}

} // namespace vxgl
