// Offset range allocation: hands out sub-ranges of a numbered space (the bytes of a large graphics
// buffer, say) without ever touching that space. The bookkeeping lives in a node pool taken from an
// ordinary heap.
//
// CRangeHeap manages one contiguous range; CRangeHeapSet lays several range heaps side by side and
// reports every allocation to the process-wide CRangeAllocationTracker. None of these take a lock;
// callers serialise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

struct VxglProbe;

namespace vxgl {

class IMemoryAllocator;
class CRangeHeapSet;

// One range of the managed space, free or in use. The ranges of a heap form a chain ordered by
// offset that covers the whole space without gaps; its top is a sentinel of size 0 sitting at the
// end of the space.
struct S_RANGE_NODE {
    uint32_t offset = 0;
    uint32_t size = 0;
    // The size the caller asked for; the range may be larger by the alignment slack. 0 when free.
    uint32_t requestedSize = 0;
    S_RANGE_NODE* higher = nullptr;
    S_RANGE_NODE* lower = nullptr;
    // Free-list links; only free ranges are in the list.
    S_RANGE_NODE* prevFree = nullptr;
    S_RANGE_NODE* nextFree = nullptr;
    // Link of the pool's list of returned nodes.
    S_RANGE_NODE* nextRecycled = nullptr;

    // The sentinel's size of 0 makes it count as in use, so it never merges with a free range.
    bool isInUse() const { return requestedSize != 0 || size == 0; }
};

// One contiguous range [base, base + size) with a fixed pool of nodes. Offsets handed out are
// absolute (the base is included). Alignments are powers of two; 0 counts as 1.
class CRangeHeap {
public:
    // Tag category of the node array's allocation.
    static constexpr int16_t kAllocCategory = 1;

    CRangeHeap() = default;
    virtual ~CRangeHeap();
    CRangeHeap(const CRangeHeap&) = delete;
    CRangeHeap& operator=(const CRangeHeap&) = delete;

    // Releases any previous node array, then takes nodeCount + 1 nodes (the extra one is the
    // sentinel) from heap and resets. Answers false, leaving the heap empty, when heap is null,
    // nodeCount is 0 or too large, base + size does not fit in 32 bits, or the array cannot be had.
    bool init(uint32_t base, uint32_t size, IMemoryAllocator* heap, uint32_t nodeCount);
    // Makes the whole range one free range again; every node handed out becomes invalid.
    void reset();
    // Gives the node array back to its heap and forgets everything.
    void release();

    // Takes size units from the top end of the first fitting free range, the start aligned down.
    // The answered range may be larger than size by the alignment slack. With no node left to
    // split with, a fitting range is handed out whole when its own start is aligned (ranges with a
    // misaligned start are passed over). Null when nothing fits.
    S_RANGE_NODE* allocateFromTop(uint32_t size, uint32_t alignment);
    // Takes exactly size units from the bottom of the first free range that can hold them aligned
    // and ending at or below limit. Needs two spare nodes for the split; null without them.
    S_RANGE_NODE* allocateFromBottom(uint32_t size, uint32_t alignment, uint32_t limit);
    // Returns a range answered by this heap and merges it with free neighbours. Answers false, and
    // changes nothing, for null, a node of another heap, the sentinel or a range that is not in use.
    bool free(S_RANGE_NODE* node);

    uint32_t getLargestFreeSize() const;
    // Sum of the sizes of the ranges in use, alignment slack included.
    uint32_t getUsedSize() const;
    uint32_t getTotalSize() const { return m_size; }
    uint32_t getBaseOffset() const { return m_base; }
    // Whether the node's offset lies in [base, base + size).
    bool contains(const S_RANGE_NODE* node) const;

    bool isInitialised() const { return m_nodes != nullptr; }
    // Diagnostics: the chain's top (the sentinel), the free-list head and the node pool's state.
    const S_RANGE_NODE* getTopNode() const { return m_top; }
    const S_RANGE_NODE* getFreeListHead() const { return m_freeHead; }
    uint32_t getHandedOutNodeCount() const { return m_handedOut; }
    uint32_t getNodeCapacity() const { return m_capacity; }

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    S_RANGE_NODE* takeNode();
    void recycleNode(S_RANGE_NODE* node);
    bool isOwnNode(const S_RANGE_NODE* node) const;
    void unlinkFree(S_RANGE_NODE* node);
    void pushFreeHead(S_RANGE_NODE* node);
    void insertFreeAfter(S_RANGE_NODE* position, S_RANGE_NODE* node);
    void insertFreeBefore(S_RANGE_NODE* position, S_RANGE_NODE* node);

    uint32_t m_base = 0;
    uint32_t m_size = 0;
    uint32_t m_handedOut = 0;
    uint32_t m_capacity = 0;
    S_RANGE_NODE* m_nodes = nullptr;
    S_RANGE_NODE* m_top = nullptr;
    S_RANGE_NODE* m_freeHead = nullptr;
    S_RANGE_NODE* m_recycledHead = nullptr;
    IMemoryAllocator* m_heap = nullptr;
};

// One record of a range heap set's description. The first record's count gives the number of
// range heaps (and of records); each record gives its range heap's size and node count.
struct S_RANGE_HEAP_DESC {
    uint32_t count = 0;
    uint32_t size = 0;
    uint32_t nodeCount = 0;
};

// Several range heaps laid side by side from offset 0. Allocation always goes through range heap 0;
// freeing finds the range heap that holds the offset.
class CRangeHeapSet {
public:
    // Marks an initialised set; users holding either a set or a single heap tell them apart by it.
    static constexpr uint32_t kMagic = 0xABCD;
    // Tag category of the range heap array's allocation.
    static constexpr int16_t kAllocCategory = 1;

