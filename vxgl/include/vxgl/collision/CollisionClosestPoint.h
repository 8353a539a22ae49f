// The closest point of a shape to a point, and the closest-points queries of a sphere against a
// bounds record, an oriented box, a capsule and a cylinder. For solid shapes the answer lies on the
// surface also when the point is inside.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

void closestPointOnSegment(const S_COLL_SEGMENT& s, CollVector& out, const CollVector& p);
void closestPointOnRay(const S_COLL_RAY& r, CollVector& out, const CollVector& p);
// The centre itself maps to centre + (radius, 0, 0).
void closestPointOnSphere(const S_COLL_SPHERE& s, CollVector& out, const CollVector& p);
// A point on the core maps along perpendicular(axis).
void closestPointOnCapsule(const S_COLL_CAPSULE& c, CollVector& out, const CollVector& p);
void closestPointOnBounds(const S_COLL_BOUNDS& b, CollVector& out, const CollVector& p);
void closestPointOnObb(const S_COLL_OBB& o, CollVector& out, const CollVector& p);
void closestPointOnCylinder(const S_COLL_CYLINDER& c, CollVector& out, const CollVector& p);
// The Voronoi-region rule.
void closestPointOnTriangle(const S_COLL_TRIANGLE& t, CollVector& out, const CollVector& p);
// The plane projection when inside the edges, else the nearest of the three edge points.
void closestPointOnTriangleByEdges(CollVector& out, const S_COLL_TRIANGLE& t, const CollVector& p);

// Closest points of a shape and a sphere. False, writing nothing, when the sphere's centre is inside
// the shape; otherwise both points are written (w = 1) and the answer is true when the two are
// separated. The exchanged forms take and give the sphere first.
bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnSphere, const S_COLL_BOUNDS& b,
                      const S_COLL_SPHERE& s);
bool getClosestPoints(CollVector& pointOnObb, CollVector& pointOnSphere, const S_COLL_OBB& o,
                      const S_COLL_SPHERE& s);
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnSphere, const S_COLL_CAPSULE& c,
                      const S_COLL_SPHERE& s);
bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnSphere, const S_COLL_CYLINDER& c,
                      const S_COLL_SPHERE& s);
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnBounds, const S_COLL_SPHERE& s,
                      const S_COLL_BOUNDS& b);
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnObb, const S_COLL_SPHERE& s,
                      const S_COLL_OBB& o);
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnCapsule, const S_COLL_SPHERE& s,
                      const S_COLL_CAPSULE& c);
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnCylinder, const S_COLL_SPHERE& s,
                      const S_COLL_CYLINDER& c);

} // namespace vxgl
