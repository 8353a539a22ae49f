// The decals' CPU step over 1,024 decals (four systems of 256, the most one system takes): the
// sphere cull against the camera frustum and the writing of the visible decals' boxes and
// parameter records; against a bare loop that only tests the same spheres against the six planes.
// Their ratio is what the record writing costs on top of the cull. About half the decals lie in
// view.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "BenchFrameworkSupport.h"
#include "ambrix/field/AXDecalSystem.h"
#include "ambrix/field/FieldResources.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/collision/Frustum.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

constexpr uint32_t kSystems = 4;
constexpr uint32_t kPerSystem = ambrix::AXDecalSystem::kMaxDecals;
constexpr uint32_t kSeed = 0xDEC0A15u;
constexpr uint64_t kEngineBlockBytes = 16ull << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {1 << 20, 1 << 20, 8 << 20, 1 << 16, 1 << 16, 1 << 16};

vxgl::CCamera makeCamera() {
    vxgl::CCamera camera;
    camera.setLookAt(Vector4(0.0f, 200.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 3000.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                     1.0f, 10.0f, 20000.0f, 16.0f / 9.0f, 0.0f);
    return camera;
}

// Decals scattered over a 6,000 x 6,000 ground around the eye, so about half lie behind it.
std::vector<ambrix::AXDecalSystem::Record> scatter(std::mt19937& random) {
    std::uniform_real_distribution<float> place(-3000.0f, 3000.0f);
    std::uniform_real_distribution<float> size(20.0f, 200.0f);
    std::uniform_real_distribution<float> turn(-1.0f, 1.0f);
    std::vector<ambrix::AXDecalSystem::Record> records(kPerSystem);
    for (uint32_t i = 0; i < kPerSystem; ++i) {
        ambrix::AXDecalSystem::Record& r = records[i];
        std::memset(&r, 0, sizeof r);
        r.position[0] = place(random);
        r.position[2] = place(random);
        const float angle = turn(random);
        r.rotation[1] = std::sin(angle);
        r.rotation[3] = std::cos(angle);
        r.halfExtents[0] = size(random);
        r.halfExtents[1] = 40.0f;
        r.halfExtents[2] = size(random);
        for (float& s : r.strengths)
            s = 1.0f;
        r.opacity = 1.0f;
        r.textures[0] = 0;
        r.textures[1] = r.textures[2] = r.textures[3] = -1;
        r.index = uint16_t(i);
    }
    return records;
}

std::unique_ptr<ambrix::AXDecalSystem> makeSystem(const std::vector<ambrix::AXDecalSystem::Record>& records) {
    std::vector<uint8_t> section(16, 0);
    section[10] = uint8_t(records.size());
    section[11] = uint8_t(records.size() >> 8);
    const auto* bytes = reinterpret_cast<const uint8_t*>(records.data());
    section.insert(section.end(), bytes, bytes + records.size() * sizeof(ambrix::AXDecalSystem::Record));
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(section.data(), 0, section.size());
    ambrix::AXResourceDecal* resource = ambrix::createResourceDecal(&stream, nullptr);
    auto system = std::make_unique<ambrix::AXDecalSystem>();
    system->initialize(resource, nullptr);
    if (resource != nullptr)
        resource->release();
    return system;
}

void BM_DecalUpdate(benchmark::State& state) {
    // The decal resource keeps its records in the User heap.
    if (!benchsupport::frameworkReady(kEngineBlockBytes, kHeapSizes)) {
        state.SkipWithError("the framework heaps could not be made");
        return;
    }
    std::mt19937 random(kSeed);
    std::vector<std::unique_ptr<ambrix::AXDecalSystem>> systems;
    for (uint32_t s = 0; s < kSystems; ++s)
        systems.push_back(makeSystem(scatter(random)));
    const vxgl::CCamera camera = makeCamera();
    for (auto& system : systems)
        if (system->getDecalCount() != kPerSystem) {
            state.SkipWithError("a decal system did not take its decals");
            return;
        }
    uint32_t visible = 0;
    for (auto _ : state) {
        for (auto& system : systems) {
            system->update(&camera.getBlock());
            visible += system->getInViewCount();
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSystems * kPerSystem);
}

// The peer: the same spheres against the same six planes, counting the ones inside.
void BM_BareSphereCull(benchmark::State& state) {
    std::mt19937 random(kSeed);
    std::vector<float> spheres;
    for (uint32_t s = 0; s < kSystems; ++s)
        for (const ambrix::AXDecalSystem::Record& r : scatter(random)) {
            const float* h = r.halfExtents;
            spheres.insert(spheres.end(), {r.position[0], r.position[1], r.position[2],
                                           std::sqrt(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])});
        }
    const vxgl::CCamera camera = makeCamera();
    vxgl::S_COLL_FRUSTUM frustum{};
    vxgl::buildFrustumPlanes(frustum, camera.getBlock().viewProjection, false, vxgl::kFrustumDepthZeroToOne);
    uint32_t visible = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < spheres.size(); i += 4) {
            bool inside = true;
            for (int p = 0; p < 6 && inside; ++p) {
                const vxgl::S_COLL_PLANE& plane = frustum.plane[p];
                inside = plane.a * spheres[i] + plane.b * spheres[i + 1] + plane.c * spheres[i + 2] + plane.d <=
                         spheres[i + 3];
            }
            visible += inside ? 1u : 0u;
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(spheres.size() / 4));
}

} // namespace

BENCHMARK(BM_DecalUpdate);
BENCHMARK(BM_BareSphereCull);

BENCHMARK_MAIN();
