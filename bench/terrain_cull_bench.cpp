// Culling a 64 x 64-leaf terrain into its display list from eight cameras (tolerance 0, so every
// visible leaf is listed), against its named peer: a bare loop that tests every leaf box against
// the same six frustum planes and keeps the visible ones. Ratio to read: cull / bare loop (the
// quadtree rejects whole squares at once; the loop sees every leaf).
#include <benchmark/benchmark.h>

#include "TerrainFileWriter.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/terrain/Terrain.h"
#include "vxgl/terrain/TerrainDisplayList.h"

#include "platform/display/GpuDisplay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// 64 x 64 leaves make 4,096 boxes for the bare loop to test per camera.
constexpr uint32_t kLeavesPerSide = 64;
constexpr float kCell = 64.0f;
constexpr int kCameras = 8;

class CullBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // aligned_alloc wants a size that is a multiple of the alignment, so it is rounded up and
        // one more unit added: 100 bytes at 16 become 112, then 128. The extra unit also keeps a
        // request for 0 bytes from asking for nothing. The alignment must not be 0.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    // True because the class holds no state and the C heap locks for itself.
    bool isThreadSafe() override { return true; }
};

// The heap is a member because device, terrain and list are all given its address; the scene must
// not be moved or copied once built.
struct CullBenchScene {
    CullBenchHeap heap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::CTerrain* terrain = nullptr;
    vxgl::CTerrainDisplayList* list = nullptr;
    vxgl::S_CAMERA cameras[kCameras]{};
    // Leaf boxes for the peer: centre and half extent.
    std::vector<float> leaves;

    CullBenchScene() {
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        // A constructor has no benchmark state to report an error to, so a failure ends the
        // program.
        if (device == nullptr || !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0))) {
            std::fprintf(stderr, "terrain_cull_bench: no graphics device\n");
            std::abort();
        }
        const std::vector<uint8_t> bytes = terrainfile::writeTerrainFile(terrainfile::gridTerrain(kLeavesPerSide, kCell));
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        terrain = vxgl::CTerrain::CreateTerrain(&stream, device, &heap, nullptr, nullptr);
        if (terrain == nullptr)
            std::abort();
        // Made for the full leaf count, since at tolerance 0 a camera could list them all.
        list = vxgl::createTerrainDisplayList(terrain->getLeafCount(), &heap);
        const float middle = 0.5f * kLeavesPerSide * kCell;
        for (int c = 0; c < kCameras; ++c) {
            // Steps of an eighth of a turn (pi / 4) put the eyes on a circle of radius 1500 around
            // the middle, (2048, 2048): camera 0 stands at x 3548, z 2048.
            const float angle = float(c) * 0.785398f;
            const Vector3 eye(middle + std::cos(angle) * 1500.0f, 200.0f, middle + std::sin(angle) * 1500.0f);
            // The target lies 2.5 radians further round on a smaller circle, short of the half
            // turn that would aim through the middle. Camera 0 looks at about x 1407, z 2527.
            const Vector3 target(middle + std::cos(angle + 2.5f) * 800.0f, 0.0f, middle + std::sin(angle + 2.5f) * 800.0f);
            vxgl::S_CAMERA& camera = cameras[c];
            Matrix4::lookAtRH(&camera.view, eye, target, Vector3(0, 1, 0));
            camera.eye = Vector4(eye[0], eye[1], eye[2], 1.0f);
            camera.nearPlane = 1.0f;
            camera.farPlane = 3000.0f;
            camera.fov = 1.0f;
            camera.aspect = 16.0f / 9.0f;
        }
        collectLeaves(terrain->getRoot());
    }
    // Walks the quadtree depth first and appends six floats a leaf, the stride BM_BareLeafLoop
    // steps by. Missing children are skipped.
    void collectLeaves(const vxgl::S_TERRAIN_NODE* node) {
        if (node == nullptr)
            return;
        if (!node->isBranch()) {
            leaves.insert(leaves.end(), {node->center[0], node->center[1], node->center[2], node->halfExtent[0],
                                         node->halfExtent[1], node->halfExtent[2]});
            return;
        }
        for (uint32_t i = 0; i < 4; ++i)
            collectLeaves(node->child(i));
    }
};

