// Capsule queries against a 20,000-triangle triangle mesh (a bumpy 100 x 100 cell grid): the merged
// penetration and the deepest contact through the mesh's hierarchy, against a brute-force loop that
// runs the same per-triangle penetration over every triangle, and against Bullet's capsule-mesh contact
// test (btBvhTriangleMeshShape through btCollisionWorld::contactPairTest). Each benchmark runs over the
// same 256 capsules, a third of them resting in the ground.
#include <benchmark/benchmark.h>

#include "BenchAlignedHeap.h"

#include "ambrix/field/BvhMeshBuilder.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/MeshContactQuery.h"
#include "vxgl/collision/MeshPairQueries.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

using vxgl::CollVector;

// Builds one bumpy ground and one set of upright capsules, then times four ways of testing each
// capsule against that ground. The fixture holds the ground as a hierarchy mesh, as a flat
// triangle list taken from that mesh, and as a Bullet shape, all from the same vertices and
// indices. It is built once, on first use, and shared by the benchmarks, which fetch it before
// their timed loops. A pass runs all capsules, and the item count is in capsules, so the rates
// compare directly.
constexpr int kCells = 100;
constexpr int kQueries = 256;

using benchsupport::AlignedHeap;

// Stays within 0.4 of zero, which the capsule heights in the fixture rely on to give a mix of
// touching and clear capsules.
float groundHeight(int x, int z) {
    return 0.4f * std::sin(float(x) * 0.37f) * std::cos(float(z) * 0.23f);
}

// Member order matters: the dispatcher takes the configuration's address, and the world takes
// those of the dispatcher, broad phase and configuration, so these must be declared before it.
struct MeshFixture {
    AlignedHeap heap;
    vxgl::S_COLL_MESH mesh{};
    std::vector<vxgl::S_COLL_TRIANGLE> triangles;
    std::vector<vxgl::S_COLL_CAPSULE> capsules;
    // Bullet's copy of the same ground and capsules.
    btTriangleMesh bulletTriangles;
    std::unique_ptr<btBvhTriangleMeshShape> bulletGround;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadPhase;
    btCollisionWorld world{&dispatcher, &broadPhase, &configuration};
    btCollisionObject groundObject;
    std::vector<std::unique_ptr<btCapsuleShape>> capsuleShapes;
    std::vector<std::unique_ptr<btCollisionObject>> capsuleObjects;

    MeshFixture() {
        std::vector<ambrix::S_MESH_VERTEX> vertices;
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x)
                vertices.push_back({float(x), groundHeight(x, z), float(z), 0.0f});
        std::vector<uint32_t> indices;
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                // A row has kCells + 1 = 101 vertices. Cell x = 2, z = 1 gives a = 103, b = 104, c
                // = 204, d = 205, hence triangles 103, 204, 104 and 104, 204, 205. Both wind so
                // that their normals point up.
                const uint32_t a = uint32_t(z * (kCells + 1) + x), b = a + 1, c = a + kCells + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        const vxgl::CBvhResource* data =
            ambrix::buildBvhMesh(&heap, vertices.data(), uint32_t(vertices.size()), indices.data(),
                                 uint32_t(indices.size()), ambrix::kBvhMaxChildren, true);
        // Without the mesh there is nothing to compare, so the whole program stops here.
        if (data == nullptr)
            std::abort();
        mesh.transform = Matrix4::identity();
        mesh.scale = 1.0f;
        mesh.data = data;
        // Read back from the built mesh, not from the index list, so the brute-force loop tests
        // the very triangles the hierarchy holds.
        for (uint32_t t = 0; t < data->header().triangleCount; ++t)
            triangles.push_back(vxgl::assembleMeshTriangle(*data, t, 0));
        for (size_t i = 0; i < indices.size(); i += 3) {
            const auto at = [&](uint32_t k) {
                const ambrix::S_MESH_VERTEX& v = vertices[k];
                return btVector3(v.x, v.y, v.z);
            };
            bulletTriangles.addTriangle(at(indices[i]), at(indices[i + 1]), at(indices[i + 2]));
        }
        bulletGround = std::make_unique<btBvhTriangleMeshShape>(&bulletTriangles, true);
        // The shape must be set before the object joins the world, which asks the shape for its
        // bounds when adding it.
        groundObject.setCollisionShape(bulletGround.get());
        world.addCollisionObject(&groundObject);

