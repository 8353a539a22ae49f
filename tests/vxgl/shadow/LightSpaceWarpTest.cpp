// The light-space perspective warp: the warp decision and light views, the preparation's limits,
// the caster tests, and seeded scenes whose shadowed receivers and casters land inside the final
// light matrix on every path.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

#include "vxgl/shadow/LSPShadowMapper.h"
#include "vxgl/shadow/LightSpaceWarp.h"
#include "vxgl/shadow/ShadowFitting.h"

using namespace vxgl;

namespace light_space_warp_test {

S_CAMERA makeCamera(const Vector4& eye, const Vector4& target) {
    S_CAMERA c{};
    c.eye = eye;
    c.target = target;
    c.up = Vector4(0, 1, 0, 0);
    c.nearPlane = 1.0f;
    c.farPlane = 90.0f;
    c.fov = 1.0471976f;
    c.aspect = 1.6f;
    Matrix4::lookAtRH(&c.view, Vector3(eye[0], eye[1], eye[2]), Vector3(target[0], target[1], target[2]),
                      Vector3(0, 1, 0));
    return c;
}

Matrix4 boxMatrix(const Vector4& min, const Vector4& max) {
    return casterBoxFromBounds({min, max, nullptr});
}

Vector4 normalised(const Vector4& v) {
    const float inv = 1.0f / std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return Vector4(v[0] * inv, v[1] * inv, v[2] * inv, 0.0f);
}

// One frame of one state: decision, light view, preparation, collection and the final matrix.
struct Frame {
    S_CAMERA camera;
    S_LSP_SETTINGS settings;
    S_LSP_STATE state;
    std::vector<Vector4> points;
    Matrix4 viewProjection = shadowSentinelMatrix();
    bool prepared = false;
    uint32_t accepted = 0;

    Frame(const S_CAMERA& c, uint8_t collectorKind) : camera(c) {
        settings.collectorKind = collectorKind;
        initLspState(&state, &camera, &settings);
    }
    void run(const Vector4& light, const std::vector<Matrix4>& boxes, bool compute = true) {
        ASSERT_TRUE(resetLspState(&state));
        const Vector4 v = lspViewDirection(camera);
        const float c = decideWarp(&settings, v, light);
        if (settings.warped != 0) {
            lspSetupWarpedView(&state, v, c, light);
            prepared = lspPrepareWarped(&state, boxes.data(), uint32_t(boxes.size()));
        } else {
            lspSetupUniformView(&state, v, light);
            prepared = lspPrepareUniform(&state, boxes.data(), uint32_t(boxes.size()));
        }
        points.assign(boxes.size() * S_LSP_STATE::kPointsPerCaster, Vector4(0, 0, 0, 0));
        state.casterPoints = points.data();
        state.casterPointCapacity = uint32_t(points.size());
        if (state.hasReceivers != 0) {
            for (const Matrix4& box : boxes) {
                float nearest = 0.0f;
                bool ok;
                if (settings.warped == 0)
                    ok = lspCollectCasterAabb(&state, box, &nearest);
                else if (settings.collectorKind < 2)
                    ok = lspCollectCasterWeighted(&state, box, &nearest);
                else
                    ok = lspCollectCaster(&state, box, &nearest);
                accepted += ok ? 1u : 0u;
            }
        }
        if (compute)
            lspComputeMatrix(&state, &viewProjection);
    }
};

// Inside the original camera's frustum, a little inside its sides.
bool seenBy(const S_CAMERA& camera, const Matrix4& view, const Vector4& p) {
    Vector4 q;
    Matrix4::transformVector4(&q, view, Vector4(p[0], p[1], p[2], 1.0f));
    const float d = -q[2];
    const float tanY = std::tan(camera.fov * 0.5f) * 0.97f;
    return d > camera.nearPlane * 1.05f && d < camera.farPlane * 0.97f && std::fabs(q[1]) < d * tanY &&
           std::fabs(q[0]) < d * tanY * camera.aspect;
}

Vector4 project(const Matrix4& m, const Vector4& p) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, Vector4(p[0], p[1], p[2], 1.0f));
    return Vector4(out[0] / out[3], out[1] / out[3], out[2] / out[3], 1.0f);
}

// A ground slab and a few boxes standing on it, a camera above the ground looking at it, a light
// from above; the seed picks all of them.
struct Scene {
    S_CAMERA camera;
    Vector4 light;
    std::vector<Matrix4> boxes;
    std::vector<std::pair<Vector4, Vector4>> standing;
};

