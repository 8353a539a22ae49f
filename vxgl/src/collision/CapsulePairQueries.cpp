// Capsule pair queries over the core segment's queries.
#include "vxgl/collision/CapsulePairQueries.h"

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/SegmentBoxQueries.h"
#include "vxgl/collision/SegmentTriangle.h"
#include "vxgl/collision/SpherePairQueries.h"

namespace vxgl {

namespace {

// Answers capsule queries by reducing the capsule to its core segment and adding the radius
// afterwards. Boxes and triangles share templated rules that pick the right segment query by
// overload, while segments and capsules have a rule each that yields points, normal and verdict
// together. The public functions fit these rules to both argument orders, swapping the points and
// reversing the normal where needed. A capsule whose core has no length is handled as a point
// where a direction would be required.
bool isCapsuleFineNearZero(const CollVector& v) {
    auto small = [](float c) { return -COLL_FINE_EPSILON < c && c < COLL_FINE_EPSILON; };
    return small(v.x()) && small(v.y()) && small(v.z());
}

// w is cleared at both ends so that four-component arithmetic on the core carries nothing extra.
S_COLL_SEGMENT capsuleCore(const S_COLL_CAPSULE& c) {
    S_COLL_SEGMENT core;
    getCoreSegment(c, core);
    core.start.w() = 0.0f;
    core.end.w() = 0.0f;
    return core;
}

// Written as a negated comparison so that a length that is not a number also counts as a point.
bool isPointSegment(const S_COLL_SEGMENT& s) {
    return !(lengthSquared3(sub3(s.end, s.start)) > 0.0f);
}

// The segment queries of each shape against a core: P on the shape, S on the core, true when apart.
bool coreQuery(CollVector& p, CollVector& s, const S_COLL_BOUNDS& b, const S_COLL_SEGMENT& core) {
    return getClosestPoints(p, s, b, core);
}
bool coreQuery(CollVector& p, CollVector& s, const S_COLL_OBB& o, const S_COLL_SEGMENT& core) {
    return getClosestPoints(p, s, o, core);
}
bool coreQuery(CollVector& p, CollVector& s, const S_COLL_TRIANGLE& t, const S_COLL_SEGMENT& core) {
    if (isPointSegment(core)) {
        // The edge tests divide by the core's length: a point core is its own closest point.
        s = withW(core.start, 1.0f);
        closestPointOnTriangle(t, p, s);
        p.w() = 1.0f;
        return !isOnTriangle(t, s);
    }
    return getClosestPoints(p, s, t, core);
}

// The reference is a middle point of the shape, used to find a way out when the core and the shape
// meet in one point.
CollVector capsuleReference(const S_COLL_BOUNDS& b) {
    CollVector c;
    getBoundsCentre(c, b);
    return c;
}
CollVector capsuleReference(const S_COLL_OBB& o) {
    return o.centre;
}
CollVector capsuleReference(const S_COLL_TRIANGLE& t) {
    CollVector c;
    getTriangleCentroid(c, t);
    return c;
}

// Closest points of two segments, either of which may have zero length; true when they touch.
bool coreSegmentsTouch(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_SEGMENT& a, const S_COLL_SEGMENT& b) {
    // Testing b first means that two point segments are handled here. Touching is judged per
    // component against COLL_FINE_EPSILON.
    if (isPointSegment(b)) {
        pointOnB = withW(b.start, 1.0f);
        closestPointOnSegment(a, pointOnA, pointOnB);
        pointOnA.w() = 1.0f;
        return isCapsuleFineNearZero(sub3(pointOnA, pointOnB));
    }
    if (isPointSegment(a)) {
        pointOnA = withW(a.start, 1.0f);
        closestPointOnSegment(b, pointOnB, pointOnA);
        pointOnB.w() = 1.0f;
        return isCapsuleFineNearZero(sub3(pointOnA, pointOnB));
    }
    // The segment query returns true when apart, the opposite of what this function reports.
    return !getClosestPoints(pointOnA, pointOnB, a, b);
}

template <class Shape>
bool capsuleClosestRule(CollVector& pointOnShape, CollVector& pointOnCapsule, const Shape& shape,
                        const S_COLL_CAPSULE& capsule) {
    const S_COLL_SEGMENT core = capsuleCore(capsule);
    CollVector p, s;
    if (!coreQuery(p, s, shape, core))
        return false;
    // The core may clear the shape while the capsule's surface does not, so the nearest point is
    // tested against the full capsule as well.
    if (isInsideCapsule(capsule, p))
        return false;
    pointOnShape = withW(p, 1.0f);
    // Walks from the core towards the shape by one radius: with s at 0, p at 5 and radius 2 on x,
    // the result is 2. The division needs p and s to differ, so it comes after both early returns.
    pointOnCapsule = withW(addScaled4(s, sub3(p, s), capsule.radius / length3(sub3(p, s))), 1.0f);
    return true;
}

// A core that touches the shape settles the answer; otherwise the capsule reaches the shape
// exactly when the shape's nearest point lies inside it.
template <class Shape> bool capsuleOverlapRule(const Shape& shape, const S_COLL_CAPSULE& capsule) {
    const S_COLL_SEGMENT core = capsuleCore(capsule);
    CollVector p, s;
    if (!coreQuery(p, s, shape, core))
        return true;
    return isInsideCapsule(capsule, p);
}

// Handles a core outside the shape, a core reaching into it, and a core that meets it in one
// point. u is the push direction and sign tells which side of the core the capsule's contact point
// lies on.
template <class Shape>
bool capsulePenetrationRule(CollVector& pointOnShape, CollVector& pointOnCapsule, const Shape& shape,
                            const S_COLL_CAPSULE& capsule, CollVector* normal) {
    const S_COLL_SEGMENT core = capsuleCore(capsule);
    CollVector p, s;
    // p and s are used below whatever the verdict, so the query must write them when it reports
    // contact too.
    bool apart = coreQuery(p, s, shape, core);
    CollVector dir;
    if (!isNearlyEqual(p, s, COLL_EPSILON)) {
        dir = sub3(p, s);
    } else {
        const CollVector reference = capsuleReference(shape);
        CollVector onCore;
        // With p and s together their difference has no direction. The line from the shape's
        // middle to the nearest core point takes its place, and the core is then treated as being
        // inside.
        getSegmentPoint(onCore, core, getSegmentParameter(core, reference));
        dir = sub3(onCore, reference);
        apart = false;
    }
    // A reference point on the core leaves no direction: push out sideways from the axis.
    CollVector u;
    if (isCapsuleFineNearZero(dir))
        perpendicular(u, capsule.axis);
    else
        u = normalize3(dir);
    // From an outside core u leads to the shape, so the capsule's point lies along u. From an
    // inside core u leads out of the shape, so the deepest point lies on the far side, against u.
    const float sign = apart ? 1.0f : -1.0f;
    const CollVector onShape = withW(p, 1.0f);
    const CollVector onCapsule = withW(addScaled4(s, u, sign * capsule.radius), 1.0f);
    // Decided before the outputs are assigned, so a caller's points survive a false result.
    if (apart && !isInsideCapsule(capsule, p))
        return false;
    pointOnShape = onShape;
    pointOnCapsule = onCapsule;
    if (normal == nullptr)
        return true;
    // Contact points that coincide cannot orient the normal, so it is taken from the surface point
    // towards the core, which leads from the shape into the capsule.
    if (isNearlyEqual(onShape, onCapsule, COLL_EPSILON)) {
        const float t = getSegmentParameter(core, onCapsule);
        CollVector q;
        // Beyond either end of the core the nearest core point is that end's cap centre; in
        // between it is the foot on the segment.
        if (t > 1.0f)
            getCapCentre(capsule, q, true);
        else if (t < 0.0f)
            getCapCentre(capsule, q, false);
        else
            closestPointOnSegment(core, q, onCapsule);
        const CollVector toCore = sub3(q, onCapsule);
        *normal = isCapsuleFineNearZero(toCore) ? withW(u, 0.0f) : normalize3(toCore);
    } else {
        // For s at 0, p at 1 and radius 2 on x, the capsule's point is 2 and u is +1, so n is -1:
        // from the shape towards the capsule. The test below keeps n in line with the step from
        // the capsule's point to the shape's.
        CollVector n = scale3(u, -sign);
        if (dot3(n, sub3(onShape, onCapsule)) < 0.0f)
            negate3(n);
        *normal = n;
    }
    return true;
}

// Runs the shape-first query and reverses its normal, so that it starts at the capsule, the first
// argument here.
template <class Shape>
bool capsulePenetrationReversed(CollVector& pointOnCapsule, CollVector& pointOnShape, const S_COLL_CAPSULE& capsule,
                                const Shape& shape, CollVector* normal) {
    if (!getPenetration(pointOnShape, pointOnCapsule, shape, capsule, normal))
        return false;
    if (normal != nullptr)
        negate3(*normal);
    return true;
}

// The capsule-segment rule: true when apart; the points and the normal (from the capsule towards
// the segment) are written into the given records.
bool capsuleSegmentRule(CollVector& pointOnCapsule, CollVector& pointOnSegment, CollVector& normal,
                        const S_COLL_CAPSULE& capsule, const S_COLL_SEGMENT& segment) {
    const S_COLL_SEGMENT core = capsuleCore(capsule);
    CollVector pa, pb;
    const bool touching = coreSegmentsTouch(pa, pb, core, segment);
    const float dist = length3(sub3(pa, pb));
    // Touching cores have no usable difference, so the direction square to both is taken instead.
    CollVector n = touching ? cross(normalize3(sub3(core.end, core.start)), normalize3(sub3(segment.end, segment.start)))
                            : sub3(pa, pb);
    // Touching parallel (or point) cores have no cross product: any direction across the capsule's
    // axis will do.
    if (isCapsuleFineNearZero(n))
        perpendicular(n, capsule.axis);
    const CollVector m = normalize3(n);
    // m leads from the segment to the core, so the surface point lies against it. With the core at
    // 0, the segment at 3 and radius 1 on x, m is -1, the surface point is 1 and the normal is +1.
    pointOnCapsule = withW(sub4(pa, scale3(m, capsule.radius)), 1.0f);
    pointOnSegment = withW(pb, 1.0f);
    normal = CollVector(-m.x(), -m.y(), -m.z(), 0.0f);
    // The points hold for both outcomes, so the closest-point and penetration queries share them
    // and differ in which verdict they accept.
    return dist > capsule.radius;
}

bool capsuleCapsuleRule(CollVector& pointOnA, CollVector& pointOnB, CollVector& normal, const S_COLL_CAPSULE& a,
                        const S_COLL_CAPSULE& b) {
    CollVector pa, pb;
    // The returned verdict is not used: the difference of the points is tested below, and it also
    // supplies the direction.
    coreSegmentsTouch(pa, pb, capsuleCore(a), capsuleCore(b));
    const CollVector d = sub3(pa, pb);
    const float dist = length3(d);
    CollVector n = d;
    if (isCapsuleFineNearZero(d)) {
        // Crossing axes that meet are pushed along their common perpendicular; parallel ones take
        // any direction across a's axis.
        n = cross(a.axis, b.axis);
        if (isCapsuleFineNearZero(n))
            perpendicular(n, a.axis);
    }
    const CollVector m = normalize3(n);
    // Each point moves from its core towards the other by its own radius. Cores at 0 and 5 with
    // radii 1 and 2 give 1 and 3, a gap of 2. With radii of 3 each they give 3 and 2, an overlap
    // of 1.
    pointOnA = withW(sub3(pa, scale3(m, a.radius)), 1.0f);
    pointOnB = withW(add3(pb, scale3(m, b.radius)), 1.0f);
    normal = CollVector(-m.x(), -m.y(), -m.z(), 0.0f);
    // A distance equal to the summed radii is contact, not separation.
    return dist > a.radius + b.radius;
}

} // namespace

// --- Bounds ---

bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnCapsule, const S_COLL_BOUNDS& bounds,
                      const S_COLL_CAPSULE& capsule) {
    return capsuleClosestRule(pointOnBounds, pointOnCapsule, bounds, capsule);
}
// No normal is involved, so naming the outputs in the rule's order is all the reversal needed.
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnBounds, const S_COLL_CAPSULE& capsule,
                      const S_COLL_BOUNDS& bounds) {
    return capsuleClosestRule(pointOnBounds, pointOnCapsule, bounds, capsule);
}
bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnCapsule, const S_COLL_BOUNDS& bounds,
                    const S_COLL_CAPSULE& capsule, CollVector* normal) {
    return capsulePenetrationRule(pointOnBounds, pointOnCapsule, bounds, capsule, normal);
}
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnBounds, const S_COLL_CAPSULE& capsule,
                    const S_COLL_BOUNDS& bounds, CollVector* normal) {
    return capsulePenetrationReversed(pointOnCapsule, pointOnBounds, capsule, bounds, normal);
}
bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_CAPSULE& capsule) {
    return capsuleOverlapRule(bounds, capsule);
}
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_BOUNDS& bounds) {
    return capsuleOverlapRule(bounds, capsule);
}

