// Axis-aligned bounding boxes of the primitive shapes and their point-inside tests (the bounds and
// point rows of the per-kind operation table). Only x, y, z of the box corners are written.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

void getObbBounds(const S_COLL_OBB& o, S_COLL_BOUNDS& out);
void getSphereBounds(const S_COLL_SPHERE& s, S_COLL_BOUNDS& out);
void getCylinderBounds(const S_COLL_CYLINDER& c, S_COLL_BOUNDS& out);
void getCapsuleBounds(const S_COLL_CAPSULE& c, S_COLL_BOUNDS& out);
// Exact: a triangle in an axis plane gives a flat box.
void getTriangleBounds(const S_COLL_TRIANGLE& t, S_COLL_BOUNDS& out);
// Flat axes widened.
void getSegmentBounds(const S_COLL_SEGMENT& s, S_COLL_BOUNDS& out);

// Strictly inside the box grown by COLL_EPSILON on every side.
bool isInsideBounds(const S_COLL_BOUNDS& b, const CollVector& p);
// A box axis of half extent 0 accepts the asymmetric band (-2 COLL_EPSILON, COLL_EPSILON).
bool isInsideObb(const S_COLL_OBB& o, const CollVector& p);
// The surface counts as inside.
bool isInsideSphere(const S_COLL_SPHERE& s, const CollVector& p);
bool isInsideCylinder(const S_COLL_CYLINDER& c, const CollVector& p);
bool isInsideCapsule(const S_COLL_CAPSULE& c, const CollVector& p);
// Within COLL_EPSILON of the plane and inside the edges.
bool isOnTriangle(const S_COLL_TRIANGLE& t, const CollVector& p);
// Inside the three edges (on an edge line counts); the plane distance is not tested.
bool isInsideTriangleEdges(const S_COLL_TRIANGLE& t, const CollVector& p);

} // namespace vxgl
