// Tests of the engine heap: block layout, splitting and merging, aligned allocation, statistics,
// failure reporting, the consistency check, and a long random run against a simple model.
#include "vxgl/memory/MemoryAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using vxgl::CMemoryAllocator;
using vxgl::IMemoryAllocator;
using vxgl::S_ALLOC_TAG;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kArenaAlignment = 4096;
constexpr int kAlign16 = 4;
constexpr int kClasses16 = 16;
constexpr uint64_t kHeader = 32;

const S_ALLOC_TAG kTag{47, 10, nullptr};

// Raw memory for one heap, aligned to a page so that block addresses can be predicted.
class Arena {
public:
    explicit Arena(uint64_t size) : m_size(size), m_memory(::operator new(size, std::align_val_t{kArenaAlignment})) {
        std::memset(m_memory, 0xCD, size);
    }
    ~Arena() { ::operator delete(m_memory, std::align_val_t{kArenaAlignment}); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    uint8_t* base() const { return static_cast<uint8_t*>(m_memory); }
    uint64_t size() const { return m_size; }

private:
    uint64_t m_size;
    void* m_memory;
};

// The header words of a block, read and written through memcpy since the payload pointer is all
// a caller has.
int64_t headerWord(const CMemoryAllocator& heap, const void* payload, int word) {
    int64_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(payload) - heap.headerSize() + 8 * word, sizeof value);
    return value;
}

void setHeaderWord(const CMemoryAllocator& heap, void* payload, int word, int64_t value) {
    std::memcpy(static_cast<uint8_t*>(payload) - heap.headerSize() + 8 * word, &value, sizeof value);
}

// Records every failure report in order; installed for the lifetime of the object and the
// previous callback put back afterwards.
class RecordingCallback : public vxgl::ICMemoryAllocatorCallBack {
public:
    struct Call {
        int slot;
        uint64_t size;
        uint64_t alignment;
        void* pointer;
        int16_t category;
        IMemoryAllocator* allocator;
    };

    RecordingCallback() : m_previous(vxgl::getAllocatorFailureCallback()) {
        vxgl::setAllocatorFailureCallback(this, false);
    }
    ~RecordingCallback() override { vxgl::setAllocatorFailureCallback(m_previous, false); }

    void onAllocateFailed(uint64_t size, const S_ALLOC_TAG& tag, IMemoryAllocator* allocator) override {
        calls.push_back({1, size, 0, nullptr, tag.category, allocator});
    }
    void onAllocateAlignedFailed(uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) override {
        calls.push_back({2, size, alignment, nullptr, tag.category, nullptr});
    }
    void onReallocateFailed(void* pointer, uint64_t size, const S_ALLOC_TAG& tag) override {
        calls.push_back({3, size, 0, pointer, tag.category, nullptr});
    }
    void onReallocateAlignedFailed(void* pointer, uint64_t size, uint64_t alignment, const S_ALLOC_TAG& tag) override {
        calls.push_back({4, size, alignment, pointer, tag.category, nullptr});
    }

    std::vector<int> slots() const {
        std::vector<int> result;
        for (const Call& call : calls) {
            result.push_back(call.slot);
        }
        return result;
    }

    std::vector<Call> calls;

private:
    vxgl::ICMemoryAllocatorCallBack* m_previous;
};

class MemoryAllocatorTest : public ::testing::Test {
protected:
    void initHeap(uint64_t arenaSize = kMiB) {
        m_arena = std::make_unique<Arena>(arenaSize);
        heap.init(m_arena->base(), arenaSize, kAlign16, kAlign16, kClasses16);
        ASSERT_TRUE(heap.isInitialised());
    }

    uint8_t* base() const { return m_arena->base(); }

    // Payload of the single free block of a fresh heap.
    uint64_t initialPayload() { return heap.getTotalSize() - heap.headerSize(); }

    // Leaves exactly one free block of the given payload after one filler block in use.
    void* leaveOneFreeBlock(uint64_t payload) {
        void* filler = heap.allocate(initialPayload() - payload - kHeader, kTag);
        EXPECT_NE(filler, nullptr);
        EXPECT_EQ(heap.getLargestFreeSize(), payload);
        return filler;
    }

    void expectConsistent(int64_t usedBlocks) {
        EXPECT_EQ(heap.validate(), usedBlocks);
        EXPECT_TRUE(heap.lastValidationPassed());
    }

    std::unique_ptr<Arena> m_arena;
    CMemoryAllocator heap;
};

TEST_F(MemoryAllocatorTest, FreshHeapIsOneFreeBlockInTheLastClass) {
    initHeap();
    // Heads: 16 * 8 = 128 bytes, already 16-aligned; the block area is the rest.
    EXPECT_EQ(heap.getTotalSize(), kMiB - 128);
    EXPECT_EQ(heap.getLargestFreeSize(), kMiB - 128 - 32);
    EXPECT_EQ(heap.getUsedSize(), 0u);
    EXPECT_EQ(heap.getPeakUsedSize(), 0);
    expectConsistent(0);

    // The whole block is served from class 15, so a request of all of it succeeds and lands right
    // after the heads.
    void* all = heap.allocate(kMiB - 128 - 32, kTag);
    ASSERT_EQ(all, base() + 128 + 32);
    EXPECT_EQ(heap.getLargestFreeSize(), 0u);
    expectConsistent(1);
}

