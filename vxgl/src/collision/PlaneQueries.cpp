// Shapes against planes.
#include "vxgl/collision/PlaneQueries.h"

#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/MeshSupport.h"

namespace vxgl {

namespace {

// These overloads give the support functions one name and one return style, so that the templates
// below can be written once for all shapes. A shape used with them needs its overload above
// deepest, where the lookup happens.
CollVector supportOf(const S_COLL_BOUNDS& s, const CollVector& d) {
    CollVector out;
    getBoundsSupport(s, out, d);
    return out;
}
CollVector supportOf(const S_COLL_OBB& s, const CollVector& d) {
    CollVector out;
    getObbSupport(s, out, d);
    return out;
}
// The mesh support leaves w at 0, one reason why closestPoints and penetration set w themselves.
CollVector supportOf(const S_COLL_MESH& s, const CollVector& d) {
    return getMeshSupportPoint(s, d);
}
// The capsule has an overload of its own because its record builds on the cylinder's; without it
// the call would bind to the cylinder overload and ask for a different support point.
CollVector supportOf(const S_COLL_CAPSULE& s, const CollVector& d) {
    CollVector out;
    getCapsuleSupport(s, out, d);
    return out;
}
CollVector supportOf(const S_COLL_CYLINDER& s, const CollVector& d) {
    CollVector out;
    getCylinderSupport(s, out, d);
    return out;
}
CollVector supportOf(const S_COLL_CONVEX_HULL& s, const CollVector& d) {
    CollVector out;
    s.getSupport(out, d);
    return out;
}
CollVector supportOf(const S_COLL_SEGMENT& s, const CollVector& d) {
    CollVector out;
    getSegmentSupport(s, out, d);
    return out;
}
CollVector supportOf(const S_COLL_SPHERE& s, const CollVector& d) {
    CollVector out;
    getSphereSupport(s, out, d);
    return out;
}
CollVector supportOf(const S_COLL_TRIANGLE& s, const CollVector& d) {
    CollVector out;
    getTriangleSupport(s, out, d);
    return out;
}

// The deepest point of the shape against the plane and its signed distance.
template <class Shape> float deepest(CollVector& point, const Shape& shape, const S_COLL_PLANE& plane) {
    point = supportOf(shape, CollVector(-plane.a, -plane.b, -plane.c, 0.0f));
    return plane.a * point.x() + plane.b * point.y() + plane.c * point.z() + plane.d;
}

// Moves p along the normal by its signed distance h, which must come from the same plane. With
// that plane, p = (0, 4, 0) and h = 2 give (0, 2, 0); for a point below, h is negative and the
// step goes upwards. This too needs a normal of unit length.
CollVector projectOnto(const S_COLL_PLANE& plane, const CollVector& p, float h) {
    return CollVector(p.x() - h * plane.a, p.y() - h * plane.b, p.z() - h * plane.c, 1.0f);
}

// Both points are written in every case, even when the shape touches or crosses the plane. The
// result is true only for a shape strictly on the positive side, so a distance of exactly 0 gives
// false.
template <class Shape>
bool closestPoints(CollVector& pointOnShape, CollVector& pointOnPlane, const Shape& shape, const S_COLL_PLANE& plane) {
    CollVector p;
    const float s = deepest(p, shape, plane);
    pointOnShape = withW(p, 1.0f);
    pointOnPlane = projectOnto(plane, p, s);
    return s > 0.0f;
}

// Counterpart of closestPoints: it writes nothing when the shape is apart. A distance of 0 counts
// as touching, and so does a shape lying wholly on the negative side, since the plane is treated
// as the face of a half-space.
template <class Shape>
bool penetration(CollVector& pointOnShape, CollVector& pointOnPlane, const Shape& shape, const S_COLL_PLANE& plane,
                 CollVector* normal) {
    CollVector p;
    const float h = deepest(p, shape, plane);
    if (h > 0.0f)
        return false;
    pointOnShape = withW(p, 1.0f);
    pointOnPlane = projectOnto(plane, p, h);
    // This is the normal for the order shape first, plane second. The overloads that take the
    // plane first replace it with the opposite one.
    if (normal != nullptr)
        *normal = planeNormal(plane);
    return true;
}

template <class Shape> bool overlap(const Shape& shape, const S_COLL_PLANE& plane) {
    CollVector p;
    // Written as a negated comparison to match the early return in penetration: both answer true
    // for a distance of 0 and also for NaN, which is not greater than 0.
    return !(deepest(p, shape, plane) > 0.0f);
}

} // namespace

// Defines the three queries for one shape in both argument orders. All of them end in the
// templates above, so the two orders cannot disagree on whether there is contact. In the order
// with the plane first, the point outputs change places as well, and the normal is reversed only
// after a touching result, leaving the caller's vector alone otherwise.
#define VXGL_PLANE_QUERIES(Shape)                                                                                   \
    bool getClosestPoints(CollVector& pointOnShape, CollVector& pointOnPlane, const Shape& shape,                   \
                          const S_COLL_PLANE& plane) {                                                              \
        return closestPoints(pointOnShape, pointOnPlane, shape, plane);                                             \
    }                                                                                                               \
    bool getClosestPoints(CollVector& pointOnPlane, CollVector& pointOnShape, const S_COLL_PLANE& plane,            \
                          const Shape& shape) {                                                                     \
        return closestPoints(pointOnShape, pointOnPlane, shape, plane);                                             \
    }                                                                                                               \
    bool getPenetration(CollVector& pointOnShape, CollVector& pointOnPlane, const Shape& shape,                     \
                        const S_COLL_PLANE& plane, CollVector* normal) {                                            \
        return penetration(pointOnShape, pointOnPlane, shape, plane, normal);                                       \
    }                                                                                                               \
    bool getPenetration(CollVector& pointOnPlane, CollVector& pointOnShape, const S_COLL_PLANE& plane,              \
                        const Shape& shape, CollVector* normal) {                                                   \
        const bool touching = penetration(pointOnShape, pointOnPlane, shape, plane, normal);                        \
        if (touching && normal != nullptr)                                                                          \
            *normal = CollVector(-plane.a, -plane.b, -plane.c, 0.0f);                                               \
        return touching;                                                                                            \
    }                                                                                                               \
    bool testOverlap(const Shape& shape, const S_COLL_PLANE& plane) {                                               \
        return overlap(shape, plane);                                                                               \
    }                                                                                                               \
    bool testOverlap(const S_COLL_PLANE& plane, const Shape& shape) {                                               \
        return overlap(shape, plane);                                                                               \
    }

// Each line produces ordinary functions with exact signatures, which the plane forwarders match by
// their casts. Bounds and segments are included although PairShapeOfKind has no kind for them, so
// they are reached only by direct calls. A new shape needs a supportOf overload before it can join
// the list.
VXGL_PLANE_QUERIES(S_COLL_BOUNDS)
VXGL_PLANE_QUERIES(S_COLL_OBB)
VXGL_PLANE_QUERIES(S_COLL_MESH)
VXGL_PLANE_QUERIES(S_COLL_CAPSULE)
VXGL_PLANE_QUERIES(S_COLL_CYLINDER)
VXGL_PLANE_QUERIES(S_COLL_CONVEX_HULL)
VXGL_PLANE_QUERIES(S_COLL_SEGMENT)
VXGL_PLANE_QUERIES(S_COLL_SPHERE)
VXGL_PLANE_QUERIES(S_COLL_TRIANGLE)

#undef VXGL_PLANE_QUERIES

bool getBoundsPlanePenetration(CollVector& pointOnShape, CollVector& pointOnPlane, const S_COLL_BOUNDS& bounds,
                               const S_COLL_PLANE& plane, CollVector* normal) {
    // Gives the same answer as getPenetration for bounds and a plane in that order, under a name
    // that needs no overload resolution.
    return penetration(pointOnShape, pointOnPlane, bounds, plane, normal);
}

} // namespace vxgl
