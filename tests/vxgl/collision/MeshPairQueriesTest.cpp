// Tests of the triangle-mesh pair queries: the nearest-first closest points and the depth-first
// overlap and penetration checked against every triangle on seeded shapes over a bumpy two-level
// mesh, the merged penetration of a resting box, the deepest contact with its feature codes, the
// feature code rules themselves, the thick triangle's support, and the pair dispatch in both orders.
#include "vxgl/collision/MeshPairQueries.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CapsulePairQueries.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/ContactFeatures.h"
#include "vxgl/collision/ObjectPairQueries.h"
#include "vxgl/collision/SpherePairQueries.h"
#include "vxgl/collision/ThickTriangleSupport.h"
#include "vxgl/collision/TriangleBoxQueries.h"

#include "CollisionTestSupport.h"

#include <cmath>
#include <random>

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;
using collisiontest::expectNear;
using nerithcollision::HullPoint;
using nerithcollision::makeBvhNode;

// Fixture whose meshes share one counting heap and one resource list. TearDown gives back what the
// list holds, so a test builds meshes freely and releases nothing itself.
class MeshPairQueries : public ::testing::Test {
protected:
    void TearDown() override {
        for (CBvhResource* r : m_resources)
            r->release();
        // Checked after the releases: a resource still held would keep its blocks out and fail the
        // test that built it.
        EXPECT_EQ(m_heap.blocks, 0);
    }

    S_COLL_MESH makeMesh(const std::vector<S_BVH_NODE>& nodes, const std::vector<uint16_t>& triangles,
                         const std::vector<HullPoint>& vertices, bool planes = false) {
        const std::vector<uint8_t> image = nerithcollision::buildBvhImage(nodes, triangles, vertices);
        return collisiontest::meshFromImage(image, &m_heap, planes, m_resources);
    }

    // One leaf of a triangle list (the root is the leaf).
    S_COLL_MESH leafMesh(const std::vector<uint16_t>& triangles, const std::vector<HullPoint>& vertices,
                         bool planes = false) {
        // Corners of plus and minus 100, max first, enclose the vertices these tests pass (no
        // coordinate above 10), so the box does not exclude a triangle near the shapes. The leaf
        // counts triangles, not indices: 6 indices give 2.
        return makeMesh({makeBvhNode({100, 100, 100}, {-100, -100, -100}, 0, 0,
                                     uint32_t(triangles.size() / 3), 0)},
                        triangles, vertices, planes);
    }

