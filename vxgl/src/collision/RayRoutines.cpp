// Ray routines against spheres, planes, capsules, cylinders, triangles and boxes.
#include "vxgl/collision/RayRoutines.h"

#include <cfloat>
#include <cmath>

namespace vxgl {

namespace {

// Set-up shared by the capsule and cylinder routines: the ray against the infinite side surface.
struct SideRoots {
    // Centre of the lower end. Axial values are measured from here along the axis, so the finite
    // side spans 0 to length.
    CollVector base;
    float length;
    float originAxial;
    float dirAxial;
    // Distance of the ray origin from the axis line, whatever its axial position.
    float dist;
    bool hasRoots;
    // Ray distances of the two crossings with the infinite side, s1 the nearer. They hold 0 when
    // hasRoots is false, so test that flag first.
    float s1, s2;
    // Axial positions of the same two crossings, not yet clamped to the finite part.
    float g1, g2;

    // Solves a*s*s + b*s + c = 0 for the ray against the infinite side. The axis and the ray
    // direction must be unit length for a to hold.
    SideRoots(const S_COLL_CYLINDER& shape, const S_COLL_RAY& ray) {
        base = sub3(shape.centre, scale3(shape.axis, shape.halfHeight), shape.centre.w());
        length = 2.0f * shape.halfHeight;
        originAxial = dot3(sub3(ray.origin, base), shape.axis);
        const CollVector offset = sub3(ray.origin, add3(base, scale3(shape.axis, originAxial)));
        dist = length3(offset);
        dirAxial = dot3(ray.direction, shape.axis);
        // dist = 0 gives NaN here, which fails the root tests below: the along-axis paths take over.
        const float radial = dot3(scale3(offset, 1.0f / dist), ray.direction);
        // The radial terms cancel, leaving 1 - dirAxial * dirAxial: it falls to 0 as the ray lines
        // up with the axis, where there are no usable crossings.
        const float a = 1.0f - (dirAxial * dirAxial + radial * radial) + radial * radial;
        const float b = 2.0f * dist * radial;
        const float c = dist * dist - shape.radius * shape.radius;
        const float disc = b * b - 4.0f * a * c;
        hasRoots = !isWithinAbs(a, COLL_EPSILON) && disc >= 0.0f;
        s1 = s2 = g1 = g2 = 0.0f;
        if (hasRoots) {
            const float root = std::sqrt(disc);
            // With radius 1, an origin 3 from the axis and a ray straight at it, a = 1, b = -6, c
            // = 8 and root = 2, so s1 = 2 is the entry and s2 = 4 the exit.
            s1 = (b + root) * (-0.5f / a);
            s2 = (b - root) * (-0.5f / a);
            g1 = s1 * dirAxial + originAxial;
            g2 = s2 * dirAxial + originAxial;
        }
    }

