// Tests of the capsule against triangle meshes: push-out vectors from a floor (direction, depth,
// the mesh's scale, the 15-vector limit) and the swept capsule's time of impact, and a collision
// body walking on a mesh floor into a mesh block.
#include "vxgl/collision/MeshCapsuleQueries.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/MeshContactQuery.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/collision/SupportCallback.h"
#include "vxgl/collision/CollisionBody.h"
#include "vxgl/spatial/CollisionBroadPhase.h"
#include "vxgl/spatial/CollisionEngine.h"

#include "CollisionTestSupport.h"

#include <string>
#include <vector>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;
using nerithcollision::HullPoint;

class MeshCapsuleQueries : public ::testing::Test {
protected:
    void TearDown() override {
        for (CBvhResource* r : m_resources)
            r->release();
    }

    // A grid of n x n floor squares of size 1 at y = 0 (two upward triangles each) in one leaf.
    S_COLL_MESH floor(int n, float scale = 1.0f) {
        std::vector<HullPoint> vertices;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                vertices.push_back({float(x) - n * 0.5f, 0.0f, float(z) - n * 0.5f});
        std::vector<uint16_t> triangles;
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                const uint16_t p0 = uint16_t(z * (n + 1) + x), p1 = uint16_t(p0 + 1), p3 = uint16_t(p0 + n + 1),
                               p2 = uint16_t(p3 + 1);
                triangles.insert(triangles.end(), {p0, p3, p2, p0, p2, p1});
            }
        }
        const float h = n * 0.5f;
        return mesh(nerithcollision::makeBvhNode({h, 0, h}, {-h, 0, -h}, 0, 0, uint32_t(n * n * 2), 0), triangles,
                    vertices, scale);
    }
    S_COLL_MESH block(const CollVector& at) {
        S_COLL_MESH m = mesh(nerithcollision::makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 12, 0),
                             collisiontest::cubeFaces(), collisiontest::cubeCorners(1), 1.0f);
        m.transform.at(3, 0) = at.x();
        m.transform.at(3, 1) = at.y();
        m.transform.at(3, 2) = at.z();
        return m;
    }
    S_COLL_MESH mesh(const S_BVH_NODE& root, const std::vector<uint16_t>& triangles,
                     const std::vector<HullPoint>& vertices, float scale) {
        const std::vector<uint8_t> image = nerithcollision::buildBvhImage({root}, triangles, vertices);
        S_COLL_MESH m = collisiontest::meshFromImage(image, &m_heap, false, m_resources);
        if (scale != 1.0f)
            multiplyMeshScale(m, CollVector(scale, scale, scale, 0));
        return m;
    }
    static S_COLL_CAPSULE capsuleAt(const CollVector& centre) {
        S_COLL_CAPSULE c;
        initCylinder(c, centre, CollVector(0, 1, 0, 0), 0.5f, 0.3f);
        return c;
    }

    CountingHeap m_heap;
    std::vector<CBvhResource*> m_resources;
};

TEST_F(MeshCapsuleQueries, PushOutFromAFloorPointsUpWithTheDepth) {
    const S_COLL_MESH m = floor(2);
    CollVector out[kMeshPushOutMax];
    // Lowest point at y = -0.02, over the middle of a triangle.
    ASSERT_GE(getCapsuleMeshPushOut(m, out, capsuleAt(CollVector(0.3f, 0.78f, 0.6f, 1))), 1u);
    expectNear(out[0], CollVector(0, 1, 0, -0.02f), 1e-4f);
    EXPECT_EQ(getCapsuleMeshPushOut(m, out, capsuleAt(CollVector(0.3f, 0.9f, 0.6f, 1))), 0u);
}

