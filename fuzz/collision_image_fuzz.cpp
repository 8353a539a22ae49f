// Fuzzes the collision data image loaders: hull ("HLP_") and hierarchy ("HVB_") images of any shape.
// An image that is accepted must survive every query over it: support points, containment, closest
// points and face alignment of the hull; point tests, support, bounds and the pair queries (closest
// points, overlap, penetration and contacts of a sphere, a box and a capsule) of the mesh. The first
// byte picks the loader and the input's form: the image itself (with or without its magic and
// version put right), or changes laid over a valid image from the writers, so the fuzzer reaches the
// table checks and the queries behind them.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vxgl/memory/MemoryAllocator.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/ConvexHull.h"
#include "vxgl/collision/MeshPairQueries.h"
#include "vxgl/collision/MeshSupport.h"

#include "CollisionImageWriter.h"

namespace {

class MallocHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
};

const vxgl::CollVector kDirections[] = {
    {1, 0, 0, 0}, {0, -1, 0, 0}, {0.3f, 0.5f, -0.8f, 0}, {-0.6f, 0.6f, 0.5f, 0}, {0, 0, 0, 0}, {NAN, 1, 0, 0},
};

void exerciseHull(const vxgl::CPolytopeResource& data) {
    vxgl::S_COLL_CONVEX_HULL hull{};
    hull.transform = Matrix4::identity();
    hull.scale = 1.0f;
    hull.data = &data;
    vxgl::computeHullVertexBounds(data, hull.localBounds);
    for (const vxgl::CollVector& d : kDirections) {
        vxgl::CollVector p;
        uint32_t index = 0;
        hull.getSupport(p, d, &index);
        if (index >= data.vertexCount())
            __builtin_trap();
        (void)hull.containsPoint(d);
        hull.getClosestPoint(p, d, &index);
        vxgl::S_COLL_POINT_SET set{};
        uint32_t indices[3];
        hull.getFacePointsAndIndices(set, d, indices);
        hull.getTopThreeVertices(set, d);
    }
    vxgl::S_COLL_BOUNDS bounds;
    hull.getBounds(bounds);
}

void exerciseMesh(const vxgl::CBvhResource& data) {
    vxgl::S_COLL_MESH mesh{};
    mesh.transform = Matrix4::identity();
    mesh.scale = 1.0f;
    mesh.data = &data;
    for (uint8_t flip : {0, 1}) {
        mesh.flip = flip;
        for (const vxgl::CollVector& d : kDirections) {
            (void)vxgl::meshContainsPoint(mesh, d);
            vxgl::CollVector p;
            vxgl::S_COLL_TRIANGLE t;
            vxgl::getMeshSupportTriangle(mesh, d, p, t);
        }
        // Shapes about the mesh's middle and around its corners.
        for (const vxgl::CollVector& c : kDirections) {
            const vxgl::S_COLL_SPHERE sphere{vxgl::CollVector(c.x(), c.y(), c.z(), 1.0f), 0.7f};
            vxgl::S_COLL_OBB box;
            vxgl::initObb(box, sphere.centre, vxgl::CollVector(1, 0, 0, 0), vxgl::CollVector(0, 1, 0, 0),
                          vxgl::CollVector(0, 0, 1, 0), vxgl::CollVector(0.5f, 0.4f, 0.3f, 0));
            vxgl::S_COLL_CAPSULE capsule;
            vxgl::initCylinder(capsule, sphere.centre, vxgl::CollVector(0, 1, 0, 0), 0.5f, 0.3f);
            vxgl::CollVector a, b, n;
            vxgl::S_COLL_CONTACT_SET set{};
            (void)vxgl::getClosestPoints(a, b, sphere, mesh);
            (void)vxgl::testOverlap(box, mesh);
            (void)vxgl::getPenetration(a, b, capsule, mesh, &n);
            if (vxgl::buildContact(set, sphere, mesh) > 1 || vxgl::buildContact(set, box, mesh) > 1)
                __builtin_trap();
        }
    }
    (void)vxgl::getMeshBounds(mesh);
}

// Valid images to lay changes over: a cube hull with octant lists, a two-level cube mesh.
const std::vector<uint8_t>& baseImage(bool hull) {
    static const std::vector<uint8_t> hullImage = [] {
        std::vector<nerithcollision::HullPoint> points;
        for (int i = 0; i < 8; ++i)
            points.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
        const std::vector<uint16_t> faces = {1, 3, 7, 1, 7, 5, 0, 4, 6, 0, 6, 2, 2, 6, 7, 2, 7, 3,
                                             0, 1, 5, 0, 5, 4, 4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1};
        std::vector<uint8_t> image;
        nerithcollision::buildHullImage(points, faces, true, image);
        return image;
    }();
    static const std::vector<uint8_t> meshImage = [] {
        std::vector<nerithcollision::HullPoint> points;
        for (int i = 0; i < 8; ++i)
            points.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 1.0f : -1.0f});
        const std::vector<uint16_t> faces = {1, 3, 7, 1, 7, 5, 0, 4, 6, 0, 6, 2, 2, 6, 7, 2, 7, 3,
                                             0, 1, 5, 0, 5, 4, 4, 5, 7, 4, 7, 6, 0, 2, 3, 0, 3, 1};
        using nerithcollision::makeBvhNode;
        return nerithcollision::buildBvhImage({makeBvhNode({1, 1, 1}, {-1, -1, -1}, 2, 1, 0, 0),
                                               makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 6, 0),
                                               makeBvhNode({1, 1, 1}, {-1, -1, -1}, 0, 0, 6, 6)},
                                              faces, points);
    }();
    return hull ? hullImage : meshImage;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const bool hull = (mode & 1) != 0;
    std::vector<uint8_t> image(data + 1, data + size);
    if ((mode & 8) != 0) {
        // The input as changes over a valid image: each byte is laid on at its place, wrapping round.
        std::vector<uint8_t> changed = baseImage(hull);
        for (size_t i = 1; i < size; ++i)
            changed[(i - 1) % changed.size()] ^= data[i];
        image = std::move(changed);
    } else if ((mode & 2) != 0 && image.size() >= 8) {
        const uint32_t magic = hull ? vxgl::S_POLYTOPE_HEADER::kMagic : vxgl::S_BVH_HEADER::kMagic;
        const uint32_t version = hull ? 51 : 50;
        std::memcpy(image.data(), &magic, 4);
        std::memcpy(image.data() + 4, &version, 4);
    }
    MallocHeap heap;
    if (hull) {
        vxgl::CPolytopeResource* resource = vxgl::createPolytopeFromImage(image.data(), image.size(), &heap);
        if (resource != nullptr) {
            exerciseHull(*resource);
            resource->release();
        }
    } else {
        vxgl::CBvhResource* resource =
            vxgl::createBvhResourceFromImage(image.data(), image.size(), &heap, (mode & 4) != 0);
        if (resource != nullptr) {
            exerciseMesh(*resource);
            resource->release();
        }
    }
    return 0;
}
