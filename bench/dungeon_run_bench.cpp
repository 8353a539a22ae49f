// Building a ten-floor dungeon run with its gimmicks (the ring of floors from a joint pattern, then
// every floor's placement records turned into the run's gimmick records: joints joined into
// doors, the start place, the gathering items dealt) against the bare peer: allocating and copying
// the same floor records without looking at them. Each floor has 40 records: two joints, a start
// place, eight item locations and 29 other gimmicks.
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

#include "data/story/DungeonData.h"
#include "field/states/FMIState.h"
#include "field/dungeon/FMDungeonGimmickLoader.h"
#include "field/dungeon/FMDungeonSetup.h"

namespace {

constexpr int32_t kRunFloors = 10;
constexpr int32_t kRecordsPerFloor = 40;

JointPtnRecord runPattern() {
    JointPtnRecord pattern;
    pattern.jointPtnId = 0;
    pattern.cells.assign(size_t(kDungeonCellCount), DUNGEON_CELL_NONE);
    pattern.cells[10] = DUNGEON_CELL_START;
    for (int32_t slot = 11; slot < 30; ++slot)
        pattern.cells[size_t(slot)] = DUNGEON_CELL_ORDINARY;
    return pattern;
}

std::vector<FMGimmickProperty> floorRecords(int32_t floor) {
    std::vector<FMGimmickProperty> records;
    for (int32_t i = 0; i < kRecordsPerFloor; ++i) {
        FMGimmickProperty r;
        r.fixID = i;
        r.position = Vector3(float(i), 0.0f, float(floor));
        if (i < 2) {
            r.gimmickTypeTag = dungeongimmick::kTypeJoint;
            r.values = {i, 90 * i, 100 * i, 0, 200 * i, 0, 0, 0, 0, 0};
        } else if (i == 2) {
            r.gimmickTypeTag = dungeongimmick::kTypeStartPlace;
        } else if (i < 11) {
            r.gimmickTypeTag = dungeongimmick::kTypeItemLocation;
            r.values[0] = 1 + i % 3;
        } else {
            r.gimmickTypeTag = 12;
            r.values[0] = i;
        }
        records.push_back(r);
    }
    return records;
}

struct RunInputs {
    DungeonSetRecord set{0, 0, 0, kRunFloors, kRunFloors};
    JointPtnRecord pattern = runPattern();
    std::vector<CollectPtnRecord> collects{{0, 5, 1, 3, 5}, {0, 6, 2, 2, 4}, {0, 7, 3, 1, 8}};
    std::map<int32_t, std::vector<FMGimmickProperty>> files;
    RunInputs() {
        for (int32_t slot = 10; slot < 30; ++slot)
            files[slot] = floorRecords(slot);
    }
};

const RunInputs& runInputs() {
    static const RunInputs inputs;
    return inputs;
}

void BM_DungeonRunWithGimmicks(benchmark::State& state) {
    const RunInputs& in = runInputs();
    std::vector<const CollectPtnRecord*> collects;
    for (const CollectPtnRecord& c : in.collects)
        collects.push_back(&c);
    for (auto _ : state) {
        FMDungeonSetup setup;
        benchmark::DoNotOptimize(buildDungeonRun(setup, -1, in.set, in.pattern, collects));
        std::map<int32_t, std::vector<FMGimmickProperty>> floors;
        for (const FMDungeonFloor& floor : setup.floors)
            floors[floor.map] = in.files.at(floor.map);
        FMMapEntry start;
        start.mapNo = setup.startMap;
        benchmark::DoNotOptimize(dungeongimmick::buildRecords(setup, floors, &start, nullptr));
        benchmark::DoNotOptimize(floors.size());
    }
    setDungeonStateFlag(0);
}

// The peer: the same ten floors' records allocated and copied, nothing read.
void BM_CopyTenFloorsOfRecords(benchmark::State& state) {
    const RunInputs& in = runInputs();
    for (auto _ : state) {
        std::map<int32_t, std::vector<FMGimmickProperty>> floors;
        int32_t slot = 10;
        for (int32_t k = 0; k < kRunFloors; ++k, ++slot)
            floors[slot] = in.files.at(slot);
        benchmark::DoNotOptimize(floors.size());
    }
}

BENCHMARK(BM_DungeonRunWithGimmicks);
BENCHMARK(BM_CopyTenFloorsOfRecords);

} // namespace

BENCHMARK_MAIN();
