// Hexahedron intersection against a brute-force reference, its masks and limits, and the box,
// extent and projection builders' edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "vxgl/shadow/ShadowGeometry.h"

using namespace vxgl;

namespace shadow_geometry_test {

Matrix4 boxMatrix(const Vector4& centre, const Vector4& half, const Matrix4& rotation = Matrix4::identity()) {
    Matrix4 m;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = rotation.at(r, c) * half[r];
    m.row(3) = Vector4(centre[0], centre[1], centre[2], 1.0f);
    return m;
}

S_HEXAHEDRON closedBox(const Matrix4& m) {
    S_HEXAHEDRON h;
    hexahedronFromBoxMatrix(&h, m);
    closeHexahedron(&h);
    return h;
}

bool inside(const S_HEXAHEDRON& h, const Vector4& p, float tolerance) {
    for (int j = 0; j < 6; ++j)
        if ((h.planeMask >> j & 1) &&
            h.planes[j][0] * p[0] + h.planes[j][1] * p[1] + h.planes[j][2] * p[2] + h.planes[j][3] * p[3] < -tolerance)
            return false;
    return true;
}

Matrix4 rotation(const Vector3& axis, float angle) {
    Matrix4 m;
    Matrix4::rotationAxis(&m, axis, angle);
    return m;
}

// Every point sampled inside both boxes lies in the hull of the intersection's points: no
// direction reaches farther over the samples than over the result. The result's points lie in
// both boxes.
TEST(ShadowGeometry, ClosedIntersectionHoldsEverySampleInsideBoth) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const Matrix4 boxes[][2] = {
        {boxMatrix(Vector4(0, 0, 0, 1), Vector4(2, 1, 1.5f, 0)),
         boxMatrix(Vector4(1, 0.5f, 0, 1), Vector4(1.5f, 1.5f, 1, 0), rotation(Vector3(0.3f, 1, 0.2f).normalize(), 0.7f))},
        {boxMatrix(Vector4(0, 0, 0, 1), Vector4(1, 1, 1, 0), rotation(Vector3(1, 1, 1).normalize(), 1.0f)),
         boxMatrix(Vector4(0.2f, -0.1f, 0.3f, 1), Vector4(1, 1, 1, 0))},
        {boxMatrix(Vector4(0, 0, 0, 1), Vector4(3, 0.5f, 0.5f, 0)),
         boxMatrix(Vector4(0, 0, 0, 1), Vector4(3, 0.5f, 0.5f, 0), rotation(Vector3(0, 1, 0), 1.5707963f))},
    };
    for (const auto& pair : boxes) {
        const S_HEXAHEDRON a = closedBox(pair[0]);
        const S_HEXAHEDRON b = closedBox(pair[1]);
        S_CLIP_POINTS result;
        result.count = 0;
        intersectClosedHexahedra(&result, a, b);
        ASSERT_GT(result.count, 0u);
        for (uint32_t n = 0; n < result.count; ++n) {
            EXPECT_TRUE(inside(a, result.points[n], 1e-4f));
            EXPECT_TRUE(inside(b, result.points[n], 1e-4f));
        }
        std::vector<Vector4> samples;
        for (int i = 0; i < 20000 && samples.size() < 2000; ++i) {
            Vector4 p;
            Matrix4::transformVector4(&p, pair[0], Vector4(unit(rng), unit(rng), unit(rng), 1.0f));
            if (inside(b, p, 0.0f))
                samples.push_back(p);
        }
        ASSERT_GT(samples.size(), 100u);
        for (int d = 0; d < 200; ++d) {
            const Vector3 u = Vector3(unit(rng), unit(rng), unit(rng)).normalize();
            float hull = -1e30f;
            for (uint32_t n = 0; n < result.count; ++n)
                hull = std::max(hull, u[0] * result.points[n][0] + u[1] * result.points[n][1] + u[2] * result.points[n][2]);
            for (const Vector4& p : samples)
                ASSERT_LE(u[0] * p[0] + u[1] * p[1] + u[2] * p[2], hull + 1e-4f);
        }
        // The masked form with every mask open finds the same point set.
        S_CLIP_POINTS masked;
        intersectHexahedra(&masked, a, b);
        EXPECT_EQ(masked.count, result.count);
    }
}

TEST(ShadowGeometry, BoxInsideAnotherGivesItsOwnCornersInOrder) {
    const S_HEXAHEDRON outer = closedBox(boxMatrix(Vector4(0, 0, 0, 1), Vector4(5, 5, 5, 0)));
    const S_HEXAHEDRON inner =
        closedBox(boxMatrix(Vector4(1, 0, -1, 1), Vector4(1, 2, 1, 0), rotation(Vector3(0, 0, 1), 0.4f)));
    for (bool masked : {false, true}) {
        S_CLIP_POINTS out;
        out.count = 0;
        if (masked)
            intersectHexahedra(&out, inner, outer);
        else
            intersectClosedHexahedra(&out, inner, outer);
        ASSERT_EQ(out.count, 8u);
        for (uint32_t k = 0; k < 8; ++k)
            EXPECT_TRUE(out.points[k] == inner.corners[k]) << k;
    }
}

