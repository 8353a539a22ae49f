// In-place element byte swap.
#include "data/codec/ByteOrder.h"

#include <algorithm>
#include <cstring>

namespace {

// Reverses the bytes of each element of a block in place, so a second call restores it. Sizes 2
// and 4 go through whole-word swaps, and other sizes are reversed byte by byte. The words are
// moved with memcpy, so the block needs no alignment.
template <class Word, class Swap>
void swapWords(uint8_t* block, size_t count, Swap swap) {
    for (size_t e = 0; e < count; ++e) {
        Word word;
        std::memcpy(&word, block + e * sizeof(Word), sizeof(Word));
        word = swap(word);
        std::memcpy(block + e * sizeof(Word), &word, sizeof(Word));
    }
}

} // namespace

void swapElementBytes(uint8_t* block, size_t length, size_t elementSize) {
    if (length <= 1 || elementSize == 0)
        return;
    if (length == 2 && elementSize == 4)
        elementSize = 2;
    // An element larger than the block shrinks to it: 3 bytes with size 8 are reversed as one
    // element.
    elementSize = std::min(elementSize, length);
    // A partial element at the end stays as it is: 10 bytes of size 4 swap two elements and leave
    // 2 bytes.
    const size_t elements = length / elementSize;
    // The common element sizes swap whole words at once (save archives are mostly 4-byte values).
    if (elementSize == 4)
        return swapWords<uint32_t>(block, elements, [](uint32_t v) { return __builtin_bswap32(v); });
    if (elementSize == 2)
        return swapWords<uint16_t>(block, elements, [](uint16_t v) { return __builtin_bswap16(v); });
    for (size_t e = 0; e < elements; ++e)
        std::reverse(block + e * elementSize, block + (e + 1) * elementSize);
}
