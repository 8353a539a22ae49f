// Small shared collision operations.
#include "vxgl/collision/CollisionOps.h"

#include "vxgl/collision/CollisionTransform.h"

namespace vxgl {

void getBoxHalfExtents(const S_COLL_BOUNDS& bounds, CollVector& out) {
    out = scale4(sub4(bounds.max, bounds.min), 0.5f);
}

void setBoundsHalfExtents(S_COLL_BOUNDS& bounds, const CollVector& halfExtents) {
    const CollVector c = scale4(add4(bounds.max, bounds.min), 0.5f);
    bounds.min = sub4(c, halfExtents);
    bounds.max = add4(c, halfExtents);
}

void transformObbCopy(const Matrix4& m, S_COLL_OBB& out, const S_COLL_OBB& box) {
    out = box;
    transformObb(out, m);
}

Matrix4 invertShapeTransform(const Matrix4& transform) {
    // A singular transform leaves the identity rather than uninitialised floats.
    Matrix4 inverse = Matrix4::identity();
    Matrix4::invertAffine(&inverse, transform);
    return inverse;
}

void invertShapeTransform(const Matrix4& transform, Matrix4& out) {
    out = invertShapeTransform(transform);
}

void pointToLocal(const Matrix4& transform, CollVector& out, const CollVector& point) {
    out = withW(transformPoint4(invertShapeTransform(transform), point), 0.0f);
}

void pointToLocalKeepW(const Matrix4& transform, CollVector& out, const CollVector& point) {
    transformPoint(invertShapeTransform(transform), out, point);
}

void directionToLocal(const Matrix4& transform, CollVector& out, const CollVector& direction) {
    rotateDirection(invertShapeTransform(transform), out, direction);
}

void rayToLocal(const Matrix4& transform, S_COLL_RAY& out, const S_COLL_RAY& ray) {
    out = ray;
    transformRay(out, invertShapeTransform(transform));
}

void transformPoint(const Matrix4& m, CollVector& out, const CollVector& point) {
    Vector4 result;
    Matrix4::transformVector4(&result, m, toVector4(point));
    out = fromVector4(result);
}

void rotateDirection(const Matrix4& m, CollVector& out, const CollVector& direction) {
    out = withW(rotateVector(m, direction), direction.w());
}

float rayParameterOf(const S_COLL_RAY& ray, const CollVector& point) {
    return dot3(sub3(point, ray.origin), ray.direction);
}

void makePoint(CollVector& out, const CollVector& v) {
    out = withW(v, 1.0f);
}

void subtractVector4(CollVector& out, const CollVector& a, const CollVector& b) {
    out = sub4(a, b);
}

void clearHalfExtentsW(S_COLL_OBB& box) {
    box.halfExtents.w() = 0.0f;
}

void clearFourW(CollVector v[4]) {
    for (int i = 0; i < 4; ++i)
        v[i].w() = 0.0f;
}

void initDistancePoint(S_COLL_DISTANCE& record, float value, const CollVector& v) {
    record.value = value;
    record.point = v;
}

void initDistance(S_COLL_DISTANCE& record, float value) {
    record.value = value;
    record.point.w() = 0.0f;
}

bool isUnitLength(const CollVector& v, float tolerance) {
    const float e = lengthSquared3(v) - 1.0f;
    return -tolerance < e && e < tolerance;
}

bool isValidContact(const S_COLL_CONTACT& contact) {
    const float n2 = lengthSquared3(contact.normal);
    if (!(1.0f - COLL_EPSILON < n2 && n2 < 1.0f + COLL_EPSILON))
        return false;
    const CollVector d = sub3(contact.pointA, contact.pointB);
    if (isWithinAbs(d.x(), COLL_EPSILON) && isWithinAbs(d.y(), COLL_EPSILON) &&
        isWithinAbs(d.z(), COLL_EPSILON))
        return true;
    return dot3(d, contact.normal) > 0.0f;
}

uint64_t collBitMask(uint32_t n) {
    // Shift unsigned, then sign-extend: bit 31 of the 32-bit mask spreads over the high word.
    const uint32_t mask32 = 1u << (n % 32);
    return uint64_t(int64_t(int32_t(mask32)));
}

uint64_t clearBit(uint64_t& word, uint32_t n) {
    const uint64_t inverse = ~collBitMask(n);
    word &= inverse;
    return inverse;
}

uint64_t testBit(uint64_t word, uint32_t n) {
    return word & collBitMask(n);
}

uint64_t setBit(uint64_t& word, uint32_t n) {
    const uint64_t mask = collBitMask(n);
    word |= mask;
    return mask;
}

} // namespace vxgl
