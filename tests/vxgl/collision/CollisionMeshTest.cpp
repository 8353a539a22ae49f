// Tests of the triangle-mesh shape over hierarchy images written node by node: point containment
// with its box band and flip, plane tables, scale and rotation, the support walk and the triangle
// it reports, and damaged hierarchy images refused.
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/MeshSupport.h"

#include "CollisionTestSupport.h"

#include <cmath>
#include <cstring>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;
using nerithcollision::HullPoint;
using nerithcollision::makeBvhNode;

class CollisionMesh : public ::testing::Test {
protected:
    void TearDown() override {
        for (CBvhResource* r : m_resources)
            r->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    S_COLL_MESH makeMesh(const std::vector<S_BVH_NODE>& nodes, const std::vector<uint16_t>& triangles,
                         const std::vector<HullPoint>& vertices, bool planes = false) {
        const std::vector<uint8_t> image = nerithcollision::buildBvhImage(nodes, triangles, vertices);
        return collisiontest::meshFromImage(image, &m_heap, planes, m_resources);
    }

    CountingHeap m_heap;
    std::vector<CBvhResource*> m_resources;
};

TEST_F(CollisionMesh, RootLeafIsTestedWithoutABox) {
    // The root's box is far too small: a root leaf is tested by its planes only.
    const auto root = makeBvhNode({0.1f, 0.1f, 0.1f}, {-0.1f, -0.1f, -0.1f}, 0, 0, 12, 0);
    for (bool planes : {false, true}) {
        const S_COLL_MESH mesh =
            makeMesh({root}, collisiontest::cubeFaces(), collisiontest::cubeCorners(1), planes);
        EXPECT_EQ(mesh.data->planes() != nullptr, planes);
        EXPECT_TRUE(meshContainsPoint(mesh, CollVector(0.5f, 0.5f, -0.5f, 1))) << planes;
        EXPECT_TRUE(meshContainsPoint(mesh, CollVector(1, 0, 0, 1))) << planes; // on a plane: behind it
        EXPECT_FALSE(meshContainsPoint(mesh, CollVector(1.001f, 0, 0, 1))) << planes;
        EXPECT_FALSE(meshContainsPoint(mesh, CollVector(0, -3, 0, 1))) << planes;
    }
}

TEST_F(CollisionMesh, NodeBoxesBoundTheWalkWithTheirBand) {
    // A cube of half 2 under a root box of half 1, reached through a node whose first child is one
    // node on, at the end of the array.
    const std::vector<S_BVH_NODE> nodes = {
        makeBvhNode({1, 1, 1}, {-1, -1, -1}, 2, 1, 0, 0),
        makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 0, 0), // an empty leaf
        makeBvhNode({3, 3, 3}, {-3, -3, -3}, 1, 1, 0, 0),
        makeBvhNode({3, 3, 3}, {-3, -3, -3}, 0, 0, 12, 0),
    };
    const S_COLL_MESH mesh = makeMesh(nodes, collisiontest::cubeFaces(), collisiontest::cubeCorners(2));
    EXPECT_TRUE(meshContainsPoint(mesh, CollVector(0, 0, 0, 1)));
    EXPECT_TRUE(meshContainsPoint(mesh, CollVector(1 + 0.5f * COLL_EPSILON, 0, 0, 1)));
    EXPECT_FALSE(meshContainsPoint(mesh, CollVector(1 + COLL_EPSILON, 0, 0, 1)));
    EXPECT_FALSE(meshContainsPoint(mesh, CollVector(0, -1 - COLL_EPSILON, 0, 1)));
}

TEST_F(CollisionMesh, FlipTurnsEveryPlaneOver) {
    // One upward triangle at y = 0.
    const std::vector<HullPoint> vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const auto root = makeBvhNode({1, 0, 1}, {0, 0, 0}, 0, 0, 1, 0);
    for (bool planes : {false, true}) {
        S_COLL_MESH mesh = makeMesh({root}, {0, 1, 2}, vertices, planes);
        EXPECT_TRUE(meshContainsPoint(mesh, CollVector(0.2f, -1, 0.2f, 1))) << planes;
        EXPECT_FALSE(meshContainsPoint(mesh, CollVector(0.2f, 1, 0.2f, 1))) << planes;
        mesh.flip = 1;
        EXPECT_FALSE(meshContainsPoint(mesh, CollVector(0.2f, -1, 0.2f, 1))) << planes;
        EXPECT_TRUE(meshContainsPoint(mesh, CollVector(0.2f, 1, 0.2f, 1))) << planes;
        EXPECT_TRUE(meshContainsPoint(mesh, CollVector(0.2f, 0, 0.2f, 1))) << planes;
        const S_COLL_TRIANGLE t = buildMeshTriangle(*mesh.data, 0, 1);
        expectNear(t.vertex[1], CollVector(1, 0, 0, 0));
        EXPECT_FLOAT_EQ(t.plane.b, -1.0f);
        int visited = 0;
        visitMeshLeafTriangles(*mesh.data, root, 1, [&](const S_COLL_TRIANGLE& seen) {
            EXPECT_FLOAT_EQ(seen.plane.b, -1.0f);
            expectNear(seen.vertex[2], CollVector(0, 0, 1, 0));
            ++visited;
            return false;
        });
        EXPECT_EQ(visited, 1);
    }
}

