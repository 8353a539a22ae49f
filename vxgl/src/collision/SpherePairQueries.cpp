// Sphere pair queries: the other shape answers containment of the sphere's centre and its closest
// point to it; the sphere's witness lies along the direction between them.
#include "vxgl/collision/SpherePairQueries.h"

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/ConvexHull.h"

namespace vxgl {

namespace {

// Answers closest point, penetration and overlap queries between a sphere and the other shapes,
// including a second sphere. A query first condenses the other shape into a SpherePartner taken at
// the sphere's centre, and a shared routine then does the radius arithmetic on that record without
// knowing the shape. Only triangle penetration works from the shape directly. Overloads that take
// the sphere first forward to the shape-first ones with the outputs exchanged, and for penetration
// they also flip the normal.
bool isSphereNearZero(const CollVector& d) {
    return isWithinAbs(d.x(), COLL_EPSILON) && isWithinAbs(d.y(), COLL_EPSILON) && isWithinAbs(d.z(), COLL_EPSILON);
}

// What the sphere queries ask of the other shape: does it contain the centre (the segment has no
// inside), its closest point to the centre, and its reference centre.
struct SpherePartner {
    // When this is set, the queries skip the radius comparison: overlap is certain and
    // sphereClosestPoints gives up.
    bool inside;
    CollVector closest;
    // Used only when closest nearly coincides with the sphere's centre and so gives no direction.
    CollVector reference;
};

// The overload is picked by shape type, and c is the centre of the querying sphere. A new shape
// needs an overload that fills all three fields, since the shared routines read them unchecked.
SpherePartner spherePartner(const S_COLL_BOUNDS& b, const CollVector& c) {
    SpherePartner p{isInsideBounds(b, c), {}, {}};
    closestPointOnBounds(b, p.closest, c);
    getBoundsCentre(p.reference, b);
    return p;
}
SpherePartner spherePartner(const S_COLL_OBB& o, const CollVector& c) {
    SpherePartner p{isInsideObb(o, c), {}, o.centre};
    closestPointOnObb(o, p.closest, c);
    return p;
}
SpherePartner spherePartner(const S_COLL_CAPSULE& s, const CollVector& c) {
    SpherePartner p{isInsideCapsule(s, c), {}, s.centre};
    closestPointOnCapsule(s, p.closest, c);
    return p;
}
SpherePartner spherePartner(const S_COLL_CYLINDER& s, const CollVector& c) {
    SpherePartner p{isInsideCylinder(s, c), {}, s.centre};
    closestPointOnCylinder(s, p.closest, c);
    return p;
}
SpherePartner spherePartner(const S_COLL_CONVEX_HULL& h, const CollVector& c) {
    SpherePartner p{h.containsPoint(c), {}, {}};
    h.getClosestPoint(p.closest, c);
    // The reference is the origin of the hull's transform, not an average of its vertices, so for
    // a hull modelled away from its origin the fallback direction leads to that origin.
    getMatrixTranslation(p.reference, h.transform);
    return p;
}
SpherePartner spherePartner(const S_COLL_SEGMENT& s, const CollVector& c) {
    // With inside fixed to false a segment is judged by distance alone, even when it runs straight
    // through the sphere's centre.
    SpherePartner p{false, {}, {}};
    closestPointOnSegment(s, p.closest, c);
    getSegmentMidpoint(p.reference, s);
    return p;
}
SpherePartner spherePartner(const S_COLL_SPHERE& s, const CollVector& c) {
    // The surface counts as inside: with radius 2 and a centre 2 away, 4 <= 4 holds.
    SpherePartner p{getDistanceSquared(c, s.centre) <= s.radius * s.radius, {}, s.centre};
    closestPointOnSphere(s, p.closest, c);
    return p;
}
SpherePartner spherePartner(const S_COLL_TRIANGLE& t, const CollVector& c) {
    // A triangle has no volume, so inside here means that the centre lies on the triangle itself.
    SpherePartner p{isOnTriangle(t, c), {}, {}};
    closestPointOnTriangle(t, p.closest, c);
    getTriangleCentroid(p.reference, t);
    return p;
}

// Returns true when the shapes are apart. There are two kinds of false: with the centre inside,
// neither point is written, while with the surface merely within the radius both are. Callers must
// not read the points after a false result unless they know which case applied.
bool sphereClosestPoints(CollVector& pointOnShape, CollVector& pointOnSphere, const SpherePartner& partner,
                         const S_COLL_SPHERE& s) {
    if (partner.inside)
        return false;
    const CollVector d = sub3(partner.closest, s.centre);
    pointOnShape = withW(partner.closest, 1.0f);
    if (!isSphereNearZero(d)) {
        // Dividing the radius by the length scales d to the radius in one step. For a centre at
        // the origin, radius 1 and closest point (3,0,0), the factor is 1/3 and the sphere's point
        // is (1,0,0).
        pointOnSphere = withW(addScaled4(s.centre, d, s.radius / length3(d)), 1.0f);
    } else {
        // A centre on the shape (a segment has no inside) with the reference centre there too has no
        // direction; the zero vector keeps the point at the centre instead of turning it into NaN.
        const CollVector e = normalize3(sub3(partner.reference, s.centre));
        pointOnSphere = withW(addScaled4(s.centre, e, s.radius), 1.0f);
    }
    // Exact touching is not apart: a distance of 3 and a radius of 3 compare 9 > 9 and return
    // false.
    return lengthSquared3(d) > s.radius * s.radius;
}

// Returns true on penetration and writes the outputs only then. Moving the sphere along the normal
// by the distance between the two points brings its surface to the shape's point. With the centre
// at the origin, radius 2 and an outside closest point at (1,0,0), the sphere's point is (2,0,0),
// the normal is (-1,0,0) and the depth is 1.
bool spherePenetration(CollVector& pointOnShape, CollVector& pointOnSphere, const SpherePartner& partner,
                       const S_COLL_SPHERE& s, CollVector* normal) {
    CollVector d = sub3(partner.closest, s.centre);
    // From inside, the sphere has to leave through the closest point, so the direction is reversed
    // and its far side becomes the witness. With the centre at the origin, radius 2 and closest
    // point (1,0,0), the sphere's point is (-2,0,0), the normal is (1,0,0) and the depth is 3.
    if (partner.inside)
        negate3(d);
    else if (lengthSquared3(d) >= s.radius * s.radius)
        return false;
    // A closest point at the centre gives no direction to normalise. The reference centre is tried
    // next, which pushes the sphere away from the middle of the shape; if that coincides too, a
    // fixed axis is used, and the reported normal is then (0,-1,0).
    if (isSphereNearZero(d)) {
        d = sub3(partner.reference, s.centre);
        if (isSphereNearZero(d))
            d = CollVector(0.0f, 1.0f, 0.0f, 0.0f);
    }
    const CollVector n = normalize3(d);
    pointOnShape = withW(partner.closest, 1.0f);
    pointOnSphere = withW(addScaled4(s.centre, n, s.radius), 1.0f);
    // The direction n leads from the sphere's centre to its witness point, so its negation is the
    // way the sphere must move.
    if (normal != nullptr)
        *normal = CollVector(-n.x(), -n.y(), -n.z(), 0.0f);
    return true;
}

bool sphereOverlap(const SpherePartner& partner, const S_COLL_SPHERE& s) {
    if (partner.inside)
        return true;
    // The strict comparison matches spherePenetration, where a distance equal to the radius is
    // also no contact.
    return s.radius * s.radius > getDistanceSquared(partner.closest, s.centre);
}

// Shape-first form for the shapes that follow the common rule. The spherePartner overloads sit in
// the unnamed namespace, where argument-dependent lookup does not find them, so a new one must be
// declared above this template.
template <class Shape>
bool spherePenetrationOf(CollVector& pointOnShape, CollVector& pointOnSphere, const Shape& shape,
                         const S_COLL_SPHERE& s, CollVector* normal) {
    return spherePenetration(pointOnShape, pointOnSphere, spherePartner(shape, s.centre), s, normal);
}

// Sphere-first form. It calls the public getPenetration instead of spherePenetration, so a shape
// with its own rule, such as the triangle, keeps that rule in both orders. The normal is flipped
// only after a hit, because a miss leaves it unwritten.
template <class Shape>
bool spherePenetrationReversed(CollVector& pointOnSphere, CollVector& pointOnShape, const S_COLL_SPHERE& s,
                               const Shape& shape, CollVector* normal) {
    if (!getPenetration(pointOnShape, pointOnSphere, shape, s, normal))
        return false;
    if (normal != nullptr)
        negate3(*normal);
    return true;
}

} // namespace

// Compares x, y and z separately and ignores w, so a point and a direction with equal coordinates
// count as equal. The tolerance applies per axis, so the distance between the two may exceed it.
bool isNearlyEqual(const CollVector& a, const CollVector& b, float tolerance) {
    return isWithin(b.x(), a.x(), tolerance) && isWithin(b.y(), a.y(), tolerance) &&
           isWithin(b.z(), a.z(), tolerance);
}

// Left squared so that callers can compare it with a squared radius without a square root; w plays
// no part.
float getDistanceSquared(const CollVector& a, const CollVector& b) {
    return lengthSquared3(sub3(a, b));
}

// --- Penetration and overlap of the shapes whose closest points live beside the point queries ---

bool getPenetration(CollVector& pointOnBounds, CollVector& pointOnSphere, const S_COLL_BOUNDS& bounds,
                    const S_COLL_SPHERE& sphere, CollVector* normal) {
    return spherePenetrationOf(pointOnBounds, pointOnSphere, bounds, sphere, normal);
}
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnBounds, const S_COLL_SPHERE& sphere,
                    const S_COLL_BOUNDS& bounds, CollVector* normal) {
    return spherePenetrationReversed(pointOnSphere, pointOnBounds, sphere, bounds, normal);
}
bool testOverlap(const S_COLL_BOUNDS& bounds, const S_COLL_SPHERE& sphere) {
    // The partner must be taken at the centre of the same sphere that is passed on, since the
    // record does not remember which point it was built for.
    return sphereOverlap(spherePartner(bounds, sphere.centre), sphere);
}
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_BOUNDS& bounds) {
    // Overlap has no direction, so exchanging the arguments is enough and nothing has to be
    // flipped.
    return testOverlap(bounds, sphere);
}

