// Hue-saturation-value to red-green-blue, one sixth of the hue circle at a time.
#include "ambrix/curve/ColorConversion.h"

#include <cmath>
#include <cstdint>

namespace ambrix {

namespace {

constexpr float kHueSectors = 6.0f;
// Beyond this the truncated hue does not fit a 64-bit integer; such hues (and NaN) use sector 0.
constexpr float kLargestTruncatedHue = 9.0e18f;

} // namespace

Vector4& hsvToRgb(Vector4& destination, const Vector4& source) {
    const float h = source[0];
    const float s = source[1];
    const float v = source[2];
    const float a = source[3];
    if (s == 0.0f) {
        destination.set(v, v, v, a);
        return destination;
    }
    const float h6 = h * kHueSectors;
    // The sector is the truncated hue read as an unsigned 32-bit number, so a negative hue wraps.
    const uint32_t sector = std::fabs(h6) < kLargestTruncatedHue ? uint32_t(uint64_t(int64_t(h6))) % 6u : 0u;
    const float f = h < 1.0f ? h6 - float(sector) : 0.0f;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);
    switch (sector) {
    case 0:
        destination.set(v, t, p, a);
        break;
    case 1:
        destination.set(q, v, p, a);
        break;
    case 2:
        destination.set(p, v, t, a);
        break;
    case 3:
        destination.set(p, q, v, a);
        break;
    case 4:
        destination.set(t, p, v, a);
        break;
    default:
        destination.set(v, p, q, a);
        break;
    }
    return destination;
}

} // namespace ambrix
