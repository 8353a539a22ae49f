// The collision layer's arithmetic: tolerances, scalar selections with fixed tie-breaks, vector and
// plane operations and range tests on 4-float vectors. Dot products, cross products, lengths and
// normalisation use x, y, z only; results that are directions carry w = 0. Square roots and
// divisions are exact, so every query gives the same answer on every call.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

struct S_COLL_BOUNDS;
struct S_COLL_SEGMENT;
struct S_COLL_TRIANGLE;

// Inside and outside bands of boxes and triangles, the band that counts as lying on a plane, the
// widening of flat boxes, zero-normal tests (10,000 x FLT_EPSILON).
inline constexpr float COLL_EPSILON = std::bit_cast<float>(0x3A9C4000u);
// Coincident points, parallel and perpendicular features of capsules and cylinders (100 x FLT_EPSILON).
inline constexpr float COLL_FINE_EPSILON = std::bit_cast<float>(0x37480000u);
// The band that counts as unit length.
inline constexpr float COLL_UNIT_LOW = std::bit_cast<float>(0x3F7FB1E0u);
inline constexpr float COLL_UNIT_HIGH = std::bit_cast<float>(0x3F802710u);
// Start value (negated) of maximum scans.
inline constexpr float COLL_LARGEST_FLOAT = std::bit_cast<float>(0x7F7FFFFFu);
// Centroids are the sum of three points times this.
inline constexpr float COLL_ONE_THIRD = std::bit_cast<float>(0x3EAAAAABu);

// A plane a x + b y + c z + d = 0; (a, b, c) is unit length when made from points or normalised.
// A point is above (outside) the plane when its signed distance is greater than 0.
struct S_COLL_PLANE {
    float a, b, c, d;
};
static_assert(sizeof(S_COLL_PLANE) == 16);

using CollVector = S_FLOAT_VECTOR4;

// --- Scalar selection (the tie-breaks are part of the contract) ---

inline float maxFloat(float a, float b) {
    return a > b ? a : b;
}
inline float minFloat(float a, float b) {
    return a < b ? a : b;
}
inline int maxIndex2(const float* v) {
    return v[0] >= v[1] ? 0 : 1;
}
inline int minIndex2(const float* v) {
    return v[1] >= v[0] ? 0 : 1;
}
// Index 2 wins a tie with the best of the first two.
inline int maxIndex3(const float* v) {
    const int i = maxIndex2(v);
    return v[2] >= v[i] ? 2 : i;
}
inline int minIndex3(const float* v) {
    const int i = v[1] < v[0] ? 1 : 0;
    return v[i] >= v[2] ? 2 : i;
}
inline int signOf(bool flag) {
    return flag ? 1 : -1;
}
inline float signOfFloat(bool flag) {
    return flag ? 1.0f : -1.0f;
}

// --- Range tests (inclusive unless said) ---

inline bool isWithin(float a, float b, float c) {
    return b - c <= a && a <= b + c;
}
inline bool isWithinAbs(float a, float b) {
    return -b <= a && a <= b;
}
inline bool isInsideCube(const CollVector& p, float h) {
    return isWithinAbs(p.x(), h) && isWithinAbs(p.y(), h) && isWithinAbs(p.z(), h);
}
// Strict: min - COLL_EPSILON < x < max + COLL_EPSILON on the axis.
bool isInsideBoundsAxis(const S_COLL_BOUNDS& bounds, float x, int axis);

// --- Vectors ---

inline float& getComponent(CollVector& v, int i) {
    return (&v.x())[i];
}
inline float getComponent(const CollVector& v, int i) {
    return (&v.x())[i];
}
template <class R> CollVector* getFirstVector(R& r) {
    return reinterpret_cast<CollVector*>(&r);
}
template <class R> CollVector* getSecondVector(R& r) {
    return reinterpret_cast<CollVector*>(&r) + 1;
}
template <class R> CollVector* getThirdVector(R& r) {
    return reinterpret_cast<CollVector*>(&r) + 2;
}
inline CollVector& copyVector(CollVector& out, const CollVector& v) {
    out = v;
    return out;
}
// Absolute value of all four components, by clearing their sign bits (-0 becomes 0, a NaN stays one).
inline void absVector4(CollVector& out, const CollVector& v) {
    auto clear = [](float f) { return std::bit_cast<float>(std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu); };
    out = CollVector(clear(v.x()), clear(v.y()), clear(v.z()), clear(v.w()));
}
inline void absVector4(CollVector& v) {
    absVector4(v, v);
}
inline float* getFloatElement(float* values, int i) {
    return values + i;
}
inline const float* getFloatElement(const float* values, int i) {
    return values + i;
}
// True when the second bound lies below the first: the interval [first, second] is empty.
inline bool isReversedInterval(float first, float second) {
    return second < first;
}
inline void addTo(CollVector& u, const CollVector& v) {
    u.x() += v.x();
    u.y() += v.y();
    u.z() += v.z();
    u.w() += v.w();
}
// Sign bits of x, y, z flipped (0 becomes -0); w kept.
inline void negate3(CollVector& out, const CollVector& v) {
    out = CollVector(-v.x(), -v.y(), -v.z(), v.w());
}
inline void negate3(CollVector& v) {
    negate3(v, v);
}
inline bool equals(const CollVector& u, const CollVector& v) {
    return u.x() == v.x() && u.y() == v.y() && u.z() == v.z() && u.w() == v.w();
}
inline float dot3(const CollVector& u, const CollVector& v) {
    return u.x() * v.x() + u.y() * v.y() + u.z() * v.z();
}
inline float dot4(const CollVector& u, const CollVector& v) {
    return dot3(u, v) + u.w() * v.w();
}
inline bool isDot4Positive(const CollVector& u, const CollVector& v) {
    return dot4(u, v) > 0.0f;
}
inline void cross(CollVector& out, const CollVector& u, const CollVector& v) {
    out = CollVector(u.y() * v.z() - u.z() * v.y(), u.z() * v.x() - u.x() * v.z(),
                     u.x() * v.y() - u.y() * v.x(), 0.0f);
}
inline CollVector cross(const CollVector& u, const CollVector& v) {
    CollVector out;
    cross(out, u, v);
    return out;
}
inline float length3(const CollVector& v) {
    return std::sqrt(dot3(v, v));
}
inline float lengthSquared3(const CollVector& v) {
    return dot3(v, v);
}