struct LayoutCase {
    int alignmentExponent;
    int granularityExponent;
    int classes;
    uint64_t header;
    uint64_t firstOffset;
    uint64_t zeroRequestPayload;
};

TEST(MemoryAllocatorLayout, HeaderAndFirstBlockFollowAlignmentAndClassCount) {
    const LayoutCase cases[] = {
        // header = (A + 31) rounded down to A; first block at base + 8N rounded up to A.
        {3, 4, 3, 32, 24, 8},
        {4, 4, 16, 32, 128, 16},
        {4, 4, 1, 32, 16, 16},
        {5, 4, 16, 32, 128, 32},
        {6, 4, 16, 64, 128, 64},
        {8, 4, 16, 256, 256, 256},
        {4, 8, 5, 32, 48, 16},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE("alignment exponent " + std::to_string(c.alignmentExponent) + ", classes " +
                     std::to_string(c.classes));
        Arena arena(64 * 1024);
        CMemoryAllocator heap;
        heap.init(arena.base(), arena.size(), c.alignmentExponent, c.granularityExponent, c.classes);
        ASSERT_TRUE(heap.isInitialised());
        EXPECT_EQ(heap.headerSize(), c.header);
        EXPECT_EQ(heap.alignment(), uint64_t{1} << c.alignmentExponent);
        const uint64_t managed = (arena.size() - c.firstOffset) & ~(heap.alignment() - 1);
        EXPECT_EQ(heap.getTotalSize(), managed);
        EXPECT_EQ(heap.getLargestFreeSize(), managed - c.header);

        void* zero = heap.allocate(0, kTag);
        ASSERT_EQ(zero, arena.base() + c.firstOffset + c.header);
        EXPECT_EQ(heap.getBlockSize(zero), c.zeroRequestPayload);
        void* hundred = heap.allocate(100, kTag);
        ASSERT_NE(hundred, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(hundred) % heap.alignment(), 0u);
        EXPECT_EQ(heap.getBlockSize(hundred), (100 + heap.alignment() - 1) & ~(heap.alignment() - 1));
        EXPECT_EQ(heap.validate(), 2);
        EXPECT_TRUE(heap.lastValidationPassed());
    }
}

TEST(MemoryAllocatorLayout, ArgumentsThatCannotDescribeAHeapLeaveItUninitialised) {
    Arena arena(4096);
    struct Case {
        const char* name;
        void* memory;
        uint64_t size;
        int alignmentExponent;
        int granularityExponent;
        int classes;
    };
    const Case cases[] = {
        {"null memory", nullptr, 4096, 4, 4, 16},
        {"alignment below the header words", arena.base(), 4096, 2, 4, 16},
        {"alignment exponent too large", arena.base(), 4096, 40, 4, 16},
        {"negative granularity", arena.base(), 4096, 4, -1, 16},
        {"no size class", arena.base(), 4096, 4, 4, 0},
        {"too small for the heads", arena.base(), 100, 4, 4, 16},
        {"no room for one block", arena.base(), 128 + 32 + 8, 4, 4, 16},
        {"heads not word aligned", arena.base() + 4, 4000, 4, 4, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMemoryAllocator heap;
        heap.init(c.memory, c.size, c.alignmentExponent, c.granularityExponent, c.classes);
        EXPECT_FALSE(heap.isInitialised());
        EXPECT_EQ(heap.getUsedBlockCount(), -1);
    }
    // The smallest block that fits heads, one header and one unit of payload is accepted.
    CMemoryAllocator smallest;
    smallest.init(arena.base(), 128 + 32 + 16, 4, 4, 16);
    ASSERT_TRUE(smallest.isInitialised());
    EXPECT_NE(smallest.allocate(16, kTag), nullptr);
    EXPECT_EQ(smallest.validate(), 1);
}

TEST_F(MemoryAllocatorTest, RequestsAreRoundedToTheAlignment) {
    initHeap();
    const std::pair<uint64_t, uint64_t> cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {100, 112}, {240, 240},
                                                   {4095, 4096}};
    uint64_t used = 0;
    for (const auto& [request, payload] : cases) {
        SCOPED_TRACE(request);
        void* p = heap.allocate(request, kTag);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(heap.getBlockSize(p), payload);
        EXPECT_EQ(headerWord(heap, p, 1), -static_cast<int64_t>(payload));
        used += payload;
        EXPECT_EQ(heap.getUsedSize(), used);
    }
    expectConsistent(std::size(cases));
}

