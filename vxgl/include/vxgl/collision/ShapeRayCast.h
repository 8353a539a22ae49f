// The ray query of each primitive shape kind, as the ray row of the collision objects' operation
// table calls them, with their boolean twins: where a ray first meets the shape (point with w = 1)
// and the surface normal there. Meshes, hulls and height fields have their own files; triangles are
// rayCastTriangle of the ray routines.
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// The entry face (the exit face when the origin is inside).
bool rayCastObb(CollVector& point, CollVector& normal, const S_COLL_OBB& box, const S_COLL_RAY& ray);
bool rayCastSphere(CollVector& point, CollVector& normal, const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray);
bool rayCastCylinder(CollVector& point, CollVector& normal, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray);
bool rayCastCapsule(CollVector& point, CollVector& normal, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray);
bool rayCastAabb(CollVector& point, CollVector& normal, const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray);

bool rayTestObb(const S_COLL_OBB& box, const S_COLL_RAY& ray);
bool rayTestSphere(const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray);
bool rayTestCylinder(const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray);
bool rayTestCapsule(const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray);
bool rayTestTriangle(const S_COLL_TRIANGLE& triangle, const S_COLL_RAY& ray);
bool rayTestAabb(const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray);

} // namespace vxgl
