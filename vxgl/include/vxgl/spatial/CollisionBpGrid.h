// The broad phase's slab grid. It keeps the world box of every object of its broad phase and, once
// per update, finds the pairs of objects whose boxes overlap where at least one of the two moved
// since the previous update. Two levels: slab bit sets along the two horizontal axes of the grid
// bounds give candidate sets for a region (binning and queries); 8 x 4 cells laid out around the
// mean and the spread of the moved boxes' centres are each swept on their own into a list of pair
// keys. y is never sliced. The update runs on a caller's task queue, on OpenMP threads or serially;
// every mode finds the same pairs.
#pragma once

#include <atomic>
#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/spatial/CollisionBpQueries.h"
#include "vxgl/spatial/EngineContainers.h"
#include "vxgl/system/SpinLock.h"

struct VxglProbe;

namespace vxgl {

class CCollisionObject;
class IStandardTaskQueue;

// One object's box as the last update took it; all FLT_MAX when the object's bounds were not finite.
struct S_BP_BOX {
    float max[3];
    float min[3];
    uint8_t refreshed;
};

struct S_BP_CELL_ENTRY {
    S_BP_BOX box;
    // The box's minimum on the cell-primary axis.
    float key;
    uint8_t primaryCode;
    uint8_t secondaryCode;
    uint16_t objectIndex;
};

// Lower object index in the high half.
inline uint32_t makeBpPairKey(uint32_t a, uint32_t b) {
    return a < b ? (a << 16) | b : (b << 16) | a;
}

// A bit set: one bit per object, in 32-bit words.
using BpBits = CEngineVector<uint32_t>;
using BpObjectTable = CEngineVector<CCollisionObject*>;

class CCollisionBpGrid {
public:
    static constexpr uint32_t kCellCount = 32;
    static constexpr uint32_t kPrimarySlices = 8;
    static constexpr uint32_t kSecondarySlices = 4;
    static constexpr uint32_t kMaxSlabs = 64;
    // Pairs kept per cell and update; the rest of that cell's pairs are dropped and counted.
    static constexpr uint64_t kCellPairLimit = 4096;
    // A broad phase's objects are addressed by 16-bit indices.
    static constexpr uint64_t kMaxObjects = 65536;

    struct Bounds {
        float max[3];
        float min[3];
    };

    CCollisionBpGrid() = default;
    ~CCollisionBpGrid() { release(); }
    CCollisionBpGrid(const CCollisionBpGrid&) = delete;
    CCollisionBpGrid& operator=(const CCollisionBpGrid&) = delete;

    // objects is the broad phase's table; an object's position in it is its index. Every list of
    // the grid, and every scratch buffer of an update or a query, takes its storage from allocator.
    void initialize(IMemoryAllocator* allocator, const BpObjectTable* objects, uint64_t primarySlabs,
                    uint64_t secondarySlabs);
    // The allocator of the per-object arrays (boxes, slab and query bits, slice lists, moved list,
    // hole stack, parallel scratch); the pair lists and the scratch of one update or query stay
    // with the grid's allocator. Set before the first grow.
    void setBlockAllocator(IMemoryAllocator* allocator);
    // Room for capacity objects in one new storage block holding every per-object array as a view;
    // boxes, slab bits, the moved list and the hole stack survive. False, with the old block and
    // capacity kept, when the block allocator refuses.
    bool grow(uint64_t capacity);
    // Frees the storage block and the pair lists; every view becomes empty.
    void release();
    // The block holding the per-object arrays, or null before the first grow.
    const void* storageBlock() const { return m_block; }
    uint64_t capacity() const { return m_capacity; }
    void setReserve(uint64_t reserve) { m_reserve = reserve; }
    void setParallel(bool parallel) { m_parallel = parallel; }
    // Whether the storage block also holds the parallel updates' cell scratch (set when the
    // engine runs multithreaded, before the first grow).
    void setScratchInBlock(bool inBlock) { m_scratchInBlock = inBlock; }
    bool isParallel() const { return m_parallel; }
    // The per-cell option byte a one-shot pass hands its grid (1 unless set).
    void setCellOption(uint8_t option) { m_cellOption = option; }
    uint8_t getCellOption() const { return m_cellOption; }

