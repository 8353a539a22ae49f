// Shape against convex hull by portal refinement in the hull's frame.
#include "vxgl/collision/HullPairQueries.h"

#include "vxgl/collision/CollisionTransform.h"

#include "PortalRefinementSteps.h"

namespace vxgl {

namespace {

// Answers closest-point, penetration and overlap queries between a convex hull and a box, capsule,
// cylinder, segment, triangle or second hull. Each query copies the shape into the hull's own
// frame through the inverse of the hull's transform, so the hull data can be used as stored. The
// portal refinement then runs on two support mappings, and points and normals are carried back to
// the world with the hull's transform. Overloads that take the hull first forward to the
// shape-first form and turn the normal round.
Matrix4 hullFrameInverse(const S_COLL_CONVEX_HULL& hull) {
    // A singular transform leaves the identity: the queries then run on the shape as given.
    Matrix4 inverse = Matrix4::identity();
    Matrix4::invertAffine(&inverse, hull.transform);
    return inverse;
}

// The refinement over the two callbacks in the hull's frame, its results carried to the world. The
// shape's callback comes with its final class, so its mapping is called directly.
template <class Support>
bool hullFrameClosest(CollVector& pointOnShape, CollVector& pointOnHull, const Support& shape,
                      const S_COLL_CONVEX_HULL& hull) {
    // Built from the hull data alone, without the transform, so the shape passed in must already
    // be in the hull's frame. hull.data is dereferenced and must not be null.
    const CCollisionSupportLocalHull local(*hull.data);
    S_COLL_MPR_STATE state(shape, local);
    // On failure both output points keep the values the caller had in them.
    if (!mpr::closestPoints(state, shape, local))
        return false;
    // The refinement got the shape first and the hull second, so pointA belongs to the shape and
    // pointB to the hull. For a hull that is only moved by (10, 0, 0), a local point (1, 0, 0)
    // comes back as (11, 0, 0).
    pointOnShape = withW(transformPoint4(hull.transform, state.pointA), 1.0f);
    pointOnHull = withW(transformPoint4(hull.transform, state.pointB), 1.0f);
    return true;
}

// Like the closest-point version, but it succeeds only when the refinement finds a penetration,
// and it can also deliver a normal. Pass null for normal when it is not needed.
template <class Support>
bool hullFramePenetration(CollVector& pointOnShape, CollVector& pointOnHull, const Support& shape,
                          const S_COLL_CONVEX_HULL& hull, CollVector* normal) {
    const CCollisionSupportLocalHull local(*hull.data);
    S_COLL_MPR_STATE state(shape, local);
    // The caller's vector is handed straight to the refinement, so until the rotation below it is
    // expressed in the hull's frame.
    if (!mpr::penetration(state, shape, local, normal))
        return false;
    pointOnShape = withW(transformPoint4(hull.transform, state.pointA), 1.0f);
    pointOnHull = withW(transformPoint4(hull.transform, state.pointB), 1.0f);
    // A normal is a direction, so it is rotated without the translation that the points receive.
    // Normalising again removes any scale in the transform. The w component is saved first and put
    // back unchanged, because only x, y and z take part in this.
    if (normal != nullptr) {
        const float w = normal->w();
        *normal = withW(normalize3(rotateVector(hull.transform, *normal)), w);
    }
    return true;
}

// Needs no way back to the world: whether two shapes meet does not depend on the frame they are
// compared in.
template <class Support> bool hullFrameOverlap(const Support& shape, const S_COLL_CONVEX_HULL& hull) {
    const CCollisionSupportLocalHull local(*hull.data);
    S_COLL_MPR_STATE state(shape, local);
    return mpr::intersect(state, shape, local);
}

// A shape carried into the hull's frame with its support mapping, then one of the three queries.
template <class Support, class Shape>
bool closestInHullFrame(CollVector& pointOnShape, CollVector& pointOnHull, const Shape& shape,
                        const S_COLL_CONVEX_HULL& hull) {
    // The caller's shape stays untouched, as only this copy is moved. It is declared before the
    // support mapping built on it and so outlives it.
    Shape local;
    copyShapeToHullFrame(local, shape, hull);
    const Support support(local);
    return hullFrameClosest(pointOnShape, pointOnHull, support, hull);
}

// Support has to be named by the caller, while Shape is deduced from the argument. The overload of
// copyShapeToHullFrame is chosen by that deduced type, so a new shape needs both an overload and a
// support class.
template <class Support, class Shape>
bool penetrationInHullFrame(CollVector& pointOnShape, CollVector& pointOnHull, const Shape& shape,
                            const S_COLL_CONVEX_HULL& hull, CollVector* normal) {
    Shape local;
    copyShapeToHullFrame(local, shape, hull);
    const Support support(local);
    return hullFramePenetration(pointOnShape, pointOnHull, support, hull, normal);
}

// Pays for a matrix inversion and a shape copy like the other two queries, and saves only the
// conversion of the results.
template <class Support, class Shape> bool overlapInHullFrame(const Shape& shape, const S_COLL_CONVEX_HULL& hull) {
    Shape local;
    copyShapeToHullFrame(local, shape, hull);
    const Support support(local);
    return hullFrameOverlap(support, hull);
}

// Axis-aligned bounds generally stop being axis-aligned once they are rotated into the hull's
// frame, so they have to become an oriented box first.
S_COLL_OBB boundsAsObb(const S_COLL_BOUNDS& bounds) {
    S_COLL_OBB box;
    boundsToObb(bounds, box);
    return box;
}

// Accepts null, so the hull-first overloads can pass their optional normal on without a test of
// their own.
void negateHullPairNormal(CollVector* normal) {
    if (normal != nullptr)
        negate3(*normal);
}

} // namespace

// These overloads share one pattern: copy the whole shape, so that fields the transform does not
// touch are carried over, then move the copy. Each call inverts the hull's transform anew.
void copyShapeToHullFrame(S_COLL_OBB& out, const S_COLL_OBB& shape, const S_COLL_CONVEX_HULL& hull) {
    out = shape;
    transformObb(out, hullFrameInverse(hull));
}
// The capsule goes through the same transform routine as the cylinder below.
void copyShapeToHullFrame(S_COLL_CAPSULE& out, const S_COLL_CAPSULE& shape, const S_COLL_CONVEX_HULL& hull) {
    out = shape;
    transformCylinder(out, hullFrameInverse(hull));
}
void copyShapeToHullFrame(S_COLL_CYLINDER& out, const S_COLL_CYLINDER& shape, const S_COLL_CONVEX_HULL& hull) {
    out = shape;
    transformCylinder(out, hullFrameInverse(hull));
}
// Only the placement changes, and the copy goes on using the same hull data. The product chains
// shape to world to hull frame, so the operand order matters. For pure translations, a shape at
// (5, 0, 0) and a hull at (3, 0, 0) give (2, 0, 0).
void copyShapeToHullFrame(S_COLL_CONVEX_HULL& out, const S_COLL_CONVEX_HULL& shape, const S_COLL_CONVEX_HULL& hull) {
    out = shape;
    Matrix4::multiply(&out.transform, shape.transform, hullFrameInverse(hull));
}
void copyShapeToHullFrame(S_COLL_SEGMENT& out, const S_COLL_SEGMENT& shape, const S_COLL_CONVEX_HULL& hull) {
    out = shape;
    transformSegment(out, hullFrameInverse(hull));
}
void copyShapeToHullFrame(S_COLL_SPHERE& out, const S_COLL_SPHERE& shape, const S_COLL_CONVEX_HULL& hull) {
    out = shape;
    transformSphere(out, hullFrameInverse(hull));
}
void copyShapeToHullFrame(S_COLL_TRIANGLE& out, const S_COLL_TRIANGLE& shape, const S_COLL_CONVEX_HULL& hull) {
    out = shape;
    transformTriangle(out, hullFrameInverse(hull));
}

// --- Bounds ---

bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnHull, const S_COLL_BOUNDS& bounds, const S_COLL_CONVEX_HULL& hull) {
    // The temporary box lives until the end of this full expression, which covers the whole query.
    return closestInHullFrame<CCollisionSupportObb>(pointOnBounds, pointOnHull, boundsAsObb(bounds), hull);
}
// The output arguments change places together with the shapes, so each point still lands on the
// shape its parameter names. The call resolves to the overload above because the shape types are
// in the other order.
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnBounds, const S_COLL_CONVEX_HULL& hull, const S_COLL_BOUNDS& bounds) {
    return getClosestPoints(pointOnBounds, pointOnHull, bounds, hull);
}
bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnHull, const S_COLL_BOUNDS& bounds, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal) {
    return penetrationInHullFrame<CCollisionSupportObb>(pointOnBounds, pointOnHull, boundsAsObb(bounds), hull, normal);
}
// The normal is relative to the argument order, so exchanging the shapes has to reverse it. The
// two points only need to swap places.
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnBounds, const S_COLL_CONVEX_HULL& hull, const S_COLL_BOUNDS& bounds,
                    CollVector* normal) {
    // The normal is reversed only after success, as a failed query gives no result to turn round.
    if (!getPenetration(pointOnBounds, pointOnHull, bounds, hull, normal))
        return false;
    negateHullPairNormal(normal);
    return true;
}
// The cheaper choice when no points are needed, since nothing is converted back.
bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_CONVEX_HULL& hull) {
    return overlapInHullFrame<CCollisionSupportObb>(boundsAsObb(bounds), hull);
}
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_BOUNDS& bounds) {
    return testOverlap(bounds, hull);
}

