// Tests of the offset range heap, the range heap set and the allocation tracker that watches sets.
#include "vxgl/memory/RangeHeap.h"

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/VxglProbe.h"

#include <platform/system/Debug.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using vxgl::CRangeAllocationTracker;
using vxgl::CRangeHeap;
using vxgl::CRangeHeapSet;
using vxgl::S_RANGE_HEAP_DESC;
using vxgl::S_RANGE_NODE;

// Serves blocks from malloc and remembers each live block's tag category, so a test can see what
// was taken and that everything came back. Can be told to refuse after a number of allocations.
class MallocAllocator : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        if (m_remaining == 0) {
            return nullptr;
        }
        if (m_remaining > 0) {
            --m_remaining;
        }
        void* block = std::malloc(size == 0 ? 1 : size);
        if (block != nullptr) {
            m_live[block] = tag.category;
        }
        return block;
    }
    void* allocateZero(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        void* block = allocate(size, tag);
        if (block != nullptr) {
            std::memset(block, 0, size);
        }
        return block;
    }
    void free(void* pointer) override {
        if (pointer == nullptr) {
            return;
        }
        EXPECT_EQ(m_live.erase(pointer), 1u) << "block freed that this allocator did not hand out";
        std::free(pointer);
    }

    // Allow this many more allocations; -1 for no limit.
    void allowAllocations(int count) { m_remaining = count; }
    size_t liveBlocks() const { return m_live.size(); }
    bool allLiveBlocksHaveCategory(int16_t category) const {
        return std::all_of(m_live.begin(), m_live.end(),
                           [&](const auto& entry) { return entry.second == category; });
    }

private:
    std::map<void*, int16_t> m_live;
    int m_remaining = -1;
};

struct Range {
    uint32_t offset;
    uint32_t size;
    bool used;
    bool operator==(const Range&) const = default;
};

std::string describe(const std::vector<Range>& ranges) {
    std::string text;
    for (const Range& range : ranges) {
        text += (range.used ? "used[" : "free[") + std::to_string(range.offset) + "," +
                std::to_string(range.offset + range.size) + ") ";
    }
    return text;
}

// Walks the chain from the top, checking its links, that it covers [base, base + size) without
// gaps, that no two free ranges touch and that the free list holds exactly the free ranges.
// Answers the ranges from the bottom up, the sentinel left out.
std::vector<Range> checkedRanges(const CRangeHeap& heap) {
    std::vector<Range> ranges;
    const S_RANGE_NODE* top = heap.getTopNode();
    if (top == nullptr) {
        ADD_FAILURE() << "heap has no chain";
        return ranges;
    }
    EXPECT_EQ(top->size, 0u);
    EXPECT_EQ(top->higher, nullptr);
    EXPECT_EQ(top->offset, heap.getBaseOffset() + heap.getTotalSize());
    std::set<const S_RANGE_NODE*> freeInChain;
    const S_RANGE_NODE* node = top;
    uint32_t guard = 0;
    while (node->lower != nullptr && ++guard <= heap.getNodeCapacity()) {
        const S_RANGE_NODE* lower = node->lower;
        EXPECT_EQ(lower->higher, node);
        EXPECT_EQ(lower->offset + lower->size, node->offset) << "gap or overlap below " << node->offset;
        EXPECT_GT(lower->size, 0u);
        const bool used = lower->requestedSize != 0;
        if (!used) {
            EXPECT_TRUE(node == top || node->requestedSize != 0) << "free ranges touch at " << node->offset;
            freeInChain.insert(lower);
        }
        ranges.push_back({lower->offset, lower->size, used});
        node = lower;
    }
    EXPECT_LE(guard, heap.getNodeCapacity()) << "chain does not end";
    EXPECT_EQ(node->offset, heap.getBaseOffset());

    std::set<const S_RANGE_NODE*> inFreeList;
    const S_RANGE_NODE* previous = nullptr;
    for (const S_RANGE_NODE* free = heap.getFreeListHead(); free != nullptr; free = free->nextFree) {
        EXPECT_EQ(free->prevFree, previous);
        EXPECT_TRUE(inFreeList.insert(free).second) << "free list loops";
        if (inFreeList.size() > heap.getNodeCapacity()) {
            break;
        }
        previous = free;
    }
    EXPECT_EQ(inFreeList, freeInChain);
    std::reverse(ranges.begin(), ranges.end());
    return ranges;
}

uint32_t availableNodes(const CRangeHeap& heap) {
    return heap.getNodeCapacity() - heap.getHandedOutNodeCount() + VxglProbe::recycledNodeCount(heap);
}

// ---------------------------------------------------------------------------------------------
// Range heap

