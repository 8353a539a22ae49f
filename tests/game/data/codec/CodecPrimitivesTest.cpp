// The codec's building blocks: element byte swaps, the bit-pair permutation in both forms, and
// the keyed stages being their own inverses.
#include <gtest/gtest.h>

#include "../CodecTestSupport.h"
#include "data/codec/SystemDataScrambler.h"

using namespace codectest;

namespace {

// Bytes are reversed within each whole element, in place. Nine bytes with size 4 make two reversed
// groups and leave the ninth alone; three bytes with size 4 are treated as one element of three.
// Size 0 changes nothing.
TEST(SwapElementBytes, WorkedVectors) {
    struct Case {
        Bytes in;
        size_t elementSize;
        Bytes out;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 4, {4, 3, 2, 1}},
        {{1, 2}, 4, {2, 1}},                   // a 2-byte block swaps as one 16-bit value
        {{1, 2, 3}, 2, {2, 1, 3}},             // the remainder stays
        {{1}, 4, {1}},                         // one byte: nothing
        {{1, 2, 3}, 4, {3, 2, 1}},             // element size clamped to the length
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, {4, 3, 2, 1, 8, 7, 6, 5, 9}},
        {{1, 2, 3, 4}, 0, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Bytes b = c.in;
        swapElementBytes(b.data(), b.size(), c.elementSize);
        EXPECT_EQ(b, c.out);
    }
}

TEST(BitPairPermutation, SelfInverseMovesBitsOnly) {
    struct Case {
        size_t length;
        uint32_t blockBytes;
        uint32_t seed;
        uint32_t multiplier;
    };
    // The lengths cover whole and partial blocks: 1000 bytes in blocks of 256 are three full
    // blocks and 232 bytes, and 4099 in blocks of 2048 are two full blocks and 3 bytes.
    const Case cases[] = {
        {1, 128, 0x1C3B, kCodecBaseMultiplier},
        {128, 128, 0x1C3B, kCodecBaseMultiplier + 0x100},
        {1000, 256, 0x5E17, kCodecBaseMultiplier},  // last block shorter
        {2048, 2048, 0x0003A5C7, kCodecBaseMultiplier},
        {4099, 2048, 7, kCodecBaseMultiplier + 0x40},
        {3, 1, 99, kCodecBaseMultiplier},           // one-byte blocks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " bytes in blocks of " << c.blockBytes);
        const Bytes original = randomBytes(c.length, c.seed);
        Bytes fast = original;
        DataCodecContext a{c.multiplier, 0};
        ASSERT_TRUE(permuteBitPairs(a, fast.data(), fast.size(), c.seed, c.blockBytes));
        // Another multiplier (another file key) gives another permutation.
        Bytes otherKey = original;
        DataCodecContext b{c.multiplier + 4, 0};
        ASSERT_TRUE(permuteBitPairs(b, otherKey.data(), otherKey.size(), c.seed, c.blockBytes));
        // Very short inputs have so few bits that two different permutations may give the same
        // bytes by chance, so a difference is demanded only from 16 bytes on.
        if (c.length >= 16) {
            EXPECT_NE(fast, otherKey);
        }
        if (c.length >= 16) {
            EXPECT_NE(fast, original);
        }
        // Bits move, none appear or vanish.
        auto ones = [](const Bytes& v) {
            size_t n = 0;
            for (uint8_t x : v)
                n += size_t(__builtin_popcount(x));
            return n;
        };
        EXPECT_EQ(ones(fast), ones(original));
        // The context is reused as the first call left it, so the permutation has to follow from
        // multiplier, seed and block size and not from leftover random state.
        ASSERT_TRUE(permuteBitPairs(a, fast.data(), fast.size(), c.seed, c.blockBytes));
        EXPECT_EQ(fast, original);
    }
    Bytes data(16);
    DataCodecContext context;
    // A block size of 0 or one above the maximum is refused, while an empty input with a valid
    // block size succeeds.
    EXPECT_FALSE(permuteBitPairs(context, data.data(), data.size(), 1, 0));
    EXPECT_FALSE(permuteBitPairs(context, data.data(), data.size(), 1, kMaxPermutationBlockBytes + 1));
    EXPECT_TRUE(permuteBitPairs(context, data.data(), 0, 1, 128));
}

