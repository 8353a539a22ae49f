// Closest points, contact and overlap of two segments and of a segment and a triangle: the building
// blocks of the capsule, box and mesh contact queries, also called directly by model code. The pair
// queries follow the usual conventions: getClosestPoints answers true when the shapes are apart,
// getPenetration and testOverlap answer true when they touch.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

struct S_COLL_SEGMENT_PAIR {
    const S_COLL_SEGMENT* a;
    const S_COLL_SEGMENT* b;

    // True when the segments do not touch; when their closest points coincide the normal (when
    // asked for) is A's direction crossed with B's, or a unit vector perpendicular to B when they
    // are parallel. Both points get w = 1.
    bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, CollVector* normal) const;
};

struct S_COLL_SEGMENT_TRIANGLE_TEST {
    CollVector hitPoint;
    const S_COLL_TRIANGLE* triangle;
    const S_COLL_SEGMENT* segment;

    S_COLL_SEGMENT_TRIANGLE_TEST(const S_COLL_TRIANGLE* t, const S_COLL_SEGMENT* s) : triangle(t), segment(s) {
        hitPoint.w() = 0.0f;
    }
    // True when the segment does not cross the triangle. When it does, the normal (when asked for)
    // is a unit vector pointing from the triangle towards the segment's midpoint: the contact normal
    // of a touching edge pair, or the triangle's plane normal when the segment passes through the
    // interior.
    bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnSegment, CollVector* normal);
    // True when the segment crosses the triangle; the crossing point goes to hitPoint (w = 1).
    bool crossesTriangle();
};

// Segment record helpers.
void makeSegment(S_COLL_SEGMENT& out, const CollVector& start, const CollVector& end);
void getSegmentPoints(const S_COLL_SEGMENT& s, CollVector& start, CollVector& end);
void makeRayFromSegment(S_COLL_RAY& out, const S_COLL_SEGMENT& s);

bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_SEGMENT& a, const S_COLL_SEGMENT& b);
bool getPenetration(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_SEGMENT& a, const S_COLL_SEGMENT& b,
                    CollVector* normal);
bool testOverlap(const S_COLL_SEGMENT& a, const S_COLL_SEGMENT& b);

bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnSegment, const S_COLL_TRIANGLE& t,
                      const S_COLL_SEGMENT& s);
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnTriangle, const S_COLL_SEGMENT& s,
                      const S_COLL_TRIANGLE& t);
// The normal points from the triangle towards the segment; the reversed form negates it.
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnSegment, const S_COLL_TRIANGLE& t,
                    const S_COLL_SEGMENT& s, CollVector* normal);
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnTriangle, const S_COLL_SEGMENT& s,
                    const S_COLL_TRIANGLE& t, CollVector* normal);
bool testOverlap(const S_COLL_TRIANGLE& t, const S_COLL_SEGMENT& s);
bool testOverlap(const S_COLL_SEGMENT& s, const S_COLL_TRIANGLE& t);

} // namespace vxgl
