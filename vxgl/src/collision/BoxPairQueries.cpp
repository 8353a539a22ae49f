// Box pair queries: support points and alternating projections for boxes apart, the separating
// axes' least-penetration axis for boxes that overlap.
#include "vxgl/collision/BoxPairQueries.h"

#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/SegmentTriangle.h"

#include <algorithm>

namespace vxgl {

namespace {

// Finds, for two boxes, the closest points when they are apart, or contact points and a normal
// when they overlap. Two axis-aligned boxes are solved per component, by clamping and by sliding
// one box out along its thinnest overlap. Queries with an oriented box go through the
// separating-axis record: the sweep fills it, the least-penetration slot is picked, and a face or
// edge routine turns that slot into points. Mixed pairs are first turned into two oriented boxes.
// Normals point from the first box to the second, and touching counts as overlap.
const CollVector& boxPairAxis(const S_COLL_OBB& o, int i) {
    return i == 0 ? o.axisX : i == 1 ? o.axisY : o.axisZ;
}

// The comparison is strict, so boxes that share just a face, edge or corner are not apart and
// belong to getPenetration.
bool boundsApart(const S_COLL_BOUNDS& a, const S_COLL_BOUNDS& b) {
    for (int k = 0; k < 3; ++k)
        if (getComponent(a.min, k) > getComponent(b.max, k) || getComponent(b.min, k) > getComponent(a.max, k))
            return true;
    return false;
}

CollVector boundsPairCentre(const S_COLL_BOUNDS& b) {
    return scale4(add4(b.max, b.min), 0.5f);
}

// The closest-point steps of two bounds records without the apart test.
void boundsPairClosest(CollVector& pointA, CollVector& pointB, const S_COLL_BOUNDS& a, const S_COLL_BOUNDS& b) {
    // The axes are independent, so one pass is enough. With a at 0..2 and b at 5..7 on x, s is 2,
    // clamping to b gives 5 and clamping back to a gives 2. Where the ranges overlap, both points
    // get the same coordinate.
    CollVector s;
    getBoundsSupport(a, s, sub4(boundsPairCentre(b), boundsPairCentre(a)));
    closestPointOnBounds(b, pointB, s);
    closestPointOnBounds(a, pointA, withW(pointB, 0.0f));
}

// The box's deepest vertex (or edge, when the direction is square to one of its axes) in a direction.
// True when an edge was found: segment holds it; otherwise point holds the vertex.
bool boxPairFeature(const S_COLL_OBB& box, const CollVector& direction, S_COLL_SEGMENT& segment, CollVector& point) {
    // An axis that leans with or against the direction moves p by its half extent. A skipped axis
    // leaves p midway along it, so p becomes the middle of the edge. When two axes are skipped,
    // the later one names the edge, which then runs through the middle of a face.
    CollVector p = box.centre;
    int edge = -1;
    for (int k = 0; k < 3; ++k) {
        const CollVector& axis = boxPairAxis(box, k);
        const float d = dot3(axis, direction);
        const float e = getComponent(box.halfExtents, k);
        if (isWithinAbs(d, COLL_EPSILON))
            edge = k;
        else
            p = addScaled4(p, withW(axis, 0.0f), d > 0.0f ? e : -e);
    }
    // An edge of zero length is a point: the segment queries need a direction.
    if (edge >= 0 && getComponent(box.halfExtents, edge) > 0.0f) {
        const CollVector step = scale3(boxPairAxis(box, edge), getComponent(box.halfExtents, edge));
        segment.start = withW(add3(p, step), 0.0f);
        segment.end = withW(sub3(p, step), 0.0f);
        return true;
    }
    point = p;
    return false;
}

} // namespace

// The clamp is one-sided: a point in front of the plane, or behind it by no more than
// COLL_FINE_EPSILON, stays put, and a deeper one moves along the unit normal onto the plane. For
// the plane z = 2 facing up, a point at z = 1 has distance -1 and lands on z = 2.
CollVector clampPointToPlane(const S_COLL_PLANE& plane, const CollVector& p) {
    const float dist = planeDistance(plane, p);
    if (dist >= -COLL_FINE_EPSILON)
        return withW(p, 0.0f);
    return withW(sub3(p, scale3(planeNormal(plane), dist)), 0.0f);
}

// --- Bounds pair ---

bool getClosestPoints(CollVector& pointA, CollVector& pointB, const S_COLL_BOUNDS& a, const S_COLL_BOUNDS& b) {
    if (!boundsApart(a, b))
        return false;
    boundsPairClosest(pointA, pointB, a, b);
    pointA.w() = 1.0f;
    pointB.w() = 1.0f;
    return true;
}

// Slides b out of a along the axis of least overlap, takes the closest points there and carries
// b's point back by the same step.
bool getPenetration(CollVector& pointA, CollVector& pointB, const S_COLL_BOUNDS& a, const S_COLL_BOUNDS& b,
                    CollVector* normal) {
    if (boundsApart(a, b))
        return false;
    float t[3], overlap[3];
    const CollVector ca = boundsPairCentre(a), cb = boundsPairCentre(b);
    for (int k = 0; k < 3; ++k) {
        t[k] = getComponent(cb, k) - getComponent(ca, k);
        // Half the summed widths less the centre distance. With a at 0..4 and b at 3..5, the
        // centres are 2 apart and the overlap is (4 + 2) / 2 - 2 = 1.
        overlap[k] = (getComponent(a.max, k) - getComponent(a.min, k) + getComponent(b.max, k) - getComponent(b.min, k)) /
                         2.0f -
                     std::fabs(t[k]);
    }
    // Ties go to x over y, and to z over both, because the last comparison accepts equality.
    int axis = overlap[1] < overlap[0] ? 1 : 0;
    if (overlap[2] <= overlap[axis])
        axis = 2;
    CollVector v(0.0f, 0.0f, 0.0f, 0.0f);
    // The step leads away from a's centre; equal centres push b in the positive direction.
    getComponent(v, axis) = t[axis] < 0.0f ? -overlap[axis] : overlap[axis];
    S_COLL_BOUNDS moved{withW(add3(b.max, v), 0.0f), withW(add3(b.min, v), 0.0f)};
    widenFlatBounds(moved);
    CollVector onA, onMoved;
    boundsPairClosest(onA, onMoved, a, moved);
    pointA = withW(onA, 1.0f);
    // The closest point was found on the moved box, so the step is taken off again to land on b
    // where it really is.
    pointB = withW(sub3(onMoved, v), 1.0f);
    if (normal != nullptr) {
        // Boxes that only touch have no overlap to push along: the axis itself, towards B, stands in.
        CollVector n(0.0f, 0.0f, 0.0f, 0.0f);
        getComponent(n, axis) = t[axis] < 0.0f ? -1.0f : 1.0f;
        *normal = lengthSquared3(v) > 0.0f ? normalize3(v) : n;
    }
    return true;
}

// --- Oriented-box pair ---

bool getClosestPoints(CollVector& pointA, CollVector& pointB, const S_COLL_OBB& a, const S_COLL_OBB& b) {
    S_COLL_OBB_SAT sat(a, b);
    const CollVector t = sub4(b.centre, a.centre);
    // The sweep returns true for overlap, which leaves no gap to measure and the outputs
    // unwritten.
    if (runObbSeparatingAxes(sat, t))
        return false;
    CollVector p, onA, onB;
    // Starts at a's corner facing b and projects back and forth. Each projection picks the nearest
    // point of a convex box, so the distance cannot grow from one step to the next. The last step
    // makes onA the nearest point of a to onB.
    getObbSupport(a, p, t);
    closestPointOnObb(b, onB, p);
    closestPointOnObb(a, onA, onB);
    closestPointOnObb(b, onB, onA);
    closestPointOnObb(a, onA, onB);
    pointA = withW(onA, 1.0f);
    pointB = withW(onB, 1.0f);
    return true;
}

// Contact for a face of r, whose axis c lies along n. The corner of other that reaches deepest
// against n is expressed in r's axes, limited sideways to the face and then paired with a point on
// the face plane.
void clampObbFaceContact(const S_COLL_OBB& r, const S_COLL_OBB& other, int c, const CollVector& n,
                         CollVector& onFace, CollVector& onOther) {
    CollVector s;
    getObbSupport(other, s, CollVector(-n.x(), -n.y(), -n.z(), n.w()));
    const CollVector d = sub4(s, r.centre);
    const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
    const float e1 = getComponent(r.halfExtents, c1), e2 = getComponent(r.halfExtents, c2);
    const float g = dot3(d, boxPairAxis(r, c));
    // The depth g stays unclamped because it carries the penetration; just the two sideways
    // coordinates are limited. std::clamp needs its low bound not above its high one, so half
    // extents must not be negative.
    const float u = std::clamp(dot3(d, boxPairAxis(r, c1)), -e1, e1);
    const float v = std::clamp(dot3(d, boxPairAxis(r, c2)), -e2, e2);
    CollVector p = addScaled4(r.centre, boxPairAxis(r, c), g);
    p = addScaled4(p, boxPairAxis(r, c1), u);
    p = addScaled4(p, boxPairAxis(r, c2), v);
    // The face plane of r that n leaves through; a point behind it is moved onto it.
    const CollVector facePoint = add3(r.centre, scale3(n, getComponent(r.halfExtents, c)));
    onFace = clampPointToPlane(S_COLL_PLANE{n.x(), n.y(), n.z(), -dot3(n, facePoint)}, p);
    onOther = p;
}

void penetrateObbFace(S_COLL_OBB_SAT& sat, CollVector& pointA, CollVector& pointB, const CollVector& t, bool fromA,
                      int c) {
    const S_COLL_OBB& r = fromA ? *sat.a : *sat.b;
    const S_COLL_OBB& other = fromA ? *sat.b : *sat.a;
    CollVector n = boxPairAxis(r, c);
    // n has to leave r towards the other box. t runs from A to B, so a face of A needs n along t
    // and a face of B needs n against it.
    const bool flip = fromA ? !(dot3(n, t) > 0.0f) : dot3(n, t) > 0.0f;
    if (flip)
        n = CollVector(-n.x(), -n.y(), -n.z(), 0.0f);
    CollVector p, q;
    clampObbFaceContact(r, other, c, n, q, p);
    if (fromA) {
        pointA = q;
        pointB = p;
    } else {
        pointA = p;
        pointB = q;
    }
    // For a face of B this normal still points from B to A; fillObbPenetration turns it round when
    // the caller asks for a normal.
    sat.normal = n;
}

void penetrateObbEdges(S_COLL_OBB_SAT& sat, CollVector& pointA, CollVector& pointB, const CollVector& t, int i, int j) {
    // Parallel edges would give a zero cross product here, but the sweep marks their slot FLT_MAX,
    // so it is never the one picked.
    CollVector n = normalize3(cross(boxPairAxis(*sat.a, i), boxPairAxis(*sat.b, j)));
    if (dot3(n, t) < 0.0f)
        negate3(n);
    S_COLL_SEGMENT edgeA, edgeB;
    CollVector vertexA, vertexB;
    // A is searched along n and B against it, which gives the features that face each other.
    // Either search can come back with a vertex, for instance when the box has no length along
    // that edge, hence the four cases.
    const bool hasEdgeA = boxPairFeature(*sat.a, n, edgeA, vertexA);
    const bool hasEdgeB = boxPairFeature(*sat.b, CollVector(-n.x(), -n.y(), -n.z(), 0.0f), edgeB, vertexB);
    if (hasEdgeA && hasEdgeB) {
        getClosestPoints(pointA, pointB, edgeA, edgeB);
    } else if (hasEdgeA) {
        pointB = vertexB;
        closestPointOnSegment(edgeA, pointA, vertexB);
    } else if (hasEdgeB) {
        pointA = vertexA;
        closestPointOnSegment(edgeB, pointB, vertexA);
    } else {
        pointA = vertexA;
        pointB = vertexB;
    }
    sat.normal = withW(n, 0.0f);
}

// Needs a record for which runObbSeparatingAxes returned true, since an early exit leaves later
// slots unfilled. The edge slots are rescaled in place, so one record serves one call.
void fillObbPenetration(S_COLL_OBB_SAT& sat, CollVector& pointA, CollVector& pointB, const CollVector& t,
                        CollVector* normal) {
    pickObbContactAxis(sat);
    const int slot = int(sat.axis);
    // Slots 0 to 2 are A's faces, 3 to 5 are B's, and the rest are edge pairs stored as 6 + 3 * i
    // + j. Slot 11 gives i = 5 / 3 = 1 and j = 5 % 3 = 2, A's y axis with B's z axis.
    if (slot < 3)
        penetrateObbFace(sat, pointA, pointB, t, true, slot);
    else if (slot < 6)
        penetrateObbFace(sat, pointA, pointB, t, false, slot - 3);
    else
        penetrateObbEdges(sat, pointA, pointB, t, (slot - 6) / 3, (slot - 6) % 3);
    pointA.w() = 1.0f;
    pointB.w() = 1.0f;
    if (normal != nullptr) {
        if (dot3(sat.normal, t) < 0.0f)
            negate3(sat.normal);
        *normal = sat.normal;
    }
}

bool getPenetration(CollVector& pointA, CollVector& pointB, const S_COLL_OBB& a, const S_COLL_OBB& b,
                    CollVector* normal) {
    S_COLL_OBB_SAT sat(a, b);
    const CollVector t = sub4(b.centre, a.centre);
    if (!runObbSeparatingAxes(sat, t))
        return false;
    fillObbPenetration(sat, pointA, pointB, t, normal);
    return true;
}

// --- Oriented box and bounds ---

bool getClosestPoints(CollVector& pointOnObb, CollVector& pointOnBounds, const S_COLL_OBB& a, const S_COLL_BOUNDS& b) {
    S_COLL_OBB box;
    boundsToObb(b, box);
    return getClosestPoints(pointOnObb, pointOnBounds, a, box);
}
// Arguments and outputs swap together, so each point still belongs to its own box.
bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnObb, const S_COLL_BOUNDS& a, const S_COLL_OBB& b) {
    return getClosestPoints(pointOnObb, pointOnBounds, b, a);
}
bool getPenetration(CollVector& pointOnObb, CollVector& pointOnBounds, const S_COLL_OBB& a, const S_COLL_BOUNDS& b,
                    CollVector* normal) {
    S_COLL_OBB box;
    boundsToObb(b, box);
    return getPenetration(pointOnObb, pointOnBounds, a, box, normal);
}
bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnObb, const S_COLL_BOUNDS& a, const S_COLL_OBB& b,
                    CollVector* normal) {
    // The inner call measures from the oriented box to the bounds, so its normal is reversed below
    // to start at the first argument.
    if (!getPenetration(pointOnObb, pointOnBounds, b, a, normal))
        return false;
    if (normal != nullptr)
        negate3(*normal);
    return true;
}

} // namespace vxgl