    // An n x n grid of unit cells over x, z in [0, n] with heights from the generator, two triangles
    // a cell facing up, under a root of two inner nodes of four leaves each (cell rows in order).
    template <class Height> S_COLL_MESH gridMesh(int n, Height height) {
        // Vertices run along x first, so vertex (x, z) has index z * (n + 1) + x; the cell corners
        // below rely on that order.
        std::vector<HullPoint> vertices;
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                vertices.push_back({float(x), height(x, z), float(z)});
        std::vector<uint16_t> triangles;
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x) {
                // a is the cell's low corner, b one step in x, c one step in z, d both. With n =
                // 12, the cell at x = 2, z = 1 gives 15, 16, 28 and 29. The 16-bit indices limit n
                // to 255.
                const uint16_t a = uint16_t(z * (n + 1) + x), b = uint16_t(a + 1), c = uint16_t(a + n + 1),
                               d = uint16_t(c + 1);
                // This winding turns the normals up: on a flat cell (c - a) x (b - a) = (0, 0, 1)
                // x (1, 0, 0) = (0, 1, 0), and b, c, d gives the same direction.
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        const uint32_t total = uint32_t(triangles.size() / 3);
        std::vector<S_BVH_NODE> leaves;
        for (uint32_t leaf = 0; leaf < 8; ++leaf) {
            // Each leaf ends where the next begins, so rounding neither drops nor repeats a
            // triangle. For n = 12 there are 288 triangles, 36 a leaf; leaf 3 takes 108 to 143.
            // That is a row and a half of cells, so neighbouring leaf boxes can overlap in z.
            const uint32_t first = total * leaf / 8, end = total * (leaf + 1) / 8;
            // The box starts inverted, so the first vertex replaces both corners.
            std::array<float, 3> hi{-1e9f, -1e9f, -1e9f}, lo{1e9f, 1e9f, 1e9f};
            for (uint32_t t = first; t < end; ++t)
                for (int k = 0; k < 3; ++k) {
                    const HullPoint& p = vertices[triangles[t * 3 + k]];
                    const float c[3] = {p.x, p.y, p.z};
                    for (int i = 0; i < 3; ++i) {
                        hi[i] = std::max(hi[i], c[i]);
                        lo[i] = std::min(lo[i], c[i]);
                    }
                }
            leaves.push_back(makeBvhNode(hi, lo, 0, 0, end - first, first));
        }
        // Grows a copy of one leaf's box over the three leaves after it, so from has to be 0 or 4
        // for the four to match an inner node's children.
        const auto merge = [&](int from) {
            S_BVH_NODE box = leaves[size_t(from)];
            for (int i = from + 1; i < from + 4; ++i)
                for (int k = 0; k < 3; ++k) {
                    box.max[k] = std::max(box.max[k], leaves[size_t(i)].max[k]);
                    box.min[k] = std::min(box.min[k], leaves[size_t(i)].min[k]);
                }
            return box;
        };
        S_BVH_NODE inner0 = merge(0), inner1 = merge(4);
        inner0.childCount = 4;
        inner0.childDistance = 2; // node 1 -> nodes 3..6
        inner1.childCount = 4;
        inner1.childDistance = 5; // node 2 -> nodes 7..10
        S_BVH_NODE root = inner0;
        for (int k = 0; k < 3; ++k) {
            // The root has to enclose both inner boxes: a box smaller than its children would let
            // a query skip triangles below it.
            root.max[k] = std::max(inner0.max[k], inner1.max[k]);
            root.min[k] = std::min(inner0.min[k], inner1.min[k]);
        }
        // Distances count from the node itself: 0 + 1 reaches node 1, as 1 + 2 reaches node 3 and
        // 2 + 5 reaches node 7. The children of a node lie side by side, so one distance and a
        // count name them all.
        root.childCount = 2;
        root.childDistance = 1;
        // The array order is part of the tree: moving a node would make the distances set above
        // lead to other nodes.
        std::vector<S_BVH_NODE> nodes{root, inner0, inner1};
        nodes.insert(nodes.end(), leaves.begin(), leaves.end());
        return makeMesh(nodes, triangles, vertices);
    }

    // The reference list for the brute-force comparison. The triangles are in the mesh's own
    // space, since its transform is not passed on, but they take its flip, so their winding
    // matches.
    static std::vector<S_COLL_TRIANGLE> allTriangles(const S_COLL_MESH& mesh) {
        std::vector<S_COLL_TRIANGLE> out;
        const uint32_t count = mesh.data->header().triangleCount;
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(assembleMeshTriangle(*mesh.data, i, mesh.flip));
        return out;
    }

    // The axes stay on x, y and z, so each face lies at centre plus or minus half and expected
    // depths can be read off directly.
    static S_COLL_OBB box(const CollVector& centre, const CollVector& half) {
        S_COLL_OBB o;
        initObb(o, centre, CollVector(1, 0, 0, 0), CollVector(0, 1, 0, 0), CollVector(0, 0, 1, 0), half);
        return o;
    }

    CountingHeap m_heap;
    std::vector<CBvhResource*> m_resources;
};

// The floor y = 0 over [-10, 10]^2 as two upward triangles.
const std::vector<HullPoint> kFloor = {{-10, 0, -10}, {10, 0, -10}, {-10, 0, 10}, {10, 0, 10}};
// Both wind upward and share the diagonal x + z = 0, from (10, -10) to (-10, 10): triangle 0
// covers x + z < 0, triangle 1 the other half.
const std::vector<uint16_t> kFloorTriangles = {0, 2, 1, 1, 2, 3};

