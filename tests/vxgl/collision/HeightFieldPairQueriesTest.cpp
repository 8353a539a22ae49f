// Tests of the height-field pair queries: closest points and overlap over the 3 x 3 patch under the
// shape's lowest point (far from the origin as near it, a bump outside the patch unseen), penetration
// and contacts sampled under the downward feature (a point on the ground is outside), the sphere and
// capsule contacts, a mesh against the field, and the dispatch in both orders.
#include "vxgl/collision/HeightFieldPairQueries.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionSupport.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/HeightField.h"
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/collision/CapsulePairQueries.h"
#include "HeightFieldImageWriter.h"

#include "CollisionTestSupport.h"

#include <cmath>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;
using nerithcollision::HeightFieldGrid;

class HeightFieldPairQueries : public ::testing::Test {
protected:
    void TearDown() override {
        for (CHeightField* f : m_fields)
            f->release();
        for (CBvhResource* r : m_meshes)
            r->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    // cells x cells cells of size 1 with heights f(x, z), placed with its grid point (0, 0) at origin.
    template <class F> S_COLL_HEIGHT_FIELD field(uint16_t cells, F f, const CollVector& origin = CollVector(0, 0, 0, 0)) {
        HeightFieldGrid grid;
        grid.cellsX = cells;
        grid.cellsZ = cells;
        grid.cellSize = 1.0f;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x)
                grid.heights.push_back(f(x, z));
        const std::vector<uint8_t> image = nerithcollision::buildHeightFieldImage(grid);
        CHeightField* data = CHeightField::createFromImage(image.data(), image.size(), &m_heap);
        EXPECT_NE(data, nullptr);
        m_fields.push_back(data);
        data->setOffsets(origin.x(), origin.y(), origin.z());
        S_COLL_HEIGHT_FIELD shape;
        initHeightFieldShape(shape, data);
        return shape;
    }
    S_COLL_HEIGHT_FIELD flat(const CollVector& origin = CollVector(0, 0, 0, 0)) {
        return field(16, [](int, int) { return 0.0f; }, origin);
    }

    static S_COLL_OBB box(const CollVector& centre, const CollVector& half) {
        S_COLL_OBB o;
        initObb(o, centre, CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0), half);
        return o;
    }

    CountingHeap m_heap;
    std::vector<CHeightField*> m_fields;
    std::vector<CBvhResource*> m_meshes;
};

TEST_F(HeightFieldPairQueries, ASphereHoveringAboveTheGroundIsAsFarFarAwayAsNearTheOrigin) {
    for (const float x0 : {0.0f, 100000.0f}) {
        SCOPED_TRACE(x0);
        const S_COLL_HEIGHT_FIELD ground = flat(CollVector(x0, 0, 0, 0));
        const S_COLL_SPHERE sphere{CollVector(x0 + 8.25f, 2.0f, 7.5f, 1), 1.0f};
        CollVector onSphere(7, 7, 7, 7), onField(7, 7, 7, 7);
        ASSERT_TRUE(getClosestPoints(onSphere, onField, sphere, ground));
        EXPECT_NEAR(onSphere.y() - onField.y(), 1.0f, 1e-4f);
        EXPECT_NEAR(onSphere.x(), x0 + 8.25f, x0 == 0.0f ? 1e-5f : 1e-2f);
        EXPECT_NEAR(onField.z(), 7.5f, 1e-4f);
        EXPECT_EQ(onSphere.w(), 1.0f);
        EXPECT_EQ(onField.w(), 1.0f);
        EXPECT_FALSE(testOverlap(sphere, ground));

        const S_COLL_SPHERE sunk{CollVector(x0 + 8.25f, 0.5f, 7.5f, 1), 1.0f};
        EXPECT_FALSE(getClosestPoints(onSphere, onField, sunk, ground));
        EXPECT_TRUE(testOverlap(sunk, ground));
    }
}

TEST_F(HeightFieldPairQueries, OnlyTheGroundUnderTheLowestPointIsSeen) {
    // A wall of height 5 along x = 10; a wide box whose lowest corner is far from it.
    const S_COLL_HEIGHT_FIELD ground = field(16, [](int x, int) { return x == 10 ? 5.0f : 0.0f; });
    S_COLL_OBB tilted = box(CollVector(6, 2, 8, 1), CollVector(5, 0.5f, 0.5f, 0));
    // Tilt the box about z so its -x end is the lowest point, the +x end inside the wall.
    const float c = std::cos(0.3f), s = std::sin(0.3f);
    tilted.axisX = CollVector(c, s, 0, 0);
    tilted.axisY = CollVector(-s, c, 0, 0);
    EXPECT_FALSE(testOverlap(tilted, ground));
    CollVector a, b;
    EXPECT_TRUE(getClosestPoints(a, b, tilted, ground));
}

