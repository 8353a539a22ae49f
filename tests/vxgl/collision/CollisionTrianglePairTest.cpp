// Worked cases of the triangle queries against a box and against another triangle: the face, edge
// and plane axes of the box test and the contact each gives, the oriented-box frame, the operand
// orders, and the triangle pair's plane rejection, one-sided cut test, face contact (the incident
// triangle's farthest vertex, kept on purpose), damaged and degenerate triangles.
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/TriangleBoxQueries.h"
#include "vxgl/collision/TrianglePairQueries.h"

#include "CollisionTestSupport.h"

#include <cfloat>
#include <limits>

namespace {

using namespace vxgl;
using collisiontest::expectNear;
using collisiontest::isFinite3;

const S_COLL_BOUNDS kCube{CollVector(1, 1, 1, 0), CollVector(-1, -1, -1, 0)};

S_COLL_TRIANGLE triangleOf(const CollVector& a, const CollVector& b, const CollVector& c) {
    S_COLL_TRIANGLE t;
    initTriangle(t, a, b, c);
    return t;
}

TEST(CollisionTriangleBox, TriangleJustBelowTheTopFace) {
    const S_COLL_TRIANGLE t =
        triangleOf(CollVector(-0.5f, 0.9f, -0.5f, 0), CollVector(0.5f, 0.9f, -0.3f, 0), CollVector(0, 0.9f, 0.6f, 0));
    S_COLL_BOUNDS_TRIANGLE_SAT sat(&kCube, &t);
    ASSERT_TRUE(sat.findSeparations());
    EXPECT_NEAR(sat.separation[1][1], -0.1f, 1e-6f);
    EXPECT_NEAR(sat.separation[kTriangleBoxPlaneAxis][0], -0.1f, 1e-6f);
    float depth;
    CollVector n;
    uint64_t axis;
    sat.chooseAxis(depth, n, axis);
    EXPECT_EQ(axis, 1u);
    EXPECT_NEAR(depth, -0.1f, 1e-6f);

    CollVector onBox, onTriangle, normal;
    ASSERT_TRUE(getPenetration(onBox, onTriangle, kCube, t, &normal));
    expectNear(normal, CollVector(0, 1, 0, 0));
    // The support vertex downwards (the last of the tied vertices), the box point 0.1 above it.
    expectNear(onTriangle, CollVector(0, 0.9f, 0.6f, 1));
    expectNear(onBox, CollVector(0, 1.0f, 0.6f, 1));

    // Swapped operands: the points exchanged, the normal negated.
    CollVector rt, rb, rn;
    ASSERT_TRUE(getPenetration(rt, rb, t, kCube, &rn));
    EXPECT_TRUE(equals(rt, onTriangle) && equals(rb, onBox));
    EXPECT_TRUE(equals(rn, CollVector(-normal.x(), -normal.y(), -normal.z(), normal.w())));

    // The same pair turned about y as an oriented box comes back turned.
    const float c = std::cos(0.6f), s = std::sin(0.6f);
    S_COLL_OBB box;
    initObb(box, CollVector(3, 0, 0, 0), CollVector(c, 0, -s, 0), CollVector(0, 1, 0, 0), CollVector(s, 0, c, 0),
            CollVector(1, 1, 1, 0));
    S_COLL_TRIANGLE world = t;
    for (int i = 0; i < 3; ++i)
        obbPointToWorld(box, world.vertex[i], t.vertex[i]);
    computeTrianglePlane(world);
    ASSERT_TRUE(getPenetration(onBox, onTriangle, box, world, &normal));
    CollVector expectedTriangle, expectedBox;
    obbPointToWorld(box, expectedTriangle, CollVector(0, 0.9f, 0.6f, 0));
    obbPointToWorld(box, expectedBox, CollVector(0, 1.0f, 0.6f, 0));
    expectNear(onTriangle, withW(expectedTriangle, 1), 1e-5f);
    expectNear(onBox, withW(expectedBox, 1), 1e-5f);
    expectNear(normal, CollVector(0, 1, 0, 0), 1e-5f);
}

TEST(CollisionTriangleBox, TriangleEdgeAcrossABoxEdge) {
    // The edge p0-p1 cuts the box's corner edge x = y = 1; the triangle runs away from the box.
    const S_COLL_TRIANGLE t =
        triangleOf(CollVector(1.2f, 0.7f, 0, 0), CollVector(0.7f, 1.2f, 0, 0), CollVector(2, 2, 0.5f, 0));
    ASSERT_TRUE(testOverlap(kCube, t));
    CollVector onBox, onTriangle, n;
    ASSERT_TRUE(getPenetration(onBox, onTriangle, kCube, t, &n));
    const float h = std::sqrt(0.5f);
    expectNear(n, CollVector(h, h, 0, 0), 1e-5f);
    expectNear(onBox, CollVector(1, 1, 0, 1), 1e-5f);
    expectNear(onTriangle, CollVector(0.95f, 0.95f, 0, 1), 1e-5f);
}

TEST(CollisionTriangleBox, APlaneTouchingOnlyACornerOverlapsAndAHairBeyondSeparates) {
    // The plane x + y + z = 3 meets the cube only at its corner (1, 1, 1), inside the triangle.
    for (const float k : {3.0f, 3.01f}) {
        const S_COLL_TRIANGLE t = triangleOf(CollVector(k, 0, 0, 0), CollVector(0, k, 0, 0), CollVector(0, 0, k, 0));
        const bool touching = k == 3.0f;
        EXPECT_EQ(testOverlap(kCube, t), touching) << k;
        EXPECT_EQ(testOverlap(t, kCube), touching) << k;
    }
}

TEST(CollisionTriangleBox, AxisRecordsAndOperandOrders) {
    // Edge 0 runs along x: its cross axis with x has no extent and is never chosen.
    const S_COLL_TRIANGLE t =
        triangleOf(CollVector(0, 0, 0, 0), CollVector(0.5f, 0, 0, 0), CollVector(0, 0.5f, 0.2f, 0));
    S_COLL_BOUNDS_TRIANGLE_SAT sat(&kCube, &t);
    ASSERT_TRUE(sat.findSeparations());
    EXPECT_EQ(sat.separation[3][0], -FLT_MAX);
    EXPECT_EQ(sat.separation[3][1], -FLT_MAX);

    struct Case {
        const char* what;
        S_COLL_TRIANGLE t;
        bool overlap;
    };
    const Case cases[] = {
        {"on the top face", triangleOf(CollVector(-3, 1, -3, 0), CollVector(0, 1, 3, 0), CollVector(3, 1, -3, 0)), true},
        {"just above it", triangleOf(CollVector(-3, 1.01f, -3, 0), CollVector(0, 1.01f, 3, 0), CollVector(3, 1.01f, -3, 0)),
         false},
        {"beside a corner", triangleOf(CollVector(3, 0, 0, 0), CollVector(0, 3, 0, 0), CollVector(3, 3, 0, 0)), false},
        {"through the middle", triangleOf(CollVector(-3, -3, 0, 0), CollVector(3, -3, 0, 0), CollVector(0, 3, 0, 0)), true},
    };
    S_COLL_OBB same;
    initObb(same, CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0),
            CollVector(1, 1, 1, 0));
    for (const Case& c : cases) {
        EXPECT_EQ(testOverlap(kCube, c.t), c.overlap) << c.what;
        EXPECT_EQ(testOverlap(c.t, kCube), c.overlap) << c.what;
        EXPECT_EQ(testOverlap(same, c.t), c.overlap) << c.what;
        EXPECT_EQ(testOverlap(c.t, same), c.overlap) << c.what;
    }
}

