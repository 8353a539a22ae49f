// Segment-segment and segment-triangle closest points, contact and overlap.
#include "vxgl/collision/SegmentTriangle.h"

#include <cfloat>
#include <initializer_list>

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/RayClosestPoint.h"
#include "vxgl/collision/RayRoutines.h"

namespace vxgl {

// Finds the closest points between two segments, or between a segment and a triangle, and decides
// whether they touch. The test records point at the caller's shapes, and their getClosestPoints
// returns true when the shapes are apart; the getPenetration wrappers invert that. The triangle
// query runs the segment pair query on the three edges, then tries the segment's two end points,
// and leaves the contact decision to crossesTriangle.
void makeSegment(S_COLL_SEGMENT& out, const CollVector& start, const CollVector& end) {
    out.start = withW(start, 0.0f);
    out.end = withW(end, 0.0f);
}

void getSegmentPoints(const S_COLL_SEGMENT& s, CollVector& start, CollVector& end) {
    start = withW(s.start, 1.0f);
    end = withW(s.end, 1.0f);
}

void makeRayFromSegment(S_COLL_RAY& out, const S_COLL_SEGMENT& s) {
    out.origin = withW(s.start, 0.0f);
    out.direction = normalize3(sub3(s.end, s.start));
}

// Treats b as a ray from its start and clamps the ray distance t to b's length, so b must have a
// length to divide by. Both points are written whatever the result; normal is written only on
// contact.
bool S_COLL_SEGMENT_PAIR::getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, CollVector* normal) const {
    const CollVector along = sub3(b->end, b->start);
    const float lengthB = length3(along);
    const CollVector dirB = scale3(along, 1.0f / lengthB);
    const S_COLL_RAY ray{b->start, dirB};
    float t;
    closestPointOnSegmentToRay(pointOnA, t, *a, ray);
    if (t == 0.0f) {
        pointOnB = b->start;
    } else if (t > lengthB) {
        // Beyond the end of b, the point found on a was matched to a part of the ray that b does
        // not cover, so it is solved again. With b from (0,0,0) to (4,0,0) and t = 6, pointOnB
        // becomes (4,0,0).
        pointOnB = b->end;
        closestPointOnSegment(*a, pointOnA, b->end);
    } else {
        pointOnB = addScaled4(b->start, dirB, t);
    }
    pointOnA.w() = 1.0f;
    pointOnB.w() = 1.0f;
    // The tolerance grows with the length of b alone, so swapping a and b can change the answer.
    const float tolerance = lengthB * COLL_FINE_EPSILON;
    const CollVector gap = sub3(pointOnA, pointOnB);
    if (!isWithinAbs(gap.x(), tolerance) || !isWithinAbs(gap.y(), tolerance) || !isWithinAbs(gap.z(), tolerance))
        return true;
    if (normal != nullptr) {
        // The cross product shrinks towards zero as the segments become parallel, which leaves no
        // usable direction; a perpendicular of b replaces it.
        const CollVector n = cross(sub3(a->end, a->start), dirB);
        auto small = [tolerance](float v) { return -tolerance < v && v < tolerance; };
        if (small(n.x()) && small(n.y()) && small(n.z()))
            perpendicular(*normal, dirB);
        else
            *normal = normalize3(n);
    }
    return false;
}

bool S_COLL_SEGMENT_TRIANGLE_TEST::crossesTriangle() {
    const S_COLL_PLANE& plane = triangle->plane;
    // Distances of 2 and 1 multiply to 2 and are rejected, as both ends are on one side; 2 and -1
    // give -2 and go on. An end exactly on the plane gives 0 and also goes on.
    if (planeDistance(plane, segment->end) * planeDistance(plane, segment->start) > 0.0f)
        return false;
    S_COLL_RAY ray;
    makeRayFromSegment(ray, *segment);
    CollVector point, normal;
    if (!rayCastTriangle(point, normal, *triangle, ray))
        return false;
    hitPoint = withW(point, 1.0f);
    return true;
}

