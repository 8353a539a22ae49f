// Bounding boxes and point-inside tests of the primitive shapes.
#include "vxgl/collision/CollisionBounds.h"

#include "vxgl/collision/CollisionSupport.h"

namespace vxgl {

namespace {

// Asks the shape for its furthest point along both directions of each axis and keeps that one
// coordinate. The box is as tight as the support function is exact, and w of the result is not
// written.
template <class Shape, class Support>
void boundsBySupport(const Shape& shape, S_COLL_BOUNDS& out, Support support) {
    for (int axis = 0; axis < 3; ++axis) {
        CollVector d(0.0f, 0.0f, 0.0f, 0.0f);
        CollVector p;
        getComponent(d, axis) = 1.0f;
        support(shape, p, d);
        getComponent(out.max, axis) = getComponent(p, axis);
        getComponent(d, axis) = -1.0f;
        support(shape, p, d);
        getComponent(out.min, axis) = getComponent(p, axis);
    }
}

} // namespace

void getObbBounds(const S_COLL_OBB& o, S_COLL_BOUNDS& out) {
    boundsBySupport(o, out,
                    [](const S_COLL_OBB& s, CollVector& p, const CollVector& d) { getObbSupport(s, p, d); });
}

void getSphereBounds(const S_COLL_SPHERE& s, S_COLL_BOUNDS& out) {
    for (int axis = 0; axis < 3; ++axis) {
        getComponent(out.max, axis) = getComponent(s.centre, axis) + s.radius;
        getComponent(out.min, axis) = getComponent(s.centre, axis) - s.radius;
    }
}

void getCylinderBounds(const S_COLL_CYLINDER& c, S_COLL_BOUNDS& out) {
    boundsBySupport(c, out, [](const S_COLL_CYLINDER& s, CollVector& p, const CollVector& d) {
        getCylinderSupport(s, p, d);
    });
}

void getCapsuleBounds(const S_COLL_CAPSULE& c, S_COLL_BOUNDS& out) {
    for (int axis = 0; axis < 3; ++axis) {
        const float e1 = getComponent(c.centre, axis) - getComponent(c.axis, axis) * c.halfHeight;
        const float e2 = getComponent(c.centre, axis) + getComponent(c.axis, axis) * c.halfHeight;
        getComponent(out.max, axis) = maxFloat(e1 + c.radius, e2 + c.radius);
        getComponent(out.min, axis) = minFloat(e1 - c.radius, e2 - c.radius);
    }
}

void getTriangleBounds(const S_COLL_TRIANGLE& t, S_COLL_BOUNDS& out) {
    for (int axis = 0; axis < 3; ++axis) {
        float& hi = getComponent(out.max, axis);
        float& lo = getComponent(out.min, axis);
        hi = lo = getComponent(t.vertex[0], axis);
        for (int v = 1; v < 3; ++v) {
            const float x = getComponent(t.vertex[v], axis);
            // The else is enough because hi never lies below lo: a value above hi cannot also be a
            // new minimum.
            if (x > hi)
                hi = x;
            else if (x < lo)
                lo = x;
        }
    }
}

void getSegmentBounds(const S_COLL_SEGMENT& s, S_COLL_BOUNDS& out) {
    for (int axis = 0; axis < 3; ++axis) {
        const float a = getComponent(s.start, axis), b = getComponent(s.end, axis);
        getComponent(out.max, axis) = a >= b ? a : b;
        getComponent(out.min, axis) = a >= b ? b : a;
    }
    // A segment along an axis has no extent on the other two, so the box goes through
    // widenFlatBounds once both sides are final.
    widenFlatBounds(out);
}

bool isInsideBounds(const S_COLL_BOUNDS& b, const CollVector& p) {
    for (int axis = 0; axis < 3; ++axis)
        if (!isInsideBoundsAxis(b, getComponent(p, axis), axis))
            return false;
    return true;
}

// Measures the point along the box's own axes, which must be unit length and at right angles, and
// then runs the plain bounds test on a box around the origin.
bool isInsideObb(const S_COLL_OBB& o, const CollVector& p) {
    const CollVector d = sub3(p, o.centre);
    const CollVector s(dot3(d, o.axisX), dot3(d, o.axisY), dot3(d, o.axisZ), 0.0f);
    S_COLL_BOUNDS box;
    box.max = withW(o.halfExtents, 0.0f);
    box.min = CollVector(-o.halfExtents.x(), -o.halfExtents.y(), -o.halfExtents.z(), 0.0f);
    widenFlatBounds(box);
    return isInsideBounds(box, s);
}

bool isInsideSphere(const S_COLL_SPHERE& s, const CollVector& p) {
    // Squared lengths avoid the root; a point exactly on the surface counts as inside.
    return s.radius * s.radius >= lengthSquared3(sub3(p, s.centre));
}

bool isInsideCylinder(const S_COLL_CYLINDER& c, const CollVector& p) {
    const CollVector d = sub3(p, c.centre);
    const float t = dot3(d, c.axis);
    // Height along the axis is tested first, and the negated form also rejects a NaN. What is left
    // of d after removing that height is the distance from the axis.
    if (!(std::fabs(t) <= c.halfHeight))
        return false;
    return c.radius * c.radius >= lengthSquared3(sub3(d, scale3(c.axis, t)));
}

// Joins the cylinder test to a sphere at each end. halfHeight covers the core alone, so with
// halfHeight 0.5 and radius 0.3 the shape reaches 0.8 from its centre.
bool isInsideCapsule(const S_COLL_CAPSULE& c, const CollVector& p) {
    if (isInsideCylinder(c, p))
        return true;
    const float r2 = c.radius * c.radius;
    const CollVector offset = scale3(c.axis, c.halfHeight);
    return lengthSquared3(sub3(p, sub3(c.centre, offset))) <= r2 ||
           lengthSquared3(sub3(p, add3(c.centre, offset))) <= r2;
}

bool isInsideTriangleEdges(const S_COLL_TRIANGLE& t, const CollVector& p) {
    const CollVector n = planeNormal(t.plane);
    for (int i = 0; i < 3; ++i) {
        const CollVector e = sub3(t.vertex[(i + 1) % 3], t.vertex[i]);
        // The cross product points out of the triangle when the vertices run counterclockwise
        // around the plane's normal, so the two must agree. Height over the plane has no effect on
        // this test, and points on an edge pass.
        if (dot3(sub3(p, t.vertex[i]), cross(e, n)) > 0.0f)
            return false;
    }
    return true;
}

bool isOnTriangle(const S_COLL_TRIANGLE& t, const CollVector& p) {
    // The edge test alone would accept a point far above the triangle, hence the distance limit.
    return isWithinAbs(planeDistance(t.plane, p), COLL_EPSILON) && isInsideTriangleEdges(t, p);
}

} // namespace vxgl
