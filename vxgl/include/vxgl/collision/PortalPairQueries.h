// Pair queries answered by the portal refinement: cylinder against cylinder, capsule, segment and
// triangle, in both argument orders, and the callback-level forms the hull queries share. The first
// output lies on the first shape; penetration normals point from the first shape towards the second;
// outputs stay untouched when the answer is false.
#pragma once

#include "vxgl/collision/SupportCallback.h"

namespace vxgl {

// True when separated; points with w = 1.
bool getClosestPointsBySupport(CollVector& pointA, CollVector& pointB, const CCollisionSupport& a,
                               const CCollisionSupport& b);
// True when touching; points with w = 1, the normal as the refinement gives it.
bool getPenetrationBySupport(CollVector& pointA, CollVector& pointB, const CCollisionSupport& a,
                             const CCollisionSupport& b, CollVector* normal);

bool getClosestPoints(CollVector& pointA, CollVector& pointB, const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b);
bool getPenetration(CollVector& pointA, CollVector& pointB, const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b,
                    CollVector* normal);
bool testOverlap(const S_COLL_CYLINDER& a, const S_COLL_CYLINDER& b);

bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnCapsule, const S_COLL_CYLINDER& a,
                      const S_COLL_CAPSULE& b);
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnCapsule, const S_COLL_CYLINDER& a,
                    const S_COLL_CAPSULE& b, CollVector* normal);
bool testOverlap(const S_COLL_CYLINDER& a, const S_COLL_CAPSULE& b);
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnCylinder, const S_COLL_CAPSULE& a,
                      const S_COLL_CYLINDER& b);
bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnCylinder, const S_COLL_CAPSULE& a,
                    const S_COLL_CYLINDER& b, CollVector* normal);
bool testOverlap(const S_COLL_CAPSULE& a, const S_COLL_CYLINDER& b);

bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnSegment, const S_COLL_CYLINDER& a,
                      const S_COLL_SEGMENT& b);
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnSegment, const S_COLL_CYLINDER& a,
                    const S_COLL_SEGMENT& b, CollVector* normal);
bool testOverlap(const S_COLL_CYLINDER& a, const S_COLL_SEGMENT& b);
bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnCylinder, const S_COLL_SEGMENT& a,
                      const S_COLL_CYLINDER& b);
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnCylinder, const S_COLL_SEGMENT& a,
                    const S_COLL_CYLINDER& b, CollVector* normal);
bool testOverlap(const S_COLL_SEGMENT& a, const S_COLL_CYLINDER& b);

bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnCylinder, const S_COLL_TRIANGLE& a,
                      const S_COLL_CYLINDER& b);
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnCylinder, const S_COLL_TRIANGLE& a,
                    const S_COLL_CYLINDER& b, CollVector* normal);
bool testOverlap(const S_COLL_TRIANGLE& a, const S_COLL_CYLINDER& b);
bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnTriangle, const S_COLL_CYLINDER& a,
                      const S_COLL_TRIANGLE& b);
bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnTriangle, const S_COLL_CYLINDER& a,
                    const S_COLL_TRIANGLE& b, CollVector* normal);
bool testOverlap(const S_COLL_CYLINDER& a, const S_COLL_TRIANGLE& b);

} // namespace vxgl