TEST(CollisionTriangleBox, ApproximateClosestPoints) {
    const S_COLL_TRIANGLE t = triangleOf(CollVector(3, -1, -1, 0), CollVector(3, 1, 0, 0), CollVector(3, -1, 1, 0));
    CollVector onBox, onTriangle;
    closestPointsBoundsTriangle(onBox, onTriangle, kCube, t);
    EXPECT_NEAR(onBox.x(), 1.0f, 1e-6f);
    EXPECT_NEAR(onTriangle.x(), 3.0f, 1e-6f);
    EXPECT_NEAR(length3(sub3(onBox, onTriangle)), 2.0f, 1e-5f);
}

TEST(CollisionTrianglePair, IntersectionTest) {
    const S_COLL_TRIANGLE first =
        triangleOf(CollVector(-2, 0, -2, 0), CollVector(0, 0, 2, 0), CollVector(2, 0, -2, 0));
    struct Case {
        const char* what;
        S_COLL_TRIANGLE second;
        bool overlap;
    };
    const Case cases[] = {
        {"parallel plane 1 above", triangleOf(CollVector(-1, 1, -1, 0), CollVector(0, 1, 1, 0), CollVector(1, 1, -1, 0)),
         false},
        {"piercing the interior",
         triangleOf(CollVector(0, -0.5f, 0, 0), CollVector(0.2f, 0.5f, 0, 0), CollVector(-0.2f, 0.5f, 0.1f, 0)), true},
        {"cut beyond edge 0",
         triangleOf(CollVector(-2, -0.5f, 1, 0), CollVector(-1.8f, 0.5f, 1, 0), CollVector(-2.2f, 0.5f, 1.1f, 0)), false},
        {"a vertex on the plane, inside",
         triangleOf(CollVector(0, 0, 0, 0), CollVector(0.2f, 1, 0, 0), CollVector(-0.2f, 1, 0.1f, 0)), true},
        {"a vertex on the plane, beyond edge 0",
         triangleOf(CollVector(-2, 0, 1, 0), CollVector(-1.8f, 1, 1, 0), CollVector(-2.2f, 1, 1.1f, 0)), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(testOverlap(first, c.second), c.overlap) << c.what;

    CollVector a, b;
    ASSERT_TRUE(getClosestPoints(a, b, first, cases[0].second));
    EXPECT_NEAR(length3(sub3(a, b)), 1.0f, 1e-5f);
    EXPECT_EQ(a.w(), 1.0f);
}

TEST(CollisionTrianglePair, FaceContactTakesTheIncidentVertexFarthestAlongTheAxis) {
    const S_COLL_TRIANGLE first =
        triangleOf(CollVector(-2, 0, -2, 0), CollVector(0, 0, 2, 0), CollVector(2, 0, -2, 0));
    // Dips 0.1 below the first triangle and rises 0.5 above it.
    const S_COLL_TRIANGLE second =
        triangleOf(CollVector(0, -0.1f, 0, 0), CollVector(0.3f, 0.5f, 0, 0), CollVector(-0.3f, 0.5f, 0.2f, 0));
    CollVector a, b, n;
    ASSERT_TRUE(getPenetration(a, b, first, second, &n));
    expectNear(n, CollVector(0, 1, 0, 0));
    // Not the vertex 0.1 below (the deepest one) but the one farthest from the first triangle.
    expectNear(b, CollVector(-0.3f, 0.5f, 0.2f, 1));
    expectNear(a, CollVector(-0.3f, 0, 0.2f, 1));
}

TEST(CollisionTrianglePair, DamagedAndDegenerateTriangles) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const S_COLL_TRIANGLE good =
        triangleOf(CollVector(-2, 0, -2, 0), CollVector(0, 0, 2, 0), CollVector(2, 0, -2, 0));
    const S_COLL_TRIANGLE damaged = triangleOf(CollVector(nan, 0, 0, 0), CollVector(nan, 1, 0, 0), CollVector(nan, 0, 1, 0));
    const S_COLL_TRIANGLE point = triangleOf(CollVector(0.1f, 0, 0.1f, 0), CollVector(0.1f, 0, 0.1f, 0),
                                             CollVector(0.1f, 0, 0.1f, 0));
    CollVector a(5, 5, 5, 5), b(5, 5, 5, 5), n(5, 5, 5, 5);
    EXPECT_FALSE(getPenetration(a, b, damaged, damaged, &n));
    EXPECT_TRUE(equals(n, CollVector(5, 5, 5, 5)));
    // A triangle of one point inside the other and inside a box: finite contacts.
    ASSERT_TRUE(getPenetration(a, b, good, point, &n));
    EXPECT_TRUE(isFinite3(a) && isFinite3(b));
    ASSERT_TRUE(getPenetration(a, b, kCube, point, &n));
    EXPECT_TRUE(isFinite3(a) && isFinite3(b));
}

} // namespace
