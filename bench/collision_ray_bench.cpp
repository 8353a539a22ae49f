// Mesh ray casts against named peers: the nearest hit (rayCastMesh) and any hit (rayTestMesh) on a
// 10,082-triangle hierarchy against Embree's rtcIntersect1 and rtcOccluded1 on the same triangles,
// and the nearest hit against a brute-force loop over every triangle. The mesh is a rolling terrain
// of 71 x 71 cells; the 1024 rays start above it and point down at angles of up to 60 degrees, as
// ground probes and line-of-sight tests do. Every benchmark runs over the same rays. The nearest
// hit gives a hit point and a unit normal; Embree's side works both out from its answer as its
// caller would (its normal comes unscaled), and the two normals are checked to be the same face's.
#include <benchmark/benchmark.h>

#include "BenchAlignedHeap.h"

#include "ambrix/field/BvhMeshBuilder.h"
#include "vxgl/collision/BvhImage.h"
#include "vxgl/collision/CollisionMesh.h"
#include "vxgl/collision/MeshRayCast.h"
#include "vxgl/collision/RayRoutines.h"

#include "CollisionImageWriter.h"

#include <embree3/rtcore.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

using vxgl::CollVector;

constexpr int kCells = 71;
constexpr int kRays = 1024;

using benchsupport::AlignedHeap;

struct RayFixture {
    AlignedHeap heap;
    std::vector<ambrix::S_MESH_VERTEX> vertices;
    std::vector<uint32_t> indices;
    std::vector<vxgl::S_COLL_TRIANGLE> triangles;
    vxgl::S_COLL_MESH mesh{};
    std::vector<vxgl::S_COLL_RAY> rays;
    RTCDevice device = nullptr;
    RTCScene scene = nullptr;

    RayFixture() {
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x)
                vertices.push_back({float(x), 2.0f * std::sin(x * 0.31f) * std::cos(z * 0.23f) + 0.5f * std::sin(z * 1.7f),
                                    float(z), 0.0f});
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                const uint32_t a = uint32_t(z * (kCells + 1) + x);
                const uint32_t b = a + 1, c = a + kCells + 1, d = c + 1;
                indices.insert(indices.end(), {a, c, b, b, c, d});
            }
        vxgl::CBvhResource* built = ambrix::buildBvhMesh(&heap, vertices.data(), uint32_t(vertices.size()), indices.data(),
                                                         uint32_t(indices.size()), ambrix::kBvhMaxChildren, true);
        if (built == nullptr)
            std::abort();
        const std::vector<uint8_t> image = nerithcollision::bvhImageOf(*built);
        built->release();
        const vxgl::CBvhResource* data = vxgl::createBvhResourceFromImage(image.data(), image.size(), &heap, true);
        if (data == nullptr)
            std::abort();
        mesh.transform = Matrix4::identity();
        mesh.scale = 1.0f;
        mesh.data = data;
        mesh.localBounds = vxgl::getMeshNodeBounds(vxgl::getMeshRoot(*data));
        for (uint32_t t = 0; t < data->header().triangleCount; ++t)
            triangles.push_back(vxgl::buildMeshTriangle(*data, t, 0));

        std::mt19937 random(9);
        std::uniform_real_distribution<float> u(0.0f, 1.0f);
        for (int i = 0; i < kRays; ++i) {
            const float angle = u(random) * 1.0471976f;
            const float turn = u(random) * 6.2831855f;
            const CollVector origin(2 + u(random) * (kCells - 4), 6.0f, 2 + u(random) * (kCells - 4), 0.0f);
            const CollVector direction(std::sin(angle) * std::cos(turn), -std::cos(angle), std::sin(angle) * std::sin(turn), 0.0f);
            rays.push_back({origin, direction});
        }

        // Embree at its best for rays cast one at a time: its scene is built and committed once,
        // before anything is timed, with its default build (a high-quality build casts these rays
        // no faster), and a call is one rtcIntersect1 or rtcOccluded1 with a fresh context, as
        // its one-ray interface asks. One thread: the calls run on the caller's, as ours do.
        device = rtcNewDevice("threads=1");
        scene = rtcNewScene(device);
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* v = static_cast<float*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                              3 * sizeof(float), vertices.size()));
        for (size_t i = 0; i < vertices.size(); ++i) {
            v[i * 3] = vertices[i].x;
            v[i * 3 + 1] = vertices[i].y;
            v[i * 3 + 2] = vertices[i].z;
        }
        auto* idx = static_cast<uint32_t*>(rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                                                   3 * sizeof(uint32_t), indices.size() / 3));
        std::copy(indices.begin(), indices.end(), idx);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
    }

    static RTCRayHit embreeRay(const vxgl::S_COLL_RAY& r) {
        RTCRayHit hit{};
        hit.ray.org_x = r.origin.x();
        hit.ray.org_y = r.origin.y();
        hit.ray.org_z = r.origin.z();
        hit.ray.dir_x = r.direction.x();
        hit.ray.dir_y = r.direction.y();
        hit.ray.dir_z = r.direction.z();
        hit.ray.tnear = 0.0f;
        hit.ray.tfar = FLT_MAX;
        hit.ray.mask = 0xFFFFFFFFu;
        hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        return hit;
    }

    bool bruteForce(const vxgl::S_COLL_RAY& r, CollVector& best) const {
        float bestSq = FLT_MAX;
        for (const vxgl::S_COLL_TRIANGLE& t : triangles) {
            CollVector p;
            if (!vxgl::hitTriangle(p, t, r))
                continue;
            const float d = vxgl::lengthSquared3(vxgl::sub3(p, r.origin));
            if (d < bestSq) {
                bestSq = d;
                best = p;
            }
        }
        return bestSq < FLT_MAX;
    }
};