Scene makeScene(uint32_t seed) {
    std::mt19937 random(seed);
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); };
    Scene s;
    const float yaw = uniform(0.0f, 6.2831853f);
    const Vector4 eye(std::cos(yaw) * uniform(15, 30), uniform(3, 12), std::sin(yaw) * uniform(15, 30), 1.0f);
    s.camera = makeCamera(eye, Vector4(uniform(-5, 5), 0, uniform(-5, 5), 1));
    s.light = normalised(Vector4(uniform(-0.8f, 0.8f), -1.0f, uniform(-0.8f, 0.8f), 0.0f));
    s.boxes.push_back(boxMatrix(Vector4(-60, -1, -60, 1), Vector4(60, 0, 60, 1)));
    for (int i = 0; i < 5; ++i) {
        const Vector4 min(uniform(-12, 10), 0, uniform(-12, 10), 1);
        const Vector4 max(min[0] + uniform(0.5f, 3), uniform(1, 6), min[2] + uniform(0.5f, 3), 1);
        s.boxes.push_back(boxMatrix(min, max));
        s.standing.emplace_back(min, max);
    }
    return s;
}

TEST(LightSpaceWarp, WarpDecisionByTheAngleToTheLight) {
    struct Case {
        float cosine;
        bool warped;
    };
    const Vector4 view(0, 0, 1, 0);
    for (const Case& c : {Case{1.0f, false}, Case{-1.0f, false}, Case{0.99f, false}, Case{-0.99f, false},
                          Case{0.98f, true}, Case{0.0f, true}, Case{-0.5f, true}}) {
        S_LSP_SETTINGS settings;
        const float s = std::sqrt(std::max(0.0f, 1.0f - c.cosine * c.cosine));
        const float answer = decideWarp(&settings, view, Vector4(s, 0, c.cosine, 0));
        EXPECT_FLOAT_EQ(answer, c.cosine);
        EXPECT_EQ(settings.warped != 0, c.warped) << c.cosine;
        if (c.warped) {
            EXPECT_NEAR(settings.sinGamma, s, 1e-6f) << c.cosine;
        }
    }
}

// Looking straight down a light that falls straight down: the uniform light view needs the up
// hint (0, 0, 1) to be a rotation at all.
TEST(LightSpaceWarp, UniformViewAlongAVerticalLight) {
    S_CAMERA camera = makeCamera(Vector4(0, 30, 0, 1), Vector4(0, 0, 0.001f, 1));
    S_LSP_SETTINGS settings;
    S_LSP_STATE state;
    initLspState(&state, &camera, &settings);
    const Vector4 down(0, -1, 0, 0);
    const Vector4 v = lspViewDirection(camera);
    const float c = decideWarp(&settings, v, down);
    ASSERT_EQ(settings.warped, 0);
    EXPECT_NEAR(c, 1.0f, 1e-5f);
    lspSetupUniformView(&state, v, down);
    EXPECT_NEAR(state.lightFrame.at(1, 2), 1.0f, 1e-6f) << "the light space's up is +z";
    EXPECT_NEAR(state.lightFrame.at(2, 1), -1.0f, 1e-6f) << "its +z is the light's travel";
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(state.lightView.raw()[i]));
}

// Seeded scenes on every path: a point of a caster whose shadow falls on ground the camera sees,
// and that ground point, both land inside the final map, the caster point within the depth range.
TEST(LightSpaceWarp, ShadowedReceiversAndTheirCastersLandInsideTheMap) {
    int checked = 0;
    int warpedFrames = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        const Scene scene = makeScene(seed);
        for (uint8_t kind = 0; kind < 4; ++kind) {
            Frame frame(scene.camera, kind);
            frame.run(scene.light, scene.boxes);
            ASSERT_TRUE(frame.prepared) << seed;
            ASSERT_EQ(frame.state.hasCasters, 1) << seed << " kind " << int(kind);
            warpedFrames += frame.settings.warped;
            for (const auto& [min, max] : scene.standing) {
                for (int i = 0; i <= 4; ++i)
                    for (int j = 0; j <= 4; ++j)
                        for (int k = 1; k <= 4; ++k) {
                            const Vector4 p(min[0] + (max[0] - min[0]) * float(i) / 4.0f,
                                            max[1] * float(k) / 4.0f,
                                            min[2] + (max[2] - min[2]) * float(j) / 4.0f, 1.0f);
                            const float t = -p[1] / scene.light[1];
                            const Vector4 q(p[0] + t * scene.light[0], 0.0f, p[2] + t * scene.light[2], 1.0f);
                            if (!seenBy(scene.camera, scene.camera.view, q))
                                continue;
                            const Vector4 pq = project(frame.viewProjection, q);
                            const Vector4 pp = project(frame.viewProjection, p);
                            const float e = 1e-3f;
                            ASSERT_TRUE(std::fabs(pq[0]) <= 1 + e && std::fabs(pq[1]) <= 1 + e)
                                << "receiver, seed " << seed << " kind " << int(kind) << ": " << pq[0] << ", "
                                << pq[1];
                            ASSERT_TRUE(std::fabs(pp[0]) <= 1 + e && std::fabs(pp[1]) <= 1 + e)
                                << "caster, seed " << seed << " kind " << int(kind);
                            ASSERT_TRUE(pp[2] >= -e && pp[2] <= 1 + e)
                                << "caster depth, seed " << seed << " kind " << int(kind) << ": " << pp[2];
                            ++checked;
                        }
            }
        }
    }
    EXPECT_GT(warpedFrames, 0);
    EXPECT_GT(checked, 1000) << "the scenes show shadows";
}

