// One frame of the framework field (AXField::update) over a map of 2,000 placed objects: the
// "Animate" section with its object jobs taking objects through the shared cursor, on the field's
// 7 workers against a field of 1 worker. The "cores" counter tells how many the machine has, so
// the ratio of the two can be read against it. The map is written once into a temporary folder
// with the field scene writer and loaded as the game loads a map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BenchFrameworkSupport.h"
#include "FieldSceneWriter.h"
#include "ambrix/field/AXField.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"

namespace {

constexpr int kObjects = 2000;
constexpr uint64_t kEngineBlockBytes = 64ull << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {16 << 20, 1 << 20, 48 << 20, 1 << 20, 1 << 19, 1 << 19};
const char* const kMap = "bench";

// The engine system with a file device, the heaps, the path aliases over a temporary folder and
// the map's main container in it; made once per process.
bool fieldReady() {
    static const bool ready = [] {
        if (!benchsupport::frameworkReady(kEngineBlockBytes, kHeapSizes,
                                          vxgl::S_FILE_DEVICE_CONFIG(0x20002, 12, 7, 1, 0, 0)))
            return false;
        setDefaultHeap(nullptr, nullptr, 0);
        std::random_device seed;
        const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("field_update_bench_" + std::to_string(seed()));
        std::string drive = "Z:" + folder.string();
        for (char& c : drive)
            if (c == '/')
                c = '\\';
        if (!ambrix::createPathAliasTable())
            return false;
        ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRoot);
        ambrix::registerPathAlias((drive + ambrix::kResourceSubfolder).c_str(), ambrix::kAliasRes);
        ambrix::setupArchiveSlots();

        nerithfieldscene::PlacedKind kind;
        kind.name = "bench_prop";
        for (int i = 0; i < kObjects; ++i) {
            nerithfieldscene::PlacedInstance instance;
            instance.translation = {float(i % 50) * 100.0f, 0.0f, float(i / 50) * 100.0f};
            instance.groupA = int16_t(i % 16);
            instance.groupB = 0;
            kind.instances.push_back(instance);
        }
        std::vector<uint8_t> packed;
        if (!nerithfieldscene::buildSceneContainer(
                {{ambrix::AXField::kPlacementSection, nerithfieldscene::buildPlacementSection({kind})}}, 15, packed))
            return false;
        const std::filesystem::path path = folder / "Data/x64" / nerithfieldscene::mainContainerPath(kMap);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(packed.data()), std::streamsize(packed.size()));
        return out.good();
    }();
    return ready;
}

void runFieldUpdate(benchmark::State& state, int32_t workers) {
    if (!fieldReady()) {
        state.SkipWithError("no engine system or map");
        return;
    }
    auto field = std::make_unique<ambrix::AXField>(workers);
    if (field->getJobManager() == nullptr || !field->load(kMap) || field->getObjects().size() != size_t(kObjects)) {
        state.SkipWithError("the map did not load");
        return;
    }
    for (auto _ : state)
        field->update(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.counters["workers"] = double(field->getJobManager()->getWorkerCount());
    state.counters["cores"] = double(std::thread::hardware_concurrency());
}

void BM_FieldUpdateSevenWorkers(benchmark::State& state) { runFieldUpdate(state, 0); }
void BM_FieldUpdateOneWorker(benchmark::State& state) { runFieldUpdate(state, 1); }

BENCHMARK(BM_FieldUpdateSevenWorkers)->UseRealTime();
BENCHMARK(BM_FieldUpdateOneWorker)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