TEST_F(MeshPairQueries, SphereAboveAFloorAnswersItsNearestPairMovedByThePlacement) {
    S_COLL_MESH mesh = leafMesh(kFloorTriangles, kFloor);
    mesh.transform = Matrix4::identity();
    mesh.transform.at(3, 0) = 100.0f; // the floor moved to x around 100
    const S_COLL_SPHERE sphere{CollVector(101, 3, 2, 1), 1.0f};
    // Filled with 7s so that an output left unwritten fails the comparison instead of passing by
    // chance.
    CollVector onSphere(7, 7, 7, 7), onMesh(7, 7, 7, 7);
    ASSERT_TRUE(getClosestPoints(onSphere, onMesh, sphere, mesh));
    // The sphere's lowest point is 3 - 1 = 2. The unmoved floor ends at x = 10, so a query that
    // ignored the placement would answer a far point on its edge.
    expectNear(onSphere, CollVector(101, 2, 2, 1), 1e-4f);
    expectNear(onMesh, CollVector(101, 0, 2, 1), 1e-4f);
    CollVector first, second;
    // Each output belongs to the argument in the same position, so with the mesh first the two
    // points change places.
    ASSERT_TRUE(getClosestPoints(first, second, mesh, sphere));
    expectNear(first, onMesh, 1e-4f);
    expectNear(second, onSphere, 1e-4f);

    // A centre 0.5 above the floor with radius 1 is an overlap: closest points answer false, while
    // the overlap test answers true in both orders.
    const S_COLL_SPHERE sunk{CollVector(101, 0.5f, 2, 1), 1.0f};
    EXPECT_FALSE(getClosestPoints(onSphere, onMesh, sunk, mesh));
    EXPECT_TRUE(testOverlap(sunk, mesh));
    EXPECT_TRUE(testOverlap(mesh, sunk));
    EXPECT_FALSE(testOverlap(sphere, mesh));
}

TEST_F(MeshPairQueries, QueriesAgreeWithEveryTriangleOnSeededShapes) {
    // The seed is fixed, but the distributions' formulas and the order in which arguments draw are
    // left to the library and the compiler, so the shapes can differ between builds. The test
    // therefore compares with a brute-force answer and counts its cases with wide margins.
    std::mt19937 rng(20261216);
    std::uniform_real_distribution<float> bump(-0.6f, 0.6f);
    // One height for each grid vertex: 12 cells a side need 13 vertices.
    std::vector<float> heights(13 * 13);
    for (float& h : heights)
        h = bump(rng);
    const S_COLL_MESH mesh = gridMesh(12, [&](int x, int z) { return heights[size_t(z * 13 + x)]; });
    const std::vector<S_COLL_TRIANGLE> triangles = allTriangles(mesh);
    // Centres reach one unit past the grid's 0 to 12, and from among the bumps (at most 0.6 high)
    // to well above them, so grid borders, misses and overlaps can all come up.
    std::uniform_real_distribution<float> across(-1.0f, 13.0f), up(-0.5f, 2.5f), size(0.1f, 1.2f);
    int apartCases = 0, overlapCases = 0;
    for (int round = 0; round < 300; ++round) {
        const CollVector centre(across(rng), up(rng), across(rng), 1.0f);
        const S_COLL_SPHERE sphere{centre, size(rng)};
        S_COLL_CAPSULE capsule;
        // The y part of 1 keeps the axis from being zero before it is normalized, whatever the
        // bumps in x and z.
        initCylinder(capsule, centre, normalize3(CollVector(bump(rng), 1.0f, bump(rng), 0.0f)), size(rng), size(rng) * 0.5f);
        const S_COLL_OBB obb = box(centre, CollVector(size(rng), size(rng), size(rng), 0));

        // Tries the shape on each triangle in turn, then expects the mesh queries to give the same
        // answers. Each call raises exactly one of the two case counters.
        const auto check = [&](const auto& shape, const char* kind) {
            bool anyOverlap = false, anyPenetration = false;
            float nearest = COLL_LARGEST_FLOAT;
            for (const S_COLL_TRIANGLE& t : triangles) {
                CollVector a, b;
                if (testOverlap(shape, t))
                    anyOverlap = true;
                if (getPenetration(a, b, shape, t, nullptr))
                    anyPenetration = true;
                bool apart;
                // Picks the argument order that has an overload for this shape. The outputs are
                // exchanged in the second form, so a stays on the shape and b on the triangle.
                if constexpr (requires { getClosestPoints(a, b, shape, t); })
                    apart = getClosestPoints(a, b, shape, t);
                else
                    apart = getClosestPoints(b, a, t, shape);
                // An overlapping triangle gives no distance and leaves the minimum alone.
                if (apart)
                    nearest = std::min(nearest, lengthSquared3(sub3(a, b)));
            }
            SCOPED_TRACE(std::string(kind) + " round " + std::to_string(round));
            EXPECT_EQ(testOverlap(shape, mesh), anyOverlap);
            CollVector onShape, onMesh, normal;
            EXPECT_EQ(getPenetration(onShape, onMesh, shape, mesh, &normal), anyPenetration);
            const bool apart = getClosestPoints(onShape, onMesh, shape, mesh);
            // A single overlapping triangle makes the closest-point query answer false for the
            // whole mesh.
            EXPECT_EQ(apart, !anyOverlap);
            if (apart && !anyOverlap) {
                ++apartCases;
                // Distances are compared, not points, since two triangles can be equally near, at
                // a shared edge for instance. The tolerance grows with the squared distance: 0.001
                // near contact, 0.005 at a squared distance of 4.
                EXPECT_NEAR(lengthSquared3(sub3(onShape, onMesh)), nearest, 1e-3f * (1.0f + nearest));
            } else {
                ++overlapCases;
            }
        };
        check(sphere, "sphere");
        check(capsule, "capsule");
        check(obb, "box");
    }
    // The 900 checks land in one counter or the other; a minimum on both makes sure that neither
    // branch went nearly untested.
    EXPECT_GT(apartCases, 100);
    EXPECT_GT(overlapCases, 100);
}

