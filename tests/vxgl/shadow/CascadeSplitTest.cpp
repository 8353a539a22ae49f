// Cascade fitting, split values and the marking of visible cascades.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "vxgl/shadow/CascadeSplit.h"

using namespace vxgl;

namespace cascade_split_test {

constexpr float kFov = 1.0471976f; // 60 degrees

S_CASCADE_SET makeSet(float d0, float d1, float d2, float d3) {
    S_CASCADE_SET set;
    std::memset(&set, 0, sizeof set);
    set.count = 4;
    const float d[4] = {d0, d1, d2, d3};
    for (uint32_t i = 0; i < 4; ++i) {
        set.splitFar[i] = d[i];
        set.records[i].lightDirection = Vector4(0.3f, -1.0f, 0.2f, 0.0f);
        set.records[i].mapSize = 1024.0f;
        set.records[i].casterReach = 50.0f;
    }
    set.camera.eye = Vector4(3.0f, 5.0f, -2.0f, 1.0f);
    set.camera.target = Vector4(13.0f, 4.0f, 8.0f, 1.0f);
    set.camera.up = Vector4(0.0f, 1.0f, 0.0f, 0.0f);
    set.camera.nearPlane = 1.0f;
    set.camera.farPlane = 1000.0f;
    set.camera.fov = kFov;
    set.camera.aspect = 16.0f / 9.0f;
    return set;
}

Vector3 viewDirection(const S_CASCADE_SET& set) {
    Vector3 d(set.camera.target[0] - set.camera.eye[0], set.camera.target[1] - set.camera.eye[1],
              set.camera.target[2] - set.camera.eye[2]);
    return d.normalize();
}

// A world point at view depth `depth`, offset across the view by fractions of the slice's width.
Vector3 pointAt(const S_CASCADE_SET& set, float depth, float fx, float fy) {
    const Vector3 z = viewDirection(set);
    Vector3 x = Vector3::cross(Vector3(0.0f, 1.0f, 0.0f), z).normalize();
    const Vector3 y = Vector3::cross(z, x);
    const float tanY = std::tan(kFov * 0.5f);
    const Vector3 eye(set.camera.eye[0], set.camera.eye[1], set.camera.eye[2]);
    return eye + z * depth + x * (fx * depth * tanY * set.camera.aspect) + y * (fy * depth * tanY);
}

Vector4 project(const Matrix4& m, const Vector3& p) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, Vector4(p[0], p[1], p[2], 1.0f));
    return out;
}

TEST(CascadeSplit, SplitValuesGiveViewDepthFromCascadeZeroTextureCoordinates) {
    S_CASCADE_SET set = makeSet(10.0f, 30.0f, 90.0f, 270.0f);
    Matrix4 matrices[4];
    S_CASCADE_FIT fits[4];
    S_CASCADE_SPLIT_PARAMS params;
    ASSERT_TRUE(computeCascadeSplitParameters(&set, matrices, &params, fits));
    EXPECT_FLOAT_EQ(params.p[4], 20.0f);
    EXPECT_FLOAT_EQ(params.p[5], 80.0f);
    EXPECT_FLOAT_EQ(params.p[6], 260.0f);
    EXPECT_EQ(params.p[7], 0.0f);

    // t . p[0..3] = view depth - d0 wherever the point is, inside cascade 0 or beyond it.
    const struct {
        float depth, fx, fy;
    } points[] = {{1.0f, 0.0f, 0.0f}, {5.0f, 0.9f, -0.9f}, {10.0f, -1.0f, 1.0f}, {60.0f, 0.3f, 0.5f}, {250.0f, -0.5f, 0.1f}};
    for (const auto& q : points) {
        const Vector4 clip = project(matrices[0], pointAt(set, q.depth, q.fx, q.fy));
        const float t[4] = {0.5f * clip[0] + 0.5f * clip[3], -0.5f * clip[1] + 0.5f * clip[3], clip[2], clip[3]};
        const float dotted = t[0] * params.p[0] + t[1] * params.p[1] + t[2] * params.p[2] + t[3] * params.p[3];
        EXPECT_NEAR(dotted, q.depth - 10.0f, 2e-3f * (1.0f + q.depth)) << "depth " << q.depth;
    }
}

