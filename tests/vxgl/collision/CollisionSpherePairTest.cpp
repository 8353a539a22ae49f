// Worked cases of the sphere pair queries: shared centres, the up-vector fallback, a centre on a box
// face, spheres that just touch, a centre on a segment's midpoint (no direction at all) and the
// triangle's own penetration rule.
#include "vxgl/collision/CollisionClosestPoint.h"
#include "vxgl/collision/SpherePairQueries.h"

#include "CollisionTestSupport.h"

namespace {

using namespace vxgl;
using collisiontest::expectNear;

TEST(CollisionSpherePair, SharedCentres) {
    const S_COLL_SPHERE a{CollVector(1, 2, 3, 0), 1.0f}, b{CollVector(1, 2, 3, 0), 0.5f};
    CollVector pa(9, 9, 9, 9), pb(9, 9, 9, 9), n;
    EXPECT_FALSE(getClosestPoints(pa, pb, a, b));
    EXPECT_TRUE(equals(pa, CollVector(9, 9, 9, 9)) && equals(pb, CollVector(9, 9, 9, 9)));
    ASSERT_TRUE(getPenetration(pa, pb, a, b, &n));
    expectNear(n, CollVector(1, 0, 0, 0));
    expectNear(pa, CollVector(2, 2, 3, 1));
    expectNear(pb, CollVector(0.5f, 2, 3, 1));
    EXPECT_TRUE(testOverlap(a, b));
}

TEST(CollisionSpherePair, CentreOnASegmentMidpoint) {
    const S_COLL_SEGMENT seg{CollVector(-1, 0, 0, 0), CollVector(1, 0, 0, 0)};
    const S_COLL_SPHERE s{CollVector(0, 0, 0, 0), 0.5f};
    CollVector onSeg, onSphere, n;
    ASSERT_TRUE(getPenetration(onSeg, onSphere, seg, s, &n));
    expectNear(n, CollVector(0, -1, 0, 0));
    expectNear(onSphere, CollVector(0, 0.5f, 0, 1));
    // No direction exists for the closest points either: the points stay finite.
    EXPECT_FALSE(getClosestPoints(onSeg, onSphere, seg, s));
    EXPECT_FALSE(std::isnan(onSphere.x()) || std::isnan(onSphere.y()) || std::isnan(onSphere.z()));
}

TEST(CollisionSpherePair, CentreOnABoxFaceCountsAsInside) {
    S_COLL_OBB box;
    initObb(box, CollVector(0, 0, 0, 0), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0),
            CollVector(1, 1, 1, 0));
    const S_COLL_SPHERE s{CollVector(0, 1, 0, 0), 0.25f};
    CollVector a(9, 9, 9, 9), b(9, 9, 9, 9), n;
    EXPECT_FALSE(getClosestPoints(a, b, box, s));
    EXPECT_TRUE(equals(a, CollVector(9, 9, 9, 9)));
    EXPECT_TRUE(testOverlap(box, s));
    ASSERT_TRUE(getPenetration(a, b, box, s, &n));
    EXPECT_NEAR(length3(n), 1.0f, 1e-5f);
}

TEST(CollisionSpherePair, JustTouchingIsNeitherApartNorOverlapping) {
    const S_COLL_SPHERE a{CollVector(0, 0, 0, 0), 1.0f}, b{CollVector(2, 0, 0, 0), 1.0f};
    CollVector pa, pb, n(9, 9, 9, 9);
    EXPECT_FALSE(getClosestPoints(pa, pb, a, b));
    EXPECT_FALSE(getPenetration(pa, pb, a, b, &n));
    EXPECT_TRUE(equals(n, CollVector(9, 9, 9, 9)));
    EXPECT_FALSE(testOverlap(a, b));
}

TEST(CollisionSpherePair, TriangleRule) {
    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(-2, 0, -2, 0), CollVector(0, 0, 2, 0), CollVector(2, 0, -2, 0));
    const CollVector up = planeNormal(t.plane);
    // Centre on the triangle: pushed along minus the plane normal.
    const S_COLL_SPHERE on{CollVector(0, 0, 0, 0), 0.5f};
    CollVector onT, onS, n;
    ASSERT_TRUE(getPenetration(onT, onS, t, on, &n));
    expectNear(n, up);
    expectNear(onS, CollVector(-up.x() * 0.5f, -up.y() * 0.5f, -up.z() * 0.5f, 1));
    // Beside the triangle but within the radius of its plane: the edge decides.
    const S_COLL_SPHERE beside{CollVector(0, 0.2f, 3.0f, 0), 0.5f};
    EXPECT_FALSE(getPenetration(onT, onS, t, beside, &n));
    EXPECT_FALSE(testOverlap(t, beside));
    // Reversed form.
    const S_COLL_SPHERE near{CollVector(0.3f, 0.3f, 0, 0), 0.5f};
    CollVector a, b, m, ra, rb, rm;
    ASSERT_TRUE(getPenetration(a, b, t, near, &m));
    ASSERT_TRUE(getPenetration(rb, ra, near, t, &rm));
    EXPECT_TRUE(equals(a, ra) && equals(b, rb));
    EXPECT_TRUE(equals(rm, CollVector(-m.x(), -m.y(), -m.z(), m.w())));
}

} // namespace