TEST(CodecStages, KeyedStagesUndoThemselvesAndDependOnTheKey) {
    // 5001 bytes are 1250 four-byte words and one byte over, which the word stages must leave
    // untouched.
    const Bytes original = randomBytes(5001, 11);
    Bytes data = original;
    DataCodecContext context{kCodecBaseMultiplier + 0x1234, 0};
    applyXorStage(context, data.data(), data.size(), kDataFileXorKey);
    EXPECT_NE(data, original);
    Bytes otherKey = original;
    DataCodecContext other{kCodecBaseMultiplier + 0x1238, 0};
    applyXorStage(other, otherKey.data(), otherKey.size(), kDataFileXorKey);
    EXPECT_NE(data, otherKey);
    applyXorStage(context, data.data(), data.size(), kDataFileXorKey);
    EXPECT_EQ(data, original);

    using Stage = void (*)(DataCodecContext&, uint8_t*, size_t);
    // Masking and unmasking are separate functions here, unlike the XOR stage, which is its own
    // inverse. Each pass restores the data, so the next pair starts from the original again.
    const std::pair<Stage, Stage> wordStages[] = {{maskDataFileWords, unmaskDataFileWords},
                                                  {maskSystemDataWords, unmaskSystemDataWords}};
    for (const auto& [mask, unmask] : wordStages) {
        mask(context, data.data(), data.size());
        EXPECT_NE(data, original);
        EXPECT_EQ(data.back(), original.back()); // the odd last byte is not a word
        unmask(context, data.data(), data.size());
        EXPECT_EQ(data, original);
    }
}

TEST(CodecStages, CheckWordsAndTrimmedLength) {
    const Bytes words = {0, 0, 0, 1, 0, 0, 0, 2, 0xAA}; // the trailing byte is not a whole word
    const CheckWords file = dataFileCheckWords(words.data(), words.size());
    // The words are read big-endian as 1 and 2. The data file form negates the total, giving
    // 0xFFFFFFFD, and XORs the complements; with two words the complements cancel and leave 3. The
    // system data form uses the plain sum and XOR.
    EXPECT_EQ(file.sum, 0u - 3u);
    EXPECT_EQ(file.xorWord, ~1u ^ ~2u);
    const CheckWords system = systemDataCheckWords(words.data(), words.size());
    EXPECT_EQ(system.sum, 3u);
    EXPECT_EQ(system.xorWord, 3u);

    EXPECT_EQ(trimmedLength(words.data(), words.size()), 9u);
    const Bytes padded = {1, 0, 2, 0, 0};
    // The length runs to the last nonzero byte, so the zero between 1 and 2 is kept.
    EXPECT_EQ(trimmedLength(padded.data(), padded.size()), 3u);
    const Bytes zeros(7, 0);
    EXPECT_EQ(trimmedLength(zeros.data(), zeros.size()), 0u);
}

TEST(CodecRandom, FifteenBitResultsFromTheUpperHalf) {
    DataCodecContext context;
    initDataCodec(context);
    EXPECT_EQ(context.multiplier, kCodecBaseMultiplier);
    // With state 1 the multiply-and-add step reduces to multiplier plus addend, so the expected
    // state can be written down directly.
    context.state = 1;
    const uint32_t expectedState = kCodecBaseMultiplier + kCodecAddend;
    // The result is bits 16 to 30 of the new state, hence at most 32767, while the context keeps
    // the full 32 bits for the next step.
    EXPECT_EQ(nextCodecRandom(context), (expectedState >> 16) & 0x7FFF);
    EXPECT_EQ(context.state, expectedState);
    for (int i = 0; i < 1000; ++i)
        ASSERT_LE(nextCodecRandom(context), 32767u);
}

} // namespace