    CRangeHeapSet() = default;
    ~CRangeHeapSet();
    CRangeHeapSet(const CRangeHeapSet&) = delete;
    CRangeHeapSet& operator=(const CRangeHeapSet&) = delete;

    // Releases any previous state, then builds one range heap per record, each starting where the
    // previous one ends. Answers false, leaving the set invalid, when heap is null, the description
    // is empty or holds fewer records than its count, the count or a node count is 0, the sizes
    // together do not fit in 32 bits, or memory cannot be had.
    bool init(IMemoryAllocator* heap, void* userData, std::span<const S_RANGE_HEAP_DESC> desc);
    bool isValid() const { return m_magic == kMagic; }
    void release();

    // Both record a successful allocation with the tracker. A failed allocateFromTop signals the
    // debugger when the tracker's break-on-failure flag is set.
    S_RANGE_NODE* allocateFromTop(uint32_t size, uint32_t alignment);
    S_RANGE_NODE* allocateFromBottom(uint32_t size, uint32_t alignment, uint32_t limit);
    // Frees the node in the first range heap containing its offset (range heap 0 when none does)
    // and drops the tracker's record. Answers whether the range heap accepted it.
    bool free(S_RANGE_NODE* node);

    // Queries on range heap 0; 0 for an uninitialised set.
    uint32_t getLargestFreeSize() const;
    uint32_t getUsedSize() const;
    uint32_t getTotalSize() const;
    // Base offset of the range heap with that index; 0 when there is none.
    uint32_t getBaseOffset(uint32_t index) const;

    uint32_t getHeapCount() const { return m_heapCount; }
    // A range heap by index (null when there is none), for callers that allocate from a range heap
    // other than the first and give the range back through free().
    CRangeHeap* getHeap(uint32_t index);
    const CRangeHeap* getHeap(uint32_t index) const;
    void* getUserData() const { return m_userData; }

private:
    uint32_t m_magic = 0;
    uint32_t m_heapCount = 0;
    CRangeHeap* m_heaps = nullptr;
    IMemoryAllocator* m_heap = nullptr;
    void* m_userData = nullptr;
};

// What the tracker keeps for one allocation.
struct S_RANGE_ALLOCATION_RECORD {
    uint32_t sequence = 0;
    const CRangeHeapSet* set = nullptr;
};

// Process-wide watch over range heap set allocations: numbers every allocation, keeps a record of
// the live ones while recording is on, and signals the debugger on chosen sequence numbers or on a
// failed allocation. Also the place where the "main" and "local" sets are configured by name.
class CRangeAllocationTracker {
public:
    static constexpr size_t kDebugTableSize = 16;
    static constexpr const char* kMainSetName = "main";
    static constexpr const char* kLocalSetName = "local";

    static CRangeAllocationTracker& instance();

    // Start-up has nothing to do; shut-down frees the records.
    void startup() {}
    void shutdown();

    // Sequence numbers start at 1, so 0 never names an allocation. Does nothing while recording
    // is off.
    void recordAllocation(const S_RANGE_NODE* node, const CRangeHeapSet* set);
    void removeAllocation(const S_RANGE_NODE* node);
    // Drops every record of a set, for a set that is released with ranges still handed out.
    void removeAllocationsOf(const CRangeHeapSet* set);
    const S_RANGE_ALLOCATION_RECORD* findRecord(const S_RANGE_NODE* node) const;
    size_t getRecordCount() const { return m_records.size(); }
    uint32_t getSequenceCounter() const { return m_sequence; }

    void setRecording(bool enabled) { m_record = enabled; }
    bool isRecording() const { return m_record; }
    void setBreakOnFailure(bool enabled) { m_breakOnFailure = enabled; }
    bool isBreakOnFailure() const { return m_breakOnFailure; }

    // While the table is enabled, recording a sequence number held in it signals the debugger.
    // Entries of 0 are unused.
    void setDebugTableEnabled(bool enabled) { m_debugTableEnabled = enabled; }
    bool isDebugTableEnabled() const { return m_debugTableEnabled; }

    // Tells the debugger the state of the heap an allocation failed in, then signals it.
    void reportAllocationFailure(uint32_t largestFree, uint32_t used, uint32_t total);

    // Names a set "main" or "local" (null clears the name); answers false for any other name.
    bool configureSet(const char* name, CRangeHeapSet* set);
    CRangeHeapSet* getSet(const char* name) const;

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    CRangeAllocationTracker() = default;

    std::unordered_map<const S_RANGE_NODE*, S_RANGE_ALLOCATION_RECORD> m_records;
    uint32_t m_sequence = 0;
    bool m_record = true;
    bool m_breakOnFailure = false;
    std::array<uint32_t, kDebugTableSize> m_debugTable{};
    bool m_debugTableEnabled = false;
    CRangeHeapSet* m_mainSet = nullptr;
    CRangeHeapSet* m_localSet = nullptr;
};

} // namespace vxgl
