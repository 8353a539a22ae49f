// Portal-refinement pair queries of the cylinder against the thin and curved shapes.
#include "vxgl/collision/PortalPairQueries.h"

#include "PortalRefinementSteps.h"

namespace vxgl {

namespace {

// Answers closest-point, penetration and overlap queries for a cylinder against a cylinder,
// capsule, segment or triangle. Each pair has one order that does the work: it wraps both shapes
// in support callbacks and runs the portal refinement on a fresh state. The opposite order calls
// that one with shapes and output points swapped, so both orders share one computation. A
// penetration normal points from the first shape towards the second, so swapped calls must also
// flip it, which this helper does when the caller asked for a normal.
void negatePortalNormal(CollVector* normal) {
    if (normal != nullptr)
        negate3(*normal);
}

// The three queries over callbacks of static types SA and SB: the final classes below, or the base
// class for the callback-level forms.
template <class SA, class SB> bool closestBySupport(CollVector& pointA, CollVector& pointB, const SA& a, const SB& b) {
    // The state keeps pointers to a and b, so both callbacks must outlive it. The temporaries
    // passed by the pair queries live until the full call expression ends, which is long enough.
    S_COLL_MPR_STATE state(a, b);
    // False means that the refinement found an overlap; the caller's points are then left as they
    // were.
    if (!mpr::closestPoints(state, a, b))
        return false;
    // The refinement works with difference vectors of w 0, so w is set to 1 here to hand back
    // positions.
    pointA = withW(state.pointA, 1.0f);
    pointB = withW(state.pointB, 1.0f);
    return true;
}

template <class SA, class SB>
bool penetrationBySupport(CollVector& pointA, CollVector& pointB, const SA& a, const SB& b, CollVector* normal) {
    S_COLL_MPR_STATE state(a, b);
    // The caller's normal goes straight to the refinement, which writes it only with a true
    // answer. No output changes on false.
    if (!mpr::penetration(state, a, b, normal))
        return false;
    pointA = withW(state.pointA, 1.0f);
    pointB = withW(state.pointB, 1.0f);
    return true;
}

// Needs no contact points, so it stops as soon as the portal settles on which side the origin
// lies.
template <class SA, class SB> bool overlapBySupport(const SA& a, const SB& b) {
    S_COLL_MPR_STATE state(a, b);
    return mpr::intersect(state, a, b);
}

} // namespace

// SA and SB are the base class here, so each support call goes through the virtual table. This
// form takes any callback, at the price of direct calls.
bool getClosestPointsBySupport(CollVector& pointA, CollVector& pointB, const CCollisionSupport& a,
                               const CCollisionSupport& b) {
    return closestBySupport(pointA, pointB, a, b);
}

bool getPenetrationBySupport(CollVector& pointA, CollVector& pointB, const CCollisionSupport& a,
                             const CCollisionSupport& b, CollVector* normal) {
    return penetrationBySupport(pointA, pointB, a, b, normal);
}

// --- Cylinder, cylinder ---

bool getClosestPoints(CollVector& pointA, CollVector& pointB, const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b) {
    // Naming the concrete callback classes lets the support mappings be called directly inside the
    // refinement loop.
    return closestBySupport(pointA, pointB, CCollisionSupportCylinder(a), CCollisionSupportCylinder(b));
}
bool getPenetration(CollVector& pointA, CollVector& pointB, const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b,
                    CollVector* normal) {
    return penetrationBySupport(pointA, pointB, CCollisionSupportCylinder(a), CCollisionSupportCylinder(b),
                                   normal);
}
bool testOverlap(const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b) {
    return overlapBySupport(CCollisionSupportCylinder(a), CCollisionSupportCylinder(b));
}

// --- Cylinder, capsule ---

bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnCapsule, const S_COLL_CYLINDER& a,
                      const S_COLL_CAPSULE& b) {
    return closestBySupport(pointOnCylinder, pointOnCapsule, CCollisionSupportCylinder(a),
                                     CCollisionSupportCapsule(b));
}
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnCapsule, const S_COLL_CYLINDER& a,
                    const S_COLL_CAPSULE& b, CollVector* normal) {
    return penetrationBySupport(pointOnCylinder, pointOnCapsule, CCollisionSupportCylinder(a),
                                   CCollisionSupportCapsule(b), normal);
}
bool testOverlap(const S_COLL_CYLINDER& a, const S_COLL_CAPSULE& b) {
    return overlapBySupport(CCollisionSupportCylinder(a), CCollisionSupportCapsule(b));
}
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnCylinder, const S_COLL_CAPSULE& a,
                      const S_COLL_CYLINDER& b) {
    // Swapping the arguments is enough: each point still lands in the output named for its shape,
    // and there is no normal to turn.
    return getClosestPoints(pointOnCylinder, pointOnCapsule, b, a);
}
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnCylinder, const S_COLL_CAPSULE& a,
                    const S_COLL_CYLINDER& b, CollVector* normal) {
    // Must return before the flip: on false the normal was never written and may hold whatever the
    // caller left there.
    if (!getPenetration(pointOnCylinder, pointOnCapsule, b, a, normal))
        return false;
    // The inner call's normal points from cylinder to capsule, but this order promises capsule to
    // cylinder. When the contact points coincide the inner call may give (0, 1, 0), and this one
    // then returns (0, -1, 0).
    negatePortalNormal(normal);
    return true;
}
bool testOverlap(const S_COLL_CAPSULE& a, const S_COLL_CYLINDER& b) {
    // Overlap is symmetric, so only the order changes. The argument types select the
    // cylinder-first overload, so this does not call itself.
    return testOverlap(b, a);
}

