// Small operations the larger collision queries share: box half extents and resizing, frame changes
// of points, directions and rays through a shape's transform, a few record helpers, bit operations
// on 64-bit group words, sort predicates and a clamp.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionContact.h"
#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// --- Boxes ---

void getBoxHalfExtents(const S_COLL_BOUNDS& bounds, CollVector& out);
// Keeps the centre; the corners are ordered by the given half extents.
void setBoundsHalfExtents(S_COLL_BOUNDS& bounds, const CollVector& halfExtents);
void transformObbCopy(const Matrix4& m, S_COLL_OBB& out, const S_COLL_OBB& box);

// --- Frame changes (through Matrix4::invertAffine) ---

Matrix4 invertShapeTransform(const Matrix4& transform);
void invertShapeTransform(const Matrix4& transform, Matrix4& out);
// (x, y, z, 1) through the inverse; w = 0.
void pointToLocal(const Matrix4& transform, CollVector& out, const CollVector& point);
// The point with its own w through the inverse.
void pointToLocalKeepW(const Matrix4& transform, CollVector& out, const CollVector& point);
// x, y, z through the inverse's 3x3; w copied.
void directionToLocal(const Matrix4& transform, CollVector& out, const CollVector& direction);
void rayToLocal(const Matrix4& transform, S_COLL_RAY& out, const S_COLL_RAY& ray);
// All four components through the matrix.
void transformPoint(const Matrix4& m, CollVector& out, const CollVector& point);
// x * row0 + y * row1 + z * row2; w copied.
void rotateDirection(const Matrix4& m, CollVector& out, const CollVector& direction);
float rayParameterOf(const S_COLL_RAY& ray, const CollVector& point);

// --- Records ---

void makePoint(CollVector& out, const CollVector& v);
void subtractVector4(CollVector& out, const CollVector& a, const CollVector& b);
void clearHalfExtentsW(S_COLL_OBB& box);
void clearFourW(CollVector v[4]);
inline void clearW(CollVector& v) {
    v.w() = 0.0f;
}

// A distance with the point it belongs to.
struct S_COLL_DISTANCE {
    float value;
    CollVector point;
};
inline void clearSecondW(S_COLL_DISTANCE& record) {
    record.point.w() = 0.0f;
}
void initDistancePoint(S_COLL_DISTANCE& record, float value, const CollVector& v);
void initDistance(S_COLL_DISTANCE& record, float value);

// -tolerance < |v|^2 - 1 < tolerance (so tolerance 0 is false for every vector).
bool isUnitLength(const CollVector& v, float tolerance);
// A unit normal and points that agree within COLL_EPSILON or lie apart along the normal.
bool isValidContact(const S_COLL_CONTACT& contact);

// --- Bits of 64-bit group words ---
// The mask is 1 << (n mod 32) in 32 bits, sign-extended: n = 31 covers bits 31 to 63.

uint64_t collBitMask(uint32_t n);
uint64_t clearBit(uint64_t& word, uint32_t n);
uint64_t testBit(uint64_t word, uint32_t n);
uint64_t setBit(uint64_t& word, uint32_t n);

// --- Comparisons ---

// not (a >= b) and not (b >= a): sort predicates that keep NaN out of the way.
inline bool lessFloat(float a, float b) {
    return !(a >= b);
}
inline bool greaterFloat(float a, float b) {
    return !(b >= a);
}
inline int minIndex3Copy(const float* v) {
    return minIndex3(v);
}
// low when value is not at least low (NaN included), high when at least high.
inline float clampFloat(float value, float low, float high) {
    if (!(value >= low))
        return low;
    if (value >= high)
        return high;
    return value;
}

} // namespace vxgl
