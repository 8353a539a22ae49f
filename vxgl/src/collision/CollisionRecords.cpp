// Constructors and derived values of the collision records.
#include "vxgl/collision/CollisionRecords.h"

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

void clearBoxW(S_COLL_BOUNDS& b) {
    b.max.w() = 0.0f;
    b.min.w() = 0.0f;
}

void boundsFromCorners(S_COLL_BOUNDS& b, const CollVector& maxCorner, const CollVector& minCorner) {
    b.max = withW(maxCorner, 0.0f);
    b.min = withW(minCorner, 0.0f);
    widenFlatBounds(b);
}

void widenFlatBounds(S_COLL_BOUNDS& b) {
    for (int axis = 0; axis < 3; ++axis)
        if (getComponent(b.min, axis) == getComponent(b.max, axis))
            getComponent(b.min, axis) -= COLL_EPSILON;
}

void getBoundsCentre(CollVector& out, const S_COLL_BOUNDS& b) {
    out = scale4(add4(b.max, b.min), 0.5f);
}

void boundsToObb(const S_COLL_BOUNDS& b, S_COLL_OBB& out) {
    out.centre = scale3(add3(b.max, b.min), 0.5f);
    out.axisX = CollVector(1.0f, 0.0f, 0.0f, 0.0f);
    out.axisY = CollVector(0.0f, 1.0f, 0.0f, 0.0f);
    out.axisZ = CollVector(0.0f, 0.0f, 1.0f, 0.0f);
    out.halfExtents = scale3(sub3(b.max, b.min), 0.5f);
}

void initObb(S_COLL_OBB& o, const CollVector& centre, const CollVector& axisX, const CollVector& axisY,
             const CollVector& axisZ, const CollVector& halfExtents) {
    o.centre = withW(centre, 0.0f);
    o.axisX = withW(axisX, 0.0f);
    o.axisY = withW(axisY, 0.0f);
    o.axisZ = withW(axisZ, 0.0f);
    o.halfExtents = withW(halfExtents, 0.0f);
}

void initObbFromQuaternion(S_COLL_OBB& o, const CollVector& centre, const Quaternion& q,
                           const CollVector& halfExtents) {
    Matrix4 m;
    Quaternion::toMatrix(&m, q);
    initObb(o, centre, fromVector4(m.row(0)), fromVector4(m.row(1)), fromVector4(m.row(2)), halfExtents);
}

void initObbFromRows(S_COLL_OBB& o, const CollVector& centre, const CollVector rows[3],
                     const CollVector& halfExtents) {
    o.centre = withW(centre, 0.0f);
    o.axisX = rows[0];
    o.axisY = rows[1];
    o.axisZ = rows[2];
    o.halfExtents = withW(halfExtents, 0.0f);
}

void initCylinder(S_COLL_CYLINDER& c, const CollVector& centre, const CollVector& axis, float h,
                  float radius) {
    c.centre = withW(centre, 0.0f);
    c.axis = withW(axis, 0.0f);
    c.halfHeight = h;
    c.radius = radius;
}

void initCylinderFromSegment(S_COLL_CYLINDER& c, const S_COLL_SEGMENT& segment, float radius) {
    c.centre = scale3(add3(segment.start, segment.end), 0.5f);
    const CollVector half = sub3(segment.end, c.centre);
    c.halfHeight = length3(half);
    // A zero-length segment keeps the rest axis instead of a NaN one.
    c.axis = c.halfHeight > 0.0f ? scale3(half, 1.0f / c.halfHeight) : CollVector(0.0f, 1.0f, 0.0f, 0.0f);
    c.radius = radius;
}

void getCoreSegment(const S_COLL_CYLINDER& c, S_COLL_SEGMENT& out) {
    const CollVector offset = scale3(c.axis, c.halfHeight);
    out.start = sub3(c.centre, offset);
    out.end = add3(c.centre, offset);
}

void getCapCentre(const S_COLL_CYLINDER& c, CollVector& out, bool positive) {
    out = addScaled4(c.centre, c.axis, signOfFloat(positive) * c.halfHeight);
}

void getCapPlane(const S_COLL_CYLINDER& c, S_COLL_PLANE& out, bool positive) {
    const CollVector n = scale3(c.axis, signOfFloat(positive));
    const CollVector capCentre = add3(c.centre, scale3(n, c.halfHeight));
    out = S_COLL_PLANE{n.x(), n.y(), n.z(), -dot3(n, capCentre)};
}

void getCapDisc(const S_COLL_CYLINDER& c, S_COLL_SPHERE& out, bool positive) {
    out.centre = add3(c.centre, scale3(c.axis, signOfFloat(positive) * c.halfHeight));
    out.radius = c.radius;
}

void initTriangleRecord(S_COLL_TRIANGLE& t) {
    for (CollVector& v : t.vertex)
        v.w() = 0.0f;
}

void initTriangle(S_COLL_TRIANGLE& t, const CollVector& p0, const CollVector& p1, const CollVector& p2) {
    t.vertex[0] = withW(p0, 0.0f);
    t.vertex[1] = withW(p1, 0.0f);
    t.vertex[2] = withW(p2, 0.0f);
    computeTrianglePlane(t);
}