bool getPenetration(CollVector& pointOnObb, CollVector& pointOnSphere, const S_COLL_OBB& obb,
                    const S_COLL_SPHERE& sphere, CollVector* normal) {
    return spherePenetrationOf(pointOnObb, pointOnSphere, obb, sphere, normal);
}
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnObb, const S_COLL_SPHERE& sphere,
                    const S_COLL_OBB& obb, CollVector* normal) {
    return spherePenetrationReversed(pointOnSphere, pointOnObb, sphere, obb, normal);
}
bool testOverlap(const S_COLL_OBB& obb, const S_COLL_SPHERE& sphere) {
    return sphereOverlap(spherePartner(obb, sphere.centre), sphere);
}
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_OBB& obb) {
    return testOverlap(obb, sphere);
}

bool getPenetration(CollVector& pointOnCapsule, CollVector& pointOnSphere, const S_COLL_CAPSULE& capsule,
                    const S_COLL_SPHERE& sphere, CollVector* normal) {
    return spherePenetrationOf(pointOnCapsule, pointOnSphere, capsule, sphere, normal);
}
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnCapsule, const S_COLL_SPHERE& sphere,
                    const S_COLL_CAPSULE& capsule, CollVector* normal) {
    return spherePenetrationReversed(pointOnSphere, pointOnCapsule, sphere, capsule, normal);
}
bool testOverlap(const S_COLL_CAPSULE& capsule, const S_COLL_SPHERE& sphere) {
    return sphereOverlap(spherePartner(capsule, sphere.centre), sphere);
}
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_CAPSULE& capsule) {
    return testOverlap(capsule, sphere);
}

