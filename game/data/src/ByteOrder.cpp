// In-place element byte swap.
#include "data/ByteOrder.h"

#include <algorithm>

void swapElementBytes(uint8_t* block, size_t length, size_t elementSize) {
    if (length <= 1 || elementSize == 0)
        return;
    if (length == 2 && elementSize == 4)
        elementSize = 2;
    elementSize = std::min(elementSize, length);
    const size_t elements = length / elementSize;
    for (size_t e = 0; e < elements; ++e)
        std::reverse(block + e * elementSize, block + (e + 1) * elementSize);
}
