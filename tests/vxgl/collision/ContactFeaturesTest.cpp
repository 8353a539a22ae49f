// Feature ids: box direction classes, box features at contact points, the hull feature named by
// portal vertices (including ids the portal never recorded) and feature geometry per shape kind.
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/ConvexHull.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/collision/SupportCallback.h"

#include "CollisionTestSupport.h"

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;

// A box at the origin along the world axes, so local and world coordinates agree and expected
// points can be read straight from the half extents.
S_COLL_OBB featureTestBox(const CollVector& half) {
    S_COLL_OBB o;
    initObb(o, CollVector(0, 0, 0, 1), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0), half);
    return o;
}

// Packs the kind into the low byte, the first index from bit 8 and the second from bit 22. The
// indices are widened before the shift so that no high bits drop off, and they are not sorted:
// edgeId(6, 3) and edgeId(3, 6) differ.
uint64_t edgeId(uint32_t first, uint32_t second) {
    return COLL_FEATURE_EDGE | (uint64_t(first) << 8) | (uint64_t(second) << 22);
}

TEST(ContactFeatures, DirectionClassesAgainstABox) {
    const S_COLL_OBB box = featureTestBox(CollVector(1, 1, 1, 0));
    const float r = std::sqrt(0.5f);
    struct Case {
        CollVector direction;
        uint64_t faceFlags;
        uint64_t flatAxes;
        uint32_t extremeCount;
    };
    // flatAxes counts the box axes on which the direction has no component, and each of them
    // doubles the number of extreme corners. Straight up has two flat axes and 4 corners, (r, 0,
    // -r) has one and 2, and a diagonal has none and 1. The zero direction has three flat axes but
    // yields no corners.
    const Case cases[] = {
        {CollVector(0, 1, 0, 0), 16, 2, 4},
        {CollVector(-1, 0, 0, 0), 1, 2, 4},
        {CollVector(r, 0, -r, 0), 8 | 4, 1, 2},
        {CollVector(-0.577f, -0.577f, 0.577f, 0), 1 | 2 | 32, 0, 1},
        {CollVector(0, 0, 0, 0), 0, 3, 0},
    };
    for (const Case& c : cases) {
        S_COLL_OBB_FEATURE_QUERY query;
        classifyObbDirection(query, box, c.direction);
        EXPECT_EQ(query.faceFlags, c.faceFlags);
        EXPECT_EQ(query.flatAxes, c.flatAxes);
        CollVector points[4];
        uint64_t codes[4] = {0, 0, 0, 0};
        EXPECT_EQ(getObbExtremePoints(points, codes, box, c.direction), c.extremeCount);
    }
    // The edge of (plus x, minus z) runs along y, its minus-y end first.
    CollVector points[4];
    uint64_t codes[4] = {0, 0, 0, 0};
    ASSERT_EQ(getObbExtremePoints(points, codes, box, CollVector(r, 0, -r, 0)), 2u);
    // Plus x (8), minus z (4) and minus y (2) make 14, the corner (1, -1, -1); with plus y (16)
    // instead it is 28, the corner (1, 1, -1).
    EXPECT_EQ(codes[0], 8u | 4u | 2u);
    EXPECT_EQ(codes[1], 8u | 4u | 16u);
    expectNear(points[0], CollVector(1, -1, -1, 0), 1e-5f, false);
    expectNear(points[1], CollVector(1, 1, -1, 0), 1e-5f, false);
}

TEST(ContactFeatures, BoxFeatureFollowsTheContactPoint) {
    const S_COLL_OBB box = featureTestBox(CollVector(1, 1, 1, 0));
    const CollVector up(0, 1, 0, 0);
    const uint64_t high = uint64_t(0xAB) << 56;
    struct Case {
        CollVector point;
        uint64_t expected;
    };
    // In the third case the corner is 8 | 16 | 4 = 28. Its lowest minus axis is z, so the
    // neighbour across it is 56. In the fourth, corner 21 is minus on x and z; x is the lower one,
    // which leads to 28. Vertex ids lose the high bits that face and edge ids keep. The third
    // point, at y = 1.0005, also shows that a point slightly off the box still counts as a corner.
    const Case cases[] = {
        // Inside the face: the face flag, the high bits kept.
        {CollVector(0.2f, 1, 0.3f, 0), high | (16u << 8)},
        // On the top face's plus-x edge: an edge along z, codes ascending (24 | 4 = 28, 24 | 32 = 56).
        {CollVector(1, 1, 0.3f, 0), high | edgeId(28, 56)},
        // At a corner: a vertex id, the corner across its lowest minus axis above bit 21.
        {CollVector(1, 1.0005f, -1, 0), (uint64_t(28) << 8) | COLL_FEATURE_VERTEX | (uint64_t(56) << 22)},
        {CollVector(-1, 1, -1, 0), (uint64_t(21) << 8) | COLL_FEATURE_VERTEX | (uint64_t(28) << 22)},
    };
    for (const Case& c : cases) {
        // The low byte starts as 0xFF, so a kind that was merely OR-ed in would show.
        uint64_t id = high | 0xFF;
        getObbFeature(id, box, c.point, up);
        EXPECT_EQ(id, c.expected) << std::hex << id;
    }
}