// --- Oriented box ---

bool getClosestPoints(CollVector& pointOnObb, CollVector& pointOnCapsule, const S_COLL_OBB& obb,
                      const S_COLL_CAPSULE& capsule) {
    return capsuleClosestRule(pointOnObb, pointOnCapsule, obb, capsule);
}
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnObb, const S_COLL_CAPSULE& capsule,
                      const S_COLL_OBB& obb) {
    return capsuleClosestRule(pointOnObb, pointOnCapsule, obb, capsule);
}
bool getPenetration(CollVector& pointOnObb, CollVector& pointOnCapsule, const S_COLL_OBB& obb,
                    const S_COLL_CAPSULE& capsule, CollVector* normal) {
    return capsulePenetrationRule(pointOnObb, pointOnCapsule, obb, capsule, normal);
}
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnObb, const S_COLL_CAPSULE& capsule,
                    const S_COLL_OBB& obb, CollVector* normal) {
    return capsulePenetrationReversed(pointOnCapsule, pointOnObb, capsule, obb, normal);
}
bool testOverlap(const S_COLL_OBB& obb, const S_COLL_CAPSULE& capsule) {
    return capsuleOverlapRule(obb, capsule);
}
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_OBB& obb) {
    return capsuleOverlapRule(obb, capsule);
}