// --- Obb ---

bool getClosestPoints(CollVector& pointOnObb, CollVector& pointOnHull, const S_COLL_OBB& obb, const S_COLL_CONVEX_HULL& hull) {
    // The box is already oriented, so it goes in directly and shares its support mapping with the
    // bounds above.
    return closestInHullFrame<CCollisionSupportObb>(pointOnObb, pointOnHull, obb, hull);
}
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnObb, const S_COLL_CONVEX_HULL& hull, const S_COLL_OBB& obb) {
    return getClosestPoints(pointOnObb, pointOnHull, obb, hull);
}
bool getPenetration(CollVector& pointOnObb, CollVector& pointOnHull, const S_COLL_OBB& obb, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal) {
    return penetrationInHullFrame<CCollisionSupportObb>(pointOnObb, pointOnHull, obb, hull, normal);
}
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnObb, const S_COLL_CONVEX_HULL& hull, const S_COLL_OBB& obb,
                    CollVector* normal) {
    if (!getPenetration(pointOnObb, pointOnHull, obb, hull, normal))
        return false;
    // Leaving this out would give callers that pass the hull first a normal pointing the opposite
    // way from the one their argument order implies.
    negateHullPairNormal(normal);
    return true;
}
bool testOverlap(const S_COLL_OBB& obb, const S_COLL_CONVEX_HULL& hull) {
    return overlapInHullFrame<CCollisionSupportObb>(obb, hull);
}
// Overlap is symmetric, so swapping the arguments needs no correction.
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_OBB& obb) {
    return testOverlap(obb, hull);
}

