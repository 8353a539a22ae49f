// Cube shadow faces: which faces collect, the per-face caster tests against a brute-force frustum
// test, the conservative nearest depth, and casters landing inside their face's projection.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "vxgl/shadow/CubeShadowFaces.h"
#include "vxgl/shadow/ShadowMapper.h"

using namespace vxgl;

namespace cube_shadow_faces_test {

Matrix4 boxMatrix(const Vector4& min, const Vector4& max) { return casterBoxFromBounds({min, max, nullptr}); }

// Bounds with the light at the origin and receivers reaching range in every direction the mask
// names.
S_CUBE_BOUNDS boundsFacing(uint32_t faces, float reach) {
    // In this mask the even bit is the high side for x and y, but for z bit 4 is the low side and
    // bit 5 the high side. A side that is not named stops at 1 on the far side of the light: mask
    // 1 with reach 50 gives x from 1 to 50, and y and z from 1 to -1, which is an inverted range.
    S_CUBE_BOUNDS b;
    resetCubeBounds(&b);
    b.lightPosition = Vector4(0, 0, 0, 1);
    const float lo = -reach;
    b.receiverRange = {Vector4((faces & 2) ? lo : 1, (faces & 8) ? lo : 1, (faces & 16) ? lo : 1, 1),
                       Vector4((faces & 1) ? reach : -1, (faces & 4) ? reach : -1, (faces & 32) ? reach : -1, 1)};
    // The light range of 1000 is far above the reaches used here, so it does not clamp them.
    cubeFitFaceRanges(&b, 1000.0f);
    return b;
}

// Face f's axis and lateral coordinates of a light-relative point.
void faceCoordinates(uint32_t f, const Vector4& p, float* axis, float* a, float* b) {
    // The dot product with the face direction is the signed depth along the face, positive in
    // front of it. The two lateral values are the other two coordinates without the face's own
    // orientation or sign, which is enough because callers compare only their absolute values.
    const Vector4 d = cubeFaceDirection(f);
    *axis = p[0] * d[0] + p[1] * d[1] + p[2] * d[2];
    switch (f) {
    case 0: case 1: *a = p[2]; *b = p[1]; break;
    case 2: case 3: *a = p[0]; *b = p[2]; break;
    default: *a = p[0]; *b = p[1]; break;
    }
}

TEST(CubeShadowFaces, ReceiversOnOneSideCollectOnlyThatFace) {
    S_CUBE_BOUNDS b;
    resetCubeBounds(&b);
    b.lightPosition = Vector4(10, 2, 0, 1);
    // Receivers on the light's +x axis only.
    b.receiverRange = {Vector4(12, 2, 0, 1), Vector4(20, 2, 0, 1)};
    // Relative to the light the receivers span 2 to 10 on x, so only bit 0 is set and the far
    // limit is 20 - 10 = 10.
    cubeFitFaceRanges(&b, 100.0f);
    EXPECT_EQ(b.collecting, 1u);
    EXPECT_FLOAT_EQ(b.farLimit, 10.0f);
    float depths[6] = {};
    // This box spans -6 to -4 from the light, on a side without receivers, so it must neither
    // return a face nor mark one as having content. The next box spans 3 to 5 on the collecting
    // side.
    EXPECT_EQ(cubeCollectCaster(&b, boxMatrix(Vector4(4, 1, -1, 1), Vector4(6, 3, 1, 1)), depths), 0u)
        << "a caster on the -x side";
    EXPECT_EQ(b.faceContentMask, 0u);
    EXPECT_EQ(cubeCollectCaster(&b, boxMatrix(Vector4(13, 1, -1, 1), Vector4(15, 3, 1, 1)), depths), 1u);

    // A light range below the receivers' reach clamps it.
    S_CUBE_BOUNDS c;
    resetCubeBounds(&c);
    c.lightPosition = Vector4(0, 0, 0, 1);
    c.receiverRange = {Vector4(-50, -1, -1, 1), Vector4(40, 1, 1, 1)};
    // The reaches of 50 and 40 are both cut to 8. The receivers surround the light on each axis,
    // so all six faces collect and the mask is 63.
    cubeFitFaceRanges(&c, 8.0f);
    EXPECT_FLOAT_EQ(c.farLimit, 8.0f);
    EXPECT_FLOAT_EQ(c.receiverRange.min[0], -8.0f);
    EXPECT_FLOAT_EQ(c.receiverRange.max[0], 8.0f);
    EXPECT_EQ(c.collecting, 63u);
}

TEST(CubeShadowFaces, NearestDepthIsNoNearerThanTheLateralOffset) {
    struct Case {
        Vector4 min, max;
        float nearest;
        const char* what;
    };
    // In the second case the box begins at x = 3, but a point is inside the +x frustum only where
    // its y does not exceed its x. With y starting at 5, nothing nearer than x = 5 can be seen, so
    // the near depth can move out to 5. In the third case the box contains the light, and a small
    // positive value stands in because a perspective projection needs a near plane above zero.
    const Case cases[] = {
        {Vector4(3, -1, -1, 1), Vector4(6, 1, 1, 1), 3.0f, "straddling the +x axis: its min x"},
        {Vector4(3, 5, -1, 1), Vector4(8, 6, 1, 1), 5.0f, "wholly 5 above the axis"},
        {Vector4(-1, -1, -1, 1), Vector4(6, 1, 1, 1), 1.0e-4f, "around the light: the least near"},
    };
    for (const Case& c : cases) {
        S_CUBE_BOUNDS b = boundsFacing(63, 50.0f);
        float depths[6] = {};
        const uint32_t faces = cubeCollectCaster(&b, boxMatrix(c.min, c.max), depths);
        // The depth for face 0 says something only if that face took the box, so the case stops
        // here otherwise.
        ASSERT_NE(faces & 1u, 0u) << c.what;
        EXPECT_FLOAT_EQ(depths[0], c.nearest) << c.what;
        // The bounds are new for each case and hold one caster, so the face's range is exactly
        // that caster's range.
        EXPECT_FLOAT_EQ(b.faceRanges[0].nearZ, c.nearest) << c.what;
        EXPECT_FLOAT_EQ(b.faceRanges[0].farZ, c.max[0]) << c.what;
    }
}

// Random boxes: a face takes a box exactly when part of the box lies in the face's frustum.
TEST(CubeShadowFaces, FaceTestsAgreeWithABruteForceFrustumTest) {
    // The seed is fixed so a failure can be repeated, but the distribution's output and the order
    // in which constructor arguments are evaluated vary between toolchains. The checks must
    // therefore hold for any boxes, not for one known set.
    std::mt19937 random(7);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    // Tests a grid of 13 points per axis against the six frustums. The edges are inclusive, so a
    // point on a diagonal counts for both faces. A frustum that cuts only a corner between grid
    // points is missed, so the result can be too small but not too large.
    auto sampledFaces = [](const Vector4& min, const Vector4& max) {
        uint32_t faces = 0;
        constexpr int n = 12;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j <= n; ++j)
                for (int k = 0; k <= n; ++k) {
                    const Vector4 p(min[0] + (max[0] - min[0]) * float(i) / n, min[1] + (max[1] - min[1]) * float(j) / n,
                                    min[2] + (max[2] - min[2]) * float(k) / n, 1);
                    for (uint32_t f = 0; f < 6; ++f) {
                        float axis, a, b;
                        faceCoordinates(f, p, &axis, &a, &b);
                        if (axis > 0 && std::fabs(a) <= axis && std::fabs(b) <= axis)
                            faces |= 1u << f;
                    }
                }
        return faces;
    };
    int disagreements = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const Vector4 min(uniform(-10, 8), uniform(-10, 8), uniform(-10, 8), 1);
        const Vector4 max(min[0] + uniform(0.2f, 4), min[1] + uniform(0.2f, 4), min[2] + uniform(0.2f, 4), 1);
        // New bounds for each trial, so the content mask compared below comes from this box alone.
        S_CUBE_BOUNDS b = boundsFacing(63, 50.0f);
        const uint32_t tested = cubeTestCaster(b, boxMatrix(min, max));
        const uint32_t collected = cubeCollectCaster(&b, boxMatrix(min, max), nullptr);
        EXPECT_EQ(tested, collected);
        EXPECT_EQ(b.faceContentMask, collected);
        const uint32_t sampled = sampledFaces(min, max);
        // This direction has no tolerance: a face that missed such a box would lack its shadow.
        EXPECT_EQ(sampled & ~tested, 0u) << "a face with a box point in its frustum must take the box";
        // A face taking a box the samples missed: the box only grazes that frustum.
        const uint32_t grazed = sampledFaces(Vector4(min[0] - 0.4f, min[1] - 0.4f, min[2] - 0.4f, 1),
                                             Vector4(max[0] + 0.4f, max[1] + 0.4f, max[2] + 0.4f, 1));
        EXPECT_EQ(tested & ~grazed, 0u) << "a face takes no box away from its frustum";
        disagreements += tested != sampled;
    }
    // At most 29 of the 300 boxes may differ, which keeps the face test from passing by simply
    // taking too much.
    EXPECT_LT(disagreements, 30);
}

