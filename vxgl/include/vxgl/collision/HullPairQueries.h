// Pair queries of a shape against a convex hull, answered by the portal refinement in the hull's own
// frame: the other shape is copied into that frame (a bounds record as the equivalent oriented box,
// another hull through the product of its transform and the inverse of this one's), the hull is read
// as stored, and the results are carried back to the world. Every shape exists in both orders; a
// hull against a hull only with the first hull first. Sphere against hull lives with the sphere
// queries.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// Answers, for each shape paired with a convex hull, where the two come closest, how they
// penetrate and whether they overlap at all. The types and order of the shape arguments choose the
// overload, and the output points follow that same order: the first output lies on the first
// shape. Exchanging the two shapes in a call therefore still compiles, but silently exchanges the
// meaning of both outputs. Each pair works on a copy in the hull's frame, made by the kind of
// conversion declared at the end, so the caller's records stay const and untouched.
bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnHull, const S_COLL_BOUNDS& bounds, const S_COLL_CONVEX_HULL& hull);
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnBounds, const S_COLL_CONVEX_HULL& hull, const S_COLL_BOUNDS& bounds);
// The points and the normal return to the world differently: a point takes the hull's translation,
// a direction must not. With an unrotated hull at (10, 0, 0), the hull-frame point (1, 0, 0)
// becomes (11, 0, 0) while a normal (1, 0, 0) stays as it is. The normal parameter has no default,
// so every call has to pass one.
bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnHull, const S_COLL_BOUNDS& bounds, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal);
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnBounds, const S_COLL_CONVEX_HULL& hull, const S_COLL_BOUNDS& bounds,
                    CollVector* normal);
// A bounds record has no conversion of its own below, because a box turned into a rotated hull's
// frame no longer lies along the axes. Boxing it again would enlarge it: a square of side 1 turned
// by 45 degrees needs an axis-aligned box about 1.41 wide, which would overlap hulls that the
// square misses.
bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_CONVEX_HULL& hull);
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_BOUNDS& bounds);

bool getClosestPoints(CollVector& pointOnObb, CollVector& pointOnHull, const S_COLL_OBB& obb, const S_COLL_CONVEX_HULL& hull);
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnObb, const S_COLL_CONVEX_HULL& hull, const S_COLL_OBB& obb);
bool getPenetration(CollVector& pointOnObb, CollVector& pointOnHull, const S_COLL_OBB& obb, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal);
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnObb, const S_COLL_CONVEX_HULL& hull, const S_COLL_OBB& obb,
                    CollVector* normal);
bool testOverlap(const S_COLL_OBB& obb, const S_COLL_CONVEX_HULL& hull);
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_OBB& obb);

bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnHull, const S_COLL_CAPSULE& capsule, const S_COLL_CONVEX_HULL& hull);
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnCapsule, const S_COLL_CONVEX_HULL& hull, const S_COLL_CAPSULE& capsule);
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnHull, const S_COLL_CAPSULE& capsule, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal);
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnCapsule, const S_COLL_CONVEX_HULL& hull, const S_COLL_CAPSULE& capsule,
                    CollVector* normal);
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_CONVEX_HULL& hull);
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_CAPSULE& capsule);

bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnHull, const S_COLL_CYLINDER& cylinder, const S_COLL_CONVEX_HULL& hull);
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnCylinder, const S_COLL_CONVEX_HULL& hull, const S_COLL_CYLINDER& cylinder);
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnHull, const S_COLL_CYLINDER& cylinder, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal);
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnCylinder, const S_COLL_CONVEX_HULL& hull, const S_COLL_CYLINDER& cylinder,
                    CollVector* normal);
bool testOverlap(const S_COLL_CYLINDER& cylinder, const S_COLL_CONVEX_HULL& hull);
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_CYLINDER& cylinder);

// A segment has no volume; against a solid hull, the volume that the portal refinement searches
// comes from the hull alone.
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnHull, const S_COLL_SEGMENT& segment, const S_COLL_CONVEX_HULL& hull);
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnSegment, const S_COLL_CONVEX_HULL& hull, const S_COLL_SEGMENT& segment);
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnHull, const S_COLL_SEGMENT& segment, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal);
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnSegment, const S_COLL_CONVEX_HULL& hull, const S_COLL_SEGMENT& segment,
                    CollVector* normal);
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_CONVEX_HULL& hull);
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_SEGMENT& segment);

bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnHull, const S_COLL_TRIANGLE& triangle, const S_COLL_CONVEX_HULL& hull);
bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnTriangle, const S_COLL_CONVEX_HULL& hull, const S_COLL_TRIANGLE& triangle);
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnHull, const S_COLL_TRIANGLE& triangle, const S_COLL_CONVEX_HULL& hull,
                    CollVector* normal);
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnTriangle, const S_COLL_CONVEX_HULL& hull, const S_COLL_TRIANGLE& triangle,
                    CollVector* normal);
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_CONVEX_HULL& hull);
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_TRIANGLE& triangle);

// Both arguments have the same type, so a swapped order would be this very signature and needs no
// second overload. The compiler cannot catch exchanged hulls or outputs here: pointOnA belongs to
// a, pointOnB to b.
bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_CONVEX_HULL& a, const S_COLL_CONVEX_HULL& b);
bool getPenetration(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_CONVEX_HULL& a, const S_COLL_CONVEX_HULL& b,
                    CollVector* normal);
bool testOverlap(const S_COLL_CONVEX_HULL& a, const S_COLL_CONVEX_HULL& b);

// Copies of a shape carried into the frame of a hull (by the inverse of its transform).
void copyShapeToHullFrame(S_COLL_OBB& out, const S_COLL_OBB& shape, const S_COLL_CONVEX_HULL& hull);
void copyShapeToHullFrame(S_COLL_CAPSULE& out, const S_COLL_CAPSULE& shape, const S_COLL_CONVEX_HULL& hull);
void copyShapeToHullFrame(S_COLL_CYLINDER& out, const S_COLL_CYLINDER& shape, const S_COLL_CONVEX_HULL& hull);
// The second and third arguments share a type, so exchanging them compiles and yields the opposite
// relative transform. For unrotated hulls, shape at x = 12 and hull at x = 10 give x = 2;
// exchanged, they give x = -2.
void copyShapeToHullFrame(S_COLL_CONVEX_HULL& out, const S_COLL_CONVEX_HULL& shape, const S_COLL_CONVEX_HULL& hull);
void copyShapeToHullFrame(S_COLL_SEGMENT& out, const S_COLL_SEGMENT& shape, const S_COLL_CONVEX_HULL& hull);
// A sphere centred at (12, 0, 0) beside an unrotated hull at (10, 0, 0) gets the centre (2, 0, 0).
void copyShapeToHullFrame(S_COLL_SPHERE& out, const S_COLL_SPHERE& shape, const S_COLL_CONVEX_HULL& hull);
// A triangle's plane holds in one frame only, so it has to follow the vertices: a triangle lying
// in y = 5, taken to an unrotated hull at y = 3, lies in y = 2.
void copyShapeToHullFrame(S_COLL_TRIANGLE& out, const S_COLL_TRIANGLE& shape, const S_COLL_CONVEX_HULL& hull);

} // namespace vxgl
