// Collision tolerances, vector and plane operations.
#include "vxgl/collision/CollisionMath.h"

#include "vxgl/collision/CollisionRecords.h"

namespace vxgl {

// Supplies the small geometric operations that the shape code builds on: perpendicular vectors,
// planes made from points, and tests of points against triangles and planes. A plane holds a, b,
// c, d with a*x + b*y + c*z + d = 0 for points on it, and the projection counts on a normal of
// unit length. Triangles carry their plane beside their corners, so the plane has to be computed
// again whenever a corner changes.
bool isInsideBoundsAxis(const S_COLL_BOUNDS& bounds, float x, int axis) {
    return getComponent(bounds.min, axis) - COLL_EPSILON < x &&
           x < getComponent(bounds.max, axis) + COLL_EPSILON;
}

// Drops the component of smallest magnitude, swaps the other two and negates one, which makes the
// dot product with v zero. For (3, 4, 0) that gives (4, -3, 0), then (0.8, -0.6, 0) at unit
// length. The result keeps the largest component, so it vanishes only when v does.
void perpendicular(CollVector& out, const CollVector& v) {
    const float x = v.x(), y = v.y(), z = v.z();
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    CollVector r;
    if (ax >= ay) {
        if (ay >= az)
            r = CollVector(y, -x, 0.0f, 0.0f);
        else
            r = CollVector(-z, 0.0f, x, 0.0f);
    } else if (ax <= az) {
        r = CollVector(0.0f, z, -y, 0.0f);
    } else {
        r = CollVector(y, -x, 0.0f, 0.0f);
    }
    // The negated test below is also true for a NaN length, which therefore yields the x axis too.
    const float length = length3(r);
    // The zero vector has no perpendicular; it gets the x axis rather than NaN.
    if (!(length > 0.0f)) {
        out = CollVector(1.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    out = CollVector(r.x() / length, r.y() / length, r.z() / length, 0.0f);
}

void perpendicular(const CollVector& v, CollVector& out) {
    perpendicular(out, v);
}

float segmentLength(const S_COLL_SEGMENT& s) {
    return length3(sub3(s.end, s.start));
}

S_COLL_PLANE* planeFromPoints(S_COLL_PLANE& out, const CollVector& p0, const CollVector& p1,
                              const CollVector& p2) {
    float plane[4];
    vxgl::planeFromPoints(plane, p0, p1, p2);
    out = S_COLL_PLANE{plane[0], plane[1], plane[2], plane[3]};
    return &out;
}

// Has to follow each change to the corners, as the plane tests read the stored plane and not the
// corners.
void computeTrianglePlane(S_COLL_TRIANGLE& t) {
    planeFromPoints(t.plane, t.vertex[0], t.vertex[1], t.vertex[2]);
}

bool isPointInTriangleVertical(const S_COLL_TRIANGLE& t, const CollVector& p) {
    // Moving along the vertical keeps x and z, so containment is decided in the x-z plane; the
    // plane's y component says which way round the corners run there.
    if (t.plane.b == 0.0f)
        return false;
    const float sign = t.plane.b > 0.0f ? 1.0f : -1.0f;
    for (int k = 0; k < 3; ++k) {
        const CollVector& a = t.vertex[k];
        const CollVector& b = t.vertex[(k + 1) % 3];
        // Take corners (0,0,0), (0,0,1), (1,0,0) and a positive b. The point x = z = 0.25 gives
        // 0.25, 0.5 and 0.25 and is inside; x = z = 1 gives -1 at the second edge and is outside.
        // A point exactly on an edge gives 0 and counts as inside.
        const float side = (b.z() - a.z()) * (p.x() - a.x()) - (b.x() - a.x()) * (p.z() - a.z());
        if (side * sign < 0.0f)
            return false;
    }
    return true;
}

// Scales d along with the normal so that the same points stay on the plane: (0, 2, 0, -6) becomes
// (0, 1, 0, -3), both meaning y = 3.
void normalizePlane(S_COLL_PLANE& out, const S_COLL_PLANE& plane) {
    const float length = std::sqrt(plane.a * plane.a + plane.b * plane.b + plane.c * plane.c);
    // A plane without a normal stays as it is rather than turning into NaN.
    if (!(length > 0.0f)) {
        out = plane;
        return;
    }
    const float s = 1.0f / length;
    out = S_COLL_PLANE{plane.a * s, plane.b * s, plane.c * s, plane.d * s};
}

// The normal stays and only d moves. The plane y = 3, stored as (0, 1, 0, -3), shifted by (5, 2,
// 0) gets d = -5, that is y = 5.
float translatePlane(S_COLL_PLANE& plane, const CollVector& t) {
    plane.d = plane.d - (plane.a * t.x() + plane.b * t.y() + plane.c * t.z());
    return plane.d;
}

// With plane (0, 1, 0, -3) the point (4, 7, 1) has k = -4 and lands on (4, 3, 1). A normal that is
// not of unit length would make k the wrong step.
void projectOntoPlane(CollVector& out, const S_COLL_PLANE& plane, const CollVector& p) {
    const float k = -(plane.a * p.x() + plane.b * p.y() + plane.c * p.z() + plane.d);
    out = CollVector(p.x() + plane.a * k, p.y() + plane.b * k, p.z() + plane.c * k, 0.0f);
}

void projectOntoTrianglePlane(const S_COLL_TRIANGLE_PAIR_HEAD& pair, CollVector& out, const CollVector& p) {
    projectOntoPlane(out, pair.first->plane, p);
}

bool isAboveTrianglePlane(const S_COLL_TRIANGLE& t, const CollVector& p) {
    return planeDistance(t.plane, p) > 0.0f;
}

bool isValidTriangle(const CollVector& p0, const CollVector& p1, const CollVector& p2) {
    S_COLL_PLANE plane;
    planeFromPoints(plane, p0, p1, p2);
    // Needed as a test of its own: comparisons with NaN are false, so the tolerance test below
    // would take a NaN plane for a valid one.
    if (isNanVector4(plane.a, plane.b, plane.c, plane.d))
        return false;
    auto small = [](float v) { return -COLL_EPSILON < v && v < COLL_EPSILON; };
    return !(small(plane.a) && small(plane.b) && small(plane.c));
}

} // namespace vxgl
