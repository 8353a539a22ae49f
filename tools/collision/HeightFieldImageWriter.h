// Writer of height-field files ("VHM_", version "0100"): the 32-byte header, then one sample word per
// grid point, row by row (point (x, z) is word x + z * (cellsX + 1)). A sample holds the height as a
// 24-bit fraction of the range from the lowest to the highest height in bits 8 to 31, and in bits 0
// to 7 the diagonal flag of the cell whose lowest corner is that point.
#pragma once

#include <cstdint>
#include <vector>

namespace nerithcollision {

struct HeightFieldGrid {
    uint16_t cellsX = 0;
    uint16_t cellsZ = 0;
    float cellSize = 1.0f;
    // (cellsX + 1) * (cellsZ + 1) heights, row by row.
    std::vector<float> heights;
    // cellsX * cellsZ diagonal flags, row by row; empty for all 0.
    std::vector<uint8_t> flags;
};

// The file image; empty when the height or flag counts do not match the cell counts. The range is
// that of the heights given; a flat grid stores every height as the fraction 0.
std::vector<uint8_t> buildHeightFieldImage(const HeightFieldGrid& grid);

} // namespace nerithcollision