TEST_F(CollisionMesh, ScaleRotationAndWorldBounds) {
    const auto root = makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 12, 0);
    S_COLL_MESH mesh = makeMesh({root}, collisiontest::cubeFaces(), collisiontest::cubeCorners(1));
    mesh.transform.setTranslation(Vector3(0, 5, 0));
    multiplyMeshScale(mesh, CollVector(2, 1, 1, 0));
    EXPECT_EQ(mesh.scale, 2.0f);
    EXPECT_EQ(mesh.transform.at(0, 0), 2.0f);
    EXPECT_EQ(mesh.transform.at(1, 1), 1.0f);
    EXPECT_TRUE(meshContainsPoint(mesh, CollVector(1.9f, 5, 0, 1)));
    const Quaternion q(0, 2 * std::sin(0.3926991f), 0, 2 * std::cos(0.3926991f)); // not unit: normalised
    setMeshRotation(mesh, q);
    EXPECT_NEAR(length3(fromVector4(mesh.transform.row(1))), 2.0f, 1e-6f);
    EXPECT_NEAR(mesh.transform.at(3, 1), 5.0f, 0.0f);
    const Quaternion back = getMeshRotation(mesh);
    EXPECT_NEAR(back.y(), std::sin(0.3926991f), 1e-6f);
    // The world box of a mesh turned 45 degrees is wider than the root box scaled.
    const CollVector half = getMeshScale(mesh);
    EXPECT_NEAR(half.x(), 2 * std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(half.y(), 2.0f, 1e-5f);
    EXPECT_EQ(half.w(), 0.0f);
    const S_COLL_BOUNDS world = getMeshBounds(mesh);
    EXPECT_NEAR(world.max.y(), 7.0f, 1e-5f);
    const CollVector d = meshDirectionToLocal(mesh, CollVector(1, 0, 0, 1));
    EXPECT_EQ(d.w(), 1.0f);
}

TEST_F(CollisionMesh, SupportOfARootLeafRanksByCosine) {
    // Vertex 4 lies farther along +y than vertex 3 but at a wider angle; the ranking is by cosine.
    const std::vector<HullPoint> vertices = {{0, 0, 0}, {-1, -1, 0}, {1, -1, 1}, {0, 1, 0}, {10, 3, 0}};
    const auto root = makeBvhNode({10, 3, 1}, {-1, -1, 0}, 0, 0, 2, 0);
    S_COLL_MESH mesh = makeMesh({root}, {1, 2, 3, 1, 2, 4}, vertices);
    mesh.transform.setTranslation(Vector3(0, 0, 7));
    CollVector point;
    S_COLL_TRIANGLE triangle;
    getMeshSupportTriangle(mesh, CollVector(0, 1, 0, 0), point, triangle);
    expectNear(point, CollVector(0, 1, 7, 0));
    expectNear(triangle.vertex[2], CollVector(0, 1, 0, 0));
    // A support vertex at the origin gives 0 / 0, which never wins.
    S_COLL_MESH origin = makeMesh({makeBvhNode({1, 0, 1}, {-1, -1, 0}, 0, 0, 1, 0)}, {0, 1, 2}, vertices);
    getMeshSupportTriangle(origin, CollVector(0, 1, 0, 0), point, triangle);
    expectNear(point, CollVector(0, 0, 0, 0));
}

