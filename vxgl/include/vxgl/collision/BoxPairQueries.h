// Closest points and penetration of box pairs: two bounds records, two oriented boxes, and an
// oriented box with a bounds record (turned into an oriented box). Points carry w = 1; the first
// output lies on the first box and the normal points from the first box towards the second.
#pragma once

#include "vxgl/collision/BoxSeparatingAxis.h"

namespace vxgl {

// True when apart; touching boxes answer false.
bool getClosestPoints(CollVector& pointA, CollVector& pointB, const S_COLL_BOUNDS& a, const S_COLL_BOUNDS& b);
// True when touching or overlapping: the push along the axis of least overlap (x, then y, then z on
// ties).
bool getPenetration(CollVector& pointA, CollVector& pointB, const S_COLL_BOUNDS& a, const S_COLL_BOUNDS& b,
                    CollVector* normal);

bool getClosestPoints(CollVector& pointA, CollVector& pointB, const S_COLL_OBB& a, const S_COLL_OBB& b);
bool getPenetration(CollVector& pointA, CollVector& pointB, const S_COLL_OBB& a, const S_COLL_OBB& b,
                    CollVector* normal);

bool getClosestPoints(CollVector& pointOnObb, CollVector& pointOnBounds, const S_COLL_OBB& a, const S_COLL_BOUNDS& b);
bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnObb, const S_COLL_BOUNDS& a, const S_COLL_OBB& b);
bool getPenetration(CollVector& pointOnObb, CollVector& pointOnBounds, const S_COLL_OBB& a, const S_COLL_BOUNDS& b,
                    CollVector* normal);
bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnObb, const S_COLL_BOUNDS& a, const S_COLL_OBB& b,
                    CollVector* normal);

// The steps after an overlap was found: the contact along the least-penetration axis of sat.
void fillObbPenetration(S_COLL_OBB_SAT& sat, CollVector& pointA, CollVector& pointB, const CollVector& t,
                        CollVector* normal);
// Face contact with reference box A (fromA) or B and its face axis c.
void penetrateObbFace(S_COLL_OBB_SAT& sat, CollVector& pointA, CollVector& pointB, const CollVector& t, bool fromA,
                      int c);
// Reference face of r on axis c with outward normal n: other's support point against the face,
// clamped into the face (onOther), and that point moved onto the face plane when below it (onFace,
// w = 0).
void clampObbFaceContact(const S_COLL_OBB& r, const S_COLL_OBB& other, int c, const CollVector& n,
                         CollVector& onFace, CollVector& onOther);
// Edge contact of A's axis i and B's axis j.
void penetrateObbEdges(S_COLL_OBB_SAT& sat, CollVector& pointA, CollVector& pointB, const CollVector& t, int i, int j);
// p with w = 0, moved onto the plane when it lies below it.
CollVector clampPointToPlane(const S_COLL_PLANE& plane, const CollVector& p);

} // namespace vxgl