TEST_F(MemoryAllocatorTest, FreeBlockIsSplitOnlyWhenItExceedsHeaderPlusRequest) {
    struct Case {
        uint64_t freePayload;
        uint64_t request;
        uint64_t blockSize;
        uint64_t freeLeft;
    };
    const Case cases[] = {
        {48, 16, 48, 0},   // 48 is not greater than 32 + 16: taken whole
        {64, 16, 16, 16},  // split: the rest keeps 64 - 48
        {80, 16, 16, 32},
        {64, 32, 64, 0},   // exactly header + request: taken whole
        {48, 48, 48, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("free " + std::to_string(c.freePayload) + ", request " + std::to_string(c.request));
        initHeap();
        leaveOneFreeBlock(c.freePayload);
        void* p = heap.allocate(c.request, kTag);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(heap.getBlockSize(p), c.blockSize);
        EXPECT_EQ(heap.getLargestFreeSize(), c.freeLeft);
        EXPECT_EQ(heap.getUsedSize(), initialPayload() - c.freePayload - kHeader + c.blockSize);
        expectConsistent(2);
        heap.free(p);
        EXPECT_EQ(heap.getLargestFreeSize(), c.freePayload);
        expectConsistent(1);
    }
}

TEST_F(MemoryAllocatorTest, FirstFitInTheHintListTakesTheLastFreedBlockFirst) {
    struct Case {
        std::vector<int> freeOrder;  // 0: the 304-byte block, 1: the 400-byte block
        uint64_t request;
        int expected;  // index of the block that serves it; 2: the tail
    };
    const Case cases[] = {
        {{0, 1}, 16, 1},
        {{1, 0}, 16, 0},
        {{1, 0}, 350, 1},  // the head is too small: the next block of the list fits
        {{0, 1}, 500, 2},  // neither fits: the tail, last in the list, serves it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.freeOrder) + " request " + std::to_string(c.request));
        initHeap();
        void* candidates[3];
        candidates[0] = heap.allocate(300, kTag);
        heap.allocate(16, kTag);
        candidates[1] = heap.allocate(400, kTag);
        heap.allocate(16, kTag);
        candidates[2] = heap.allocate(0, kTag);
        heap.free(candidates[2]);
        for (int index : c.freeOrder) {
            heap.free(candidates[index]);
        }
        EXPECT_EQ(heap.allocate(c.request, kTag), candidates[c.expected]);
        expectConsistent(3);
    }
}

// Blocks 0 and 1 (1,000 and 40,000 bytes) are freed, with the tail behind them in the list; a
// sparing request of 16 KiB or more spares blocks of 16 KiB or more while a smaller one fits
// among the next `candidates` fitting blocks.
TEST_F(MemoryAllocatorTest, ASparingRequestTakesASmallFittingBlockBehindLargeOnes) {
    struct Case {
        std::vector<int> freeOrder;  // 0: the 1,000-byte block, 1: the 40,000-byte block
        uint64_t request;
        int candidates;
        int expected;  // index of the block that serves it; 2: the tail
    };
    const Case cases[] = {
        {{0, 1}, 100, 4, 0},   // the large block heads the list: the small one behind it serves
        {{1, 0}, 100, 4, 0},   // the small one heads the list anyway
        {{0, 1}, 100, 1, 1},   // only one large candidate may be passed: first fit
        {{0, 1}, 2000, 4, 1},  // the small one does not fit: the first large block that does
        {{0, 1}, 50000, 4, 2}, // only the tail fits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.freeOrder) + " request " + std::to_string(c.request));
        initHeap();
        void* candidates[3];
        candidates[0] = heap.allocate(1000, kTag);
        heap.allocate(16, kTag);
        candidates[1] = heap.allocate(40000, kTag);
        heap.allocate(16, kTag);
        candidates[2] = heap.allocate(0, kTag);
        heap.free(candidates[2]);
        for (int index : c.freeOrder) {
            heap.free(candidates[index]);
        }
        EXPECT_EQ(heap.tryAllocateSparing(c.request, kTag, 16 * 1024, c.candidates), candidates[c.expected]);
        expectConsistent(3);
    }
    initHeap();
    void* full = heap.allocate(kMiB - 4096, kTag);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(heap.tryAllocateSparing(8192, kTag, 16 * 1024, 4), nullptr) << "nothing fits";
}

TEST_F(MemoryAllocatorTest, FreedNeighboursMergeIntoOneBlockWhateverTheOrder) {
    const std::vector<std::vector<int>> orders = {{0, 1}, {1, 0}, {0, 2, 1}, {1, 2, 0}, {2, 0, 1}};
    for (const auto& order : orders) {
        SCOPED_TRACE(::testing::PrintToString(order));
        initHeap();
        void* blocks[3];
        for (void*& block : blocks) {
            block = heap.allocate(64, kTag);
            ASSERT_NE(block, nullptr);
        }
        void* fence = heap.allocate(16, kTag);  // keeps the freed blocks apart from the tail
        for (int index : order) {
            heap.free(blocks[index]);
        }
        // One free block at the first freed address whose payload swallowed the headers between.
        const uint64_t expected = order.size() * 64 + (order.size() - 1) * kHeader;
        EXPECT_EQ(headerWord(heap, blocks[0], 1), static_cast<int64_t>(expected));
        void* after = order.size() == 2 ? blocks[2] : fence;
        EXPECT_EQ(headerWord(heap, after, 0), reinterpret_cast<intptr_t>(blocks[0]) - static_cast<intptr_t>(kHeader));
        expectConsistent(order.size() == 2 ? 2 : 1);
        heap.free(fence);
        if (order.size() == 3) {
            // Freeing the fence joins everything back into the single block of a fresh heap.
            EXPECT_EQ(heap.getLargestFreeSize(), initialPayload());
            expectConsistent(0);
        }
    }
}

TEST(MemoryAllocatorUninitialised, AnswersNullAndReportsEveryFailure) {
    CMemoryAllocator never;
    CMemoryAllocator forgotten;
    Arena arena(64 * 1024);
    forgotten.init(arena.base(), arena.size(), 4, 4, 16);
    void* stale = forgotten.allocate(64, kTag);
    ASSERT_NE(stale, nullptr);
    forgotten.makeUninitialised();

    for (CMemoryAllocator* heap : {&never, &forgotten}) {
        SCOPED_TRACE(heap == &never ? "never initialised" : "made uninitialised");
        RecordingCallback recorder;
        const S_ALLOC_TAG tag{12, 34, "file"};
        EXPECT_EQ(heap->getUsedBlockCount(), -1);
        EXPECT_EQ(heap->getUsedSize(), 0u);
        EXPECT_EQ(heap->getTotalSize(), 0u);
        EXPECT_EQ(heap->getLargestFreeSize(), 0u);
        EXPECT_EQ(heap->getUsedSizeOfCategory(47), 0u);
        EXPECT_EQ(heap->getBlockSize(stale), 0u);
        EXPECT_EQ(heap->getAllocTag(stale), nullptr);
        EXPECT_EQ(heap->validate(), -1);
        EXPECT_FALSE(heap->lastValidationPassed());
        heap->free(stale);  // ignored

        EXPECT_EQ(heap->allocate(100, tag), nullptr);
        EXPECT_EQ(heap->allocateZero(100, tag), nullptr);
        EXPECT_EQ(heap->allocateAligned(100, 64, tag), nullptr);
        EXPECT_EQ(heap->allocateAlignedZero(100, 64, tag), nullptr);
        EXPECT_EQ(heap->reallocate(stale, 200, tag), nullptr);
        EXPECT_EQ(heap->reallocateAligned(stale, 300, 128, tag), nullptr);
        EXPECT_EQ(recorder.slots(), (std::vector<int>{1, 1, 2, 2, 3, 4}));
        ASSERT_EQ(recorder.calls.size(), 6u);
        EXPECT_EQ(recorder.calls[0].size, 100u);
        EXPECT_EQ(recorder.calls[0].category, 12);
        EXPECT_EQ(recorder.calls[0].allocator, heap);
        EXPECT_EQ(recorder.calls[2].alignment, 64u);
        EXPECT_EQ(recorder.calls[4].pointer, stale);
        EXPECT_EQ(recorder.calls[4].size, 200u);
        EXPECT_EQ(recorder.calls[5].alignment, 128u);
        EXPECT_EQ(recorder.calls[5].size, 300u);
    }
}

TEST(MemoryAllocatorCallback, QueryDoesNotInstallAndNullRemovesIt) {
    vxgl::ICMemoryAllocatorCallBack* previous = vxgl::getAllocatorFailureCallback();
    vxgl::ICMemoryAllocatorCallBack other;
    {
        RecordingCallback recorder;
        EXPECT_EQ(vxgl::setAllocatorFailureCallback(&other, true), &recorder);
        EXPECT_EQ(vxgl::getAllocatorFailureCallback(), &recorder);
        EXPECT_EQ(vxgl::setAllocatorFailureCallback(nullptr, false), nullptr);
        CMemoryAllocator heap;
        EXPECT_EQ(heap.allocate(16, kTag), nullptr);  // nobody to tell; still null
        EXPECT_TRUE(recorder.calls.empty());
    }
    EXPECT_EQ(vxgl::getAllocatorFailureCallback(), previous);
}

TEST_F(MemoryAllocatorTest, ReallocateNeverShrinksAndMovesOnlyToGrow) {
    initHeap();
    RecordingCallback recorder;
    auto* p = static_cast<uint8_t*>(heap.allocate(100, kTag));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 100; ++i) {
        p[i] = static_cast<uint8_t>(i);
    }

    // Smaller and equal: same pointer, same block, only the tag replaced.
    for (uint64_t size : {uint64_t{10}, uint64_t{112}}) {
        const S_ALLOC_TAG tag{static_cast<int16_t>(size), 7, "shrink"};
        EXPECT_EQ(heap.reallocate(p, size, tag), p);
        EXPECT_EQ(heap.getBlockSize(p), 112u);
        EXPECT_EQ(heap.getAllocTag(p)->category, static_cast<int16_t>(size));
        EXPECT_EQ(heap.getUsedSize(), 112u);
    }
    // Larger: a new block with the old payload, the old block freed.
    auto* grown = static_cast<uint8_t*>(heap.reallocate(p, 500, kTag));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, p);
    EXPECT_EQ(heap.getBlockSize(grown), 512u);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(grown[i], i);
    }
    EXPECT_EQ(heap.getUsedSize(), 512u);
    expectConsistent(1);

    // Null pointer: a plain allocation.
    void* fresh = heap.reallocate(nullptr, 40, kTag);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(heap.getBlockSize(fresh), 48u);

    // Growing beyond the heap fails, reports slot 1 then slot 3, and leaves the block valid.
    EXPECT_EQ(heap.reallocate(grown, 2 * kMiB, kTag), nullptr);
    EXPECT_EQ(recorder.slots(), (std::vector<int>{1, 3}));
    EXPECT_EQ(recorder.calls[1].pointer, grown);
    EXPECT_EQ(grown[99], 99);
    EXPECT_EQ(heap.getUsedSize(), 512u + 48u);
    expectConsistent(2);
}

