// The small value types positions, directions, colours and screen points travel in: Vector2,
// Vector2i, Vector3 (three floats stored in four), Vector4 and the engine's S_FLOAT_VECTOR4.
// Plain values: no virtual operations, no ownership, no allocation. Matrices and quaternions
// live in Matrix4.h and Quaternion.h.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "vxgl/math/ScalarMath.h"

class Vector4;

// Three floats x, y, z followed by a fourth float that is always stored, so a Vector3 can be
// copied to and from a Vector4 as four floats. Everything built from x, y, z sets the fourth
// float to 0; add, subtract and scale run on all four floats; dot, length and normalisation use
// x, y, z only.
class Vector3 {
public:
    // Leaves the floats uninitialised, like the other plain math types.
    Vector3() = default;
    explicit Vector3(float s) : m_f{s, s, s, 0.0f} {}
    Vector3(float x, float y, float z) : m_f{x, y, z, 0.0f} {}

    Vector3& set(float x, float y, float z) {
        m_f[0] = x;
        m_f[1] = y;
        m_f[2] = z;
        m_f[3] = 0.0f;
        return *this;
    }
    Vector3& zero() { return set(0.0f, 0.0f, 0.0f); }

    float& x() { return m_f[0]; }
    float& y() { return m_f[1]; }
    float& z() { return m_f[2]; }
    const float& xConst() const { return m_f[0]; }
    const float& yConst() const { return m_f[1]; }
    const float& zConst() const { return m_f[2]; }
    float getX() const { return xConst(); }
    float getY() const { return yConst(); }
    float getZ() const { return zConst(); }

    // Float i of the storage, 3 being the fourth float. Callers pass 0..3.
    float& operator[](int i) { return m_f[i]; }
    const float& operator[](int i) const { return m_f[i]; }
    float& at(int i) { return m_f[i]; }
    const float& at(int i) const { return m_f[i]; }

    Vector3& add(const Vector3& v) {
        for (int i = 0; i < 4; ++i)
            m_f[i] += v.m_f[i];
        return *this;
    }
    Vector3& operator+=(const Vector3& v) { return add(v); }
    Vector3& operator-=(const Vector3& v) {
        for (int i = 0; i < 4; ++i)
            m_f[i] -= v.m_f[i];
        return *this;
    }
    Vector3& scale(float s) {
        for (float& f : m_f)
            f *= s;
        return *this;
    }
    Vector3& operator*=(float s) { return scale(s); }

    // x, y, z with the sign bit flipped (0 becomes -0); the fourth float becomes 0.
    Vector3 negated() const { return Vector3(-m_f[0], -m_f[1], -m_f[2]); }
    // Metres to centimetres; the fourth float is copied as it is.
    Vector3 scaledBy100() const {
        Vector3 r = *this;
        for (int i = 0; i < 3; ++i)
            r.m_f[i] *= kCentimetresPerMetre;
        return r;
    }

    static float dot(const Vector3& a, const Vector3& b) {
        return a.m_f[0] * b.m_f[0] + a.m_f[1] * b.m_f[1] + a.m_f[2] * b.m_f[2];
    }
    // The dot product snapped to -1 or 1 just outside [-0.999999, 0.999999], so rounding never
    // hands an arc cosine a value outside its domain.
    static float dotClamped(const Vector3& a, const Vector3& b) {
        float d = dot(a, b);
        if (d < -kDotClampLimit)
            return -1.0f;
        if (d > kDotClampLimit)
            return 1.0f;
        return d;
    }
    static Vector3 cross(const Vector3& a, const Vector3& b) {
        return Vector3(a.m_f[1] * b.m_f[2] - a.m_f[2] * b.m_f[1], a.m_f[2] * b.m_f[0] - a.m_f[0] * b.m_f[2],
                       a.m_f[0] * b.m_f[1] - a.m_f[1] * b.m_f[0]);
    }

    float length() const { return std::sqrt(dot(*this, *this)); }
    static float distance(const Vector3& a, const Vector3& b) {
        return Vector3(b.m_f[0] - a.m_f[0], b.m_f[1] - a.m_f[1], b.m_f[2] - a.m_f[2]).length();
    }
    // x, y, z times 1 / length; the fourth float is kept. A zero vector gives non-finite values.
    Vector3& normalize() {
        float inv = 1.0f / length();
        for (int i = 0; i < 3; ++i)
            m_f[i] *= inv;
        return *this;
    }

    // True when each of x, y, z lies strictly between -eps and eps.
    static bool isNearZero(const Vector3& v, float eps) {
        for (int i = 0; i < 3; ++i)
            if (!(-eps < v.m_f[i] && v.m_f[i] < eps))
                return false;
        return true;
    }

    static Vector3 fromVector4(const Vector4& v);

    static constexpr float kDotClampLimit = 0.999999f;

private:
    float m_f[4];
};
static_assert(sizeof(Vector3) == 16);

