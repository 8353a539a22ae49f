// View frustum planes and culling.
#include "vxgl/collision/Frustum.h"

#include <cmath>

#include "vxgl/collision/PlaneQueries.h"

namespace vxgl {

namespace {

// Planes in the order the culling tests visit them.
constexpr int kCullOrder[6] = {0, 1, 4, 2, 3, 5};

// The three planes meeting at each corner.
constexpr int kCornerPlanes[8][3] = {{4, 0, 3}, {4, 1, 3}, {5, 1, 3}, {5, 0, 3},
                                     {4, 0, 2}, {4, 1, 2}, {5, 1, 2}, {5, 0, 2}};

// Points are row vectors, so column k dotted with (x, y, z, 1) is clip coordinate k. Read as a
// plane, the column therefore has that coordinate as its distance.
S_COLL_PLANE column(const Matrix4& m, int k) {
    return S_COLL_PLANE{m.at(0, k), m.at(1, k), m.at(2, k), m.at(3, k)};
}
S_COLL_PLANE sum(const S_COLL_PLANE& p, const S_COLL_PLANE& q, float sign) {
    return S_COLL_PLANE{p.a + sign * q.a, p.b + sign * q.b, p.c + sign * q.c, p.d + sign * q.d};
}
S_COLL_PLANE negated(const S_COLL_PLANE& p) {
    return S_COLL_PLANE{-p.a, -p.b, -p.c, -p.d};
}
// The offset is divided along with the normal, so the plane stays where it was and planeDistance
// gives real lengths. The normal must not be zero.
S_COLL_PLANE unit(const S_COLL_PLANE& p) {
    const float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    return S_COLL_PLANE{p.a / length, p.b / length, p.c / length, p.d / length};
}

// Works for any shape with a testOverlap against a plane, and stops at the first plane that fails.
template <class Shape> bool inFrustumBySupport(const Shape& shape, const S_COLL_FRUSTUM& f) {
    for (int i : kCullOrder)
        if (!testOverlap(shape, f.plane[i]))
            return false;
    return true;
}

} // namespace

// Derives each plane from a clip limit and faces it outward, so inside means a distance of zero or
// less on all six. For clip x = 0.5 and w = 1, planes 0 and 1 give -1.5 and -0.5 before
// normalising, which is inside; for x = 2 plane 1 gives 1, which is outside.
void computeFrustumPlanes(S_COLL_FRUSTUM& f, const Matrix4& m, bool farFirst, uint32_t depthFlags) {
    const S_COLL_PLANE c0 = column(m, 0), c1 = column(m, 1), c2 = column(m, 2), c3 = column(m, 3);
    f.plane[0] = unit(negated(sum(c3, c0, 1.0f)));
    f.plane[1] = unit(sum(c0, c3, -1.0f));
    f.plane[2] = unit(negated(sum(c3, c1, 1.0f)));
    f.plane[3] = unit(sum(c1, c3, -1.0f));
    const S_COLL_PLANE farPlane = unit(sum(c2, c3, -1.0f));
    // The near limit is z >= 0 when clip depth runs from zero to one, and z >= -w otherwise.
    const S_COLL_PLANE nearPlane =
        unit((depthFlags & kFrustumDepthZeroToOne) != 0 ? negated(c2) : negated(sum(c3, c2, 1.0f)));
    // Slots 4 and 5 trade places with farFirst, so code indexing them, the corner order included,
    // must not assume which one is near.
    f.plane[4] = farFirst ? farPlane : nearPlane;
    f.plane[5] = farFirst ? nearPlane : farPlane;
}

// Records which normal components are negative, for the corner choice in the bounds test. It has
// to run again after any change to the planes.
void updateFrustumSigns(S_COLL_FRUSTUM& f) {
    for (int i = 0; i < 6; ++i) {
        f.sign[i][0] = f.plane[i].a < 0.0f ? 1 : 0;
        f.sign[i][1] = f.plane[i].b < 0.0f ? 1 : 0;
        f.sign[i][2] = f.plane[i].c < 0.0f ? 1 : 0;
        f.sign[i][3] = 0;
    }
}

void buildFrustumPlanes(S_COLL_FRUSTUM& f, const Matrix4& m, bool farFirst, uint32_t depthFlags) {
    // Planes first: the signs are read from them, and computeFrustumPlanes alone leaves the old
    // signs in place.
    computeFrustumPlanes(f, m, farFirst, depthFlags);
    updateFrustumSigns(f);
}

// Crosses the normalised x and y columns and compares the result's sign with the depth column in
// one component. With n.x = 0.5 and a depth entry of -2 the product is -1, so the near plane goes
// first.
void buildFrustumPlanesByHandedness(S_COLL_FRUSTUM& f, const Matrix4& m, uint32_t depthFlags) {
    const CollVector c0 = normalize3(CollVector(m.at(0, 0), m.at(1, 0), m.at(2, 0), 0.0f));
    const CollVector c1 = normalize3(CollVector(m.at(0, 1), m.at(1, 1), m.at(2, 1), 0.0f));
    const CollVector n = cross(c0, c1);
    // The y component takes over when x is too close to zero for its sign to be relied on.
    const bool farFirst = std::fabs(n.x()) > 0.001f ? n.x() * m.at(0, 2) >= 0.0f : n.y() * m.at(1, 2) >= 0.0f;
    buildFrustumPlanes(f, m, farFirst, depthFlags);
}

// A point on a plane counts as inside, because only a strictly positive distance rejects it.
bool isInsideFrustum(const S_COLL_FRUSTUM& f, const CollVector& p) {
    for (const S_COLL_PLANE& plane : f.plane)
        if (planeDistance(plane, p) > 0.0f)
            return false;
    return true;
}

// Solves for the common point of three planes per corner. Corners 0 to 3 lie on plane 3 and 4 to 7
// on plane 2, and each group goes round its quadrilateral in the same order.
void getFrustumCorners(const S_COLL_FRUSTUM& f, CollVector out[8]) {
    for (int k = 0; k < 8; ++k) {
        const S_COLL_PLANE& p0 = f.plane[kCornerPlanes[k][0]];
        const S_COLL_PLANE& p1 = f.plane[kCornerPlanes[k][1]];
        const S_COLL_PLANE& p2 = f.plane[kCornerPlanes[k][2]];
        // Columns 0 to 2 are the normals: the row vector (x, y, z, 1) times this matrix gives the
        // three plane distances minus their offsets, so the corner is (-d0, -d1, -d2, 1) times the
        // inverse. A singular matrix (planes without a common point) leaves the identity in place.
        const Matrix4 planes(Vector4(p0.a, p1.a, p2.a, 0.0f), Vector4(p0.b, p1.b, p2.b, 0.0f),
                             Vector4(p0.c, p1.c, p2.c, 0.0f), Vector4(0.0f, 0.0f, 0.0f, 1.0f));
        Matrix4 inverse = Matrix4::identity();
        Matrix4::inverse(&inverse, planes);
        Vector4 corner;
        Matrix4::transformVector4(&corner, inverse, Vector4(-p0.d, -p1.d, -p2.d, 1.0f));
        out[k] = fromVector4(corner);
    }
}

void getFrustumBounds(const S_COLL_FRUSTUM& f, S_COLL_BOUNDS& out, CollVector* corners) {
    CollVector c[8];
    getFrustumCorners(f, c);
    // Starting both ends from a real corner means a value above the maximum can never also be
    // below the minimum, which is why the else below suffices.
    out.max = c[0];
    out.min = c[0];
    for (int k = 1; k < 8; ++k)
        for (int axis = 0; axis < 3; ++axis) {
            const float v = getComponent(c[k], axis);
            if (v > getComponent(out.max, axis))
                getComponent(out.max, axis) = v;
            else if (v < getComponent(out.min, axis))
                getComponent(out.min, axis) = v;
        }
    out.max.w() = 0.0f;
    out.min.w() = 0.0f;
    // Runs after the extremes are final; the corners handed back are the plain ones, without this
    // widening.
    widenFlatBounds(out);
    if (corners != nullptr)
        for (int k = 0; k < 8; ++k)
            corners[k] = c[k];
}

// True only with corners strictly on both sides, so a plane that merely touches a corner or a face
// does not cross.
bool isPlaneCrossingFrustum(const S_COLL_PLANE& plane, const S_COLL_FRUSTUM& f) {
    CollVector c[8];
    getFrustumCorners(f, c);
    bool above = false, below = false;
    for (const CollVector& p : c) {
        const float d = planeDistance(plane, p);
        above = above || d > 0.0f;
        below = below || d < 0.0f;
    }
    return above && below;
}

bool isPlaneCrossingFrustum(const S_COLL_FRUSTUM& f, const S_COLL_PLANE& plane) {
    return isPlaneCrossingFrustum(plane, f);
}

// Tests one box corner per plane, the one reaching furthest inward: signs (0, 0, 1) select min x,
// min y and max z. If even that corner is not strictly inside, the whole box is out. Passing all
// six planes is no proof of overlap, as a box beyond an edge of the frustum can straddle both
// planes there. The signs must be current.
bool isInFrustum(const S_COLL_BOUNDS& shape, const S_COLL_FRUSTUM& f) {
    for (int i : kCullOrder) {
        const S_COLL_PLANE& plane = f.plane[i];
        const CollVector deepest(f.sign[i][0] != 0 ? shape.max.x() : shape.min.x(),
                                 f.sign[i][1] != 0 ? shape.max.y() : shape.min.y(),
                                 f.sign[i][2] != 0 ? shape.max.z() : shape.min.z(), 0.0f);
        if (planeDistance(plane, deepest) >= 0.0f)
            return false;
    }
    return true;
}

// This and the overloads below share the template and read no signs, unlike the bounds test.
bool isInFrustum(const S_COLL_OBB& shape, const S_COLL_FRUSTUM& f) {
    return inFrustumBySupport(shape, f);
}
bool isInFrustum(const S_COLL_MESH& shape, const S_COLL_FRUSTUM& f) {
    return inFrustumBySupport(shape, f);
}
bool isInFrustum(const S_COLL_CAPSULE& shape, const S_COLL_FRUSTUM& f) {
    return inFrustumBySupport(shape, f);
}
bool isInFrustum(const S_COLL_CYLINDER& shape, const S_COLL_FRUSTUM& f) {
    return inFrustumBySupport(shape, f);
}
bool isInFrustum(const S_COLL_CONVEX_HULL& shape, const S_COLL_FRUSTUM& f) {
    return inFrustumBySupport(shape, f);
}
bool isInFrustum(const S_COLL_SEGMENT& shape, const S_COLL_FRUSTUM& f) {
    return inFrustumBySupport(shape, f);
}
bool isInFrustum(const S_COLL_SPHERE& shape, const S_COLL_FRUSTUM& f) {
    return inFrustumBySupport(shape, f);
}
bool isInFrustum(const S_COLL_TRIANGLE& shape, const S_COLL_FRUSTUM& f) {
    return inFrustumBySupport(shape, f);
}
// The swapped-argument forms only forward, so both orders give the same answer.
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_BOUNDS& shape) {
    return isInFrustum(shape, f);
}
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_OBB& shape) {
    return isInFrustum(shape, f);
}
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_MESH& shape) {
    return isInFrustum(shape, f);
}
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_CAPSULE& shape) {
    return isInFrustum(shape, f);
}
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_CYLINDER& shape) {
    return isInFrustum(shape, f);
}
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_CONVEX_HULL& shape) {
    return isInFrustum(shape, f);
}
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_SEGMENT& shape) {
    return isInFrustum(shape, f);
}
bool isInFrustum(const S_COLL_FRUSTUM& f, const S_COLL_TRIANGLE& shape) {
    return isInFrustum(shape, f);
}

} // namespace vxgl
