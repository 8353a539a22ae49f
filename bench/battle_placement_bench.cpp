// Placing a summoned monster: the free place for a ninth monster among eight on the stage (their
// footprints and margins blocked on the placement grid, the 20 cheapest cells kept as the grid is
// walked, one drawn), against a bare baseline that scores every cell of the same grid, sorts all
// of them and draws among the first 20.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "BenchFrameworkSupport.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "battle/data/BtlPlacementGrid.h"
#include "battle/flow/setup/BtlSetupData.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/chara/CharaRegistry.h"
#include "vxgl/math/Random.h"

namespace {

constexpr uint64_t kEngineBlockBytes = 16ull << 20;
// The framework is set up once per process with the first caller's sizes, so both benchmarks go
// through the same constants.
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {1 << 20, 1 << 20, 32 << 20, 1 << 16, 1 << 16, 1 << 16};
constexpr int32_t kMonsters = 8;

// Matches the signature of the character create hook but uses only the two ids, giving a plain
// Chara without the scene.
Chara* placementBenchChara(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t, bool) {
    return new Chara(charaId, baseId);
}

// A battle with eight monsters standing where the set-up's placement put them.
struct PlacementBattle {
    GameModeManager* manager = nullptr;
    GameModeBattle* battle = nullptr;
    std::vector<BtlChara*> charas;

    // Must be called, and must succeed, before charas is used. The framework heaps come first
    // because the game objects are created after them, and the create function is installed before
    // the first monster is made.
    bool make() {
        if (!benchsupport::frameworkReady(kEngineBlockBytes, kHeapSizes))
            return false;
        setCharaCreateFunction(&placementBenchChara);
        manager = createGameObject<GameModeManager>();
        battle = createGameObject<GameModeBattle>(manager, nullptr, nullptr);
        BtlCharaMgr* mgr = battle->getCharaMgr();
        // One grid serves all eight picks, instead of a fresh one for each monster.
        BtlPlacementGrid grid;
        const BtlPlacementGrid::Footprint footprint = BtlPlacementGrid::footprintOfEnemy(0);
        for (int32_t i = 0; i < kMonsters; ++i) {
            BtlChara* monster = mgr->createMonster(0);
            Vector3 place(0.0f, -1.0f, 0.0f);
            if (monster == nullptr || !grid.pick(footprint, place))
                return false;
            monster->setModelHomePosition(place);
        }
        // Copies the list of pointers, not the characters. They are usable only until the
        // destructor destroys the battle, and this struct never deletes them itself.
        charas = mgr->getCharas();
        return int32_t(charas.size()) == kMonsters;
    }
    ~PlacementBattle() {
        // Tears down in reverse: the battle was created with the manager, so it goes first.
        // Resetting the create function and clearing the lists keeps this run's state out of the
        // next benchmark.
        destroyGameObject(battle);
        destroyGameObject(manager);
        setCharaCreateFunction(nullptr);
        clearAllCharaLists();
    }
};

void BM_FindFreePlace(benchmark::State& state) {
    // Each run of the function builds its own battle outside the timed loop, and the loop adds no
    // monster to it.
    PlacementBattle fixture;
    if (!fixture.make()) {
        state.SkipWithError("no battle");
        return;
    }
    Vector3 out(0.0f, 0.0f, 0.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(BtlSetupData::findFreePlace(0, fixture.charas, out));
        benchmark::DoNotOptimize(out);
    }
}

// The same occupancy as plain cells: every monster's footprint and margin blocked.
struct BaselineCell {
    // 10000 marks a cell where the footprint does not fit.
    int32_t cost;
    int32_t col;
    int32_t row;
};

void BM_ScoreAndSortEveryCellBaseline(benchmark::State& state) {
    PlacementBattle fixture;
    if (!fixture.make()) {
        state.SkipWithError("no battle");
        return;
    }
    // Home positions are read once up front, so the loop times the grid work and not the model
    // queries.
    std::vector<Vector3> homes;
    for (const BtlChara* chara : fixture.charas)
        homes.push_back(chara->getModelHomePosition());
    const BtlPlacementGrid::Footprint f = BtlPlacementGrid::footprintOfEnemy(0);
    std::vector<BaselineCell> cells;
    // clear() keeps this capacity, so refilling the list in each iteration does not reallocate it.
    cells.reserve(size_t(BtlPlacementGrid::kColumns * BtlPlacementGrid::kRows));
    for (auto _ : state) {
        int32_t grid[BtlPlacementGrid::kRows][BtlPlacementGrid::kColumns];
        // -1 is a free cell and 1 a blocked one. The grid is refilled every iteration so that
        // marking is part of the measured cost.
        for (auto& row : grid)
            std::fill(std::begin(row), std::end(row), -1);
        for (const Vector3& home : homes) {
            int32_t col = 0;
            int32_t row = 0;
            BtlPlacementGrid::positionToCell(home, col, row);
            // The bounds are inclusive and add a margin of two cells on each side. With a
            // footprint of -1 to 1 and a monster on row 10, rows 7 to 13 are blocked. Cells beyond
            // the edge are skipped.
            for (int32_t y = row + f.rowFrom - 2; y <= row + f.rowTo + 2; ++y)
                for (int32_t x = col + f.colFrom - 2; x <= col + f.colTo + 2; ++x)
                    if (y >= 0 && y < BtlPlacementGrid::kRows && x >= 0 && x < BtlPlacementGrid::kColumns)
                        grid[y][x] = 1;
        }
        cells.clear();
        for (int32_t j = 0; j < BtlPlacementGrid::kRows; ++j)
            for (int32_t k = 0; k < BtlPlacementGrid::kColumns; ++k) {
                bool fits = true;
                // Tests the candidate's bare footprint, since the margin is already marked around
                // the monsters. Both loops stop at the first misfit, and the range checks come
                // before the grid read so that it never indexes outside the array.
                for (int32_t y = j + f.rowFrom; y <= j + f.rowTo && fits; ++y)
                    for (int32_t x = k + f.colFrom; x <= k + f.colTo && fits; ++x)
                        fits = y >= 0 && y < BtlPlacementGrid::kRows && x >= 0 && x < BtlPlacementGrid::kColumns &&
                               grid[y][x] == -1;
                // Cost is the distance from column 13 plus 1.2 times the distance from row 20,
                // with the row part cut to an integer. Column 10, row 17 costs 3 + 3 (from 3.6) =
                // 6.
                const int32_t cost = fits ? std::abs(13 - k) + int32_t(1.2f * float(std::abs(20 - j))) : 10000;
                cells.push_back(BaselineCell{cost, k, j});
            }
        // Being stable, the sort leaves equal costs in scan order, row by row, so ties at the
        // cut-off of 20 resolve the same way each time.
        std::stable_sort(cells.begin(), cells.end(),
                         [](const BaselineCell& a, const BaselineCell& b) { return a.cost < b.cost; });
        // The reference points into cells and is valid only until the next iteration clears the
        // list.
        const BaselineCell& chosen = cells[size_t(randRange(0, 19))];
        Vector3 out = BtlPlacementGrid::cellToPosition(chosen.col, chosen.row);
        benchmark::DoNotOptimize(out);
    }
}

BENCHMARK(BM_FindFreePlace);
BENCHMARK(BM_ScoreAndSortEveryCellBaseline);

} // namespace

BENCHMARK_MAIN();