// Corners lying on the other box's plane are inside; an edge leaving a plane at t = 0 is not cut,
// one reaching it at t = 1 is.
TEST(ShadowGeometry, CornersOnAPlaneAndCutsAtEdgeEnds) {
    const S_HEXAHEDRON b = closedBox(boxMatrix(Vector4(0, 0, 0, 1), Vector4(1, 1, 1, 0)));
    struct Case {
        float centreX;
        uint32_t expected;
    };
    // x in [1, 3]: four corners on plane x = 1, edges along x start there (t = 0): only corners.
    // x in [-3, -1]: four corners on plane x = -1, edges along x end there (t = 1): corners + cuts.
    for (const Case& c : {Case{2.0f, 4u}, Case{-2.0f, 8u}}) {
        const S_HEXAHEDRON a = closedBox(boxMatrix(Vector4(c.centreX, 0, 0, 1), Vector4(1, 0.5f, 0.5f, 0)));
        S_CLIP_POINTS out;
        out.count = 0;
        intersectClosedHexahedra(&out, a, b);
        EXPECT_EQ(out.count, c.expected) << c.centreX;
        for (uint32_t n = 0; n < out.count; ++n)
            EXPECT_FLOAT_EQ(std::fabs(out.points[n][0]), 1.0f);
    }
}

// Plane 3 disabled opens the box upward: the edges from its lower corners become rays and cut a
// box lying beyond the open face, farther than the disabled corners.
TEST(ShadowGeometry, OpenFaceRaysReachBeyondDisabledCorners) {
    S_HEXAHEDRON open;
    hexahedronFromBoxMatrix(&open, boxMatrix(Vector4(0, 0, 0, 1), Vector4(1, 1, 1, 0)));
    setHexahedronPlaneMask(&open, 55);
    EXPECT_EQ(open.cornerMask, 255u & ~((1u << 2) | (1u << 3) | (1u << 6) | (1u << 7)));
    EXPECT_EQ(open.edgeMask, 4095u & ~((1u << 1) | (1u << 5) | (1u << 10) | (1u << 11)));
    const S_HEXAHEDRON above = closedBox(boxMatrix(Vector4(0, 4, 0, 1), Vector4(2, 1, 2, 0)));
    S_CLIP_POINTS out;
    intersectHexahedra(&out, open, above);
    ASSERT_EQ(out.count, 8u);
    for (uint32_t n = 0; n < out.count; ++n) {
        EXPECT_FLOAT_EQ(std::fabs(out.points[n][0]), 1.0f);
        EXPECT_FLOAT_EQ(std::fabs(out.points[n][2]), 1.0f);
        EXPECT_TRUE(out.points[n][1] == 3.0f || out.points[n][1] == 5.0f) << out.points[n][1];
    }
    // Closed, the same boxes do not meet.
    S_CLIP_POINTS closed;
    closed.count = 0;
    S_HEXAHEDRON shut = open;
    closeHexahedron(&shut);
    intersectClosedHexahedra(&closed, shut, above);
    EXPECT_EQ(closed.count, 0u);
}

// The point list never grows past 48, also when a caller appends to a list that is nearly full.
TEST(ShadowGeometry, IntersectionStopsAtFortyEightPoints) {
    const S_HEXAHEDRON a =
        closedBox(boxMatrix(Vector4(0, 0, 0, 1), Vector4(1, 1, 1, 0), rotation(Vector3(0, 0, 1), 0.7853982f)));
    const S_HEXAHEDRON b =
        closedBox(boxMatrix(Vector4(0, 0, 0, 1), Vector4(1.2f, 1.2f, 0.5f, 0), rotation(Vector3(1, 0, 0), 0.3f)));
    S_CLIP_POINTS full;
    full.count = 0;
    intersectClosedHexahedra(&full, a, b);
    ASSERT_GT(full.count, 8u);
    S_CLIP_POINTS nearlyFull;
    nearlyFull.count = S_CLIP_POINTS::kMaxPoints - 3;
    intersectClosedHexahedra(&nearlyFull, a, b);
    EXPECT_EQ(nearlyFull.count, S_CLIP_POINTS::kMaxPoints);
    for (uint32_t n = 0; n < 3; ++n)
        EXPECT_TRUE(nearlyFull.points[S_CLIP_POINTS::kMaxPoints - 3 + n] == full.points[n]) << n;
}