TEST(ContactFeatures, BoxCodesEdgesAndFlatAxes) {
    EXPECT_EQ(adjacentObbVertexCode(56), 56u);
    // 7 is minus on all axes, so x flips from 1 to 8 and the result is 14. A code without a minus
    // flag, such as 56 or 0, comes back unchanged.
    EXPECT_EQ(adjacentObbVertexCode(7), 14u);
    EXPECT_EQ(adjacentObbVertexCode(0), 0u);
    // The larger index is first here, so normalising has to swap the two while the extra bit 40,
    // above both fields, stays put.
    uint64_t id = edgeId(40, 12) | (uint64_t(1) << 40);
    normalizeEdgeFeatureId(id);
    EXPECT_EQ(id, edgeId(12, 40) | (uint64_t(1) << 40));

    // A flat box still has two distinct faces on its flat axis.
    const S_COLL_OBB flat = featureTestBox(CollVector(1, 0, 1, 0));
    // Code 7 asks for the minus side on y, where the half extent is 0. The corner comes out
    // slightly below zero instead of on it, so it cannot coincide with its opposite.
    uint64_t codes[1] = {7};
    CollVector corner(0, 0, 0, 0);
    getObbCornerPoints(&corner, flat, codes, 1);
    EXPECT_FLOAT_EQ(corner.y(), -0.0011920929f);
}

TEST(ContactFeatures, RoundShapesAndTriangles) {
    S_COLL_CAPSULE capsule;
    initCylinder(capsule, CollVector(0, 0, 0, 1), CollVector(0, 1, 0, 0), 1.0f, 0.5f);
    uint64_t id = ~uint64_t(0);
    // Straight down: the lower end alone; every other bit cleared.
    getCapsuleFeature(id, capsule, CollVector(0, -1.5f, 0, 0), CollVector(0, -1, 0, 0));
    EXPECT_EQ(id, uint64_t(COLL_FEATURE_VERTEX));
    // The id still holds the capsule's answer and must be replaced in full. Cap index 1 is the end
    // in the axis direction, index 0 the opposite one.
    getCylinderFeature(id, capsule, CollVector(0, 1.0f, 0, 0), CollVector(0, 1, 0, 0));
    EXPECT_EQ(id, uint64_t(COLL_FEATURE_CAP) | (1u << 8));
    // Sideways: the side line, indices 0 and 1, the high bits kept.
    id = uint64_t(0x5) << 50;
    getCapsuleFeature(id, capsule, CollVector(0.5f, 0, 0, 0), CollVector(1, 0, 0, 0));
    EXPECT_EQ(id, (uint64_t(0x5) << 50) | edgeId(0, 1));

    id = ~uint64_t(0);
    getSphereFeature(id);
    // Just the low 22 bits, kind and first index, are checked here, although the id went in with
    // all bits set.
    EXPECT_EQ(id & 0x3FFFFF, uint64_t(COLL_FEATURE_VERTEX));
    getTriangleFeature(id);
    EXPECT_EQ(id & 0x3FFFFF, uint64_t(COLL_FEATURE_FACE));

    CollVector points[4];
    uint16_t indices[4] = {9, 9, 9, 9};
    CollVector normal(7, 7, 7, 7);
    float radius = -1.0f;
    S_COLL_TRIANGLE t;
    initTriangle(t, CollVector(0, 0, 0, 0), CollVector(3, 0, 0, 0), CollVector(0, 3, 0, 0));
    // The face of a triangle is represented by one point, its centroid: (0 + 3 + 0) / 3 = 1 in x
    // and likewise in y.
    ASSERT_EQ(getTriangleFeaturePoints(points, indices, normal, radius, t, 0), 1u);
    expectNear(points[0], CollVector(1, 1, 0, 1));
    EXPECT_EQ(radius, 0.0f);
    const S_COLL_SPHERE sphere{CollVector(1, 2, 3, 0), 0.75f};
    ASSERT_EQ(getSphereFeaturePoints(points, indices, normal, radius, sphere, 0), 1u);
    expectNear(points[0], CollVector(1, 2, 3, 1));
    EXPECT_EQ(radius, 0.75f);
    // Neither the triangle nor the sphere call has written the normal, so a caller must not read
    // it after them.
    EXPECT_TRUE(equals(normal, CollVector(7, 7, 7, 7)));
    // The side line is returned as the two axis ends, lower one first, with the radius given
    // separately; the points are therefore 0.5 inside the surface.
    ASSERT_EQ(getCapsuleFeaturePoints(points, indices, normal, radius, capsule, edgeId(0, 1)), 2u);
    expectNear(points[0], CollVector(0, -1, 0, 1));
    expectNear(points[1], CollVector(0, 1, 0, 1));
    EXPECT_EQ(radius, 0.5f);
    ASSERT_EQ(getCylinderFeaturePoints(points, indices, normal, radius, capsule, COLL_FEATURE_CAP | (1u << 8)), 1u);
    expectNear(points[0], CollVector(0, 1, 0, 1));
}

