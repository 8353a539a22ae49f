// Cube shadow faces: the receivers' reach around the light, the per-face caster tests and the face
// view-projections.
#include "vxgl/shadow/CubeShadowFaces.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "vxgl/shadow/ShadowFitting.h"

namespace vxgl {

namespace {

// Face order is +X, -X, +Y, -Y, -Z, +Z, and bit n of every face mask stands for entry n. The Z
// pair starts with the negative side, unlike the other two; the interval switch and the bit tables
// in cubeFitFaceRanges rely on this order.
constexpr float kCubeDirections[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}};
// The Y faces take a Z up vector because their viewing direction is parallel to Y.
constexpr float kCubeUps[6][3] = {{0, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}, {0, 1, 0}, {0, 1, 0}};

// A caster box relative to the light.
struct CubeInterval {
    float lo[3];
    float hi[3];
};

CubeInterval cubeRelativeBox(const S_CUBE_BOUNDS& b, const Matrix4& casterBox) {
    S_AABB box;
    boxMatrixToAabb(&box, casterBox);
    CubeInterval r;
    for (int i = 0; i < 3; ++i) {
        r.lo[i] = box.min[i] - b.lightPosition[i];
        r.hi[i] = box.max[i] - b.lightPosition[i];
    }
    return r;
}

// The caster lies wholly beyond the receivers' reach on a collecting side.
bool cubeOutOfRange(const S_CUBE_BOUNDS& b, const CubeInterval& r) {
    const S_AABB& range = b.receiverRange;
    const uint32_t c = b.collecting;
    return ((c & 2) && r.hi[0] <= range.min[0]) || ((c & 8) && r.hi[1] <= range.min[1]) ||
           ((c & 16) && r.hi[2] <= range.min[2]) || ((c & 1) && r.lo[0] >= range.max[0]) ||
           ((c & 4) && r.lo[1] >= range.max[1]) || ((c & 32) && r.lo[2] >= range.max[2]);
}

// Face f's intervals of the caster: lateral a, lateral b, axis.
struct CubeFaceIntervals {
    float aMin, aMax, bMin, bMax, axisMin, axisMax;
};

// For faces looking down a negative axis the interval is negated and its ends swapped, so depth
// grows away from the light: x from -9 to -6 becomes 6 to 9 on face 1. The lateral intervals need
// no mirroring because the frustum test is symmetric.
CubeFaceIntervals cubeFaceIntervals(const CubeInterval& r, uint32_t face) {
    switch (face) {
    case 0:
        return {r.lo[2], r.hi[2], r.lo[1], r.hi[1], r.lo[0], r.hi[0]};
    case 1:
        return {r.lo[2], r.hi[2], r.lo[1], r.hi[1], -r.hi[0], -r.lo[0]};
    case 2:
        return {r.lo[0], r.hi[0], r.lo[2], r.hi[2], r.lo[1], r.hi[1]};
    case 3:
        return {r.lo[0], r.hi[0], r.lo[2], r.hi[2], -r.hi[1], -r.lo[1]};
    case 4:
        return {r.lo[0], r.hi[0], r.lo[1], r.hi[1], -r.hi[2], -r.lo[2]};
    default:
        return {r.lo[0], r.hi[0], r.lo[1], r.hi[1], r.lo[2], r.hi[2]};
    }
}

// A face sees a 90 degree pyramid, where a point is inside if both lateral offsets are smaller
// than its depth. The box is held against the pyramid's width at axisMax, its widest, so the test
// may accept a box that only comes close but does not reject one that reaches inside. With axisMax
// 5, a lateral span of 4 to 6 passes and 6 to 8 fails.
bool cubeInFaceFrustum(const S_CUBE_BOUNDS& b, const CubeFaceIntervals& i, uint32_t face) {
    return ((b.collecting >> face) & 1u) != 0 && i.axisMax > 0.0f && i.aMin < i.axisMax && -i.aMax < i.axisMax &&
           i.bMin < i.axisMax && -i.bMax < i.axisMax;
}

} // namespace

Vector4 cubeFaceDirection(uint32_t face) {
    const float* d = kCubeDirections[face % 6];
    return Vector4(d[0], d[1], d[2], 0.0f);
}

Vector4 cubeFaceUp(uint32_t face) {
    const float* u = kCubeUps[face % 6];
    return Vector4(u[0], u[1], u[2], 0.0f);
}