// A caster's points on its face's side land inside the face's projection with depth in [0, 1];
// the distance matrix normalises the light distance between the nearest near and the far corner.
TEST(CubeShadowFaces, FaceMatricesHoldTheirCasters) {
    S_CUBE_BOUNDS b = boundsFacing(63, 40.0f);
    // Moving the light after the fit leaves the collecting mask and far limit as they were. The
    // caster is given in world space, so its x range of 5 to 8 lies 4 to 7 in front of the light.
    b.lightPosition = Vector4(1, 2, 3, 1);
    const Vector4 min(5, 0, 2, 1);
    const Vector4 max(8, 3, 5, 1);
    float depths[6];
    const uint32_t faces = cubeCollectCaster(&b, boxMatrix(min, max), depths);
    ASSERT_NE(faces, 0u);
    Matrix4 faceMatrices[6];
    // Filled with a recognisable matrix, so that a face without casters can be shown to have been
    // left alone.
    for (Matrix4& m : faceMatrices)
        m = shadowSentinelMatrix();
    Matrix4 distance;
    Vector4 light;
    float depthBias = 0.0f;
    cubeComputeFaceMatrices(&b, faceMatrices, &distance, &light, &depthBias);
    int inside = 0;
    for (uint32_t f = 0; f < 6; ++f) {
        if (((faces >> f) & 1u) == 0) {
            EXPECT_TRUE(Matrix4::isEqual(faceMatrices[f], shadowSentinelMatrix())) << "face " << f << " kept";
            continue;
        }
        for (int i = 0; i <= 6; ++i)
            for (int j = 0; j <= 6; ++j)
                for (int k = 0; k <= 6; ++k) {
                    // The box is 3 long on each axis, and the grid includes its corners, where the
                    // projection is most likely to be exceeded.
                    const Vector4 p(min[0] + 3 * i / 6.0f, min[1] + 3 * j / 6.0f, min[2] + 3 * k / 6.0f, 1);
                    float axis, a, c;
                    // The frustum test needs the point relative to the light at (1, 2, 3), while
                    // the face matrix below takes the world point.
                    faceCoordinates(f, Vector4(p[0] - 1, p[1] - 2, p[2] - 3, 1), &axis, &a, &c);
                    if (!(axis > 0 && std::fabs(a) <= axis && std::fabs(c) <= axis))
                        continue;
                    Vector4 q;
                    Matrix4::transformVector4(&q, faceMatrices[f], p);
                    // The sign is checked before dividing, because a point behind the face could
                    // otherwise give coordinates that look valid.
                    ASSERT_GT(q[3], 0.0f);
                    EXPECT_LE(std::fabs(q[0] / q[3]), 1.0001f) << f;
                    EXPECT_LE(std::fabs(q[1] / q[3]), 1.0001f) << f;
                    EXPECT_GE(q[2] / q[3], -1e-4f) << f;
                    EXPECT_LE(q[2] / q[3], 1.0001f) << f;
                    ++inside;
                }
    }
    // Guards against a loop that skips each point. Relative to the light the box is 4 to 7 deep
    // and at most 2 off the axis, so its 343 grid points all fall in face 0.
    EXPECT_GT(inside, 50);
    const float s = light[3];
    EXPECT_GT(s, 0.0f);
    // The vector holds the negated light position, with the distance scale in w.
    EXPECT_TRUE(light == Vector4(-1, -2, -3, s));
    Vector4 d;
    // The point is 5 from the light along x and the nearest depth is 4. The transformed length is
    // 5s and the fourth component is -4s, so their sum is s * (5 - 4).
    const Vector4 p(6, 2, 3, 1);
    Matrix4::transformVector4(&d, distance, p);
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_NEAR(length + d[3], s * (5.0f - depths[0]), 1e-5f);
    EXPECT_FLOAT_EQ(depthBias, d[3]);
}