TEST(ContactFeatures, BoxFeatureGeometry) {
    S_COLL_OBB box = featureTestBox(CollVector(1, 2, 3, 0));
    box.centre = CollVector(10, 0, 0, 1);
    CollVector points[4];
    uint16_t indices[4];
    CollVector normal;
    float radius = -1.0f;
    // Flag 32 is the plus z face, at z = 3. Its first corner is 35 = 32 | 2 | 1, on the minus x
    // and minus y sides.
    ASSERT_EQ(getObbFeaturePoints(points, indices, normal, radius, box, uint64_t(32) << 8), 4u);
    for (int k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(points[k].z(), 3.0f);
        EXPECT_EQ(points[k].w(), 1.0f);
    }
    EXPECT_EQ(indices[0], 35);
    expectNear(normal, CollVector(0, 0, 1, 0));
    EXPECT_EQ(radius, 0.0f);
    ASSERT_EQ(getObbFeaturePoints(points, indices, normal, radius, box, edgeId(28, 56)), 2u);
    // Code 28 is plus x, plus y and minus z. With the centre at x = 10 and half extents 1, 2, 3
    // that is (11, 2, -3), and 56 differs from it in z alone.
    expectNear(points[0], CollVector(11, 2, -3, 1));
    expectNear(points[1], CollVector(11, 2, 3, 1));
    ASSERT_EQ(getObbFeaturePoints(points, indices, normal, radius, box, COLL_FEATURE_VERTEX | (7u << 8)), 1u);
    expectNear(points[0], CollVector(9, -2, -3, 1));
    // A box has no caps, so this kind yields no points.
    EXPECT_EQ(getObbFeaturePoints(points, indices, normal, radius, box, COLL_FEATURE_CAP), 0u);
}

class ContactHullFeatures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_cube.build(false)); }
    void TearDown() override {
        m_cube.release();
        EXPECT_EQ(m_cube.heap.blocks, 0);
    }
    collisiontest::CubeHull m_cube;
    // A reference to the pointer, not a copy: it is bound before SetUp runs, and build() fills in
    // the pointer later.
    CPolytopeResource*& m_data = m_cube.data;
    S_COLL_CONVEX_HULL& m_hull = m_cube.hull;
};

