// Directional, point and spot fits: receivers and casters land inside the fitted map, the stable
// fit's size steps and texel snapping, and the degenerate inputs that keep the previous matrices.
#include <gtest/gtest.h>

#include <cmath>

#include "vxgl/shadow/ShadowFitting.h"

using namespace vxgl;

namespace shadow_fitting_test {

// Fills the camera from eye and target with +y as up, so the view direction must not be vertical,
// or the look-at has no sideways axis. The fov and aspect are fixed, which makes the frustum's
// size depend on nearZ and farZ alone.
S_CAMERA makeCamera(const Vector4& eye, const Vector4& target, float nearZ, float farZ) {
    S_CAMERA c{};
    c.eye = eye;
    c.target = target;
    c.up = Vector4(0, 1, 0, 0);
    c.nearPlane = nearZ;
    c.farPlane = farZ;
    c.fov = 1.0471976f;
    c.aspect = 1.0f;
    Matrix4::lookAtRH(&c.view, Vector3(eye[0], eye[1], eye[2]), Vector3(target[0], target[1], target[2]),
                      Vector3(0, 1, 0));
    return c;
}

// Maps the cube [-1, 1]^3 to the box under the row-vector convention: the first three rows are the
// half extents along x, y, z and the last row is the centre. Centre y -0.5 with half 0.5 spans y
// -1 to 0. The w of half is ignored, and a zero half extent gives a flat, singular box.
Matrix4 boxMatrix(const Vector4& centre, const Vector4& half) {
    return Matrix4(Vector4(half[0], 0, 0, 0), Vector4(0, half[1], 0, 0), Vector4(0, 0, half[2], 0),
                   Vector4(centre[0], centre[1], centre[2], 1));
}

// The depth range is zeroed after the reset, so a positive value seen later must come from the
// gather, the collector or the fit. Options such as stabilize and the snap sizes are set by each
// test on the returned value.
S_DIRECTIONAL_BOUNDS freshBounds() {
    S_DIRECTIONAL_BOUNDS b{};
    resetDirectionalBounds(&b);
    b.depthRange = 0.0f;
    return b;
}

// There is no divide by w: the directional fit is orthographic, so a point with w = 1 keeps w = 1.
// A perspective matrix would need the divide before its x, y and z could be compared with the
// map's limits.
Vector4 project(const Vector4& p, const Matrix4& m) {
    Vector4 out;
    Matrix4::transformVector4(&out, m, p);
    return out;
}

// Not of unit length (about 1.06), so the tests that use it also pass a direction that is not
// normalised.
const Vector4 kDown(0.3f, -1.0f, 0.2f, 0.0f);

// Boxes on a ground plane under a slanted light: what the camera sees of them, and the casters,
// map into the unit square of the fitted map with depth in [0, 1].
TEST(ShadowFitting, DirectionalFitCoversReceiversAndCasters) {
    const S_CAMERA camera = makeCamera(Vector4(0, 20, -30, 1), Vector4(0, 0, 0, 1), 1.0f, 80.0f);
    // A slab with its top at y = 0 and two boxes standing on it, spanning y 0 to 4 and y 0 to 2.
    const Matrix4 casters[] = {boxMatrix(Vector4(0, -0.5f, 0, 1), Vector4(15, 0.5f, 15, 0)),
                               boxMatrix(Vector4(3, 2, 1, 1), Vector4(1, 2, 1, 0)),
                               boxMatrix(Vector4(-4, 1, 5, 1), Vector4(1, 1, 1, 0))};
    // Without collection the fit has receivers but no collected casters, and must still cover what
    // the camera sees instead of answering a fallback matrix.
    for (bool collect : {false, true}) {
        S_DIRECTIONAL_BOUNDS b = freshBounds();
        Matrix4 lightView = Matrix4::identity();
        ASSERT_TRUE(gatherDirectionalBounds(&b, &lightView, camera, kDown, casters, 3));
        EXPECT_EQ(b.hasReceivers, 1);
        // The view as the gather wrote it. The fit takes lightView by pointer and can move it, so
        // casters are collected in this view before the fit runs.
        const Matrix4 gatheredView = lightView;
        if (collect) {
            for (const Matrix4& c : casters)
                EXPECT_EQ(collectDirectionalCaster(&b, gatheredView, c, nullptr), 1u);
        }
        Matrix4 vp = shadowSentinelMatrix();
        Vector4 depthRows[2];
        fitDirectionalProjection(&b, &vp, &lightView, depthRows, &camera);
        S_HEXAHEDRON frustum;
        cameraFrustumHexahedron(&frustum, camera, camera.nearPlane, camera.farPlane);
        // Cuts each box with the camera frustum and projects the corner points of the cut. The cut
        // is convex and the projection affine, so when these points lie inside the map, the whole
        // visible part does too.
        for (const Matrix4& c : casters) {
            S_HEXAHEDRON h;
            hexahedronFromBoxMatrix(&h, c);
            closeHexahedron(&h);
            S_CLIP_POINTS points;
            intersectHexahedra(&points, h, frustum);
            for (uint32_t n = 0; n < points.count; ++n) {
                const Vector4 p = project(points.points[n], vp);
                EXPECT_LE(std::fabs(p[0]), 1.0001f);
                EXPECT_LE(std::fabs(p[1]), 1.0001f);
                EXPECT_GE(p[2], -1e-4f);
                EXPECT_LE(p[2], 1.0001f);
            }
        }
        // The stored depth turns back into light-space depth.
        EXPECT_FLOAT_EQ(depthRows[1][3], 1.0f);
        EXPECT_GT(b.depthRange, 0.0f);
    }
}

TEST(ShadowFitting, DirectionalCollectorRejectsCastersBehindOrBesideTheReceivers) {
    const S_CAMERA camera = makeCamera(Vector4(0, 20, -30, 1), Vector4(0, 0, 0, 1), 1.0f, 80.0f);
    // With the light straight down, depth along it is the eye's height minus y: the ground slab, y
    // -1 to 0, lies at depth 20 to 21. The box at y -6 to -4 lies at 24 to 26, past the receivers.
    const Vector4 down(0, -1, 0, 0);
    const Matrix4 ground = boxMatrix(Vector4(0, -0.5f, 0, 1), Vector4(10, 0.5f, 10, 0));
    S_DIRECTIONAL_BOUNDS b = freshBounds();
    Matrix4 lightView;
    ASSERT_TRUE(gatherDirectionalBounds(&b, &lightView, camera, down, &ground, 1));
    // Starts at a depth none of these boxes has, so the 16 checked at the end must have been
    // written by the collector.
    float last = -1.0f;
    EXPECT_EQ(collectDirectionalCaster(&b, lightView, boxMatrix(Vector4(0, -5, 0, 1), Vector4(1, 1, 1, 0)), &last), 0u)
        << "below the ground: behind the receivers";
    EXPECT_EQ(collectDirectionalCaster(&b, lightView, boxMatrix(Vector4(40, 3, 0, 1), Vector4(1, 1, 1, 0)), &last), 0u)
        << "beside them";
    // Two rejected boxes must leave the caster flag clear; it is set by the first accepted one.
    EXPECT_EQ(b.hasCasters, 0);
    EXPECT_EQ(collectDirectionalCaster(&b, lightView, boxMatrix(Vector4(2, 3, 2, 1), Vector4(1, 1, 1, 0)), &last), 1u);
    EXPECT_EQ(b.hasCasters, 1);
    // The box spans y 2 to 4 and the eye is at y = 20, so its nearest depth is 20 - 4 = 16.
    EXPECT_NEAR(last, 16.0f, 1e-4f) << "the box's top, 16 below the eye along the light";
}

TEST(ShadowFitting, NoCastersWithoutStableFitLeavesTheLightViewAlone) {
    const S_CAMERA camera = makeCamera(Vector4(0, 20, -30, 1), Vector4(0, 0, 0, 1), 1.0f, 80.0f);
    S_DIRECTIONAL_BOUNDS b = freshBounds();
    Matrix4 lightView = Matrix4::identity();
    // Marks the view, so that even a rewrite to the identity would show in the comparison below.
    lightView.at(3, 0) = 7.0f;
    const Matrix4 before = lightView;
    EXPECT_FALSE(gatherDirectionalBounds(&b, &lightView, camera, kDown, nullptr, 0));
    EXPECT_TRUE(Matrix4::isEqual(lightView, before));

    // Without casters the fit answers the camera view (no receivers) or the sentinel (no camera).
    Matrix4 vp;
    Vector4 rows[2];
    fitDirectionalProjection(&b, &vp, &lightView, rows, &camera);
    // The fallback is the camera view with [3][3] replaced by 2 x far, here 2 x 80.
    EXPECT_FLOAT_EQ(vp.at(3, 3), 160.0f);
    EXPECT_FLOAT_EQ(vp.at(0, 0), camera.view.at(0, 0));
    fitDirectionalProjection(&b, &vp, &lightView, rows, nullptr);
    EXPECT_TRUE(Matrix4::isEqual(vp, shadowSentinelMatrix()));
}

// The stable fit quantises the map size to the frustum size halved until it is no more than twice
// the fitted box, and snaps the light view to whole texels, so moving the camera keeps the size and
// moves the view by whole texels.
TEST(ShadowFitting, StableFitHalvesTheFrustumSizeAndSnapsToTexels) {
    const Matrix4 box = boxMatrix(Vector4(0, 0, 0, 1), Vector4(5, 0.5f, 5, 0));
    const Vector4 down(0, -1, 0, 0);
    // Eye and target move together, so the view direction and the frustum's size stay the same and
    // one map width is expected for each shift.
    for (float shift : {0.0f, 0.013f, 0.29f}) {
        const S_CAMERA camera = makeCamera(Vector4(shift, 30, -40, 1), Vector4(shift, 0, 0, 1), 1.0f, 100.0f);
        S_DIRECTIONAL_BOUNDS b = freshBounds();
        b.stabilize = 1;
        b.snapTexelsX = b.snapTexelsY = 1024;
        Matrix4 lightView;
        ASSERT_TRUE(gatherDirectionalBounds(&b, &lightView, camera, down, &box, 1));
        ASSERT_EQ(collectDirectionalCaster(&b, lightView, box, nullptr), 1u);
        Matrix4 vp = shadowSentinelMatrix();
        Vector4 rows[2];
        fitDirectionalProjection(&b, &vp, &lightView, rows, &camera);

        S_HEXAHEDRON f;
        cameraFrustumHexahedron(&f, camera, 1.0f, 100.0f);
        auto dist = [&](int p, int q) {
            const float dx = f.corners[p][0] - f.corners[q][0], dy = f.corners[p][1] - f.corners[q][1],
                        dz = f.corners[p][2] - f.corners[q][2];
            return std::sqrt(dx * dx + dy * dy + dz * dz);
        };
        // The frustum size is the longest of three corner distances, and the pairs must match
        // those the fit measures. The box is 10 wide, so halving stops at 20 or below: a size of
        // 160 would go 80, 40, 20. Halving a value above 20 leaves more than 10, which the
        // assertion below relies on.
        float expected = std::max({dist(5, 2), dist(3, 4), dist(5, 3)});
        while (expected > 20.0f)
            expected *= 0.5f;
        ASSERT_GT(expected, 10.0f);
        // Column 0 of the matrix is the light's unit x axis scaled by 2 / width, so its length
        // gives the width back without knowing the rotation. A length of 0.125 means a map 16
        // wide.
        const float width = 2.0f / std::sqrt(vp.at(0, 0) * vp.at(0, 0) + vp.at(1, 0) * vp.at(1, 0) + vp.at(2, 0) * vp.at(2, 0));
        EXPECT_NEAR(width, expected, expected * 1e-5f) << shift;
        const float texel = expected / 1024.0f;
        // The view's x translation counted in texels, read after the fit has snapped it. The
        // tolerance is a hundredth of a texel, for float rounding.
        const float steps = lightView.at(3, 0) / texel;
        EXPECT_NEAR(steps, std::round(steps), 1e-2f) << shift;
    }
}

TEST(ShadowFitting, DegenerateInputsKeepThePreviousMatrices) {
    const Vector4 down(0, -1, 0, 0);
    const Matrix4 box = boxMatrix(Vector4(0, 0, 0, 1), Vector4(5, 0.5f, 5, 0));
    // Sixteen different values, so a partial or transposed write would be noticed.
    const Matrix4 previous(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16));

