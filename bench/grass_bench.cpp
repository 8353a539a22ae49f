// Building the grass blocks around a camera that sweeps over a 128 x 128-cell layout (256 blocks
// of 1,024 blades each, every buffer made anew), against its named peer: a bare loop that writes
// the same number of blade vertices (four 64-byte vertices from four generator draws a blade)
// into one array. Ratio to read: scene / bare loop (the scene adds visibility, sorting, the pool's
// buffers and the locks).
#include <benchmark/benchmark.h>

#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/grass/GrassScene.h"

#include "platform/display/GpuDisplay.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kCells = 128;
// The scene's blade argument and the bare loop share this count and kBlocks, so both sides aim at
// 256 x 1,024 = 262,144 blades a pass; changing it for one side alone would spoil the ratio.
constexpr uint32_t kBlades = 1024;
constexpr int32_t kBlocks = 256;
constexpr int kCameras = 8;

class GrassBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is
        // rounded up, then one more alignment unit is added: 100 bytes at 16 become 112 + 16 =
        // 128. A request for 0 bytes still asks for 16. The alignment must not be 0, as it is the
        // divisor.
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

// The device and the scene are both given the address of the heap member, so the object must stay
// where it was built and outlive them.
struct GrassBench {
    GrassBenchHeap heap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::grass::CScene* scene = nullptr;
    vxgl::CCamera cameras[kCameras];

    GrassBench() {
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        if (device == nullptr || !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0))) {
            std::fprintf(stderr, "grass_bench: no graphics device\n");
            std::abort();
        }
        // Cells of 1 m; 1,100 blades a square metre fill every block's 1,024.
        vxgl::grass::S_SCENE_DESC desc;
        desc.extentX = float(kCells);
        desc.extentZ = float(kCells);
        desc.scale = 1.0f;
        desc.rows = kCells;
        desc.columns = kCells;
        desc.maxBlocks = kBlocks;
        desc.drawDistance = 5000.0f;
        desc.memoryBudget = -1;
        scene = vxgl::grass::CScene::create(device, &heap, desc, kBlades);
        if (scene == nullptr)
            std::abort();
        const uint8_t id = scene->addGrassType(2, 2);
        vxgl::grass::S_ELEMENT_PARAMETERS element;
        element.widthMin = 0.05f;
        element.widthRange = 0.05f;
        element.heightMin = 0.3f;
        element.heightRange = 0.3f;
        element.density = 1100.0f;
        scene->getGrassType(id)->addElement(element);
        std::vector<uint8_t> map(size_t(kCells) * kCells, id);
        scene->loadTypeMap(map.data());
        scene->setTrimToMaxBlocks(true);
        scene->setUprightNormals(true);
        for (int c = 0; c < kCameras; ++c) {
            const float x = 2000.0f + 1200.0f * float(c);
            // The eye moves along x from 2,000 to 10,400 in steps of 1,200 and looks straight down
            // from 1,500. Up is therefore the z axis: y would be parallel to the view direction
            // and give no usable orientation.
            cameras[c].setLookAt(Vector4(x, 1500.0f, 6400.0f, 1.0f), Vector3(x, 0.0f, 6400.0f), Vector3(0, 0, 1), 0.0f,
                                 1.5f, 10.0f, 20000.0f, 1.0f, 0.0f);
        }
    }
};

GrassBench& bench() {
    // Built on the first call and never deleted, so the setup runs once, ahead of the timed loop,
    // and no teardown of the device or scene runs at exit.
    static GrassBench* made = new GrassBench;
    return *made;
}

void BM_GrassSceneSweep(benchmark::State& state) {
    GrassBench& b = bench();
    uint64_t blades = 0;
    int camera = 0;
    for (auto _ : state) {
        b.scene->reset();
        b.scene->setCamera(b.cameras[camera]);
        b.scene->update(b.device);
        camera = (camera + 1) % kCameras;
        // Counts the blades really present, since the number of blocks can differ from camera to
        // camera; the counter below is thus an average over the passes.
        for (uint32_t n = 0; n < b.scene->getBlockCount(); ++n)
            blades += b.scene->getBlock(n)->getBladeCount();
    }
    state.counters["blades per pass"] = double(blades) / double(state.iterations());
    state.SetItemsProcessed(int64_t(blades));
}
BENCHMARK(BM_GrassSceneSweep)->Unit(benchmark::kMillisecond);

void BM_BareBladeLoop(benchmark::State& state) {
    // Room for one block only: each block overwrites the last, so the loop stays within 4,096
    // vertices.
    std::vector<vxgl::grass::S_GRASS_VERTEX> out(size_t(kBlades) * 4);
    uint64_t blades = 0;
    for (auto _ : state) {
        for (int32_t block = 0; block < kBlocks; ++block) {
            // Seeded from the block number with 32-bit wraparound, so every pass writes the same
            // vertices.
            uint32_t s = uint32_t(block) * 2654435761u;
            for (uint32_t i = 0; i < kBlades; ++i) {
                const float rx = vxgl::grass::drawGrassValue(s);
                const float rz = vxgl::grass::drawGrassValue(s);
                // Half the width at 100 units a metre, with the scene element's minimum and range:
                // a draw of 0 gives 2.5, a draw of 1 gives 5.
                const float hw = (vxgl::grass::drawGrassValue(s) * 0.05f + 0.05f) * 50.0f;
                const float h = (vxgl::grass::drawGrassValue(s) * 0.3f + 0.3f) * 100.0f;
                for (uint32_t c = 0; c < 4; ++c) {
                    vxgl::grass::S_GRASS_VERTEX& v = out[i * 4 + c];
                    v.root[0] = rx * 100.0f;
                    v.root[1] = 0.0f;
                    v.root[2] = rz * 100.0f;
                    v.fadeDistance = 5000.0f;
                    // Bit 0 of c picks the side and bit 1 the top, so corners 0 to 3 are bottom
                    // left, bottom right, top left and top right.
                    v.corner[0] = (c & 1) != 0 ? hw : -hw;
                    v.corner[1] = c >= 2 ? h : 0.0f;
                    v.corner[2] = 0.0f;
                    v.normal[0] = 0.0f;
                    v.normal[1] = 1.0f;
                    v.normal[2] = 0.0f;
                    v.tangent[0] = 0.0f;
                    v.tangent[1] = 1.0f;
                    v.tangent[2] = 0.0f;
                    v.uv[0] = (c & 1) != 0 ? 0.5f : 0.0f;
                    v.uv[1] = c >= 2 ? 0.0f : 0.5f;
                    std::memset(v.color, 0xFF, sizeof v.color);
                }
            }
            blades += kBlades;
            // Nothing reads the array, so without this the compiler could drop the writes, or
            // those of all blocks but the last.
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["blades per pass"] = double(blades) / double(state.iterations());
    state.SetItemsProcessed(int64_t(blades));
}
BENCHMARK(BM_BareBladeLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
