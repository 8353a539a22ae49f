// The distance measure the camera interpolators share: the absolute difference of floats and the
// length of vectors.
#pragma once

#include <cmath>

#include "vxgl/math/Vector.h"

inline float interpolatorLength(float v) {
    return std::fabs(v);
}
inline float interpolatorLength(const Vector3& v) {
    return v.length();
}