TEST(RangeHeapTest, InitChecksItsValuesAndTakesTheNodeArrayWithCategoryOne) {
    struct Case {
        const char* name;
        uint32_t base;
        uint32_t size;
        uint32_t nodeCount;
        bool expected;
    };
    // clang-format off
    const Case cases[] = {
        {"plain", 0, 1000, 8, true},
        {"one node", 0, 1000, 1, true},
        {"end just fits", 0xFFFFFF00u, 0xFFu, 4, true},
        {"zero node count", 0, 1000, 0, false},
        {"node count overflows", 0, 1000, std::numeric_limits<uint32_t>::max(), false},
        {"end beyond 32 bits", 0xFFFFFF00u, 0x100u, 4, false},
        {"size beyond 32 bits", 1, std::numeric_limits<uint32_t>::max(), 4, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MallocAllocator allocator;
        CRangeHeap heap;
        ASSERT_EQ(heap.init(c.base, c.size, &allocator, c.nodeCount), c.expected);
        EXPECT_EQ(heap.isInitialised(), c.expected);
        EXPECT_EQ(allocator.liveBlocks(), c.expected ? 1u : 0u);
        if (c.expected) {
            EXPECT_TRUE(allocator.allLiveBlocksHaveCategory(1));
            EXPECT_EQ(heap.getNodeCapacity(), c.nodeCount + 1);
            EXPECT_EQ(checkedRanges(heap), (std::vector<Range>{{c.base, c.size, false}}));
            EXPECT_EQ(heap.getLargestFreeSize(), c.size);
            EXPECT_EQ(heap.getUsedSize(), 0u);
        } else {
            EXPECT_EQ(heap.allocateFromTop(1, 1), nullptr);
            EXPECT_EQ(heap.allocateFromBottom(1, 1, 1000), nullptr);
        }
    }

    MallocAllocator allocator;
    CRangeHeap heap;
    EXPECT_FALSE(heap.init(0, 1000, nullptr, 4));
    allocator.allowAllocations(0);
    EXPECT_FALSE(heap.init(0, 1000, &allocator, 4));
    EXPECT_FALSE(heap.isInitialised());
}

TEST(RangeHeapTest, InitReleasesThePreviousArrayAndReleaseGivesEverythingBack) {
    MallocAllocator allocator;
    {
        CRangeHeap heap;
        ASSERT_TRUE(heap.init(0, 1000, &allocator, 4));
        ASSERT_NE(heap.allocateFromTop(100, 1), nullptr);
        ASSERT_TRUE(heap.init(100, 500, &allocator, 4));
        EXPECT_EQ(allocator.liveBlocks(), 1u);
        EXPECT_EQ(checkedRanges(heap), (std::vector<Range>{{100, 500, false}}));
        heap.release();
        EXPECT_EQ(allocator.liveBlocks(), 0u);
        EXPECT_FALSE(heap.isInitialised());
        EXPECT_EQ(heap.getTotalSize(), 0u);
        ASSERT_TRUE(heap.init(0, 1000, &allocator, 4));
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u) << "the destructor gives the node array back";
}

TEST(RangeHeapTest, ResetMakesTheWholeRangeFreeAgain) {
    MallocAllocator allocator;
    CRangeHeap heap;
    ASSERT_TRUE(heap.init(0, 1000, &allocator, 4));
    ASSERT_NE(heap.allocateFromTop(100, 16), nullptr);
    ASSERT_NE(heap.allocateFromBottom(100, 16, 1000), nullptr);
    heap.reset();
    EXPECT_EQ(checkedRanges(heap), (std::vector<Range>{{0, 1000, false}}));
    EXPECT_EQ(heap.getHandedOutNodeCount(), 2u);
    EXPECT_EQ(VxglProbe::recycledNodeCount(heap), 0u);
    EXPECT_EQ(heap.getUsedSize(), 0u);
}

struct AllocationCase {
    const char* name;
    uint32_t base;
    uint32_t size;
    uint32_t nodeCount;
    bool fromTop;
    uint32_t request;
    uint32_t alignment;
    uint32_t limit; // bottom only
    std::optional<Range> expected;
    std::vector<Range> layout; // after the allocation
};

void runAllocationCases(const std::vector<AllocationCase>& cases) {
    for (const AllocationCase& c : cases) {
        SCOPED_TRACE(c.name);
        MallocAllocator allocator;
        CRangeHeap heap;
        ASSERT_TRUE(heap.init(c.base, c.size, &allocator, c.nodeCount));
        S_RANGE_NODE* node = c.fromTop ? heap.allocateFromTop(c.request, c.alignment)
                                       : heap.allocateFromBottom(c.request, c.alignment, c.limit);
        if (!c.expected) {
            EXPECT_EQ(node, nullptr);
        } else {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->offset, c.expected->offset);
            EXPECT_EQ(node->size, c.expected->size);
            EXPECT_EQ(node->requestedSize, c.request);
        }
        const std::vector<Range> layout = checkedRanges(heap);
        EXPECT_EQ(layout, c.layout) << describe(layout);
    }
}