// Seeded scenes of boxes on a ground slab around a point light, gathered through a camera: every
// point of a collected caster inside a face's frustum lies inside that face's projection, with its
// depth between the face's near and far planes.
TEST(CubeShadowFaces, SeededCastersLieInsideTheirFaces) {
    std::mt19937 random(11);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    int checked = 0;
    for (int scene = 0; scene < 10; ++scene) {
        S_CAMERA camera{};
        camera.eye = Vector4(uniform(-20, 20), uniform(4, 12), -30, 1);
        camera.target = Vector4(uniform(-5, 5), 0, uniform(-5, 5), 1);
        camera.up = Vector4(0, 1, 0, 0);
        camera.nearPlane = 1.0f;
        camera.farPlane = 100.0f;
        camera.fov = 1.0471976f;
        camera.aspect = 1.5f;
        // Index 0 is the ground slab, with its top at y = 0; the random boxes stand on it.
        std::vector<std::pair<Vector4, Vector4>> boxes = {{Vector4(-40, -1, -40, 1), Vector4(40, 0, 40, 1)}};
        for (int i = 0; i < 4; ++i) {
            const Vector4 min(uniform(-10, 8), 0, uniform(-10, 8), 1);
            boxes.emplace_back(min, Vector4(min[0] + uniform(0.5f, 3), uniform(1, 5), min[2] + uniform(0.5f, 3), 1));
        }
        std::vector<Matrix4> matrices;
        for (const auto& [min, max] : boxes)
            matrices.push_back(boxMatrix(min, max));
        S_CUBE_BOUNDS b;
        resetCubeBounds(&b);
        const Vector4 light(uniform(-6, 6), uniform(2, 8), uniform(-6, 6), 1);
        cubeGatherBounds(&b, camera, light, 25.0f, matrices.data(), uint32_t(matrices.size()));
        ASSERT_NE(b.collecting, 0u);
        // All casters must be collected before the matrices are computed, since each one can widen
        // the near and far range of its faces.
        std::vector<uint32_t> taken;
        for (const Matrix4& m : matrices)
            taken.push_back(cubeCollectCaster(&b, m, nullptr));
        Matrix4 faces[6];
        Matrix4 distance;
        Vector4 lightVector;
        float bias;
        cubeComputeFaceMatrices(&b, faces, &distance, &lightVector, &bias);
        // Starts after the ground slab: the slab takes part in the ranges, but its points are not
        // sampled.
        for (size_t n = 1; n < boxes.size(); ++n) {
            const auto& [min, max] = boxes[n];
            for (uint32_t f = 0; f < 6; ++f) {
                if (((taken[n] >> f) & 1u) == 0)
                    continue;
                for (int i = 0; i <= 4; ++i)
                    for (int j = 0; j <= 4; ++j)
                        for (int k = 0; k <= 4; ++k) {
                            const Vector4 p(min[0] + (max[0] - min[0]) * i / 4.0f, min[1] + (max[1] - min[1]) * j / 4.0f,
                                            min[2] + (max[2] - min[2]) * k / 4.0f, 1);
                            float axis, a, c;
                            faceCoordinates(f, Vector4(p[0] - light[0], p[1] - light[1], p[2] - light[2], 1), &axis,
                                            &a, &c);
                            // Points almost level with the light are left out because the
                            // perspective divide is unstable there, and points deeper than the
                            // light range of 25 because the faces need not reach them.
                            if (!(axis > 1e-3f && std::fabs(a) <= axis && std::fabs(c) <= axis) || axis > 25.0f)
                                continue;
                            Vector4 q;
                            Matrix4::transformVector4(&q, faces[f], p);
                            ASSERT_GT(q[3], 0.0f);
                            ASSERT_LE(std::fabs(q[0] / q[3]), 1.0001f) << scene << " face " << f;
                            ASSERT_LE(std::fabs(q[1] / q[3]), 1.0001f) << scene << " face " << f;
                            ASSERT_GE(q[2] / q[3], -1e-4f) << scene << " face " << f;
                            ASSERT_LE(q[2] / q[3], 1.0001f) << scene << " face " << f;
                            ++checked;
                        }
            }
        }
    }
    // Makes sure that enough points passed the filters for the scenes to have tested something.
    EXPECT_GT(checked, 500);
}

