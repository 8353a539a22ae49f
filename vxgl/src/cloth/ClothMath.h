// Small vector helpers of the cloth code: four-component arithmetic, x-y-z dot and cross products,
// and row-vector transforms.
#pragma once

#include <algorithm>
#include <cmath>

#include "vxgl/camera/UpVector.h"
#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl::cloth_math {

// Gravity of scale times 980 along minus the graphics library's up vector, w 0.
inline Vector4 clothGravity(float scale) {
    const float* up = getUpVector();
    const float g = -980.0f * scale;
    return Vector4(g * up[0], g * up[1], g * up[2], 0.0f);
}

inline Vector4 add4(const Vector4& a, const Vector4& b) {
    return Vector4(a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]);
}
inline Vector4 sub4(const Vector4& a, const Vector4& b) {
    return Vector4(a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]);
}
inline Vector4 scale4(const Vector4& v, float s) {
    return Vector4(v[0] * s, v[1] * s, v[2] * s, v[3] * s);
}
// a + b * s over four components.
inline Vector4 madd4(const Vector4& a, const Vector4& b, float s) {
    return Vector4(a[0] + b[0] * s, a[1] + b[1] * s, a[2] + b[2] * s, a[3] + b[3] * s);
}
inline float dot3(const Vector4& a, const Vector4& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline float lengthSq3(const Vector4& v) {
    return dot3(v, v);
}
inline Vector4 cross3(const Vector4& a, const Vector4& b) {
    return Vector4::cross(a, b);
}
// x, y, z with w 1: the point a stored position stands for.
inline Vector4 asPoint(const Vector4& v) {
    return Vector4(v[0], v[1], v[2], 1.0f);
}
// v held to [0, 1], as the records' factors and stiffnesses are used.
inline float unitClamp(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// x, y, z scaled to unit length, w 0; zero stays zero.
inline Vector4 normalize3(const Vector4& v) {
    const float l = std::sqrt(lengthSq3(v));
    return l > 0.0f ? Vector4(v[0] / l, v[1] / l, v[2] / l, 0.0f) : Vector4(0.0f, 0.0f, 0.0f, 0.0f);
}
// (x, y, z, 1) x M.
inline Vector4 transformPoint(const Vector4& p, const Matrix4& m) {
    Vector4 r;
    for (int c = 0; c < 4; ++c)
        r[c] = p[0] * m.at(0, c) + p[1] * m.at(1, c) + p[2] * m.at(2, c) + m.at(3, c);
    return r;
}
// (x, y, z) x the upper 3x3; w kept.
inline Vector4 transformDirection(const Vector4& v, const Matrix4& m) {
    Vector4 r;
    for (int c = 0; c < 3; ++c)
        r[c] = v[0] * m.at(0, c) + v[1] * m.at(1, c) + v[2] * m.at(2, c);
    r[3] = v[3];
    return r;
}
inline Matrix4 multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    Matrix4::multiply(&r, a, b);
    return r;
}
inline Matrix4 zeroMatrix() {
    const Vector4 z(0.0f, 0.0f, 0.0f, 0.0f);
    return Matrix4(z, z, z, z);
}
// An orthonormal frame from row 2 (kept as z) and row 1 (the up hint): z = normalise(row 2),
// x = normalise(row 1 x row 2), y = z x x; translation kept, column 3 (0, 0, 0, 1).
inline void basisFromAxes(Matrix4* m) {
    const Vector4 z = normalize3(m->row(2));
    const Vector4 x = normalize3(cross3(m->row(1), m->row(2)));
    const Vector4 y = cross3(z, x);
    m->row(0) = Vector4(x[0], x[1], x[2], 0.0f);
    m->row(1) = Vector4(y[0], y[1], y[2], 0.0f);
    m->row(2) = Vector4(z[0], z[1], z[2], 0.0f);
    m->at(3, 3) = 1.0f;
}

} // namespace vxgl::cloth_math
