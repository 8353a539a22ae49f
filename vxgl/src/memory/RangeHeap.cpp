// Offset range heaps, range heap sets and the allocation tracker that watches the sets.
#include "vxgl/memory/RangeHeap.h"

#include "vxgl/memory/MemoryAllocator.h"

#include <platform/system/Debug.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace vxgl {

namespace {

// Hands out offset ranges from a 32-bit space, with the bookkeeping in separately allocated nodes.
// A CRangeHeap links its ranges twice: lower/higher join neighbours in offset order, and
// nextFree/prevFree join the free ranges, so searches walk the free list and free() merges through
// the neighbours. CRangeHeapSet lays heaps end to end, allocates from the first and routes a freed
// node to the heap whose offsets hold it. The set passes its successful allocations and frees to
// one shared CRangeAllocationTracker, which keys its records by node address.
constexpr uint32_t kMaxOffset = std::numeric_limits<uint32_t>::max();

// 0 means "no alignment"; anything else must be a power of two.
bool normaliseAlignment(uint32_t& alignment) {
    if (alignment == 0) {
        alignment = 1;
    }
    // A power of two has a single bit set, so masking with value - 1 leaves 0: 64 & 63 is 0, while
    // 48 & 47 is 32 and is refused.
    return (alignment & (alignment - 1)) == 0;
}

uint32_t alignDown(uint32_t value, uint32_t alignment) {
    return value & ~(alignment - 1);
}

// Works in 64 bits because rounding up an offset near the 32-bit limit could pass it; 100 with
// alignment 64 gives 128.
uint64_t alignRangeUp(uint64_t value, uint32_t alignment) {
    return (value + alignment - 1) & ~(static_cast<uint64_t>(alignment) - 1);
}

template <typename T> bool isAlignedFor(const void* pointer) {
    return reinterpret_cast<uintptr_t>(pointer) % alignof(T) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CRangeHeap

CRangeHeap::~CRangeHeap() {
    release();
}

// Builds the node pool for the offsets from base up to base + size. The members are set only after
// the memory is obtained and found aligned, so a refused call leaves an empty heap.
bool CRangeHeap::init(uint32_t base, uint32_t size, IMemoryAllocator* heap, uint32_t nodeCount) {
    release();
    // The sentinel sits at base + size, so that offset must exist; the pool needs a node for the
    // sentinel and at least one for the free range.
    if (heap == nullptr || nodeCount == 0 || nodeCount == kMaxOffset ||
        static_cast<uint64_t>(base) + size > kMaxOffset) {
        return false;
    }
    const uint32_t capacity = nodeCount + 1;
    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    void* memory = heap->allocate(static_cast<uint64_t>(capacity) * sizeof(S_RANGE_NODE), tag);
    if (memory == nullptr) {
        return false;
    }
    if (!isAlignedFor<S_RANGE_NODE>(memory)) {
        heap->free(memory);
        return false;
    }
    m_base = base;
    m_size = size;
    m_heap = heap;
    m_capacity = capacity;
    // Nodes are constructed when first handed out, so a large pool costs nothing up front.
    m_nodes = static_cast<S_RANGE_NODE*>(memory);
    reset();
    return true;
}

// Forgets the ranges, including those in use, by rebuilding the first two nodes: the sentinel at
// the end and one free range below it. Setting m_handedOut to 2 makes free() refuse pointers to
// later nodes until those are handed out again.
void CRangeHeap::reset() {
    if (m_nodes == nullptr) {
        return;
    }
    S_RANGE_NODE* top = new (&m_nodes[0]) S_RANGE_NODE{};
    S_RANGE_NODE* whole = new (&m_nodes[1]) S_RANGE_NODE{};
    top->offset = m_base + m_size;
    top->lower = whole;
    whole->offset = m_base;
    whole->size = m_size;
    whole->higher = top;
    m_top = top;
    m_freeHead = whole;
    m_recycledHead = nullptr;
    m_handedOut = 2;
}

// Clears the pointers after freeing the pool, so a second call finds nothing to free. Node
// pointers held by callers die with the pool.
void CRangeHeap::release() {
    if (m_nodes != nullptr && m_heap != nullptr) {
        m_heap->free(m_nodes);
    }
    m_base = 0;
    m_size = 0;
    m_handedOut = 0;
    m_capacity = 0;
    m_nodes = nullptr;
    m_top = nullptr;
    m_freeHead = nullptr;
    m_recycledHead = nullptr;
    m_heap = nullptr;
}

// Takes the first free range in list order that fits and carves the request from its upper end.
// Alignment padding stays inside the answered range: from a free range 0 to 1000, size 100 with
// alignment 64 gives offset 896, size 104 and requestedSize 100.
S_RANGE_NODE* CRangeHeap::allocateFromTop(uint32_t size, uint32_t alignment) {
    // A requested size of 0 would make the answered range look free.
    if (m_nodes == nullptr || size == 0 || !normaliseAlignment(alignment)) {
        return nullptr;
    }
    for (S_RANGE_NODE* range = m_freeHead; range != nullptr; range = range->nextFree) {
        if (range->size < size) {
            continue;
        }
        // The neighbour above starts where this range ends; the sentinel provides one even for the
        // topmost range. The size test above keeps end - size from wrapping.
        const uint32_t end = range->higher->offset;
        const uint32_t start = alignDown(end - size, alignment);
        const uint32_t need = end - start;
        // Aligning down may move the start below the range: with offset 100, end 200, size 90 and
        // alignment 64, the start is 64 and need is 136, more than the 100 available.
        if (range->size < need) {
            continue;
        }
        S_RANGE_NODE* taken = range->size > need ? takeNode() : nullptr;
        if (range->size > need && taken == nullptr && (range->offset & (alignment - 1)) != 0) {
            // The aligned start lies above the range's own start, so the range must be split.
            // Without a node to split with the whole range is handed out, but only when its own
            // start keeps the alignment; a misaligned start would be a wrong answer, so look on.
            continue;
        }
        if (taken != nullptr) {
            taken->offset = start;
            taken->size = need;
            taken->requestedSize = size;
            taken->higher = range->higher;
            taken->lower = range;
            range->higher->lower = taken;
            range->higher = taken;
            range->size -= need;
            return taken;
        }
        // Reached on an exact fit, or when no node was left to split with. In the second case size
        // keeps the whole range while requestedSize holds the smaller request, so free() gives
        // back the full extent.
        unlinkFree(range);
        range->requestedSize = size;
        return range;
    }
    return nullptr;
}

// Takes the first free range in list order that can hold the request at an aligned start and end
// it at or below limit, which is on the same scale as the node offsets. Space left on either side
// stays free: a range from 100 to 1100 with size 50, alignment 64 and limit 300 gives start 128,
// gap 28 and tail 922.
S_RANGE_NODE* CRangeHeap::allocateFromBottom(uint32_t size, uint32_t alignment, uint32_t limit) {
    if (m_nodes == nullptr || size == 0 || !normaliseAlignment(alignment) || limit < size) {
        return nullptr;
    }
    // The highest start that keeps the range below the limit; any aligned start from a range's
    // offset up to this one will do.
    const uint32_t highestStart = alignDown(limit - size, alignment);
    S_RANGE_NODE* range = m_freeHead;
    uint64_t alignedStart = 0;
    for (; range != nullptr; range = range->nextFree) {
        // Once highestStart is at or above the range's offset, the rounded-up start cannot pass
        // it, because highestStart is itself aligned. In the example above highestStart is 192 and
        // the start is 128.
        if (highestStart < range->offset || range->size < size) {
            continue;
        }
        alignedStart = alignRangeUp(range->offset, alignment);
        if (range->size >= (alignedStart - range->offset) + size) {
            break;
        }
    }
    if (range == nullptr) {
        return nullptr;
    }
    // Both nodes are taken before any link changes, so running short leaves the ranges as they
    // were. A node not needed for a gap or a tail is recycled below.
    S_RANGE_NODE* below = takeNode();
    if (below == nullptr) {
        return nullptr;
    }
    S_RANGE_NODE* above = takeNode();
    if (above == nullptr) {
        recycleNode(below);
        return nullptr;
    }
    // alignedStart <= highestStart, so it fits in 32 bits.
    const uint32_t start = static_cast<uint32_t>(alignedStart);
    const uint32_t gap = start - range->offset;
    const uint32_t tail = range->size - gap - size;

    if (gap > 0) {
        S_RANGE_NODE* lower = range->lower;
        if (lower != nullptr && !lower->isInUse()) {
            lower->size += gap;
            recycleNode(below);
        } else {
            below->offset = range->offset;
            below->size = gap;
            below->lower = lower;
            below->higher = range;
            if (lower != nullptr) {
                lower->higher = below;
            }
            range->lower = below;
            // Placed beside range in the free list, so that the leftovers take over its position
            // once range is unlinked.
            insertFreeAfter(range, below);
        }
    } else {
        recycleNode(below);
    }

    if (tail > 0) {
        S_RANGE_NODE* higher = range->higher;
        if (higher == nullptr || higher->isInUse()) {
            above->offset = start + size;
            above->size = tail;
            above->higher = higher;
            above->lower = range;
            if (higher != nullptr) {
                higher->lower = above;
            }
            range->higher = above;
            insertFreeBefore(range, above);
        } else {
            higher->offset -= tail;
            higher->size += tail;
            recycleNode(above);
        }
    } else {
        recycleNode(above);
    }

    // Unlinking waits until here because the inserts above use range as their position. Its offset
    // and size are overwritten last, since the gap and tail were worked out from the old values.
    unlinkFree(range);
    range->offset = start;
    range->size = size;
    range->requestedSize = size;
    return range;
}

// Gives the range back and merges it with free neighbours at once, so that free space does not
// stay split. False means the node was refused and nothing changed.
bool CRangeHeap::free(S_RANGE_NODE* node) {
    // Only a range in use has a requested size; the sentinel, free ranges and recycled nodes have
    // none.
    if (!isOwnNode(node) || node->requestedSize == 0) {
        return false;
    }
    node->requestedSize = 0;
    S_RANGE_NODE* higher = node->higher;
    S_RANGE_NODE* lower = node->lower;
    const bool higherFree = higher != nullptr && !higher->isInUse();
    const bool lowerFree = lower != nullptr && !lower->isInUse();

    if (higherFree && lowerFree) {
        // Three ranges become one in the higher node, which keeps its place in the free list. Free
        // ranges 0 to 100 and 150 to 400 around a freed 100 to 150 give offset 0 and size 400.
        higher->offset = lower->offset;
        higher->size += lower->size + node->size;
        higher->lower = lower->lower;
        if (lower->lower != nullptr) {
            lower->lower->higher = higher;
        }
        // Must come before recycling, which clears the free-list links that unlinkFree() follows.
        unlinkFree(lower);
        recycleNode(node);
        recycleNode(lower);
    } else if (higherFree) {
        higher->offset = node->offset;
        higher->size += node->size;
        higher->lower = lower;
        if (lower != nullptr) {
            lower->higher = higher;
        }
        recycleNode(node);
    } else if (lowerFree) {
        lower->size += node->size;
        lower->higher = higher;
        if (higher != nullptr) {
            higher->lower = lower;
        }
        recycleNode(node);
    } else {
        // With no free neighbour the range goes to the front of the list, so the next search tries
        // it first.
        pushFreeHead(node);
    }
    return true;
}

uint32_t CRangeHeap::getLargestFreeSize() const {
    uint32_t largest = 0;
    for (const S_RANGE_NODE* range = m_freeHead; range != nullptr; range = range->nextFree) {
        if (range->size > largest) {
            largest = range->size;
        }
    }
    return largest;
}

// Walks the ranges from the top down and adds their full sizes, padding included, so the sum may
// exceed what callers asked for.
uint32_t CRangeHeap::getUsedSize() const {
    uint32_t used = 0;
    for (const S_RANGE_NODE* range = m_top; range != nullptr; range = range->lower) {
        if (range->isInUse()) {
            used += range->size;
        }
    }
    return used;
}

// Looks at the start offset only. The end is excluded, which keeps out the sentinel at m_base +
// m_size, and the lower bound is tested first so that the subtraction cannot wrap.
bool CRangeHeap::contains(const S_RANGE_NODE* node) const {
    return node != nullptr && node->offset >= m_base && node->offset - m_base < m_size;
}

// Uses up untouched pool slots before recycled nodes, and answers null when both have run out.
S_RANGE_NODE* CRangeHeap::takeNode() {
    S_RANGE_NODE* node = nullptr;
    if (m_handedOut < m_capacity) {
        node = new (&m_nodes[m_handedOut]) S_RANGE_NODE{};
        ++m_handedOut;
    } else if (m_recycledHead != nullptr) {
        node = m_recycledHead;
        m_recycledHead = node->nextRecycled;
        *node = S_RANGE_NODE{};
    }
    return node;
}

void CRangeHeap::recycleNode(S_RANGE_NODE* node) {
    // Cleared so that a stale pointer to it is refused by free().
    *node = S_RANGE_NODE{};
    node->nextRecycled = m_recycledHead;
    m_recycledHead = node;
}

// Compares addresses without reading the node. The remainder test rejects a pointer into the
// middle of a node, and the bound is m_handedOut because slots beyond it are not in use.
bool CRangeHeap::isOwnNode(const S_RANGE_NODE* node) const {
    if (node == nullptr || m_nodes == nullptr) {
        return false;
    }
    const uintptr_t first = reinterpret_cast<uintptr_t>(m_nodes);
    const uintptr_t address = reinterpret_cast<uintptr_t>(node);
    if (address < first) {
        return false;
    }
    const uintptr_t distance = address - first;
    return distance % sizeof(S_RANGE_NODE) == 0 && distance / sizeof(S_RANGE_NODE) < m_handedOut;
}

void CRangeHeap::unlinkFree(S_RANGE_NODE* node) {
    if (node->prevFree != nullptr) {
        node->prevFree->nextFree = node->nextFree;
    } else {
        m_freeHead = node->nextFree;
    }
    if (node->nextFree != nullptr) {
        node->nextFree->prevFree = node->prevFree;
    }
    node->prevFree = nullptr;
    node->nextFree = nullptr;
}

void CRangeHeap::pushFreeHead(S_RANGE_NODE* node) {
    node->prevFree = nullptr;
    node->nextFree = m_freeHead;
    if (m_freeHead != nullptr) {
        m_freeHead->prevFree = node;
    }
    m_freeHead = node;
}

void CRangeHeap::insertFreeAfter(S_RANGE_NODE* position, S_RANGE_NODE* node) {
    node->prevFree = position;
    node->nextFree = position->nextFree;
    if (position->nextFree != nullptr) {
        position->nextFree->prevFree = node;
    }
    position->nextFree = node;
}

void CRangeHeap::insertFreeBefore(S_RANGE_NODE* position, S_RANGE_NODE* node) {
    node->nextFree = position;
    node->prevFree = position->prevFree;
    if (position->prevFree != nullptr) {
        position->prevFree->nextFree = node;
    } else {
        m_freeHead = node;
    }
    position->prevFree = node;
}

// ---------------------------------------------------------------------------------------------
// CRangeHeapSet

CRangeHeapSet::~CRangeHeapSet() {
    release();
}

// Builds desc[0].count heaps end to end from offset 0: sizes 4096 and 1024 give bases 0 and 4096.
// The count is read from the first record only.
bool CRangeHeapSet::init(IMemoryAllocator* heap, void* userData, std::span<const S_RANGE_HEAP_DESC> desc) {
    release();
    if (heap == nullptr || desc.empty()) {
        return false;
    }
    const uint32_t count = desc[0].count;
    if (count == 0 || count > desc.size()) {
        return false;
    }
    // Check every record before anything is allocated, so a bad description leaves no trace.
    uint64_t end = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (desc[i].nodeCount == 0 || desc[i].nodeCount == kMaxOffset) {
            return false;
        }
        // Summed in 64 bits so that an overflow is seen rather than wrapped; the 32-bit base below
        // can then add up the same sizes.
        end += desc[i].size;
        if (end > kMaxOffset) {
            return false;
        }
    }

    S_ALLOC_TAG tag;
    tag.category = kAllocCategory;
    void* memory = heap->allocate(static_cast<uint64_t>(count) * sizeof(CRangeHeap), tag);
    if (memory == nullptr) {
        return false;
    }
    if (!isAlignedFor<CRangeHeap>(memory)) {
        heap->free(memory);
        return false;
    }
    m_heaps = static_cast<CRangeHeap*>(memory);
    // The heaps are constructed before any of them is initialised, because release() destroys
    // m_heapCount heaps and runs when an init() fails part of the way through.
    for (uint32_t i = 0; i < count; ++i) {
        new (&m_heaps[i]) CRangeHeap();
    }
    m_heapCount = count;
    m_heap = heap;
    m_userData = userData;

    uint32_t base = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!m_heaps[i].init(base, desc[i].size, heap, desc[i].nodeCount)) {
            release();
            return false;
        }
        base += desc[i].size;
    }
    m_magic = kMagic;
    return true;
}

