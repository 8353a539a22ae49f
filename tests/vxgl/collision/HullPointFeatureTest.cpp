// The feature of a cube hull at a surface point: corners, edges and faces found by the walk, with and
// without octant face lists, and the hints that steer it.
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/HullPointFeature.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/collision/SupportCallback.h"

#include "CollisionTestSupport.h"

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;

class HullPointFeature : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { ASSERT_TRUE(m_cube.build(GetParam())); }
    void TearDown() override {
        m_cube.release();
        EXPECT_EQ(m_cube.heap.blocks, 0);
    }
    collisiontest::CubeHull m_cube;
    S_COLL_CONVEX_HULL& m_hull = m_cube.hull;
};

TEST_P(HullPointFeature, CornerWithoutAHintIsAVertex) {
    uint64_t id = 0;
    const float r = 0.57735f;
    findHullPointFeature(id, m_hull, CollVector(1, 1, 1, 1), CollVector(r, r, r, 0), nullptr);
    EXPECT_EQ(getFeatureKind(id), uint32_t(COLL_FEATURE_VERTEX));
    EXPECT_EQ(getFeatureIndex0(id), 7u);
    if (!GetParam()) {
        // The first face holding it is (1, 3, 7): the next vertex after 7 is 1.
        EXPECT_EQ(id >> 22, 1u);
    }
}

TEST_P(HullPointFeature, EdgePerpendicularToTheDirection) {
    // On the edge 5-7 between plus x and plus z, looking along plus z.
    uint64_t id = 0;
    findHullPointFeature(id, m_hull, CollVector(1, 0, 1, 1), CollVector(0, 0, 1, 0), nullptr);
    EXPECT_EQ(id, uint64_t(COLL_FEATURE_EDGE) | (5u << 8) | (7u << 22));
}

TEST_P(HullPointFeature, PointInsideAFaceAlongItsNormal) {
    uint64_t id = ~uint64_t(0);
    findHullPointFeature(id, m_hull, CollVector(1, 0.2f, -0.1f, 1), CollVector(1, 0, 0, 0), nullptr);
    EXPECT_EQ(getFeatureKind(id), uint32_t(COLL_FEATURE_FACE));
    EXPECT_EQ(getFeatureFaceIndex(id), 0u);
}

TEST_P(HullPointFeature, FaceHintOffEveryPlaneFallsBackToTheClosestFace) {
    uint64_t hint = COLL_FEATURE_FACE;
    uint64_t id = ~uint64_t(0);
    // Inside the cube, nearest to plus x, below the diagonal of face 0.
    findHullPointFeature(id, m_hull, CollVector(0.5f, 0.2f, -0.1f, 1), CollVector(1, 0, 0, 0), &hint);
    EXPECT_EQ(getFeatureKind(id), uint32_t(COLL_FEATURE_FACE));
    EXPECT_EQ(getFeatureFaceIndex(id), 0u);
}

TEST_P(HullPointFeature, VertexHintComesBackAsAnEdge) {
    uint64_t hint = COLL_FEATURE_VERTEX | (uint64_t(3) << 40);
    uint64_t id = 0;
    findHullPointFeature(id, m_hull, CollVector(1, 0, 1, 1), CollVector(0, 0, 1, 0), &hint);
    EXPECT_EQ(id, uint64_t(COLL_FEATURE_EDGE) | (5u << 8) | (7u << 22));
    EXPECT_EQ(hint, COLL_FEATURE_EDGE | (uint64_t(3) << 40));
}

INSTANTIATE_TEST_SUITE_P(OctantLists, HullPointFeature, ::testing::Bool());

} // namespace