TEST_F(HeightFieldPairQueries, PenetrationAndContactsOfABoxSunkIntoFlatGround) {
    const S_COLL_HEIGHT_FIELD ground = flat();
    const S_COLL_OBB sunk = box(CollVector(8, 0.9f, 8, 1), CollVector(1, 1, 1, 0));
    CollVector onBox, onField, normal;
    ASSERT_TRUE(getPenetration(onBox, onField, sunk, ground, &normal));
    EXPECT_NEAR(onBox.y(), -0.1f, 1e-5f);
    EXPECT_NEAR(onField.y() - onBox.y(), 0.1f, 1e-5f);
    expectNear(normal, CollVector(0, 1, 0, 0), 1e-5f);

    S_COLL_CONTACT_SET set{};
    ASSERT_EQ(buildContact(set, sunk, ground), 1u);
    const S_COLL_CONTACT& contact = set.contacts[0];
    expectNear(contact.normal, CollVector(0, -1, 0, 0), 1e-5f);
    EXPECT_NEAR(contact.pointB.y() - contact.pointA.y(), 0.1f, 1e-5f);
    // Four corners equally deep: the first corner of the downward face is the one reported.
    CollVector face[4];
    uint64_t codes[4] = {};
    ASSERT_EQ(getObbExtremePoints(face, codes, sunk, CollVector(0, -1, 0, 0)), 4u);
    EXPECT_NEAR(contact.pointA.x(), face[0].x(), 1e-5f);
    EXPECT_NEAR(contact.pointA.z(), face[0].z(), 1e-5f);
    EXPECT_EQ(getFeatureKind(contact.featureA), uint32_t(COLL_FEATURE_VERTEX));
    EXPECT_EQ(getFeatureKind(contact.featureB), kHeightFieldFeatureCell);

    // Resting exactly on the ground is not inside.
    const S_COLL_OBB resting = box(CollVector(8, 1.0f, 8, 1), CollVector(1, 1, 1, 0));
    EXPECT_FALSE(getPenetration(onBox, onField, resting, ground, &normal));
    EXPECT_EQ(buildContact(set, resting, ground), 0u);
}

TEST_F(HeightFieldPairQueries, ATiltedBoxMeetsTheGroundWithItsLowestEdgeOnly) {
    // Turned 30 degrees about z, the box's lowest feature is an edge (x = 7.634, 0.1 deep); the
    // rest of its downward face rises to x = 9.366, y = 0.9, where a step of the ground reaches
    // higher. Only the lowest edge meets the ground.
    const S_COLL_HEIGHT_FIELD ground = field(16, [](int x, int) { return x >= 10 ? 3.0f : 0.0f; });
    S_COLL_OBB tilted = box(CollVector(8, 1.266025f, 8, 1), CollVector(1, 1, 1, 0));
    const float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    tilted.axisX = CollVector(c, s, 0, 0);
    tilted.axisY = CollVector(-s, c, 0, 0);
    CollVector onBox, onField, normal;
    ASSERT_TRUE(getPenetration(onBox, onField, tilted, ground, &normal));
    EXPECT_NEAR(onBox.x(), 7.633975f, 1e-3f);
    EXPECT_NEAR(onBox.y(), -0.1f, 1e-3f);
    S_COLL_CONTACT_SET set{};
    ASSERT_EQ(buildContact(set, tilted, ground), 1u);
    EXPECT_NEAR(set.contacts[0].pointA.x(), 7.633975f, 1e-3f);
}

