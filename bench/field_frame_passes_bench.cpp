// The device time of each pass of one field frame and of one battle frame at 1280x720 on the
// Vulkan executor, restricted to two cores: the real executable plays a demo set it writes
// (seeded, every frame rasterized) and prints, with the information overlay asked for, the pass
// times the device read back for one of its last frames. The field's run walks onto map 0; the
// battle's walks into the demo enemy behind the entry point and ends once the battle that contact
// starts shows its stage, the party, the monsters and the first command menu. Each pass is a
// counter in milliseconds; the iteration time is their sum, also given as the counter "frame".
// The process and the rasterizer's threads are pinned to the first two cores this process may use
// (LP_NUM_THREADS=2 for the software rasterizer).
#include <benchmark/benchmark.h>

#include "BenchRunProgram.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>


namespace {

namespace fs = std::filesystem;
using benchsupport::runProgram;

// Pins this process (and so the game it starts) to the first two cores it may run on; false when
// it has fewer.
bool pinToTwoCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return false;
    cpu_set_t two;
    CPU_ZERO(&two);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    return taken == 2 && sched_setaffinity(0, sizeof two, &two) == 0;
}

// The passes of the run's "nerith: pass times: NAME T ms, ..." line, in its order; a pass the
// device had no result for is left out.
std::vector<std::pair<std::string, double>> passTimesOfRun(const fs::path& output) {
    std::vector<std::pair<std::string, double>> passes;
    std::ifstream file(output);
    std::string line;
    const std::string prefix = "nerith: pass times: ";
    while (std::getline(file, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        size_t at = prefix.size();
        while (at < line.size()) {
            size_t end = line.find(", ", at);
            if (end == std::string::npos)
                end = line.size();
            const std::string part = line.substr(at, end - at);
            char name[64] = {};
            double ms = 0.0;
            if (std::sscanf(part.c_str(), "%63s %lf ms", name, &ms) == 2)
                passes.emplace_back(name, ms);
            at = end + 2;
        }
    }
    return passes;
}

// Whether the run's summary holds a line with this text.
bool runPrinted(const fs::path& output, const std::string& text) {
    std::ifstream file(output);
    std::string line;
    while (std::getline(file, line))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// What one benchmark plays: the input script, the frames it runs, and what tells that its last
// frames were the scene to be measured.
struct PassRun {
    const char* script;
    const char* frames;
    bool (*endedInScene)(const fs::path& output);
};

// The walk meets no enemy, so every frame after the opening event is the field's.
bool endedOnTheField(const fs::path& output) {
    return runPrinted(output, "nerith: per frame (field, ") && !runPrinted(output, "nerith: per frame (battle, ");
}

// The battle's frames are counted in the summary; a battle that has ended prints how it came back
// to the field.
bool endedInTheBattle(const fs::path& output) {
    return runPrinted(output, "nerith: per frame (battle, ") && !runPrinted(output, "nerith: battle from the field:");
}

void runPassTimes(benchmark::State& state, const PassRun& run) {
    if (!pinToTwoCores()) {
        state.SkipWithError("two cores could not be taken");
        return;
    }
    const fs::path work = fs::temp_directory_path() / ("nerith-field-passes-bench-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "lock");
    const fs::path data = work / "demodata";
    const fs::path output = work / "stdout";
    if (runProgram(NERITH_DEMODATA_PROGRAM, {data.string()}, {}, work, output) != 0) {
        state.SkipWithError("the demo data set could not be written");
        fs::remove_all(work);
        return;
    }
    std::vector<std::pair<std::string, double>> passes;
    double frame = 0.0;
    for (auto _ : state) {
        fs::remove_all(work / "documents");
        fs::create_directories(work / "documents");
        const int status = runProgram(
            NERITH_GAME_PROGRAM, {},
            {"NERITH_DOCUMENTS_DIR=" + (work / "documents").string(), "NERITH_LOCK_DIR=" + (work / "lock").string(),
             "NERITH_SEED=7", "NERITH_FPS=0", std::string("NERITH_FRAMES=") + run.frames, "NERITH_GPU=vulkan", "NERITH_GPU_INFO=2",
             "NERITH_DEBUG_OUTPUT=off", "NERITH_AUDIO=off", "LP_NUM_THREADS=2",
             std::string("NERITH_INPUT_SCRIPT=") + run.script},
            data, output);
        passes = passTimesOfRun(output);
        if (status < 0 || passes.empty()) {
            state.SkipWithError("the run printed no pass times (no Vulkan device, or it never reached its scene)");
            break;
        }
        if (!run.endedInScene(output)) {
            state.SkipWithError("the run's last frames were not the scene to be measured");
            passes.clear();
            break;
        }
        double total = 0.0;
        for (const auto& [name, ms] : passes)
            total += ms;
        state.SetIterationTime(total / 1000.0);
        frame = total;
    }
    for (const auto& [name, ms] : passes)
        state.counters[name] = ms;
    // The frame's passes together, as a counter beside the passes' own.
    if (!passes.empty())
        state.counters["frame"] = frame;
    fs::remove_all(work);
}
// 700 frames: about 160 of them on the field after the opening event.
void BM_FieldFramePassTimes(benchmark::State& state) {
    runPassTimes(state, PassRun{NERITH_WALK_SCRIPT, "700", endedOnTheField});
}
BENCHMARK(BM_FieldFramePassTimes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// With seed 7 the walk meets the enemy and the battle starts at about frame 1,050; its opening
// shows a black screen until about frame 1,170, and the run ends at frame 1,200, while the party's
// first command menu and skill list are up over the stage.
void BM_BattleFramePassTimes(benchmark::State& state) {
    runPassTimes(state, PassRun{NERITH_BATTLE_SCRIPT, "1200", endedInTheBattle});
}
BENCHMARK(BM_BattleFramePassTimes)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