TEST_F(MemoryAllocatorTest, ReallocateAlignedMovesMisalignedBlocksAndCopiesWhatFits) {
    initHeap();
    auto* p = static_cast<uint8_t*>(heap.allocate(1000, kTag));  // payload starts at base + 160
    ASSERT_NE(p, nullptr);
    ASSERT_NE(reinterpret_cast<uintptr_t>(p) % 256, 0u);
    std::memset(p, 0x5A, 1000);

    // Already large enough but misaligned: moved; the new block is smaller than the old one, so
    // only its own payload is copied.
    auto* moved = static_cast<uint8_t*>(heap.reallocateAligned(p, 40, 256, kTag));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(moved) % 256, 0u);
    EXPECT_EQ(heap.getBlockSize(moved), 48u);
    for (int i = 0; i < 48; ++i) {
        ASSERT_EQ(moved[i], 0x5A);
    }
    // Aligned and large enough: unchanged.
    EXPECT_EQ(heap.reallocateAligned(moved, 48, 256, kTag), moved);
    // Aligned but too small: grows into a new aligned block with the old payload.
    auto* grown = static_cast<uint8_t*>(heap.reallocateAligned(moved, 600, 256, kTag));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 256, 0u);
    EXPECT_EQ(grown[47], 0x5A);
    expectConsistent(1);
}