    bool missesFinitePart() const {
        // A miss needs both crossings past the same end. With length 4, positions 5 and 6 miss,
        // while -1 and 5 lie past opposite ends, so the ray runs through the whole finite part.
        return (g1 > length + COLL_FINE_EPSILON && g2 > length + COLL_FINE_EPSILON) ||
               (g1 < -COLL_FINE_EPSILON && g2 < -COLL_FINE_EPSILON);
    }
    bool bothBehind() const { return s1 < -COLL_FINE_EPSILON && s2 < -COLL_FINE_EPSILON; }
    float clamp(float g) const {
        // Written as a negated test so that NaN also becomes 0. The exact 0 and length returned
        // here are what the resolve routines compare against to recognise an end.
        if (!(g >= 0.0f))
            return 0.0f;
        return g >= length ? length : g;
    }
    void markInside(S_COLL_RAY_HIT& hit, float radius) const {
        // Always written, also when the query later fails. Only the span between the two ends
        // counts, so an origin in a capsule's rounded end beyond that span is not marked.
        hit.startsInside = 0;
        if (dist <= radius + COLL_FINE_EPSILON && originAxial > -COLL_FINE_EPSILON)
            hit.startsInside = originAxial < length + COLL_FINE_EPSILON ? 1 : 0;
    }
};

// Steps 1 and 2 of the end-cap resolution: the root chosen, as (t, axial).
void chooseRoot(float& t, float& g, float t1, float t2, float g1, float g2, float originAxial, float dirAxial) {
    // Clamping moved g off the side crossing, so t is recomputed as the distance at which the ray
    // reaches that axial position. From originAxial 6 with dirAxial -0.5, a g1 clamped to 4 gives
    // t1 = (4 - 6) / -0.5 = 4. A ray square to the axis keeps its side roots, as the division
    // would blow up.
    if (std::fabs(dirAxial) > COLL_EPSILON) {
        t1 = (g1 - originAxial) / dirAxial;
        t2 = (g2 - originAxial) / dirAxial;
    }
    // Takes the nearer root that is not behind the origin. From inside, t1 is behind, so t2, the
    // exit, is used.
    if (t2 > -COLL_FINE_EPSILON && (t1 < -COLL_FINE_EPSILON || t2 <= t1)) {
        t = t2;
        g = g2;
    } else {
        t = t1;
        g = g1;
    }
}

} // namespace

// --- Spheres and planes ---

void sphereHitPoint(S_COLL_RAY_HIT& hit, float c, const CollVector& along, const S_COLL_SPHERE& sphere,
                    const S_COLL_RAY& ray) {
    // Expects c <= 0, the squared distance from centre to ray line less the squared radius; the
    // root of -c is then half the chord. An origin outside steps back to the entry, one inside or
    // on the surface steps forward to the exit. With the centre 5 straight ahead and radius 3, c =
    // -9 and the hit lies at 5 - 3 = 2.
    const float originDistSq = lengthSquared3(sub3(ray.origin, sphere.centre));
    float x = std::sqrt(-c);
    if (!(sphere.radius * sphere.radius >= originDistSq))
        x = -x;
    hit.point = addScaled4(add4(ray.origin, along), ray.direction, x);
    const CollVector n = sub4(hit.point, sphere.centre);
    hit.normal = withW(normalize3(n), n.w());
}

// Leaves hit untouched on a miss and never writes startsInside, so callers that need that flag
// must set it themselves.
bool hitSphere(S_COLL_RAY_HIT& hit, const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray) {
    const CollVector toCentre = sub4(sphere.centre, ray.origin);
    const float h = dot3(ray.direction, toCentre);
    const float r2 = sphere.radius * sphere.radius;
    // A centre behind the origin rules out a hit only when the origin is outside; from inside, the
    // ray still has an exit ahead.
    if (h < -COLL_FINE_EPSILON && lengthSquared3(toCentre) > r2)
        return false;
    const CollVector along = scale4(ray.direction, h);
    const float c = lengthSquared3(sub3(along, toCentre)) - r2;
    if (c > 0.0f)
        return false;
    sphereHitPoint(hit, c, along, sphere, ray);
    return true;
}

bool touchesSphere(const S_COLL_SPHERE& sphere, const S_COLL_RAY& ray) {
    const CollVector toCentre = sub3(sphere.centre, ray.origin);
    const float r2 = sphere.radius * sphere.radius;
    // The inside case comes first because the next test would turn down an origin that has already
    // passed the centre.
    if (lengthSquared3(toCentre) <= r2)
        return true;
    const float h = dot3(ray.direction, toCentre);
    if (h < -COLL_FINE_EPSILON)
        return false;
    return lengthSquared3(sub3(scale3(ray.direction, h), toCentre)) <= r2;
}

bool hitPlane(CollVector& point, CollVector& normal, const S_COLL_PLANE& plane, const S_COLL_RAY& ray) {
    const float h = planeDistance(plane, ray.origin);
    // An origin on the plane is a hit at the origin itself, even for a ray that runs parallel to
    // it.
    if (isWithinAbs(h, COLL_EPSILON)) {
        point = withW(ray.origin, 1.0f);
        normal = planeNormal(plane);
        return true;
    }
    const float g = plane.a * ray.direction.x() + plane.b * ray.direction.y() + plane.c * ray.direction.z() +
                    plane.d * ray.direction.w();
    // g is the change of h per unit of travel. Equal signs mean the ray is moving away, on either
    // side of the plane.
    if (isWithinAbs(g, COLL_EPSILON) || g * h >= 0.0f)
        return false;
    // For h = 3 and g = -0.5 the plane is 6 along the ray. The normal returned is the plane's own
    // and is not turned towards the ray.
    const float t = std::fabs(h / g);
    point = withW(add3(ray.origin, scale3(ray.direction, t)), 1.0f);
    normal = planeNormal(plane);
    return true;
}

bool rayTestPlane(const S_COLL_PLANE& plane, const S_COLL_RAY& ray) {
    CollVector point, normal;
    return hitPlane(point, normal, plane, ray);
}

// Each plane is tested by itself; where the hit points lie relative to the other planes is not
// looked at.
bool rayCrossesSixPlanes(const S_COLL_PLANE planes[6], const S_COLL_RAY& ray) {
    for (int i = 0; i < 6; ++i)
        if (!rayTestPlane(planes[i], ray))
            return false;
    return true;
}

// Always fills point and distance. The return value tells a true crossing from the fallback, which
// is the origin dropped straight onto the plane at distance 0.
bool hitPlaneOrProject(CollVector& point, float& distance, const S_COLL_PLANE& plane, const S_COLL_RAY& ray) {
    CollVector normal;
    if (hitPlane(point, normal, plane, ray)) {
        distance = length3(sub3(point, ray.origin));
        point.w() = 1.0f;
        return true;
    }
    const float s = planeDistance(plane, ray.origin);
    point = withW(sub3(ray.origin, scale3(planeNormal(plane), s)), 1.0f);
    distance = 0.0f;
    return false;
}

// --- Capsules and cylinders ---

void capNormal(S_COLL_RAY_HIT& hit, const S_COLL_CYLINDER& shape, float axial) {
    // Depends on axial being exactly 0 for the lower end, as the clamp leaves it; any other value
    // selects the upper end.
    hit.normal = axial != 0.0f ? shape.axis : CollVector(-shape.axis.x(), -shape.axis.y(), -shape.axis.z(), -shape.axis.w());
}

// Reads hit.startsInside, so markInside must have run on the same hit beforehand.
bool hitCapsuleEnd(S_COLL_RAY_HIT& hit, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray, float axial) {
    S_COLL_SPHERE end;
    getCapDisc(capsule, end, axial != 0.0f);
    S_COLL_RAY probe = ray;
    if (hit.startsInside != 0) {
        // From inside, the exit through the end sphere is found from a point beyond the capsule.
        probe.origin = addScaled4(ray.origin, ray.direction, 2.0f * capsule.halfHeight + 2.0f * capsule.radius);
        // Seen from the far side and reversed, the exit point becomes an entry, which is the root
        // hitSphere gives for an outside origin. With halfHeight 2 and radius 1 the probe starts 6
        // further along.
        probe.direction = CollVector(-ray.direction.x(), -ray.direction.y(), -ray.direction.z(), -ray.direction.w());
    }
    S_COLL_RAY_HIT sphereHit;
    if (!hitSphere(sphereHit, end, probe))
        return false;
    hit.point = withW(sphereHit.point, 1.0f);
    hit.normal = sphereHit.normal;
    return true;
}

bool resolveCapsuleHit(S_COLL_RAY_HIT& hit, float t1, float t2, float g1, float g2, const S_COLL_CAPSULE& capsule,
                       const S_COLL_RAY& ray, float length, const CollVector& base, float originAxial,
                       float dirAxial) {
    float t, g;
    chooseRoot(t, g, t1, t2, g1, g2, originAxial, dirAxial);
    // An exact comparison is enough because the clamp hands back these very values. Such a root
    // lies at or past an end, where the surface is a sphere and not the side.
    if (g == 0.0f || g == length) {
        hitCapsuleEnd(hit, capsule, ray, g);
        return true;
    }
    hit.point = addScaled4(ray.origin, ray.direction, t);
    // The side normal runs from the foot of the hit point on the axis out to the hit point.
    const float f = dot3(sub3(hit.point, base), capsule.axis);
    const CollVector n = sub4(hit.point, add4(base, scale4(capsule.axis, f)));
    hit.normal = withW(normalize3(n), n.w());
    return true;
}

bool resolveCylinderHit(S_COLL_RAY_HIT& hit, float t1, float t2, float g1, float g2, const S_COLL_CYLINDER& cylinder,
                        const S_COLL_RAY& ray, float length, const CollVector& base, float originAxial,
                        float dirAxial) {
    float t, g;
    chooseRoot(t, g, t1, t2, g1, g2, originAxial, dirAxial);
    // One formula serves side and caps, because for a clamped root chooseRoot has already moved t
    // to the cap plane.
    hit.point = addScaled4(ray.origin, ray.direction, t);
    if (g == 0.0f || g == length) {
        capNormal(hit, cylinder, g);
        return true;
    }
    const float f = dot3(sub3(hit.point, base), cylinder.axis);
    const CollVector n = sub4(hit.point, add4(base, scale4(cylinder.axis, f)));
    hit.normal = withW(normalize3(n), n.w());
    return true;
}

// Used when the ray has no side roots but starts within the radius, so only the end spheres can
// stop it.
bool hitCapsuleAlongAxis(S_COLL_RAY_HIT& hit, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray, float originAxial) {
    bool positive = originAxial > COLL_FINE_EPSILON;
    S_COLL_SPHERE end;
    getCapDisc(capsule, end, positive);
    // An origin already within the chosen end sphere switches to the opposite end, so the result
    // is not the near sphere's own exit.
    if (lengthSquared3(sub3(ray.origin, end.centre)) <= end.radius * end.radius)
        getCapDisc(capsule, end, !positive);
    S_COLL_RAY_HIT sphereHit;
    if (!hitSphere(sphereHit, end, ray))
        return false;
    hit.point = withW(sphereHit.point, 1.0f);
    hit.normal = sphereHit.normal;
    return true;
}

bool hitCylinderAlongAxis(S_COLL_RAY_HIT& hit, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray,
                          float originAxial) {
    // A plane test is enough: the caller has checked that the origin is within the radius, and a
    // ray along the axis stays there.
    S_COLL_PLANE cap;
    getCapPlane(cylinder, cap, originAxial > 0.0f);
    return hitPlane(hit.point, hit.normal, cap, ray);
}

bool hitCapsule(S_COLL_RAY_HIT& hit, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray) {
    const SideRoots side(capsule, ray);
    // Must come before any resolving, since hitCapsuleEnd picks its probe by this flag.
    side.markInside(hit, capsule.radius);
    if (side.hasRoots) {
        if (side.bothBehind())
            return false;
        // A ray may pass the straight side and still strike a rounded end, so a miss here is final
        // only once both end spheres are ruled out.
        if (!side.missesFinitePart() || touchesCapsuleEnds(capsule, ray))
            return resolveCapsuleHit(hit, side.s1, side.s2, side.clamp(side.g1), side.clamp(side.g2), capsule, ray,
                                     side.length, side.base, side.originAxial, side.dirAxial);
        return false;
    }
    // Roots are missing either because the ray runs along the axis or because it passes the side
    // by. The latter needs an origin outside the radius, so this test separates the two.
    if (side.dist <= capsule.radius)
        return hitCapsuleAlongAxis(hit, capsule, ray, side.originAxial);
    return false;
}

bool hitCylinder(S_COLL_RAY_HIT& hit, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray) {
    const SideRoots side(cylinder, ray);
    side.markInside(hit, cylinder.radius);
    if (side.hasRoots) {
        // Flat ends add nothing beyond the finite side, so unlike the capsule no further test
        // follows.
        if (side.bothBehind() || side.missesFinitePart())
            return false;
        return resolveCylinderHit(hit, side.s1, side.s2, side.clamp(side.g1), side.clamp(side.g2), cylinder, ray,
                                  side.length, side.base, side.originAxial, side.dirAxial);
    }
    if (side.dist <= cylinder.radius)
        return hitCylinderAlongAxis(hit, cylinder, ray, side.originAxial);
    return false;
}

bool touchesCapsuleEnds(const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray) {
    for (int end = 0; end < 2; ++end) {
        S_COLL_SPHERE sphere;
        getCapDisc(capsule, sphere, end == 1);
        if (touchesSphere(sphere, ray))
            return true;
    }
    return false;
}

namespace {

// Of scratch only startsInside is written; point and normal keep their old values. A null
// capsuleEnds means flat ends.
bool touchesSide(S_COLL_RAY_HIT& scratch, const S_COLL_CYLINDER& shape, const S_COLL_RAY& ray,
                 const S_COLL_CAPSULE* capsuleEnds) {
    const SideRoots side(shape, ray);
    scratch.startsInside = 0;
    if (side.dist <= shape.radius + COLL_FINE_EPSILON) {
        side.markInside(scratch, shape.radius);
        return true;
    }
    if (!side.hasRoots)
        return shape.radius >= side.dist;
    if (side.bothBehind())
        return false;
    // For a capsule the end spheres get a say before the ray is turned down.
    if (side.missesFinitePart() && !(capsuleEnds != nullptr && touchesCapsuleEnds(*capsuleEnds, ray)))
        return false;
    return true;
}

} // namespace

bool touchesCapsule(S_COLL_RAY_HIT& scratch, const S_COLL_CAPSULE& capsule, const S_COLL_RAY& ray) {
    return touchesSide(scratch, capsule, ray, &capsule);
}

bool touchesCylinder(S_COLL_RAY_HIT& scratch, const S_COLL_CYLINDER& cylinder, const S_COLL_RAY& ray) {
    return touchesSide(scratch, cylinder, ray, nullptr);
}

// --- Triangles ---

bool hitTriangle(CollVector& point, const S_COLL_TRIANGLE& triangle, const S_COLL_RAY& ray) {
    float t;
    return hitTriangleCorners(point, t, triangle.vertex[0], triangle.vertex[1], triangle.vertex[2], ray);
}

bool rayCastTriangle(CollVector& point, CollVector& normal, const S_COLL_TRIANGLE& triangle, const S_COLL_RAY& ray) {
    CollVector p;
    if (!hitTriangle(p, triangle, ray))
        return false;
    // Outputs are written only on a hit. The normal comes from triangle.plane, so that plane must
    // match the vertices.
    point = withW(p, 1.0f);
    normal = planeNormal(triangle.plane);
    return true;
}

// The sense is inverted: true means no hit, and false means hitPoint and hitNormal have been
// filled in.
bool rejectsRayTriangle(S_COLL_RAY_TRIANGLE_QUERY& query, const S_COLL_TRIANGLE& triangle) {
    const bool facesAlong = dot3(planeNormal(triangle.plane), query.ray.direction) > 0.0f;
    // The cheap direction test runs first. A nonzero facing keeps only triangles whose normal runs
    // with the ray; a normal at right angles to it counts as not running with it.
    if (facesAlong != (query.facing != 0))
        return true;
    return !rayCastTriangle(query.hitPoint, query.hitNormal, triangle, query.ray);
}

// Opposite vectors count as parallel because the sign is dropped. Both must be unit length: with
// tolerance 0.01 the product has to fall between 0.99 and 1.01.
bool isParallelUnit(const CollVector& a, const CollVector& b, float tolerance) {
    const float c = std::fabs(dot3(a, b));
    return !(1.0f - tolerance > c || c > 1.0f + tolerance);
}

// --- Boxes ---

namespace {

// Running overlap of the slab intervals: the latest entry and the earliest exit so far, each with
// the normal of its face.
struct SlabState {
    float tmin = -FLT_MAX;
    float tmax = FLT_MAX;
    // Zeroed so that a ray with no usable axis still hands out a defined normal.
    S_COLL_SLAB_HIT entry{0.0f, CollVector(0.0f, 0.0f, 0.0f, 0.0f)};
    S_COLL_SLAB_HIT exit{FLT_MAX, CollVector(0.0f, 0.0f, 0.0f, 0.0f)};