inline Vector3 operator+(const Vector3& a, const Vector3& b) { return Vector3(a) += b; }
inline Vector3 operator-(const Vector3& a, const Vector3& b) { return Vector3(a) -= b; }
inline Vector3 operator*(const Vector3& v, float s) { return Vector3(v).scale(s); }
inline Vector3 operator*(float s, const Vector3& v) { return Vector3(v).scale(s); }

inline float dotVector3(const Vector3& a, const Vector3& b) { return Vector3::dot(a, b); }
inline void normalizeVector3(Vector3* dst, const Vector3& src) {
    *dst = src;
    dst->normalize();
}
// All four floats times the degree factor.
inline Vector3 degToRadVector3(const Vector3& v) { return v * kDegToRad; }

// Four floats x, y, z, w; also an RGBA colour (w is alpha).
class Vector4 {
public:
    Vector4() = default;
    Vector4(float x, float y, float z, float w) : m_f{x, y, z, w} {}
    explicit Vector4(float s) : m_f{s, s, s, 1.0f} {}

    Vector4& set(float x, float y, float z, float w) {
        m_f[0] = x;
        m_f[1] = y;
        m_f[2] = z;
        m_f[3] = w;
        return *this;
    }
    // w arrives as a raw 32-bit pattern (a packed value riding in the fourth float) and is stored
    // bit for bit.
    Vector4& setXYZW(float x, float y, float z, uint32_t wBits) {
        m_f[0] = x;
        m_f[1] = y;
        m_f[2] = z;
        std::memcpy(&m_f[3], &wBits, sizeof wBits);
        return *this;
    }
    void setW(float w) { m_f[3] = w; }

    float& x() { return m_f[0]; }
    float& y() { return m_f[1]; }
    float& z() { return m_f[2]; }
    float& w() { return m_f[3]; }
    const float& x() const { return m_f[0]; }
    const float& y() const { return m_f[1]; }
    const float& z() const { return m_f[2]; }
    const float& w() const { return m_f[3]; }
    float getX() const { return m_f[0]; }
    float getY() const { return m_f[1]; }
    const float& zConst() const { return m_f[2]; }
    float getZ() const { return zConst(); }

    float* raw() { return m_f; }
    const float* raw() const { return m_f; }
    float& operator[](int i) { return m_f[i]; }
    const float& operator[](int i) const { return m_f[i]; }
    float& at(int i) { return m_f[i]; }
    const float& at(int i) const { return m_f[i]; }

    static Vector4 fromVector3(const Vector3& v, float w) { return Vector4(v[0], v[1], v[2], w); }
    static Vector4 fromPoint(const Vector3& v) { return fromVector3(v, 1.0f); }

    static Vector4 add(const Vector4& a, const Vector4& b) {
        return Vector4(a.m_f[0] + b.m_f[0], a.m_f[1] + b.m_f[1], a.m_f[2] + b.m_f[2], a.m_f[3] + b.m_f[3]);
    }
    // x, y, z of a - b; w from a.
    static Vector4 subXYZ(const Vector4& a, const Vector4& b) {
        return Vector4(a.m_f[0] - b.m_f[0], a.m_f[1] - b.m_f[1], a.m_f[2] - b.m_f[2], a.m_f[3]);
    }
    static Vector4 scaleXYZ(const Vector4& v, float s) {
        return Vector4(v.m_f[0] * s, v.m_f[1] * s, v.m_f[2] * s, v.m_f[3]);
    }
    static Vector4 cross(const Vector4& a, const Vector4& b) {
        return Vector4(a.m_f[1] * b.m_f[2] - a.m_f[2] * b.m_f[1], a.m_f[2] * b.m_f[0] - a.m_f[0] * b.m_f[2],
                       a.m_f[0] * b.m_f[1] - a.m_f[1] * b.m_f[0], 0.0f);
    }
    // t is not clamped.
    static Vector4 lerp(const Vector4& a, const Vector4& b, float t) {
        Vector4 r;
        for (int i = 0; i < 4; ++i)
            r.m_f[i] = a.m_f[i] * (1.0f - t) + b.m_f[i] * t;
        return r;
    }
    // Turns about the Y axis (+Z towards +X for a positive angle); y and w kept.
    static Vector4 rotateY(const Vector4& v, float angle) {
        float s, c;
        sinCos(angle, &s, &c);
        return Vector4(c * v.m_f[0] + s * v.m_f[2], v.m_f[1], c * v.m_f[2] - s * v.m_f[0], v.m_f[3]);
    }
    // Turns about the Z axis (+X towards +Y for a positive angle); z and w kept. out may be v.
    static void rotateZ(Vector4* out, const Vector4& v, float angle) {
        float s, c;
        sinCos(angle, &s, &c);
        const Vector4 in = v;
        *out = Vector4(c * in.m_f[0] - s * in.m_f[1], s * in.m_f[0] + c * in.m_f[1], in.m_f[2], in.m_f[3]);
    }
    static void copy(Vector4* dst, const Vector4& src) { *dst = src; }
    // out.xyz = (1 - t) a.xyz + t b.xyz, out.w = a.w.
    static void lerpXYZ(Vector4* out, const Vector4& a, const Vector4& b, float t) {
        const float u = 1.0f - t;
        *out = Vector4(u * a.m_f[0] + t * b.m_f[0], u * a.m_f[1] + t * b.m_f[1], u * a.m_f[2] + t * b.m_f[2], a.m_f[3]);
    }