TEST_F(MeshPairQueries, FlipReversesTheWindingAndNegatesTheStoredPlane) {
    // The triangle lies in y = 2 and winds upward, so its plane has b = 1 and d = -2. Flipped,
    // corners 1 and 2 change places and the plane has b = -1 and d = 2.
    const std::vector<HullPoint> vertices = {{0, 2, 0}, {0, 2, 1}, {1, 2, 0}};
    // One mesh is built with planes and one without, so a stored plane and one worked out from the
    // corners have to agree under both flips.
    S_COLL_MESH withTable = leafMesh({0, 1, 2}, vertices, true);
    S_COLL_MESH computed = leafMesh({0, 1, 2}, vertices, false);
    for (uint8_t flip : {uint8_t(0), uint8_t(1)}) {
        const S_COLL_TRIANGLE a = assembleMeshTriangle(*withTable.data, 0, flip);
        const S_COLL_TRIANGLE b = assembleMeshTriangle(*computed.data, 0, flip);
        expectNear(a.vertex[1], flip ? CollVector(1, 2, 0, 0) : CollVector(0, 2, 1, 0));
        const float sign = flip ? -1.0f : 1.0f;
        EXPECT_NEAR(a.plane.b, sign, 1e-6f);
        EXPECT_NEAR(a.plane.d, -2.0f * sign, 1e-6f);
        EXPECT_NEAR(b.plane.b, a.plane.b, 1e-6f);
        EXPECT_NEAR(b.plane.d, a.plane.d, 1e-6f);
    }
}