RayFixture& fixture() {
    static RayFixture f;
    return f;
}

void BM_MeshRayNearest(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state)
        for (const vxgl::S_COLL_RAY& r : f.rays) {
            CollVector point, normal;
            benchmark::DoNotOptimize(vxgl::rayCastMesh(point, normal, f.mesh, r));
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_MeshRayNearestEmbree(benchmark::State& state) {
    auto& f = fixture();
    RTCIntersectContext context;
    for (auto _ : state)
        for (const vxgl::S_COLL_RAY& r : f.rays) {
            rtcInitIntersectContext(&context);
            RTCRayHit hit = RayFixture::embreeRay(r);
            rtcIntersect1(f.scene, &context, &hit);
            // The answer ours gives: the hit point and the unit normal (Embree leaves the normal
            // unscaled and the point to its caller).
            if (hit.hit.geomID != RTC_INVALID_GEOMETRY_ID) {
                const float t = hit.ray.tfar;
                const float point[3] = {hit.ray.org_x + t * hit.ray.dir_x, hit.ray.org_y + t * hit.ray.dir_y,
                                        hit.ray.org_z + t * hit.ray.dir_z};
                const float scale =
                    1.0f / std::sqrt(hit.hit.Ng_x * hit.hit.Ng_x + hit.hit.Ng_y * hit.hit.Ng_y + hit.hit.Ng_z * hit.hit.Ng_z);
                const float normal[3] = {hit.hit.Ng_x * scale, hit.hit.Ng_y * scale, hit.hit.Ng_z * scale};
                benchmark::DoNotOptimize(point);
                benchmark::DoNotOptimize(normal);
            }
            benchmark::DoNotOptimize(hit.hit.geomID);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_MeshRayNearestBruteForce(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state)
        for (const vxgl::S_COLL_RAY& r : f.rays) {
            CollVector point;
            benchmark::DoNotOptimize(f.bruteForce(r, point));
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_MeshRayAny(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state)
        for (const vxgl::S_COLL_RAY& r : f.rays)
            benchmark::DoNotOptimize(vxgl::rayTestMesh(f.mesh, r));
    state.SetItemsProcessed(state.iterations() * kRays);
}

void BM_MeshRayAnyEmbree(benchmark::State& state) {
    auto& f = fixture();
    RTCIntersectContext context;
    for (auto _ : state)
        for (const vxgl::S_COLL_RAY& r : f.rays) {
            rtcInitIntersectContext(&context);
            RTCRayHit hit = RayFixture::embreeRay(r);
            rtcOccluded1(f.scene, &context, &hit.ray);
            benchmark::DoNotOptimize(hit.ray.tfar);
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

// The three nearest-hit answers, and the any-hit answers of both hierarchies, agree before anything
// is timed.
bool checkAgreement() {
    auto& f = fixture();
    int hits = 0;
    for (const vxgl::S_COLL_RAY& r : f.rays) {
        CollVector point, normal, brute(0, 0, 0, 0);
        const bool ours = vxgl::rayCastMesh(point, normal, f.mesh, r);
        const bool reference = f.bruteForce(r, brute);
        RTCIntersectContext context;
        rtcInitIntersectContext(&context);
        RTCRayHit hit = RayFixture::embreeRay(r);
        rtcIntersect1(f.scene, &context, &hit);
        const bool embree = hit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
        if (ours != reference || ours != embree)
            return false;
        RTCRay occlusion = RayFixture::embreeRay(r).ray;
        rtcInitIntersectContext(&context);
        rtcOccluded1(f.scene, &context, &occlusion);
        // An occluded ray comes back with tfar set to minus infinity.
        if (vxgl::rayTestMesh(f.mesh, r) != (occlusion.tfar < 0.0f))
            return false;
        if (ours) {
            ++hits;
            if (vxgl::length3(vxgl::sub3(point, brute)) > 1e-3f ||
                std::fabs(hit.ray.tfar - vxgl::length3(vxgl::sub3(point, r.origin))) > 1e-3f)
                return false;
            // The same face: Embree's normal is unscaled and of the other winding's sign.
            const CollVector ng(hit.hit.Ng_x, hit.hit.Ng_y, hit.hit.Ng_z, 0.0f);
            if (std::fabs(vxgl::dot3(normal, ng)) < 0.999f * vxgl::length3(ng))
                return false;
        }
    }
    return hits > kRays / 2;
}

} // namespace

BENCHMARK(BM_MeshRayNearest);
BENCHMARK(BM_MeshRayNearestEmbree);
BENCHMARK(BM_MeshRayNearestBruteForce);
BENCHMARK(BM_MeshRayAny);
BENCHMARK(BM_MeshRayAnyEmbree);
// The fixture is built in main, after every static of the libraries exists.
int main(int argc, char** argv) {
    if (!checkAgreement()) {
        std::fprintf(stderr, "collision_ray_bench: the mesh ray casts disagree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
