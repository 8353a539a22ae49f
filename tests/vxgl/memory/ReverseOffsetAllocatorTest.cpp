// Reverse offset allocator: top-down and bottom-up placement, merging on free, the counts, and
// the debugger break on a failed top-down allocation.
#include "vxgl/memory/ReverseOffsetAllocator.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/system/Debug.h"
#include "vxgl/memory/MemoryAllocator.h"

namespace {

using vxgl::CReverseOffsetAllocator;

class MallocHeap : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override {
        lastCategory = tag.category;
        ++live;
        return std::malloc(size);
    }
    void free(void* pointer) override {
        if (pointer != nullptr)
            --live;
        std::free(pointer);
    }
    int live = 0;
    int16_t lastCategory = -1;
};

class ReverseOffsetAllocatorTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(allocator.initialize(0x1000, 1024, &heap, 8)); }
    MallocHeap heap;
    CReverseOffsetAllocator allocator;
};

TEST_F(ReverseOffsetAllocatorTest, TopDownAllocationTakesTheAlignedEndOfTheRange) {
    EXPECT_EQ(heap.lastCategory, 1);
    EXPECT_EQ(allocator.getBase(), 0x1000u);
    CReverseOffsetAllocator::Block* block = allocator.allocate(100, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->offset, 912u);
    EXPECT_EQ(block->size, 112u);
    EXPECT_EQ(block->requestedSize, 100u);
    EXPECT_EQ(allocator.getLargestFree(), 912u);
    EXPECT_EQ(allocator.getUsedSize(), 112u);
    EXPECT_EQ(allocator.countUsedBlocks(), 1);

    EXPECT_TRUE(allocator.free(block));
    EXPECT_EQ(allocator.getLargestFree(), 1024u);
    EXPECT_EQ(allocator.countUsedBlocks(), 0);
    EXPECT_EQ(allocator.getUsedSize(), 0u);
}

TEST_F(ReverseOffsetAllocatorTest, BottomUpAllocationStartsAtTheLowestAlignedOffset) {
    CReverseOffsetAllocator::Block* block = allocator.allocateBelow(64, 32, 1024);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->offset, 0u);
    EXPECT_EQ(block->size, 64u);
    EXPECT_EQ(allocator.getLargestFree(), 960u);
    // The next top-down block still comes from the end of the range.
    CReverseOffsetAllocator::Block* top = allocator.allocate(32, 1);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->offset, 992u);
    // A limit below any free start answers null without a break.
    const uint64_t breaks = platform::debugBreakCount();
    EXPECT_EQ(allocator.allocateBelow(64, 1, 100), nullptr);
    EXPECT_EQ(platform::debugBreakCount(), breaks);
}

TEST_F(ReverseOffsetAllocatorTest, AdjacentBlocksFreedInEitherOrderLeaveOneFreeRegion) {
    for (bool lowerFirst : {false, true}) {
        CReverseOffsetAllocator::Block* high = allocator.allocate(256, 1);
        CReverseOffsetAllocator::Block* low = allocator.allocate(256, 1);
        ASSERT_NE(high, nullptr);
        ASSERT_NE(low, nullptr);
        EXPECT_EQ(low->offset + low->size, high->offset);
        EXPECT_EQ(allocator.countUsedBlocks(), 2);
        EXPECT_TRUE(allocator.free(lowerFirst ? low : high));
        EXPECT_TRUE(allocator.free(lowerFirst ? high : low));
        EXPECT_EQ(allocator.countUsedBlocks(), 0);
        EXPECT_EQ(allocator.getUsedSize(), 0u);
        EXPECT_EQ(allocator.getLargestFree(), 1024u);
    }
}

TEST_F(ReverseOffsetAllocatorTest, FullRangeAndFailureBreakIntoTheDebugger) {
    CReverseOffsetAllocator::Block* whole = allocator.allocate(1024, 1);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(allocator.getLargestFree(), 0u);
    const uint64_t breaks = platform::debugBreakCount();
    EXPECT_EQ(allocator.allocate(1, 1), nullptr);
    EXPECT_EQ(platform::debugBreakCount(), breaks + 1);
}

TEST(ReverseOffsetAllocatorLifetimeTest, ReleaseGivesTheRecordsBackAndCountsAnswerMinusOne) {
    MallocHeap heap;
    CReverseOffsetAllocator allocator;
    EXPECT_EQ(allocator.countUsedBlocks(), -1);
    ASSERT_TRUE(allocator.initialize(0, 64, &heap, 4));
    EXPECT_EQ(heap.live, 1);
    allocator.release();
    EXPECT_EQ(heap.live, 0);
    EXPECT_EQ(allocator.countUsedBlocks(), -1);
    EXPECT_EQ(allocator.getTotalSize(), 0u);
}

} // namespace