    // One update. True, or false when storage could not be had (the pair lists are then empty).
    // It takes at most the first movedLimit entries of the moved list, all through the update: an
    // owner whose objects move on other threads reads the count under the lock the movers append
    // under, so the entries taken are complete and the ones appended meanwhile wait for the next.
    bool update(IStandardTaskQueue* queue, uint64_t movedLimit = UINT64_MAX);
    // Clears the refreshed flag of every moved box and the dirty flag of every moved object, then
    // empties the moved list and the removed region. Kept listed and flagged, for the next update:
    // an object whose bounds are no longer the box this update took of it, and one listed after
    // this update took its entries. Runs under the broad phase's array lock, which every listing
    // takes too.
    void resetMoved(bool doIt);

    // Records a moved object, reusing an emptied position of the moved list when there is one.
    void pushMoved(CCollisionObject* object);
    // Appends without reusing emptied positions; safe from several threads as long as the list is
    // not grown at the same time.
    void appendMoved(CCollisionObject* object);
    // Before the broad phase removes object index: empties its moved-list entry and remembers its
    // box as a removed region, so that the next update knows whether the grid bounds still hold.
    void retireObject(uint64_t index);
    // Empties the list (the objects' flags are left as they are).
    void drainMoved();
    void swapObjectBoxes(int64_t a, int64_t b);
    void swapObjectBits(int64_t a, int64_t b);
    // Empties the moved list and the emptied positions and makes the removed region the whole space,
    // so that the next update rebuilds the bounds.
    void forgetAll();

    // Candidate objects for a region (low and high on the primary slab axis, then on the secondary):
    // the objects marked in a slab of each axis that the region overlaps. Answers the bit count (0
    // when the result sets cannot be had).
    uint64_t regionBits(const float range[4], BpBits& primaryOut, BpBits& secondaryOut) const;
    // The same into two caller arrays, each with room for the bit count's words.
    uint64_t regionBits(const float range[4], uint32_t* primaryOut, uint32_t* secondaryOut) const;
    // The bits a region's candidate sets span (one per object the last update took).
    uint64_t queryBitCount() const;
    // Bytes of caller bit-set memory for bitCount bits: two sets, the second starting at the
    // first's words x 4 bytes raised to a multiple of 16.
    static uint64_t queryBitBytes(uint64_t bitCount) { return 2 * querySecondSetOffset(bitCount); }
    static uint64_t querySecondSetOffset(uint64_t bitCount) { return ((bitCount + 31) / 32 * 4 + 15) / 16 * 16; }
    static bool testBit(const BpBits& bits, uint64_t i) {
        return (bits[i >> 5] >> (i & 31)) & 1u;
    }

    uint64_t pairCount() const;
    const CEngineVector<uint32_t>& pairList(uint32_t cell) const { return m_pairLists[cell]; }
    // Pairs dropped by the per-cell limit since the grid was made.
    uint64_t droppedPairCount() const { return m_droppedPairs.load(std::memory_order_relaxed); }
    bool wasRebuilt() const { return m_rebuilt; }
    const Bounds& gridBounds() const { return m_gridBounds; }
    const S_BP_BOX& box(uint64_t index) const { return m_boxes[index]; }
    uint64_t objectCount() const { return m_objectCount; }
    uint64_t movedCount() const { return m_movedCount.load(std::memory_order_relaxed); }
    uint32_t primarySlabAxis() const { return m_primaryAxis; }
    uint32_t secondarySlabAxis() const { return m_secondaryAxis; }
    float primarySlabWidth() const { return m_primaryWidth; }

    // The number of objects written to the results: those whose boxes and shapes meet the query
    // object's, in index order, up to the capacity. Each call uses the caller's bit-set memory or
    // candidate bits of its own, never the grid's, so queries may run side by side.
    uint64_t queryOverlaps(const S_BP_OVERLAP_QUERY& query) const;
    // The nearest object the ray meets within the maximum distance (ties: the lower index), or null.
    CCollisionObject* querySweep(S_BP_SWEEP_QUERY& query) const;
    // Whether the candidate passes the query's mask and filter.
    static bool passesMask(const CCollisionObject& candidate, uint64_t mask, uint8_t maskMode);