TEST(RangeHeapTest, AllocateFromTopAlignsTheStartDownFromTheTopOfAFreeRange) {
    // clang-format off
    runAllocationCases({
        {"start 900 aligned down to 896", 0, 1000, 8, true, 100, 16, 0, Range{896, 104, true},
         {{0, 896, false}, {896, 104, true}}},
        {"alignment 0 counts as 1", 0, 1000, 8, true, 100, 0, 0, Range{900, 100, true},
         {{0, 900, false}, {900, 100, true}}},
        {"offsets are absolute", 8, 1000, 8, true, 100, 64, 0, Range{896, 112, true},
         {{8, 888, false}, {896, 112, true}}},
        {"exact fit takes the whole range", 0, 1000, 8, true, 1000, 1, 0, Range{0, 1000, true},
         {{0, 1000, true}}},
        {"too large", 0, 1000, 8, true, 1001, 1, 0, std::nullopt, {{0, 1000, false}}},
        {"alignment pushes the start below the range", 8, 100, 8, true, 100, 16, 0, std::nullopt,
         {{8, 100, false}}},
        {"size 0 is refused", 0, 1000, 8, true, 0, 16, 0, std::nullopt, {{0, 1000, false}}},
        {"alignment not a power of two", 0, 1000, 8, true, 100, 24, 0, std::nullopt, {{0, 1000, false}}},
    });
    // clang-format on
}

TEST(RangeHeapTest, AllocateFromBottomTakesTheAlignedStartBelowTheLimit) {
    // clang-format off
    runAllocationCases({
        {"gap below and tail above", 8, 992, 8, false, 100, 16, 1000, Range{16, 100, true},
         {{8, 8, false}, {16, 100, true}, {116, 884, false}}},
        {"aligned start leaves no gap", 0, 1024, 8, false, 64, 32, 1024, Range{0, 64, true},
         {{0, 64, true}, {64, 960, false}}},
        {"limit just allows the aligned start", 8, 992, 8, false, 100, 16, 116, Range{16, 100, true},
         {{8, 8, false}, {16, 100, true}, {116, 884, false}}},
        {"limit one short", 8, 992, 8, false, 100, 16, 115, std::nullopt, {{8, 992, false}}},
        {"limit below the size", 0, 1000, 8, false, 100, 1, 99, std::nullopt, {{0, 1000, false}}},
        {"exact fit", 0, 100, 8, false, 100, 1, 100, Range{0, 100, true}, {{0, 100, true}}},
        {"no room after aligning", 8, 100, 8, false, 100, 16, 1000, std::nullopt, {{8, 100, false}}},
        {"alignment not a power of two", 0, 1000, 8, false, 100, 3, 1000, std::nullopt, {{0, 1000, false}}},
    });
    // clang-format on
}

TEST(RangeHeapTest, NodeCapacityTwoTakesWholeRangesFromTheTopAndNothingFromTheBottom) {
    // With one node beyond the sentinel nothing can ever be split: the top takes a fitting range
    // whole, as long as the range's own start keeps the alignment (otherwise the caller would get
    // a misaligned start), and the bottom, which always needs two nodes, answers nothing.
    // clang-format off
    runAllocationCases({
        {"split needed: the whole range", 0, 1000, 1, true, 100, 16, 0, Range{0, 1000, true},
         {{0, 1000, true}}},
        {"aligned range start above 0: the whole range", 16, 84, 1, true, 50, 16, 0, Range{16, 84, true},
         {{16, 84, true}}},
        {"misaligned range start: null", 8, 92, 1, true, 50, 16, 0, std::nullopt, {{8, 92, false}}},
        {"aligned start equals the range start", 16, 84, 1, true, 80, 16, 0, Range{16, 84, true},
         {{16, 84, true}}},
        {"slack below the request fills the range", 0, 1000, 1, true, 900, 128, 0, Range{0, 1000, true},
         {{0, 1000, true}}},
        {"bottom needs two nodes even for an exact fit", 0, 1000, 1, false, 1000, 1, 1000, std::nullopt,
         {{0, 1000, false}}},
        {"bottom with a split", 0, 1000, 1, false, 100, 16, 1000, std::nullopt, {{0, 1000, false}}},
    });
    // clang-format on
}

TEST(RangeHeapTest, AllocateFromTopWithoutNodesSkipsMisalignedRangesThatNeedASplit) {
    MallocAllocator allocator;
    CRangeHeap heap;
    ASSERT_TRUE(heap.init(0, 1000, &allocator, 4));
    S_RANGE_NODE* a = heap.allocateFromTop(400, 1);
    ASSERT_NE(heap.allocateFromTop(100, 1), nullptr);
    ASSERT_NE(heap.allocateFromTop(300, 1), nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(availableNodes(heap), 0u);
    ASSERT_TRUE(heap.free(a));
    ASSERT_EQ(checkedRanges(heap),
              (std::vector<Range>{{0, 200, false}, {200, 300, true}, {500, 100, true}, {600, 400, false}}));
    ASSERT_EQ(heap.getFreeListHead()->offset, 600u);

    // [600, 1000) comes first and fits, but only split at 768, and its start 600 is not aligned to
    // 256; [0, 200) fits exactly at 0.
    S_RANGE_NODE* node = heap.allocateFromTop(150, 256);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->offset, 0u);
    EXPECT_EQ(node->size, 200u);
    // Only the misaligned range needing a split is left.
    EXPECT_EQ(heap.allocateFromTop(150, 256), nullptr);
    EXPECT_EQ(checkedRanges(heap),
              (std::vector<Range>{{0, 200, true}, {200, 300, true}, {500, 100, true}, {600, 400, false}}));
}

