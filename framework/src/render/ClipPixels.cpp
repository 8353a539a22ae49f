/*
 * Converts clip-space bounds, given as left, bottom, right and top with y upwards, to a pixel
 * rectangle of x, y, width and height, widened by a pixel and kept inside the target.
 */
#include "ambrix/render/ClipPixels.h"

#include <algorithm>
#include <cmath>

namespace ambrix {

std::array<int32_t, 4> pixelsOfClipBounds(const std::array<float, 4>& bounds, uint32_t width, uint32_t height) {
    const auto pixel = [](float at, uint32_t size) {
        return std::clamp(at * 0.5f * float(size), -1.0f, float(size) + 1.0f);
    };
    const float left = pixel(bounds[0] + 1.0f, width), right = pixel(bounds[2] + 1.0f, width);
    const float top = pixel(1.0f - bounds[3], height), bottom = pixel(1.0f - bounds[1], height);
    // On a 100-pixel width, bounds of -0.5 to 0.5 give 25 to 75, widened to 24 and 76.
    const int32_t x0 = std::max(int32_t(std::floor(left)) - 1, 0);
    const int32_t y0 = std::max(int32_t(std::floor(top)) - 1, 0);
    const int32_t x1 = std::min(int32_t(std::ceil(right)) + 1, int32_t(width));
    const int32_t y1 = std::min(int32_t(std::ceil(bottom)) + 1, int32_t(height));
    return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

} // namespace ambrix
