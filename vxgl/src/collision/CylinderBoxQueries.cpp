// Cylinder against box by five candidate axes.
#include "vxgl/collision/CylinderBoxQueries.h"

#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/SegmentBoxQueries.h"
#include "vxgl/collision/SpherePairQueries.h"

#include <cfloat>

namespace vxgl {

namespace {

// Finds closest points, penetration and overlap between a cylinder and a box, oriented or
// axis-aligned, by measuring their separation along up to five axes: one derived from the
// cylinder's core segment, the cylinder's own axis and the three box axes.
// getBoxCylinderClosestPoints does the work. One positive separation shows the shapes to be apart
// and starts a back-and-forth projection between them; otherwise the shallowest axis gives the
// contact and the normal. The remaining overloads turn bounds into a box, swap arguments and
// adjust the normal's sign.
bool isCylinderBoxNearZero(const CollVector& v) {
    auto small = [](float c) { return -COLL_EPSILON < c && c < COLL_EPSILON; };
    return small(v.x()) && small(v.y()) && small(v.z());
}

} // namespace

// Centre distance along the axis minus the reach of both shapes: centres 5 apart with reaches 2
// and 1 give 2, centres 2 apart give -1, an overlap. The axis must have unit length for this to be
// a distance. It is flipped in place to point from cylinder to box, and the caller's candidate
// keeps that change.
float getAxisSeparation(const S_COLL_OBB& box, const S_COLL_CYLINDER& cylinder, CollVector& axis) {
    const CollVector d = sub3(box.centre, cylinder.centre);
    if (dot3(axis, d) < 0.0f)
        negate3(axis);
    CollVector onBox, onCylinder;
    getObbSupport(box, onBox, CollVector(-axis.x(), -axis.y(), -axis.z(), axis.w()));
    getCylinderSupport(cylinder, onCylinder, axis);
    return std::fabs(dot3(axis, d)) -
           (std::fabs(dot3(axis, sub3(onBox, box.centre))) + std::fabs(dot3(axis, sub3(onCylinder, cylinder.centre))));
}

// With a negative separation the cylinder is first drawn back from the box by three times the
// depth, so -0.5 moves it 1.5 against the axis. Closest points are then projected between the box
// and this moved copy.
void refineBoxCylinderContact(const S_COLL_OBB& box, const S_COLL_CYLINDER& cylinder, CollVector& pointOnBox,
                              CollVector& pointOnCylinder, const CollVector& axis, float separation) {
    S_COLL_CYLINDER moved = cylinder;
    moved.centre = addScaled4(cylinder.centre, withW(axis, 0.0f), 3.0f * separation);
    closestPointOnObb(box, pointOnBox, moved.centre);
    closestPointOnCylinder(moved, pointOnCylinder, pointOnBox);
    closestPointOnObb(box, pointOnBox, pointOnCylinder);
    // The cylinder's point is derived from the box's point, so the pair lies exactly the depth
    // apart along the axis: with -0.5 it sits 0.5 further along the axis.
    pointOnCylinder = sub4(pointOnBox, scale4(axis, separation));
}

// Returns true when the shapes are apart, and then leaves the normal unwritten; false means they
// overlap or touch.
bool getBoxCylinderClosestPoints(CollVector& pointOnBox, CollVector& pointOnCylinder, const S_COLL_OBB& box,
                                 const S_COLL_CYLINDER& cylinder, CollVector* normal) {
    S_COLL_SEGMENT core;
    getCoreSegment(cylinder, core);
    core.start.w() = 0.0f;
    core.end.w() = 0.0f;
    CollVector p, s;
    const bool apart = getClosestPoints(p, s, box, core);

    CollVector candidates[5];
    const CollVector gap = sub3(p, s);
    // A core segment that meets the box leaves a gap too short to give a direction, so the line
    // between the centres replaces it.
    if (isCylinderBoxNearZero(gap))
        candidates[0] = normalize3(sub3(box.centre, cylinder.centre));
    else
        candidates[0] = scale3(normalize3(gap), apart ? 1.0f : -1.0f);
    candidates[1] = withW(cylinder.axis, 0.0f);
    candidates[2] = withW(box.axisX, 0.0f);
    candidates[3] = withW(box.axisY, 0.0f);
    candidates[4] = withW(box.axisZ, 0.0f);

    int separating = -1;
    float smallestPositive = FLT_MAX;
    int deepest = -1;
    float largestNonPositive = -FLT_MAX;
    for (int i = 0; i < 5; ++i) {
        // A candidate without a direction (centres and closest points all coinciding) decides
        // nothing; the others still do.
        if (lengthSquared3(candidates[i]) == 0.0f)
            continue;
        const float separation = getAxisSeparation(box, cylinder, candidates[i]);
        // Separations 0.4, -1 and 0.1 select 0.1 and mean apart; -0.3, -1 and -0.2 select -0.2,
        // the shallowest overlap. Exactly 0 counts as touching and goes to the overlap side, while
        // NaN fails both comparisons and selects nothing.
        if (separation > 0.0f) {
            if (separation < smallestPositive) {
                smallestPositive = separation;
                separating = i;
            }
        } else if (separation > largestNonPositive) {
            largestNonPositive = separation;
            deepest = i;
        }
    }

    if (separating >= 0) {
        CollVector axis = candidates[separating];
        if (dot3(axis, sub3(box.centre, cylinder.centre)) < 0.0f)
            negate3(axis);
        CollVector c, b;
        getCylinderSupport(cylinder, c, axis);
        closestPointOnObb(box, b, c);
        float previous = 0.0f;
        // Both shapes are convex, so each projection can only keep or shorten the distance.
        for (int step = 0; step < kCylinderBoxWalkLimit; ++step) {
            closestPointOnCylinder(cylinder, c, b);
            closestPointOnObb(box, b, c);
            const float d = getDistanceSquared(b, c);
            // The walk ends once the squared distance repeats exactly. The starting value 0 also
            // ends it at once when the points coincide, and the limit bounds it when rounding
            // prevents a repeat.
            if (d == previous)
                break;
            previous = d;
        }
        pointOnBox = withW(b, 1.0f);
        pointOnCylinder = withW(c, 1.0f);
        return true;
    }

    // Every candidate was degenerate or NaN: fall back to the cylinder axis so the contact is defined.
    CollVector axis = deepest >= 0 ? candidates[deepest] : withW(cylinder.axis, 0.0f);
    // Depth 0 makes both contact points the same.
    const float separation = deepest >= 0 ? largestNonPositive : 0.0f;
    CollVector onBox, onCylinder;
    refineBoxCylinderContact(box, cylinder, onBox, onCylinder, axis, separation);
    pointOnBox = withW(onBox, 1.0f);
    pointOnCylinder = withW(onCylinder, 1.0f);
    if (normal != nullptr) {
        CollVector n = withW(axis, 0.0f);
        // The normal is made to point from the box towards the cylinder. In an overlap the box
        // point lies behind the cylinder point along the axis, so a depth of 0.2 gives a facing of
        // -0.2 and the axis is negated. Coinciding points carry no direction, so the centres
        // decide.
        const bool coincide = isNearlyEqual(pointOnBox, pointOnCylinder, COLL_EPSILON);
        const float facing = coincide ? dot3(n, sub3(cylinder.centre, box.centre))
                                      : dot3(n, sub3(pointOnBox, pointOnCylinder));
        if (facing < 0.0f)
            negate3(n);
        *normal = n;
    }
    return false;
}

bool getClosestPoints(CollVector& pointOnBox, CollVector& pointOnCylinder, const S_COLL_OBB& box,
                      const S_COLL_CYLINDER& cylinder) {
    // Results go through locals, so the caller's points are untouched when the answer is false.
    CollVector b, c;
    if (!getBoxCylinderClosestPoints(b, c, box, cylinder, nullptr))
        return false;
    pointOnBox = b;
    pointOnCylinder = c;
    return true;
}
bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnBox, const S_COLL_CYLINDER& cylinder,
                      const S_COLL_OBB& box) {
    return getClosestPoints(pointOnBox, pointOnCylinder, box, cylinder);
}
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnCylinder, const S_COLL_OBB& box,
                    const S_COLL_CYLINDER& cylinder, CollVector* normal) {
    CollVector b, c, n;
    if (getBoxCylinderClosestPoints(b, c, box, cylinder, &n))
        return false;
    pointOnBox = b;
    pointOnCylinder = c;
    if (normal != nullptr)
        *normal = n;
    return true;
}
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnBox, const S_COLL_CYLINDER& cylinder,
                    const S_COLL_OBB& box, CollVector* normal) {
    if (!getPenetration(pointOnBox, pointOnCylinder, box, cylinder, normal))
        return false;
    if (normal != nullptr)
        negate3(*normal);
    return true;
}
bool testOverlap(const S_COLL_OBB& box, const S_COLL_CYLINDER& cylinder) {
    CollVector b, c;
    // Touching shapes count as overlapping, since a separation of 0 is not positive.
    return !getBoxCylinderClosestPoints(b, c, box, cylinder, nullptr);
}
bool testOverlap(const S_COLL_CYLINDER& cylinder, const S_COLL_OBB& box) {
    return testOverlap(box, cylinder);
}

bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnCylinder, const S_COLL_BOUNDS& bounds,
                      const S_COLL_CYLINDER& cylinder) {
    S_COLL_OBB box;
    boundsToObb(bounds, box);
    return getClosestPoints(pointOnBounds, pointOnCylinder, box, cylinder);
}
bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnBounds, const S_COLL_CYLINDER& cylinder,
                      const S_COLL_BOUNDS& bounds) {
    return getClosestPoints(pointOnBounds, pointOnCylinder, bounds, cylinder);
}
bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnCylinder, const S_COLL_BOUNDS& bounds,
                    const S_COLL_CYLINDER& cylinder, CollVector* normal) {
    S_COLL_OBB box;
    boundsToObb(bounds, box);
    return getPenetration(pointOnBounds, pointOnCylinder, box, cylinder, normal);
}
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnBounds, const S_COLL_CYLINDER& cylinder,
                    const S_COLL_BOUNDS& bounds, CollVector* normal) {
    // Forwards to the overload that takes the bounds first, which does not negate, so the sign
    // changes exactly once.
    if (!getPenetration(pointOnBounds, pointOnCylinder, bounds, cylinder, normal))
        return false;
    if (normal != nullptr)
        negate3(*normal);
    return true;
}
bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_CYLINDER& cylinder) {
    S_COLL_OBB box;
    boundsToObb(bounds, box);
    return testOverlap(box, cylinder);
}
bool testOverlap(const S_COLL_CYLINDER& cylinder, const S_COLL_BOUNDS& bounds) {
    return testOverlap(bounds, cylinder);
}

} // namespace vxgl