bool getPenetration(CollVector& pointOnCylinder, CollVector& pointOnSphere, const S_COLL_CYLINDER& cylinder,
                    const S_COLL_SPHERE& sphere, CollVector* normal) {
    return spherePenetrationOf(pointOnCylinder, pointOnSphere, cylinder, sphere, normal);
}
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnCylinder, const S_COLL_SPHERE& sphere,
                    const S_COLL_CYLINDER& cylinder, CollVector* normal) {
    return spherePenetrationReversed(pointOnSphere, pointOnCylinder, sphere, cylinder, normal);
}
bool testOverlap(const S_COLL_CYLINDER& cylinder, const S_COLL_SPHERE& sphere) {
    return sphereOverlap(spherePartner(cylinder, sphere.centre), sphere);
}
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_CYLINDER& cylinder) {
    return testOverlap(cylinder, sphere);
}

// --- Convex hull ---

bool getClosestPoints(CollVector& pointOnHull, CollVector& pointOnSphere, const S_COLL_CONVEX_HULL& hull,
                      const S_COLL_SPHERE& sphere) {
    return sphereClosestPoints(pointOnHull, pointOnSphere, spherePartner(hull, sphere.centre), sphere);
}
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnHull, const S_COLL_SPHERE& sphere,
                      const S_COLL_CONVEX_HULL& hull) {
    // The outputs change places together with the shapes, so each caller still receives its points
    // in the order of its own arguments.
    return getClosestPoints(pointOnHull, pointOnSphere, hull, sphere);
}
bool getPenetration(CollVector& pointOnHull, CollVector& pointOnSphere, const S_COLL_CONVEX_HULL& hull,
                    const S_COLL_SPHERE& sphere, CollVector* normal) {
    return spherePenetrationOf(pointOnHull, pointOnSphere, hull, sphere, normal);
}
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnHull, const S_COLL_SPHERE& sphere,
                    const S_COLL_CONVEX_HULL& hull, CollVector* normal) {
    return spherePenetrationReversed(pointOnSphere, pointOnHull, sphere, hull, normal);
}
bool testOverlap(const S_COLL_CONVEX_HULL& hull, const S_COLL_SPHERE& sphere) {
    return sphereOverlap(spherePartner(hull, sphere.centre), sphere);
}
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_CONVEX_HULL& hull) {
    return testOverlap(hull, sphere);
}