// Four-component arithmetic.
inline CollVector add4(const CollVector& a, const CollVector& b) {
    return CollVector(a.x() + b.x(), a.y() + b.y(), a.z() + b.z(), a.w() + b.w());
}
inline CollVector sub4(const CollVector& a, const CollVector& b) {
    return CollVector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z(), a.w() - b.w());
}
inline CollVector scale4(const CollVector& a, float s) {
    return CollVector(a.x() * s, a.y() * s, a.z() * s, a.w() * s);
}
// a + b * s over all four components.
inline CollVector addScaled4(const CollVector& a, const CollVector& b, float s) {
    return CollVector(a.x() + b.x() * s, a.y() + b.y() * s, a.z() + b.z() * s, a.w() + b.w() * s);
}
// Three-component arithmetic; the result's w is the one given.
inline CollVector sub3(const CollVector& a, const CollVector& b, float w = 0.0f) {
    return CollVector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z(), w);
}
inline CollVector add3(const CollVector& a, const CollVector& b, float w = 0.0f) {
    return CollVector(a.x() + b.x(), a.y() + b.y(), a.z() + b.z(), w);
}
inline CollVector scale3(const CollVector& a, float s, float w = 0.0f) {
    return CollVector(a.x() * s, a.y() * s, a.z() * s, w);
}
inline CollVector withW(const CollVector& a, float w) {
    return CollVector(a.x(), a.y(), a.z(), w);
}

// x, y, z over their length, w = 0. A zero vector stays zero instead of turning into NaN.
inline CollVector normalize3(const CollVector& v) {
    const float length = length3(v);
    if (!(length > 0.0f))
        return CollVector(v.x(), v.y(), v.z(), 0.0f);
    return CollVector(v.x() / length, v.y() / length, v.z() / length, 0.0f);
}

// A unit vector perpendicular to v: the smallest-magnitude component dropped and the other two
// turned a quarter. w = 0. The zero vector gets (1, 0, 0).
void perpendicular(CollVector& out, const CollVector& v);
void perpendicular(const CollVector& v, CollVector& out);
float segmentLength(const S_COLL_SEGMENT& s);
// sqrt(m00^2 + m10^2 + m20^2): the uniform scale of a matrix as the collision layer applies it.
inline float getMatrixScale(const Matrix4& m) {
    return std::sqrt(m.at(0, 0) * m.at(0, 0) + m.at(1, 0) * m.at(1, 0) + m.at(2, 0) * m.at(2, 0));
}

// Conversions between the collision vectors and the math library's.
inline Vector4 toVector4(const CollVector& v) {
    return Vector4(v.x(), v.y(), v.z(), v.w());
}
inline CollVector fromVector4(const Vector4& v) {
    return CollVector(v[0], v[1], v[2], v[3]);
}
inline Vector3 toVector3(const CollVector& v) {
    return Vector3(v.x(), v.y(), v.z());
}

// --- Planes ---

inline float planeDistance(const S_COLL_PLANE& plane, const CollVector& p) {
    return plane.a * p.x() + plane.b * p.y() + plane.c * p.z() + plane.d;
}
inline CollVector planeNormal(const S_COLL_PLANE& plane) {
    return CollVector(plane.a, plane.b, plane.c, 0.0f);
}
// n is not normalised.
inline void planeFromPointNormal(S_COLL_PLANE& out, const CollVector& p, const CollVector& n) {
    out = S_COLL_PLANE{n.x(), n.y(), n.z(), -(n.x() * p.x() + n.y() * p.y() + n.z() * p.z())};
}
// Unit normal of (p1 - p0) x (p2 - p0), d = -(normal . p0); collinear points give a zero normal.
S_COLL_PLANE* planeFromPoints(S_COLL_PLANE& out, const CollVector& p0, const CollVector& p1,
                              const CollVector& p2);
void computeTrianglePlane(S_COLL_TRIANGLE& t);
// True when p, moved along the vertical onto the triangle's plane, lies inside the triangle or on
// its edges. A triangle whose plane is vertical (no point above it) contains nothing.
bool isPointInTriangleVertical(const S_COLL_TRIANGLE& t, const CollVector& p);
void normalizePlane(S_COLL_PLANE& out, const S_COLL_PLANE& plane);
// The plane moved by t; answers the new d.
float translatePlane(S_COLL_PLANE& plane, const CollVector& t);
// p moved onto the plane along its (unit) normal; w = 0.
void projectOntoPlane(CollVector& out, const S_COLL_PLANE& plane, const CollVector& p);
// The triangle-pair record of the triangle queries starts with a pointer to its first triangle.
struct S_COLL_TRIANGLE_PAIR_HEAD {
    const S_COLL_TRIANGLE* first;
};
void projectOntoTrianglePlane(const S_COLL_TRIANGLE_PAIR_HEAD& pair, CollVector& out, const CollVector& p);
bool isAboveTrianglePlane(const S_COLL_TRIANGLE& t, const CollVector& p);
// False for a plane with a NaN component and for a normal within COLL_EPSILON of zero.
bool isValidTriangle(const CollVector& p0, const CollVector& p1, const CollVector& p2);

} // namespace vxgl
