// Closest points on the primitive shapes.
#include "vxgl/collision/CollisionClosestPoint.h"

#include "vxgl/collision/CollisionBounds.h"
#include "vxgl/collision/CollisionTransform.h"

namespace vxgl {

namespace {

// Compares each component, not the length. It uses the finer limit and guards divisions by the
// length of d, so that a real but small offset still gives its own direction.
bool isFineNearZero(const CollVector& d) {
    auto small = [](float v) { return -COLL_FINE_EPSILON < v && v < COLL_FINE_EPSILON; };
    return small(d.x()) && small(d.y()) && small(d.z());
}

bool isNearZero(const CollVector& d) {
    return isWithinAbs(d.x(), COLL_EPSILON) && isWithinAbs(d.y(), COLL_EPSILON) &&
           isWithinAbs(d.z(), COLL_EPSILON);
}

// The box in its own frame, centred on the origin. It is built just as in isInsideObb, so the
// inside test and the closest point work on the same faces.
S_COLL_BOUNDS halfExtentBounds(const S_COLL_OBB& o) {
    S_COLL_BOUNDS b;
    b.max = withW(o.halfExtents, 0.0f);
    b.min = CollVector(-o.halfExtents.x(), -o.halfExtents.y(), -o.halfExtents.z(), 0.0f);
    widenFlatBounds(b);
    return b;
}

// Steps 2 to 4 of the sphere members: P is the shape's closest point to the centre, reference the
// shape's centre used when P coincides with the sphere's centre.
bool finishSphereClosest(CollVector& pointOnShape, CollVector& pointOnSphere, const CollVector& closest,
                         const CollVector& reference, const S_COLL_SPHERE& s) {
    pointOnShape = closest;
    const CollVector d = sub3(closest, s.centre);
    const float distanceSq = lengthSquared3(d);
    if (!isNearZero(d)) {
        // Scales the offset to the sphere's radius. With the centre at the origin, radius 1 and a
        // closest point (3,0,0), the sphere's point is (1,0,0) and the result is true, as 9 > 1.
        pointOnSphere = addScaled4(s.centre, sub4(closest, s.centre), s.radius / std::sqrt(distanceSq));
    } else {
        // The centre lies on the shape's surface and the offset has no direction, so the one
        // towards the shape's own centre is used.
        const CollVector e = normalize3(sub3(reference, s.centre));
        pointOnSphere = addScaled4(s.centre, e, s.radius);
    }
    pointOnShape.w() = 1.0f;
    pointOnSphere.w() = 1.0f;
    // Touching counts as not separated. Both points have been written by then, even when the
    // result is false.
    return distanceSq > s.radius * s.radius;
}

} // namespace

void closestPointOnSegment(const S_COLL_SEGMENT& s, CollVector& out, const CollVector& p) {
    getSegmentPoint(out, s, getSegmentParameter(s, p));
}

void closestPointOnRay(const S_COLL_RAY& r, CollVector& out, const CollVector& p) {
    // g is used directly as a distance, so the direction must be of unit length. A point behind
    // the origin gets the origin itself.
    const float g = dot3(r.direction, sub3(p, r.origin));
    out = g > 0.0f ? addScaled4(r.origin, r.direction, g) : r.origin;
}

void closestPointOnSphere(const S_COLL_SPHERE& s, CollVector& out, const CollVector& p) {
    CollVector d = sub4(p, s.centre);
    // At the centre each surface point is equally near, and the x axis is picked to avoid dividing
    // by zero.
    if (isFineNearZero(d))
        d = CollVector(1.0f, 0.0f, 0.0f, 0.0f);
    out = addScaled4(s.centre, d, s.radius / length3(d));
}

// Goes from the nearest core point outwards by the radius. The result lies on the surface even for
// a point inside the capsule, so it cannot be used to tell inside from outside.
void closestPointOnCapsule(const S_COLL_CAPSULE& c, CollVector& out, const CollVector& p) {
    S_COLL_SEGMENT core;
    getCoreSegment(c, core);
    CollVector q;
    closestPointOnSegment(core, q, p);
    CollVector d = sub4(p, q);
    if (isFineNearZero(d))
        perpendicular(d, c.axis);
    out = addScaled4(q, d, c.radius / length3(d));
}

// Clamps an outside point to the box. An inside point would come back unchanged, so it is moved to
// the nearest face: in a box from 0 to 10, (1,5,8) has face distances 1, 5 and 2 and becomes
// (0,5,8).
void closestPointOnBounds(const S_COLL_BOUNDS& b, CollVector& out, const CollVector& p) {
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
        const float v = getComponent(p, axis), lo = getComponent(b.min, axis), hi = getComponent(b.max, axis);
        inside = inside && lo <= v && v <= hi;
        getComponent(out, axis) = v < lo ? lo : (v > hi ? hi : v);
    }
    out.w() = 0.0f;
    if (!inside)
        return;
    float distance[3];
    bool upper[3];
    for (int axis = 0; axis < 3; ++axis) {
        const float lower = getComponent(p, axis) - getComponent(b.min, axis);
        const float higher = getComponent(b.max, axis) - getComponent(p, axis);
        // On a tie the upper face is taken.
        upper[axis] = lower >= higher;
        distance[axis] = upper[axis] ? higher : lower;
    }
    const int best = minIndex3(distance);
    getComponent(out, best) = upper[best] ? getComponent(b.max, best) : getComponent(b.min, best);
}