TEST_F(CollisionMesh, SupportReportsTheTriangleOfTheWinningLeaf) {
    // Leaf A has the higher box key and holds the winner (cosine 1); leaf B's box key 1.5 keeps it
    // in the walk after A, and its own best (cosine 0.8) is recorded in its scan. The triangle
    // reported is A's, the one holding the point.
    const std::vector<HullPoint> vertices = {{0, 2, 0},       {-1, 0, 0},      {1, 0, 1},
                                             {0.9f, 1.2f, 0}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0}};
    const std::vector<S_BVH_NODE> nodes = {
        makeBvhNode({1, 2, 1}, {-1, 0, 0}, 2, 1, 0, 0),
        makeBvhNode({1, 1.5f, 1}, {-1, 0, 0}, 0, 0, 1, 1), // B
        makeBvhNode({1, 2, 1}, {-1, 0, 0}, 0, 0, 1, 0),    // A
    };
    const S_COLL_MESH mesh = makeMesh(nodes, {0, 1, 2, 3, 4, 5}, vertices);
    CollVector point;
    S_COLL_TRIANGLE triangle;
    getMeshSupportTriangle(mesh, CollVector(0, 1, 0, 0), point, triangle);
    expectNear(point, CollVector(0, 2, 0, 0));
    expectNear(triangle.vertex[0], CollVector(0, 2, 0, 0));
    expectNear(getMeshSupportPoint(mesh, CollVector(0, 1, 0, 0)), point, 0.0f);
}

TEST_F(CollisionMesh, SupportCandidatesSortStablyAndCutOnlySmallerKeys) {
    S_MESH_SUPPORT_CANDIDATE c[4] = {};
    const float keys[4] = {1, 3, 1, 3};
    for (int i = 0; i < 4; ++i) {
        c[i].key = keys[i];
        c[i].point = CollVector(float(i), 0, 0, 0);
    }
    sortSupportCandidates(c, 4);
    EXPECT_EQ(c[0].point.x(), 1.0f);
    EXPECT_EQ(c[1].point.x(), 3.0f);
    EXPECT_EQ(c[2].point.x(), 0.0f);
    EXPECT_EQ(c[3].point.x(), 2.0f);
    // Two children with equal box keys: the first in child order is scanned first and, the second
    // not being cut (equal keys), both are scanned; the first keeps the win on equal values.
    const std::vector<HullPoint> vertices = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1},
                                             {0, 1, 0}, {1, 0, 0},  {0, 0, -1}};
    const std::vector<S_BVH_NODE> nodes = {
        makeBvhNode({1, 1, 1}, {-1, 0, -1}, 2, 1, 0, 0),
        makeBvhNode({1, 1, 1}, {-1, 0, -1}, 0, 0, 1, 0),
        makeBvhNode({1, 1, 1}, {-1, 0, -1}, 0, 0, 1, 1),
    };
    const S_COLL_MESH mesh = makeMesh(nodes, {0, 1, 2, 3, 4, 5}, vertices);
    CollVector point;
    S_COLL_TRIANGLE triangle;
    getMeshSupportTriangle(mesh, CollVector(0, 1, 0, 1), point, triangle);
    expectNear(triangle.vertex[1], CollVector(-1, 0, 0, 0));
}

struct DamagedBvh {
    const char* name;
    std::vector<S_BVH_NODE> nodes;
    std::vector<uint16_t> triangles;
    const char* message;
};

