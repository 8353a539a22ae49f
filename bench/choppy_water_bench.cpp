// One choppy water frame (time step, row and column transforms of the five fields, finalise into
// the vertex grid) on the tile's own workers, against the same frame with FFTW's single-threaded
// 2D transforms in place of the tile's: the same time step and the same finalise loop around
// FFTW's transforms of the same five split arrays. Each tile benchmark also reports its time as a
// ratio to that peer, measured in the same run, and the core count the workers share.
#include <benchmark/benchmark.h>

#include "vxgl/system/System.h"
#include "vxgl/water/ChoppyWaterLod.h"
#include "vxgl/water/ChoppyWaterTile.h"

#include <fftw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kEngineBlockBytes = 64ull << 20;
constexpr float kPatchSize = 2000.0f;
constexpr float kCycleTime = 20.0f;
constexpr int kCalibrationFrames = 20;

vxgl::CDX11System* engineSystem() {
    static std::vector<unsigned char> block(kEngineBlockBytes);
    static vxgl::CDX11System* system = [] {
        const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
        return vxgl::createSystem(block.data(), block.size(), &desc);
    }();
    return system;
}

// A tile with waves, its first frame collected; the caller releases it.
struct Tile {
    vxgl::CDX11ChoppyWaterTile* tile = nullptr;
    std::vector<uint32_t> indices;

    Tile(uint32_t resolution, uint32_t workers) {
        const uint64_t count = vxgl::CountAllLodStripIndices(resolution, resolution, 1, 0, false);
        indices.resize(size_t(count));
        vxgl::S_PD_OCEAN_INIT_PARAMS params;
        params.workerCount = workers;
        params.fixedSeed = true;
        params.seed = 2024;
        tile = vxgl::CreateChoppyWaterTile(nullptr, indices.data(), resolution, resolution, kPatchSize, kPatchSize,
                                           kCycleTime, 1, 0, uint32_t(count), params);
        if (tile == nullptr)
            return;
        tile->AcquireFinishedGrid();
        tile->SetWind(Vector4(600.0f, 0.0f, 300.0f, 0.0f));
        tile->SetWaveAmplitude(60.0f);
        tile->SetChoppyFactor(1.0f);
        // Two frames so both buffers hold the spectrum; later frames skip the h0 phase as the
        // game's do.
        for (int i = 0; i < 2; ++i) {
            tile->BeginFrame(0.1f * float(i));
            tile->AcquireFinishedGrid();
        }
    }
    ~Tile() {
        if (tile != nullptr)
            tile->release();
    }
};

// The peer's frame: the tile's time step, FFTW's transforms of the five fields in place, the tile's
// finalise. FFTW's forward split transform has the tile's sign and no scaling.
struct FftwFrame {
    vxgl::CDX11ChoppyWaterTile* tile;
    std::vector<fftwf_plan> plans;
    std::vector<vxgl::ChoppyWaterVertex> grid;

    explicit FftwFrame(vxgl::CDX11ChoppyWaterTile* t) : tile(t), grid(t->GetGridVertexCount()) {
        const int n = int(t->GetResolutionX());
        // Rows of n floats: the outer dimension strides by a row, the inner by one float.
        fftwf_iodim dims[2] = {{n, n, n}, {n, 1, 1}};
        for (uint32_t field = 0; field < vxgl::CHOPPY_FIELD_COUNT; ++field) {
            float* re = t->GetFieldArray(2 * field);
            float* im = t->GetFieldArray(2 * field + 1);
            plans.push_back(fftwf_plan_guru_split_dft(2, dims, 0, nullptr, re, im, re, im, FFTW_ESTIMATE));
        }
    }
    ~FftwFrame() {
        for (fftwf_plan plan : plans)
            fftwf_destroy_plan(plan);
    }
    void run() {
        const uint32_t rows = tile->GetResolutionZ();
        tile->ComputeTimeStepRows(0, rows);
        for (fftwf_plan plan : plans)
            fftwf_execute(plan);
        float bounds[7] = {-1e30f, -1e30f, -1e30f, 0.0f, 1e30f, 1e30f, 1e30f};
        tile->FinaliseRows(0, rows, grid.data(), bounds);
        tile->WriteBorderRows(grid.data(), bounds);
        benchmark::DoNotOptimize(bounds);
    }
};

double secondsPerFrame(auto&& frame) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalibrationFrames; ++i)
        frame();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCalibrationFrames;
}

// The peer's time per frame at a resolution, measured once per process.
double peerSecondsPerFrame(uint32_t resolution) {
    static std::vector<std::pair<uint32_t, double>> measured;
    for (const auto& [r, seconds] : measured)
        if (r == resolution)
            return seconds;
    Tile tile(resolution, 1);
    if (tile.tile == nullptr)
        return 0.0;
    FftwFrame peer(tile.tile);
    peer.run();
    const double seconds = secondsPerFrame([&] { peer.run(); });
    measured.emplace_back(resolution, seconds);
    return seconds;
}

void BM_ChoppyTileFrame(benchmark::State& state) {
    if (engineSystem() == nullptr) {
        state.SkipWithError("no engine system");
        return;
    }
    const uint32_t resolution = uint32_t(state.range(0));
    const uint32_t workers = uint32_t(state.range(1));
    const double peer = peerSecondsPerFrame(resolution);
    Tile tile(resolution, workers);
    if (tile.tile == nullptr) {
        state.SkipWithError("no tile");
        return;
    }
    float time = 0.0f;
    auto frame = [&] {
        time = std::fmod(time + 1.0f / 60.0f, kCycleTime);
        tile.tile->BeginFrame(time);
        benchmark::DoNotOptimize(tile.tile->AcquireFinishedGrid());
    };
    for (auto _ : state)
        frame();
    const double own = secondsPerFrame(frame);
    state.counters["vs_fftw"] = peer > 0.0 ? own / peer : 0.0;
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.SetItemsProcessed(int64_t(state.iterations()) * resolution * resolution);
}

void BM_FftwPeerFrame(benchmark::State& state) {
    if (engineSystem() == nullptr) {
        state.SkipWithError("no engine system");
        return;
    }
    const uint32_t resolution = uint32_t(state.range(0));
    Tile tile(resolution, 1);
    if (tile.tile == nullptr) {
        state.SkipWithError("no tile");
        return;
    }
    FftwFrame peer(tile.tile);
    for (auto _ : state)
        peer.run();
    state.counters["cores"] = double(std::thread::hardware_concurrency());
    state.SetItemsProcessed(int64_t(state.iterations()) * resolution * resolution);
}

} // namespace

BENCHMARK(BM_ChoppyTileFrame)
    ->ArgNames({"resolution", "workers"})
    ->ArgsProduct({{64, 256}, {1, 2, 4, 8}})
    ->UseRealTime();
BENCHMARK(BM_FftwPeerFrame)->ArgNames({"resolution"})->Arg(64)->Arg(256)->UseRealTime();

BENCHMARK_MAIN();