TEST_F(ContactHullFeatures, PortalIdsNameVertexEdgeOrTriangle) {
    const uint64_t high = uint64_t(0xC3) << 56;
    const uint64_t keptAbove22 = uint64_t(0x1234) << 22;
    struct Case {
        int32_t a, b, c;
        uint64_t before;
        uint64_t expected;
    };
    // Equal indices collapse: one distinct vertex gives a vertex id, two an edge in the order
    // found, and three a triangle. A triangle is rotated, not sorted, so its winding survives: (2,
    // 1, 3) becomes (1, 3, 2). The cube has vertices 0 to 7, so 0xFFFF names none. In the last
    // case nothing usable remains, so just the kind changes and the old index 9 stays.
    const Case cases[] = {
        {3, 3, 3, keptAbove22 | 0xFF, keptAbove22 | COLL_FEATURE_VERTEX | (3u << 8)},
        {3, 3, 6, high, high | edgeId(3, 6)},
        {6, 3, 3, high, high | edgeId(6, 3)},
        // Distinct: smallest first in cyclic order (5, 7, 1 -> 1, 5, 7).
        {5, 7, 1, high, high | COLL_FEATURE_TRIANGLE | (1ull << 8) | (5ull << 24) | (7ull << 40)},
        {2, 1, 3, high, high | COLL_FEATURE_TRIANGLE | (1ull << 8) | (3ull << 24) | (2ull << 40)},
        // Ids the portal never recorded (-1) or that name no vertex count as their neighbour, so no
        // vertex beyond the table is read.
        {4, -1, -1, high, high | COLL_FEATURE_VERTEX | (4u << 8)},
        {4, 6, -1, high, high | edgeId(4, 6)},
        {4, 6, 0xFFFF, high, high | edgeId(4, 6)},
        {-1, 2, 5, high, high | edgeId(2, 5)},
        {-1, -1, -1, high | (9u << 8), high | (9u << 8) | COLL_FEATURE_NONE},
    };
    for (const Case& c : cases) {
        uint64_t id = c.before;
        makeHullFeatureId(id, *m_data, c.a, c.b, c.c);
        EXPECT_EQ(id, c.expected) << c.a << " " << c.b << " " << c.c << " -> " << std::hex << id;
    }
}

TEST(ContactHullFeatureLine, CollinearPortalBecomesTheLongestEdge) {
    // A thin wedge whose vertices 0, 1 and 2 lie on one line (2 in the middle).
    const std::vector<nerithcollision::HullPoint> points = {
        {-1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 1},
    };
    // Vertex 2 is in the table but in no face, since it lies in the middle of the edge from 0 to
    // 1.
    const std::vector<uint16_t> faces = {0, 3, 1, 0, 1, 4, 0, 4, 3, 1, 3, 4};
    std::vector<uint8_t> image;
    ASSERT_TRUE(nerithcollision::buildHullImage(points, faces, false, image));
    CountingHeap heap;
    CPolytopeResource* data = createPolytopeFromImage(image.data(), image.size(), &heap);
    ASSERT_NE(data, nullptr);
    uint64_t id = ~uint64_t(0);
    makeHullFeatureId(id, *data, 2, 0, 1);
    // Rotated to (0, 1, 2); sides 0-1 (2), 0-2 (1), 1-2 (1): the first longest wins, the rest of the
    // id is cleared.
    EXPECT_EQ(id, edgeId(0, 1));
    data->release();
    EXPECT_EQ(heap.blocks, 0);
}

TEST_F(ContactHullFeatures, FeatureGeometryInTheWorld) {
    m_hull.transform.at(3, 0) = 5.0f;
    CollVector points[4];
    uint16_t indices[4];
    CollVector normal;
    float radius = -1.0f;
    // Face 0 of the cube is (1, 3, 7) on plus x.
    ASSERT_EQ(getHullFeaturePoints(points, indices, normal, radius, m_hull, uint64_t(COLL_FEATURE_FACE)), 3u);
    expectNear(points[0], CollVector(6, -1, -1, 1));
    EXPECT_EQ(indices[2], 7);
    expectNear(normal, CollVector(1, 0, 0, 0));
    // Vertices 0 and 7 are opposite corners, not a real edge of the cube; the lookup still
    // answers, as both indices are within the table.
    ASSERT_EQ(getHullFeaturePoints(points, indices, normal, radius, m_hull, edgeId(0, 7)), 2u);
    expectNear(points[1], CollVector(6, 1, 1, 1));
    ASSERT_EQ(getHullFeaturePoints(points, indices, normal, radius, m_hull, COLL_FEATURE_VERTEX | (1u << 8)), 1u);
    expectNear(points[0], CollVector(6, -1, -1, 1));
    // Ids beyond the tables answer nothing.
    EXPECT_EQ(getHullFeaturePoints(points, indices, normal, radius, m_hull, edgeId(0, 8)), 0u);
    EXPECT_EQ(getHullFeaturePoints(points, indices, normal, radius, m_hull, uint64_t(12) << 8), 0u);
}

} // namespace
