// Light direction from angles.
#include "vxgl/math/LightDirection.h"

#include <cmath>

namespace vxgl {

// Turns azimuth and elevation in degrees into a unit direction: both at 0 give (0, 0, -1), and
// elevation 90 points straight down.
Vector4& lightDirectionFromAngles(Vector4& out, float azimuthDegrees, float elevationDegrees) {
    constexpr float kRadiansPerDegree = 0.017453292f;
    const float a = azimuthDegrees * kRadiansPerDegree;
    const float e = elevationDegrees * kRadiansPerDegree;
    float x = -std::sin(a) * std::cos(e);
    float y = -std::sin(e);
    float z = -std::cos(a) * std::cos(e);
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length > 0.0f) {
        x /= length;
        y /= length;
        z /= length;
    }
    // Only three components are written; the fourth keeps the caller's value.
    out[0] = x;
    out[1] = y;
    out[2] = z;
    return out;
}

} // namespace vxgl
