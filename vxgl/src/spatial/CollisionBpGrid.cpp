// The slab grid's update: box refresh, grid bounds, slab marking, binning into slices and the
// per-cell sweeps, in the three execution modes.
#include "vxgl/spatial/CollisionBpGrid.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "vxgl/collision/CollisionObject.h"
#include "vxgl/system/StandardTask.h"

#if defined(VXGL_HAS_OPENMP)
#include <omp.h>
#endif

namespace vxgl {

namespace {

// Finds pairs of overlapping boxes in which at least one box was refreshed since the last reset.
// An update takes new boxes for moved objects, keeps or rebuilds the bounds of the whole grid,
// marks objects in slab bit sets along x and z, bins them into slices fitted to the moved boxes,
// and sweeps each cell into that cell's own pair list. The work runs on a task queue, under OpenMP
// or in sequence. Between updates the moved list, the hole stack and the removed region collect
// changes; resetMoved closes the cycle by clearing the refreshed marks.
constexpr CCollisionBpGrid::Bounds kEmptyBpBounds = {{-FLT_MAX, -FLT_MAX, -FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}};

// FLT_MAX is finite but refused as well, because a stored box uses it to say that it has no usable
// extent.
bool isUsableBpCoordinate(float v) { return std::isfinite(v) && v != FLT_MAX; }

// The code is 0 inside the slice, 1 when reaching above, 9 when reaching below and 10 for both.
// Two codes add up to 18 or more only when both boxes reach below: 10 + 1 is 11, while 9 + 9 is
// 18. testCandidate depends on that gap.
uint8_t bpSliceCode(float min, float max, float low, float high) {
    uint8_t code = 0;
    if (max > high)
        code += 1;
    if (min < low)
        code += 9;
    return code;
}

// Rounds up, so 33 bits take (33 + 31) / 32 = 2 words and zero bits take none.
uint64_t bpWordCount(uint64_t bits) { return (bits + 31) / 32; }

} // namespace

// Running sums of box centres per axis, from which computeSlices derives mean and variance in one
// pass. They are doubles because the variance is a difference of two large, close values.
struct CCollisionBpGrid::Statistics {
    double sum[3] = {0.0, 0.0, 0.0};
    double sumSquares[3] = {0.0, 0.0, 0.0};
    uint64_t count = 0;
};

// Refreshes one stretch of the moved list. Each task unites into its own result, so no lock is
// needed; update merges the results after the wait.
class CCollisionBpGrid::BoundsTask final : public IStandardTask {
public:
    CCollisionBpGrid* grid = nullptr;
    uint64_t first = 0;
    uint64_t end = 0;
    Bounds result = kEmptyBpBounds;
    void execute() override { grid->refreshRange(first, end, result); }
};

// Marks one slab axis. The two tasks write different bit sets, so they can run side by side.
class CCollisionBpGrid::MarkTask final : public IStandardTask {
public:
    CCollisionBpGrid* grid = nullptr;
    uint32_t axisSlot = 0;
    bool movedOnly = false;
    void execute() override { grid->markSlabs(axisSlot, movedOnly); }
};

// Sweeps one cell on whichever thread picks it up, with a scratch buffer borrowed for the
// duration.
class CCollisionBpGrid::CellTask final : public IStandardTask {
public:
    CCollisionBpGrid* grid = nullptr;
    uint32_t cell = 0;
    void execute() override {
        void* buffer;
        {
            // The lock covers only the take and, later, the return of the buffer; the sweep itself
            // runs unlocked, so cells do not wait for each other.
            SpinLockGuard guard(&grid->m_scratchLock);
            buffer = grid->m_scratchPool.take();
        }
        // The pool holds a buffer per cell, so one is always free.
        if (buffer == nullptr)
            return;
        grid->sweepCellSplit(cell, static_cast<S_BP_CELL_ENTRY*>(buffer));
        SpinLockGuard guard(&grid->m_scratchLock);
        grid->m_scratchPool.give(buffer);
    }
};

// Sets the grid up without taking the block; the first update or an explicit grow does that.
void CCollisionBpGrid::initialize(IMemoryAllocator* allocator, const BpObjectTable* objects, uint64_t primarySlabs,
                                  uint64_t secondarySlabs) {
    m_allocator = allocator;
    m_objects = objects;
    for (auto& list : m_pairLists)
        list.setAllocator(allocator);
    // Must follow the assignment of m_allocator, which is the fallback when no block allocator is
    // given.
    setBlockAllocator(allocator);
    m_slabCount[0] = std::clamp<uint64_t>(primarySlabs, 1, kMaxSlabs);
    // The secondary axis never gets more slabs than the primary one, and a request for zero
    // becomes one, so the slab width is never divided by zero.
    m_slabCount[1] = std::min(std::clamp<uint64_t>(secondarySlabs, 1, kMaxSlabs), m_slabCount[0]);
    // Empty bounds fail the strict comparison against the removed region in update, so the first
    // update with objects rebuilds the grid.
    m_gridBounds = kEmptyBpBounds;
    m_removed = kEmptyBpBounds;
#if defined(VXGL_HAS_OPENMP)
    m_threadCount = uint32_t(std::max(1, omp_get_num_procs()));
#endif
}

// Takes effect at the next grow. A block already held stays with the allocator in m_blockFrom,
// which is the one that frees it.
void CCollisionBpGrid::setBlockAllocator(IMemoryAllocator* allocator) {
    m_blockAllocator = allocator != nullptr ? allocator : m_allocator;
    // The parallel scratch made outside the block (parallel mode set after the last grow).
    m_scratch.setAllocator(m_blockAllocator);
}

namespace {

uint64_t padTo16(uint64_t bytes) { return CFixedElementPool::alignUp(bytes, 16); }

// Hands out the next array of the block and moves the offset on by the padded size, so 20 bytes
// advance it by 32 and the next array again starts on a 16-byte boundary.
template <typename T>
T* carve(uint8_t* block, uint64_t& offset, uint64_t count) {
    T* at = reinterpret_cast<T*>(block + offset);
    offset += padTo16(count * sizeof(T));
    return at;
}

} // namespace

// Moves the grid to a larger single block. All refusals come before the first change to a member,
// so a failed grow leaves the grid as it was. The old block is freed last, because boxes, slab
// bits, moved entries and holes are copied out of it. A capacity already reached is a success
// without work.
bool CCollisionBpGrid::grow(uint64_t capacity) {
    if (capacity > kMaxObjects)
        return false;
    if (capacity <= m_capacity)
        return true;
    if (m_blockAllocator == nullptr)
        return false;
    // Layout: boxes; the slab words in use and the two query bit sets; the eight slice lists; the
    // moved list and the hole stack; the parallel scratch when updates may run in parallel.
    const uint64_t words = bpWordCount(capacity);
    // One bit set per slab in use on both axes, plus the two query sets.
    const uint64_t bitSets = m_slabCount[0] + m_slabCount[1] + 2;
    // Each cell buffer holds twice the capacity: sweepCellSplit keeps moved boxes in the first
    // half and still ones in the second.
    const uint64_t scratchBytes =
        m_scratchInBlock ? CFixedElementPool::blockSize(kCellCount, uint32_t(2 * capacity * sizeof(S_BP_CELL_ENTRY))) : 0;
    // This sum has to match the carve calls below piece by piece, padding included; an array added
    // below but not here would run past the block.
    const uint64_t bytes = padTo16(capacity * sizeof(S_BP_BOX)) + bitSets * padTo16(words * sizeof(uint32_t)) +
                           kPrimarySlices * padTo16(capacity * sizeof(S_BP_CELL_ENTRY)) +
                           padTo16(capacity * sizeof(CCollisionObject*)) + padTo16(capacity * sizeof(uint64_t)) +
                           scratchBytes;
    S_ALLOC_TAG tag;
    tag.category = 17;
    auto* block = static_cast<uint8_t*>(m_blockAllocator->allocateAligned(bytes, 16, tag));
    if (block == nullptr)
        return false;

    uint64_t offset = 0;
    const S_BP_BOX unset = {{FLT_MAX, FLT_MAX, FLT_MAX}, {FLT_MAX, FLT_MAX, FLT_MAX}, 0};
    auto* boxes = carve<S_BP_BOX>(block, offset, capacity);
    // Places beyond the old boxes start as unusable, so they are skipped until refreshBox fills
    // them.
    for (uint64_t i = 0; i < capacity; ++i)
        boxes[i] = i < m_boxes.size() ? m_boxes[i] : unset;
    m_boxes.attachView(boxes, capacity);
    m_boxes.setCount(capacity);

    for (uint32_t slot = 0; slot < 2; ++slot) {
        for (uint64_t j = 0; j < kMaxSlabs; ++j) {
            BpBits& slab = m_slabs[slot][j];
            // Slabs beyond the configured count get no storage, which is why every loop over slabs
            // stops at m_slabCount.
            if (j >= m_slabCount[slot]) {
                slab.attachView(nullptr, 0);
                continue;
            }
            auto* bits = carve<uint32_t>(block, offset, words);
            // Cleared in full first, since the old words cover only the front part and objects
            // added later must start unmarked.
            std::memset(bits, 0, words * sizeof(uint32_t));
            if (!slab.empty())
                std::memcpy(bits, slab.data(), slab.size() * sizeof(uint32_t));
            slab.attachView(bits, words);
            slab.setCount(words);
        }
    }
    // Query bits are not carried over: regionBits clears its output before use. The slice lists
    // need no copy either, as binObjects refills them.
    for (auto& query : m_queryBits) {
        auto* bits = carve<uint32_t>(block, offset, words);
        std::memset(bits, 0, words * sizeof(uint32_t));
        query.attachView(bits, words);
        query.setCount(words);
    }
    for (auto& list : m_sliceLists)
        list.attachView(carve<S_BP_CELL_ENTRY>(block, offset, capacity), capacity);

    auto* moved = carve<CCollisionObject*>(block, offset, capacity);
    for (uint64_t i = 0; i < capacity; ++i)
        moved[i] = i < m_moved.size() ? m_moved[i] : nullptr;
    m_moved.attachView(moved, capacity);
    m_moved.setCount(capacity);

    auto* holes = carve<uint64_t>(block, offset, capacity);
    // Read before the view is replaced, since the stack keeps its old depth in the new storage.
    const uint64_t holeCount = m_holes.size();
    if (holeCount != 0)
        std::memcpy(holes, m_holes.data(), holeCount * sizeof(uint64_t));
    m_holes.attachView(holes, capacity);
    m_holes.setCount(holeCount);

    // After the last carve the offset stands at the scratch area, the final piece of the layout.
    m_blockScratch = scratchBytes != 0 ? block + offset : nullptr;
    m_blockScratchBytes = scratchBytes;
    m_scratch.free();
    {
        // The pool still refers to the scratch memory that is going away, so it is emptied here;
        // prepareScratchPool sets it up again before the next parallel sweep.
        SpinLockGuard guard(&m_scratchLock);
        m_scratchPool = CFixedElementPool();
    }
    // The block goes back to the allocator it came from, which may differ from the current block
    // allocator.
    if (m_block != nullptr)
        m_blockFrom->free(m_block);
    m_block = block;
    m_blockFrom = m_blockAllocator;
    m_capacity = capacity;
    return true;
}

// Lets go of the containers before the block many of them are carved from. Setting the capacity to
// zero makes the next grow build a new block instead of returning early.
void CCollisionBpGrid::release() {
    for (auto& list : m_pairLists)
        list.free();
    {
        SpinLockGuard guard(&m_scratchLock);
        m_scratchPool = CFixedElementPool();
    }
    m_scratch.free();
    m_boxes.free();
    for (auto& axis : m_slabs)
        for (auto& slab : axis)
            slab.free();
    for (auto& bits : m_queryBits)
        bits.free();
    for (auto& list : m_sliceLists)
        list.free();
    m_moved.free();
    m_holes.free();
    if (m_block != nullptr)
        m_blockFrom->free(m_block);
    m_block = nullptr;
    m_blockFrom = nullptr;
    m_blockScratch = nullptr;
    m_blockScratchBytes = 0;
    m_capacity = 0;
}

uint64_t CCollisionBpGrid::objectTableCount() const { return m_objects != nullptr ? m_objects->size() : 0; }

// An index past the table yields null, so callers test one result for both a bad index and an
// empty entry.
CCollisionObject* CCollisionBpGrid::objectAt(uint64_t index) const {
    return index < objectTableCount() ? (*m_objects)[index] : nullptr;
}

// Takes the object's current bounds into its box and returns true only if all six values are
// usable. The values are checked before any is stored, so a box is either complete or wholly
// marked unusable.
bool CCollisionBpGrid::refreshBox(uint64_t index) {
    CCollisionObject* object = objectAt(index);
    if (object == nullptr || index >= m_boxes.size())
        return false;
    S_COLL_BOUNDS bounds;
    object->getBounds(bounds);
    const float values[6] = {bounds.max.x(), bounds.max.y(), bounds.max.z(), bounds.min.x(), bounds.min.y(), bounds.min.z()};
    S_BP_BOX& box = m_boxes[index];
    for (float v : values) {
        if (!isUsableBpCoordinate(v)) {
            // Later steps test only max[0] for this mark. Slab marking needs no test, because a
            // minimum of FLT_MAX lies below no slab's upper edge.
            std::fill(box.max, box.max + 3, FLT_MAX);
            std::fill(box.min, box.min + 3, FLT_MAX);
            return false;
        }
    }
    std::copy(values, values + 3, box.max);
    std::copy(values + 3, values + 6, box.min);
    // Marks the box as moved: testCandidate drops pairs in which neither box has this, and
    // resetMoved clears it.
    box.refreshed = 1;
    return true;
}

void CCollisionBpGrid::unite(Bounds& into, const S_BP_BOX& box) {
    // An unusable box would stretch the bounds to FLT_MAX, so it adds nothing.
    if (box.max[0] == FLT_MAX)
        return;
    for (int a = 0; a < 3; ++a) {
        into.max[a] = std::max(into.max[a], box.max[a]);
        into.min[a] = std::min(into.min[a], box.min[a]);
    }
}

// Needs no test for emptiness: empty bounds have their maximum at -FLT_MAX and minimum at FLT_MAX,
// so uniting with them changes nothing.
void CCollisionBpGrid::unite(Bounds& into, const Bounds& box) {
    for (int a = 0; a < 3; ++a) {
        into.max[a] = std::max(into.max[a], box.max[a]);
        into.min[a] = std::min(into.min[a], box.min[a]);
    }
}

// Refreshes the boxes of a stretch of the moved list and returns their union. Parallel calls get
// separate stretches, and since an object is listed at most once, no two of them write the same
// box.
void CCollisionBpGrid::refreshRange(uint64_t first, uint64_t end, Bounds& result) {
    result = kEmptyBpBounds;
    for (uint64_t i = first; i < end; ++i) {
        CCollisionObject* object = m_moved[i];
        // Emptied entries are holes left by retireObject and not yet reused.
        if (object == nullptr)
            continue;
        const int64_t index = object->getBroadPhaseIndex();
        if (index < 0 || uint64_t(index) >= m_objectCount)
            continue;
        if (refreshBox(uint64_t(index)))
            unite(result, m_boxes[uint64_t(index)]);
    }
}

// The OpenMP counterpart of refreshRange: it goes through the object table by index and picks
// objects by their pending flag, so each half writes only its own boxes.
void CCollisionBpGrid::refreshDirtyHalf(uint64_t first, uint64_t end, Bounds& result) {
    result = kEmptyBpBounds;
    for (uint64_t i = first; i < end; ++i) {
        CCollisionObject* object = objectAt(i);
        if (object != nullptr && object->isUpdatePending() && refreshBox(i))
            unite(result, m_boxes[i]);
    }
}

// With origin 0 and width 2.5, slab 1 runs from 2.5 to 5.
float CCollisionBpGrid::slabLow(uint32_t axisSlot, uint64_t slab) const {
    return m_slabOrigin[axisSlot] + float(slab) * m_slabWidth[axisSlot];
}

float CCollisionBpGrid::slabHigh(uint32_t axisSlot, uint64_t slab) const {
    // The last slab ends at the bounds themselves, so rounding never leaves a box at the far edge out.
    if (slab + 1 == m_slabCount[axisSlot])
        return m_slabEnd[axisSlot];
    return m_slabOrigin[axisSlot] + float(slab) * m_slabWidth[axisSlot] + m_slabWidth[axisSlot];
}

// Bits are only added here, so a slab may still name an object that has since left it. The slabs
// are a coarse filter; binObject compares the box itself.
void CCollisionBpGrid::markObject(uint32_t axisSlot, uint64_t index) {
    const S_BP_BOX& box = m_boxes[index];
    const uint32_t axis = axisSlot == 0 ? m_primaryAxis : m_secondaryAxis;
    for (uint64_t j = 0; j < m_slabCount[axisSlot]; ++j) {
        // Object 70 is bit 6 of word 2: 70 >> 5 is 2 and 70 & 31 is 6.
        if (slabLow(axisSlot, j) < box.max[axis] && box.min[axis] < slabHigh(axisSlot, j))
            m_slabs[axisSlot][j][index >> 5] |= 1u << (index & 31);
    }
}

// Marking only the moved objects is enough while the slab frame stands, because the bits of still
// objects were made against the same frame. After a rebuild every object has to be marked again.
void CCollisionBpGrid::markSlabs(uint32_t axisSlot, bool movedOnly) {
    if (!movedOnly) {
        for (uint64_t i = 0; i < m_objectCount; ++i)
            markObject(axisSlot, i);
        return;
    }
    for (uint64_t k = 0; k < m_updateMoved; ++k) {
        CCollisionObject* object = m_moved[k];
        if (object == nullptr)
            continue;
        const int64_t index = object->getBroadPhaseIndex();
        if (index >= 0 && uint64_t(index) < m_objectCount)
            markObject(axisSlot, uint64_t(index));
    }
}

// The smaller of the count at the last update and the table's present size, so a query between
// updates names no object beyond either.
uint64_t CCollisionBpGrid::queryBitCount() const { return std::min(m_objectCount, objectTableCount()); }

// Sizes both bit sets for the query first; a failed resize gives zero bits, which reads as an
// empty result.
uint64_t CCollisionBpGrid::regionBits(const float range[4], BpBits& primaryOut, BpBits& secondaryOut) const {
    const uint64_t words = bpWordCount(queryBitCount());
    if (!primaryOut.resize(words) || !secondaryOut.resize(words))
        return 0;
    return regionBits(range, primaryOut.data(), secondaryOut.data());
}

// Collects the objects whose slabs meet the range, given as primary low, primary high, secondary
// low, secondary high. Slabs are joined per axis and the two axes then intersected into
// primaryOut; secondaryOut is only working space. Both buffers must hold
// bpWordCount(queryBitCount()) words.
uint64_t CCollisionBpGrid::regionBits(const float range[4], uint32_t* primaryOut, uint32_t* secondaryOut) const {
    const uint64_t bitCount = queryBitCount();
    const uint64_t words = bpWordCount(bitCount);
    std::fill(primaryOut, primaryOut + words, 0u);
    std::fill(secondaryOut, secondaryOut + words, 0u);
    for (uint32_t slot = 0; slot < 2; ++slot) {
        uint32_t* out = slot == 0 ? primaryOut : secondaryOut;
        const float low = range[slot * 2];
        const float high = range[slot * 2 + 1];
        for (uint64_t j = 0; j < m_slabCount[slot]; ++j) {
            if (!(low < slabHigh(slot, j) && slabLow(slot, j) < high))
                continue;
            const BpBits& slab = m_slabs[slot][j];
            for (uint64_t w = 0; w < words && w < slab.size(); ++w)
                out[w] |= slab[w];
        }
    }
    for (uint64_t w = 0; w < words; ++w)
        primaryOut[w] &= secondaryOut[w];
    // Cuts bits past the last object: with 70 bits, 70 & 31 is 6 and the mask 63 keeps bits 64 to
    // 69. A full last word is left alone, as the mask would come out as zero and erase it.
    if ((bitCount & 31) != 0 && words > 0)
        primaryOut[words - 1] &= (1u << (bitCount & 31)) - 1;
    return bitCount;
}

// Places the slice edges around the mean centre of the moved boxes, spaced by their standard
// deviation, so slices are narrow where centres crowd. The outer edges are the moved bounds, so a
// moved box never reaches below the first slice.
void CCollisionBpGrid::computeSlices(const Bounds& moved) {
    Statistics stats;
    for (uint64_t k = 0; k < m_updateMoved; ++k) {
        CCollisionObject* object = m_moved[k];
        if (object == nullptr)
            continue;
        const int64_t index = object->getBroadPhaseIndex();
        if (index < 0 || uint64_t(index) >= m_objectCount)
            continue;
        const S_BP_BOX& box = m_boxes[uint64_t(index)];
        // A box that could not be taken would only spoil the spread with an infinite centre.
        if (box.max[0] == FLT_MAX)
            continue;
        for (int a = 0; a < 3; ++a) {
            const double centre = (double(box.max[a]) + double(box.min[a])) * 0.5;
            stats.sum[a] += centre;
            stats.sumSquares[a] += centre * centre;
        }
        ++stats.count;
    }
    float mean[3] = {0.0f, 0.0f, 0.0f};
    float deviation[3] = {0.0f, 0.0f, 0.0f};
    if (stats.count > 0) {
        for (int a = 0; a < 3; ++a) {
            const double m = stats.sum[a] / double(stats.count);
            // Mean of squares less square of the mean; rounding can leave it slightly negative,
            // hence the test before the root.
            const double variance = stats.sumSquares[a] / double(stats.count) - m * m;
            mean[a] = float(m);
            deviation[a] = variance > 0.0 ? float(std::sqrt(variance)) : 0.0f;
        }
    }
    // Chosen from the moved bounds, so the cell axes may be swapped against the slab axes, which
    // follow the whole grid; binObjects allows for that.
    m_cellPrimaryAxis = (moved.max[0] - moved.min[0]) >= (moved.max[2] - moved.min[2]) ? 0 : 2;
    m_cellSecondaryAxis = 2 - m_cellPrimaryAxis;

    const uint32_t p = m_cellPrimaryAxis;
    float lo = moved.min[p], hi = moved.max[p], m = mean[p], d = deviation[p];
    if (lo < m && m < hi) {
        const float left = m - lo, right = hi - m;
        float b[3], r[3];
        // For bounds 0 to 100, mean 50 and deviation 20, 1.15 * 20 = 23 fits into the left side of
        // 50, giving edges 27, 36.6 and 43.6. With deviation 50 it does not fit, and the side is
        // cut into quarters at 12.5, 25 and 37.5. Either way the edges stay in ascending order.
        if (left > 1.15f * d) {
            b[0] = m - 1.15f * d;
            b[1] = m - 0.67f * d;
            b[2] = m - 0.32f * d;
        } else {
            b[0] = lo + left / 4;
            b[1] = lo + left / 2;
            b[2] = lo + 3 * left / 4;
        }
        if (right > 1.15f * d) {
            r[0] = m + 0.32f * d;
            r[1] = m + 0.67f * d;
            r[2] = m + 1.15f * d;
        } else {
            r[0] = m + right / 4;
            r[1] = m + right / 2;
            r[2] = m + 3 * right / 4;
        }
        const float edges[9] = {lo, b[0], b[1], b[2], m, r[0], r[1], r[2], hi};
        for (uint32_t k = 0; k < kPrimarySlices; ++k)
            m_primarySlices[k] = {edges[k], edges[k + 1]};
    } else {
        // An inverted slice matches no box, so with nothing moved no object is binned and no pair
        // comes out.
        for (auto& slice : m_primarySlices)
            slice = {FLT_MAX, -FLT_MAX};
    }

    const uint32_t s = m_cellSecondaryAxis;
    lo = moved.min[s];
    hi = moved.max[s];
    m = mean[s];
    d = deviation[s];
    if (lo < m && m < hi) {
        const float left = m - lo, right = hi - m;
        // The same scheme with one inner edge per side: bounds 0 to 100, mean 50 and deviation 20
        // give 36.6 and 63.4.
        const float l1 = left > 0.67f * d ? m - 0.67f * d : lo + left / 2;
        const float u1 = right > 0.67f * d ? m + 0.67f * d : m + right / 2;
        const float edges[5] = {lo, l1, m, u1, hi};
        for (uint32_t t = 0; t < kSecondarySlices; ++t)
            m_secondarySlices[t] = {edges[t], edges[t + 1]};
    } else {
        for (auto& slice : m_secondarySlices)
            slice = {FLT_MAX, -FLT_MAX};
    }
}

// Adds the object to each primary slice it overlaps. With edges 0, 27, 36.6, 43.6, 50, 56.4, 63.4,
// a box from 30 to 60 enters the slices starting at 27 through 56.4, with code 1 in the first, 10
// in between and 9 in the last.
void CCollisionBpGrid::binObject(uint64_t index) {
    const S_BP_BOX& box = m_boxes[index];
    if (box.max[0] == FLT_MAX)
        return;
    const uint32_t p = m_cellPrimaryAxis;
    uint32_t reached = 0;
    // Slices ascend, so the first one starting at or beyond the box's maximum ends the search.
    while (reached < kPrimarySlices && m_primarySlices[reached].low < box.max[p])
        ++reached;
    for (uint32_t k = 0; k < reached; ++k) {
        const Slice& slice = m_primarySlices[k];
        if (!(box.min[p] < slice.high))
            continue;
        S_BP_CELL_ENTRY entry;
        entry.box = box;
        // The sort key of the sweeps, which rely on entries ordered by their minimum on the
        // primary cell axis.
        entry.key = box.min[p];
        entry.primaryCode = bpSliceCode(box.min[p], box.max[p], slice.low, slice.high);
        entry.secondaryCode = 0;
        // Narrowed to 16 bits, so kMaxObjects cannot go past 65536 without a wider field here.
        entry.objectIndex = uint16_t(index);
        // A slice list has room for every object, and an object is binned once per slice.
        if (!m_sliceLists[k].full())
            m_sliceLists[k].append(entry);
    }
}

// With the filter, only objects whose slabs meet the sliced region are binned, so the slabs must
// have been marked already. Without it every object is tried and the slabs are not read.
void CCollisionBpGrid::binObjects(bool regionFilter) {
    for (auto& list : m_sliceLists)
        list.clear();
    if (!regionFilter) {
        for (uint64_t i = 0; i < m_objectCount; ++i)
            binObject(i);
        return;
    }
    const float pLow = m_primarySlices[0].low, pHigh = m_primarySlices[kPrimarySlices - 1].high;
    const float sLow = m_secondarySlices[0].low, sHigh = m_secondarySlices[kSecondarySlices - 1].high;
    float range[4];
    // regionBits expects the slab axes in order, so the two ranges change places when the cell
    // axes are the other way round.
    if (m_cellPrimaryAxis == m_primaryAxis) {
        range[0] = pLow, range[1] = pHigh, range[2] = sLow, range[3] = sHigh;
    } else {
        range[0] = sLow, range[1] = sHigh, range[2] = pLow, range[3] = pHigh;
    }
    const uint64_t bitCount = regionBits(range, m_queryBits[0], m_queryBits[1]);
    for (uint64_t w = 0; w < bpWordCount(bitCount); ++w) {
        uint32_t word = m_queryBits[0][w];
        while (word != 0) {
            const uint32_t bit = uint32_t(__builtin_ctz(word));
            // Clears the lowest set bit, so the loop runs once per object found: 1010 in binary
            // gives bit 1, then bit 3.
            word &= word - 1;
            binObject(w * 32 + bit);
        }
    }
}

// Narrows a primary slice to one cell by the secondary axis. With four secondary slices, cell 13
// is primary slice 3 and secondary slice 1. The output must have room for the whole slice list.
void CCollisionBpGrid::copyCellEntries(uint32_t cell, S_BP_CELL_ENTRY* out, uint64_t& count) const {
    const uint32_t k = cell / kSecondarySlices;
    const uint32_t t = cell % kSecondarySlices;
    const uint32_t s = m_cellSecondaryAxis;
    const Slice& slice = m_secondarySlices[t];
    count = 0;
    for (const S_BP_CELL_ENTRY& entry : m_sliceLists[k]) {
        if (entry.box.max[s] > slice.low && entry.box.min[s] < slice.high) {
            out[count] = entry;
            // Written to the copy only, because the slice list is shared by all cells of this
            // primary slice, which may be sweeping at the same time.
            out[count].secondaryCode = bpSliceCode(entry.box.min[s], entry.box.max[s], slice.low, slice.high);
            ++count;
        }
    }
}

// Makes the full overlap test on all three axes and records the pair. Each cell appends to its own
// list, so parallel sweeps need no lock; only the failure flag and the drop counter are shared,
// and those are atomic.
void CCollisionBpGrid::testCandidate(uint32_t cell, const S_BP_CELL_ENTRY& a, const S_BP_CELL_ENTRY& b) {
    // Both reaching below the slice: the pair is reported in the slice below.
    if (a.primaryCode + b.primaryCode >= 18 || a.secondaryCode + b.secondaryCode >= 18)
        return;
    const uint32_t p = m_cellPrimaryAxis;
    const uint32_t s = m_cellSecondaryAxis;
    const S_BP_BOX& A = a.box;
    const S_BP_BOX& B = b.box;
    if (!(A.min[p] < B.max[p] && B.min[p] < A.max[p]))
        return;
    if (!(B.min[s] < A.max[s] && A.min[s] < B.max[s] && B.min[1] < A.max[1] && A.min[1] < B.max[1]))
        return;
    // Two boxes that have not moved cannot have started to overlap, so the pair is not news.
    if (A.refreshed == 0 && B.refreshed == 0)
        return;
    CEngineVector<uint32_t>& list = m_pairLists[cell];
    // Past the limit pairs are counted and dropped without failing the update, whereas a failed
    // reserve makes update return false.
    if (list.size() >= kCellPairLimit) {
        m_droppedPairs.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    // A full list grows by the shortfall raised to a multiple of 128 keys.
    if (list.full() && !list.reserve(list.capacity() + 128)) {
        m_pairStorageFailed.store(true, std::memory_order_relaxed);
        return;
    }
    list.append(makeBpPairKey(a.objectIndex, b.objectIndex));
}

// Sorts the cell by lower edge and compares each box with its followers until one starts at or
// beyond its upper edge; sorting makes all later ones start there too. Still pairs are also
// visited and left to testCandidate to discard.
void CCollisionBpGrid::sweepCellPlain(uint32_t cell, S_BP_CELL_ENTRY* scratch) {
    uint64_t count = 0;
    copyCellEntries(cell, scratch, count);
    std::sort(scratch, scratch + count, [](const S_BP_CELL_ENTRY& x, const S_BP_CELL_ENTRY& y) { return x.key < y.key; });
    const uint32_t p = m_cellPrimaryAxis;
    for (uint64_t i = 0; i < count; ++i)
        for (uint64_t j = i + 1; j < count && scratch[j].key < scratch[i].box.max[p]; ++j)
            testCandidate(cell, scratch[i], scratch[j]);
}

// Compares moved boxes with each other and with still ones, and never visits pairs of still boxes,
// which pays off when few objects move. The scratch must hold twice the capacity.
void CCollisionBpGrid::sweepCellSplit(uint32_t cell, S_BP_CELL_ENTRY* scratch) {
    // The first capacity entries take the moved boxes, the next capacity the still ones.
    S_BP_CELL_ENTRY* moved = scratch;
    S_BP_CELL_ENTRY* still = scratch + m_capacity;
    uint64_t all = 0;
    copyCellEntries(cell, moved, all);
    uint64_t movedCount = 0, stillCount = 0;
    for (uint64_t i = 0; i < all; ++i) {
        if (moved[i].box.refreshed != 0)
            moved[movedCount++] = moved[i];
        else
            still[stillCount++] = moved[i];
    }
    const auto byKey = [](const S_BP_CELL_ENTRY& x, const S_BP_CELL_ENTRY& y) { return x.key < y.key; };
    std::sort(moved, moved + movedCount, byKey);
    std::sort(still, still + stillCount, byKey);
    const uint32_t p = m_cellPrimaryAxis;
    for (uint64_t i = 0; i < movedCount; ++i) {
        const S_BP_CELL_ENTRY& a = moved[i];
        for (uint64_t j = i + 1; j < movedCount && moved[j].key < a.box.max[p]; ++j)
            testCandidate(cell, a, moved[j]);
        // Starts from the first still box every time, since a still box may begin before the moved
        // one and reach into it; the test inside drops those that end too early.
        for (uint64_t j = 0; j < stillCount && still[j].key < a.box.max[p]; ++j) {
            if (a.box.min[p] < still[j].box.max[p])
                testCandidate(cell, a, still[j]);
        }
    }
}

// Divides the scratch memory into one buffer per cell. It runs before the parallel sweeps start,
// as they only take buffers and never make them.
bool CCollisionBpGrid::prepareScratchPool() {
    const uint64_t bufferBytes = 2 * m_capacity * sizeof(S_BP_CELL_ENTRY);
    const uint64_t bytes = CFixedElementPool::blockSize(kCellCount, uint32_t(bufferBytes));
    // The block's own scratch, or, when parallel updates were allowed after the block was made,
    // one made aside at the capacity of this moment.
    uint8_t* memory = m_blockScratch;
    if (memory == nullptr || m_blockScratchBytes < bytes) {
        if (m_scratch.size() < bytes && !m_scratch.resize(bytes))
            return false;
        memory = m_scratch.data();
    }
    SpinLockGuard guard(&m_scratchLock);
    m_scratchPool = CFixedElementPool(uint32_t(bufferBytes));
    m_scratchPool.init(memory, kCellCount);
    return true;
}

// Runs one full pass and returns false if storage ran out, in which case the pair lists may be
// incomplete. movedLimit caps how many moved entries are used; those beyond it stay listed through
// resetMoved.
bool CCollisionBpGrid::update(IStandardTaskQueue* queue, uint64_t movedLimit) {
    for (auto& list : m_pairLists)
        list.clear();
    m_pairStorageFailed.store(false, std::memory_order_relaxed);
    const uint64_t n = objectTableCount();
    // Grows with some reserve, so that not every added object causes a new block.
    if (n > m_capacity && !grow(n + m_reserve))
        return false;
    m_objectCount = n;
    if (n == 0)
        return true;
    m_rebuilt = false;

    const bool taskMode = m_parallel && queue != nullptr;
    const bool openMpMode = m_parallel && queue == nullptr;
    // The list's size is a bound too, because appendMoved counts an entry even when it finds no
    // room. The figure is kept for resetMoved, which must know which entries this update used.
    m_updateMoved = std::min({movedCount(), uint64_t(m_moved.size()), movedLimit});
    const uint64_t movedEntries = m_updateMoved;

    // Bounds pass.
    Bounds moved = kEmptyBpBounds;
    if (taskMode) {
        BoundsTask tasks[12];
        const uint64_t taskCount = std::min<uint64_t>(movedEntries, 12);
        // Rounded up so twelve tasks cover everything: 25 entries give 3 per task, the ninth takes
        // only the last one and the rest get empty ranges.
        const uint64_t per = (movedEntries + 11) / 12;
        queue->begin(taskCount);
        for (uint64_t t = 0; t < taskCount; ++t) {
            tasks[t].grid = this;
            tasks[t].first = std::min(movedEntries, t * per);
            tasks[t].end = std::min(movedEntries, (t + 1) * per);
            queue->push(&tasks[t]);
        }
        // The tasks live on this stack frame, so the wait must finish before they go out of scope.
        queue->wait();
        for (uint64_t t = 0; t < taskCount; ++t)
            unite(moved, tasks[t].result);
    } else if (openMpMode) {
        Bounds halves[2] = {kEmptyBpBounds, kEmptyBpBounds};
        const uint64_t split = n / 2;
#if defined(VXGL_HAS_OPENMP)
#pragma omp parallel for schedule(static) num_threads(m_threadCount)
#endif
        for (int half = 0; half < 2; ++half)
            refreshDirtyHalf(half == 0 ? 0 : split, half == 0 ? split : n, halves[half]);
        unite(moved, halves[0]);
        unite(moved, halves[1]);
    } else {
        refreshRange(0, movedEntries, moved);
    }

    // Grid bounds: kept while the moved boxes lie within them and the removed region strictly so.
    bool within = true;
    for (int a = 0; a < 3; ++a) {
        within = within && moved.max[a] <= m_gridBounds.max[a] && moved.min[a] >= m_gridBounds.min[a];
        // With the grid ending at 100, removing a box that reached 100 forces a rebuild, as the
        // edge may now lie further in; removing one from 20 to 40 does not.
        within = within && m_gridBounds.max[a] > m_removed.max[a] && m_gridBounds.min[a] < m_removed.min[a];
    }
    if (!within) {
        m_gridBounds = kEmptyBpBounds;
        // All boxes are united, not just the moved ones, so the bounds can shrink as well as grow.
        for (uint64_t i = 0; i < n; ++i)
            unite(m_gridBounds, m_boxes[i]);
        m_rebuilt = true;
    }
    if (m_gridBounds.max[0] < m_gridBounds.min[0])
        return true; // no object has a usable box

    // Slab frame.
    const float extentX = m_gridBounds.max[0] - m_gridBounds.min[0];
    const float extentZ = m_gridBounds.max[2] - m_gridBounds.min[2];
    m_primaryAxis = extentX >= extentZ ? 0 : 2;
    // Turns 0 into 2 and 2 into 0, so the slabs use x and z; height is compared only in
    // testCandidate.
    m_secondaryAxis = 2 - m_primaryAxis;
    const uint32_t axes[2] = {m_primaryAxis, m_secondaryAxis};
    for (uint32_t slot = 0; slot < 2; ++slot) {
        m_slabOrigin[slot] = m_gridBounds.min[axes[slot]];
        m_slabEnd[slot] = m_gridBounds.max[axes[slot]];
        m_slabWidth[slot] = (m_slabEnd[slot] - m_slabOrigin[slot]) / float(m_slabCount[slot]);
    }
    m_primaryWidth = m_slabWidth[0];

    // Needs the refreshed boxes and their union, so it comes after the bounds pass and before any
    // binning.
    computeSlices(moved);

    if (taskMode) {
        MarkTask marks[2];
        queue->begin(2);
        for (uint32_t slot = 0; slot < 2; ++slot) {
            marks[slot].grid = this;
            marks[slot].axisSlot = slot;
            marks[slot].movedOnly = !m_rebuilt;
            queue->push(&marks[slot]);
        }
        // Binning reads the slab bits, so both mark tasks have to be done first.
        queue->wait();
        binObjects(true);
        if (!prepareScratchPool())
            return false;
        CellTask cells[kCellCount];
        queue->begin(kCellCount);
        for (uint32_t c = 0; c < kCellCount; ++c) {
            cells[c].grid = this;
            cells[c].cell = c;
            queue->push(&cells[c]);
        }
        queue->wait();
        return !m_pairStorageFailed.load(std::memory_order_relaxed);
    }
    if (openMpMode) {
        // Every object is binned without the slabs, which lets the marking below share the
        // parallel region with the sweeps.
        binObjects(false);
        if (!prepareScratchPool())
            return false;
#if defined(VXGL_HAS_OPENMP)
#pragma omp parallel num_threads(m_threadCount)
#endif
        {
#if defined(VXGL_HAS_OPENMP)
#pragma omp for schedule(static)
#endif
            for (int c = 0; c < int(kCellCount); ++c)
                // Each cell sweeps in its own buffer of the pool.
                sweepCellPlain(uint32_t(c), reinterpret_cast<S_BP_CELL_ENTRY*>(m_scratchPool.elementAt(uint32_t(c))));
#if defined(VXGL_HAS_OPENMP)
#pragma omp for schedule(static)
#endif
            // Marks all objects, as the boxes refreshed in this mode were picked by flag and not
            // from the moved list.
            for (int slot = 0; slot < 2; ++slot)
                markSlabs(uint32_t(slot), false);
        }
        return !m_pairStorageFailed.load(std::memory_order_relaxed);
    }

    markSlabs(0, !m_rebuilt);
    markSlabs(1, !m_rebuilt);
    binObjects(true);
    // One buffer serves all cells in turn, since they are swept one after another here.
    CEngineVector<S_BP_CELL_ENTRY> scratch(m_allocator);
    if (!scratch.resize(2 * m_capacity))
        return false;
    for (uint32_t c = 0; c < kCellCount; ++c)
        sweepCellSplit(c, scratch.data());
    return !m_pairStorageFailed.load(std::memory_order_relaxed);
}

void CCollisionBpGrid::resetMoved(bool doIt) {
    if (!doIt)
        return;
    // Objects move from any thread while an update runs, and a move only sends its notice while the
    // object's flag is clear. So two kinds of entry stay listed for the next update, still flagged:
    // an object that moved after the update took its box, and one listed after the update took its
    // entries (never refreshed). The others are cleared and the list closes up over the kept ones.
    const uint64_t movedEntries = std::min<uint64_t>(movedCount(), m_moved.size());
    uint64_t kept = 0;
    for (uint64_t k = 0; k < movedEntries; ++k) {
        CCollisionObject* object = m_moved[k];
        if (object == nullptr)
            continue;
        // Emptied before a kept object is written back; kept is never greater than k, so the write
        // lands on this slot or an earlier one.
        m_moved[k] = nullptr;
        const int64_t index = object->getBroadPhaseIndex();
        S_BP_BOX* box = index >= 0 && uint64_t(index) < m_boxes.size() ? &m_boxes[uint64_t(index)] : nullptr;
        bool stays = false;
        // The box this update took is handed over for comparison, and the answer decides whether
        // the object stays listed.
        if (box != nullptr && box->refreshed != 0)
            stays = object->clearUpdatePendingUnlessMoved(box->max, box->min);
        else if (k >= m_updateMoved)
            stays = true;
        else
            object->setUpdatePending(false);
        // Cleared for kept objects too, so the next update counts a box as moved only if it takes
        // it again.
        if (box != nullptr)
            box->refreshed = 0;
        if (stays)
            m_moved[kept++] = object;
    }
    m_movedCount.store(kept, std::memory_order_relaxed);
    // The list has closed up, so old hole positions would now point at live entries or past the
    // end.
    m_holes.clear();
    m_removed = kEmptyBpBounds;
}

// The atomic add gives every caller its own position, so threads can append together. The count
// may pass the list's size, which is why readers take the smaller of the two.
void CCollisionBpGrid::appendMoved(CCollisionObject* object) {
    const uint64_t position = m_movedCount.fetch_add(1, std::memory_order_acq_rel);
    // Every object is listed at most once between resets, and the list has a slot per object.
    if (position < m_moved.size())
        m_moved[position] = object;
}

// Fills a hole before lengthening the list. The hole stack is plain data without a lock, so unlike
// appendMoved this must not run alongside other users of the stack.
void CCollisionBpGrid::pushMoved(CCollisionObject* object) {
    if (!m_holes.empty()) {
        const uint64_t position = m_holes.back();
        m_holes.pop_back();
        m_moved[position] = object;
        return;
    }
    appendMoved(object);
}

// Has to be called while the object is still at this index in the table. It takes the object off
// the moved list, leaving a hole, and adds its bounds to the removed region, from which the next
// update decides whether the grid must be rebuilt.
void CCollisionBpGrid::retireObject(uint64_t index) {
    CCollisionObject* object = objectAt(index);
    if (object == nullptr)
        return;
    if (object->isUpdatePending()) {
        const uint64_t movedEntries = std::min<uint64_t>(movedCount(), m_moved.size());
        for (uint64_t k = 0; k < movedEntries; ++k) {
            if (m_moved[k] == object) {
                m_moved[k] = nullptr;
                // The stack has room for every object; an emptied position left off it stays empty.
                if (!m_holes.full())
                    m_holes.append(k);
                break;
            }
        }
    }
    S_COLL_BOUNDS bounds;
    object->getBounds(bounds);
    const float values[6] = {bounds.max.x(), bounds.max.y(), bounds.max.z(), bounds.min.x(), bounds.min.y(), bounds.min.z()};
    if (std::all_of(values, values + 6, isUsableBpCoordinate)) {
        for (int a = 0; a < 3; ++a) {
            m_removed.max[a] = std::max(m_removed.max[a], values[a]);
            m_removed.min[a] = std::min(m_removed.min[a], values[3 + a]);
        }
    }
}

// Empties the moved list but leaves the objects' pending flags and the removed region as they are.
void CCollisionBpGrid::drainMoved() {
    const uint64_t movedEntries = std::min<uint64_t>(movedCount(), m_moved.size());
    for (uint64_t k = 0; k < movedEntries; ++k)
        m_moved[k] = nullptr;
    m_movedCount.store(0, std::memory_order_relaxed);
    m_holes.clear();
}

// Keeps boxes in step when two objects trade indices; swapObjectBits does the same for the slab
// marks, and both are needed for a full exchange. Negative or too large indices are ignored.
void CCollisionBpGrid::swapObjectBoxes(int64_t a, int64_t b) {
    if (a < 0 || b < 0 || uint64_t(a) >= m_boxes.size() || uint64_t(b) >= m_boxes.size())
        return;
    std::swap(m_boxes[uint64_t(a)], m_boxes[uint64_t(b)]);
}

void CCollisionBpGrid::swapObjectBits(int64_t a, int64_t b) {
    if (a < 0 || b < 0 || uint64_t(a) >= m_capacity || uint64_t(b) >= m_capacity)
        return;
    for (uint32_t slot = 0; slot < 2; ++slot) {
        for (uint64_t j = 0; j < m_slabCount[slot]; ++j) {
            BpBits& bits = m_slabs[slot][j];
            const bool bitA = testBit(bits, uint64_t(a));
            const bool bitB = testBit(bits, uint64_t(b));
            if (bitA == bitB)
                continue;
            // The bits differ at this point, so flipping both exchanges them. For objects 3 and 40
            // that is bit 3 of word 0 and bit 8 of word 1.
            bits[uint64_t(a) >> 5] ^= 1u << (uint64_t(a) & 31);
            bits[uint64_t(b) >> 5] ^= 1u << (uint64_t(b) & 31);
        }
    }
}

void CCollisionBpGrid::forgetAll() {
    const uint64_t movedEntries = std::min<uint64_t>(movedCount(), m_moved.size());
    std::fill(m_moved.begin(), m_moved.begin() + int64_t(movedEntries), nullptr);
    m_movedCount.store(0, std::memory_order_relaxed);
    m_holes.clear();
    // The opposite of empty: a removed region covering everything, which no grid bounds can
    // strictly contain, so the next update with objects rebuilds.
    m_removed = {{FLT_MAX, FLT_MAX, FLT_MAX}, {-FLT_MAX, -FLT_MAX, -FLT_MAX}};
}

// Adds up the cell lists. The slice codes let only one cell report a pair, so boxes sharing
// several cells are not counted twice.
uint64_t CCollisionBpGrid::pairCount() const {
    uint64_t count = 0;
    for (const auto& list : m_pairLists)
        count += list.size();
    return count;
}

} // namespace vxgl