// Heap [0, 1000) with A [0, 100), B [100, 200), C [200, 300), D [300, 400) in use, [400, 1000) free.
class RangeHeapFreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_heap.init(0, 1000, &m_allocator, 16));
        for (S_RANGE_NODE*& node : m_nodes) {
            node = m_heap.allocateFromBottom(100, 1, 1000);
            ASSERT_NE(node, nullptr);
        }
    }

    MallocAllocator m_allocator;
    CRangeHeap m_heap;
    S_RANGE_NODE* m_nodes[4] = {};
};

TEST_F(RangeHeapFreeTest, FreeMergesWithFreeNeighbours) {
    struct Case {
        const char* name;
        std::vector<int> frees; // indexes into A..D
        std::vector<Range> layout;
        uint32_t recycled;
    };
    // clang-format off
    const Case cases[] = {
        {"neither neighbour free", {1},
         {{0, 100, true}, {100, 100, false}, {200, 100, true}, {300, 100, true}, {400, 600, false}}, 0},
        {"only the higher one free", {3}, {{0, 100, true}, {100, 100, true}, {200, 100, true}, {300, 700, false}},
         1},
        {"only the lower one free", {1, 2}, {{0, 100, true}, {100, 200, false}, {300, 100, true}, {400, 600, false}},
         1},
        {"both free", {1, 3, 2}, {{0, 100, true}, {100, 900, false}}, 3},
        {"lowest range, nothing below", {0}, {{0, 100, false}, {100, 100, true}, {200, 100, true},
                                             {300, 100, true}, {400, 600, false}}, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const uint32_t recycledBefore = VxglProbe::recycledNodeCount(m_heap);
        uint32_t used = m_heap.getUsedSize();
        for (int index : c.frees) {
            ASSERT_TRUE(m_heap.free(m_nodes[index]));
            used -= 100;
        }
        const std::vector<Range> layout = checkedRanges(m_heap);
        EXPECT_EQ(layout, c.layout) << describe(layout);
        EXPECT_EQ(VxglProbe::recycledNodeCount(m_heap) - recycledBefore, c.recycled);
        EXPECT_EQ(m_heap.getUsedSize(), used);
    }
}

TEST_F(RangeHeapFreeTest, FreeRefusesWhatItDidNotHandOut) {
    const std::vector<Range> before = checkedRanges(m_heap);
    EXPECT_FALSE(m_heap.free(nullptr));
    EXPECT_FALSE(m_heap.free(const_cast<S_RANGE_NODE*>(m_heap.getTopNode())));
    EXPECT_FALSE(m_heap.free(const_cast<S_RANGE_NODE*>(m_heap.getFreeListHead())));

    CRangeHeap other;
    ASSERT_TRUE(other.init(0, 1000, &m_allocator, 4));
    S_RANGE_NODE* foreign = other.allocateFromBottom(100, 1, 1000);
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(m_heap.free(foreign));
    EXPECT_EQ(checkedRanges(m_heap), before);

    // D merges with the free range above and its node is recycled: a second free is refused.
    ASSERT_TRUE(m_heap.free(m_nodes[3]));
    EXPECT_FALSE(m_heap.free(m_nodes[3]));
    ASSERT_TRUE(m_heap.free(m_nodes[1]));
    EXPECT_FALSE(m_heap.free(m_nodes[1])) << "a free range is not freed twice";
    EXPECT_EQ(m_heap.getUsedSize(), 200u);
}

TEST(RangeHeapTest, FreeingTheUsedRangeBetweenTwoFreeOnesLeavesOneFreeRange) {
    MallocAllocator allocator;
    CRangeHeap heap;
    ASSERT_TRUE(heap.init(8, 992, &allocator, 8));
    S_RANGE_NODE* node = heap.allocateFromBottom(100, 16, 1000);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(checkedRanges(heap), (std::vector<Range>{{8, 8, false}, {16, 100, true}, {116, 884, false}}));
    // The tail takes the split range's place in the free list and the gap follows it, so the next
    // search meets the larger piece first.
    EXPECT_EQ(heap.getFreeListHead()->offset, 116u);
    EXPECT_EQ(heap.getFreeListHead()->nextFree->offset, 8u);
    ASSERT_TRUE(heap.free(node));
    EXPECT_EQ(checkedRanges(heap), (std::vector<Range>{{8, 992, false}}));
    EXPECT_EQ(heap.getLargestFreeSize(), 992u);
    EXPECT_EQ(heap.getFreeListHead()->nextFree, nullptr);
}

TEST(RangeHeapTest, RecycledNodesAreReusedOnceTheArrayIsUsedUp) {
    MallocAllocator allocator;
    CRangeHeap heap;
    ASSERT_TRUE(heap.init(0, 1000, &allocator, 3));
    const S_RANGE_NODE* whole = heap.getFreeListHead();
    S_RANGE_NODE* a = heap.allocateFromTop(100, 1);
    S_RANGE_NODE* b = heap.allocateFromTop(100, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(heap.getHandedOutNodeCount(), heap.getNodeCapacity());
    // No node is left to split with: the free range below goes whole.
    S_RANGE_NODE* rest = heap.allocateFromTop(100, 1);
    ASSERT_EQ(rest, whole);
    EXPECT_EQ(rest->size, 800u);
    EXPECT_EQ(rest->requestedSize, 100u);

    ASSERT_TRUE(heap.free(a));
    ASSERT_TRUE(heap.free(b));    // merges into the free range above it: b returns
    ASSERT_TRUE(heap.free(rest)); // merges likewise: the lowest range's node returns
    EXPECT_EQ(VxglProbe::recycledNodeCount(heap), 2u);
    EXPECT_EQ(checkedRanges(heap), (std::vector<Range>{{0, 1000, false}}));

    S_RANGE_NODE* c = heap.allocateFromTop(100, 1);
    S_RANGE_NODE* d = heap.allocateFromTop(100, 1);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(d, nullptr);
    const std::set<const S_RANGE_NODE*> reused{c, d};
    EXPECT_EQ(reused, (std::set<const S_RANGE_NODE*>{b, whole}));
    EXPECT_EQ(heap.getHandedOutNodeCount(), heap.getNodeCapacity());
    EXPECT_EQ(VxglProbe::recycledNodeCount(heap), 0u);
    EXPECT_EQ(checkedRanges(heap), (std::vector<Range>{{0, 800, false}, {800, 100, true}, {900, 100, true}}));
}

TEST(RangeHeapTest, ContainsLooksAtTheNodeOffset) {
    MallocAllocator allocator;
    CRangeHeap heap;
    ASSERT_TRUE(heap.init(100, 50, &allocator, 4));
    S_RANGE_NODE probe;
    const std::pair<uint32_t, bool> cases[] = {{99, false}, {100, true}, {149, true}, {150, false}};
    for (const auto& [offset, inside] : cases) {
        probe.offset = offset;
        EXPECT_EQ(heap.contains(&probe), inside) << offset;
    }
    EXPECT_FALSE(heap.contains(nullptr));
}

// Random top and bottom allocations and frees, each checked against a simple model: the ranges in
// use are exactly the ones handed out, none overlap, all lie inside the heap, alignments and
// limits hold, and a null answer happens only when no free range could serve the request.
TEST(RangeHeapTest, RandomAllocationsAgreeWithAModel) {
    constexpr uint32_t kBase = 4096;
    constexpr uint32_t kSize = 65536;
    constexpr uint32_t kEnd = kBase + kSize;
    MallocAllocator allocator;
    CRangeHeap heap;
    ASSERT_TRUE(heap.init(kBase, kSize, &allocator, 40));

    std::mt19937 random(20240611u);
    std::map<S_RANGE_NODE*, Range> live;
    int topAnswers = 0, topNulls = 0, bottomAnswers = 0, bottomNulls = 0, frees = 0;

    for (int step = 0; step < 6000; ++step) {
        SCOPED_TRACE(step);
        const uint32_t choice = random() % 10;
        if (choice < 3 && !live.empty()) {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            ASSERT_TRUE(heap.free(it->first));
            live.erase(it);
            ++frees;
        } else {
            const bool fromTop = choice < 7;
            const uint32_t request = 1 + random() % 4000;
            const uint32_t alignment = 1u << (random() % 9);
            const uint32_t limit = kBase + random() % (kSize + 1);
            const std::vector<Range> before = checkedRanges(heap);
            const uint32_t spare = availableNodes(heap);
            S_RANGE_NODE* node = fromTop ? heap.allocateFromTop(request, alignment)
                                         : heap.allocateFromBottom(request, alignment, limit);
            if (node != nullptr) {
                ASSERT_EQ(live.count(node), 0u);
                EXPECT_EQ(node->requestedSize, request);
                EXPECT_EQ(node->offset % alignment, 0u);
                EXPECT_GE(node->offset, kBase);
                EXPECT_LE(uint64_t(node->offset) + node->size, kEnd);
                if (fromTop) {
                    EXPECT_GE(node->size, request);
                    ++topAnswers;
                } else {
                    EXPECT_EQ(node->size, request);
                    EXPECT_LE(node->offset + request, limit);
                    ++bottomAnswers;
                }
                live[node] = {node->offset, node->size, true};
            } else {
                // Which free ranges could have served the request, whole or split?
                bool exactFit = false, splitFit = false, wholeFit = false;
                for (const Range& range : before) {
                    if (range.used) {
                        continue;
                    }
                    const uint64_t end = uint64_t(range.offset) + range.size;
                    if (fromTop) {
                        if (range.size < request) {
                            continue;
                        }
                        const uint64_t start = (end - request) & ~uint64_t(alignment - 1);
                        exactFit |= start == range.offset;
                        splitFit |= start > range.offset;
                        // Without a node such a range is still handed out whole.
                        wholeFit |= start > range.offset && range.offset % alignment == 0;
                    } else {
                        const uint64_t start =
                            (uint64_t(range.offset) + alignment - 1) & ~uint64_t(alignment - 1);
                        splitFit |= start + request <= end && start + request <= limit;
                    }
                }
                if (fromTop) {
                    EXPECT_FALSE(exactFit);
                    EXPECT_FALSE(wholeFit);
                    EXPECT_TRUE(!splitFit || spare == 0);
                    ++topNulls;
                } else {
                    EXPECT_TRUE(!splitFit || spare < 2);
                    ++bottomNulls;
                }
            }
        }

        const std::vector<Range> ranges = checkedRanges(heap);
        std::vector<Range> used, expected;
        uint32_t usedSize = 0, largestFree = 0;
        for (const Range& range : ranges) {
            if (range.used) {
                used.push_back(range);
                usedSize += range.size;
            } else {
                largestFree = std::max(largestFree, range.size);
            }
        }
        for (const auto& entry : live) {
            expected.push_back(entry.second);
        }
        std::sort(expected.begin(), expected.end(),
                  [](const Range& a, const Range& b) { return a.offset < b.offset; });
        ASSERT_EQ(used, expected) << describe(ranges);
        ASSERT_EQ(heap.getUsedSize(), usedSize);
        ASSERT_EQ(heap.getLargestFreeSize(), largestFree);
    }
    // The run must have reached every path, node exhaustion included.
    EXPECT_GT(topAnswers, 100);
    EXPECT_GT(topNulls, 10);
    EXPECT_GT(bottomAnswers, 100);
    EXPECT_GT(bottomNulls, 10);
    EXPECT_GT(frees, 100);
}

// ---------------------------------------------------------------------------------------------
// Range heap set and tracker

// The tracker is process-wide: every test starts and ends with it empty and at its defaults.
class RangeHeapSetTest : public ::testing::Test {
protected:
    void SetUp() override { resetTracker(); }
    void TearDown() override { resetTracker(); }

    static void resetTracker() {
        CRangeAllocationTracker& tracker = CRangeAllocationTracker::instance();
        tracker.shutdown();
        tracker.setRecording(true);
        tracker.setBreakOnFailure(false);
        VxglProbe::clearDebugTable(tracker);
        tracker.setDebugTableEnabled(false);
        tracker.configureSet(CRangeAllocationTracker::kMainSetName, nullptr);
        tracker.configureSet(CRangeAllocationTracker::kLocalSetName, nullptr);
    }

    CRangeAllocationTracker& tracker() { return CRangeAllocationTracker::instance(); }

    MallocAllocator m_allocator;
    const S_RANGE_HEAP_DESC m_desc[3] = {{3, 1000, 8}, {0, 2000, 4}, {0, 500, 2}};
    int m_userData = 0;
};

TEST_F(RangeHeapSetTest, InitLaysTheRangeHeapsSideBySide) {
    CRangeHeapSet set;
    EXPECT_FALSE(set.isValid());
    ASSERT_TRUE(set.init(&m_allocator, &m_userData, m_desc));
    EXPECT_TRUE(set.isValid());
    EXPECT_EQ(set.getUserData(), &m_userData);
    ASSERT_EQ(set.getHeapCount(), 3u);
    const uint32_t bases[] = {0, 1000, 3000};
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(set.getBaseOffset(i), bases[i]);
        EXPECT_EQ(set.getHeap(i)->getTotalSize(), m_desc[i].size);
        EXPECT_EQ(set.getHeap(i)->getNodeCapacity(), m_desc[i].nodeCount + 1);
    }
    EXPECT_EQ(set.getBaseOffset(3), 0u);
    EXPECT_EQ(set.getHeap(3), nullptr);
    EXPECT_EQ(set.getTotalSize(), 1000u);
    EXPECT_EQ(set.getLargestFreeSize(), 1000u);
    // The heap array and three node arrays, all under category 1.
    EXPECT_EQ(m_allocator.liveBlocks(), 4u);
    EXPECT_TRUE(m_allocator.allLiveBlocksHaveCategory(1));

    set.release();
    EXPECT_FALSE(set.isValid());
    EXPECT_EQ(set.getHeapCount(), 0u);
    EXPECT_EQ(m_allocator.liveBlocks(), 0u);
    EXPECT_EQ(set.allocateFromTop(10, 1), nullptr);
}

TEST_F(RangeHeapSetTest, InitRejectsBadDescriptionsAndLeavesNothingBehind) {
    const uint32_t half = 0x80000000u;
    struct Case {
        const char* name;
        std::vector<S_RANGE_HEAP_DESC> desc;
        int allowedAllocations;
    };
    // clang-format off
    const Case cases[] = {
        {"empty description", {}, -1},
        {"count 0", {{0, 1000, 8}}, -1},
        {"count beyond the records", {{3, 1000, 8}, {0, 1000, 8}}, -1},
        {"node count 0 in a later record", {{2, 1000, 8}, {0, 1000, 0}}, -1},
        {"sizes overflow 32 bits", {{2, half, 8}, {0, half, 8}}, -1},
        {"heap array refused", {{2, 1000, 8}, {0, 1000, 8}}, 0},
        {"second node array refused", {{2, 1000, 8}, {0, 1000, 8}}, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MallocAllocator allocator;
        allocator.allowAllocations(c.allowedAllocations);
        CRangeHeapSet set;
        EXPECT_FALSE(set.init(&allocator, nullptr, c.desc));
        EXPECT_FALSE(set.isValid());
        EXPECT_EQ(set.getHeapCount(), 0u);
        EXPECT_EQ(allocator.liveBlocks(), 0u);
    }
    MallocAllocator allocator;
    CRangeHeapSet set;
    EXPECT_FALSE(set.init(nullptr, nullptr, m_desc));
    // Sizes summing to exactly 2^32 - 1 still fit.
    const S_RANGE_HEAP_DESC largest[2] = {{2, half, 1}, {0, half - 1, 1}};
    EXPECT_TRUE(set.init(&allocator, nullptr, largest));
    EXPECT_EQ(set.getBaseOffset(1), half);
}

TEST_F(RangeHeapSetTest, AllocationsGoThroughHeapZeroAndAreTracked) {
    CRangeHeapSet set;
    ASSERT_TRUE(set.init(&m_allocator, nullptr, m_desc));
    const uint32_t sequence = tracker().getSequenceCounter();

    S_RANGE_NODE* top = set.allocateFromTop(100, 16);
    S_RANGE_NODE* bottom = set.allocateFromBottom(100, 1, 1000);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(top->offset, 896u);
    EXPECT_EQ(bottom->offset, 0u);
    EXPECT_EQ(set.getUsedSize(), 204u);
    EXPECT_EQ(set.getHeap(1)->getUsedSize(), 0u);

    ASSERT_EQ(tracker().getRecordCount(), 2u);
    const vxgl::S_RANGE_ALLOCATION_RECORD* record = tracker().findRecord(top);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->sequence, sequence + 1);
    EXPECT_EQ(record->set, &set);
    ASSERT_NE(tracker().findRecord(bottom), nullptr);
    EXPECT_EQ(tracker().findRecord(bottom)->sequence, sequence + 2);

    // A failed allocation is not recorded and takes no sequence number.
    EXPECT_EQ(set.allocateFromBottom(2000, 1, 1000), nullptr);
    EXPECT_EQ(tracker().getSequenceCounter(), sequence + 2);

    ASSERT_TRUE(set.free(top));
    EXPECT_EQ(tracker().findRecord(top), nullptr);
    EXPECT_EQ(tracker().getRecordCount(), 1u);
    EXPECT_EQ(set.getUsedSize(), 100u);

    tracker().setRecording(false);
    S_RANGE_NODE* unrecorded = set.allocateFromTop(50, 1);
    ASSERT_NE(unrecorded, nullptr);
    EXPECT_EQ(tracker().findRecord(unrecorded), nullptr);
    EXPECT_EQ(tracker().getSequenceCounter(), sequence + 2);

    // Releasing the set drops the records of ranges still handed out.
    set.release();
    EXPECT_EQ(tracker().getRecordCount(), 0u);
}

TEST_F(RangeHeapSetTest, FreeFindsTheRangeHeapHoldingTheOffset) {
    CRangeHeapSet set;
    ASSERT_TRUE(set.init(&m_allocator, nullptr, m_desc));
    S_RANGE_NODE* inSecond = set.getHeap(1)->allocateFromTop(50, 1);
    S_RANGE_NODE* inThird = set.getHeap(2)->allocateFromTop(20, 1);
    ASSERT_NE(inSecond, nullptr);
    ASSERT_NE(inThird, nullptr);
    EXPECT_EQ(inSecond->offset, 2950u);
    EXPECT_EQ(inThird->offset, 3480u);

    EXPECT_TRUE(set.free(inSecond));
    EXPECT_TRUE(set.free(inThird));
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(set.getHeap(i)->getUsedSize(), 0u) << i;
        EXPECT_EQ(checkedRanges(*set.getHeap(i)).size(), 1u) << i;
    }

    // A node lying outside every range heap goes to range heap 0, which refuses a node not its own.
    CRangeHeap outside;
    ASSERT_TRUE(outside.init(5000, 100, &m_allocator, 4));
    S_RANGE_NODE* stray = outside.allocateFromBottom(10, 1, 5100);
    ASSERT_NE(stray, nullptr);
    EXPECT_FALSE(set.free(stray));
    EXPECT_FALSE(set.free(nullptr));
}