TEST(CascadeSplit, EachFitHoldsItsWholeSliceInsideTheMap) {
    S_CASCADE_SET set = makeSet(10.0f, 30.0f, 90.0f, 270.0f);
    Matrix4 matrices[4];
    S_CASCADE_FIT fits[4];
    S_CASCADE_SPLIT_PARAMS params;
    ASSERT_TRUE(computeCascadeSplitParameters(&set, matrices, &params, fits));
    float previousFar = set.camera.nearPlane;
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(fits[i].nearDepth, previousFar) << i;
        EXPECT_FLOAT_EQ(fits[i].farDepth, set.splitFar[i]) << i;
        for (float depth : {previousFar, set.splitFar[i]})
            for (float fx : {-1.0f, 1.0f})
                for (float fy : {-1.0f, 1.0f}) {
                    const Vector4 clip = project(matrices[i], pointAt(set, depth, fx, fy));
                    EXPECT_LE(std::fabs(clip[0]), 1.0f + 1e-4f) << i;
                    EXPECT_LE(std::fabs(clip[1]), 1.0f + 1e-4f) << i;
                    EXPECT_GE(clip[2], 0.0f) << i;
                    EXPECT_LE(clip[2], 1.0f) << i;
                }
        previousFar = set.splitFar[i];
    }
    // Fitting borrows the camera's range and gives it back.
    EXPECT_EQ(set.camera.nearPlane, 1.0f);
    EXPECT_EQ(set.camera.farPlane, 1000.0f);
}

TEST(CascadeSplit, SnappedFitsMoveTheMapByWholeTexels) {
    S_CASCADE_SET set = makeSet(10.0f, 30.0f, 90.0f, 270.0f);
    Matrix4 before, after;
    S_CASCADE_FIT fitBefore, fitAfter;
    ASSERT_TRUE(fitCascade(&set, &before, 2, &fitBefore));
    set.camera.eye[0] += 0.37f;
    set.camera.target[0] += 0.37f;
    ASSERT_TRUE(fitCascade(&set, &after, 2, &fitAfter));
    ASSERT_FLOAT_EQ(fitBefore.sphere[3], fitAfter.sphere[3]);
    // A fixed world point lands on the same texel grid in both maps.
    const float texelClip = 2.0f / set.records[2].mapSize;
    for (const Vector3& p : {Vector3(0.0f, 0.0f, 0.0f), Vector3(40.0f, -3.0f, 25.0f)}) {
        const Vector4 a = project(before, p);
        const Vector4 b = project(after, p);
        for (int axis = 0; axis < 2; ++axis) {
            const float texels = (b[axis] - a[axis]) / texelClip;
            EXPECT_NEAR(texels, std::round(texels), 2e-2f) << axis;
        }
    }
}

TEST(CascadeSplit, MarksOnlyCascadesBeyondThePreviousFar) {
    const struct {
        float d[4];
        uint32_t count, initialMask, expected;
    } cases[] = {
        {{10.0f, 30.0f, 90.0f, 270.0f}, 4, 0, 0xF},
        // Cascades whose far does not exceed the previous one are never marked.
        {{10.0f, 10.0f, 5.0f, 40.0f}, 4, 0, 0x9},
        // A first far at the camera's near leaves cascade 0 out.
        {{1.0f, 30.0f, 90.0f, 270.0f}, 4, 0, 0xE},
        // Bits are only added; only the first count cascades are looked at.
        {{10.0f, 30.0f, 90.0f, 270.0f}, 2, 0x8, 0xB},
    };
    for (const auto& c : cases) {
        S_CASCADE_SET set = makeSet(c.d[0], c.d[1], c.d[2], c.d[3]);
        set.count = c.count;
        set.visibleMask = c.initialMask;
        for (uint32_t i = 0; i < 4; ++i)
            set.matrices[i] = Matrix4::identity();
        markVisibleCascades(&set, nullptr);
        EXPECT_EQ(set.visibleMask, c.expected) << c.d[0] << " " << c.d[1] << " " << c.d[2] << " " << c.d[3];
        EXPECT_EQ(set.camera.nearPlane, 1.0f);
        EXPECT_EQ(set.camera.farPlane, 1000.0f);
    }
}