// --- Triangle ---

bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnCapsule, const S_COLL_TRIANGLE& triangle,
                      const S_COLL_CAPSULE& capsule) {
    return capsuleClosestRule(pointOnTriangle, pointOnCapsule, triangle, capsule);
}
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnTriangle, const S_COLL_CAPSULE& capsule,
                      const S_COLL_TRIANGLE& triangle) {
    return capsuleClosestRule(pointOnTriangle, pointOnCapsule, triangle, capsule);
}
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnCapsule, const S_COLL_TRIANGLE& triangle,
                    const S_COLL_CAPSULE& capsule, CollVector* normal) {
    return capsulePenetrationRule(pointOnTriangle, pointOnCapsule, triangle, capsule, normal);
}
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnTriangle, const S_COLL_CAPSULE& capsule,
                    const S_COLL_TRIANGLE& triangle, CollVector* normal) {
    return capsulePenetrationReversed(pointOnCapsule, pointOnTriangle, capsule, triangle, normal);
}
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_CAPSULE& capsule) {
    return capsuleOverlapRule(triangle, capsule);
}
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_TRIANGLE& triangle) {
    return capsuleOverlapRule(triangle, capsule);
}

// --- Segment ---

bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnSegment, const S_COLL_CAPSULE& capsule,
                      const S_COLL_SEGMENT& segment) {
    // The rule writes its points before its verdict is known, so locals keep the caller's values
    // intact on false.
    CollVector a, b, n;
    if (!capsuleSegmentRule(a, b, n, capsule, segment))
        return false;
    pointOnCapsule = a;
    pointOnSegment = b;
    return true;
}
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnCapsule, const S_COLL_SEGMENT& segment,
                      const S_COLL_CAPSULE& capsule) {
    return getClosestPoints(pointOnCapsule, pointOnSegment, capsule, segment);
}
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnSegment, const S_COLL_CAPSULE& capsule,
                    const S_COLL_SEGMENT& segment, CollVector* normal) {
    CollVector a, b, n;
    // The same rule with the opposite verdict: for a given pair, exactly one of getClosestPoints
    // and getPenetration returns true.
    if (capsuleSegmentRule(a, b, n, capsule, segment))
        return false;
    pointOnCapsule = a;
    pointOnSegment = b;
    if (normal != nullptr)
        *normal = n;
    return true;
}
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnCapsule, const S_COLL_SEGMENT& segment,
                    const S_COLL_CAPSULE& capsule, CollVector* normal) {
    if (!getPenetration(pointOnCapsule, pointOnSegment, capsule, segment, normal))
        return false;
    // The inner normal runs from capsule to segment; here the segment comes first.
    if (normal != nullptr)
        negate3(*normal);
    return true;
}
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_SEGMENT& segment) {
    CollVector a, b, n;
    return !capsuleSegmentRule(a, b, n, capsule, segment);
}
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_CAPSULE& capsule) {
    return testOverlap(capsule, segment);
}

// --- Capsule ---

bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_CAPSULE& a, const S_COLL_CAPSULE& b) {
    CollVector pa, pb, n;
    if (!capsuleCapsuleRule(pa, pb, n, a, b))
        return false;
    pointOnA = pa;
    pointOnB = pb;
    return true;
}
// Accepts what getClosestPoints refuses, touching capsules included, and gives the normal from a
// to b.
bool getPenetration(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_CAPSULE& a, const S_COLL_CAPSULE& b,
                    CollVector* normal) {
    CollVector pa, pb, n;
    if (capsuleCapsuleRule(pa, pb, n, a, b))
        return false;
    pointOnA = pa;
    pointOnB = pb;
    if (normal != nullptr)
        *normal = n;
    return true;
}
// Runs the full rule and drops its points, so the answer agrees with getPenetration.
bool testOverlap(const S_COLL_CAPSULE& a, const S_COLL_CAPSULE& b) {
    CollVector pa, pb, n;
    return !capsuleCapsuleRule(pa, pb, n, a, b);
}

} // namespace vxgl