void CRangeHeapSet::release() {
    if (m_heaps != nullptr) {
        // Ranges still handed out die with the set; their records must not outlive the nodes.
        CRangeAllocationTracker::instance().removeAllocationsOf(this);
        // The heaps give back their node pools before the array holding them is freed, so the
        // allocator must outlive the set's contents.
        for (uint32_t i = 0; i < m_heapCount; ++i) {
            m_heaps[i].~CRangeHeap();
        }
        m_heap->free(m_heaps);
    }
    m_magic = 0;
    m_heapCount = 0;
    m_heaps = nullptr;
    m_heap = nullptr;
    m_userData = nullptr;
}

// Serves from the first heap only; the others are reached through getHeap(). A failure is reported
// only while the tracker's break on failure is on, and null is answered either way.
S_RANGE_NODE* CRangeHeapSet::allocateFromTop(uint32_t size, uint32_t alignment) {
    if (m_heapCount == 0) {
        return nullptr;
    }
    CRangeAllocationTracker& tracker = CRangeAllocationTracker::instance();
    S_RANGE_NODE* node = m_heaps[0].allocateFromTop(size, alignment);
    if (node != nullptr) {
        tracker.recordAllocation(node, this);
    } else if (tracker.isBreakOnFailure()) {
        tracker.reportAllocationFailure(m_heaps[0].getLargestFreeSize(), m_heaps[0].getUsedSize(),
                                        m_heaps[0].getTotalSize());
    }
    return node;
}