    // False when the slabs no longer overlap.
    bool add(const S_COLL_SLAB_HIT& near, const S_COLL_SLAB_HIT& far) {
        // Strict, so on equal distances the earlier axis keeps its normal.
        if (near.t > tmin) {
            entry = near;
            tmin = near.t;
        }
        if (far.t < tmax) {
            exit = far;
            tmax = far.t;
        }
        // Touching intervals still overlap. Slabs 2 to 5 and 3 to 9 leave 3 to 5; a further slab 6
        // to 8 gives 6 > 5 and ends the walk.
        return !(tmin > tmax);
    }
    // If the entry is not ahead of the origin, the ray starts in or on the box and the exit is
    // reported.
    void output(S_COLL_SLAB_HIT& out) const { out = tmin > 0.0f ? entry : exit; }
};

} // namespace

namespace {

// The slab walk of an axis-aligned box: per axis the early refusals, then the two slab distances
// (lo first) handed to `take`, which answers false once the slabs no longer overlap.
template <class Take> bool walkBoundsSlabs(const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray, Take take) {
    for (int k = 0; k < 3; ++k) {
        const float o = getComponent(ray.origin, k);
        const float d = getComponent(ray.direction, k);
        const float lo = getComponent(bounds.min, k);
        const float hi = getComponent(bounds.max, k);
        // An origin below the slab that does not move up can never enter it; the next test mirrors
        // this for the upper side.
        if (o < lo && d < COLL_EPSILON)
            return false;
        if (lo <= o && o > hi && d > -COLL_EPSILON)
            return false;
        // A ray running along the slab is not limited by it, and dividing by d would be
        // meaningless.
        if (isWithinAbs(d, COLL_EPSILON))
            continue;
        if (!take(k, (lo - o) / d, (hi - o) / d))
            return false;
    }
    return true;
}

} // namespace

bool hitBoundsSlabs(S_COLL_SLAB_HIT& out, const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray) {
    SlabState state;
    const bool hit = walkBoundsSlabs(bounds, ray, [&state](int k, float lo, float hi) {
        CollVector minusAxis(0.0f, 0.0f, 0.0f, 0.0f), plusAxis(0.0f, 0.0f, 0.0f, 0.0f);
        getComponent(minusAxis, k) = -1.0f;
        getComponent(plusAxis, k) = 1.0f;
        const S_COLL_SLAB_HIT a{lo, minusAxis};
        const S_COLL_SLAB_HIT b{hi, plusAxis};
        // A ray moving down the axis meets the upper face first: origin 5, direction -1 and faces
        // 0 and 2 give distances 5 and 3, so b is the near hit.
        const bool aFirst = a.t <= b.t;
        return state.add(aFirst ? a : b, aFirst ? b : a);
    });
    if (hit)
        state.output(out);
    return hit;
}

bool crossesBoundsSlabs(const S_COLL_BOUNDS& bounds, const S_COLL_RAY& ray) {
    // The distances of SlabState alone: the same comparisons, without the entry and exit records.
    float tmin = -FLT_MAX;
    float tmax = FLT_MAX;
    return walkBoundsSlabs(bounds, ray, [&](int, float lo, float hi) {
        const bool loFirst = lo <= hi;
        const float near = loFirst ? lo : hi;
        const float far = loFirst ? hi : lo;
        if (near > tmin)
            tmin = near;
        if (far < tmax)
            tmax = far;
        return !(tmin > tmax);
    });
}

// Works in the box's own axes, relative to its centre, so each slab is simply -e to e. out is
// written only on a hit.
bool hitObbSlabs(S_COLL_SLAB_HIT& out, const S_COLL_OBB& obb, const S_COLL_RAY& ray) {
    SlabState state;
    const CollVector* axes[3] = {&obb.axisX, &obb.axisY, &obb.axisZ};
    const CollVector rel = sub3(ray.origin, obb.centre);
    for (int i = 0; i < 3; ++i) {
        const CollVector& axis = *axes[i];
        const float p = dot3(rel, axis);
        const float u = dot3(ray.direction, axis);
        const float e = getComponent(obb.halfExtents, i);
        if (p < -e && u < COLL_EPSILON)
            return false;
        if (p > e && u > -COLL_EPSILON)
            return false;
        if (isWithinAbs(u, COLL_EPSILON))
            continue;
        // With e = 1, p = -4 and u = 1, the plus face lies at 5 and the minus face at 3, so the
        // minus face is entered first.
        const S_COLL_SLAB_HIT plus{(e - p) / u, axis};
        const S_COLL_SLAB_HIT minus{(-p - e) / u, CollVector(-axis.x(), -axis.y(), -axis.z(), 0.0f)};
        const bool plusFirst = plus.t <= minus.t;
        // add must run before tmax is read, as it may lower it. A negative tmax puts the whole
        // overlap behind the origin.
        if (!state.add(plusFirst ? plus : minus, plusFirst ? minus : plus) || state.tmax < 0.0f)
            return false;
    }
    state.output(out);
    return true;
}

} // namespace vxgl