void initTriangleWithNormal(S_COLL_TRIANGLE& t, const CollVector& p0, const CollVector& p1,
                            const CollVector& p2, const CollVector& n) {
    t.vertex[0] = withW(p0, 0.0f);
    t.vertex[1] = withW(p1, 0.0f);
    t.vertex[2] = withW(p2, 0.0f);
    planeFromPointNormal(t.plane, t.vertex[0], n);
}

void copyTriangle(S_COLL_TRIANGLE& dst, const S_COLL_TRIANGLE& src) {
    for (int i = 0; i < 3; ++i)
        dst.vertex[i] = src.vertex[i];
    computeTrianglePlane(dst);
}

void getTriangleCentroid(CollVector& out, const S_COLL_TRIANGLE& t) {
    out = scale4(add4(add4(t.vertex[0], t.vertex[1]), t.vertex[2]), COLL_ONE_THIRD);
}

void getTriangleEdge(const S_COLL_TRIANGLE& t, S_COLL_SEGMENT& out, int i) {
    out.start = withW(t.vertex[i], 0.0f);
    out.end = withW(t.vertex[(i + 1) % 3], 0.0f);
}

void getTriangleEdgeNormals(CollVector out[3], const S_COLL_TRIANGLE& t) {
    const CollVector n = planeNormal(t.plane);
    for (int i = 0; i < 3; ++i)
        out[i] = cross(n, sub3(t.vertex[(i + 1) % 3], t.vertex[i]));
}

void getSegmentMidpoint(CollVector& out, const S_COLL_SEGMENT& s) {
    out = scale4(add4(s.start, s.end), 0.5f);
}

void getSegmentDirection(CollVector& out, const S_COLL_SEGMENT& s) {
    out = withW(normalize3(sub3(s.end, s.start)), s.end.w() - s.start.w());
}

float getSegmentParameter(const S_COLL_SEGMENT& s, const CollVector& p) {
    const CollVector d = sub3(s.end, s.start);
    const float length = length3(d);
    // A segment of no length is its start point.
    if (!(length > 0.0f))
        return 0.0f;
    const CollVector unit = scale3(d, 1.0f / length);
    return dot3(unit, sub3(p, s.start)) / length;
}

void getSegmentPoint(CollVector& out, const S_COLL_SEGMENT& s, float t) {
    if (t < 0.0f || std::isnan(t))
        out = s.start;
    else if (t > 1.0f)
        out = s.end;
    else
        lerpSegment(out, s, t);
}

void lerpSegment(CollVector& out, const S_COLL_SEGMENT& s, float t) {
    out = add4(scale4(s.start, 1.0f - t), scale4(s.end, t));
}

void getRayPoint(CollVector& out, const S_COLL_RAY& r, float t) {
    out = addScaled4(r.origin, r.direction, t);
}

void getMatrixTranslation(CollVector& out, const Matrix4& m) {
    out = CollVector(m.at(3, 0), m.at(3, 1), m.at(3, 2), 0.0f);
}

Quaternion collisionShapeOrientation(CollShapeKind kind, const void* record) {
    Quaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    if (kind == COLL_SHAPE_OBB) {
        const auto& box = *static_cast<const S_COLL_OBB*>(record);
        const CollVector* rows[3] = {&box.axisX, &box.axisY, &box.axisZ};
        Matrix4 m = Matrix4::identity();
        for (int r = 0; r < 3; ++r)
            m.row(r) = Vector4(rows[r]->x(), rows[r]->y(), rows[r]->z(), 0.0f);
        Quaternion::fromRotationMatrix(&q, m);
    } else if (kind == COLL_SHAPE_CYLINDER || kind == COLL_SHAPE_CAPSULE) {
        const auto& axial = *static_cast<const S_COLL_CYLINDER*>(record);
        Vector3 axis(axial.axis.x(), axial.axis.y(), axial.axis.z());
        if (axis.length() <= 0.0f)
            return q;
        axis.normalize();
        Quaternion::fromArc(&q, Vector3(0.0f, 1.0f, 0.0f), axis);
    } else {
        return q;
    }
    Quaternion::normalize(&q, q);
    return q;
}

void setCollisionShapeOrientation(CollShapeKind kind, void* record, const Quaternion& q) {
    Matrix4 m;
    Quaternion::toMatrix(&m, q);
    if (kind == COLL_SHAPE_OBB) {
        auto& box = *static_cast<S_COLL_OBB*>(record);
        CollVector* rows[3] = {&box.axisX, &box.axisY, &box.axisZ};
        for (int r = 0; r < 3; ++r)
            *rows[r] = CollVector{m.at(r, 0), m.at(r, 1), m.at(r, 2), 0.0f};
    } else if (kind == COLL_SHAPE_CYLINDER || kind == COLL_SHAPE_CAPSULE) {
        // (0, 1, 0) as a row vector times the rotation is the rotation's second row.
        auto& axial = *static_cast<S_COLL_CYLINDER*>(record);
        axial.axis = CollVector{m.at(1, 0), m.at(1, 1), m.at(1, 2), 0.0f};
    }
}

} // namespace vxgl