TEST_F(CollisionMesh, DamagedHierarchyImagesAreRefused) {
    const std::vector<HullPoint> vertices = collisiontest::cubeCorners(1);
    const auto leaf = [](uint32_t first, uint32_t count) {
        return makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, count, first);
    };
    const auto inner = [](uint32_t children, uint32_t distance) {
        return makeBvhNode({1, 1, 1}, {-1, -1, -1}, children, distance, 0, 0);
    };
    const std::vector<uint16_t> faces = collisiontest::cubeFaces();
    std::vector<S_BVH_NODE> chain;
    for (int i = 0; i < 128; ++i) // 129 levels with the leaf
        chain.push_back(inner(1, 1));
    chain.push_back(leaf(0, 12));
    const DamagedBvh cases[] = {
        {"no nodes", {}, faces, "no root"},
        {"leaf past the triangles", {leaf(10, 3)}, faces, "run past"},
        {"vertex index", {leaf(0, 1)}, {0, 1, 8}, "names a vertex"},
        {"nine children",
         {inner(9, 1), leaf(0, 1), leaf(0, 1), leaf(0, 1), leaf(0, 1), leaf(0, 1), leaf(0, 1), leaf(0, 1),
          leaf(0, 1), leaf(0, 1)},
         faces,
         "more than 8"},
        {"first child 0", {inner(1, 0), leaf(0, 1)}, faces, "outside the node table"},
        {"children past the table", {inner(2, 1), leaf(0, 1)}, faces, "outside the node table"},
        {"shared child", {inner(2, 1), inner(1, 1), leaf(0, 1)}, faces, "child of two"},
        {"too deep", chain, faces, "deeper"},
    };
    for (const DamagedBvh& c : cases) {
        const std::vector<uint8_t> image = nerithcollision::buildBvhImage(c.nodes, c.triangles, vertices);
        std::string error;
        EXPECT_EQ(createBvhResourceFromImage(image.data(), image.size(), &m_heap, false, &error), nullptr)
            << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
    }
    // 128 levels are accepted.
    chain.erase(chain.begin());
    const std::vector<uint8_t> deep = nerithcollision::buildBvhImage(chain, faces, vertices);
    EXPECT_TRUE(checkBvhImage(deep.data(), deep.size()));

    const std::vector<uint8_t> good = nerithcollision::buildBvhImage({leaf(0, 12)}, faces, vertices);
    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> image = good;
        std::memcpy(image.data() + offset, &value, 4);
        return image;
    };
    struct Patch {
        const char* name;
        std::vector<uint8_t> image;
        const char* message;
    };
    const Patch patches[] = {
        {"short", std::vector<uint8_t>(good.begin(), good.begin() + 47), "48-byte header"},
        {"magic", patched(0, 0x5F425649), "magic"},
        {"version 49", patched(4, 49), "version"},
        {"size past the data", std::vector<uint8_t>(good.begin(), good.end() - 16), "larger than the data"},
        {"size not a multiple of 16", patched(12, uint32_t(good.size() - 4)), "multiple of 16"},
        {"node table outside", patched(20, uint32_t(good.size())), "node table"},
        {"triangle table outside", patched(24, 100000), "triangle table"},
        {"vertex table misaligned", patched(36, 48 + 48 + 80 + 4), "vertex table"},
    };
    for (const Patch& p : patches) {
        std::string error;
        EXPECT_EQ(createBvhResourceFromImage(p.image.data(), p.image.size(), &m_heap, false, &error), nullptr)
            << p.name;
        EXPECT_NE(error.find(p.message), std::string::npos) << p.name << ": " << error;
    }
    EXPECT_EQ(m_heap.blocks, 0);

    // Versions 50 and 51 are read; planes add 16 bytes a triangle behind the image; a stored plane
    // offset is not trusted.
    for (uint32_t version : {50u, 51u}) {
        std::vector<uint8_t> image = patched(4, version);
        const uint32_t bogusPlanes = 48;
        std::memcpy(image.data() + 40, &bogusPlanes, 4);
        CBvhResource* plain = createBvhResourceFromImage(image.data(), image.size(), &m_heap, false);
        ASSERT_NE(plain, nullptr) << version;
        EXPECT_EQ(plain->header().planeOffset, 0u);
        EXPECT_EQ(m_heap.lastCategory, 28);
        CBvhResource* planes = createBvhResourceFromImage(image.data(), image.size(), &m_heap, true);
        ASSERT_NE(planes, nullptr);
        EXPECT_EQ(planes->header().planeOffset, image.size());
        EXPECT_EQ(planes->getAllocationSize(), plain->getAllocationSize() + 12 * 16);
        const S_COLL_TRIANGLE t = buildMeshTriangle(*planes, 4, 0);
        const S_COLL_PLANE stored = getMeshPlaneArray(*planes)[4];
        EXPECT_EQ(std::memcmp(&stored, &t.plane, sizeof stored), 0);
        plain->release();
        planes->release();
    }
    m_heap.refuse = true;
    EXPECT_EQ(createBvhResourceFromImage(good.data(), good.size(), &m_heap, true), nullptr);
}

// A hierarchy resource heads its block and gives all of it back to the allocator it names; the
// aligned base it builds on owns no memory and frees nothing at its own last release.
TEST_F(CollisionMesh, HierarchyResourcesReturnTheirBlockToTheirAllocator) {
    const std::vector<uint8_t> image = nerithcollision::buildBvhImage(
        {makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 12, 0)}, collisiontest::cubeFaces(), collisiontest::cubeCorners(1));
    CBvhResource* resource = createBvhResourceFromImage(image.data(), image.size(), &m_heap, false);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->getAllocator(), &m_heap);
    EXPECT_EQ(m_heap.blocks, 1);
    resource->release();
    EXPECT_EQ(m_heap.blocks, 0);

    rh::CAlignedResource base(&m_heap);
    EXPECT_EQ(base.getRefCount(), 0);
    base.addRef();
    base.release();
    EXPECT_EQ(base.getAllocator(), &m_heap);
}

} // namespace