CullBenchScene& scene() {
    // Made on first use and never deleted, so both benchmarks share one terrain and no graphics
    // teardown runs at exit. Both fetch it before their timed loop.
    static CullBenchScene* made = new CullBenchScene;
    return *made;
}

// The six frustum planes of a camera in world space, as the cull builds them.
void frustumPlanes(const vxgl::S_CAMERA& camera, float planes[6][4]) {
    const float h = std::tan(camera.fov * 0.5f);
    const float b = std::fabs(camera.aspect) * h;
    // Scales the side planes' normals to length 1. With fov 1 and aspect 16:9, h is 0.546, b
    // 0.971, l 0.717 and m 0.878.
    const float l = 1.0f / std::sqrt(b * b + 1.0f);
    const float m = 1.0f / std::sqrt(h * h + 1.0f);
    // View space looks down -z, and a point is inside where the plane's value is positive: at z =
    // -10 the far plane gives 2990 and the near plane 9.
    const float view[6][4] = {{l, 0, -l * b, 0}, {-l, 0, -l * b, 0}, {0, m, -m * h, 0},
                              {0, -m, -m * h, 0}, {0, 0, 1, camera.farPlane}, {0, 0, -1, -camera.nearPlane}};
    for (int p = 0; p < 6; ++p)
        for (int i = 0; i < 4; ++i) {
            float sum = 0.0f;
            // Multiplying a view-space plane by the view matrix this way brings it to world space
            // without an inverse; i = 3 gathers the translation into the plane's distance.
            for (int j = 0; j < 4; ++j)
                sum += view[p][j] * camera.view.at(i, j);
            planes[p][i] = sum;
        }
}

void BM_TerrainCull(benchmark::State& state) {
    CullBenchScene& s = scene();
    uint64_t listed = 0;
    for (auto _ : state) {
        for (const auto& camera : s.cameras) {
            // The identity matrix leaves the terrain in the coordinates the leaf boxes were
            // collected in, so both benchmarks cull the same scene.
            s.terrain->cull(s.list, camera, Matrix4::identity(), 0.0f);
            listed += s.list->getCount();
        }
    }
    benchmark::DoNotOptimize(listed);
    state.counters["leaves listed per pass"] = double(listed) / double(state.iterations());
}
BENCHMARK(BM_TerrainCull);

void BM_BareLeafLoop(benchmark::State& state) {
    CullBenchScene& s = scene();
    // One slot a leaf, so the unchecked writes below cannot run past the end.
    std::vector<uint32_t> visible(s.leaves.size() / 6);
    uint64_t listed = 0;
    for (auto _ : state) {
        for (const auto& camera : s.cameras) {
            float planes[6][4];
            // Inside the timed loop on purpose: the planes are part of the work for a camera.
            frustumPlanes(camera, planes);
            uint32_t count = 0;
            for (size_t k = 0; k < s.leaves.size(); k += 6) {
                const float* box = &s.leaves[k];
                bool inside = true;
                for (int p = 0; p < 6 && inside; ++p) {
                    // The centre's distance plus the box's reach along the normal, that is, the
                    // distance of its furthest corner. A centre 20 outside with a reach of 32
                    // gives 12 and stays; 40 outside gives -8 and is dropped. Exactly 0 counts as
                    // outside.
                    const float d = planes[p][0] * box[0] + planes[p][1] * box[1] + planes[p][2] * box[2] + planes[p][3] +
                                    std::fabs(planes[p][0]) * box[3] + std::fabs(planes[p][1]) * box[4] +
                                    std::fabs(planes[p][2]) * box[5];
                    inside = d > 0.0f;
                }
                if (inside)
                    visible[count++] = uint32_t(k / 6);
            }
            listed += count;
        }
        benchmark::DoNotOptimize(visible.data());
    }
    // The sum over all eight cameras, under the same name as in BM_TerrainCull, so the two results
    // can be checked against each other.
    state.counters["leaves listed per pass"] = double(listed) / double(state.iterations());
}
BENCHMARK(BM_BareLeafLoop);

} // namespace

BENCHMARK_MAIN();
