// The per-frame stack allocator: headers, marks that nest and release exactly, and refusals at the
// end of the buffer.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "ambrix/render/FrameStack.h"

using ambrix::FrameStack;

namespace {

// Drives the word-based allocator over small buffers owned by the tests, so that addresses, counts
// and headers can be checked exactly. A block starts where the used words end and keeps one header
// word behind it, whose place the next block or mark takes. A mark uses three words and restarts
// the running count; releasing it drops whatever was placed after it. A request that does not fit
// answers null and leaves the count as it was.
TEST(FrameStackTest, BlocksCarryRunningHeadersAndMarksNestAndReleaseExactly) {
    std::array<uint32_t, 64> buffer;
    // The non-zero fill proves that the 0 found in word 0 was written by init.
    buffer.fill(0xDEADBEEF);
    FrameStack stack;
    stack.init(buffer.data(), sizeof(buffer));
    EXPECT_EQ(stack.getWordsUsed(), 1u);
    EXPECT_EQ(stack.getCapacityWords(), 64u);
    EXPECT_EQ(stack.bufferStart(), buffer.data());
    EXPECT_EQ(buffer[0], 0u);

    auto* a = static_cast<uint32_t*>(stack.allocate(5)); // two words
    EXPECT_EQ(a, buffer.data() + 1);
    EXPECT_EQ(stack.getTopHeader(), 2u);
    auto* b = static_cast<uint32_t*>(stack.allocate(4));
    EXPECT_EQ(b, buffer.data() + 3);
    EXPECT_EQ(stack.getTopHeader(), 3u) << "headers count the words since the last mark";

    const uint64_t usedBefore = stack.getWordsUsed();
    void* outer = stack.mark();
    ASSERT_EQ(outer, buffer.data() + 4);
    EXPECT_EQ(stack.getTopHeader(), 0u) << "allocations after a mark count from 0";
    stack.allocate(8);
    EXPECT_EQ(stack.getTopHeader(), 2u);
    const uint64_t usedInner = stack.getWordsUsed();
    // The outer mark holds words 4 to 6 and the block words 7 and 8, so this mark begins at word
    // 9.
    void* inner = stack.mark();
    ASSERT_NE(inner, nullptr);
    stack.allocate(12);
    stack.release(inner);
    EXPECT_EQ(stack.getWordsUsed(), usedInner);
    EXPECT_EQ(stack.allocate(1), inner) << "the inner mark's position is the top again";
    stack.release(outer);
    EXPECT_EQ(stack.getWordsUsed(), usedBefore);
    EXPECT_EQ(stack.allocate(1), outer);
    // The count stood at 3 when the outer mark was set, and the new one-word block makes it 4.
    EXPECT_EQ(stack.getTopHeader(), 4u) << "the header the outer mark covered counts on";
    EXPECT_EQ(stack.bufferStart(), buffer.data());
}

TEST(FrameStackTest, MarksAndBlocksPastTheCapacityAreNullAndChangeNothing) {
    std::array<uint32_t, 8> buffer{};
    FrameStack stack;
    stack.init(buffer.data(), sizeof(buffer));
    // One word used; a block and its header must fit in the other seven.
    EXPECT_EQ(stack.allocate(7 * 4), nullptr);
    // One used word, six for the block and one for its header fill the eight exactly.
    EXPECT_NE(stack.allocate(6 * 4), nullptr);
    EXPECT_EQ(stack.getWordsUsed(), 7u);
    EXPECT_EQ(stack.mark(), nullptr);
    EXPECT_EQ(stack.allocate(1), nullptr);
    EXPECT_EQ(stack.getWordsUsed(), 7u);
    stack.release(nullptr); // what a caller whose mark failed does
    EXPECT_EQ(stack.getWordsUsed(), 7u);

    FrameStack fresh;
    fresh.init(buffer.data(), sizeof(buffer));
    void* first = fresh.mark(); // words 1 .. 3, header at 4
    ASSERT_NE(first, nullptr);
    EXPECT_NE(fresh.mark(), nullptr); // words 4 .. 6, header at 7: the last word
    EXPECT_EQ(fresh.mark(), nullptr) << "a third mark's header would lie past the buffer";
    // Releasing the first mark also drops the one nested in it, so the count falls from 7 to 1.
    fresh.release(first);
    EXPECT_EQ(fresh.getWordsUsed(), 1u);

    FrameStack empty;
    // A null buffer counts as no capacity, whatever size comes with it.
    empty.init(nullptr, 1024);
    EXPECT_EQ(empty.getCapacityWords(), 0u);
    EXPECT_EQ(empty.mark(), nullptr);
    EXPECT_EQ(empty.allocate(4), nullptr);
    EXPECT_EQ(empty.bufferStart(), nullptr);
}

} // namespace
