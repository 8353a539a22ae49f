// Height-field file writer.
#include "HeightFieldImageWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vxgl/collision/HeightField.h"

namespace nerithcollision {

// Packs a grid of heights into a file image, scaling each height to the grid's own range. Counts
// are checked first, then the range is found and the header filled, and last each point's word is
// written. Heights are therefore stored with a precision that depends on the range.
std::vector<uint8_t> buildHeightFieldImage(const HeightFieldGrid& grid) {
    // Widened before multiplying: 65535 cells each way make 65536 x 65536 points, which overflows
    // 32 bits.
    const uint64_t points = (uint64_t(grid.cellsX) + 1) * (uint64_t(grid.cellsZ) + 1);
    const uint64_t cells = uint64_t(grid.cellsX) * grid.cellsZ;
    // There is at least one point even with zero cells, so past this check low and high can be
    // dereferenced.
    if (grid.heights.size() != points || (!grid.flags.empty() && grid.flags.size() != cells))
        return {};
    const auto [low, high] = std::minmax_element(grid.heights.begin(), grid.heights.end());
    vxgl::S_HEIGHT_FIELD_HEADER header{};
    header.magic = vxgl::S_HEIGHT_FIELD_HEADER::kMagic;
    header.version = vxgl::S_HEIGHT_FIELD_HEADER::kVersion;
    header.cellsX = grid.cellsX;
    header.cellsZ = grid.cellsZ;
    header.fileSize = uint32_t(header.expectedFileSize());
    header.cellSize = grid.cellSize;
    header.minHeight = *low;
    header.maxHeight = *high;
    // A flat grid has no range to divide by (0 x infinity): its fractions are all 0.
    const double range = double(header.maxHeight) - double(header.minHeight);
    std::vector<uint8_t> image(header.expectedFileSize());
    std::memcpy(image.data(), &header, sizeof header);
    for (uint64_t z = 0; z <= grid.cellsZ; ++z)
        for (uint64_t x = 0; x <= grid.cellsX; ++x) {
            const uint64_t i = x + z * (uint64_t(grid.cellsX) + 1);
            double fraction = 0.0;
            // With heights from 0 to 10, a height of 5 gives 8388607.5, rounded to 0x800000, and
            // the word becomes 0x80000000.
            if (range > 0.0)
                fraction = std::round((double(grid.heights[i]) - header.minHeight) / range * double(0xFFFFFF));
            fraction = std::clamp(fraction, 0.0, double(0xFFFFFF));
            uint32_t word = uint32_t(fraction) << 8;
            // Points in the last column or row start no cell, so their flag bits stay 0. Flag rows
            // are cellsX wide, one less than point rows.
            if (x < grid.cellsX && z < grid.cellsZ && !grid.flags.empty())
                word |= grid.flags[x + z * grid.cellsX];
            std::memcpy(image.data() + vxgl::S_HEIGHT_FIELD_HEADER::kSize + i * 4, &word, 4);
        }
    return image;
}

} // namespace nerithcollision
