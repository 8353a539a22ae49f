// Distance queries against rays: the parameters of the closest points of two rays or of a segment
// and a ray, and the point of a segment, triangle, sphere, capsule, cylinder, oriented box or bounds
// record closest to a ray with the ray parameter of the nearest ray point (never negative).
#pragma once

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

void closestRayRayParameters(float& s, float& t, const S_COLL_RAY& ray1, const S_COLL_RAY& ray2);
// s runs from 0 to 1 along the segment.
void closestSegmentRayParameters(float& s, float& t, const S_COLL_SEGMENT& segment, const S_COLL_RAY& ray);
void closestPointOnSegmentToRay(CollVector& point, float& t, const S_COLL_SEGMENT& segment, const S_COLL_RAY& ray);
void closestPointOnTriangleToRay(CollVector& point, float& t, const S_COLL_TRIANGLE& triangle, const S_COLL_RAY& ray);
void closestPointOnSphereToRay(CollVector& point, float& t, const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray);
void closestPointOnCapsuleToRay(CollVector& point, float& t, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray);
void closestPointOnCylinderToRay(CollVector& point, float& t, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray);
// A ray through the box still answers a surface point beside the ray.
void closestPointOnObbToRay(CollVector& point, float& t, const S_COLL_OBB& box, const S_COLL_RAY& ray);
void closestPointOnBoundsToRay(CollVector& point, float& t, const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray);
// True when the closest points agree within COLL_EPSILON on x, y and z.
bool segmentMeetsRay(const S_COLL_SEGMENT& segment, const S_COLL_RAY& ray);
// As segmentMeetsRay; on true the segment point (w = 1) and the normalised cross product of the two
// closest points.
bool segmentMeetsRayAt(CollVector& point, CollVector& normal, const S_COLL_SEGMENT& segment, const S_COLL_RAY& ray);

} // namespace vxgl
