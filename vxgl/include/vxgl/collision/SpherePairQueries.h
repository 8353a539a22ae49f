// Pair queries with a sphere: penetration contact and overlap of a sphere against a bounds record,
// an oriented box, a capsule, a cylinder, a convex hull, a segment, a sphere and a triangle, and the
// closest points of the last four (the first four are in CollisionClosestPoint.h). The sphere is
// seen through its centre: the other shape answers whether it contains the centre and which of its
// points is closest. Every pair exists in both argument orders; the first output lies on the first
// shape, normals point from the first shape towards the second, and false leaves the outputs alone.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// True when each of b's x, y, z lies within tolerance of a's (inclusive).
bool isNearlyEqual(const CollVector& a, const CollVector& b, float tolerance);
// Over x, y, z.
float getDistanceSquared(const CollVector& a, const CollVector& b);

bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnSphere, const S_COLL_BOUNDS& bounds,
                    const S_COLL_SPHERE& sphere, CollVector* normal);
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnBounds, const S_COLL_SPHERE& sphere,
                    const S_COLL_BOUNDS& bounds, CollVector* normal);
bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_SPHERE& sphere);
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_BOUNDS& bounds);

bool getPenetration(CollVector& pointOnObb, CollVector& pointOnSphere, const S_COLL_OBB& obb,
                    const S_COLL_SPHERE& sphere, CollVector* normal);
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnObb, const S_COLL_SPHERE& sphere,
                    const S_COLL_OBB& obb, CollVector* normal);
bool testOverlap(const S_COLL_OBB& obb, const S_COLL_SPHERE& sphere);
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_OBB& obb);

bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnSphere, const S_COLL_CAPSULE& capsule,
                    const S_COLL_SPHERE& sphere, CollVector* normal);
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnCapsule, const S_COLL_SPHERE& sphere,
                    const S_COLL_CAPSULE& capsule, CollVector* normal);
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_SPHERE& sphere);
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_CAPSULE& capsule);

bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnSphere, const S_COLL_CYLINDER& cylinder,
                    const S_COLL_SPHERE& sphere, CollVector* normal);
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnCylinder, const S_COLL_SPHERE& sphere,
                    const S_COLL_CYLINDER& cylinder, CollVector* normal);
bool testOverlap(const S_COLL_CYLINDER& cylinder, const S_COLL_SPHERE& sphere);
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_CYLINDER& cylinder);

bool getPenetration(CollVector& pointOnHull, CollVector& pointOnSphere, const S_COLL_CONVEX_HULL& hull,
                    const S_COLL_SPHERE& sphere, CollVector* normal);
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnHull, const S_COLL_SPHERE& sphere,
                    const S_COLL_CONVEX_HULL& hull, CollVector* normal);
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_SPHERE& sphere);
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_CONVEX_HULL& hull);

bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnSphere, const S_COLL_SEGMENT& segment,
                    const S_COLL_SPHERE& sphere, CollVector* normal);
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnSegment, const S_COLL_SPHERE& sphere,
                    const S_COLL_SEGMENT& segment, CollVector* normal);
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_SPHERE& sphere);
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_SEGMENT& segment);

bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnSphere, const S_COLL_TRIANGLE& triangle,
                    const S_COLL_SPHERE& sphere, CollVector* normal);
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnTriangle, const S_COLL_SPHERE& sphere,
                    const S_COLL_TRIANGLE& triangle, CollVector* normal);
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_SPHERE& sphere);
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_TRIANGLE& triangle);

bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnSphere, const S_COLL_CONVEX_HULL& hull,
                      const S_COLL_SPHERE& sphere);
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnHull, const S_COLL_SPHERE& sphere,
                      const S_COLL_CONVEX_HULL& hull);
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnSphere, const S_COLL_SEGMENT& segment,
                      const S_COLL_SPHERE& sphere);
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnSegment, const S_COLL_SPHERE& sphere,
                      const S_COLL_SEGMENT& segment);
bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnSphere, const S_COLL_TRIANGLE& triangle,
                      const S_COLL_SPHERE& sphere);
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnTriangle, const S_COLL_SPHERE& sphere,
                      const S_COLL_TRIANGLE& triangle);

// Two spheres: A plays the shape, B the sphere.
bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_SPHERE& a, const S_COLL_SPHERE& b);
bool getPenetration(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_SPHERE& a, const S_COLL_SPHERE& b,
                    CollVector* normal);
bool testOverlap(const S_COLL_SPHERE& a, const S_COLL_SPHERE& b);

} // namespace vxgl
