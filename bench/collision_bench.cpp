// The collision layer against named peers. Convex-hull support points (a 578-vertex hull, with and
// without octant lists) against a brute-force scan of the same vertices and Bullet's convex-hull
// support (btConvexHullShape). Mesh point containment on a 9,800-triangle hierarchy (planes computed
// per triangle, or read from a plane table) against a brute-force loop over every triangle's plane
// (true when the point is behind all of them: the same answer for a closed convex mesh away from
// the leaves' borders, where the mesh's per-leaf test may differ). Each benchmark runs over the same
// 1024 directions or points.
#include <benchmark/benchmark.h>

#include "BenchAlignedHeap.h"

#include "ambrix/field/BvhMeshBuilder.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/ConvexHull.h"

#include "CollisionImageWriter.h"

#include <BulletCollision/CollisionShapes/btConvexHullShape.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using vxgl::CollVector;

// Runs support and containment queries one at a time in Google Benchmark loops, giving our side
// and its peers the same inputs. One fixture holds the hull in two forms plus a Bullet twin made
// from its vertices; the other holds the mesh in two forms plus a flat list of its planes. Both
// are function-local statics, so they are built on first use, before the timed loop starts, and
// reused when the library calls a benchmark again with more iterations. The input count also feeds
// the items-processed figure, so it must match the number of directions and points in the
// fixtures.
constexpr int kInputs = 1024;

using benchsupport::AlignedHeap;

// The fixtures call this inside their constructors, so the heap is complete before they are and,
// since statics are destroyed in reverse order, outlives them.
AlignedHeap& heap() {
    static AlignedHeap h;
    return h;
}

// Normally distributed components favour no direction, so the normalised vectors spread evenly
// over the sphere. A draw too short to divide by its length is dropped and drawn again, so the
// result holds exactly kInputs vectors.
std::vector<CollVector> randomUnitVectors(uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<float> normal;
    std::vector<CollVector> out;
    while (out.size() < kInputs) {
        const CollVector v(normal(random), normal(random), normal(random), 0.0f);
        const float l = vxgl::length3(v);
        if (l > 1e-3f)
            out.push_back(vxgl::scale3(v, 1.0f / l));
    }
    return out;
}

// ---- hull support ----

struct HullFixture {
    std::vector<nerithcollision::HullPoint> points;
    std::vector<float> packed; // x, y, z, w per vertex, as the hull stores them
    vxgl::S_COLL_CONVEX_HULL plain{};
    vxgl::S_COLL_CONVEX_HULL listed{};
    btConvexHullShape* bullet = nullptr;
    std::vector<CollVector> directions = randomUnitVectors(11);

    HullFixture() {
        std::vector<uint16_t> faces;
        // Fills points, which make reads, so it has to run before both make calls. The vertex
        // count follows 4 * n * n + 2: 12 gives 578.
        nerithcollision::buildGeodesicSphere(12, points, faces);
        plain = make(faces, false);
        listed = make(faces, true);
        // The vertices are read back from the finished hull, not taken from points, so the peers
        // scan what the hull itself serves, in its order.
        for (uint32_t v = 0; v < plain.data->vertexCount(); ++v) {
            const CollVector p = plain.data->vertex(v);
            packed.insert(packed.end(), {p.x(), p.y(), p.z(), 0.0f});
        }
        // Four floats per vertex give a count of 578 and a stride of 16 bytes, which steps over
        // the padding w.
        bullet = new btConvexHullShape(packed.data(), int(packed.size() / 4), 4 * sizeof(float));
        bullet->setMargin(0.0f);
    }

    vxgl::S_COLL_CONVEX_HULL make(const std::vector<uint16_t>& faces, bool lists) {
        std::vector<uint8_t> image;
        nerithcollision::buildHullImage(points, faces, lists, image);
        // Identity transform and scale 1 keep the hull's frame equal to the world's, so the peers
        // can use the directions unchanged.
        vxgl::S_COLL_CONVEX_HULL hull{};
        hull.transform = Matrix4::identity();
        hull.scale = 1.0f;
        hull.data = vxgl::createPolytopeFromImage(image.data(), image.size(), &heap());
        if (hull.data == nullptr)
            std::abort();
        return hull;
    }
};

HullFixture& hullFixture() {
    static HullFixture f;
    return f;
}

