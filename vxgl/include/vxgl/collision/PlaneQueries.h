// Every convex shape against an infinite plane: the shape's support point opposite the plane normal
// is its deepest point, and the plane equation there decides. Closest points answer true when the
// whole shape lies in front of the plane; penetration and overlap answer true when the deepest point
// is on or behind it (a NaN distance counts as overlapping). Each exists with the shape first and
// with the plane first. Height fields have no plane member.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

#define VXGL_PLANE_QUERIES(Shape)                                                                                   \
    bool getClosestPoints(CollVector& pointOnShape, CollVector& pointOnPlane, const Shape& shape,                   \
                          const S_COLL_PLANE& plane);                                                               \
    bool getClosestPoints(CollVector& pointOnPlane, CollVector& pointOnShape, const S_COLL_PLANE& plane,            \
                          const Shape& shape);                                                                      \
    bool getPenetration(CollVector& pointOnShape, CollVector& pointOnPlane, const Shape& shape,                     \
                        const S_COLL_PLANE& plane, CollVector* normal);                                             \
    bool getPenetration(CollVector& pointOnPlane, CollVector& pointOnShape, const S_COLL_PLANE& plane,              \
                        const Shape& shape, CollVector* normal);                                                    \
    bool testOverlap(const Shape& shape, const S_COLL_PLANE& plane);                                                \
    bool testOverlap(const S_COLL_PLANE& plane, const Shape& shape);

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

// The bounds form of getPenetration under its own name, for callers that take its address.
bool getBoundsPlanePenetration(CollVector& pointOnShape, CollVector& pointOnPlane, const S_COLL_BOUNDS& bounds,
                               const S_COLL_PLANE& plane, CollVector* normal);

} // namespace vxgl
