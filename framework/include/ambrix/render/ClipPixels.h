// The screen pixels that bounds in clip space reach, for the passes that scissor their draws to
// what they can cover (the decals' boxes, the river's surface).
#pragma once

#include <array>
#include <cstdint>

namespace ambrix {

// The pixels (x, y, width, height; y down from the top) of a target of width x height that clip
// bounds (lowest x, lowest y, highest x, highest y) reach: a pixel wider on every side for the
// rounding of the pixels' own positions, and kept on the target. Empty bounds give no pixel.
std::array<int32_t, 4> pixelsOfClipBounds(const std::array<float, 4>& bounds, uint32_t width, uint32_t height);

} // namespace ambrix