bool S_COLL_SEGMENT_TRIANGLE_TEST::getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnSegment,
                                                    CollVector* normal) {
    const S_COLL_TRIANGLE& t = *triangle;
    float best = FLT_MAX;
    bool haveNormal = false;
    CollVector kept(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i) {
        const int from = (i + 1) % 3;
        const S_COLL_SEGMENT edge{t.vertex[from], t.vertex[i]};
        const S_COLL_SEGMENT_PAIR pair{&edge, segment};
        CollVector onEdge, onSegment, edgeNormal;
        const bool apart = pair.getClosestPoints(onEdge, onSegment, &edgeNormal);
        const float d = lengthSquared3(sub3(onEdge, onSegment));
        if (d < best) {
            pointOnTriangle = onEdge;
            pointOnSegment = onSegment;
            best = d;
            // Only touching edge pairs produce a normal of their own.
            haveNormal = !apart;
            if (haveNormal)
                kept = edgeNormal;
        }
    }
    const CollVector n = planeNormal(t.plane);
    // An end point replaces the best edge pair only if it projects inside the triangle and is
    // closer. For a segment from (0,0,1) to (0,0,-3) through the middle of a large triangle at z =
    // 0, the start wins with 1 against 9.
    for (const CollVector* end : {&segment->start, &segment->end}) {
        const CollVector projected = withW(sub3(*end, scale3(n, planeDistance(t.plane, *end))), 0.0f);
        const float d = lengthSquared3(sub3(projected, *end));
        if (isInsideTriangleEdges(t, projected) && d < best) {
            pointOnTriangle = projected;
            pointOnSegment = *end;
            best = d;
            haveNormal = false;
        }
    }
    // The crossing test decides contact, not the distance in best. The points stay as written
    // above, so on a crossing they are the nearest pair found and not hitPoint.
    if (!crossesTriangle())
        return true;
    if (normal != nullptr) {
        // A crossing through the interior (or a best pair from an end point) has no edge normal: the
        // plane normal stands in, turned towards the segment like an edge normal.
        CollVector result = haveNormal ? kept : n;
        CollVector mid, centroid;
        getSegmentMidpoint(mid, *segment);
        getTriangleCentroid(centroid, t);
        if (dot3(result, sub3(mid, centroid)) < 0.0f)
            negate3(result);
        *normal = result;
    }
    return false;
}

bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_SEGMENT& a, const S_COLL_SEGMENT& b) {
    return S_COLL_SEGMENT_PAIR{&a, &b}.getClosestPoints(pointOnA, pointOnB, nullptr);
}

bool getPenetration(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_SEGMENT& a, const S_COLL_SEGMENT& b,
                    CollVector* normal) {
    return !S_COLL_SEGMENT_PAIR{&a, &b}.getClosestPoints(pointOnA, pointOnB, normal);
}

bool testOverlap(const S_COLL_SEGMENT& a, const S_COLL_SEGMENT& b) {
    CollVector pa, pb;
    return !S_COLL_SEGMENT_PAIR{&a, &b}.getClosestPoints(pa, pb, nullptr);
}

bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnSegment, const S_COLL_TRIANGLE& t,
                      const S_COLL_SEGMENT& s) {
    S_COLL_SEGMENT_TRIANGLE_TEST test(&t, &s);
    return test.getClosestPoints(pointOnTriangle, pointOnSegment, nullptr);
}

bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnTriangle, const S_COLL_SEGMENT& s,
                      const S_COLL_TRIANGLE& t) {
    return getClosestPoints(pointOnTriangle, pointOnSegment, t, s);
}

bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnSegment, const S_COLL_TRIANGLE& t,
                    const S_COLL_SEGMENT& s, CollVector* normal) {
    S_COLL_SEGMENT_TRIANGLE_TEST test(&t, &s);
    return !test.getClosestPoints(pointOnTriangle, pointOnSegment, normal);
}

bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnTriangle, const S_COLL_SEGMENT& s,
                    const S_COLL_TRIANGLE& t, CollVector* normal) {
    const bool touching = getPenetration(pointOnTriangle, pointOnSegment, t, s, normal);
    // The triangle-first query points the normal towards the segment, so this order flips it. On a
    // miss normal was never written and is left alone.
    if (touching && normal != nullptr)
        negate3(*normal);
    return touching;
}

bool testOverlap(const S_COLL_TRIANGLE& t, const S_COLL_SEGMENT& s) {
    S_COLL_SEGMENT_TRIANGLE_TEST test(&t, &s);
    // This is the test that also decides getPenetration, so both agree, but it skips the closest
    // point search.
    return test.crossesTriangle();
}

bool testOverlap(const S_COLL_SEGMENT& s, const S_COLL_TRIANGLE& t) {
    return testOverlap(t, s);
}

} // namespace vxgl