struct AlignedCase {
    uint64_t before;     // a plain block allocated first (0: none)
    uint64_t alignment;
    int64_t frontPayload;  // payload of the free piece cut in front; -1 when nothing is cut
};

TEST_F(MemoryAllocatorTest, AlignedAllocationCutsAFreeFrontPiece) {
    // Fresh heap over a page-aligned arena: the first payload starts at base + 160.
    const AlignedCase cases[] = {
        {0, 32, -1},      // 160 is already a multiple of 32
        {0, 64, 0},       // gap 32 = one header: the front piece has no payload
        {0, 256, 64},     // gap 96
        {0, 4096, 3904},  // gap 3936
        {16, 32, 16},     // payload would start at 208: gap 16 is less than a header, so 48
        {16, 128, 16},    // gap 48
    };
    for (const AlignedCase& c : cases) {
        SCOPED_TRACE("alignment " + std::to_string(c.alignment) + " after " + std::to_string(c.before));
        initHeap();
        if (c.before) {
            ASSERT_NE(heap.allocate(c.before, kTag), nullptr);
        }
        const uint64_t usedBefore = heap.getUsedSize();
        const S_ALLOC_TAG tag{28, 99, nullptr};
        void* p = heap.allocateAligned(100, c.alignment, tag);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
        EXPECT_EQ(heap.getBlockSize(p), 112u);
        EXPECT_EQ(heap.getUsedSize(), usedBefore + 112);
        EXPECT_EQ(heap.getAllocTag(p)->category, 28);
        const int64_t preceding = headerWord(heap, p, 0);
        if (c.frontPayload < 0) {
            EXPECT_EQ(preceding, c.before ? reinterpret_cast<intptr_t>(base() + 128) : 0);
        } else {
            // The front piece is a free block ending exactly at the aligned block's header.
            int64_t frontWord;
            std::memcpy(&frontWord, reinterpret_cast<void*>(preceding + 8), sizeof frontWord);
            EXPECT_EQ(frontWord, c.frontPayload);
            EXPECT_EQ(preceding + static_cast<int64_t>(kHeader) + frontWord,
                      reinterpret_cast<intptr_t>(p) - static_cast<intptr_t>(kHeader));
        }
        expectConsistent(c.before ? 2 : 1);
        // Freeing merges the front piece and the tail back.
        heap.free(p);
        expectConsistent(c.before ? 1 : 0);
        if (!c.before) {
            EXPECT_EQ(heap.getLargestFreeSize(), initialPayload());
        }
    }
}

TEST_F(MemoryAllocatorTest, AlignmentNotAboveTheHeapsBehavesAsAllocate) {
    Arena other(kMiB);
    CMemoryAllocator plain;
    plain.init(other.base(), other.size(), kAlign16, kAlign16, kClasses16);
    initHeap();
    const uint64_t sizes[] = {0, 1, 100, 4000, 48, 250, 16};
    const uint64_t alignments[] = {16, 8, 1, 0, 16, 4, 2};
    std::vector<void*> viaAligned;
    std::vector<void*> viaPlain;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        viaAligned.push_back(heap.allocateAligned(sizes[i], alignments[i], kTag));
        viaPlain.push_back(plain.allocate(sizes[i], kTag));
        if (i % 3 == 1) {
            heap.free(viaAligned[i - 1]);
            plain.free(viaPlain[i - 1]);
        }
    }
    for (size_t i = 0; i < std::size(sizes); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(viaAligned[i], nullptr);
        EXPECT_EQ(static_cast<uint8_t*>(viaAligned[i]) - base(), static_cast<uint8_t*>(viaPlain[i]) - other.base());
    }
    EXPECT_EQ(heap.getUsedSize(), plain.getUsedSize());
    EXPECT_EQ(heap.getLargestFreeSize(), plain.getLargestFreeSize());
}

TEST_F(MemoryAllocatorTest, ZeroingVariantsClearTheRequestedBytes) {
    initHeap();
    void* dirty = heap.allocate(4096, kTag);
    std::memset(dirty, 0xEE, 4096);
    heap.free(dirty);
    for (bool aligned : {false, true}) {
        auto* p = static_cast<uint8_t*>(aligned ? heap.allocateAlignedZero(3000, 1024, kTag)
                                                : heap.allocateZero(3000, kTag));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(p[i], 0) << "byte " << i;
        }
        heap.free(p);
    }
}