    // A zero light direction has no light space.
    {
        const S_CAMERA camera = makeCamera(Vector4(0, 30, -40, 1), Vector4(0, 0, 0, 1), 1.0f, 100.0f);
        S_DIRECTIONAL_BOUNDS b = freshBounds();
        Matrix4 lightView = previous;
        EXPECT_FALSE(gatherDirectionalBounds(&b, &lightView, camera, Vector4(0, 0, 0, 0), &box, 1));
        EXPECT_TRUE(Matrix4::isEqual(lightView, previous));
    }
    // A frustum whose size overflows to infinity ends the size halving and keeps the matrices.
    {
        // Corner distances near 1e30 square to about 1e60, beyond the float range, and become
        // infinity. Half of infinity is still infinity, so a halving loop that tested the size
        // alone would never end.
        const S_CAMERA camera = makeCamera(Vector4(0, 30, -40, 1), Vector4(0, 0, 0, 1), 1.0f, 1e30f);
        S_DIRECTIONAL_BOUNDS b = freshBounds();
        b.stabilize = 1;
        b.snapTexelsX = b.snapTexelsY = 512;
        Matrix4 lightView;
        ASSERT_TRUE(gatherDirectionalBounds(&b, &lightView, camera, down, &box, 1));
        ASSERT_EQ(collectDirectionalCaster(&b, lightView, box, nullptr), 1u);
        Matrix4 vp = previous;
        Vector4 rows[2] = {Vector4(1, 1, 1, 1), Vector4(2, 2, 2, 2)};
        fitDirectionalProjection(&b, &vp, &lightView, rows, &camera);
        EXPECT_TRUE(Matrix4::isEqual(vp, previous));
        EXPECT_TRUE(rows[0] == Vector4(1, 1, 1, 1));
    }
    // A caster without width: no snapping by a zero texel (no NaN in the view), matrices kept.
    {
        const S_CAMERA camera = makeCamera(Vector4(0, 30, -40, 1), Vector4(0, 0, 0, 1), 1.0f, 100.0f);
        const Matrix4 flat = boxMatrix(Vector4(0.3f, 0, 0, 1), Vector4(0, 0.5f, 5, 0));
        S_DIRECTIONAL_BOUNDS b = freshBounds();
        b.snapTexelsX = b.snapTexelsY = 512;
        Matrix4 lightView;
        ASSERT_TRUE(gatherDirectionalBounds(&b, &lightView, camera, down, &flat, 1));
        // The caster bounds are set by hand instead of through the collector, and given zero
        // width. A texel would then be 0 / 512 = 0, and dividing the translation by it would not
        // give a finite number. Stabilising is switched on after the gather, so it affects the fit
        // alone.
        b.casterBounds = b.receiverBounds;
        b.hasCasters = 1;
        b.stabilize = 1;
        b.casterBounds.max[0] = b.casterBounds.min[0]; // nothing overlaps in x
        Matrix4 vp = previous;
        Vector4 rows[2];
        fitDirectionalProjection(&b, &vp, &lightView, rows, nullptr);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(std::isfinite(lightView.raw()[i])) << i;
        EXPECT_TRUE(Matrix4::isEqual(vp, previous));
    }
}