TEST_F(MeshCapsuleQueries, PushOutKeepsTheMeshScaleAndItsLimit) {
    const S_COLL_MESH scaled = floor(2, 2.0f);
    CollVector out[kMeshPushOutMax];
    ASSERT_GE(getCapsuleMeshPushOut(scaled, out, capsuleAt(CollVector(0.3f, 0.78f, 0.6f, 1))), 1u);
    EXPECT_NEAR(length3(out[0]), 2.0f, 1e-4f);
    // A wide capsule lying on a fine grid touches more than 15 triangles.
    S_COLL_CAPSULE lying;
    initCylinder(lying, CollVector(0, 0.9f, 0, 1), CollVector(1, 0, 0, 0), 3.0f, 1.0f);
    EXPECT_EQ(getCapsuleMeshPushOut(floor(8), out, lying), kMeshPushOutMax);
}

TEST_F(MeshCapsuleQueries, SweepFindsTheFirstImpactFacingTheMotion) {
    const S_COLL_MESH m = floor(4);
    float time = 0.0f;
    CollVector normal;
    // 0.2 above the floor, moving down by 0.4: contact at half the way.
    ASSERT_TRUE(sweepCapsuleAgainstMesh(m, time, normal, capsuleAt(CollVector(0.2f, 1.0f, 0.3f, 1)),
                                        CollVector(0, -0.4f, 0, 0)));
    EXPECT_NEAR(time, 0.5f, 0.01f);
    expectNear(normal, CollVector(0, 1, 0, 0), 1e-4f, false);
    // Upward, sideways or falling short: no impact and the full step.
    const CollVector misses[] = {CollVector(0, 0.4f, 0, 0), CollVector(0.5f, 0, 0, 0), CollVector(0, -0.1f, 0, 0)};
    for (const CollVector& d : misses) {
        EXPECT_FALSE(sweepCapsuleAgainstMesh(m, time, normal, capsuleAt(CollVector(0.2f, 1.0f, 0.3f, 1)), d));
        EXPECT_EQ(time, 1.0f);
    }
}

TEST_F(MeshCapsuleQueries, BodyWalksOnAMeshFloorAndStopsAtAMeshBlock) {
    CCollisionEngine context(&m_heap);
    CCollisionBroadPhase broadPhase(&m_heap);
    std::vector<CCollisionObject*> objects;
    for (const S_COLL_MESH& m : {floor(12), block(CollVector(3, 1, 0, 1))}) {
        const_cast<CBvhResource*>(m.data)->addRef(); // the object's reference
        objects.push_back(context.createMeshObject(m));
        ASSERT_NE(objects.back(), nullptr);
        broadPhase.addObject(objects.back());
    }
    CCollisionBody* body = context.createBody(capsuleAt(CollVector(0, 0.8f, 0, 1)));
    ASSERT_NE(body, nullptr);
    body->attach(&broadPhase);
    for (int i = 0; i < 60; ++i) {
        body->setVelocity(CollVector(0.06f, -0.02f, 0, 0));
        body->step(false);
    }
    EXPECT_TRUE(body->isOnGround());
    EXPECT_NEAR(body->getPosition().y(), 0.8f, 0.01f);
    EXPECT_LE(body->getPosition().x(), 2.0f - 0.3f + 0.005f);
    EXPECT_GE(body->getPosition().x(), 2.0f - 0.3f - 0.07f);
    CCollisionObject* own = body->getObject();
    body->detach(&broadPhase);
    body->release();
    own->release();
    for (CCollisionObject* o : objects) {
        broadPhase.removeObject(o);
        o->release();
    }
}