TEST_F(RangeHeapSetTest, FailedTopAllocationSignalsTheDebuggerWhenAsked) {
    if (platform::IsDebuggerPresent()) {
        GTEST_SKIP() << "breaks are counted only without a debugger";
    }
    CRangeHeapSet set;
    ASSERT_TRUE(set.init(&m_allocator, nullptr, m_desc));
    ASSERT_NE(set.allocateFromTop(300, 1), nullptr);

    const uint64_t breaks = platform::debugBreakCount();
    EXPECT_EQ(set.allocateFromTop(2000, 1), nullptr);
    EXPECT_EQ(platform::debugBreakCount(), breaks) << "flag not set";

    tracker().setBreakOnFailure(true);
    platform::DebugOutputCapture capture;
    EXPECT_EQ(set.allocateFromTop(2000, 1), nullptr);
    EXPECT_EQ(platform::debugBreakCount(), breaks + 1);
    const std::string text = capture.text();
    EXPECT_NE(text.find("largest free 700"), std::string::npos) << text;
    EXPECT_NE(text.find("used 300"), std::string::npos) << text;
    EXPECT_NE(text.find("total 1000"), std::string::npos) << text;

    EXPECT_EQ(set.allocateFromBottom(2000, 1, 1000), nullptr);
    EXPECT_EQ(platform::debugBreakCount(), breaks + 1) << "only the top allocation breaks";
    EXPECT_NE(set.allocateFromTop(100, 1), nullptr);
    EXPECT_EQ(platform::debugBreakCount(), breaks + 1);
}

