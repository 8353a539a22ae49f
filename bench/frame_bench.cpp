// Overhead of one empty frame of the framework (timing, every service hook, the application's
// slots, the frame and render locks, a recorded frame and its present) against its peer, a frame loop
// that only takes and releases one std::mutex per frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <mutex>

#include "ambrix/core/Framework.h"
#include "ambrix/core/Subsystems.h"
#include "platform/display/GpuDisplay.h"

namespace {

constexpr ambrix::FrameworkHeapSizes kBenchHeapSizes = {1 << 20, 1 << 20, 1 << 20, 1 << 19, 1 << 19, 1 << 19};
constexpr uint64_t kBenchEngineBlockBytes = 8 << 20;

void BM_FrameworkEmptyFrame(benchmark::State& state) {
    // Presents do not wait for the refresh: the frame's own cost is measured.
    platform::gpu::displayControls().noPacing = true;
    ambrix::AXFramework framework;
    framework.setMemorySizes(kBenchEngineBlockBytes, kBenchHeapSizes);
    const std::string settings = (std::filesystem::temp_directory_path() / "nerith-frame-bench.ini").string();
    framework.getProfile().setPath(settings.c_str());
    if (framework.initializeFramework() != 0) {
        state.SkipWithError("the framework could not be initialised");
        framework.finalizeFramework();
        return;
    }
    for (auto _ : state)
        framework.doFrame();
    state.counters["frames"] = framework.getFrameCount();
    framework.finalizeFramework();
    std::filesystem::remove(settings);
}
BENCHMARK(BM_FrameworkEmptyFrame);

void BM_PeerMutexPerFrame(benchmark::State& state) {
    std::mutex lock;
    int64_t frames = 0;
    for (auto _ : state) {
        std::lock_guard guard(lock);
        benchmark::DoNotOptimize(++frames);
    }
}
BENCHMARK(BM_PeerMutexPerFrame);

} // namespace

BENCHMARK_MAIN();