TEST_F(MemoryAllocatorTest, UsageByCategoryAndTags) {
    initHeap();
    static const char kFile[] = "Model/Part.cpp";
    void* a = heap.allocate(100, S_ALLOC_TAG{47, 1, nullptr});
    void* b = heap.allocate(16, S_ALLOC_TAG{47, 2, nullptr});
    void* c = heap.allocate(50, S_ALLOC_TAG{46, 653, kFile});
    void* d = heap.allocateAligned(10, 512, S_ALLOC_TAG{-5, -1, nullptr});
    EXPECT_EQ(heap.getUsedSizeOfCategory(47), 128u);
    EXPECT_EQ(heap.getUsedSizeOfCategory(46), 64u);
    EXPECT_EQ(heap.getUsedSizeOfCategory(-5), 16u);
    EXPECT_EQ(heap.getUsedSizeOfCategory(1), 0u);

    // The tag sits in header words 2 and 3.
    const S_ALLOC_TAG* tag = heap.getAllocTag(c);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(tag), static_cast<uint8_t*>(c) - kHeader + 16);
    EXPECT_EQ(tag->category, 46);
    EXPECT_EQ(tag->line, 653);
    EXPECT_EQ(tag->file, kFile);
    EXPECT_EQ(headerWord(heap, c, 3), reinterpret_cast<intptr_t>(kFile));
    EXPECT_EQ(heap.getAllocTag(d)->line, -1);

    heap.free(a);
    EXPECT_EQ(heap.getUsedSizeOfCategory(47), 16u);
    EXPECT_EQ(heap.reallocate(c, 20, S_ALLOC_TAG{1, 3, nullptr}), c);
    EXPECT_EQ(heap.getUsedSizeOfCategory(46), 0u);
    EXPECT_EQ(heap.getUsedSizeOfCategory(1), 64u);
    EXPECT_EQ(heap.getAllocTag(c)->file, nullptr);
    heap.free(b);
    heap.free(d);
    expectConsistent(1);
}

TEST_F(MemoryAllocatorTest, PeakFollowsUsageUntilReset) {
    initHeap();
    void* a = heap.allocate(100, kTag);
    void* b = heap.allocate(200, kTag);
    EXPECT_EQ(heap.getPeakUsedSize(), 112 + 208);
    heap.free(b);
    heap.allocate(16, kTag);
    EXPECT_EQ(heap.getUsedSize(), 128u);
    EXPECT_EQ(heap.getPeakUsedSize(), 112 + 208);
    EXPECT_EQ(heap.resetPeakUsedSize(), 128);
    EXPECT_EQ(heap.getPeakUsedSize(), 128);
    heap.free(a);
    heap.allocate(32, kTag);
    EXPECT_EQ(heap.getPeakUsedSize(), 128);
    heap.allocate(100, kTag);
    EXPECT_EQ(heap.getPeakUsedSize(), 16 + 32 + 112);
    expectConsistent(3);
}

TEST_F(MemoryAllocatorTest, FreeAllReturnsTheHeapToItsFreshState) {
    initHeap();
    for (int i = 0; i < 50; ++i) {
        ASSERT_NE(heap.allocateAligned(16 + 37 * i, i % 2 ? 64 : 16, kTag), nullptr);
    }
    heap.freeAll();
    EXPECT_EQ(heap.getUsedSize(), 0u);
    EXPECT_EQ(heap.getPeakUsedSize(), 0);
    EXPECT_EQ(heap.getUsedBlockCount(), 0);
    EXPECT_EQ(heap.getLargestFreeSize(), initialPayload());
    expectConsistent(0);
    EXPECT_EQ(heap.allocate(0, kTag), base() + 160);
}

TEST_F(MemoryAllocatorTest, FreeIgnoresNullForeignAndAlreadyFreePointers) {
    initHeap();
    void* a = heap.allocate(64, kTag);
    void* b = heap.allocate(64, kTag);
    heap.free(nullptr);
    int outside = 0;
    heap.free(&outside);
    heap.free(static_cast<uint8_t*>(b) + 8);  // not on a payload boundary
    heap.free(a);
    heap.free(a);  // already free: a second push would link it twice
    EXPECT_EQ(heap.getUsedSize(), 64u);
    expectConsistent(1);
    // A block absorbed by its free predecessor is recognised as free too.
    heap.free(b);
    heap.free(b);
    EXPECT_EQ(heap.getUsedSize(), 0u);
    expectConsistent(0);
    EXPECT_EQ(heap.getLargestFreeSize(), initialPayload());
}

// Each row builds a state in which one request must fail, then checks that it answers null,
// reports the expected slots and leaves the heap as it was.
struct FailureCase {
    const char* name;
    uint64_t arenaSize;
    std::function<std::function<void*()>(CMemoryAllocator&, uint8_t*)> setup;
    std::vector<int> slots;
};

