// One river frame at the framework's settings (64 x 64 grid, tiles of 10,000, three levels, ring
// of three, eight wave workers): update and draw recording of three rivers of 60 points each,
// against its named peer, the wave tile's frame alone (start a frame on the same workers and
// collect it). Ratio to read: river frame / tile frame, measured in the same run; what lies above
// 1 is the grid copy, the blending, the culling, the segment records and the recorded draws.
#include <benchmark/benchmark.h>

#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/system/System.h"
#include "vxgl/water/River.h"

#include "platform/display/GpuDisplay.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint64_t kRiverBenchEngineBytes = 64ull << 20;
constexpr uint32_t kRiverBenchRivers = 3;
constexpr uint32_t kRiverBenchPoints = 60;
constexpr int kRiverBenchCalibration = 20;
constexpr float kRiverBenchFrame = 1.0f / 60.0f;

class RiverBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

// A shader that only runs the river's passes; the river records its own buffers and draws.
class RiverBenchShader final : public vxgl::CShader {
public:
    bool begin() override { return true; }
    uint32_t getPassCount() override { return 1; }
    bool setPass(int32_t) override { return true; }
    void clearPass() override {}
    void apply() override {}
    void end() override {}
    void destroySelf() override {}
};

struct RiverBenchScene {
    std::vector<unsigned char> block = std::vector<unsigned char>(kRiverBenchEngineBytes);
    RiverBenchHeap heap;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::CRiver* river = nullptr;
    RiverBenchShader shader;
    vxgl::CCamera camera;

    RiverBenchScene() {
        const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
        if (vxgl::createSystem(block.data(), block.size(), &desc) == nullptr)
            fail("no engine system");
        platform::gpu::displayControls().noPacing = true;
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        if (device == nullptr || !device->createDevice(vxgl::S_DISPLAY_MODE(64, 64, 2, 1, 5, 0, 8, 0, 64, 64, false, 0)))
            fail("no graphics device");
        if (!shader.setup(device, &heap, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr, nullptr))
            fail("no shader");
        // Three meandering rivers side by side, 60 points 400 apart, 150 to 250 wide.
        std::vector<vxgl::S_FLOAT_VECTOR4> points;
        for (uint32_t r = 0; r < kRiverBenchRivers; ++r)
            for (uint32_t k = 0; k < kRiverBenchPoints; ++k)
                points.emplace_back(float(r) * 3000.0f + 300.0f * std::sin(float(k) * 0.4f), 5.0f * float(k % 7),
                                    float(k) * 400.0f, 150.0f + 100.0f * float(k % 3) * 0.5f);
        const uint32_t counts[kRiverBenchRivers] = {kRiverBenchPoints, kRiverBenchPoints, kRiverBenchPoints};
        vxgl::S_PD_OCEAN_INIT_PARAMS params;
        params.priority = 3;
        params.workerCount = 8;
        params.fixedSeed = true;
        params.seed = 2024;
        river = vxgl::CRiver::CreateRiver(device, &heap, 64, 64, 10000.0f, 10000.0f, 100.0f, 3, 20000.0f, 3, params,
                                          points.data(), uint32_t(points.size()), counts, kRiverBenchRivers);
        if (river == nullptr)
            fail("no river");
        river->EnableVertexUV(true);
        river->setLayer1FollowsWind(true);
        river->setScrollingTexture(true);
        river->setWaveParameters(Vector4(600.0f, 0.0f, 300.0f, 0.0f), 60.0f, 1.0f, 0.0f, 980.0f, true);
        river->setWaveParameters(Vector4(300.0f, 0.0f, 600.0f, 0.0f), 80.0f, 0.8f, 0.0f, 980.0f, false);
        camera.setLookAt(Vector4(3000.0f, 800.0f, -2000.0f, 1.0f), Vector3(3000.0f, 0.0f, 8000.0f),
                         Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.0f, 1.0f, 40000.0f, 16.0f / 9.0f, 0.0f);
    }
    ~RiverBenchScene() {
        if (river != nullptr)
            river->release();
    }
    [[noreturn]] static void fail(const char* what) {
        std::fprintf(stderr, "river_bench: %s\n", what);
        std::abort();
    }
    void riverFrame() {
        device->resetDisplayList();
        river->Update(kRiverBenchFrame);
        river->Draw(&shader, camera);
    }
    // The peer: the tile's own frame on the same workers, started and collected.
    void tileFrame(float& time) {
        vxgl::CDX11ChoppyWaterTile* tile = river->getWaveTile();
        tile->AcquireFinishedGrid();
        time = std::fmod(time + kRiverBenchFrame, 100.0f);
        tile->BeginFrame(time);
    }
};

RiverBenchScene& riverBenchScene() {
    static RiverBenchScene scene;
    return scene;
}

double riverBenchSecondsPerFrame(auto&& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRiverBenchCalibration; ++i)
        frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRiverBenchCalibration;
}

void BM_RiverUpdateAndDraw(benchmark::State& state) {
    RiverBenchScene& scene = riverBenchScene();
    float time = 0.0f;
    const double peer = riverBenchSecondsPerFrame([&] { scene.tileFrame(time); });
    for (auto _ : state)
        scene.riverFrame();
    const double own = riverBenchSecondsPerFrame([&] { scene.riverFrame(); });
    state.counters["vs_tile_frame"] = peer > 0.0 ? own / peer : 0.0;
    state.SetItemsProcessed(int64_t(state.iterations()) * kRiverBenchRivers * (kRiverBenchPoints - 1));
}
BENCHMARK(BM_RiverUpdateAndDraw)->Unit(benchmark::kMicrosecond);

void BM_RiverTileFrameAlone(benchmark::State& state) {
    RiverBenchScene& scene = riverBenchScene();
    float time = 0.0f;
    for (auto _ : state)
        scene.tileFrame(time);
}
BENCHMARK(BM_RiverTileFrameAlone)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