// Every query kind sunk 0.02 into a floor that was lifted by 3: each reports contacts in world
// space, with the deepest point of the shape behind the face and its projection onto it.
TEST_F(MeshCapsuleQueries, EveryShapeKindCollectsWorldContacts) {
    S_COLL_MESH m = floor(2);
    m.transform.at(3, 1) = 3.0f;
    const CollVector up(0, 1, 0, 0);
    S_COLL_OBB box;
    initObb(box, CollVector(0.2f, 3.48f, 0.1f, 1), CollVector(1, 0, 0, 0), up, CollVector(0, 0, 1, 0),
            CollVector(0.3f, 0.5f, 0.3f, 0));
    S_COLL_CYLINDER cylinder;
    initCylinder(cylinder, CollVector(0.2f, 3.48f, 0.1f, 1), up, 0.5f, 0.3f);
    const S_COLL_CAPSULE capsule = capsuleAt(CollVector(0.2f, 3.78f, 0.1f, 1));
    const S_COLL_SPHERE sphere{CollVector(0.2f, 3.48f, 0.1f, 1), 0.5f};
    const S_COLL_SEGMENT segment{CollVector(0.2f, 3.5f, 0.1f, 1), CollVector(0.2f, 2.98f, 0.1f, 1)};
    S_COLL_TRIANGLE triangle;
    initTriangle(triangle, CollVector(0.1f, 2.98f, 0.1f, 0), CollVector(0.3f, 3.5f, 0.1f, 0),
                 CollVector(0.2f, 3.5f, 0.3f, 0));
    const S_COLL_BOUNDS bounds{CollVector(0.4f, 3.5f, 0.3f, 1), CollVector(0.0f, 2.98f, -0.1f, 1)};

    S_MESH_CONTACT out[kMeshContactListSize];
    const uint64_t counts[] = {
        collectMeshContacts(m, out, box, 64),     collectMeshContacts(m, out, cylinder, 64),
        collectMeshContacts(m, out, capsule, 64), collectMeshContacts(m, out, sphere, 64),
        collectMeshContacts(m, out, segment, 64), collectMeshContacts(m, out, triangle, 64),
        collectMeshContacts(m, out, bounds, 64),
    };
    for (uint64_t n : counts)
        EXPECT_GE(n, 1u);
    // A sphere over the middle of one triangle: both points on the face normal line, 0.02 apart.
    const S_COLL_SPHERE inside{CollVector(0.7f, 3.48f, 0.25f, 1), 0.5f};
    ASSERT_EQ(collectMeshContacts(m, out, inside, 64), 1u);
    expectNear(out[0].pointOnMesh, CollVector(0.7f, 3.0f, 0.25f, 0), 1e-4f);
    expectNear(out[0].pointOnShape, CollVector(0.7f, 2.98f, 0.25f, 0), 1e-4f);
    EXPECT_NEAR(out[0].triangle.plane.b, 1.0f, 1e-5f);
    EXPECT_NEAR(out[0].triangle.plane.d, -3.0f, 1e-5f);
    EXPECT_EQ(collectMeshContacts(m, out, sphere, 0), 0u);
    const S_COLL_SPHERE above{CollVector(0.2f, 3.6f, 0.1f, 1), 0.5f};
    EXPECT_EQ(collectMeshContacts(m, out, above, 64), 0u);
}

TEST_F(MeshCapsuleQueries, HullQueryShapeCollectsContacts) {
    std::vector<uint8_t> image;
    ASSERT_TRUE(nerithcollision::buildHullImage(collisiontest::cubeCorners(0.5f), collisiontest::cubeFaces(), false, image));
    CPolytopeResource* data = createPolytopeFromImage(image.data(), image.size(), &m_heap);
    ASSERT_NE(data, nullptr);
    S_COLL_CONVEX_HULL hull;
    initConvexHullShape(hull);
    EXPECT_EQ(hull.data, nullptr);
    EXPECT_EQ(hull.scale, 1.0f);
    initConvexHullFromData(hull, *data);
    hull.transform.at(3, 1) = 0.48f;
    S_MESH_CONTACT out[kMeshContactListSize];
    const S_COLL_MESH m = floor(2);
    EXPECT_GE(collectMeshContacts(m, out, hull, 64), 1u);
    hull.transform.at(3, 1) = 0.6f;
    EXPECT_EQ(collectMeshContacts(m, out, hull, 64), 0u);
    data->release();
}