TEST_F(MemoryAllocatorTest, FailuresAnswerNullReportAndChangeNothing) {
    const FailureCase cases[] = {
        {"larger than the heap", kMiB,
         [](CMemoryAllocator& heap, uint8_t*) {
             return [&heap] { return heap.allocate(heap.getTotalSize(), kTag); };
         },
         {1}},
        {"size that would wrap when rounded", kMiB,
         [](CMemoryAllocator& heap, uint8_t*) { return [&heap] { return heap.allocate(~uint64_t{0} - 3, kTag); }; },
         {1}},
        {"every list empty", 64 * 1024,
         [](CMemoryAllocator& heap, uint8_t*) {
             heap.allocate(heap.getLargestFreeSize(), kTag);
             return [&heap] { return heap.allocate(0, kTag); };
         },
         {1}},
        {"total free is enough but no single block", 64 * 1024,
         [](CMemoryAllocator& heap, uint8_t*) {
             // Free blocks of 240 (class 15) and 224 (class 14), everything else in use.
             void* a = heap.allocate(240, kTag);
             heap.allocate(16, kTag);
             void* b = heap.allocate(224, kTag);
             heap.allocate(heap.getLargestFreeSize(), kTag);
             heap.free(a);
             heap.free(b);
             return [&heap] { return heap.allocate(256, kTag); };
         },
         {1}},
        {"aligned: the hint class cannot, a smaller class could", 8192,
         [](CMemoryAllocator& heap, uint8_t* base) {
             // Fill so that a 48-byte block with a page-aligned payload sits in class 3 while the
             // only block of class 15 is too short to reach the next page boundary.
             heap.allocate(3904, kTag);
             void* aligned = heap.allocate(48, kTag);
             EXPECT_EQ(aligned, base + 4096);
             heap.allocate(64, kTag);
             heap.free(aligned);
             return [&heap] { return heap.allocateAligned(16, 4096, kTag); };
         },
         {2}},
        {"aligned: not a power of two", kMiB,
         [](CMemoryAllocator& heap, uint8_t*) { return [&heap] { return heap.allocateAligned(16, 48, kTag); }; },
         {2}},
        {"aligned at the heap's alignment: plain failure first", kMiB,
         [](CMemoryAllocator& heap, uint8_t*) {
             return [&heap] { return heap.allocateAligned(2 * kMiB, 16, kTag); };
         },
         {1, 2}},
        {"aligned: every list empty", 64 * 1024,
         [](CMemoryAllocator& heap, uint8_t*) {
             heap.allocate(heap.getLargestFreeSize(), kTag);
             return [&heap] { return heap.allocateAligned(16, 64, kTag); };
         },
         {2}},
        {"reallocate of null beyond the heap", kMiB,
         [](CMemoryAllocator& heap, uint8_t*) {
             return [&heap] { return heap.reallocate(nullptr, 2 * kMiB, kTag); };
         },
         {1, 3}},
        {"aligned reallocate beyond the heap", kMiB,
         [](CMemoryAllocator& heap, uint8_t*) {
             void* p = heap.allocate(64, kTag);
             return [&heap, p] { return heap.reallocateAligned(p, 2 * kMiB, 128, kTag); };
         },
         {2, 4}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        initHeap(c.arenaSize);
        const std::function<void*()> attempt = c.setup(heap, base());
        const int64_t blocks = heap.validate();
        ASSERT_TRUE(heap.lastValidationPassed());
        const uint64_t used = heap.getUsedSize();
        const uint64_t largest = heap.getLargestFreeSize();
        RecordingCallback recorder;
        EXPECT_EQ(attempt(), nullptr);
        EXPECT_EQ(recorder.slots(), c.slots);
        EXPECT_EQ(heap.getUsedSize(), used);
        EXPECT_EQ(heap.getLargestFreeSize(), largest);
        expectConsistent(blocks);
    }
}

TEST_F(MemoryAllocatorTest, EmptiedHeapServesAgainAfterAFree) {
    initHeap(64 * 1024);
    RecordingCallback recorder;
    void* all = heap.allocate(heap.getLargestFreeSize(), kTag);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(heap.allocate(16, kTag), nullptr);
    heap.free(all);
    EXPECT_NE(heap.allocate(16, kTag), nullptr);
    EXPECT_EQ(recorder.slots(), (std::vector<int>{1}));
}

TEST_F(MemoryAllocatorTest, ValidateDetectsDamagedHeaders) {
    struct Corruption {
        const char* name;
        int block;  // index into the blocks below
        int word;
        int64_t delta;
    };
    const Corruption cases[] = {
        {"size of a block in use grown", 1, 1, -16},
        {"size of a block in use shrunk", 1, 1, 16},
        {"size of a block in use not aligned", 1, 1, -8},
        {"size of a free block grown", 2, 1, 16},
        {"size of a free block shrunk", 4, 1, -48},
        {"preceding link of a block in use", 3, 0, 48},
        {"preceding link of the first block", 0, 0, 4096},
        {"free list link", 2, 2, 16},
        {"tag word is not checked", 1, 2, 12345},
    };
    for (const Corruption& c : cases) {
        SCOPED_TRACE(c.name);
        initHeap();
        // 0 used | 1 used | 2 free (64) | 3 used | 4 free (80) | 5 used | tail
        void* blocks[6];
        const uint64_t sizes[] = {32, 48, 64, 16, 80, 16};
        for (int i = 0; i < 6; ++i) {
            blocks[i] = heap.allocate(sizes[i], kTag);
        }
        heap.free(blocks[2]);
        heap.free(blocks[4]);
        expectConsistent(4);

        const int64_t original = headerWord(heap, blocks[c.block], c.word);
        setHeaderWord(heap, blocks[c.block], c.word, original + c.delta);
        const int64_t answer = heap.validate();
        if (c.word == 2 && c.block == 1) {
            EXPECT_TRUE(heap.lastValidationPassed());
            EXPECT_EQ(answer, 4);
        } else {
            EXPECT_FALSE(heap.lastValidationPassed());
            EXPECT_EQ(answer, heap.getUsedBlockCount());
        }
        setHeaderWord(heap, blocks[c.block], c.word, original);
        expectConsistent(4);
    }
}

TEST_F(MemoryAllocatorTest, StatisticsMismatchFailsValidation) {
    initHeap();
    void* a = heap.allocate(64, kTag);
    // A block whose in-use flag is flipped without the statistics following.
    setHeaderWord(heap, a, 1, 64);
    EXPECT_EQ(heap.validate(), 0);
    EXPECT_FALSE(heap.lastValidationPassed());
    setHeaderWord(heap, a, 1, -64);
    expectConsistent(1);
}

// A long seeded run of mixed operations checked against a model of the live blocks: each payload
// carries a pattern that must survive every other operation, and the heap's own consistency
// check must pass throughout.
TEST_F(MemoryAllocatorTest, RandomOperationsKeepPayloadsAndConsistency) {
    constexpr uint64_t kArena = 8 * kMiB;
    constexpr int kSteps = 20000;
    constexpr int kCheckEvery = 97;
    constexpr size_t kMaxLive = 400;
    initHeap(kArena);
    RecordingCallback recorder;

    struct Live {
        uint64_t size;
        uint8_t seed;
    };
    std::unordered_map<void*, Live> live;
    std::vector<void*> order;
    std::mt19937 random(20240611);
    uint8_t nextSeed = 1;

    auto fill = [](void* p, uint64_t size, uint8_t seed) {
        auto* bytes = static_cast<uint8_t*>(p);
        for (uint64_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<uint8_t>(seed + i * 7);
        }
    };
    auto intact = [](const void* p, uint64_t size, uint8_t seed) {
        const auto* bytes = static_cast<const uint8_t*>(p);
        for (uint64_t i = 0; i < size; ++i) {
            if (bytes[i] != static_cast<uint8_t>(seed + i * 7)) {
                return false;
            }
        }
        return true;
    };
    auto randomSize = [&random]() -> uint64_t {
        switch (random() % 4) {
        case 0: return random() % 33;
        case 1: return random() % 257;
        case 2: return random() % 4097;
        default: return random() % 20000;
        }
    };
    auto track = [&](void* p, uint64_t size, uint64_t alignment) {
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        ASSERT_GE(heap.getBlockSize(p), std::max<uint64_t>(size, 1));
        ASSERT_EQ(live.count(p), 0u);
        const uint8_t seed = nextSeed++;
        fill(p, size, seed);
        live[p] = {size, seed};
        order.push_back(p);
    };
    auto takeRandomLive = [&]() {
        const size_t index = random() % order.size();
        void* p = order[index];
        order[index] = order.back();
        order.pop_back();
        return p;
    };

    for (int step = 0; step < kSteps; ++step) {
        const unsigned op = random() % 100;
        if (order.empty() || (op < 45 && live.size() < kMaxLive)) {
            const uint64_t size = randomSize();
            track(heap.allocate(size, kTag), size, 16);
        } else if (op < 55 && live.size() < kMaxLive) {
            const uint64_t size = randomSize();
            const uint64_t alignment = uint64_t{16} << (random() % 9);
            track(heap.allocateAligned(size, alignment, kTag), size, alignment);
        } else if (op < 70) {
            void* p = takeRandomLive();
            const Live old = live[p];
            live.erase(p);
            ASSERT_TRUE(intact(p, old.size, old.seed));
            const uint64_t size = randomSize();
            const uint64_t oldBlock = heap.getBlockSize(p);
            void* q = heap.reallocate(p, size, kTag);
            ASSERT_NE(q, nullptr);
            ASSERT_EQ(q == p, size <= oldBlock);  // moved only to grow
            ASSERT_TRUE(intact(q, std::min(old.size, size), old.seed));
            track(q, size, 16);
        } else {
            void* p = takeRandomLive();
            ASSERT_TRUE(intact(p, live[p].size, live[p].seed));
            live.erase(p);
            heap.free(p);
        }

        if (step % kCheckEvery == 0) {
            ASSERT_EQ(heap.validate(), static_cast<int64_t>(live.size())) << "step " << step;
            ASSERT_TRUE(heap.lastValidationPassed()) << "step " << step;
            uint64_t used = 0;
            for (const auto& [p, block] : live) {
                used += heap.getBlockSize(p);
                ASSERT_TRUE(intact(p, block.size, block.seed)) << "step " << step;
            }
            ASSERT_EQ(heap.getUsedSize(), used);
            ASSERT_GE(heap.getPeakUsedSize(), static_cast<int64_t>(used));
        }
    }
    EXPECT_TRUE(recorder.calls.empty());
    for (void* p : order) {
        ASSERT_TRUE(intact(p, live[p].size, live[p].seed));
        heap.free(p);
    }
    expectConsistent(0);
    EXPECT_EQ(heap.getLargestFreeSize(), initialPayload());
}

} // namespace
