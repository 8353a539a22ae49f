// One frame of the field world with all its jobs: the world loads map 0 and its character core
// holds 100 NPCs and 30 enemies; a frame runs every section of the world's job manager (physics,
// characters, camera, stage wake-ups and updates, path trackers, contrast) on 7 workers, against
// the same frame on a manager with 1 worker. Each character's update does a fixed amount of
// arithmetic, about what a brain and a collision step cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <thread>

#include "BenchFrameworkSupport.h"
#include "ambrix/task/JobManager.h"
#include "field/brain/FMBrainFactory.h"
#include "field/character/FMICharacter.h"
#include "field/mode/FMFieldWorldHosts.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataEnemy.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"

namespace {

constexpr uint64_t kWorldEngineBlockBytes = 16ull << 20;
constexpr ambrix::FrameworkHeapSizes kWorldHeapSizes = {1 << 20, 1 << 20, 48 << 20, 1 << 16, 1 << 16, 1 << 16};
constexpr int kWorldNpcs = 100;
constexpr int kWorldEnemies = 30;
constexpr int kWorldWorkPerUpdate = 4000;

int32_t g_benchWorkers = FMWorld::kWorkerCount;

ambrix::IJobManager* makeBenchJobs() {
    return ambrix::createJobManager(2, g_benchWorkers, FMWorld::kWorkerStackBytes, FMWorld::kJobNamePrefix);
}
void destroyBenchJobs(ambrix::IJobManager* jobs) { ambrix::destroyJobManager(jobs); }

class WorldBenchCharacter : public FMICharacter {
public:
    explicit WorldBenchCharacter(int32_t id) : FMICharacter(0, id) {}
    bool update(float dt, bool*) override {
        float x = dt;
        for (int i = 0; i < kWorldWorkPerUpdate; ++i)
            x = std::sqrt(x * x + 1.0f) * 0.5f;
        m_sink = x;
        return true;
    }
    bool postUpdate(float dt) override { return update(dt, nullptr); }

private:
    volatile float m_sink = 0.0f;
};

void runWorldFrame(benchmark::State& state, int32_t workers) {
    if (!benchsupport::frameworkReady(kWorldEngineBlockBytes, kWorldHeapSizes)) {
        state.SkipWithError("no framework heaps");
        return;
    }
    FMCharacterCore::Factory factory;
    factory.npc = [](int32_t id, int32_t, int32_t, const FMDataNpcOutput*, bool) { return new WorldBenchCharacter(id); };
    factory.enemy = [](int32_t id, const FMEnemyPlacement*, int32_t) { return new WorldBenchCharacter(id); };
    FMCharacterCore::setFactory(factory);
    g_benchWorkers = workers;
    // The field's characters get the field's brains, as under the field mode.
    FMICharacter::setBrainFactory(&makeFieldBrain);
    FMWorld::setJobManagerSource(&makeBenchJobs, &destroyBenchJobs);
    {
        FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
        world.initialize();
        FMMapEntry entry;
        entry.mapNo = 0;
        world.loadMap(entry, false);
        FMCharacterCore& core = *FMGlobal::getCharacterCore();
        for (int i = 0; i < kWorldNpcs; ++i)
            core.createNpc(1 + i, 0, 0, 0, nullptr, Vector3(), true);
        FMEnemyPlacement row;
        for (int i = 0; i < kWorldEnemies; ++i) {
            row.placementId = i;
            core.createEnemy(200 + i, 0, &row, 0);
        }
        for (auto _ : state)
            world.animate(1.0f / 60.0f);
        state.counters["cores"] = double(std::thread::hardware_concurrency());
    }
    FMWorld::setJobManagerSource(nullptr, nullptr);
    FMCharacterCore::setFactory(FMCharacterCore::defaultFactory());
    FMICharacter::setBrainFactory(nullptr);
}

void BM_WorldFrameSevenWorkers(benchmark::State& state) { runWorldFrame(state, FMWorld::kWorkerCount); }
void BM_WorldFrameOneWorker(benchmark::State& state) { runWorldFrame(state, 1); }

BENCHMARK(BM_WorldFrameSevenWorkers)->UseRealTime();
BENCHMARK(BM_WorldFrameOneWorker)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