// The face ranges start inverted, so the first caster taken replaces both ends. The light
// position, minNear and farLimit are not touched.
void resetCubeBounds(S_CUBE_BOUNDS* b) {
    b->firstBox = emptyAabb();
    b->receiverRange = emptyAabb();
    for (S_CUBE_BOUNDS::Range& r : b->faceRanges)
        r = {FLT_MAX, FLT_MIN};
    b->collecting = 0;
    b->faceContentMask = 0;
}

// The receivers are the same boxes as the casters, cut down to the part inside the camera frustum.
// Call resetCubeBounds first: points are added to the existing receiverRange in world space, and
// the closing cubeFitFaceRanges turns that range into a light-relative one in place, so a second
// gather without a reset would mix the two spaces.
void cubeGatherBounds(S_CUBE_BOUNDS* b, const S_CAMERA& camera, const Vector4& lightPosition, float range,
                      const Matrix4* casters, uint32_t casterCount) {
    b->lightPosition = lightPosition;
    S_HEXAHEDRON frustum;
    cameraFrustumHexahedron(&frustum, camera, camera.nearPlane, camera.farPlane);
    S_CLIP_POINTS points;
    for (uint32_t i = 0; casters != nullptr && i < casterCount; ++i) {
        S_HEXAHEDRON h;
        hexahedronFromBoxMatrix(&h, casters[i]);
        closeHexahedron(&h);
        intersectHexahedra(&points, h, frustum);
        for (uint32_t k = 0; k < points.count; ++k) {
            const Vector4& p = points.points[k];
            extendAabbByPoint(&b->receiverRange, Vector4(p[0], p[1], p[2], 1.0f));
        }
    }
    cubeFitFaceRanges(b, range);
}

// Takes a world-space range and leaves it relative to the light and clamped to the light's reach
// r. With the light at x = 10, receivers from 4 to 13 and r = 5, the x range becomes -5 to 3, both
// X faces collect and farLimit is at least 5. If the receivers lie entirely on one side of the
// light along an axis, the opposite face stays out.
void cubeFitFaceRanges(S_CUBE_BOUNDS* b, float r) {
    S_AABB& range = b->receiverRange;
    for (int i = 0; i < 3; ++i) {
        range.min[i] = std::max(range.min[i] - b->lightPosition[i], -r);
        range.max[i] = std::min(range.max[i] - b->lightPosition[i], r);
    }
    b->farLimit = 0.0f;
    b->collecting = 0;
    constexpr uint32_t kNegativeBits[3] = {2, 8, 16};
    constexpr uint32_t kPositiveBits[3] = {1, 4, 32};
    for (int i = 0; i < 3; ++i) {
        if (range.min[i] < 0.0f) {
            b->collecting |= kNegativeBits[i];
            b->farLimit = std::max(b->farLimit, -range.min[i]);
        }
        if (range.max[i] > 0.0f) {
            b->collecting |= kPositiveBits[i];
            b->farLimit = std::max(b->farLimit, range.max[i]);
        }
    }
    b->farLimit = std::min(b->farLimit, r);
}

uint32_t cubeFaceTest(S_CUBE_BOUNDS* b, float aMin, float aMax, float bMin, float bMax, float axisMin, float axisMax,
                      uint32_t face, float* nearestDepth) {
    // The face number is checked before the frustum test, which shifts by it. A rejected caster
    // leaves the bounds and *nearestDepth unchanged.
    const CubeFaceIntervals i = {aMin, aMax, bMin, bMax, axisMin, axisMax};
    if (face >= S_CUBE_BOUNDS::kFaces || !cubeInFaceFrustum(*b, i, face))
        return 0;
    // A point of the frustum is no nearer on the axis than it is off it laterally.
    float nearest = axisMin;
    // A product above zero means the interval does not straddle the axis, so its end closer to
    // zero bounds the depth from below. With a from 3 to 5 and an axis span of 1 to 6, nearest
    // rises from 1 to 3, which gives a tighter near plane.
    if (aMin * aMax > 0.0f)
        nearest = std::max(nearest, std::min(std::fabs(aMin), std::fabs(aMax)));
    if (bMin * bMax > 0.0f)
        nearest = std::max(nearest, std::min(std::fabs(bMin), std::fabs(bMax)));
    nearest = std::max(nearest, b->minNear);
    if (nearestDepth != nullptr)
        *nearestDepth = nearest;
    S_CUBE_BOUNDS::Range& r = b->faceRanges[face];
    r.nearZ = std::min(r.nearZ, nearest);
    r.farZ = std::max(r.farZ, axisMax);
    b->faceContentMask |= 1u << face;
    return 1u << face;
}