TEST(CascadeSplit, VisibilityNeedsACasterOverTheCascade) {
    S_CASCADE_SET set = makeSet(10.0f, 30.0f, 90.0f, 270.0f);
    set.count = 1;
    S_CASCADE_FIT fit;
    ASSERT_TRUE(fitCascade(&set, &set.matrices[0], 0, &fit));
    const Vector3 centre(fit.sphere[0], fit.sphere[1], fit.sphere[2]);
    Vector3 light(0.3f, -1.0f, 0.2f);
    light.normalize();
    // The light map's own x axis, so the box's half width along it is exactly the radius.
    const Vector3 across = Vector3::cross(Vector3(0.0f, 1.0f, 0.0f), light).normalize();
    const float r = fit.sphere[3];
    const struct {
        Vector3 position;
        float radius;
        bool visible;
    } cases[] = {
        {centre, 1.0f, true},
        // Between the light and the cascade: it casts into it.
        {centre - light * (r + 500.0f), 1.0f, true},
        // Beside the cascade, but large enough to reach over its edge.
        {centre + across * (r + 5.0f), 6.0f, true},
        {centre + across * (r + 5.0f), 4.0f, false},
        // Beyond the cascade seen from the light: its shadow falls elsewhere.
        {centre + light * (r + 10.0f), 2.0f, false},
    };
    for (const auto& c : cases) {
        const Vector4 sphere(c.position[0], c.position[1], c.position[2], c.radius);
        S_CASCADE_SCENE scene{&sphere, 1};
        set.visibleMask = 0;
        markVisibleCascades(&set, &scene);
        EXPECT_EQ(set.visibleMask, c.visible ? 1u : 0u) << c.radius;
    }
    S_CASCADE_SCENE empty{};
    set.visibleMask = 0;
    markVisibleCascades(&set, &empty);
    EXPECT_EQ(set.visibleMask, 0u);
}

TEST(CascadeSplit, DegenerateInputsFailWithoutWriting) {
    S_CASCADE_SET set = makeSet(10.0f, 30.0f, 90.0f, 270.0f);
    Matrix4 matrix = Matrix4::identity();
    S_CASCADE_FIT fit{};
    EXPECT_FALSE(fitCascade(&set, &matrix, 4, &fit));
    set.count = 2;
    EXPECT_FALSE(fitCascade(&set, &matrix, 2, &fit));
    set.records[0].lightDirection = Vector4(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(fitCascade(&set, &matrix, 0, &fit));
    // A slice without depth (far not beyond the previous far) does not fit.
    set.splitFar[1] = set.splitFar[0];
    EXPECT_FALSE(fitCascade(&set, &matrix, 1, &fit));
    EXPECT_TRUE(Matrix4::isEqual(matrix, Matrix4::identity()));
    EXPECT_EQ(fit.sphere[3], 0.0f);

    // A light matrix without an inverse still gives the distances, and no depth plane.
    S_CASCADE_SPLIT_PARAMS params;
    std::memset(&params, 0xFF, sizeof params);
    Matrix4 flat = Matrix4::identity();
    flat.at(2, 2) = 0.0f;
    EXPECT_FALSE(computeSplitParametersForMatrix(set, &params, flat));
    EXPECT_FLOAT_EQ(params.p[4], 0.0f);
    EXPECT_FLOAT_EQ(params.p[5], 80.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(params.p[k], 0.0f);
    EXPECT_EQ(splitDistance(set, 3), 270.0f);
    EXPECT_EQ(splitDistance(set, 4), 0.0f);
}

} // namespace cascade_split_test