        // The fixed seed gives the same capsules on each run with a given standard library. The
        // range across keeps centres 2 units inside the grid's edge, well over the 0.3 radius.
        std::mt19937 random(11);
        std::uniform_real_distribution<float> across(2.0f, float(kCells) - 2.0f), lift(-0.3f, 1.5f);
        for (int i = 0; i < kQueries; ++i) {
            const float x = across(random), z = across(random);
            vxgl::S_COLL_CAPSULE c;
            // Half length 0.5 plus radius 0.3 puts the lowest point 0.8 under the centre, so lift
            // is the height of that point: -0.3 gives a centre at 0.5 and a bottom at -0.3, while
            // 1.5 clears the highest ground.
            vxgl::initCylinder(c, CollVector(x, 0.8f + lift(random), z, 1.0f), CollVector(0, 1, 0, 0), 0.5f, 0.3f);
            capsules.push_back(c);
            // Bullet takes the radius and the full distance between the cap centres, so the half
            // length of 0.5 becomes 1.0. Its capsule stands along y by default, so the placement
            // needs no rotation.
            capsuleShapes.push_back(std::make_unique<btCapsuleShape>(0.3f, 1.0f));
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(capsuleShapes.back().get());
            btTransform placement;
            placement.setIdentity();
            placement.setOrigin(btVector3(c.centre.x(), c.centre.y(), c.centre.z()));
            object->setWorldTransform(placement);
            // Objects keep raw pointers to their shapes. Holding both through unique_ptr keeps
            // their addresses fixed while the vectors grow.
            capsuleObjects.push_back(std::move(object));
        }
    }
};

MeshFixture& fixture() {
    static MeshFixture f;
    return f;
}

void BM_CapsulePenetrationThroughTheHierarchy(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        for (const vxgl::S_COLL_CAPSULE& c : f.capsules) {
            CollVector a, b, n;
            benchmark::DoNotOptimize(vxgl::getPenetration(a, b, c, f.mesh, &n));
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_CapsuleContactThroughTheHierarchy(benchmark::State& state) {
    auto& f = fixture();
    // One set serves all the queries, so its setup stays out of the timing.
    vxgl::S_COLL_CONTACT_SET set{};
    for (auto _ : state) {
        for (const vxgl::S_COLL_CAPSULE& c : f.capsules)
            benchmark::DoNotOptimize(vxgl::buildContact(set, c, f.mesh));
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

void BM_CapsulePenetrationBruteForce(benchmark::State& state) {
    auto& f = fixture();
    vxgl::S_MESH_CONTACT_LIST list;
    for (auto _ : state) {
        for (const vxgl::S_COLL_CAPSULE& c : f.capsules) {
            // Empties the list for each capsule, so contacts of the previous one neither fill it
            // nor count again.
            list.count = 0;
            for (const vxgl::S_COLL_TRIANGLE& t : f.triangles)
                vxgl::addMeshTrianglePenetration(list, c, t);
            benchmark::DoNotOptimize(list.count);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// Bullet calls this once per contact point, so the count is of points, not of touching triangles
// or capsules.
struct CountingResult final : btCollisionWorld::ContactResultCallback {
    int contacts = 0;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        ++contacts;
        return 0;
    }
};

void BM_CapsuleContactBullet(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        for (const auto& object : f.capsuleObjects) {
            CountingResult result;
            // Tests just this pair, which is why the capsule objects are never added to the world.
            // The result is new for each capsule and starts at zero.
            f.world.contactPairTest(object.get(), &f.groundObject, result);
            benchmark::DoNotOptimize(result.contacts);
        }
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}

// Benchmarks run in the order registered here, and the first one selected builds the fixture.
BENCHMARK(BM_CapsulePenetrationThroughTheHierarchy);
BENCHMARK(BM_CapsuleContactThroughTheHierarchy);
BENCHMARK(BM_CapsulePenetrationBruteForce);
BENCHMARK(BM_CapsuleContactBullet);

} // namespace

BENCHMARK_MAIN();