// Unlike cubeTestCaster, this widens the range of each face taken and sets its content bit. Only
// the nearestDepths entries whose bits are returned have been written.
uint32_t cubeCollectCaster(S_CUBE_BOUNDS* b, const Matrix4& casterBox, float nearestDepths[6]) {
    const CubeInterval r = cubeRelativeBox(*b, casterBox);
    if (cubeOutOfRange(*b, r))
        return 0;
    uint32_t taken = 0;
    for (uint32_t face = 0; face < S_CUBE_BOUNDS::kFaces; ++face) {
        const CubeFaceIntervals i = cubeFaceIntervals(r, face);
        taken |= cubeFaceTest(b, i.aMin, i.aMax, i.bMin, i.bMax, i.axisMin, i.axisMax, face,
                              nearestDepths != nullptr ? &nearestDepths[face] : nullptr);
    }
    return taken;
}

uint32_t cubeTestCaster(const S_CUBE_BOUNDS& b, const Matrix4& casterBox) {
    const CubeInterval r = cubeRelativeBox(b, casterBox);
    if (cubeOutOfRange(b, r))
        return 0;
    uint32_t faces = 0;
    for (uint32_t face = 0; face < S_CUBE_BOUNDS::kFaces; ++face)
        if (cubeInFaceFrustum(b, cubeFaceIntervals(r, face), face))
            faces |= 1u << face;
    return faces;
}

void cubeComputeFaceMatrices(S_CUBE_BOUNDS* b, Matrix4 faceViewProjections[6], Matrix4* distance, Vector4* lightVector,
                             float* depthBias) {
    float nearMin = FLT_MAX;
    float farMax = FLT_MIN;
    for (uint32_t face = 0; face < S_CUBE_BOUNDS::kFaces; ++face) {
        if (((b->faceContentMask >> face) & 1u) == 0)
            continue;
        S_CUBE_BOUNDS::Range& r = b->faceRanges[face];
        // The raised near value is stored back, so faceRanges holds the plane actually used. The
        // far plane stops at farLimit, since no receiver lies beyond it.
        const float n = std::max(b->minNear, r.nearZ);
        r.nearZ = n;
        nearMin = std::min(nearMin, n);
        farMax = std::max(farMax, r.farZ);
        const float f = std::min(r.farZ, b->farLimit);
        // A face whose casters end at its near plane has no depth range: it keeps its matrix.
        if (!(f > n))
            continue;
        // The unit scales give the 90 degree field, with x mirrored. Depth runs from 0 at n to 1
        // at f: for n = 1 and f = 5, z = 5 gives (1.25 * 5 - 1.25) / 5 = 1.
        Matrix4 p(Vector4(-1.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f, 0.0f, 0.0f),
                  Vector4(0.0f, 0.0f, f / (f - n), 1.0f), Vector4(0.0f, 0.0f, n * f / (n - f), 0.0f));
        Matrix4 v;
        viewFromDirection(&v, cubeFaceDirection(face), cubeFaceUp(face), b->lightPosition);
        Matrix4::multiply(&faceViewProjections[face], v, p);
    }
    farMax = std::min(farMax, b->farLimit);
    // A cube's corner is sqrt(3) times as far from the center as its face, so this scale covers
    // the longest possible distance. A point transformed by *distance has s * (point - light) in
    // xyz and -s * nearMin in w; the length of xyz plus w runs from 0 at nearMin to 1 at the
    // corner. For nearMin 1 and farMax 5, s is about 0.13.
    const float s = 1.0f / (std::sqrt(3.0f) * farMax - nearMin);
    const Vector4& l = b->lightPosition;
    *distance = Matrix4(Vector4(s, 0.0f, 0.0f, 0.0f), Vector4(0.0f, s, 0.0f, 0.0f), Vector4(0.0f, 0.0f, s, 0.0f),
                        Vector4(-s * l[0], -s * l[1], -s * l[2], -s * nearMin));
    *lightVector = Vector4(-l[0], -l[1], -l[2], s);
    *depthBias = -s * nearMin;
}

} // namespace vxgl
