// The bit-pair permutation, computed literally over a list of remaining positions.
#include "data/codec/BitPairPermutation.h"

#include <algorithm>
#include <cstring>

#include "WorkBuffer.h"

namespace {

// Swaps pseudo-random pairs of bits within each block of the data. The seed is set once per call
// and the generator runs on from block to block, so each block gets its own pairing. No position
// occurs in two pairs, so a second call with the same seed, multiplier and sizes undoes the first.
inline void swapBits(uint8_t* block, uint32_t p, uint32_t q) {
    const uint8_t maskP = uint8_t(1u << (p & 7));
    const uint8_t maskQ = uint8_t(1u << (q & 7));
    const bool bitP = (block[p >> 3] & maskP) != 0;
    const bool bitQ = (block[q >> 3] & maskQ) != 0;
    if (bitP == bitQ)
        return;
    block[p >> 3] ^= maskP;
    block[q >> 3] ^= maskQ;
}

} // namespace

bool permuteBitPairs(DataCodecContext& context, uint8_t* data, size_t length, uint32_t seed, uint32_t blockBytes) {
    if (blockBytes == 0 || blockBytes > kMaxPermutationBlockBytes)
        return false;
    if (length == 0)
        return true;
    const uint32_t largestBits = uint32_t(std::min<size_t>(length, blockBytes)) * 8;
    WorkBuffer work;
    if (!work.allocate(2 * largestBits * sizeof(uint16_t), vxgl::ALLOC_CATEGORY_RAW))
        return false;
    uint16_t* list = work.as<uint16_t>();
    uint16_t* order = list + largestBits;
    context.state = seed;
    for (size_t start = 0; start < length; start += blockBytes) {
        uint8_t* block = data + start;
        const uint32_t bits = uint32_t(std::min<size_t>(blockBytes, length - start)) * 8;
        for (uint32_t i = 0; i < bits; ++i)
            list[i] = uint16_t(i);
        // Draws positions without repeats. With 8 bits, a random 11 picks index 3, position 3; the
        // list closes up, and another 11 picks 11 % 7 = 4, now position 5. Closing the gap in
        // order matters: filling it from the end would change the permutation.
        for (uint32_t size = bits, k = 0; size != 0; --size, ++k) {
            const uint32_t index = nextCodecRandom(context) % size;
            order[k] = list[index];
            std::memmove(list + index, list + index + 1, (size - index - 1) * sizeof(uint16_t));
        }
        for (uint32_t k = 0; k < bits / 2; ++k)
            swapBits(block, order[2 * k], order[2 * k + 1]);
    }
    return true;
}