S_RANGE_NODE* CRangeHeapSet::allocateFromBottom(uint32_t size, uint32_t alignment, uint32_t limit) {
    if (m_heapCount == 0) {
        return nullptr;
    }
    S_RANGE_NODE* node = m_heaps[0].allocateFromBottom(size, alignment, limit);
    if (node != nullptr) {
        CRangeAllocationTracker::instance().recordAllocation(node, this);
    }
    return node;
}

bool CRangeHeapSet::free(S_RANGE_NODE* node) {
    if (m_heapCount == 0 || node == nullptr) {
        return false;
    }
    // A node outside the offsets of the heaps falls to the first heap, whose own checks then
    // decide.
    CRangeHeap* owner = &m_heaps[0];
    for (uint32_t i = 0; i < m_heapCount; ++i) {
        if (m_heaps[i].contains(node)) {
            owner = &m_heaps[i];
            break;
        }
    }
    if (!owner->free(node)) {
        return false;
    }
    CRangeAllocationTracker::instance().removeAllocation(node);
    return true;
}

uint32_t CRangeHeapSet::getLargestFreeSize() const {
    return m_heapCount == 0 ? 0 : m_heaps[0].getLargestFreeSize();
}

uint32_t CRangeHeapSet::getUsedSize() const {
    return m_heapCount == 0 ? 0 : m_heaps[0].getUsedSize();
}