// The prepared warp never opens wider than tan(pi/100) across the light; receivers behind the
// camera add nothing; the stable uniform fit always has receivers.
TEST(LightSpaceWarp, PreparationLimits) {
    const Scene scene = makeScene(3);
    Frame frame(scene.camera, 0);
    frame.run(scene.light, scene.boxes);
    ASSERT_EQ(frame.settings.warped, 1);
    EXPECT_LE(frame.state.warpExtent.tanY, std::tan(0.03141593f));

    // A box wholly behind the eye.
    S_CAMERA camera = makeCamera(Vector4(0, 5, 0, 1), Vector4(0, 5, 10, 1));
    const std::vector<Matrix4> behind = {boxMatrix(Vector4(-2, 0, -12, 1), Vector4(2, 4, -8, 1))};
    for (uint8_t kind : {uint8_t(0), uint8_t(2)}) {
        Frame back(camera, kind);
        back.run(normalised(Vector4(0.5f, -1, 0.1f, 0)), behind);
        EXPECT_FALSE(back.prepared) << int(kind);
        EXPECT_EQ(back.state.hasReceivers, 0) << int(kind);
    }

    // The light along the view: uniform; the stable fit receives even without any box.
    S_CAMERA along = makeCamera(Vector4(0, 20, 0, 1), Vector4(0, 0, 0.001f, 1));
    Frame stable(along, 0);
    stable.settings.stableFit = 1;
    stable.run(Vector4(0, -1, 0, 0), {});
    EXPECT_EQ(stable.settings.warped, 0);
    EXPECT_TRUE(stable.prepared);
    EXPECT_EQ(stable.state.hasReceivers, 1);
    Frame plain(along, 0);
    plain.run(Vector4(0, -1, 0, 0), {});
    EXPECT_FALSE(plain.prepared);
}

// Collector kind 1 warps only for the casters in view: with none, the extent is empty and the frame
// has no receivers (and no square root of a negative reaches the state).
TEST(LightSpaceWarp, EmptyCasterExtentGivesNoReceivers) {
    S_CAMERA camera = makeCamera(Vector4(0, 5, 0, 1), Vector4(0, 5, 10, 1));
    Frame frame(camera, 1);
    const std::vector<Matrix4> behind = {boxMatrix(Vector4(-2, 0, -12, 1), Vector4(2, 4, -8, 1))};
    frame.run(normalised(Vector4(0.5f, -1, 0.1f, 0)), behind);
    ASSERT_EQ(frame.settings.warped, 1);
    EXPECT_FALSE(frame.prepared);
    EXPECT_EQ(frame.state.hasReceivers, 0);
    EXPECT_TRUE(std::isfinite(frame.state.warpDistance));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(frame.state.warpProjection.raw()[i]));
}

// Without any caster the final matrix is the camera view with [3][3] = 2 x far.
TEST(LightSpaceWarp, NoCasterGivesTheCameraViewMatrix) {
    const Scene scene = makeScene(5);
    Frame frame(scene.camera, 0);
    frame.run(scene.light, {});
    EXPECT_EQ(frame.state.hasCasters, 0);
    EXPECT_FLOAT_EQ(frame.viewProjection.at(3, 3), 2.0f * scene.camera.farPlane);
    EXPECT_FLOAT_EQ(frame.viewProjection.at(0, 0), frame.camera.view.at(0, 0));
}

