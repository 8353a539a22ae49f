// A segment against an axis-aligned box and against an oriented box (the same test run in the box's
// own frame): a separating-axis test over the three box axes and their cross products with the
// segment, the axis of least penetration with its contact points, and the closest points of shapes
// apart. The capsule and cylinder box queries run these on their core segments and rely on the
// closest-points form writing the penetration points when the two overlap (it then answers false).
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

struct S_COLL_SEGMENT_BOX_TEST {
    // Segment midpoint minus box centre.
    CollVector offset;
    // (end - start) * 0.5.
    CollVector halfVector;
    const S_COLL_BOUNDS* box;
    const S_COLL_SEGMENT* segment;
    // Signed separation along axes 0-5 (x, y, z, then x, y, z crossed with the segment); positive
    // separates.
    float separation[6];
    // Penetration depth along the chosen axis.
    float depth;

    S_COLL_SEGMENT_BOX_TEST(const S_COLL_BOUNDS& b, const S_COLL_SEGMENT& s);

    // True when they overlap (a separation of exactly 0 overlaps); fills all six separations.
    bool computeSeparation();
    // The same answer, stopping at the first separating axis.
    bool testSeparation();
    // Index of the axis of least penetration; sets depth. A zero-length segment has no cross axes.
    int selectPenetrationAxis();
    // Unit normal of the axis, from the box towards the segment, w = 0.
    void getAxisNormal(CollVector& normal, int axis) const;
    void getPenetrationPoints(CollVector& pointOnBox, CollVector& pointOnSegment, CollVector* normal);
};

// Closest points of a box and a segment known to be apart (points with w = 1 by the pair queries).
void getSeparatedClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_BOUNDS& box,
                               const S_COLL_SEGMENT& segment);

// A box's own frame: its half extents as bounds (a flat axis widened) and the segment in box
// coordinates.
struct S_COLL_SEGMENT_OBB_TEST {
    S_COLL_BOUNDS localBox;
    S_COLL_SEGMENT localSegment;
    const S_COLL_OBB* box;
    const S_COLL_SEGMENT* segment;

    void init(const S_COLL_OBB& b, const S_COLL_SEGMENT& s);
    bool getClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment) const;
    bool getPenetration(CollVector& pointOnBox, CollVector& pointOnSegment, CollVector* normal) const;
};

void getLocalBounds(S_COLL_BOUNDS& out, const S_COLL_OBB& box);

// True when apart. On overlap the penetration points are written and the answer is false.
bool getClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_BOUNDS& box,
                      const S_COLL_SEGMENT& segment);
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnBox, const S_COLL_SEGMENT& segment,
                      const S_COLL_BOUNDS& box);
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_BOUNDS& box,
                    const S_COLL_SEGMENT& segment, CollVector* normal);
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnBox, const S_COLL_SEGMENT& segment,
                    const S_COLL_BOUNDS& box, CollVector* normal);
bool testOverlap(const S_COLL_BOUNDS& box, const S_COLL_SEGMENT& segment);
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_BOUNDS& box);
// The same three queries on a record built for a box and a segment (the box of the record first).
bool getClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment, S_COLL_SEGMENT_BOX_TEST& test);
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnSegment, S_COLL_SEGMENT_BOX_TEST& test,
                    CollVector* normal);
bool testOverlap(S_COLL_SEGMENT_BOX_TEST& test);

bool getClosestPoints(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_OBB& box,
                      const S_COLL_SEGMENT& segment);
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnBox, const S_COLL_SEGMENT& segment,
                      const S_COLL_OBB& box);
bool getPenetration(CollVector& pointOnBox, CollVector& pointOnSegment, const S_COLL_OBB& box,
                    const S_COLL_SEGMENT& segment, CollVector* normal);
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnBox, const S_COLL_SEGMENT& segment,
                    const S_COLL_OBB& box, CollVector* normal);
bool testOverlap(const S_COLL_OBB& box, const S_COLL_SEGMENT& segment);
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_OBB& box);
// The box-local record: the local box followed by the local segment.
bool testOverlap(const S_COLL_SEGMENT_OBB_TEST& test);

} // namespace vxgl