uint32_t CRangeHeapSet::getTotalSize() const {
    return m_heapCount == 0 ? 0 : m_heaps[0].getTotalSize();
}

uint32_t CRangeHeapSet::getBaseOffset(uint32_t index) const {
    return index < m_heapCount ? m_heaps[index].getBaseOffset() : 0;
}

CRangeHeap* CRangeHeapSet::getHeap(uint32_t index) {
    return index < m_heapCount ? &m_heaps[index] : nullptr;
}

const CRangeHeap* CRangeHeapSet::getHeap(uint32_t index) const {
    return index < m_heapCount ? &m_heaps[index] : nullptr;
}

// ---------------------------------------------------------------------------------------------
// CRangeAllocationTracker

CRangeAllocationTracker& CRangeAllocationTracker::instance() {
    // Never destroyed: a set with static storage may be released at exit after a tracker with
    // static storage would already be gone. The records are freed by shutdown().
    static CRangeAllocationTracker* tracker = new CRangeAllocationTracker();
    return *tracker;
}

void CRangeAllocationTracker::shutdown() {
    // Swapping with an empty map gives the buckets back too, which clear() would keep.
    std::unordered_map<const S_RANGE_NODE*, S_RANGE_ALLOCATION_RECORD>().swap(m_records);
}

// Numbers the allocation and stores it under its node, replacing an older record for the same
// address. With recording off the sequence stands still too.
void CRangeAllocationTracker::recordAllocation(const S_RANGE_NODE* node, const CRangeHeapSet* set) {
    if (!m_record || node == nullptr) {
        return;
    }
    ++m_sequence;
    if (m_sequence == 0) {
        // 0 marks unused debug-table entries, so the counter skips it when it wraps.
        m_sequence = 1;
    }
    m_records[node] = S_RANGE_ALLOCATION_RECORD{m_sequence, set};
    if (m_debugTableEnabled) {
        for (uint32_t watched : m_debugTable) {
            if (watched != 0 && watched == m_sequence) {
                platform::DebugBreak();
                break;
            }
        }
    }
}

