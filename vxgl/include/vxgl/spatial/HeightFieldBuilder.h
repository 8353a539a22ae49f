// Height fields made at run time from a grid of heights: the same image the height-field loader
// reads ("VHM_", version "0100"), built in one block behind the resource object. Each sample codes
// its height as a 24-bit fraction of the range from the lowest to the highest height, and in its
// low byte the diagonal flag of the cell whose lowest corner it is.
#pragma once

#include <cstdint>

#include "vxgl/memory/MemoryAllocator.h"

namespace vxgl {

class CHeightField;

struct S_HEIGHT_FIELD_DESCRIPTION {
    // Grid points along x and along z (one more than the cells); 2 to 65,536 each.
    uint32_t width = 0;
    uint32_t depth = 0;
    float cellSize = 0.0f;
    // width x depth heights, row by row along x.
    const float* heights = nullptr;
    // Each sample's diagonal flag is the low bit of one draw of the runtime's random generator.
    uint8_t randomDiagonal = 0;
};

// A resource (count 1) over allocator (null: the engine system's), or null when the description
// does not fit the image (sizes outside 2..65,536, no heights, a cell size or a height that is not a
// finite positive or finite value) or storage fails. A flat field codes every sample as 0.
CHeightField* buildHeightField(const S_HEIGHT_FIELD_DESCRIPTION& description, IMemoryAllocator* allocator);

} // namespace vxgl
