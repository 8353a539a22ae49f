// One frame of the field's character core: 100 NPCs and 30 enemies stepped by the core's jobs on
// the field world's job manager with 7 workers, against the same frame on a manager with 1
// worker. Each character's update does a fixed amount of arithmetic, about what a brain and a
// collision step cost, so the ratio shows how well the atomic cursors share the lists.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>

#include "BenchFrameworkSupport.h"
#include "ambrix/task/JobManager.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataEnemy.h"
#include "field/world/FMElementCore.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"

namespace {

constexpr uint64_t kEngineBlockBytes = 16ull << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {1 << 20, 1 << 20, 32 << 20, 1 << 16, 1 << 16, 1 << 16};
constexpr int kNpcs = 100;
constexpr int kEnemies = 30;
constexpr int kWorkPerUpdate = 4000;

class BenchCharacter : public FMICharacter {
public:
    explicit BenchCharacter(int32_t id) : FMICharacter(0, id) {}
    bool update(float dt, bool*) override {
        float x = dt;
        for (int i = 0; i < kWorkPerUpdate; ++i)
            x = std::sqrt(x * x + 1.0f) * 0.5f;
        m_sink = x;
        return true;
    }
    bool postUpdate(float dt) override { return update(dt, nullptr); }

private:
    volatile float m_sink = 0.0f;
};

void runCoreFrame(benchmark::State& state, int32_t workers) {
    if (!benchsupport::frameworkReady(kEngineBlockBytes, kHeapSizes)) {
        state.SkipWithError("no framework heaps");
        return;
    }
    FMCharacterCore::Factory factory;
    factory.npc = [](int32_t id, int32_t, int32_t, const FMDataNpcOutput*, bool) { return new BenchCharacter(id); };
    factory.enemy = [](int32_t id, const FMEnemyPlacement*, int32_t) { return new BenchCharacter(id); };
    FMCharacterCore::setFactory(factory);
    {
        ambrix::JobManager jobs(workers, 128 * 1024, "CoreBench");
        FMWorld world(&jobs);
        FMElementCore elements;
        elements.setup();
        FMCharacterCore& core = *elements.getCharacterCore();
        for (int i = 0; i < kNpcs; ++i)
            core.createNpc(1 + i, 0, 0, 0, nullptr, Vector3(), true);
        FMEnemyPlacement row;
        for (int i = 0; i < kEnemies; ++i) {
            row.placementId = i;
            core.createEnemy(200 + i, 0, &row, 0);
        }
        for (auto _ : state)
            jobs.execute(1.0f / 60.0f);
        state.counters["cores"] = double(std::thread::hardware_concurrency());
        elements.teardown();
    }
    FMCharacterCore::setFactory(FMCharacterCore::defaultFactory());
}

void BM_CoreFrameSevenWorkers(benchmark::State& state) { runCoreFrame(state, FMWorld::kWorkerCount); }
void BM_CoreFrameOneWorker(benchmark::State& state) { runCoreFrame(state, 1); }

BENCHMARK(BM_CoreFrameSevenWorkers)->UseRealTime();
BENCHMARK(BM_CoreFrameOneWorker)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
