// The geometric ray routines beneath the per-kind ray queries: spheres, planes, capsules and
// cylinders (with the resolution of their end caps), triangles, and slab tests against axis-aligned
// and oriented boxes. Rays have unit directions; a parameter t is the distance along the direction
// and only t >= 0 lies ahead. w components are carried through the arithmetic where stated.
#pragma once

#include <cstdint>

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// Result of the sphere, capsule and cylinder routines.
struct S_COLL_RAY_HIT {
    CollVector point;
    // x, y, z unit; w the plane offset where set.
    CollVector normal;
    // Set by the side test when the ray origin lies inside the shape's core cylinder.
    uint8_t startsInside;
};

struct S_COLL_SLAB_HIT {
    float t;
    CollVector normal;
};

// Working record of a facing-filtered triangle test.
struct S_COLL_RAY_TRIANGLE_QUERY {
    CollVector hitPoint;
    CollVector hitNormal;
    S_COLL_RAY ray;
    uint8_t facing;
};

// --- Spheres and planes ---

// From outside the entry point, from inside the exit point; the normal points out of the sphere.
bool hitSphere(S_COLL_RAY_HIT& hit, const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray);
bool touchesSphere(const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray);
// The last step of hitSphere: along = direction * (direction . (centre - origin)), c = the squared
// distance of the centre from the ray line minus radius^2.
void sphereHitPoint(S_COLL_RAY_HIT& hit, float c, const CollVector& along, const S_COLL_SPHERE& sphere,
                    const S_COLL_RAY& ray);
// A ray starting on the plane (within COLL_EPSILON) hits at its origin; one parallel to it misses.
bool hitPlane(CollVector& point, CollVector& normal, const S_COLL_PLANE& plane, const S_COLL_RAY& ray);
bool rayTestPlane(const S_COLL_PLANE& plane, const S_COLL_RAY& ray);
bool rayCrossesSixPlanes(const S_COLL_PLANE planes[6], const S_COLL_RAY& ray);
// On a miss, the origin projected onto the plane and distance 0; w = 1 either way.
bool hitPlaneOrProject(CollVector& point, float& distance, const S_COLL_PLANE& plane, const S_COLL_RAY& ray);

// --- Capsules and cylinders ---

bool hitCapsule(S_COLL_RAY_HIT& hit, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray);
bool hitCylinder(S_COLL_RAY_HIT& hit, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray);
// The scratch record only receives startsInside.
bool touchesCapsule(S_COLL_RAY_HIT& scratch, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray);
bool touchesCylinder(S_COLL_RAY_HIT& scratch, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray);
bool touchesCapsuleEnds(const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray);
// End-cap resolution from the two roots of the infinite side surface; axial positions already
// clamped to [0, length]. Both answer true.
bool resolveCapsuleHit(S_COLL_RAY_HIT& hit, float t1, float t2, float g1, float g2, const S_COLL_CAPSULE& capsule,
                       const S_COLL_RAY& ray, float length, const CollVector& base, float originAxial,
                       float dirAxial);
bool resolveCylinderHit(S_COLL_RAY_HIT& hit, float t1, float t2, float g1, float g2, const S_COLL_CYLINDER& cylinder,
                        const S_COLL_RAY& ray, float length, const CollVector& base, float originAxial,
                        float dirAxial);
bool hitCapsuleEnd(S_COLL_RAY_HIT& hit, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray, float axial);
bool hitCapsuleAlongAxis(S_COLL_RAY_HIT& hit, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray, float originAxial);
bool hitCylinderAlongAxis(S_COLL_RAY_HIT& hit, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray,
                          float originAxial);
// The axis when axial is not 0, else minus the axis (four components).
void capNormal(S_COLL_RAY_HIT& hit, const S_COLL_CYLINDER& shape, float axial);

// --- Triangles ---

// Both faces are hit; an edge and t = 0 count. point.w = origin.w + direction.w * t.
bool hitTriangle(CollVector& point, const S_COLL_TRIANGLE& triangle, const S_COLL_RAY& ray);
// hitTriangle on three corners (only their x, y, z are read), also handing out the parameter t of
// the hit. The mesh walks call it on corners read in place; both give the same bits.
inline bool hitTriangleCorners(CollVector& point, float& t, const CollVector& p, const CollVector& c1,
                               const CollVector& c2, const S_COLL_RAY& ray) {
    const CollVector e1 = sub3(c1, p);
    const CollVector e2 = sub3(c2, p);
    const CollVector N = cross(e1, e2);
    const float den = -dot3(N, ray.direction);
    if (isWithinAbs(den, COLL_FINE_EPSILON))
        return false;
    const CollVector s = sub3(ray.origin, p);
    t = dot3(N, s) / den;
    if (!(t >= 0.0f))
        return false;
    const CollVector k = cross(s, ray.direction);
    const float u = dot3(k, e2) / den;
    if (u < 0.0f)
        return false;
    const float v = -dot3(k, e1) / den;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    point = CollVector(ray.origin.x() + ray.direction.x() * t, ray.origin.y() + ray.direction.y() * t,
                       ray.origin.z() + ray.direction.z() * t, ray.origin.w() + ray.direction.w() * t);
    return true;
}
// hitTriangle with w = 1 and, on a hit, the plane normal (w = 0).
bool rayCastTriangle(CollVector& point, CollVector& normal, const S_COLL_TRIANGLE& triangle, const S_COLL_RAY& ray);
// True when the triangle faces the wrong way for the query's facing flag or is missed.
bool rejectsRayTriangle(S_COLL_RAY_TRIANGLE_QUERY& query, const S_COLL_TRIANGLE& triangle);
bool isParallelUnit(const CollVector& a, const CollVector& b, float tolerance);

// --- Boxes ---

// From outside the entry face, from inside the exit face.
bool hitBoundsSlabs(S_COLL_SLAB_HIT& out, const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray);
// Whether hitBoundsSlabs would answer true, without working out where the ray enters.
bool crossesBoundsSlabs(const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray);
bool hitObbSlabs(S_COLL_SLAB_HIT& out, const S_COLL_OBB& obb, const S_COLL_RAY& ray);

} // namespace vxgl
