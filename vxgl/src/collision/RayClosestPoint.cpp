// Closest points between rays, segments and shapes.
#include "vxgl/collision/RayClosestPoint.h"

#include <cmath>

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/RayRoutines.h"

namespace vxgl {

namespace {

bool isNearZero3(const CollVector& v, float tolerance) {
    return isWithinAbs(v.x(), tolerance) && isWithinAbs(v.y(), tolerance) && isWithinAbs(v.z(), tolerance);
}

// Strict comparisons: a component exactly at the tolerance fails, and so does a NaN.
bool isStrictlyNearZero3(const CollVector& v, float tolerance) {
    auto inside = [tolerance](float a) { return -tolerance < a && a < tolerance; };
    return inside(v.x()) && inside(v.y()) && inside(v.z());
}

// The result is a length and so never negative, which the clamping steps below rely on when they
// recompute the other parameter.
float distanceAlongRay(const S_COLL_RAY& ray, const CollVector& p) {
    CollVector q;
    closestPointOnRay(ray, q, p);
    return length3(sub3(q, ray.origin));
}

CollVector segmentPointAt(const S_COLL_SEGMENT& segment, float s) {
    CollVector p;
    lerpSegment(p, segment, s);
    return withW(p, 1.0f);
}

} // namespace

// Solves for the distances s along ray1 and t along ray2 where the two come closest, then keeps
// both from going negative. Directions must be unit length for the results to be distances.
void closestRayRayParameters(float& s, float& t, const S_COLL_RAY& ray1, const S_COLL_RAY& ray2) {
    const CollVector& d1 = ray1.direction;
    const CollVector& d2 = ray2.direction;
    const CollVector w = sub3(ray2.origin, ray1.origin);
    const CollVector n = cross(d1, d2);
    if (isNearZero3(n, COLL_EPSILON)) {
        s = dot3(w, d1);
        t = 0.0f;
        // For parallel rays facing the same way, a negative s means ray2 starts behind ray1, so
        // ray1's origin is paired with a point further along ray2. With both directions (1,0,0)
        // and w = (-3,0,0), s = -3 becomes s = 0, t = 3.
        if (dot3(d1, d2) > 0.0f) {
            if (s < 0.0f) {
                t = -s;
                s = 0.0f;
            }
        } else if (s < 0.0f) {
            s = 0.0f;
        }
        return;
    }
    const float nn = lengthSquared3(n);
    s = dot3(cross(w, d2), n) / nn;
    t = dot3(cross(w, d1), n) / nn;
    // When both are negative the lower one is clamped. The other must then be found again, because
    // it was solved for a point no longer used.
    if (s < 0.0f && s < t) {
        s = 0.0f;
        t = distanceAlongRay(ray2, ray1.origin);
    } else if (t < 0.0f) {
        t = 0.0f;
        s = distanceAlongRay(ray1, ray2.origin);
    }
}

// Gives s as a fraction of the segment, 0 to 1, but t as a distance along the ray. The segment's
// length must be above zero, since it is a divisor.
void closestSegmentRayParameters(float& s, float& t, const S_COLL_SEGMENT& segment, const S_COLL_RAY& ray) {
    const CollVector along = sub3(segment.end, segment.start);
    const float length = length3(along);
    const S_COLL_RAY ray1{segment.start, scale3(along, 1.0f / length)};
    closestRayRayParameters(s, t, ray1, ray);
    s /= length;
    // The ray solver assigns an exact 0 when it clamps, so equality works here. At either end t is
    // measured again from that endpoint: length 4 and s = 6 give 1.5, which becomes 1, and t comes
    // from segment.end.
    if (s == 0.0f || s > 1.0f) {
        if (s > 1.0f)
            s = 1.0f;
        t = distanceAlongRay(ray, s == 0.0f ? segment.start : segment.end);
    }
}

void closestPointOnSegmentToRay(CollVector& point, float& t, const S_COLL_SEGMENT& segment, const S_COLL_RAY& ray) {
    float s;
    closestSegmentRayParameters(s, t, segment, ray);
    point = segmentPointAt(segment, s);
}

// If the ray misses the plane, p is the origin's projection and d is 0, so the face test also
// covers a ray that is parallel or leaving. Outside the face, the nearest of the three edges
// decides.
void closestPointOnTriangleToRay(CollVector& point, float& t, const S_COLL_TRIANGLE& triangle, const S_COLL_RAY& ray) {
    CollVector p;
    float d;
    hitPlaneOrProject(p, d, triangle.plane, ray);
    if (isOnTriangle(triangle, p)) {
        point = p;
        t = d;
        return;
    }
    CollVector q[3];
    float tt[3], e[3];
    for (int i = 0; i < 3; ++i) {
        const S_COLL_SEGMENT edge{triangle.vertex[i], triangle.vertex[(i + 1) % 3]};
        float s;
        closestSegmentRayParameters(s, tt[i], edge, ray);
        q[i] = segmentPointAt(edge, s);
        CollVector onRay;
        getRayPoint(onRay, ray, tt[i]);
        e[i] = lengthSquared3(sub3(q[i], onRay));
    }
    // Edge 2 wins ties: squared gaps 4, 1, 1 select it over edge 1.
    int best = e[1] < e[0] ? 1 : 0;
    if (e[2] <= e[best])
        best = 2;
    point = q[best];
    t = tt[best];
}

void closestPointOnSphereToRay(CollVector& point, float& t, const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray) {
    CollVector q;
    closestPointOnRay(ray, q, sphere.centre);
    t = length3(sub3(q, ray.origin));
    closestPointOnSphere(sphere, point, q);
    point.w() = 1.0f;
}

// The closest approach is worked out on the core segment alone; the surface point is then taken
// from the ray point at t, and onCore is dropped.
void closestPointOnCapsuleToRay(CollVector& point, float& t, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray) {
    S_COLL_SEGMENT core;
    getCoreSegment(capsule, core);
    CollVector onCore;
    closestPointOnSegmentToRay(onCore, t, core, ray);
    CollVector onRay;
    getRayPoint(onRay, ray, t);
    closestPointOnCapsule(capsule, point, onRay);
    point.w() = 1.0f;
}

void closestPointOnCylinderToRay(CollVector& point, float& t, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray) {
    S_COLL_SEGMENT core;
    getCoreSegment(cylinder, core);
    CollVector onCore;
    closestPointOnSegmentToRay(onCore, t, core, ray);
    CollVector onRay;
    getRayPoint(onRay, ray, t);
    closestPointOnCylinder(cylinder, point, onRay);
    point.w() = 1.0f;
}

// Finds an outward direction v from box to ray, then searches only the box face that looks along
// v. A ray that meets the box is first moved clear of it, so that the search has a gap to measure.
void closestPointOnObbToRay(CollVector& point, float& t, const S_COLL_OBB& box, const S_COLL_RAY& ray) {
    S_COLL_RAY copy = ray;
    const bool inside = isInsideObb(box, ray.origin);
    S_COLL_SLAB_HIT slab;
    const bool meets = inside || hitObbSlabs(slab, box, ray);
    // The box's full diagonal, so a shift this long clears the box: half extents (1,2,2) give 2 *
    // 3 = 6.
    const float reach = 2.0f * length3(box.halfExtents);
    if (inside)
        copy.origin = addScaled4(ray.origin, ray.direction, -reach);
    CollVector P, Q;
    if (meets) {
        closestPointOnObb(box, P, copy.origin);
        closestPointOnRay(copy, Q, P);
    } else {
        closestPointOnRay(copy, Q, box.centre);
        closestPointOnObb(box, P, Q);
    }
    CollVector v = sub3(Q, P);
    // P and Q coincide where the ray touches the box, which leaves no direction between them, so
    // the offset from the centre is used.
    if (isStrictlyNearZero3(v, COLL_EPSILON)) {
        const CollVector u = sub3(Q, box.centre);
        const float alignment = std::fabs(dot3(ray.direction, scale3(u, -1.0f / length3(u))));
        if (COLL_UNIT_LOW <= alignment && alignment <= COLL_UNIT_HIGH) {
            // The ray runs through the centre: step out across the box's thinnest axis.
            v = box.halfExtents.y() < box.halfExtents.x() ? box.axisY : box.axisX;
            const float kept = box.halfExtents.y() < box.halfExtents.x() ? box.halfExtents.y() : box.halfExtents.x();
            // A tie with z picks axisZ. Half extents (3,1,2) keep axisY, since 1 < 2; (3,2,1)
            // change to axisZ.
            if (!(kept < box.halfExtents.z()))
                v = box.axisZ;
        } else {
            v = u;
        }
    }
    v = normalize3(v);
    if (meets)
        copy.origin = add3(copy.origin, scale3(v, reach), copy.origin.w());
    S_COLL_POINT_SET face;
    getObbSupportFace(box, face, v);
    S_COLL_TRIANGLE triangles[2];
    // The quad is cut along the diagonal between points 0 and 2, so its corners must come in
    // perimeter order.
    initTriangle(triangles[0], face.points[0], face.points[1], face.points[2]);
    initTriangle(triangles[1], face.points[2], face.points[3], face.points[0]);
    CollVector points[2];
    float ts[2], e[2];
    for (int i = 0; i < 2; ++i) {
        closestPointOnTriangleToRay(points[i], ts[i], triangles[i], copy);
        CollVector onRay;
        getRayPoint(onRay, copy, ts[i]);
        e[i] = lengthSquared3(sub3(onRay, points[i]));
    }
    const int best = e[1] <= e[0] ? 1 : 0;
    point = points[best];
    t = ts[best];
    // The distances in ts belong to the moved ray, so t is taken again by projecting the point on
    // the original one.
    if (meets)
        t = dot3(sub3(point, ray.origin), ray.direction);
    if (t < 0.0f)
        t = 0.0f;
}

void closestPointOnBoundsToRay(CollVector& point, float& t, const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray) {
    S_COLL_OBB box;
    boundsToObb(bounds, box);
    closestPointOnObbToRay(point, t, box, ray);
}

namespace {

bool meetAt(CollVector& onSegment, CollVector& onRay, const S_COLL_SEGMENT& segment, const S_COLL_RAY& ray) {
    float s, t;
    closestSegmentRayParameters(s, t, segment, ray);
    onSegment = segmentPointAt(segment, s);
    getRayPoint(onRay, ray, t);
    return isNearZero3(sub3(onSegment, onRay), COLL_EPSILON);
}

} // namespace

bool segmentMeetsRay(const S_COLL_SEGMENT& segment, const S_COLL_RAY& ray) {
    CollVector a, b;
    return meetAt(a, b, segment, ray);
}

bool segmentMeetsRayAt(CollVector& point, CollVector& normal, const S_COLL_SEGMENT& segment, const S_COLL_RAY& ray) {
    CollVector a, b;
    if (!meetAt(a, b, segment, ray))
        return false;
    point = a;
    normal = normalize3(cross(a, b));
    return true;
}

} // namespace vxgl
