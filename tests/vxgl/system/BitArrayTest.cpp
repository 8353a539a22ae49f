// Tests of the bit array: attaching, ranges across word edges, counts and comparisons that ignore
// the storage bits past the bit count.
#include "vxgl/system/BitArray.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using vxgl::BitArray;

// Sizes come in bytes but round up to whole 32-bit words: 33 bits need a second word, so the
// answer is 8. A count of 0 gives 0 here, although attach refuses it.
TEST(BitArrayTest, BytesFor) {
    EXPECT_EQ(BitArray::bytesFor(1), 4u);
    EXPECT_EQ(BitArray::bytesFor(32), 4u);
    EXPECT_EQ(BitArray::bytesFor(33), 8u);
    EXPECT_EQ(BitArray::bytesFor(0), 0u);
}

TEST(BitArrayTest, AttachRules) {
    uint32_t words[2] = {0x12345678u, 0x9ABCDEF0u};
    BitArray bits;
    EXPECT_FALSE(bits.isAttached());
    EXPECT_FALSE(bits.attach(0, words));
    EXPECT_FALSE(bits.attach(BitArray::kMaxBits + 1, words));
    // A null buffer is refused without leaving the array half attached.
    EXPECT_FALSE(bits.attach(40, nullptr));
    EXPECT_FALSE(bits.isAttached());
    ASSERT_TRUE(bits.attach(40, words));
    EXPECT_EQ(words[0], 0x12345678u); // attach does not fill
    EXPECT_EQ(bits.wordCount(), 2u);
    uint32_t other[2] = {};
    // An attached array refuses a second buffer and keeps its count of 40, so detach has to come
    // before the next attach.
    EXPECT_FALSE(bits.attach(8, other));
    EXPECT_EQ(bits.bitCount(), 40u);
    bits.detach();
    EXPECT_FALSE(bits.isAttached());
    ASSERT_TRUE(bits.attachAndFill(40, true, words));
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    // The fill writes whole words: bits 40 to 63 lie past the count of 40 and are set as well.
    EXPECT_EQ(words[1], 0xFFFFFFFFu);
}

TEST(BitArrayTest, SetRangeAcrossWordEdges) {
    struct Case {
        uint32_t start, length;
        // Expected words after setting the range in zeroed storage. For {30, 4}, bits 30 and 31
        // give 0xC0000000 in word 0, and bits 32 and 33 give 0x3 in word 1. {31, 34} ends at bit
        // 64 and so touches all three words.
        uint32_t word0, word1, word2;
    } cases[] = {
        {30, 4, 0xC0000000u, 0x00000003u, 0},
        {0, 64, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {4, 8, 0x00000FF0u, 0, 0},
        {16, 80, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {33, 0, 0, 0, 0},
        {31, 34, 0x80000000u, 0xFFFFFFFFu, 0x00000001u},
    };
    for (const Case& c : cases) {
        uint32_t words[3] = {};
        BitArray bits;
        ASSERT_TRUE(bits.attach(96, words));
        bits.setRange(c.start, c.length, true);
        EXPECT_EQ(words[0], c.word0) << c.start << "+" << c.length;
        EXPECT_EQ(words[1], c.word1) << c.start << "+" << c.length;
        EXPECT_EQ(words[2], c.word2) << c.start << "+" << c.length;
        // For the empty range {33, 0} this holds too: a range without bits counts as all set.
        EXPECT_TRUE(bits.isRangeAll(c.start, c.length, true));
        EXPECT_EQ(bits.count(true), int(c.length));
        // One bit further left is still clear, so the wider range must fail. Without the test on
        // start, start - 1 would wrap around for ranges that begin at bit 0.
        if (c.length > 0 && c.start > 0) {
            EXPECT_FALSE(bits.isRangeAll(c.start - 1, c.length + 1, true));
        }
        // Clearing the same range gives everything back.
        bits.setRange(c.start, c.length, false);
        EXPECT_TRUE(bits.isRangeAll(0, 96, false));
    }
}

TEST(BitArrayTest, RangeEndingOnTheBufferEdgeStaysInside) {
    // 64 bits in two words; the range ends exactly at the end, so no third word is touched.
    uint32_t words[3] = {0, 0, 0x5A5A5A5Au};
    BitArray bits;
    ASSERT_TRUE(bits.attach(64, words));
    bits.setRange(8, 56, true);
    EXPECT_EQ(words[2], 0x5A5A5A5Au);
    EXPECT_TRUE(bits.isRangeAll(8, 56, true));
}

TEST(BitArrayTest, SingleBitsAndWordOperations) {
    uint32_t a[2], b[2];
    BitArray x, y;
    ASSERT_TRUE(x.attachAndFill(40, false, a));
    ASSERT_TRUE(y.attachAndFill(40, false, b));
    x.set(3, true);
    x.set(35, true);
    y.set(35, true);
    y.set(39, true);
    EXPECT_TRUE(x.test(35));
    EXPECT_FALSE(x.test(34));
    // Bits {3, 35} and {35, 39} share just bit 35; the later orWith brings bit 39 in, which makes
    // x equal to y.
    x.andWith(y);
    EXPECT_EQ(x.count(true), 1);
    EXPECT_TRUE(x.test(35));
    x.orWith(y);
    EXPECT_EQ(x.count(true), 2);
    EXPECT_TRUE(x.equals(y));
    x.set(35, false);
    EXPECT_TRUE(x.notEquals(y));
    x.copyFrom(y);
    EXPECT_TRUE(x.equals(y));
    x.invert();
    // Two of 40 bits were set, so 38 are set after the inversion. The 24 storage bits past the
    // count must not enter either number.
    EXPECT_EQ(x.count(true), 38);
    EXPECT_EQ(x.count(false), 2);
}

TEST(BitArrayTest, StorageBitsPastTheCountAreIgnored) {
    uint32_t a[2], b[2];
    BitArray x, y;
    ASSERT_TRUE(x.attach(40, a));
    ASSERT_TRUE(y.attach(40, b));
    x.fill(true);
    EXPECT_EQ(x.count(true), 40);
    EXPECT_EQ(x.count(false), 0);
    y.fill(true);
    b[1] = 0x000000FFu; // bits 32..39 set, storage bits clear
    EXPECT_TRUE(x.equals(y));
    // Bit 32 is now clear, and it lies inside the 40 counted bits, so the arrays differ.
    b[1] = 0x000000FEu;
    EXPECT_FALSE(x.equals(y));

    uint32_t c[2];
    BitArray shorter;
    // All 39 bits match the first bits of x, but a different bit count alone makes arrays unequal.
    ASSERT_TRUE(shorter.attachAndFill(39, true, c));
    EXPECT_FALSE(x.equals(shorter));
    BitArray detached1, detached2;
    EXPECT_TRUE(detached1.equals(detached2));
    EXPECT_FALSE(detached1.equals(x));
}

} // namespace