TEST_F(MeshPairQueries, ABoxRestingInAFloorMergesBothTrianglesIntoOnePenetration) {
    S_COLL_MESH mesh = leafMesh(kFloorTriangles, kFloor);
    // The bottom face is at 0.9 - 1 = -0.1. Its footprint, -0.5 to 1.5 in x and z, crosses the
    // diagonal x + z = 0, so it reaches into both triangles.
    const S_COLL_OBB resting = box(CollVector(0.5f, 0.9f, 0.5f, 1), CollVector(1, 1, 1, 0));
    CollVector onBox, onMesh, normal;
    ASSERT_TRUE(getPenetration(onBox, onMesh, resting, mesh, &normal));
    // The normal points from the first shape into the second, here from the box down into the
    // floor; the exchanged call below turns it up.
    expectNear(normal, CollVector(0, -1, 0, 0), 1e-5f);
    EXPECT_NEAR(onMesh.y(), 0.0f, 1e-5f);
    EXPECT_NEAR(onBox.y(), -0.1f, 1e-4f);
    // With a tolerance of zero, w has to be exactly 1.
    EXPECT_NEAR(onBox.w(), 1.0f, 0.0f);

    CollVector first, second, flipped;
    ASSERT_TRUE(getPenetration(first, second, mesh, resting, &flipped));
    expectNear(first, onMesh, 1e-5f);
    expectNear(second, onBox, 1e-5f);
    expectNear(flipped, CollVector(0, 1, 0, 0), 1e-5f);
    // The normal is optional: with null the answer is still true.
    EXPECT_TRUE(getPenetration(first, second, resting, mesh, nullptr));

    const S_COLL_OBB above = box(CollVector(0.5f, 1.5f, 0.5f, 1), CollVector(1, 1, 1, 0));
    EXPECT_FALSE(getPenetration(first, second, above, mesh, &normal));
}

TEST_F(MeshPairQueries, TheDeepestContactCarriesTheFeaturesItTouches) {
    S_COLL_MESH mesh = leafMesh(kFloorTriangles, kFloor);
    S_COLL_CONTACT_SET set{};
    // The lowest point is 0.95 - 1 = -0.05, and x + z = -4 + 3 = -1 puts it over triangle 0.
    const S_COLL_SPHERE sphere{CollVector(-4, 0.95f, 3, 1), 1.0f};
    ASSERT_EQ(buildContact(set, sphere, mesh), 1u);
    EXPECT_EQ(set.contactCount, 1u);
    const S_COLL_CONTACT& c = set.contacts[0];
    EXPECT_NEAR(c.pointA.y(), -0.05f, 1e-4f);
    EXPECT_NEAR(c.pointB.y(), 0.0f, 1e-4f);
    EXPECT_EQ(c.pointA.w(), 1.0f);
    // The sphere's lowest point lies in the first triangle (x + z < 0 half).
    EXPECT_EQ(getFeatureKind(c.featureB), uint32_t(COLL_FEATURE_FACE));
    EXPECT_EQ(getFeatureFaceIndex(c.featureB), 0u);
    EXPECT_EQ(getFeatureKind(c.featureA), uint32_t(COLL_FEATURE_VERTEX));

    // Reuses the set that still holds a contact, to show that a miss brings its count back to 0.
    const S_COLL_SPHERE away{CollVector(0, 3, 0, 1), 1.0f};
    EXPECT_EQ(buildContact(set, away, mesh), 0u);
    EXPECT_EQ(set.contactCount, 0u);
}