// --- Capsule ---

bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnHull, const S_COLL_CAPSULE& capsule, const S_COLL_CONVEX_HULL& hull) {
    // The support class must match the shape type, as it is constructed from the transformed
    // capsule.
    return closestInHullFrame<CCollisionSupportCapsule>(pointOnCapsule, pointOnHull, capsule, hull);
}
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnCapsule, const S_COLL_CONVEX_HULL& hull, const S_COLL_CAPSULE& capsule) {
    return getClosestPoints(pointOnCapsule, pointOnHull, capsule, hull);
}
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnHull, const S_COLL_CAPSULE& capsule, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal) {
    return penetrationInHullFrame<CCollisionSupportCapsule>(pointOnCapsule, pointOnHull, capsule, hull, normal);
}
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnCapsule, const S_COLL_CONVEX_HULL& hull, const S_COLL_CAPSULE& capsule,
                    CollVector* normal) {
    if (!getPenetration(pointOnCapsule, pointOnHull, capsule, hull, normal))
        return false;
    negateHullPairNormal(normal);
    return true;
}
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_CONVEX_HULL& hull) {
    return overlapInHullFrame<CCollisionSupportCapsule>(capsule, hull);
}
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_CAPSULE& capsule) {
    return testOverlap(capsule, hull);
}

// --- Cylinder ---

bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnHull, const S_COLL_CYLINDER& cylinder, const S_COLL_CONVEX_HULL& hull) {
    return closestInHullFrame<CCollisionSupportCylinder>(pointOnCylinder, pointOnHull, cylinder, hull);
}
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnCylinder, const S_COLL_CONVEX_HULL& hull, const S_COLL_CYLINDER& cylinder) {
    return getClosestPoints(pointOnCylinder, pointOnHull, cylinder, hull);
}
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnHull, const S_COLL_CYLINDER& cylinder, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal) {
    // The cylinder shares the capsule's transform routine but not its support mapping, which is
    // what tells the two apart in the refinement.
    return penetrationInHullFrame<CCollisionSupportCylinder>(pointOnCylinder, pointOnHull, cylinder, hull, normal);
}
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnCylinder, const S_COLL_CONVEX_HULL& hull, const S_COLL_CYLINDER& cylinder,
                    CollVector* normal) {
    if (!getPenetration(pointOnCylinder, pointOnHull, cylinder, hull, normal))
        return false;
    negateHullPairNormal(normal);
    return true;
}
bool testOverlap(const S_COLL_CYLINDER& cylinder, const S_COLL_CONVEX_HULL& hull) {
    return overlapInHullFrame<CCollisionSupportCylinder>(cylinder, hull);
}
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_CYLINDER& cylinder) {
    return testOverlap(cylinder, hull);
}