// --- Segment ---

bool getClosestPoints(CollVector& pointOnSegment, CollVector& pointOnSphere, const S_COLL_SEGMENT& segment,
                      const S_COLL_SPHERE& sphere) {
    // A segment is never reported as containing the centre, so this query writes both points even
    // when it returns false.
    return sphereClosestPoints(pointOnSegment, pointOnSphere, spherePartner(segment, sphere.centre), sphere);
}
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnSegment, const S_COLL_SPHERE& sphere,
                      const S_COLL_SEGMENT& segment) {
    return getClosestPoints(pointOnSegment, pointOnSphere, segment, sphere);
}
bool getPenetration(CollVector& pointOnSegment, CollVector& pointOnSphere, const S_COLL_SEGMENT& segment,
                    const S_COLL_SPHERE& sphere, CollVector* normal) {
    return spherePenetrationOf(pointOnSegment, pointOnSphere, segment, sphere, normal);
}
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnSegment, const S_COLL_SPHERE& sphere,
                    const S_COLL_SEGMENT& segment, CollVector* normal) {
    return spherePenetrationReversed(pointOnSphere, pointOnSegment, sphere, segment, normal);
}
bool testOverlap(const S_COLL_SEGMENT& segment, const S_COLL_SPHERE& sphere) {
    return sphereOverlap(spherePartner(segment, sphere.centre), sphere);
}
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_SEGMENT& segment) {
    return testOverlap(segment, sphere);
}

// --- Triangle ---