// A hull sunk into the floor pushes straight down, so the thick-triangle refinement never runs:
// the hull's code is the one its penetration names, built from hull vertices of the side that
// touches (corners 0, 1, 4 and 5 are the cube's bottom), never the empty code 0.
TEST_F(MeshPairQueries, AHullContactNamesTheHullFeatureItsPenetrationReports) {
    const S_COLL_MESH mesh = leafMesh(kFloorTriangles, kFloor);
    collisiontest::CubeHull cube;
    ASSERT_TRUE(cube.build(false));
    cube.hull.transform.at(3, 0) = -3.0f;
    // The cube reaches 1 below its origin, so its bottom sits at 0.98 - 1 = -0.02, the height
    // checked at the end.
    cube.hull.transform.at(3, 1) = 0.98f;
    cube.hull.transform.at(3, 2) = 2.0f;
    S_COLL_CONTACT_SET set{};
    ASSERT_EQ(buildContact(set, cube.hull, mesh), 1u);
    const uint64_t code = set.contacts[0].featureA;
    ASSERT_NE(code, 0u);
    const auto bottom = [](uint32_t corner) { return corner == 0 || corner == 1 || corner == 4 || corner == 5; };
    // The four bottom corners are equally deep, so which of them the penetration names is left
    // open: a triangle, an edge or a vertex passes if it is made of bottom corners.
    switch (getFeatureKind(code)) {
    case COLL_FEATURE_TRIANGLE:
        // A triangle code packs three 16-bit vertex indices above the kind byte, at bits 8, 24 and
        // 40.
        for (int shift : {8, 24, 40})
            EXPECT_TRUE(bottom(uint32_t(code >> shift) & 0xFFFF)) << std::hex << code;
        break;
    case COLL_FEATURE_EDGE:
        EXPECT_TRUE(bottom(getFeatureIndex0(code)) && bottom(getFeatureIndex1(code))) << std::hex << code;
        break;
    case COLL_FEATURE_VERTEX:
        EXPECT_TRUE(bottom(getFeatureIndex0(code))) << std::hex << code;
        break;
    default:
        ADD_FAILURE() << "not a hull feature: " << std::hex << code;
    }
    EXPECT_NEAR(set.contacts[0].pointA.y(), -0.02f, 1e-3f);
}

TEST(MeshFeatureCodes, PointsAreCodedByCornerEdgeFaceOrOffThePlane) {
    S_MESH_CONTACT_RECORD record{};
    // Stored indices 7, 3, 9; assembled as with flip: corner 1 is the vertex stored third.
    record.triangle.vertex[0] = CollVector(0, 0, 0, 0);
    record.triangle.vertex[1] = CollVector(0, 0, 4, 0);
    record.triangle.vertex[2] = CollVector(4, 0, 0, 0);
    // The plane is derived from the corners, so it is computed once all three are set; here it is
    // y = 0, facing up.
    computeTrianglePlane(record.triangle);
    record.vertexIndex[0] = 7;
    record.vertexIndex[1] = 3;
    record.vertexIndex[2] = 9;
    record.triangleIndex = 42;
    struct Case {
        CollVector point;
        uint32_t kind;
        uint32_t index0, index1;
    };
    // The first point hovers over corner 0 and still has to be off the plane, so height decides
    // before nearness to a corner. (2, 0, 2) is the middle of the edge from corner 1 to corner 2,
    // hence 3 and 9; (1, 0, 1) is clear of all three edges, hence triangle 42.
    const Case cases[] = {
        {CollVector(0, 0.5f, 0, 0), kMeshFeatureOffPlane, 42, 0},
        {CollVector(0, 0, 0, 0), COLL_FEATURE_VERTEX, 7, 0},  // second index masked away
        {CollVector(0, 0, 4, 0), COLL_FEATURE_VERTEX, 3, 0},  // corner 1 keeps stored index 1
        {CollVector(0, 0, 2, 0), COLL_FEATURE_EDGE, 3, 7},    // edge 0-1, smaller first
        {CollVector(2, 0, 2, 0), COLL_FEATURE_EDGE, 3, 9},
        {CollVector(1, 0, 1, 0), COLL_FEATURE_FACE, 42, 0},
    };
    for (const Case& c : cases) {
        uint64_t code = 0;
        classifyMeshPoint(code, record, c.point);
        maskVertexFeature(code);
        EXPECT_EQ(getFeatureKind(code), c.kind);
        if (c.kind == COLL_FEATURE_EDGE) {
            EXPECT_EQ(getFeatureIndex0(code), c.index0);
            EXPECT_EQ(getFeatureIndex1(code), c.index1);
        } else if (c.kind == COLL_FEATURE_VERTEX) {
            // The whole code is compared, so a leftover second index would fail. Index 7 gives 7
            // << 8 = 1792, with the kind in the low byte.
            EXPECT_EQ(code, uint64_t(COLL_FEATURE_VERTEX) | (uint64_t(c.index0) << 8));
        } else {
            // The off-plane code carries the triangle index in the same place as a face code.
            EXPECT_EQ(getFeatureFaceIndex(code), c.index0);
        }
    }
}