// The clip test on a state whose warp is the identity: casters at or beyond the receivers' far
// side, or touching their rectangle only at an edge, are rejected.
TEST(LightSpaceWarp, ClippedCasterTests) {
    S_CAMERA camera = makeCamera(Vector4(0, 5, 0, 1), Vector4(0, 5, 10, 1));
    S_LSP_SETTINGS settings;
    S_LSP_STATE state;
    initLspState(&state, &camera, &settings);
    state.lightView = Matrix4::identity();
    state.warpProjection = Matrix4::identity();
    hexahedronFromAabb(&state.warpClipVolume, Vector4(-100, -100, -100, 1), Vector4(100, 100, 100, 1));
    closeHexahedron(&state.warpClipVolume);
    state.receiverBounds = {Vector4(0, 0, 0, 1), Vector4(4, 4, 10, 1)};
    struct Case {
        Vector4 min, max;
        bool accepted;
        const char* what;
    };
    const Case cases[] = {
        {Vector4(1, 1, 2, 1), Vector4(2, 2, 3, 1), true, "over the receivers"},
        {Vector4(1, 1, 10, 1), Vector4(2, 2, 12, 1), false, "starting at their far side"},
        {Vector4(1, 1, 11, 1), Vector4(2, 2, 12, 1), false, "beyond them"},
        {Vector4(4, 1, 2, 1), Vector4(6, 2, 3, 1), false, "touching at the +x edge"},
        {Vector4(1, -3, 2, 1), Vector4(2, 0, 3, 1), false, "touching at the -y edge"},
        {Vector4(3.9f, 3.9f, 2, 1), Vector4(6, 6, 3, 1), true, "overlapping a corner"},
    };
    for (const Case& c : cases) {
        S_CLIP_POINTS points;
        S_AABB box = emptyAabb();
        EXPECT_EQ(lspClipCasterBox(state, &points, &box, boxMatrix(c.min, c.max)), c.accepted) << c.what;
    }
    // The collectors keep at most the capacity of points, and a point at z = 0 weighs nothing.
    std::vector<Vector4> room(10, Vector4(0, 0, 0, 0));
    state.casterPoints = room.data();
    state.casterPointCapacity = 10;
    float nearest = 0.0f;
    ASSERT_TRUE(lspCollectCasterWeighted(&state, boxMatrix(Vector4(1, 1, 0, 1), Vector4(2, 2, 3, 1)), &nearest));
    EXPECT_EQ(state.casterPointCount, 8u);
    EXPECT_FLOAT_EQ(nearest, 0.0f);
    ASSERT_TRUE(lspCollectCasterWeighted(&state, boxMatrix(Vector4(1, 1, 1, 1), Vector4(2, 2, 2, 1)), &nearest));
    EXPECT_EQ(state.casterPointCount, 10u) << "the rest of the second box does not fit";
    for (float sum : state.casterWeightSums)
        EXPECT_TRUE(std::isfinite(sum));
    EXPECT_GT(state.casterWeightSums[4], 0.0f);
    EXPECT_FLOAT_EQ(state.casterWeightSums[3], state.casterWeightSums[4]);
}

// The focused warp is dropped when it measures no smaller: caster points spread far across the
// light make it wider, so the result is the prepared warp fitted to the prepared casters.
TEST(LightSpaceWarp, FocusedWarpNoTighterKeepsThePreparedOne) {
    const Scene scene = makeScene(4);
    for (uint8_t kind : {uint8_t(2), uint8_t(3)}) {
        Frame frame(scene.camera, kind);
        frame.run(scene.light, scene.boxes, false);
        ASSERT_EQ(frame.settings.warped, 1);
        ASSERT_GE(frame.state.casterPointCount, 2u);
        frame.state.casterPoints[0][0] -= 1000.0f;
        frame.state.casterPoints[1][0] += 1000.0f;
        S_LSP_STATE prepared = frame.state;
        Matrix4 warp;
        Matrix4::multiply(&warp, prepared.lightView, prepared.warpProjection);
        Matrix4 expected = shadowSentinelMatrix();
        lspFinishOrtho(&prepared, &expected, prepared.casterBounds, warp);
        ASSERT_FALSE(Matrix4::isEqual(expected, shadowSentinelMatrix()));
        Matrix4 out = shadowSentinelMatrix();
        lspComputeMatrix(&frame.state, &out);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(out.raw()[i], expected.raw()[i], 1e-4f * (1.0f + std::fabs(expected.raw()[i]))) << int(kind);
        EXPECT_TRUE(Matrix4::isEqual(frame.state.lightView, prepared.lightView)) << "the light view is restored";
    }
}