TEST_F(RangeHeapSetTest, DebugTableSignalsOnAWatchedSequenceNumber) {
    if (platform::IsDebuggerPresent()) {
        GTEST_SKIP() << "breaks are counted only without a debugger";
    }
    CRangeHeapSet set;
    ASSERT_TRUE(set.init(&m_allocator, nullptr, m_desc));
    const uint32_t next = tracker().getSequenceCounter() + 1;
    ASSERT_TRUE(VxglProbe::setDebugSequence(tracker(), 3, next + 1));
    EXPECT_FALSE(VxglProbe::setDebugSequence(tracker(), CRangeAllocationTracker::kDebugTableSize, next));

    const uint64_t breaks = platform::debugBreakCount();
    ASSERT_NE(set.allocateFromTop(10, 1), nullptr);
    ASSERT_NE(set.allocateFromTop(10, 1), nullptr);
    EXPECT_EQ(platform::debugBreakCount(), breaks) << "table not enabled";

    ASSERT_TRUE(VxglProbe::setDebugSequence(tracker(), 0, tracker().getSequenceCounter() + 2));
    tracker().setDebugTableEnabled(true);
    ASSERT_NE(set.allocateFromTop(10, 1), nullptr);
    EXPECT_EQ(platform::debugBreakCount(), breaks);
    ASSERT_NE(set.allocateFromBottom(10, 1, 1000), nullptr);
    EXPECT_EQ(platform::debugBreakCount(), breaks + 1);
}