// --- Segment ---

bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnHull, const S_COLL_SEGMENT& segment, const S_COLL_CONVEX_HULL& hull) {
    return closestInHullFrame<CCollisionSupportSegment>(pointOnSegment, pointOnHull, segment, hull);
}
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnSegment, const S_COLL_CONVEX_HULL& hull, const S_COLL_SEGMENT& segment) {
    return getClosestPoints(pointOnSegment, pointOnHull, segment, hull);
}
// Both points come back in world space, although the segment was tested in the hull's frame.
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnHull, const S_COLL_SEGMENT& segment, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal) {
    return penetrationInHullFrame<CCollisionSupportSegment>(pointOnSegment, pointOnHull, segment, hull, normal);
}
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnSegment, const S_COLL_CONVEX_HULL& hull, const S_COLL_SEGMENT& segment,
                    CollVector* normal) {
    if (!getPenetration(pointOnSegment, pointOnHull, segment, hull, normal))
        return false;
    negateHullPairNormal(normal);
    return true;
}
// Tells whether the segment meets the hull, but not where. Use getPenetration when the points are
// needed.
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_CONVEX_HULL& hull) {
    return overlapInHullFrame<CCollisionSupportSegment>(segment, hull);
}
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_SEGMENT& segment) {
    return testOverlap(segment, hull);
}

// --- Triangle ---

bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnHull, const S_COLL_TRIANGLE& triangle, const S_COLL_CONVEX_HULL& hull) {
    // The triangle is moved together with its other data by the copy overload, so the caller's
    // world-space triangle can be used again for the next hull.
    return closestInHullFrame<CCollisionSupportTriangle>(pointOnTriangle, pointOnHull, triangle, hull);
}
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnTriangle, const S_COLL_CONVEX_HULL& hull, const S_COLL_TRIANGLE& triangle) {
    return getClosestPoints(pointOnTriangle, pointOnHull, triangle, hull);
}
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnHull, const S_COLL_TRIANGLE& triangle, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal) {
    return penetrationInHullFrame<CCollisionSupportTriangle>(pointOnTriangle, pointOnHull, triangle, hull, normal);
}
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnTriangle, const S_COLL_CONVEX_HULL& hull, const S_COLL_TRIANGLE& triangle,
                    CollVector* normal) {
    if (!getPenetration(pointOnTriangle, pointOnHull, triangle, hull, normal))
        return false;
    negateHullPairNormal(normal);
    return true;
}
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_CONVEX_HULL& hull) {
    return overlapInHullFrame<CCollisionSupportTriangle>(triangle, hull);
}
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_TRIANGLE& triangle) {
    return testOverlap(triangle, hull);
}

// --- Hull ---

bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_CONVEX_HULL& a, const S_COLL_CONVEX_HULL& b) {
    // The frame of b is the working frame: a keeps a transform relative to it and uses the support
    // mapping that takes a placed hull, while b is read from its data alone.
    return closestInHullFrame<CCollisionSupportHull>(pointOnA, pointOnB, a, b);
}
// One overload serves both orders, as the two types are the same, so nothing is negated here.
// Swapping a and b repeats the refinement in the other hull's frame, so the results may differ
// slightly through rounding.
bool getPenetration(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_CONVEX_HULL& a, const S_COLL_CONVEX_HULL& b,
                    CollVector* normal) {
    return penetrationInHullFrame<CCollisionSupportHull>(pointOnA, pointOnB, a, b, normal);
}
// Both data pointers must be valid, and only the transform of b is inverted.
bool testOverlap(const S_COLL_CONVEX_HULL& a, const S_COLL_CONVEX_HULL& b) {
    return overlapInHullFrame<CCollisionSupportHull>(a, b);
}

} // namespace vxgl