// Receivers gathered box by box: inside the near and focus planes a box gives its corners, one
// crossing the last plane tested gives its cut with the frustum (not with the focus plane), and
// one outside either gives nothing. boxB follows m (w = 2 here, so halved), boxA the camera's
// view-projection (tripled).
TEST(LightSpaceWarp, ReceiverBoxesByNearAndFocusPlanes) {
    S_CAMERA camera = makeCamera(Vector4(0, 5, 0, 1), Vector4(0, 5, 10, 1));
    camera.viewProjection = Matrix4::identity();
    for (int i = 0; i < 3; ++i)
        camera.viewProjection.at(i, i) = 3.0f;
    S_LSP_SETTINGS settings;
    S_LSP_STATE state;
    initLspState(&state, &camera, &settings);
    state.focusPlane = Vector4(0, 0, -1, 5); // inside while z <= 5
    S_HEXAHEDRON frustum;
    hexahedronFromAabb(&frustum, Vector4(-10, -10, -10, 1), Vector4(10, 10, 10, 1));
    closeHexahedron(&frustum);
    Matrix4 m = Matrix4::identity();
    m.at(3, 3) = 2.0f;
    struct Case {
        float zMin, zMax;
        bool added;
        float wantMinZ, wantMaxZ;
        const char* what;
    };
    const Case cases[] = {
        {-1, 1, true, -1, 1, "inside both planes: its corners"},
        {-12, -8, true, -10, -8, "crossing the near plane: cut by the frustum"},
        {4, 6, true, 4, 6, "crossing the focus plane: the frustum holds it whole"},
        {-20, -15, false, 0, 0, "beyond the near plane"},
        {7, 9, false, 0, 0, "beyond the focus plane"},
    };
    for (const Case& c : cases) {
        S_AABB a = emptyAabb();
        S_AABB b = emptyAabb();
        lspAddReceiverBox(state, &a, &b, boxMatrix(Vector4(-1, -2, c.zMin, 1), Vector4(1, 2, c.zMax, 1)), m, frustum);
        if (!c.added) {
            EXPECT_GT(b.min[2], b.max[2]) << c.what;
            EXPECT_GT(a.min[2], a.max[2]) << c.what;
            continue;
        }
        EXPECT_NEAR(b.min[2], c.wantMinZ * 0.5f, 1e-4f) << c.what;
        EXPECT_NEAR(b.max[2], c.wantMaxZ * 0.5f, 1e-4f) << c.what;
        EXPECT_NEAR(b.min[1], -1.0f, 1e-4f) << c.what;
        EXPECT_NEAR(b.max[0], 0.5f, 1e-4f) << c.what;
        EXPECT_NEAR(a.min[2], c.wantMinZ * 3.0f, 1e-3f) << c.what;
        EXPECT_NEAR(a.max[1], 6.0f, 1e-3f) << c.what;
    }
}

// The 1/z^2-weighted centroid: the nearer point pulls harder, points at z = 0 weigh nothing, and
// the shift's w is kept.
TEST(LightSpaceWarp, WeightedCentroidOfCasterPoints) {
    const Vector4 points[] = {Vector4(1, 2, 1, 1), Vector4(5, -2, 2, 1), Vector4(100, 100, 0, 1)};
    Vector4 shift(9, 9, 9, 7);
    weightedCentroid(&shift, points, 3);
    // weights 1 and 1/4: x = (1 + 5/4) / 1.25, y = (2 - 2/4) / 1.25
    EXPECT_NEAR(shift[0], -1.8f, 1e-5f);
    EXPECT_NEAR(shift[1], -1.2f, 1e-5f);
    EXPECT_EQ(shift[2], 0.0f);
    EXPECT_EQ(shift[3], 7.0f);
    weightedCentroid(&shift, points + 2, 1);
    EXPECT_EQ(shift[0], 0.0f);
}

// Every final computation falls back to the camera view with [3][3] = 2 x far without casters.
TEST(LightSpaceWarp, EveryFinalComputationFallsBackWithoutCasters) {
    S_CAMERA camera = makeCamera(Vector4(0, 5, 0, 1), Vector4(0, 5, 10, 1));
    S_LSP_SETTINGS settings;
    settings.warped = 1;
    S_LSP_STATE state;
    initLspState(&state, &camera, &settings);
    ASSERT_TRUE(resetLspState(&state));
    for (auto compute : {&lspComputeSimpleWarp, &lspComputeFocusedWarp}) {
        Matrix4 out = shadowSentinelMatrix();
        compute(&state, &out);
        EXPECT_FLOAT_EQ(out.at(3, 3), 2.0f * camera.farPlane);
        EXPECT_FLOAT_EQ(out.at(0, 0), camera.view.at(0, 0));
    }
}

} // namespace light_space_warp_test
