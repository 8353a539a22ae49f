// In-place element byte swap.
#include "data/ByteOrder.h"

#include <algorithm>
#include <cstring>

// Reverses the bytes of each whole element in place, so a second call with the same arguments
// restores the block.
void swapElementBytes(uint8_t* block, size_t length, size_t elementSize) {
    if (length <= 1 || elementSize == 0)
        return;
    if (length == 2 && elementSize == 4)
        elementSize = 2;
    // A block shorter than one element is reversed whole: length 3 with size 4 becomes one 3-byte
    // element.
    elementSize = std::min(elementSize, length);
    // Leftover bytes stay untouched: length 10 with size 4 swaps bytes 0 to 7 only.
    const size_t elements = length / elementSize;
    // The common element sizes swap whole words at once (save archives are mostly 4-byte values).
    if (elementSize == 4) {
        for (size_t e = 0; e < elements; ++e) {
            uint32_t word;
            // Copying through a local word lets block have any alignment.
            std::memcpy(&word, block + e * 4, 4);
            word = __builtin_bswap32(word);
            std::memcpy(block + e * 4, &word, 4);
        }
        return;
    }
    if (elementSize == 2) {
        for (size_t e = 0; e < elements; ++e) {
            uint16_t half;
            std::memcpy(&half, block + e * 2, 2);
            half = __builtin_bswap16(half);
            std::memcpy(block + e * 2, &half, 2);
        }
        return;
    }
    for (size_t e = 0; e < elements; ++e)
        std::reverse(block + e * elementSize, block + (e + 1) * elementSize);
}