TEST_F(MeshCapsuleQueries, ContactListKeepsSixtyFourAndTheLastFound) {
    // A flat box over the whole 8 x 8 floor touches all of its 128 triangles.
    const S_COLL_MESH m = floor(8);
    S_COLL_OBB slab;
    initObb(slab, CollVector(0, 0.09f, 0, 1), CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0),
            CollVector(4.5f, 0.1f, 4.5f, 0));
    S_MESH_CONTACT all[kMeshContactListSize];
    ASSERT_EQ(collectMeshContacts(m, all, slab, 100), kMeshContactListSize);
    const S_COLL_TRIANGLE last = buildMeshTriangle(*m.data, 127, 0);
    const S_COLL_TRIANGLE sixtyThird = buildMeshTriangle(*m.data, 62, 0);
    for (int k = 0; k < 3; ++k) {
        expectNear(all[63].triangle.vertex[k], last.vertex[k]);
        expectNear(all[62].triangle.vertex[k], sixtyThird.vertex[k]);
    }
    S_MESH_CONTACT three[3];
    ASSERT_EQ(collectMeshContacts(m, three, slab, 3), 3u);
    for (int i = 0; i < 3; ++i)
        expectNear(three[i].triangle.vertex[1], all[i].triangle.vertex[1]);
}

TEST_F(MeshCapsuleQueries, TurnedMeshEmitsWorldPlanes) {
    // The floor turned a quarter about z and lifted by 5 becomes the wall x = 0 facing minus x.
    S_COLL_MESH m = floor(2);
    m.transform = Matrix4::identity();
    m.transform.at(0, 0) = 0.0f;
    m.transform.at(0, 1) = 1.0f;
    m.transform.at(1, 0) = -1.0f;
    m.transform.at(1, 1) = 0.0f;
    m.transform.at(3, 1) = 5.0f;
    const S_COLL_SPHERE sphere{CollVector(-0.45f, 5.7f, 0.25f, 1), 0.5f};
    S_MESH_CONTACT out[kMeshContactListSize];
    ASSERT_EQ(collectMeshContacts(m, out, sphere, 64), 1u);
    expectNear(out[0].pointOnMesh, CollVector(0, 5.7f, 0.25f, 0), 1e-4f);
    expectNear(out[0].pointOnShape, CollVector(0.05f, 5.7f, 0.25f, 0), 1e-4f);
    EXPECT_NEAR(out[0].triangle.plane.a, -1.0f, 1e-5f);
}

TEST_F(MeshCapsuleQueries, FeatureGeometryReadsTheStoredTriangle) {
    // A turned-over floor lifted by 2: the face's points and normal follow the stored order.
    S_COLL_MESH m = floor(2);
    m.flip = 1;
    m.transform.at(3, 1) = 2.0f;
    CollVector points[4];
    uint16_t indices[4];
    CollVector normal;
    float radius = -1.0f;
    ASSERT_EQ(getMeshFeaturePoints(points, indices, normal, radius, m, uint64_t(COLL_FEATURE_FACE) | (1u << 8)), 3u);
    // Triangle 1 of square 0 is (0, 4, 1) in the 3 x 3 grid of points.
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 4);
    EXPECT_EQ(indices[2], 1);
    expectNear(points[1], CollVector(0, 2, 0, 1));
    expectNear(normal, CollVector(0, 1, 0, 0));
    EXPECT_EQ(radius, 0.0f);
    ASSERT_EQ(getMeshFeaturePoints(points, indices, normal, radius, m, uint64_t(COLL_FEATURE_EDGE) | (1u << 8) | (8u << 22)), 2u);
    expectNear(points[1], CollVector(1, 2, 1, 1));
    EXPECT_EQ(getMeshFeaturePoints(points, indices, normal, radius, m, uint64_t(COLL_FEATURE_VERTEX) | (9u << 8)), 0u);
    // A corner-triple id names no mesh triangle: it reads as the vertex in its low index bits.
    const uint64_t triple = uint64_t(COLL_FEATURE_TRIANGLE) | (4u << 8) | (uint64_t(0) << 24) | (uint64_t(1) << 40);
    ASSERT_EQ(getMeshFeaturePoints(points, indices, normal, radius, m, triple), 1u);
    EXPECT_EQ(indices[0], 4);
    expectNear(points[0], CollVector(0, 2, 0, 1));
    EXPECT_EQ(getMeshFeaturePoints(points, indices, normal, radius, m, uint64_t(COLL_FEATURE_FACE) | (8u << 8)), 0u);
}

} // namespace