void CRangeAllocationTracker::removeAllocation(const S_RANGE_NODE* node) {
    m_records.erase(node);
}

void CRangeAllocationTracker::removeAllocationsOf(const CRangeHeapSet* set) {
    for (auto it = m_records.begin(); it != m_records.end();) {
        if (it->second.set == set) {
            it = m_records.erase(it);
        } else {
            ++it;
        }
    }
}

// The pointer leads into the map and holds until that record is erased or shutdown() runs; later
// insertions do not move it.
const S_RANGE_ALLOCATION_RECORD* CRangeAllocationTracker::findRecord(const S_RANGE_NODE* node) const {
    auto it = m_records.find(node);
    return it == m_records.end() ? nullptr : &it->second;
}

void CRangeAllocationTracker::reportAllocationFailure(uint32_t largestFree, uint32_t used, uint32_t total) {
    char text[160];
    std::snprintf(text, sizeof(text),
                  "range heap allocation failed: largest free %" PRIu32 ", used %" PRIu32 ", total %" PRIu32
                  "\n",
                  largestFree, used, total);
    platform::OutputDebugStringA(text);
    platform::DebugBreak();
}

// Two names are known, and a null set empties the slot. False means the name was null or unknown.
bool CRangeAllocationTracker::configureSet(const char* name, CRangeHeapSet* set) {
    if (name == nullptr) {
        return false;
    }
    if (std::strcmp(name, kMainSetName) == 0) {
        m_mainSet = set;
        return true;
    }
    if (std::strcmp(name, kLocalSetName) == 0) {
        m_localSet = set;
        return true;
    }
    return false;
}

CRangeHeapSet* CRangeAllocationTracker::getSet(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    if (std::strcmp(name, kMainSetName) == 0) {
        return m_mainSet;
    }
    if (std::strcmp(name, kLocalSetName) == 0) {
        return m_localSet;
    }
    return nullptr;
}

} // namespace vxgl