    // Takes the object's box into the record; false (record all FLT_MAX, flag kept) when not finite.
    bool refreshBox(uint64_t index);

private:
    // The tests' reader of the private state (tests/support/vxgl).
    friend struct ::VxglProbe;
    struct Slice {
        float low;
        float high;
    };
    struct Statistics;
    class BoundsTask;
    class MarkTask;
    class CellTask;

    // Room for a buffer per cell, handed out by the scratch pool; false when refused.
    bool prepareScratchPool();
    uint64_t objectTableCount() const;
    CCollisionObject* objectAt(uint64_t index) const;
    static void unite(Bounds& into, const S_BP_BOX& box);
    static void unite(Bounds& into, const Bounds& box);
    void refreshRange(uint64_t first, uint64_t end, Bounds& result);
    void refreshDirtyHalf(uint64_t first, uint64_t end, Bounds& result);
    void computeSlices(const Bounds& moved);
    void markSlabs(uint32_t axisSlot, bool movedOnly);
    void markObject(uint32_t axisSlot, uint64_t index);
    void binObjects(bool regionFilter);
    void binObject(uint64_t index);
    void sweepCellSplit(uint32_t cell, S_BP_CELL_ENTRY* scratch);
    void sweepCellPlain(uint32_t cell, S_BP_CELL_ENTRY* scratch);
    void copyCellEntries(uint32_t cell, S_BP_CELL_ENTRY* out, uint64_t& count) const;
    void testCandidate(uint32_t cell, const S_BP_CELL_ENTRY& a, const S_BP_CELL_ENTRY& b);
    float slabLow(uint32_t axisSlot, uint64_t slab) const;
    float slabHigh(uint32_t axisSlot, uint64_t slab) const;

    IMemoryAllocator* m_allocator = nullptr;
    IMemoryAllocator* m_blockAllocator = nullptr;
    // The per-object arrays' one block, from m_blockFrom.
    void* m_block = nullptr;
    IMemoryAllocator* m_blockFrom = nullptr;
    // The parallel scratch inside the block (null when the block was made for serial updates).
    uint8_t* m_blockScratch = nullptr;
    uint64_t m_blockScratchBytes = 0;
    const BpObjectTable* m_objects = nullptr;
    uint64_t m_capacity = 0;
    uint64_t m_reserve = 0;
    uint64_t m_objectCount = 0;
    CEngineVector<S_BP_BOX> m_boxes;
    // [0] primary slabs, [1] secondary slabs; bit counts are m_objectCount.
    BpBits m_slabs[2][kMaxSlabs];
    BpBits m_queryBits[2];
    CEngineVector<S_BP_CELL_ENTRY> m_sliceLists[kPrimarySlices];
    CEngineVector<uint32_t> m_pairLists[kCellCount];
    BpObjectTable m_moved;
    std::atomic<uint64_t> m_movedCount{0};
    // The moved entries the running update takes.
    uint64_t m_updateMoved = 0;
    CEngineVector<uint64_t> m_holes;
    // The parallel modes' scratch: one buffer of 2 x capacity cell entries per cell, handed out by
    // a pool under a spin lock, so no cell task ever waits for one.
    CEngineVector<uint8_t> m_scratch;
    SpinLock m_scratchLock{-1, 0};
    CFixedElementPool m_scratchPool;
    Bounds m_gridBounds;
    Bounds m_removed;
    float m_slabOrigin[2] = {0.0f, 0.0f};
    float m_slabEnd[2] = {0.0f, 0.0f};
    float m_slabWidth[2] = {0.0f, 0.0f};
    float m_primaryWidth = 0.0f;
    uint32_t m_primaryAxis = 0;
    uint32_t m_secondaryAxis = 2;
    uint64_t m_slabCount[2] = {8, 4};
    bool m_parallel = false;
    bool m_scratchInBlock = false;
    uint8_t m_cellOption = 1;
    bool m_rebuilt = false;
    uint32_t m_threadCount = 1;
    // Cell axes and slices of the current update.
    uint32_t m_cellPrimaryAxis = 0;
    uint32_t m_cellSecondaryAxis = 2;
    Slice m_primarySlices[kPrimarySlices];
    Slice m_secondarySlices[kSecondarySlices];
    std::atomic<uint64_t> m_droppedPairs{0};
    // Set when a pair list could not grow during the current update.
    std::atomic<bool> m_pairStorageFailed{false};
};

} // namespace vxgl
