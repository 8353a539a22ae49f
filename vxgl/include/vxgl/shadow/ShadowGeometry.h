// The shadow mappers' geometric toolkit: camera frusta, caster boxes and light volumes as convex
// hexahedra, their intersection into a point cloud of at most 48 points, bounding those points
// (axis-aligned box, perspective extent, sphere) in a light space, and the light view and
// projection builders. Free functions without state, in single precision; row vectors (p x M,
// translation in row 3).
//
// Corner k of a hexahedron: bit 4 = +x side, bit 2 = +y side, bit 1 = +z (far) side. Planes have
// inward normals: 0 -x, 1 +x, 2 -y, 3 +y, 4 near, 5 far; a point is inside when plane . p >= 0.
// A disabled plane counts as inside for every point, so a hexahedron with a disabled face is open
// on that side (an extruded volume); its edges become rays from the enabled corners.
//
// A box matrix is an oriented box in a Matrix4: rows 0 to 2 the half-extent axes (w 0), row 3 the
// centre (w 1); the cube [-1, 1]^3 mapped through it is the box.
#pragma once

#include <cstdint>

#include "vxgl/math/Matrix4.h"
#include "vxgl/math/Vector.h"

namespace vxgl {

// The one tolerance of the shadow math: a value within it of zero counts as zero.
constexpr float kShadowEpsilon = 1.1920929e-05f;
// The bound an empty box or extent starts from.
constexpr float kShadowEmptyBound = 3.3e33f;

inline bool isShadowZero(float v) { return v >= -kShadowEpsilon && v <= kShadowEpsilon; }
inline float shadowDot3(const Vector4& a, const Vector4& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// p's x, y, z mapped by rows 0 to 2 of m plus row 3 (all four result components).
inline Vector4 shadowAffine(const Vector4& p, const Matrix4& m) {
    Vector4 out;
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m.at(0, c) + p[1] * m.at(1, c) + p[2] * m.at(2, c) + m.at(3, c);
    return out;
}

struct S_HEXAHEDRON {
    static constexpr uint32_t kAllPlanes = 63;
    static constexpr uint32_t kAllEdges = 4095;
    static constexpr uint32_t kAllCorners = 255;

    Vector4 corners[8];
    Vector4 planes[6];
    uint32_t planeMask;
    uint32_t edgeMask;
    uint32_t cornerMask;
};

// Scratch record of one hexahedron's corners against the other hexahedron's planes.
struct S_HEXAHEDRON_TEST {
    struct Corner {
        // Bit j: inside plane j of the other hexahedron (or that plane is disabled).
        uint32_t insideBits;
        float distance[6];
    };
    Corner corners[8];
    const S_HEXAHEDRON* hexahedron;
};

struct S_CLIP_POINTS {
    static constexpr uint32_t kMaxPoints = 48;
    Vector4 points[kMaxPoints];
    uint32_t count;
};

struct S_AABB {
    Vector4 min;
    Vector4 max;
};

// A point set seen from the origin along +z: largest |x/z|, largest |y/z|, smallest z, largest z.
struct S_PERSPECTIVE_EXTENT {
    float tanX;
    float tanY;
    float nearZ;
    float farZ;
};

// ---- hexahedra ----
// Enables every plane, edge and corner.
void closeHexahedron(S_HEXAHEDRON* h);
// Stores planeMask; the corners of every disabled plane's face are disabled, and an edge stays
// enabled only when both its planes are.
void setHexahedronPlaneMask(S_HEXAHEDRON* h, uint32_t planeMask);
// Corners and planes of an oriented box (masks are the caller's).
void hexahedronFromBoxMatrix(S_HEXAHEDRON* out, const Matrix4& boxMatrix);
// The frustum of a camera at eye looking along forward (forward, up, right orthonormal); corners
// take eye's w.
void hexahedronFromPerspective(S_HEXAHEDRON* out, const Vector4& eye, const Vector4& forward, const Vector4& up,
                               const Vector4& right, float nearZ, float farZ, float tanX, float tanY);
// The same with eye, forward, up and right taken from rows 3, 2, 1 and 0 of frame.
void hexahedronFromFrame(S_HEXAHEDRON* out, const Matrix4& frame, float nearZ, float farZ, float tanX, float tanY);
void hexahedronFromAabb(S_HEXAHEDRON* out, const Vector4& min, const Vector4& max);
// hexahedronFromAabb mapped by cornerMatrix (corners divided by w unless w is zero) with the planes
// mapped by planeMatrix, the inverse-transpose of cornerMatrix, and renormalised.
void hexahedronFromTransformedAabb(S_HEXAHEDRON* out, const Vector4& min, const Vector4& max,
                                   const Matrix4& cornerMatrix, const Matrix4& planeMatrix);

// ---- intersections ----
// The corners of each hexahedron inside the other, then the cuts of each one's edges with the
// other's planes, honouring the masks (edges toward a disabled corner are rays). out is cleared
// first; a hexahedron wholly inside the other gives its own corners and nothing else.
void intersectHexahedra(S_CLIP_POINTS* out, const S_HEXAHEDRON& a, const S_HEXAHEDRON& b);
// The same with every plane, edge and corner enabled. Appends to out (callers clear the count).
void intersectClosedHexahedra(S_CLIP_POINTS* out, const S_HEXAHEDRON& a, const S_HEXAHEDRON& b);
// The distances of a's corners to b's planes into testA and the other way round into testB.
void classifyHexahedra(S_HEXAHEDRON_TEST* testA, S_HEXAHEDRON_TEST* testB);
void initHexahedronTest(S_HEXAHEDRON_TEST* test, const S_HEXAHEDRON* h);

// ---- corner lists ----
void boxMatrixCorners(Vector4 out[8], const Matrix4& m);
void setAabbCorners(Vector4 out[8], const Vector4& min, const Vector4& max);
void transformAabbCorners(Vector4 out[8], const Vector4& min, const Vector4& max, const Matrix4& m);
// Near rectangle at nearZ, far one at farZ; here bit 1 selects +x, bit 2 +y, bit 4 the far side.
void extentCorners(const S_PERSPECTIVE_EXTENT& extent, Vector4 out[8]);

// ---- boxes ----
S_AABB emptyAabb();
void extendAabbByPoint(S_AABB* box, const Vector4& p);
void extendAabbByPoints(S_AABB* box, const Vector4* points, uint32_t count);
// Points mapped affinely (x, y, z by rows 0 to 2 plus row 3).
void extendAabbByTransformedPoints(S_AABB* box, const Vector4* points, uint32_t count, const Matrix4& m);
// Points mapped by all of m and divided by w unless w is zero.
void extendAabbByProjectedPoints(S_AABB* box, const Vector4* points, uint32_t count, const Matrix4& m);
// May be inverted (min > max) when the boxes are disjoint.
void intersectAabb(S_AABB* out, const S_AABB& a, const S_AABB& b);
void boxMatrixToAabb(S_AABB* out, const Matrix4& boxMatrix);
// The box of an oriented box carried by m; mt holds m's columns in its rows 0 to 2 (for a rigid
// view matrix that is its inverse).
void transformBoxMatrixToAabb(S_AABB* out, const Matrix4& boxMatrix, const Matrix4& m, const Matrix4& mt);
void boxMatrixFromAabb(Matrix4* out, const Vector4& min, const Vector4& max, const Matrix4& m);

// ---- perspective extents ----
S_PERSPECTIVE_EXTENT emptyExtent();
// Tangents only from points whose z is not zero; near and far from every point.
void extendExtentByPoint(S_PERSPECTIVE_EXTENT* extent, const Vector4& p);
void extendExtentByTransformedPoints(S_PERSPECTIVE_EXTENT* extent, const Vector4* points, uint32_t count,
                                     const Matrix4& m);
// Tangents maximum, near minimum, far maximum.
S_PERSPECTIVE_EXTENT uniteExtents(const S_PERSPECTIVE_EXTENT& a, const S_PERSPECTIVE_EXTENT& b);
bool isExtentValid(const S_PERSPECTIVE_EXTENT& e);
// tanX / tanY, or 1 when tanY is zero.
float extentAspect(const S_PERSPECTIVE_EXTENT& e);

// ---- spheres (centre x, y, z; radius w) ----
void growSphereByPoint(Vector4* sphere, const Vector4& p);
void growSphereByPoints(Vector4* sphere, const Vector4* points, uint32_t count);

// ---- tests ----
// 0 wholly inside the plane, 1 wholly outside, 2 crossing.
int32_t classifyBoxMatrixAgainstPlane(const Vector4& plane, const Matrix4& boxMatrix);
// A sphere given in cone space (apex at the origin, axis +z, radius slope x z at height z, cone
// length `length`); conservative: may accept spheres that miss the cone.
bool sphereTouchesCone(const Vector4& sphere, float slope, float length);

// ---- matrices ----
// Rows: normalise(up x direction), normalise(direction x row 0), direction, position (their w kept).
void frameFromDirection(Matrix4* out, const Vector4& direction, const Vector4& up, const Vector4& position);
// World to a space whose +z is direction, centred on eye (the rigid inverse of frameFromDirection).
void viewFromDirection(Matrix4* out, const Vector4& direction, const Vector4& up, const Vector4& eye);
void lightViewFromFrame(Matrix4* frameOut, Matrix4* viewOut, const Vector4& direction, const Vector4& up,
                        const Vector4& position);
// Orthographic projection with x mirrored; out is left as it was when a half size is zero. A zero
// depth range counts as 0.01.
void orthoProjection(Matrix4* out, float halfWidth, float halfHeight, float nearZ, float farZ);
// Perspective projection of an extent, depth nearZ -> 0 and farZ -> 1, x mirrored.
void perspectiveFromExtent(const S_PERSPECTIVE_EXTENT& extent, Matrix4* out);
// The up hint of a light space: (0, 1, 0), or (0, 0, 1) when the axis is nearly vertical.
Vector4 lightUpHint(float axisY);

} // namespace vxgl