void BM_HullSupportNoOctantLists(benchmark::State& state) {
    auto& f = hullFixture();
    for (auto _ : state)
        for (const CollVector& d : f.directions) {
            CollVector p;
            f.plain.getLocalSupport(p, d);
            benchmark::DoNotOptimize(p);
        }
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_HullSupportOctantLists(benchmark::State& state) {
    auto& f = hullFixture();
    for (auto _ : state)
        for (const CollVector& d : f.directions) {
            CollVector p;
            f.listed.getLocalSupport(p, d);
            benchmark::DoNotOptimize(p);
        }
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_HullSupportBruteForceScan(benchmark::State& state) {
    auto& f = hullFixture();
    const size_t count = f.packed.size() / 4;
    for (auto _ : state)
        for (const CollVector& d : f.directions) {
            // The start value lies below any dot product of these vertices with a unit direction,
            // so the first vertex always replaces it. The strict comparison keeps the earliest
            // vertex on a tie.
            float best = -3.4e38f;
            size_t bestIndex = 0;
            for (size_t v = 0; v < count; ++v) {
                const float* p = &f.packed[v * 4];
                const float k = p[0] * d.x() + p[1] * d.y() + p[2] * d.z();
                if (k > best) {
                    best = k;
                    bestIndex = v;
                }
            }
            benchmark::DoNotOptimize(bestIndex);
        }
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_HullSupportBullet(benchmark::State& state) {
    auto& f = hullFixture();
    for (auto _ : state)
        for (const CollVector& d : f.directions) {
            // The conversion to btVector3 sits inside the timed loop and counts towards Bullet's
            // time.
            btVector3 p = f.bullet->localGetSupportingVertexWithoutMargin(btVector3(d.x(), d.y(), d.z()));
            benchmark::DoNotOptimize(p);
        }
    state.SetItemsProcessed(state.iterations() * kInputs);
}

// ---- mesh point containment ----

struct MeshFixture {
    vxgl::S_COLL_MESH mesh{};
    vxgl::S_COLL_MESH meshWithPlanes{};
    std::vector<float> planes; // a, b, c, d per triangle
    std::vector<CollVector> points;

    MeshFixture() {
        std::vector<nerithcollision::HullPoint> hullPoints;
        std::vector<uint16_t> faces;
        // By the same rule 35 gives 4,902 vertices and 8 * 35 * 35 = 9,800 triangles, few enough
        // for the 16-bit face indices, which are widened below because the mesh builder takes
        // 32-bit ones.
        nerithcollision::buildGeodesicSphere(35, hullPoints, faces);
        std::vector<ambrix::S_MESH_VERTEX> vertices;
        for (const auto& p : hullPoints)
            vertices.push_back({p.x, p.y, p.z, 0.0f});
        const std::vector<uint32_t> indices(faces.begin(), faces.end());
        vxgl::CBvhResource* built =
            ambrix::buildBvhMesh(&heap(), vertices.data(), uint32_t(vertices.size()), indices.data(),
                                 uint32_t(indices.size()), ambrix::kBvhMaxChildren, true);
        // Both meshes are loaded from this one image, so they share the same hierarchy and differ
        // only in the last argument, which asks for the plane table. The built resource is
        // released once both are loaded.
        const std::vector<uint8_t> image = nerithcollision::bvhImageOf(*built);
        mesh = wrap(vxgl::createBvhResourceFromImage(image.data(), image.size(), &heap(), false));
        meshWithPlanes = wrap(vxgl::createBvhResourceFromImage(image.data(), image.size(), &heap(), true));
        built->release();
        // The planes come from the mesh without the table, through the library's own triangle
        // builder, so the brute-force loop tests the planes of the very triangles the mesh holds.
        for (uint32_t t = 0; t < mesh.data->header().triangleCount; ++t) {
            const vxgl::S_COLL_PLANE p = vxgl::buildMeshTriangle(*mesh.data, t, 0).plane;
            planes.insert(planes.end(), {p.a, p.b, p.c, p.d});
        }
        // Points in a thin shell about the surface, where the leaves' boxes lie.
        std::mt19937 random(5);
        std::uniform_real_distribution<float> radius(0.99f, 1.01f);
        for (const CollVector& d : randomUnitVectors(3)) {
            const CollVector p = vxgl::scale3(d, radius(random), 1.0f);
            points.push_back(p);
        }
    }

    // A failed load stops the program here, so the benchmarks never see a null resource.
    static vxgl::S_COLL_MESH wrap(const vxgl::CBvhResource* resource) {
        if (resource == nullptr)
            std::abort();
        vxgl::S_COLL_MESH m{};
        m.transform = Matrix4::identity();
        m.scale = 1.0f;
        m.data = resource;
        return m;
    }

    // Inside the closed convex mesh: on or behind every triangle's plane.
    bool bruteForceContains(const CollVector& p) const {
        // The first plane with the point in front ends the scan, so an outside point may finish
        // early while an inside one costs all 9,800 tests. A point exactly on a plane gives 0 and
        // counts as inside. For plane (0, 1, 0, -1) the point (0, 1.005, 0) gives 0.005 and is
        // rejected.
        for (size_t i = 0; i < planes.size(); i += 4)
            if (planes[i] * p.x() + planes[i + 1] * p.y() + planes[i + 2] * p.z() + planes[i + 3] > 0.0f)
                return false;
        return true;
    }
};

// Built only when a mesh benchmark runs, so filtering for the hull benchmarks skips the mesh
// construction.
MeshFixture& meshFixture() {
    static MeshFixture f;
    return f;
}

void BM_MeshContainsPoint(benchmark::State& state) {
    auto& f = meshFixture();
    for (auto _ : state)
        for (const CollVector& p : f.points)
            benchmark::DoNotOptimize(vxgl::meshContainsPoint(f.mesh, p));
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_MeshContainsPointPlaneTable(benchmark::State& state) {
    auto& f = meshFixture();
    for (auto _ : state)
        for (const CollVector& p : f.points)
            benchmark::DoNotOptimize(vxgl::meshContainsPoint(f.meshWithPlanes, p));
    state.SetItemsProcessed(state.iterations() * kInputs);
}

void BM_MeshContainsBruteForceLoop(benchmark::State& state) {
    auto& f = meshFixture();
    for (auto _ : state)
        for (const CollVector& p : f.points)
            benchmark::DoNotOptimize(f.bruteForceContains(p));
    state.SetItemsProcessed(state.iterations() * kInputs);
}

} // namespace

BENCHMARK(BM_HullSupportNoOctantLists);
BENCHMARK(BM_HullSupportOctantLists);
BENCHMARK(BM_HullSupportBruteForceScan);
BENCHMARK(BM_HullSupportBullet);
BENCHMARK(BM_MeshContainsPoint);
BENCHMARK(BM_MeshContainsPointPlaneTable);
BENCHMARK(BM_MeshContainsBruteForceLoop);
BENCHMARK_MAIN();