bool getClosestPoints(CollVector& pointOnTriangle, CollVector& pointOnSphere, const S_COLL_TRIANGLE& triangle,
                      const S_COLL_SPHERE& sphere) {
    // A centre lying on the triangle returns false before either point is written.
    return sphereClosestPoints(pointOnTriangle, pointOnSphere, spherePartner(triangle, sphere.centre), sphere);
}
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnTriangle, const S_COLL_SPHERE& sphere,
                      const S_COLL_TRIANGLE& triangle) {
    return getClosestPoints(pointOnTriangle, pointOnSphere, triangle, sphere);
}
// The triangle has its own rule: the plane distance rejects first, and a centre on the triangle
// pushes along minus the plane normal.
bool getPenetration(CollVector& pointOnTriangle, CollVector& pointOnSphere, const S_COLL_TRIANGLE& triangle,
                    const S_COLL_SPHERE& sphere, CollVector* normal) {
    const float r2 = sphere.radius * sphere.radius;
    const float s = planeDistance(triangle.plane, sphere.centre);
    // No point of the triangle is nearer than its plane, so this rejects without a closest point
    // search: radius 1 and plane distance 2 give 4 > 1. Squaring treats both sides of the plane
    // alike, and the test relies on a plane normal of unit length.
    if (s * s > r2)
        return false;
    CollVector closest;
    closestPointOnTriangle(triangle, closest, sphere.centre);
    const CollVector d = sub3(closest, sphere.centre);
    // Written as a negated less-than so that a NaN distance is rejected as well, along with exact
    // touching.
    if (!(lengthSquared3(d) < r2))
        return false;
    // With a plane normal of (0,1,0) and radius 2, a centre on the triangle gives n = (0,-1,0).
    // The sphere's point is then 2 below the centre and the reported normal is (0,1,0), so the
    // sphere leaves on the side the plane faces.
    const CollVector n = isSphereNearZero(d) ? CollVector(-triangle.plane.a, -triangle.plane.b, -triangle.plane.c, 0.0f)
                                             : normalize3(d);
    pointOnTriangle = withW(closest, 1.0f);
    pointOnSphere = withW(addScaled4(sphere.centre, n, sphere.radius), 1.0f);
    if (normal != nullptr)
        *normal = CollVector(-n.x(), -n.y(), -n.z(), 0.0f);
    return true;
}
bool getPenetration(CollVector& pointOnSphere, CollVector& pointOnTriangle, const S_COLL_SPHERE& sphere,
                    const S_COLL_TRIANGLE& triangle, CollVector* normal) {
    return spherePenetrationReversed(pointOnSphere, pointOnTriangle, sphere, triangle, normal);
}
bool testOverlap(const S_COLL_TRIANGLE& triangle, const S_COLL_SPHERE& sphere) {
    // Overlap takes the common route and not the plane test of getPenetration, so a change to the
    // contact rule of one has to be carried over to the other.
    return sphereOverlap(spherePartner(triangle, sphere.centre), sphere);
}
bool testOverlap(const S_COLL_SPHERE& sphere, const S_COLL_TRIANGLE& triangle) {
    return testOverlap(triangle, sphere);
}

// --- Sphere ---

bool getClosestPoints(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_SPHERE& a, const S_COLL_SPHERE& b) {
    // Sphere a plays the other shape and b the querying sphere. Only b's centre is checked for
    // containment; if b swallows the centre of a instead, the radius comparison still finds it.
    // With a of radius 1 and b of radius 5 whose centres are 3 apart, the gap from b's centre to a
    // is 2, and 4 is not above 25.
    return sphereClosestPoints(pointOnA, pointOnB, spherePartner(a, b.centre), b);
}
bool getPenetration(CollVector& pointOnA, CollVector& pointOnB, const S_COLL_SPHERE& a, const S_COLL_SPHERE& b,
                    CollVector* normal) {
    // The normal points from a towards b, the way b has to move. Exchanging the spheres therefore
    // reverses it for separate centres outside each other.
    return spherePenetration(pointOnA, pointOnB, spherePartner(a, b.centre), b, normal);
}
bool testOverlap(const S_COLL_SPHERE& a, const S_COLL_SPHERE& b) {
    return sphereOverlap(spherePartner(a, b.centre), b);
}

} // namespace vxgl