TEST(ShadowFitting, PointAndSpotLights) {
    const S_CAMERA camera = makeCamera(Vector4(0, 10, -20, 1), Vector4(0, 0, 0, 1), 1.0f, 60.0f);
    const Matrix4 boxes[] = {boxMatrix(Vector4(0, 0, 0, 1), Vector4(4, 0.5f, 4, 0)),
                             boxMatrix(Vector4(2, 1.5f, 0, 1), Vector4(1, 1, 1, 0))};
    S_SHADOW_LIGHT light{};
    light.position = Vector4(0, 8, 0, 1);
    // The range is 20, the square root of 400, which is the limit the receivers' far distance is
    // checked against below.
    light.rangeSquared = 400.0f;
    light.second = Vector4(0, -1, 0, 0);
    light.coneAngle = 1.2f;

    S_POINT_BOUNDS point{};
    resetPointBounds(&point);
    point.minNear = kShadowMinNear;
    Matrix4 lightView = Matrix4::identity();
    gatherPointLightBounds(&point, &lightView, camera, light, boxes, 2);
    EXPECT_EQ(point.hasReceivers, 1);
    EXPECT_LE(point.receiverExtent.farZ, 20.0f);
    Matrix4 vp = Matrix4::identity();
    Vector4 rows[2];
    fitPointLightProjection(&point, &vp, lightView, rows);
    EXPECT_TRUE(Matrix4::isEqual(vp, shadowSentinelMatrix())) << "no casters: every point on the origin";
    // Both boxes go into the bounds that just gave the sentinel, so the second fit differs from
    // the first by its casters alone.
    for (const Matrix4& b : boxes)
        EXPECT_EQ(collectPointCaster(&point, lightView, b, true, nullptr), 1u);
    fitPointLightProjection(&point, &vp, lightView, rows);
    EXPECT_FALSE(Matrix4::isEqual(vp, shadowSentinelMatrix()));
    EXPECT_FLOAT_EQ(rows[0][3], -1.0f);

    // A light at the receivers' centre has no direction: the view stays.
    S_POINT_BOUNDS centred = point;
    S_SHADOW_LIGHT atOrigin = light;
    atOrigin.position = Vector4(0, 0, 0, 1);
    Matrix4 kept = Matrix4::identity();
    // About 866 units from the origin, past the camera's far plane at 60 and the light's range of
    // 20, so it adds no receiver that could give the light a direction.
    const Matrix4 nothing = boxMatrix(Vector4(500, 500, 500, 1), Vector4(1, 1, 1, 0));
    gatherPointLightBounds(&centred, &kept, camera, atOrigin, &nothing, 1);
    EXPECT_TRUE(Matrix4::isEqual(kept, Matrix4::identity()));

    S_SPOT_BOUNDS spot{};
    resetSpotBounds(&spot);
    spot.minNear = kShadowMinNear;
    // Takes no camera, unlike the point gather. It replaces the point light's view in lightView,
    // so it must run before the spot collector uses that matrix.
    gatherSpotLightBounds(&spot, &lightView, light, boxes, 2);
    EXPECT_EQ(spot.hasReceivers, 1);
    // tanY is the tangent of half the opening, so the angle is doubled before it is capped by the
    // cone, and the result is the tangent of the whole angle. With tanY = 0.5 the angle is 0.927
    // and the result 1.333; with tanY = 1 the angle 1.571 is capped to 1.2, which also keeps the
    // tangent finite.
    EXPECT_FLOAT_EQ(spot.coneTan,
                    std::tan(std::min(2.0f * std::atan(spot.receiverExtent.tanY), light.coneAngle)));
    // The spot sits at y = 8 facing down, so this box, y 0.5 to 2.5, lies 5.5 to 7.5 in front of
    // it. The next one, y 49 to 51, has negative depth.
    EXPECT_EQ(collectSpotCaster(&spot, lightView, boxes[1], true, nullptr), 1u);
    EXPECT_EQ(collectSpotCaster(&spot, lightView, boxMatrix(Vector4(0, 50, 0, 1), Vector4(1, 1, 1, 0)), true, nullptr),
              0u)
        << "behind the spot";
}

} // namespace shadow_fitting_test
