// Worked cases of the shape-against-hull queries and the hull callbacks: a box well inside a hull, a
// bounds record against its oriented box, the reversed forms with and without a normal, two hulls at
// the identity, a hull moved and turned, and the local-hull callback's fixed centre.
#include "vxgl/collision/ConvexHull.h"
#include "vxgl/collision/HullPairQueries.h"
#include "vxgl/collision/SupportCallback.h"

#include "CollisionTestSupport.h"

#include <cstring>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;

class CollisionHullPair : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_cube.build(false)); }
    void TearDown() override {
        m_cube.release();
        EXPECT_EQ(m_cube.heap.blocks, 0);
    }
    collisiontest::CubeHull m_cube;
    CPolytopeResource*& m_data = m_cube.data;
    S_COLL_CONVEX_HULL& m_hull = m_cube.hull;
};

S_COLL_OBB hullTestBox(const CollVector& centre, float half) {
    S_COLL_OBB o;
    initObb(o, centre, CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0),
            CollVector(half, half, half, 0));
    return o;
}

TEST_F(CollisionHullPair, RecordFromData) {
    EXPECT_EQ(m_hull.scale, 1.0f);
    EXPECT_EQ(m_hull.data, m_data);
    EXPECT_EQ(std::memcmp(&m_hull.transform, &Matrix4::identity(), sizeof(Matrix4)), 0);
    EXPECT_NEAR(m_hull.localBounds.max.x(), 1.001f, 1e-6f);
    EXPECT_EQ(m_hull.localBounds.max.w(), 0.0f);

    const CCollisionSupportLocalHull local(*m_data);
    CollVector centre(5, 5, 5, 5);
    local.getCenter(centre);
    EXPECT_TRUE(equals(centre, CollVector(0, 0, 0, 0)));
    // The hull callbacks report the support vertex's index.
    uint32_t feature = 0xFFFFFFFFu;
    CollVector p;
    local.getSupport(p, normalize3(CollVector(1, 1, 1, 0)), feature);
    EXPECT_EQ(feature, 7u);
    expectNear(p, CollVector(1, 1, 1, 0), 1e-6f, false);
}

TEST_F(CollisionHullPair, BoxWellInsideTheHull) {
    const S_COLL_OBB box = hullTestBox(CollVector(0.1f, 0, 0, 0), 0.3f);
    EXPECT_TRUE(testOverlap(box, m_hull));
    CollVector a(9, 9, 9, 9), b(9, 9, 9, 9), n;
    EXPECT_FALSE(getClosestPoints(a, b, box, m_hull));
    EXPECT_TRUE(equals(a, CollVector(9, 9, 9, 9)) && equals(b, CollVector(9, 9, 9, 9)));
    ASSERT_TRUE(getPenetration(a, b, box, m_hull, &n));
    EXPECT_EQ(a.w(), 1.0f);
    EXPECT_EQ(b.w(), 1.0f);
    EXPECT_NEAR(length3(n), 1.0f, 1e-5f);
}

TEST_F(CollisionHullPair, BoundsAndTheirOrientedBoxAgree) {
    const S_COLL_BOUNDS bounds{CollVector(2.0f, 0.5f, 0.4f, 0), CollVector(0.8f, -0.3f, -0.2f, 0)};
    S_COLL_OBB box;
    boundsToObb(bounds, box);
    CollVector a1, b1, n1, a2, b2, n2;
    ASSERT_TRUE(getPenetration(a1, b1, bounds, m_hull, &n1));
    ASSERT_TRUE(getPenetration(a2, b2, box, m_hull, &n2));
    EXPECT_TRUE(equals(a1, a2) && equals(b1, b2) && equals(n1, n2));
    EXPECT_EQ(testOverlap(bounds, m_hull), testOverlap(box, m_hull));
}

TEST_F(CollisionHullPair, ReversedFormsAndANullNormal) {
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(1.3f, 0.2f, 0, 0), CollVector(0, 1, 0, 0), 0.5f, 0.4f);
    CollVector a, b, n, ra, rb, rn;
    ASSERT_TRUE(getPenetration(a, b, capsule, m_hull, &n));
    ASSERT_TRUE(getPenetration(rb, ra, m_hull, capsule, &rn));
    EXPECT_TRUE(equals(a, ra) && equals(b, rb));
    EXPECT_TRUE(equals(rn, CollVector(-n.x(), -n.y(), -n.z(), n.w())));
    // Normal from the capsule towards the hull, the depth about 0.1.
    expectNear(n, CollVector(-1, 0, 0, 0), 1e-3f, false);
    EXPECT_NEAR(length3(sub3(a, b)), 0.1f, 1e-3f);
    CollVector pa, pb;
    ASSERT_TRUE(getPenetration(pb, pa, m_hull, capsule, nullptr));
    EXPECT_TRUE(equals(pa, a) && equals(pb, b));
}

TEST_F(CollisionHullPair, MovedAndTurnedHull) {
    // The hull turned a quarter about y and moved to (5, 0, 0); a sphere-like capsule beside it.
    S_COLL_CONVEX_HULL moved = m_hull;
    const float s = std::sqrt(0.5f);
    Matrix4::composeRotationTranslation(&moved.transform, Quaternion(0, s, 0, s), Vector3(5, 0, 0));
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(5, 0, 2.5f, 0), CollVector(0, 1, 0, 0), 0.0f, 0.5f);
    CollVector a, b;
    ASSERT_TRUE(getClosestPoints(a, b, capsule, moved));
    // The walk of alternating projections ends near the foot of the perpendicular; the hull point
    // lies on the turned face z = 1 in the world.
    EXPECT_NEAR(b.z(), 1.0f, 1e-4f);
    EXPECT_NEAR(length3(sub3(a, CollVector(5, 0, 2.5f, 0))), 0.5f, 1e-4f);
    expectNear(a, CollVector(5, 0, 2.0f, 1), 0.05f);
    expectNear(b, CollVector(5, 0, 1.0f, 1), 0.05f);
}

TEST_F(CollisionHullPair, TwoHullsAtTheIdentity) {
    S_COLL_CONVEX_HULL other = m_hull;
    Matrix4::composeRotationTranslation(&other.transform, Quaternion(0, 0, 0, 1), Vector3(3, 0.5f, 0));
    CollVector a, b;
    ASSERT_TRUE(getClosestPoints(a, b, other, m_hull));
    EXPECT_NEAR(a.x(), 2.0f, 1e-4f);
    EXPECT_NEAR(b.x(), 1.0f, 1e-4f);
    EXPECT_FALSE(testOverlap(other, m_hull));
    EXPECT_TRUE(testOverlap(m_hull, m_hull));
}

} // namespace