    // Exact per component; a NaN component is never equal.
    friend bool operator==(const Vector4& a, const Vector4& b) {
        return a.m_f[0] == b.m_f[0] && a.m_f[1] == b.m_f[1] && a.m_f[2] == b.m_f[2] && a.m_f[3] == b.m_f[3];
    }

private:
    float m_f[4];
};
static_assert(sizeof(Vector4) == 16);

inline Vector3 Vector3::fromVector4(const Vector4& v) { return Vector3(v[0], v[1], v[2]); }

// Component-wise maximum and minimum of all four floats; destination may be a or b.
inline void float4Max(Vector4* destination, const Vector4& a, const Vector4& b) {
    *destination = Vector4(a[0] > b[0] ? a[0] : b[0], a[1] > b[1] ? a[1] : b[1], a[2] > b[2] ? a[2] : b[2],
                           a[3] > b[3] ? a[3] : b[3]);
}
inline void float4Min(Vector4* destination, const Vector4& a, const Vector4& b) {
    *destination = Vector4(a[0] < b[0] ? a[0] : b[0], a[1] < b[1] ? a[1] : b[1], a[2] < b[2] ? a[2] : b[2],
                           a[3] < b[3] ? a[3] : b[3]);
}

// Screen and layout positions.
class Vector2 {
public:
    Vector2() = default;
    Vector2(float x, float y) : m_x(x), m_y(y) {}
    float x() const { return m_x; }
    float y() const { return m_y; }
    // The z of the 3D cross product of (a, 0) and (b, 0).
    static float cross(const Vector2& a, const Vector2& b) { return a.m_x * b.m_y - a.m_y * b.m_x; }

private:
    float m_x;
    float m_y;
};

// Pairs of ids and grid cells.
class Vector2i {
public:
    Vector2i() = default;
    Vector2i(int32_t x, int32_t y) : m_x(x), m_y(y) {}
    static Vector2i zero() { return Vector2i(0, 0); }
    int32_t& x() { return m_x; }
    int32_t& y() { return m_y; }
    int32_t x() const { return m_x; }
    int32_t y() const { return m_y; }
    friend bool operator==(const Vector2i& a, const Vector2i& b) { return a.m_x == b.m_x && a.m_y == b.m_y; }

private:
    int32_t m_x;
    int32_t m_y;
};

namespace vxgl {

// The engine's four-float vector, 16-byte aligned. Built from x, y, z it is a point (w = 1).
struct alignas(16) S_FLOAT_VECTOR4 {
    S_FLOAT_VECTOR4() = default;
    S_FLOAT_VECTOR4(float x, float y, float z) : m_f{x, y, z, 1.0f} {}
    S_FLOAT_VECTOR4(float x, float y, float z, float w) : m_f{x, y, z, w} {}

    float& x() { return m_f[0]; }
    float& y() { return m_f[1]; }
    float& z() { return m_f[2]; }
    float& w() { return m_f[3]; }
    const float& x() const { return m_f[0]; }
    const float& y() const { return m_f[1]; }
    const float& z() const { return m_f[2]; }
    const float& w() const { return m_f[3]; }

private:
    float m_f[4];
};
static_assert(sizeof(S_FLOAT_VECTOR4) == 16 && alignof(S_FLOAT_VECTOR4) == 16);

// True when any of the four floats is a NaN: its bit pattern without the sign is above 0x7F800000.
inline bool isNanVector4(float x, float y, float z, float w) {
    const float values[4] = {x, y, z, w};
    for (float f : values) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        if ((bits & 0x7FFFFFFFu) > 0x7F800000u)
            return true;
    }
    return false;
}
inline bool isNanVector4(const S_FLOAT_VECTOR4& v) { return isNanVector4(v.x(), v.y(), v.z(), v.w()); }

// The plane (a, b, c, d) through three points: (a, b, c) is the unit normal of (p1 - p0) x (p2 - p0)
// and d = -(normal . p0). Collinear points give a zero cross product, which stays zero (normal 0,
// d = 0) rather than turning into NaN; callers tell such planes apart by their zero normal.
inline void planeFromPoints(float out[4], const S_FLOAT_VECTOR4& p0, const S_FLOAT_VECTOR4& p1,
                            const S_FLOAT_VECTOR4& p2) {
    const float ux = p1.x() - p0.x(), uy = p1.y() - p0.y(), uz = p1.z() - p0.z();
    const float vx = p2.x() - p0.x(), vy = p2.y() - p0.y(), vz = p2.z() - p0.z();
    float nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const float length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0.0f) {
        nx /= length;
        ny /= length;
        nz /= length;
    }
    out[0] = nx;
    out[1] = ny;
    out[2] = nz;
    out[3] = -(nx * p0.x() + ny * p0.y() + nz * p0.z());
}

} // namespace vxgl
