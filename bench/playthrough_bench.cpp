// What the game's own work costs per frame: the headless playthrough of the demo set
// (data/scenario/playthrough.txt, seeded, presents not waiting for the refresh), run as the real
// executable from start to its end after Continue, against its peer, the framework's bare frame
// loop with a game-mode manager whose stack is empty (animate, update and render passes over no
// mode). Both report the time of one frame; the playthrough's includes its process start and the
// loading behind the logos, spread over its ~1,900 frames.
#include <benchmark/benchmark.h>

#include "BenchRunProgram.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ambrix/core/Framework.h"
#include "core/gamemode/GameModeManager.h"
#include "platform/display/GpuDisplay.h"


namespace {

namespace fs = std::filesystem;
using benchsupport::runProgram;

constexpr ambrix::FrameworkHeapSizes kPlaythroughBenchHeaps = {1 << 20, 1 << 20, 1 << 20, 1 << 19, 1 << 19, 1 << 19};
constexpr uint64_t kPlaythroughBenchEngineBytes = 8 << 20;

// The frame count of the run's "nerith: N frames" line; 0 without one.
long framesOfRun(const fs::path& output) {
    std::ifstream file(output);
    std::string line;
    long frames = 0;
    while (std::getline(file, line)) {
        char extra = 0;
        if (std::sscanf(line.c_str(), "nerith: %ld frames%c", &frames, &extra) == 1)
            return frames;
    }
    return 0;
}

void BM_PlaythroughScenario(benchmark::State& state) {
    const fs::path work = fs::temp_directory_path() / ("nerith-playthrough-bench-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "documents");
    fs::create_directories(work / "lock");
    const fs::path data = work / "demodata";
    const fs::path output = work / "stdout";
    if (runProgram(NERITH_DEMODATA_PROGRAM, {data.string()}, {}, work, output) != 0) {
        state.SkipWithError("the demo data set could not be written");
        fs::remove_all(work);
        return;
    }
    long frames = 0;
    for (auto _ : state) {
        fs::remove_all(work / "documents");
        fs::create_directories(work / "documents");
        const auto start = std::chrono::steady_clock::now();
        const int status = runProgram(NERITH_GAME_PROGRAM, {},
                                      {"NERITH_DOCUMENTS_DIR=" + (work / "documents").string(),
                                       "NERITH_LOCK_DIR=" + (work / "lock").string(), "NERITH_SEED=7",
                                       "NERITH_FPS=0", "NERITH_FRAMES=0", "NERITH_DEBUG_OUTPUT=off",
                                       "NERITH_AUDIO=off", std::string("NERITH_INPUT_SCRIPT=") + NERITH_SCENARIO_FILE},
                                      data, output);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        frames = framesOfRun(output);
        // Exit status 1 only says a milestone was missed; the frames still ran.
        if ((status != 0 && status != 1) || frames <= 0) {
            state.SkipWithError("the playthrough did not run to its end");
            break;
        }
        state.SetIterationTime(seconds / double(frames));
    }
    state.counters["frames"] = double(frames);
    fs::remove_all(work);
}
BENCHMARK(BM_PlaythroughScenario)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

void BM_PeerEmptyModeStack(benchmark::State& state) {
    platform::gpu::displayControls().noPacing = true;
    ambrix::AXFramework framework;
    framework.setMemorySizes(kPlaythroughBenchEngineBytes, kPlaythroughBenchHeaps);
    const std::string settings = (fs::temp_directory_path() / "nerith-playthrough-peer.ini").string();
    framework.getProfile().setPath(settings.c_str());
    if (framework.initializeFramework() != 0) {
        state.SkipWithError("the framework could not be initialised");
        framework.finalizeFramework();
        return;
    }
    {
        GameModeManager modes;
        for (auto _ : state) {
            framework.doFrame();
            modes.animate(1.0f / 60.0f);
            modes.update(1.0f / 60.0f);
            modes.render();
        }
    }
    framework.finalizeFramework();
    fs::remove(settings);
}
BENCHMARK(BM_PeerEmptyModeStack)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