// --- Cylinder, segment ---

bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnSegment, const S_COLL_CYLINDER& a,
                      const S_COLL_SEGMENT& b) {
    return closestBySupport(pointOnCylinder, pointOnSegment, CCollisionSupportCylinder(a),
                                     CCollisionSupportSegment(b));
}
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnSegment, const S_COLL_CYLINDER& a,
                    const S_COLL_SEGMENT& b, CollVector* normal) {
    return penetrationBySupport(pointOnCylinder, pointOnSegment, CCollisionSupportCylinder(a),
                                   CCollisionSupportSegment(b), normal);
}
bool testOverlap(const S_COLL_CYLINDER& a, const S_COLL_SEGMENT& b) {
    return overlapBySupport(CCollisionSupportCylinder(a), CCollisionSupportSegment(b));
}
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnCylinder, const S_COLL_SEGMENT& a,
                      const S_COLL_CYLINDER& b) {
    // The segment's point is the second output of the inner call, matching its place as second
    // shape.
    return getClosestPoints(pointOnCylinder, pointOnSegment, b, a);
}
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnCylinder, const S_COLL_SEGMENT& a,
                    const S_COLL_CYLINDER& b, CollVector* normal) {
    if (!getPenetration(pointOnCylinder, pointOnSegment, b, a, normal))
        return false;
    // Turns the cylinder-to-segment normal round to run from segment to cylinder.
    negatePortalNormal(normal);
    return true;
}
bool testOverlap(const S_COLL_SEGMENT& a, const S_COLL_CYLINDER& b) {
    return testOverlap(b, a);
}

// --- Triangle, cylinder ---

bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnCylinder, const S_COLL_TRIANGLE& a,
                      const S_COLL_CYLINDER& b) {
    // In this pair the triangle comes first in the working order, so the cylinder-first overloads
    // below are the swapped ones.
    return closestBySupport(pointOnTriangle, pointOnCylinder, CCollisionSupportTriangle(a),
                                     CCollisionSupportCylinder(b));
}
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnCylinder, const S_COLL_TRIANGLE& a,
                    const S_COLL_CYLINDER& b, CollVector* normal) {
    return penetrationBySupport(pointOnTriangle, pointOnCylinder, CCollisionSupportTriangle(a),
                                   CCollisionSupportCylinder(b), normal);
}
bool testOverlap(const S_COLL_TRIANGLE& a, const S_COLL_CYLINDER& b) {
    return overlapBySupport(CCollisionSupportTriangle(a), CCollisionSupportCylinder(b));
}
bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnTriangle, const S_COLL_CYLINDER& a,
                      const S_COLL_TRIANGLE& b) {
    return getClosestPoints(pointOnTriangle, pointOnCylinder, b, a);
}
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnTriangle, const S_COLL_CYLINDER& a,
                    const S_COLL_TRIANGLE& b, CollVector* normal) {
    if (!getPenetration(pointOnTriangle, pointOnCylinder, b, a, normal))
        return false;
    // Here the inner normal runs from triangle to cylinder, so the flip makes it leave the
    // cylinder.
    negatePortalNormal(normal);
    return true;
}
bool testOverlap(const S_COLL_CYLINDER& a, const S_COLL_TRIANGLE& b) {
    return testOverlap(b, a);
}

} // namespace vxgl