TEST(ShadowGeometry, BoxesExtentsAndProjections) {
    S_AABB disjoint;
    intersectAabb(&disjoint, {Vector4(0, 0, 0, 1), Vector4(1, 1, 1, 1)}, {Vector4(2, 2, 2, 1), Vector4(3, 3, 3, 1)});
    EXPECT_GT(disjoint.min[0], disjoint.max[0]);

    // A point at z = 0 moves near and far but not the tangents.
    S_PERSPECTIVE_EXTENT e = emptyExtent();
    extendExtentByPoint(&e, Vector4(5, 5, 0, 1));
    EXPECT_EQ(e.tanX, 0.0f);
    EXPECT_EQ(e.nearZ, 0.0f);
    EXPECT_EQ(e.farZ, 0.0f);
    extendExtentByPoint(&e, Vector4(1, -3, 2, 1));
    EXPECT_FLOAT_EQ(e.tanX, 0.5f);
    EXPECT_FLOAT_EQ(e.tanY, 1.5f);

    // Projected points with w = 0 enter undivided.
    S_AABB box = emptyAabb();
    const Vector4 points[2] = {Vector4(2, 4, 6, 2), Vector4(7, 8, 9, 0)};
    extendAabbByProjectedPoints(&box, points, 2, Matrix4::identity());
    EXPECT_FLOAT_EQ(box.min[0], 1.0f);
    EXPECT_FLOAT_EQ(box.max[2], 9.0f);

    // Oriented box to box: the absolute axis sums.
    S_AABB fromMatrix;
    boxMatrixToAabb(&fromMatrix, boxMatrix(Vector4(1, 2, 3, 1), Vector4(1, 2, 3, 0), rotation(Vector3(0, 0, 1), 1.5707963f)));
    EXPECT_NEAR(fromMatrix.max[0], 1.0f + 2.0f, 1e-5f);
    EXPECT_NEAR(fromMatrix.max[1], 2.0f + 1.0f, 1e-5f);

    Matrix4 ortho = Matrix4::identity();
    orthoProjection(&ortho, 0.0f, 1.0f, 0.0f, 1.0f);
    EXPECT_TRUE(Matrix4::isEqual(ortho, Matrix4::identity()));
    orthoProjection(&ortho, 2.0f, 4.0f, 5.0f, 5.0f);
    EXPECT_FLOAT_EQ(ortho.at(0, 0), -0.5f);
    EXPECT_FLOAT_EQ(ortho.at(2, 2), 100.0f);
    EXPECT_FLOAT_EQ(ortho.at(3, 2), -500.0f);

    Matrix4 perspective;
    perspectiveFromExtent({1.0f, 0.0f, 1.0f, 10.0f}, &perspective);
    EXPECT_TRUE(std::isinf(perspective.at(1, 1)));
    EXPECT_TRUE(std::isinf(perspective.at(0, 0))) << "aspect 1 with tanY 0";
    perspectiveFromExtent({0.5f, 0.25f, 1.0f, 10.0f}, &perspective);
    Vector4 nearPoint;
    Matrix4::transformVector4(&nearPoint, perspective, Vector4(0.5f, 0.25f, 1.0f, 1.0f));
    EXPECT_NEAR(nearPoint[2] / nearPoint[3], 0.0f, 1e-6f);
    EXPECT_NEAR(nearPoint[0] / nearPoint[3], -1.0f, 1e-6f) << "x mirrored";
    EXPECT_NEAR(nearPoint[1] / nearPoint[3], 1.0f, 1e-6f);
}

TEST(ShadowGeometry, LightViewsAndCone) {
    EXPECT_TRUE(lightUpHint(-1.0f) == Vector4(0, 0, 1, 0));
    EXPECT_TRUE(lightUpHint(-0.99f) == Vector4(0, 1, 0, 0));
    Matrix4 view;
    const Vector4 direction = Vector4(0.6f, -0.8f, 0.0f, 0.0f);
    viewFromDirection(&view, direction, lightUpHint(direction[1]), Vector4(1, 2, 3, 1));
    const Vector4 ahead = shadowAffine(Vector4(1.0f + 6.0f, 2.0f - 8.0f, 3.0f, 1.0f), view);
    EXPECT_NEAR(ahead[0], 0.0f, 1e-5f);
    EXPECT_NEAR(ahead[1], 0.0f, 1e-5f);
    EXPECT_NEAR(ahead[2], 10.0f, 1e-5f) << "+z is the direction of travel";

    struct ConeCase {
        Vector4 sphere;
        bool touches;
    };
    const ConeCase cases[] = {
        {Vector4(0.0f, 0.0f, -0.5f, 1.0f), true},  // holds the apex
        {Vector4(5.5f, 0.0f, 5.0f, 1.0f), true},   // reaches the side wall at z = 5 (radius 5)
        {Vector4(7.0f, 0.0f, 5.0f, 1.0f), false},  // beside it
        {Vector4(0.0f, 0.0f, 10.5f, 1.0f), true},  // past the end, within the radius
        {Vector4(0.0f, 0.0f, 12.0f, 1.0f), false}, // beyond
        {Vector4(0.0f, 0.0f, -3.0f, 1.0f), false}, // behind the apex
    };
    for (const ConeCase& c : cases)
        EXPECT_EQ(sphereTouchesCone(c.sphere, 1.0f, 10.0f), c.touches) << c.sphere[0] << " " << c.sphere[2];
}

} // namespace shadow_geometry_test
