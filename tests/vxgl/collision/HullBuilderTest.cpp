// Building hull resources from vertices and triangles: centring, octant lists, storage that is
// freed whatever happens, and input that cannot make a hull.
#include "vxgl/collision/ConvexHull.h"
#include "vxgl/collision/HullBuilder.h"
#include "vxgl/collision/SupportCallback.h"

#include "CollisionTestSupport.h"

namespace {

using namespace vxgl;
using collisiontest::CountingHeap;

// Corner order is kept, so the indices of cubeFaces still fit the moved corners. The w of 7 is
// deliberately not 0, so the w check on the built hull can tell a cleared w from a copied one.
std::vector<CollVector> movedCubeCorners(const CollVector& by) {
    std::vector<CollVector> out;
    for (const nerithcollision::HullPoint& p : collisiontest::cubeCorners(1.0f))
        out.emplace_back(p.x + by.x(), p.y + by.y(), p.z + by.z(), 7.0f);
    return out;
}

TEST(HullBuilder, CentredResourceWithOctantLists) {
    CountingHeap heap;
    const std::vector<CollVector> vertices = movedCubeCorners(CollVector(10, 0, -4, 0));
    const std::vector<uint16_t> faces = collisiontest::cubeFaces();
    // The face argument counts indices, not triangles: 36 here for the 12 faces expected below.
    CPolytopeResource* hull = buildConvexHullResource(&heap, vertices.data(), uint32_t(vertices.size()), faces.data(),
                                                      uint32_t(faces.size()), true);
    ASSERT_NE(hull, nullptr);
    // Only the resource is left: the builder's copies are gone.
    EXPECT_EQ(heap.blocks, 1);
    EXPECT_EQ(heap.lastCategory, 28);
    EXPECT_EQ(hull->vertexCount(), 8u);
    EXPECT_EQ(hull->faceCount(), 12u);
    EXPECT_FLOAT_EQ(hull->header().centre[0], 10.0f);
    EXPECT_FLOAT_EQ(hull->header().centre[2], -4.0f);
    // Vertices are stored relative to the centre: corner 7 goes in as (11, 1, -3) and, less the
    // centre (10, 0, -4), comes out as (1, 1, 1).
    const CollVector v7 = hull->vertex(7);
    EXPECT_FLOAT_EQ(v7.x(), 1.0f);
    EXPECT_FLOAT_EQ(v7.z(), 1.0f);
    EXPECT_EQ(v7.w(), 0.0f);
    EXPECT_TRUE(hull->hasOctantVertexLists());
    EXPECT_NE(hull->octantFaceTable(), nullptr);
    // The octant lists lead the support mapping to the right corner.
    S_COLL_CONVEX_HULL shape;
    initConvexHullFromData(shape, *hull);
    CollVector support;
    // 99 is no corner of the cube, so an index left unwritten would fail the check.
    uint32_t index = 99;
    shape.getLocalSupport(support, CollVector(-0.3f, 0.8f, 0.5f, 0), &index);
    // Bits 0, 1 and 2 of a corner's index stand for plus x, y and z. The signs (-, +, +) give
    // binary 110, corner 6.
    EXPECT_EQ(index, 6u);
    hull->release();
    EXPECT_EQ(heap.blocks, 0);
}

TEST(HullBuilder, RefusedInputAndStorageLeaveNothing) {
    CountingHeap heap;
    const std::vector<CollVector> vertices = movedCubeCorners(CollVector(0, 0, 0, 0));
    std::vector<uint16_t> faces = collisiontest::cubeFaces();
    // The input is still valid here, so the null result comes from the refused storage alone.
    heap.refuse = true;
    EXPECT_EQ(buildConvexHullResource(&heap, vertices.data(), 8, faces.data(), uint32_t(faces.size()), false), nullptr);
    heap.refuse = false;
    EXPECT_EQ(heap.blocks, 0);
    // The corners are 0 to 7, so 8 is the first index out of range.
    faces[4] = 8;
    EXPECT_EQ(buildConvexHullResource(&heap, vertices.data(), 8, faces.data(), uint32_t(faces.size()), false), nullptr);
    EXPECT_EQ(buildConvexHullResource(&heap, vertices.data(), 8, faces.data(), 5, false), nullptr);
    EXPECT_EQ(buildConvexHullResource(&heap, vertices.data(), 0, faces.data(), 0, false), nullptr);
    // Three indices stop short of the changed entry 4, leaving the null heap to be refused.
    EXPECT_EQ(buildConvexHullResource(nullptr, vertices.data(), 8, faces.data(), 3, false), nullptr);
    EXPECT_EQ(heap.blocks, 0);
}

} // namespace