TEST_F(RangeHeapSetTest, TrackerShutdownFreesTheRecordsAndNamesTheTwoSets) {
    CRangeHeapSet main;
    CRangeHeapSet local;
    ASSERT_TRUE(main.init(&m_allocator, nullptr, m_desc));
    ASSERT_TRUE(local.init(&m_allocator, nullptr, m_desc));
    EXPECT_TRUE(tracker().configureSet("main", &main));
    EXPECT_TRUE(tracker().configureSet("local", &local));
    EXPECT_FALSE(tracker().configureSet("other", &main));
    EXPECT_FALSE(tracker().configureSet(nullptr, &main));
    EXPECT_EQ(tracker().getSet("main"), &main);
    EXPECT_EQ(tracker().getSet("local"), &local);
    EXPECT_EQ(tracker().getSet("other"), nullptr);

    tracker().startup();
    S_RANGE_NODE* a = tracker().getSet("main")->allocateFromTop(10, 1);
    S_RANGE_NODE* b = tracker().getSet("local")->allocateFromTop(10, 1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(tracker().findRecord(a)->set, &main);
    EXPECT_EQ(tracker().findRecord(b)->set, &local);
    EXPECT_EQ(tracker().getRecordCount(), 2u);

    tracker().shutdown();
    EXPECT_EQ(tracker().getRecordCount(), 0u);
    // Freeing after shutdown finds no record and still gives the range back.
    EXPECT_TRUE(main.free(a));
    EXPECT_EQ(main.getUsedSize(), 0u);
}

} // namespace