TEST(MeshFeatureCodes, MergingBringsAPairIntoItsCanonicalForm) {
    S_MESH_CONTACT_RECORD record{};
    // The expected results need nothing else of the record: a mesh code that turns into a face
    // names triangle 5.
    record.triangleIndex = 5;
    // Sets the second index on a vertex code too, because the merge may need it: in the first case
    // vertex 4 with second index 2 becomes edge 2-4. Masking before the merge would lose that.
    const auto code = [](uint32_t kind, uint32_t i0, uint32_t i1) {
        uint64_t id = kind;
        setFeatureIndex0(id, i0);
        setFeatureIndex1(id, i1);
        return id;
    };
    struct Case {
        uint64_t shape, mesh, shapeOut, meshOut;
    };
    const uint64_t face5 = uint64_t(COLL_FEATURE_FACE) | (uint64_t(5) << 8);
    const Case cases[] = {
        // mesh edge, shape vertex: the shape's code becomes an edge with its indices ordered
        {code(COLL_FEATURE_VERTEX, 4, 2), code(COLL_FEATURE_EDGE, 1, 3), code(COLL_FEATURE_EDGE, 2, 4),
         code(COLL_FEATURE_EDGE, 1, 3)},
        // mesh edge, shape face: the mesh's code becomes a vertex (masked)
        {code(COLL_FEATURE_FACE, 1, 0), code(COLL_FEATURE_EDGE, 1, 3), code(COLL_FEATURE_FACE, 1, 0),
         code(COLL_FEATURE_VERTEX, 1, 0)},
        // mesh vertex, shape edge: the mesh's code becomes an edge
        {code(COLL_FEATURE_EDGE, 1, 2), code(COLL_FEATURE_VERTEX, 6, 4), code(COLL_FEATURE_EDGE, 1, 2),
         code(COLL_FEATURE_EDGE, 4, 6)},
        // vertex against vertex: the mesh's code becomes the face
        {code(COLL_FEATURE_VERTEX, 1, 9), code(COLL_FEATURE_VERTEX, 6, 4), code(COLL_FEATURE_VERTEX, 1, 0), face5},
        // mesh face, shape edge: the shape's code becomes a vertex
        {code(COLL_FEATURE_EDGE, 1, 2), face5, code(COLL_FEATURE_VERTEX, 1, 0), face5},
        // face against face stays
        {code(COLL_FEATURE_FACE, 3, 0), face5, code(COLL_FEATURE_FACE, 3, 0), face5},
    };
    for (const Case& c : cases) {
        // Copies, since the merge rewrites both codes in place.
        uint64_t shape = c.shape, mesh = c.mesh;
        mergeFeatureCodes(shape, mesh, record);
        EXPECT_EQ(shape, c.shapeOut);
        EXPECT_EQ(mesh, c.meshOut);
    }
}