// The bounds version does the work in the box's own frame, so inside points also go to the nearest
// face here.
void closestPointOnObb(const S_COLL_OBB& o, CollVector& out, const CollVector& p) {
    CollVector q;
    obbPointToLocal(o, q, p);
    CollVector r;
    closestPointOnBounds(halfExtentBounds(o), r, q);
    obbPointToWorld(o, out, r);
}

void closestPointOnCylinder(const S_COLL_CYLINDER& c, CollVector& out, const CollVector& p) {
    const float h = c.halfHeight, radius = c.radius;
    const CollVector offset = sub4(p, c.centre);
    const float t = dot3(c.axis, offset);
    CollVector radial = sub4(offset, scale4(c.axis, t));
    // k is the distance to the nearer cap, negative beyond it. At the exact middle the cap on the
    // negative side is used.
    const float k = h - std::fabs(t);
    const float s = t > 0.0f ? 1.0f : -1.0f;
    const CollVector nearCap = addScaled4(c.centre, c.axis, s * h);
    const CollVector onAxis = addScaled4(c.centre, c.axis, t);
    if (!isNearZero(radial)) {
        const float e = lengthSquared3(radial);
        if (k > 0.0f) {
            const CollVector side = addScaled4(onAxis, radial, radius / std::sqrt(e));
            // Outside the radius the wall is nearest; inside, the shorter of wall and cap wins.
            // With radius 1, halfHeight 2 and the point (0.5,1.8,0) on an upright cylinder, the
            // cap is 0.2 away and the wall 0.5, so the answer is (0.5,2,0).
            if (e >= radius * radius || k * k >= lengthSquared3(sub3(side, p)))
                out = side;
            else
                out = add4(nearCap, radial);
        } else {
            // Beyond a cap the point drops straight onto the disc, or onto its rim if it is too
            // far out: (3,5,0) on that cylinder gives (1,2,0).
            if (e > radius * radius)
                radial = scale4(radial, radius / std::sqrt(e));
            out = add4(nearCap, radial);
        }
        return;
    }
    if (k > 0.0f) {
        CollVector perp;
        perpendicular(perp, c.axis);
        // On the axis each direction to the wall is as good as another. Closer to the cap than the
        // radius, the cap's centre is nearer.
        out = k >= radius ? addScaled4(onAxis, perp, radius) : nearCap;
    } else {
        out = nearCap;
    }
}

// Finds which part of the triangle is nearest by signs of dot products: corners first, then edges,
// then the face. The order matters, because an edge test relies on its corners having been ruled
// out.
void closestPointOnTriangle(const S_COLL_TRIANGLE& t, CollVector& out, const CollVector& p) {
    const CollVector& a = t.vertex[0];
    const CollVector& b = t.vertex[1];
    const CollVector& c = t.vertex[2];
    const CollVector ab = sub3(b, a), ac = sub3(c, a);
    const CollVector ap = sub3(p, a), bp = sub3(p, b), cp = sub3(p, c);
    const float d1 = dot3(ab, ap), d2 = dot3(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) {
        out = a;
        return;
    }
    const float d3 = dot3(ab, bp), d4 = dot3(ac, bp);
    if (d3 >= 0.0f && d4 - d3 <= 0.0f) {
        out = b;
        return;
    }
    const float d5 = dot3(ab, cp), d6 = dot3(ac, cp);
    if (d6 >= 0.0f && d5 - d6 <= 0.0f) {
        out = c;
        return;
    }
    // va, vb and vc stand for the weights of a, b and c at the projected point. One that is not
    // positive puts the point on or beyond the edge opposite that corner.
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d5 - d6 >= 0.0f && d4 - d3 >= 0.0f) {
        const float l = d5 - d6, f = d4 - d3;
        // A zero denominator means b and c coincide (a degenerate triangle).
        out = l + f != 0.0f ? add4(scale4(b, l / (l + f)), scale4(c, f / (l + f))) : b;
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d6 <= 0.0f && d2 >= 0.0f) {
        const float k = -d6;
        out = k + d2 != 0.0f ? add4(scale4(a, k / (k + d2)), scale4(c, d2 / (k + d2))) : a;
        return;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d3 <= 0.0f && d1 >= 0.0f) {
        // With a at the origin, b (4,0,0), c (0,0,4) and the point (1,0,-1), d1 is 4 and d3 is
        // -12, so the weights are 12/16 and 4/16 and the result is (1,0,0).
        out = d1 - d3 != 0.0f ? add4(scale4(a, -d3 / (d1 - d3)), scale4(b, d1 / (d1 - d3))) : a;
        return;
    }
    // The point lies over the face. This is the one case that reads the stored plane, which must
    // match the vertices.
    projectOntoPlane(out, t.plane, p);
}

