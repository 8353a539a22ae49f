// Shared helpers of the collision tests: vector comparisons, a heap over aligned_alloc that counts
// its blocks, and small fixture builders (a cube hull read into a counting heap, a closed box mesh).
#pragma once

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/CollisionRecords.h"
#include "vxgl/collision/PolytopeResource.h"
#include "vxgl/collision/SupportCallback.h"

#include "CollisionImageWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace collisiontest {

using vxgl::CollVector;

inline void expectNear(const CollVector& a, const CollVector& b, float tolerance = 1e-5f, bool withW = true) {
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
    EXPECT_NEAR(a.z(), b.z(), tolerance);
    if (withW) {
        EXPECT_NEAR(a.w(), b.w(), tolerance);
    }
}

inline bool isFinite3(const CollVector& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// The count is kept under a lock: the broad phase's parallel passes grow their lists from worker
// threads.
class CountingHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG& tag) override {
        std::lock_guard<std::mutex> guard(m_lock);
        lastCategory = tag.category;
        if (refuse)
            return nullptr;
        ++blocks;
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override {
        if (pointer == nullptr)
            return;
        std::lock_guard<std::mutex> guard(m_lock);
        --blocks;
        std::free(pointer);
    }
    int64_t getUsedBlockCount() override { return blocks; }

    int64_t blocks = 0;
    int16_t lastCategory = 0;
    bool refuse = false;

private:
    std::mutex m_lock;
};

// The corners of a cube of half size h about the origin, bit 0 = +x, bit 1 = +y, bit 2 = +z.
inline std::vector<nerithcollision::HullPoint> cubeCorners(float h) {
    std::vector<nerithcollision::HullPoint> points;
    for (int i = 0; i < 8; ++i)
        points.push_back({(i & 1) ? h : -h, (i & 2) ? h : -h, (i & 4) ? h : -h});
    return points;
}

// Twelve outward triangles of the cube of cubeCorners (counter-clockwise seen from outside, so
// (p1 - p0) x (p2 - p0) points out).
inline std::vector<uint16_t> cubeFaces() {
    return {
        1, 3, 7, 1, 7, 5, // +x
        0, 4, 6, 0, 6, 2, // -x
        2, 6, 7, 2, 7, 3, // +y
        0, 1, 5, 0, 5, 4, // -y
        4, 5, 7, 4, 7, 6, // +z
        0, 2, 3, 0, 3, 1, // -z
    };
}

// The cube of cubeCorners(1) as a hull read from the hull writer's image (with octant lists when
// asked) in a counting heap. Fixtures build it in SetUp and check in TearDown that releasing it
// left the heap empty.
struct CubeHull {
    CubeHull() = default;
    CubeHull(const CubeHull&) = delete;
    CubeHull& operator=(const CubeHull&) = delete;
    ~CubeHull() { release(); }

    ::testing::AssertionResult build(bool octants) {
        std::vector<uint8_t> image;
        if (!nerithcollision::buildHullImage(cubeCorners(1.0f), cubeFaces(), octants, image))
            return ::testing::AssertionFailure() << "the hull writer refused the cube";
        std::string error;
        data = vxgl::createPolytopeFromImage(image.data(), image.size(), &heap, &error);
        if (data == nullptr)
            return ::testing::AssertionFailure() << error;
        vxgl::initConvexHullFromData(hull, *data);
        return ::testing::AssertionSuccess();
    }
    void release() {
        if (data != nullptr)
            data->release();
        data = nullptr;
    }

    CountingHeap heap;
    vxgl::CPolytopeResource* data = nullptr;
    vxgl::S_COLL_CONVEX_HULL hull{};
};

// An untransformed mesh of unit scale over the resource read from a mesh image into heap (with
// its plane table when asked). The resource goes into resources for the fixture to release; a
// refused image fails the test with the reader's error.
template <typename Resource>
vxgl::S_COLL_MESH meshFromImage(const std::vector<uint8_t>& image, vxgl::IMemoryAllocator* heap, bool planes,
                                std::vector<Resource*>& resources) {
    std::string error;
    vxgl::CBvhResource* resource =
        vxgl::createBvhResourceFromImage(image.data(), image.size(), heap, planes, &error);
    EXPECT_NE(resource, nullptr) << error;
    vxgl::S_COLL_MESH mesh{};
    mesh.transform = Matrix4::identity();
    mesh.scale = 1.0f;
    mesh.data = resource;
    if (resource != nullptr) {
        resources.push_back(resource);
        mesh.localBounds = vxgl::getMeshNodeBounds(vxgl::getMeshRoot(*resource));
    }
    return mesh;
}

} // namespace collisiontest
