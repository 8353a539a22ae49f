// Speed of the game's own save sections: writing every game section into the 768,000-byte game
// archive and restoring them from it (a save and a load of a play-through whose per-map gimmick
// lists and chat lines are filled), against copying the archive's 768,000 bytes with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "save/saveload/GameSaveSections.h"
#include "save/archive/SaveArchive.h"
#include "save/saveload/SaveDataManager.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataItem.h"

namespace {

void fillPlayThrough() {
    registerGameSaveSections();
    setGameDataLoaded(true);
    resetGameSections(true);
    for (int32_t id = 0; id < UserDataEvent::kEventCount; id += 3)
        UserDataEvent::setExecuted(id, true, id % 100);
    for (int32_t item = 0; item < UserDataItem::kItemCount; ++item)
        UserDataItem::setCount(item, item % 99);
    for (int32_t map = 0; map < UserDataFMap::kFieldMapCount; ++map)
        for (int32_t gimmick = 0; gimmick < 8; ++gimmick)
            UserDataFMap::storeGimmick(map, gimmick, 1, 0, map, gimmick);
}

void BM_GameSectionsSaveAndLoad(benchmark::State& state) {
    fillPlayThrough();
    SaveDataManager manager;
    for (auto _ : state) {
        manager.serializeGame();
        manager.deserializeGame();
        benchmark::DoNotOptimize(manager.gameBuffer().data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * manager.gameBuffer().size() * 2);
    state.counters["archive_bytes"] = double(manager.gameBuffer().size());
}
BENCHMARK(BM_GameSectionsSaveAndLoad)->Unit(benchmark::kMicrosecond);

void BM_MemcpyArchiveOutAndBack(benchmark::State& state) {
    std::vector<uint8_t> game(kGameArchiveBytes, 1);
    std::vector<uint8_t> archive(kGameArchiveBytes);
    for (auto _ : state) {
        std::memcpy(archive.data(), game.data(), archive.size());
        std::memcpy(game.data(), archive.data(), game.size());
        benchmark::DoNotOptimize(game.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kGameArchiveBytes * 2);
}
BENCHMARK(BM_MemcpyArchiveOutAndBack)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
