// The collision mesh over hierarchies made by the framework's builder: the builder's images pass
// the hierarchy check, and on a closed sphere mesh (where ranking by cosine is ranking by dot
// product) the support walk finds the vertex a full scan finds, in mesh space and placed in the
// world; points just inside the faces are inside, points far out are not; the ray index lies on a
// cache line.
#include "ambrix/field/BvhMeshBuilder.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/CollisionOps.h"
#include "vxgl/collision/CollisionTransform.h"
#include "vxgl/collision/MeshRayIndex.h"
#include "vxgl/collision/MeshSupport.h"

#include "CollisionImageWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using vxgl::CollVector;

class AlignedHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        ++blocks;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override {
        if (pointer != nullptr)
            --blocks;
        std::free(pointer);
    }
    int blocks = 0;
};

// The unit geodesic sphere of the collision writers as mesh vertices and indices.
void unitSphere(int n, std::vector<ambrix::S_MESH_VERTEX>& vertices, std::vector<uint32_t>& indices) {
    std::vector<nerithcollision::HullPoint> points;
    std::vector<uint16_t> faces;
    nerithcollision::buildGeodesicSphere(n, points, faces);
    for (const nerithcollision::HullPoint& p : points)
        vertices.push_back({p.x, p.y, p.z, 0.0f});
    indices.assign(faces.begin(), faces.end());
}

class CollisionBuiltMesh : public ::testing::TestWithParam<std::tuple<uint32_t, bool>> {
protected:
    void SetUp() override {
        unitSphere(14, m_vertices, m_indices);
        const auto [branching, adaptive] = GetParam();
        vxgl::CBvhResource* built =
            ambrix::buildBvhMesh(&m_heap, m_vertices.data(), uint32_t(m_vertices.size()), m_indices.data(),
                                 uint32_t(m_indices.size()), branching, adaptive);
        ASSERT_NE(built, nullptr);
        const std::vector<uint8_t> image = nerithcollision::bvhImageOf(*built);
        built->release();
        std::string error;
        ASSERT_TRUE(vxgl::checkBvhImage(image.data(), image.size(), &error)) << error;
        m_resource = vxgl::createBvhResourceFromImage(image.data(), image.size(), &m_heap, true, &error);
        ASSERT_NE(m_resource, nullptr) << error;
        m_mesh.transform = Matrix4::identity();
        m_mesh.scale = 1.0f;
        m_mesh.data = m_resource;
    }
    void TearDown() override {
        if (m_resource != nullptr)
            m_resource->release();
        EXPECT_EQ(m_heap.blocks, 0);
    }

    // The largest dot product of a world direction with the mesh's vertices placed in the world.
    float bruteForceSupport(const CollVector& d) const {
        float best = -3.4e38f;
        for (const auto& v : m_vertices) {
            const CollVector world = vxgl::transformPoint4(m_mesh.transform, CollVector(v.x, v.y, v.z, 1.0f));
            best = std::max(best, vxgl::dot3(world, d));
        }
        return best;
    }

    AlignedHeap m_heap;
    std::vector<ambrix::S_MESH_VERTEX> m_vertices;
    std::vector<uint32_t> m_indices;
    vxgl::CBvhResource* m_resource = nullptr;
    vxgl::S_COLL_MESH m_mesh{};
};

// Both makers of resources put the ray index on a 64-byte boundary, where the walk reads its
// triangle groups a cache line at a time.
TEST_P(CollisionBuiltMesh, RayIndexLiesOnACacheLine) {
    const auto [branching, adaptive] = GetParam();
    vxgl::CBvhResource* built = ambrix::buildBvhMesh(&m_heap, m_vertices.data(), uint32_t(m_vertices.size()),
                                                     m_indices.data(), uint32_t(m_indices.size()), branching, adaptive);
    ASSERT_NE(built, nullptr);
    for (const vxgl::CBvhResource* resource : {static_cast<const vxgl::CBvhResource*>(built),
                                               static_cast<const vxgl::CBvhResource*>(m_resource)}) {
        const vxgl::S_MESH_RAY_INDEX* index = vxgl::getMeshRayIndex(*resource);
        ASSERT_NE(index, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(index) % vxgl::kMeshRayIndexAlignment, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(index->groups()) % vxgl::kMeshRayIndexAlignment, 0u);
    }
    built->release();
}

TEST_P(CollisionBuiltMesh, SupportWalkFindsTheFarthestVertex) {
    std::mt19937 random(21);
    std::normal_distribution<float> normal;
    for (bool placed : {false, true}) {
        if (placed) {
            // Turned, moved and scaled by 2: directions are carried into the mesh and back.
            Matrix4::composeScaleRotationTranslation(&m_mesh.transform, Vector3(2.0f),
                                                     Quaternion(0.2f, 0.4f, -0.1f, 0.8888194f),
                                                     Vector3(5, -3, 1));
            m_mesh.scale = 2.0f;
        }
        for (int i = 0; i < 300; ++i) {
            const CollVector d = vxgl::normalize3(CollVector(normal(random), normal(random), normal(random), 0));
            CollVector point;
            vxgl::S_COLL_TRIANGLE triangle;
            vxgl::getMeshSupportTriangle(m_mesh, d, point, triangle);
            EXPECT_NEAR(vxgl::dot3(point, d), bruteForceSupport(d), 2e-5f) << placed << " " << i;
            EXPECT_EQ(point.w(), 0.0f);
            // The triangle reported holds the point (in mesh space).
            const CollVector local = vxgl::transformPoint4(vxgl::invertShapeTransform(m_mesh.transform), point);
            float nearest = 1e9f;
            for (const CollVector& corner : triangle.vertex)
                nearest = std::min(nearest, vxgl::length3(vxgl::sub3(corner, local)));
            EXPECT_LT(nearest, 1e-4f) << placed << " " << i;
        }
    }
}

TEST_P(CollisionBuiltMesh, PointsJustInsideTheFacesAreInside) {
    for (size_t t = 0; t < m_indices.size(); t += 37) {
        const auto& a = m_vertices[m_indices[t]];
        const auto& b = m_vertices[m_indices[t + 1]];
        const auto& c = m_vertices[m_indices[t + 2]];
        const CollVector centroid((a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3, 1.0f);
        const CollVector inward = vxgl::scale3(vxgl::normalize3(centroid), -0.001f);
        EXPECT_TRUE(vxgl::meshContainsPoint(m_mesh, vxgl::add3(centroid, inward, 1.0f))) << t;
        EXPECT_FALSE(vxgl::meshContainsPoint(m_mesh, vxgl::scale3(centroid, 1.5f, 1.0f))) << t;
    }
}

INSTANTIATE_TEST_SUITE_P(Builds, CollisionBuiltMesh,
                         ::testing::Values(std::make_tuple(8u, true), std::make_tuple(4u, false),
                                           std::make_tuple(8u, false)));

} // namespace
