// The device time of each pass of the field's frames and of the battle's at 1280x720 on the
// Vulkan executor, restricted to two cores: the real executable plays a demo set it writes
// (seeded, every frame rasterized) and prints, with the information overlay asked for, the pass
// times the device read back for each of its last frames of one scene, and their medians. The
// field's run walks onto map 0; the battle's walks into the demo enemy behind the entry point and
// ends once the battle that contact starts shows its stage, the party, the monsters and the first
// command menu. The field's figures are over its frames of free movement (the opening event's
// frames, about 260 of them before frame 799, start no record of their own), which the walk
// script fills with the player walking ahead from about frame 830; the run ends at frame 930,
// while the player still walks, so about 125 frames are kept. Each pass is a counter in milliseconds, its median over those frames; "frame" is
// the frame's median (the median of each frame's sum of passes, which the passes' medians need
// not add up to) and the iteration time, "frame_lowest", "frame_q1", "frame_q3" and
// "frame_highest" its spread, "frames" how many frames the figures are over, and "last_frame" the
// sum of the passes of the last frame that had any (one frame: a single sample).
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

// The passes of the run's line that starts with prefix ("NAME T ms, ..."), in its order; a pass
// the device had no result for is left out.
std::vector<std::pair<std::string, double>> passesOfLine(const fs::path& output, const std::string& prefix) {
    std::vector<std::pair<std::string, double>> passes;
    std::ifstream file(output);
    std::string line;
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

// The frames the medians are over and the frame's median and spread, from the run's
// "nerith: pass frames: SCENE, N read back, K kept, ...; the frame's median M ms, lowest L,
// quartiles Q1 and Q3, highest H" line; false without one.
struct FrameSpread {
    double kept = 0.0, median = 0.0, lowest = 0.0, q1 = 0.0, q3 = 0.0, highest = 0.0;
};
bool frameSpreadOfRun(const fs::path& output, FrameSpread& spread) {
    std::ifstream file(output);
    std::string line;
    const std::string prefix = "nerith: pass frames: ";
    while (std::getline(file, line)) {
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        const size_t read = line.find(" read back, ");
        const size_t figures = line.find("; the frame's median ");
        if (read == std::string::npos || figures == std::string::npos)
            return false;
        unsigned kept = 0;
        if (std::sscanf(line.c_str() + read, " read back, %u kept", &kept) != 1 ||
            std::sscanf(line.c_str() + figures, "; the frame's median %lf ms, lowest %lf, quartiles %lf and %lf, highest %lf",
                        &spread.median, &spread.lowest, &spread.q1, &spread.q3, &spread.highest) != 5)
            return false;
        spread.kept = kept;
        return kept != 0;
    }
    return false;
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

// The walk meets no enemy and starts no event, so every frame after the opening event is the
// field's in free movement; the medians are over map 0's frames.
bool endedOnTheField(const fs::path& output) {
    return runPrinted(output, "nerith: per frame (field, ") && !runPrinted(output, "nerith: per frame (battle, ") &&
           runPrinted(output, "nerith: pass frames: field (map 0), ");
}

// The battle's frames are counted in the summary; a battle that has ended prints how it came back
// to the field. The medians are over the frames its stage was drawn in.
bool endedInTheBattle(const fs::path& output) {
    return runPrinted(output, "nerith: per frame (battle, ") && !runPrinted(output, "nerith: battle from the field:") &&
           runPrinted(output, "nerith: pass frames: battle, ");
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
    std::vector<std::pair<std::string, double>> medians;
    FrameSpread spread;
    double lastFrame = 0.0;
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
        const auto last = passesOfLine(output, "nerith: pass times: ");
        medians = passesOfLine(output, "nerith: pass medians: ");
        if (status < 0 || last.empty() || medians.empty() || !frameSpreadOfRun(output, spread)) {
            state.SkipWithError("the run printed no pass times (no Vulkan device, or it never reached its scene)");
            medians.clear();
            break;
        }
        if (!run.endedInScene(output)) {
            state.SkipWithError("the run's last frames were not the scene to be measured");
            medians.clear();
            break;
        }
        lastFrame = 0.0;
        for (const auto& [name, ms] : last)
            lastFrame += ms;
        state.SetIterationTime(spread.median / 1000.0);
    }
    for (const auto& [name, ms] : medians)
        state.counters[name] = ms;
    if (!medians.empty()) {
        state.counters["frame"] = spread.median;
        state.counters["frame_lowest"] = spread.lowest;
        state.counters["frame_q1"] = spread.q1;
        state.counters["frame_q3"] = spread.q3;
        state.counters["frame_highest"] = spread.highest;
        state.counters["frames"] = spread.kept;
        state.counters["last_frame"] = lastFrame;
    }
    fs::remove_all(work);
}
// 930 frames: the field shows from frame 539, its opening event runs to frame 799, and the
// player walks from about frame 830 to the end.
void BM_FieldFramePassTimes(benchmark::State& state) {
    runPassTimes(state, PassRun{NERITH_WALK_SCRIPT, "930", endedOnTheField});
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