// Reaches the closest point another way: project onto the plane, keep that if it is within the
// edges, else take the nearest of three edge points. It depends on the winding agreeing with the
// plane, through isInsideTriangleEdges.
void closestPointOnTriangleByEdges(CollVector& out, const S_COLL_TRIANGLE& t, const CollVector& p) {
    CollVector q;
    projectOntoPlane(q, t.plane, p);
    if (isInsideTriangleEdges(t, q)) {
        out = q;
        return;
    }
    CollVector points[3];
    float distances[3];
    for (int i = 0; i < 3; ++i) {
        S_COLL_SEGMENT edge;
        getTriangleEdge(t, edge, i);
        closestPointOnSegment(edge, points[i], p);
        distances[i] = lengthSquared3(sub3(points[i], p));
    }
    out = points[minIndex3(distances)];
}

// Returns true when the shapes are apart. With the centre inside it returns false and leaves both
// points unwritten, so callers should use them on true alone.
bool getClosestPoints(CollVector& pointOnBounds, CollVector& pointOnSphere, const S_COLL_BOUNDS& b,
                      const S_COLL_SPHERE& s) {
    // Needed because the closest point lies on the surface even for an inside point. A sphere of
    // radius 1 in the middle of a box with half extent 5 would otherwise be 5 from a face and pass
    // as separate.
    if (isInsideBounds(b, s.centre))
        return false;
    CollVector closest, centre;
    closestPointOnBounds(b, closest, s.centre);
    getBoundsCentre(centre, b);
    return finishSphereClosest(pointOnBounds, pointOnSphere, closest, centre, s);
}

bool getClosestPoints(CollVector& pointOnObb, CollVector& pointOnSphere, const S_COLL_OBB& o,
                      const S_COLL_SPHERE& s) {
    if (isInsideObb(o, s.centre))
        return false;
    CollVector closest;
    closestPointOnObb(o, closest, s.centre);
    return finishSphereClosest(pointOnObb, pointOnSphere, closest, o.centre, s);
}

// The capsule's centre serves as the reference for a sphere centre lying on the surface, as the
// box centre does above; the inside test comes first for the same reason.
bool getClosestPoints(CollVector& pointOnCapsule, CollVector& pointOnSphere, const S_COLL_CAPSULE& c,
                      const S_COLL_SPHERE& s) {
    if (isInsideCapsule(c, s.centre))
        return false;
    CollVector closest;
    closestPointOnCapsule(c, closest, s.centre);
    return finishSphereClosest(pointOnCapsule, pointOnSphere, closest, c.centre, s);
}

bool getClosestPoints(CollVector& pointOnCylinder, CollVector& pointOnSphere, const S_COLL_CYLINDER& c,
                      const S_COLL_SPHERE& s) {
    if (isInsideCylinder(c, s.centre))
        return false;
    CollVector closest;
    closestPointOnCylinder(c, closest, s.centre);
    return finishSphereClosest(pointOnCylinder, pointOnSphere, closest, c.centre, s);
}

// The mirrored overloads swap the output points along with the shapes, so each point still lands
// with the shape it belongs to and the result is unchanged.
bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnBounds, const S_COLL_SPHERE& s,
                      const S_COLL_BOUNDS& b) {
    return getClosestPoints(pointOnBounds, pointOnSphere, b, s);
}

bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnObb, const S_COLL_SPHERE& s,
                      const S_COLL_OBB& o) {
    return getClosestPoints(pointOnObb, pointOnSphere, o, s);
}

bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnCapsule, const S_COLL_SPHERE& s,
                      const S_COLL_CAPSULE& c) {
    return getClosestPoints(pointOnCapsule, pointOnSphere, c, s);
}

bool getClosestPoints(CollVector& pointOnSphere, CollVector& pointOnCylinder, const S_COLL_SPHERE& s,
                      const S_COLL_CYLINDER& c) {
    return getClosestPoints(pointOnCylinder, pointOnSphere, c, s);
}

} // namespace vxgl