TEST_F(HeightFieldPairQueries, SphereAndCapsuleContactsFollowTheSurfaceNormal) {
    // The slope y = 0.5 x.
    const S_COLL_HEIGHT_FIELD slope = field(16, [](int x, int) { return 0.5f * float(x); });
    const CollVector centre(8, 4.5f, 8, 1);
    const S_COLL_SPHERE sphere{centre, 1.0f};
    S_COLL_CONTACT_SET set{};
    ASSERT_EQ(buildContact(set, sphere, slope), 1u);
    const CollVector n = normalize3(CollVector(-0.5f, 1, 0, 0));
    expectNear(set.contacts[0].normal, scale3(n, -1.0f), 1e-4f);
    for (const CollVector& p : {set.contacts[0].pointA, set.contacts[0].pointB}) {
        const CollVector off = sub3(p, centre);
        EXPECT_NEAR(length3(cross(off, n)), 0.0f, 1e-4f) << "on the line through the centre along n";
    }
    EXPECT_EQ(set.contacts[0].featureA, uint64_t(COLL_FEATURE_VERTEX));

    const S_COLL_HEIGHT_FIELD ground = flat();
    S_COLL_CAPSULE lying;
    initCylinder(lying, CollVector(8, 0.8f, 8, 1), normalize3(CollVector(1, 0.05f, 0, 0)), 2.0f, 1.0f);
    ASSERT_EQ(buildContact(set, lying, ground), 1u);
    EXPECT_EQ(set.contactCount, 1u) << "both ends below: the manifold holds the deeper one only";
    EXPECT_EQ(getFeatureIndex0(set.contacts[0].featureA), 0u) << "the lower end is the deeper one";
    S_COLL_CAPSULE oneEnd;
    initCylinder(oneEnd, CollVector(8, 1.5f, 8, 1), normalize3(CollVector(-1, -0.5f, 0, 0)), 2.0f, 1.0f);
    ASSERT_EQ(buildContact(set, oneEnd, ground), 1u);
    EXPECT_EQ(getFeatureIndex0(set.contacts[0].featureA), 1u);
}

TEST_F(HeightFieldPairQueries, AMeshAgainstTheFieldUsesTheMeshRoutinesAndMakesNoContacts) {
    const S_COLL_HEIGHT_FIELD ground = flat();
    const std::vector<nerithcollision::HullPoint> vertices = {{-1, -0.5f, -1}, {1, 0.5f, -1}, {-1, -0.5f, 1}, {1, 0.5f, 1}};
    const std::vector<uint8_t> image = nerithcollision::buildBvhImage(
        {nerithcollision::makeBvhNode({1, 0.5f, 1}, {-1, -0.5f, -1}, 0, 0, 2, 0)}, {0, 2, 1, 1, 2, 3}, vertices);
    std::string error;
    CBvhResource* data = createBvhResourceFromImage(image.data(), image.size(), &m_heap, false, &error);
    ASSERT_NE(data, nullptr) << error;
    m_meshes.push_back(data);
    S_COLL_MESH mesh{};
    mesh.transform = Matrix4::identity();
    mesh.transform.at(3, 0) = 8.0f;
    mesh.transform.at(3, 1) = 0.0f; // a slope crossing the ground
    mesh.transform.at(3, 2) = 8.0f;
    mesh.scale = 1.0f;
    mesh.data = data;
    CollVector onMesh, onField, normal;
    EXPECT_TRUE(getPenetration(onMesh, onField, mesh, ground, &normal));
    EXPECT_TRUE(testOverlap(mesh, ground));
    S_COLL_CONTACT_SET set{};
    EXPECT_EQ(buildContact(set, mesh, ground), 0u);
    mesh.transform.at(3, 1) = 1.0f;
    EXPECT_FALSE(testOverlap(mesh, ground));
    EXPECT_TRUE(getClosestPoints(onMesh, onField, mesh, ground));
    EXPECT_NEAR(onMesh.y() - onField.y(), 0.5f, 1e-4f);
}

TEST_F(HeightFieldPairQueries, TheDispatchReachesTheFieldInBothOrders) {
    const S_COLL_HEIGHT_FIELD ground = flat();
    const S_COLL_SPHERE sunk{CollVector(8, 0.5f, 8, 1), 1.0f};
    CollVector a, b, n;
    ASSERT_TRUE(getShapePenetration(a, b, COLL_SHAPE_SPHERE, &sunk, COLL_SHAPE_HEIGHT_FIELD, &ground, &n));
    EXPECT_NEAR(a.y(), -0.5f, 1e-4f);
    expectNear(n, CollVector(0, 1, 0, 0), 1e-4f);
    ASSERT_TRUE(getShapePenetration(a, b, COLL_SHAPE_HEIGHT_FIELD, &ground, COLL_SHAPE_SPHERE, &sunk, &n));
    EXPECT_NEAR(b.y(), -0.5f, 1e-4f);
    expectNear(n, CollVector(0, -1, 0, 0), 1e-4f);
}

} // namespace
