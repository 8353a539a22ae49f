// Loading the NPC tables of the 28 school maps and the mission set from the NPC cache (one read,
// names looked up, records built) against the peer it replaces: reading the same tables from
// their 145 XML sources (each decoded, parsed, bound and converted). Both read real files from a
// temporary game folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "NpcCacheWriter.h"
#include "NpcSourceWriter.h"
#include "TableFiles.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/tags/TagTables.h"
#include "field/data/FMDataNpcXml.h"
#include "vxgl/system/System.h"

namespace {

constexpr int32_t kBenchNpcRecords = 12;  // markers, people and messages per set
// More entries than records, so some markers are used by two entries.
constexpr int32_t kBenchNpcEntries = 20;  // appearance entries per set

// Fills one set of tables. The seed shifts the id range by 12 per step, so sets with different
// seeds use different ids until the tag counts make them wrap.
FMDataNpcTables benchNpcTables(int32_t seed, int32_t markerMap) {
    FMDataNpcTables tables;
    for (int32_t i = 0; i < kBenchNpcRecords; ++i) {
        // Seed 3 with i = 4 gives id 40; the remainder keeps the id within the known marker tags.
        const int32_t id = (seed * kBenchNpcRecords + i) % kNpcMarkerTagCount;
        FMDataNpcMarker marker;
        marker.markerId = id;
        marker.fieldMapId = markerMap;
        marker.pos[0] = float(i);
        marker.moveSpeed = 1.5f;
        tables.mapMarkerData[id] = marker;
        FMDataNpcPeople people;
        people.peopleId = (seed * kBenchNpcRecords + i) % kNpcPeopleTagCount;
        people.charaId = i;
        people.script = "npc_idle";
        tables.mapPeopleData[people.peopleId] = people;
        FMDataNpcMessage message;
        message.messageId = (seed * kBenchNpcRecords + i) % kNpcMessageTagCount;
        message.nextMessageId = message.messageId;
        tables.mapMessageData[message.messageId] = message;
    }
    for (int32_t i = 0; i < kBenchNpcEntries; ++i) {
        FMDataNpcOutput entry;
        // The inner remainder binds first, so entries 12 to 19 return to the set's first eight
        // markers: with seed 1, entry 15 refers to marker 12 + 3 = 15, given at least 16 tags.
        entry.markerId = (seed * kBenchNpcRecords + i % kBenchNpcRecords) % kNpcMarkerTagCount;
        entry.peopleId = entry.markerId;
        entry.addWeek = 31;
        entry.startEv = i;
        tables.vecNpcData.push_back(entry);
    }
    return tables;
}

// The engine, heaps, ROOT: on a temporary folder holding the sources and the cache; once.
bool npcBenchReady() {
    // A static initialiser runs once, so both benchmarks, however often they are called, share one
    // engine and folder. A failure is remembered as well and is not retried.
    static const bool ready = [] {
        constexpr uint64_t kEngineBytes = 8 << 20;
        const vxgl::S_FILE_DEVICE_CONFIG device(0x20002, 12, 7, 1, 0, 0);
        const vxgl::S_SYSTEM_DESC desc(device, nullptr);
        if (vxgl::createSystem(std::malloc(kEngineBytes), kEngineBytes, &desc) == nullptr ||
            !ambrix::createFrameworkHeaps())
            return false;
        ambrix::allocateHeapMemory({4 << 20, 1 << 20, 32 << 20, 1 << 19, 1 << 19, 1 << 19});
        setDefaultHeap(nullptr, nullptr, 0);
        ambrix::createPathAliasTable();
        // Static so that the exit handler below can name it without a capture, which std::atexit
        // would not accept. The handler is registered after the path is constructed and therefore
        // runs before the path is destroyed.
        static const std::filesystem::path folder =
            std::filesystem::temp_directory_path() / ("npc_cache_bench_" + std::to_string(std::rand()));
        std::filesystem::create_directories(folder);
        std::atexit([] { std::filesystem::remove_all(folder); });
        // Turns the host path into a drive path with backslashes: /tmp/x becomes Z:\tmp\x.
        std::string drive = "Z:" + folder.string();
        for (char& c : drive)
            c = c == '/' ? '\\' : c;
        ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRoot);
        ambrix::setupArchiveSlots();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);

        FMDataNpcXml& owner = *FMDataNpcXml::getInstance();
        // The mission set takes seed 0 and ties its markers to map 61; the map sets start at seed
        // 1 and pass -1 as the marker map.
        const FMDataNpcTables mission = benchNpcTables(0, 61);
        std::map<int32_t, FMDataNpcTables> maps;
        int32_t seed = 1;
        // The second folder gets seed 2, whose ids start at 24 before any wrapping.
        for (const auto& [id, name] : owner.getNpcFolders())
            maps[id] = benchNpcTables(seed++, -1);
        FolderTableSink sink(folder, {"Saves_EN"});
        // Both forms are written from the same tables, so the two benchmarks load equal content.
        // If the sources fail, the cache is not attempted and the setup reports false.
        return writeAllNpcSources(sink, owner, mission, maps) &&
               writeNpcCache(sink, mission, maps);
    }();
    return ready;
}

// The game folder is prepared before the loop, so its cost is not measured.
void BM_NpcTablesFromCache(benchmark::State& state) {
    if (!npcBenchReady()) {
        state.SkipWithError("the game folder could not be prepared");
        return;
    }
    for (auto _ : state) {
        // The instance is destroyed at the end of each pass, so this call makes a new one and load
        // starts from empty tables. Creating and destroying it is part of the time here and in the
        // XML run alike.
        FMDataNpcXml* owner = FMDataNpcXml::getInstance();
        owner->load();
        benchmark::DoNotOptimize(owner->getAllFieldMapTables().size());
        FMDataNpcXml::destroyInstance();
    }
}
BENCHMARK(BM_NpcTablesFromCache)->Unit(benchmark::kMillisecond);

void BM_NpcTablesFromXmlSources(benchmark::State& state) {
    if (!npcBenchReady()) {
        state.SkipWithError("the game folder could not be prepared");
        return;
    }
    for (auto _ : state) {
        FMDataNpcXml* owner = FMDataNpcXml::getInstance();
        // Goes to the XML sources directly, where the cache run calls load; the rest of the loop
        // is the same, so the two times can be compared.
        if (!owner->loadAllXml())
            state.SkipWithError("a source could not be read");
        // Using the table count keeps the result of the load observable to the compiler.
        benchmark::DoNotOptimize(owner->getAllFieldMapTables().size());
        FMDataNpcXml::destroyInstance();
    }
}
BENCHMARK(BM_NpcTablesFromXmlSources)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