// A face whose casters end where they begin keeps its previous matrix; with no caster at all the
// nearest near stays the largest float and the scale goes negative.
TEST(CubeShadowFaces, DegenerateRangesKeepPreviousMatrices) {
    S_CUBE_BOUNDS b = boundsFacing(63, 40.0f);
    // The content bit is set by hand so that the face counts as used while its near and far are
    // both 3. A projection built from that range would divide by zero.
    b.faceContentMask = 1;
    b.faceRanges[0] = {3.0f, 3.0f};
    Matrix4 faces[6];
    const Matrix4 marker = Matrix4::identity();
    for (Matrix4& m : faces)
        m = marker;
    Matrix4 distance;
    Vector4 light;
    float bias = 0.0f;
    cubeComputeFaceMatrices(&b, faces, &distance, &light, &bias);
    EXPECT_TRUE(Matrix4::isEqual(faces[0], marker));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(faces[0].raw()[i]));

    // These bounds were reset and never given a caster. The far limit minus the largest float is
    // negative, which gives the scale its sign.
    S_CUBE_BOUNDS empty = boundsFacing(63, 40.0f);
    cubeComputeFaceMatrices(&empty, faces, &distance, &light, &bias);
    EXPECT_LT(light[3], 0.0f);
}

} // namespace cube_shadow_faces_test
