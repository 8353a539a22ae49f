// One frame of the field world with 5,000 placed objects in the camera-occlusion list and spread
// over the four distance lists: the fade jobs claim objects from each list's counter on the
// world's 7 workers, against the same frame on a manager with 1 worker.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "BenchFrameworkSupport.h"
#include "ambrix/field/AXFieldObject.h"
#include "ambrix/task/JobManager.h"
#include "field/brain/FMBrainFactory.h"
#include "field/character/FMICharacter.h"
#include "field/mode/FMFieldWorldHosts.h"
#include "field/world/FMStage.h"
#include "field/world/FMWorld.h"
#include "field/fade/FMStageFades.h"

namespace {

constexpr uint64_t kFadeEngineBlockBytes = 16ull << 20;
constexpr ambrix::FrameworkHeapSizes kFadeHeapSizes = {1 << 20, 1 << 20, 256 << 20, 1 << 16, 1 << 16, 1 << 16};
constexpr int kFadeObjects = 5000;

int32_t g_fadeBenchWorkers = FMWorld::kWorkerCount;

ambrix::IJobManager* makeFadeBenchJobs() {
    return ambrix::createJobManager(2, g_fadeBenchWorkers, FMWorld::kWorkerStackBytes, FMWorld::kJobNamePrefix);
}
void destroyFadeBenchJobs(ambrix::IJobManager* jobs) { ambrix::destroyJobManager(jobs); }

void runFadeFrame(benchmark::State& state, int32_t workers) {
    if (!benchsupport::frameworkReady(kFadeEngineBlockBytes, kFadeHeapSizes)) {
        state.SkipWithError("no framework heaps");
        return;
    }
    g_fadeBenchWorkers = workers;
    // The field's characters get the field's brains, as under the field mode.
    FMICharacter::setBrainFactory(&makeFieldBrain);
    FMWorld::setJobManagerSource(&makeFadeBenchJobs, &destroyFadeBenchJobs);
    {
        FMWorld world(FMWorld::Build::Full, &makeFieldWorldHosts);
        world.initialize();
        FMMapEntry entry;
        entry.mapNo = 0;
        world.loadMap(entry, false);
        std::vector<std::unique_ptr<ambrix::AXFieldObject>> objects;
        FMStageFades& fades = world.getStage()->getFades();
        for (int i = 0; i < kFadeObjects; ++i) {
            objects.push_back(std::make_unique<ambrix::AXFieldObject>());
            ambrix::AXFieldObject& object = *objects.back();
            // A 100 x 50 grid of objects 1 m apart along x and 2 m along z, each in a 2 m box.
            const float x = float(i % 100) * 100.0f - 5000.0f;
            const float z = float(i / 100) * 200.0f - 5000.0f;
            object.getLayers()[0].translation = Vector3(x, 0.0f, z);
            object.m_bounds.centre = Vector4(x, 0.0f, z, 1.0f);
            for (int k = 0; k < 3; ++k)
                object.m_bounds.axes[k][k] = 1.0f;
            object.m_bounds.halfExtents = Vector4(100.0f, 100.0f, 100.0f, 0.0f);
            object.computeFadeBounds();
            fades.addObject(&object, true, i % 4);
        }
        for (auto _ : state)
            world.animate(1.0f / 60.0f);
        fades.clear();
        state.counters["cores"] = double(std::thread::hardware_concurrency());
    }
    FMWorld::setJobManagerSource(nullptr, nullptr);
    FMICharacter::setBrainFactory(nullptr);
}

void BM_StageFades_7Workers(benchmark::State& state) { runFadeFrame(state, FMWorld::kWorkerCount); }
BENCHMARK(BM_StageFades_7Workers)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StageFades_1Worker(benchmark::State& state) { runFadeFrame(state, 1); }
BENCHMARK(BM_StageFades_1Worker)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