TEST(ThickTriangle, SupportCentreAndClosestPoint) {
    S_THICK_TRIANGLE t;
    t.corners[0] = CollVector(0, 0, 0, 0);
    t.corners[1] = CollVector(3, 0, 0, 0);
    t.corners[2] = CollVector(0, 0, 3, 0);
    t.normal = CollVector(0, 1, 0, 0);
    // The back face lies twice this value behind the corners: 2 * 0.5 = 1 against the normal.
    t.thickness = 0.5f;
    // The support keeps referring to t: setting the thickness to 0 further down changes its centre
    // without building it again.
    const CThickTriangleSupport support(t);
    // A marker value: getSupport takes the feature but is expected to leave it at 77 through all
    // the calls.
    uint32_t feature = 77;
    CollVector out;
    // Corner 1 has the largest product with the direction, 3 / sqrt(2) against 0 for the others.
    support.getSupport(out, normalize3(CollVector(1, -1, 0, 0)), feature);
    expectNear(out, CollVector(3, -1, 0, 0)); // into the surface: moved 2r back
    support.getSupport(out, normalize3(CollVector(1, 1, 0, 0)), feature);
    expectNear(out, CollVector(3, 0, 0, 0));
    support.getSupport(out, CollVector(0, 0, 1, 0), feature);
    expectNear(out, CollVector(0, 0, 3, 0)); // perpendicular: the front face
    support.getSupport(out, CollVector(0, 1, 0, 0), feature);
    expectNear(out, CollVector(0, 0, 3, 0)); // all equal: corner 2 wins its tie
    // Corners 0 and 2 tie at 0, ahead of corner 1 at -3, and the tie goes to corner 2.
    support.getSupport(out, CollVector(-1, 0, 0, 0), feature);
    expectNear(out, CollVector(0, 0, 3, 0));
    support.getSupport(out, CollVector(0, 0, -1, 0), feature);
    expectNear(out, CollVector(0, 0, 0, 0)); // corners 0 and 1 tie to corner 0
    EXPECT_EQ(feature, 77u);

    support.getCenter(out);
    // The centroid (1, 0, 1) moved back by 0.5, midway between the front and the back face.
    expectNear(out, CollVector(1, -0.5f, 1, 0));
    t.thickness = 0.0f;
    support.getCenter(out);
    expectNear(out, CollVector(1, 0, 1, 0));

    support.getClosestPoint(out, CollVector(1, -0.4f, 1, 0)); // behind the face: onto the face itself
    expectNear(out, CollVector(1, 0, 1, 0), 1e-5f, false);
}

TEST_F(MeshPairQueries, TheDispatchReachesTheMeshInBothOrders) {
    S_COLL_MESH mesh = leafMesh(kFloorTriangles, kFloor);
    const S_COLL_SPHERE sphere{CollVector(1, 2, 1, 1), 1.0f};
    CollVector a, b, n;
    // The dispatch takes untyped pointers, so each kind has to match the record that follows it.
    // The sphere's lowest point is 2 - 1 = 1.
    ASSERT_TRUE(getShapeClosestPoints(a, b, COLL_SHAPE_SPHERE, &sphere, COLL_SHAPE_MESH, &mesh));
    EXPECT_NEAR(a.y(), 1.0f, 1e-5f);
    EXPECT_NEAR(b.y(), 0.0f, 1e-5f);
    ASSERT_TRUE(getShapeClosestPoints(a, b, COLL_SHAPE_MESH, &mesh, COLL_SHAPE_SPHERE, &sphere));
    EXPECT_NEAR(a.y(), 0.0f, 1e-5f);
    EXPECT_NEAR(b.y(), 1.0f, 1e-5f);

    const S_COLL_SPHERE sunk{CollVector(1, 0.5f, 1, 1), 1.0f};
    ASSERT_TRUE(getShapePenetration(a, b, COLL_SHAPE_SPHERE, &sunk, COLL_SHAPE_MESH, &mesh, &n));
    // As in the typed queries, the normal runs from the first shape to the second, so exchanging
    // the arguments negates it.
    expectNear(n, CollVector(0, -1, 0, 0), 1e-5f);
    ASSERT_TRUE(getShapePenetration(a, b, COLL_SHAPE_MESH, &mesh, COLL_SHAPE_SPHERE, &sunk, &n));
    expectNear(n, CollVector(0, 1, 0, 0), 1e-5f);
    EXPECT_NEAR(a.y(), 0.0f, 1e-5f);

    S_COLL_MESH empty = mesh;
    // A mesh without data touches nothing: the sphere that was sunk into the floor no longer
    // penetrates, and closest points answer true, the reply for shapes that are apart. The points
    // are not checked, as there is no triangle to hold one.
    empty.data = nullptr;
    EXPECT_FALSE(getShapePenetration(a, b, COLL_SHAPE_SPHERE, &sunk, COLL_SHAPE_MESH, &empty, &n));
    EXPECT_TRUE(getShapeClosestPoints(a, b, COLL_SHAPE_SPHERE, &sunk, COLL_SHAPE_MESH, &empty));
}

} // namespace
