// Loading the character database from full-size tables (655 characters, 737 bases, 43 motion
// sets, divisions, effects, weapons and sounds) through the game's pipeline (file device, parse,
// bindings, tag and text conversion, building the rows) against the bare peer: a tinyxml2 load
// and parse of the same fifteen files from the disk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <tinyxml2.h>

#include "CharaTables.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "data/tags/TagTables.h"
#include "event/chara/CharaDataTable.h"
#include "vxgl/system/System.h"

namespace {

constexpr uint64_t kEngineBlockBytes = 8 << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {4 << 20, 1 << 20, 32 << 20, 1 << 19, 1 << 19, 1 << 19};

// Cuts the 11-character prefix, as most tables here store the base tag without it. Each id passed
// must have a tag at least that long, because substr throws when it starts past the end.
std::string baseTag(int id) {
    return std::string(getTagName(TagGroup::CharaBase, id, "")).substr(std::string("CHARA_BASE_").size());
}
std::string charaName(int id) {
    return getTagName(TagGroup::Chara, id, "");
}

charatables::CharaTableSet fullTables() {
    using namespace charatables;
    CharaTableSet set;
    // With 655 characters and 737 bases the modulo never wraps: character 654 uses base 654, and
    // the later bases have no character. It only matters if the counts change.
    for (int id = 0; id < kCharaIdCount; ++id)
        set.chara("STR_UI_0005", baseTag(id % kCharaBaseIdCount))
            .set("Size", vectorText(1, 1, 1))
            .set("Color", vectorText(1, 1, 1))
            .set("bbScale", "1")
            .set("Height", "1.6")
            .set("Radius", "0.3")
            .set("CamH", "1.2")
            .set("isHideShadow", "false");
    // The motion sets are shared out in turn: with 43 sets, base 50 gets set 7. Each base also
    // brings four division rows, one per action, so this loop writes most of the rows.
    for (int id = 0; id < kCharaBaseIdCount; ++id) {
        set.base("Dir" + std::to_string(id), "head", "model")
            .set("FMrad", "0.3")
            .set("FMhig", "1.6")
            .set("motset0", getTagName(TagGroup::CharaMotionSet, id % kCharaMotionSetCount, ""))
            .set("Motion1", "m1")
            .set("Facial", "face");
        for (int action = 0; action < 4; ++action) {
            set.division(baseTag(id), action, 0, 30, 1);
            // Starts at 1 because the division call above has already supplied values for the row;
            // Div3, for example, gets 3, 13, 0.
            for (int d = 1; d < kCharaDivisionCount; ++d)
                set[CHARA_DIV].set("Div" + std::to_string(d), vectorText(float(d), float(d + 10), 0));
        }
        set[CHARA_PARTS_CHANGE].row().set("BaseTag", baseTag(id)).set("GroupNo", 1).set("Node1", "a");
        set[CHARA_WEAPON].row().set("BaseTag", baseTag(id)).set("WeaponNo", 0).set("Node1", "hand");
        // Unlike the tables above, this one takes the full tag, so the prefix that baseTag removed
        // is put back, and its column names start in lower case.
        set[CHARA_SOUND_EFFECT]
            .row()
            .set("baseTag", "CHARA_BASE_" + baseTag(id))
            .set("motionTag", "MOTION_WAIT")
            .set("seTag", "SE_AURA01")
            .set("frame", "10");
    }
    for (int id = 0; id < kCharaIdCount; ++id)
        set[CHARA_EFFECT]
            .row()
            .set("CharaTag", charaName(id))
            .set("Node", "n")
            .set("Pos", vectorText(0, 1, 0))
            .set("Scale", vectorText(100, 100, 100))
            .set("Color", "1,1,1,1");
    for (int m = 0; m < kCharaMotionSetCount; ++m)
        set.motionSet("M" + std::to_string(m), "m", 1.0f, 1.0f);
    for (int m = 0; m < 146; ++m)
        set[BASE_MOTION].row().set("motionNo", m);
    // Characters 0 to 199 each equip one of the 50 characters 600 to 649, so row 120 pairs
    // character 120 with 620. Both ranges stay below the 655 ids.
    for (int i = 0; i < 200; ++i)
        set[WEAPON]
            .row()
            .set("equipChara", charaName(i))
            .set("weaponChara", charaName(600 + i % 50))
            .set("attach", "r");
    return set;
}

// Brings up the engine, its heaps and the path aliases, then writes the tables to a temporary
// folder. The alias table must exist before the root alias is registered. This is process-wide
// setup, so it is reached only through gameFolder().
struct GameFolder {
    std::filesystem::path folder;
    GameFolder() {
        const vxgl::S_FILE_DEVICE_CONFIG device(0x20002, 12, 7, 1, 0, 0);
        const vxgl::S_SYSTEM_DESC desc(device, nullptr);
        vxgl::createSystem(std::malloc(kEngineBlockBytes), kEngineBlockBytes, &desc);
        ambrix::createFrameworkHeaps();
        ambrix::allocateHeapMemory(kHeapSizes);
        setDefaultHeap(nullptr, nullptr, 0);
        ambrix::createPathAliasTable();
        folder = std::filesystem::temp_directory_path() / ("chara_bench_" + std::to_string(std::rand()));
        std::filesystem::create_directories(folder);
        // Turns the disk path into the drive-and-backslash form the alias is registered with:
        // /tmp/x becomes Z:\tmp\x.
        std::string drive = "Z:" + folder.string();
        for (char& c : drive)
            c = c == '/' ? '\\' : c;
        ambrix::registerPathAlias(drive.c_str(), ambrix::kAliasRoot);
        // The sink writes into the folder that the root alias names, so the game's loader and the
        // bare parser read the same files.
        FolderTableSink sink(folder, {"Saves"});
        fullTables().writeTo(sink);
    }
    ~GameFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the process from a destructor.
        std::filesystem::remove_all(folder, ignored);
    }
};

// The first caller pays for setup and later ones reuse the folder. Both benchmarks call this
// before their timed loop, so writing the tables is never measured.
const GameFolder& gameFolder() {
    static const GameFolder folder;
    return folder;
}

void BM_CharaDataTableLoad(benchmark::State& state) {
    gameFolder();
    for (auto _ : state) {
        // Creating and destroying the table are part of the timed work. The destroy at the end of
        // each pass is what makes the next one load from scratch.
        CharaDataTable* table = CharaDataTable::getInstance();
        benchmark::DoNotOptimize(table->loadAll());
        CharaDataTable::destroy();
    }
}
BENCHMARK(BM_CharaDataTableLoad)->Unit(benchmark::kMillisecond);

void BM_BareTinyXmlParse(benchmark::State& state) {
    const std::filesystem::path& folder = gameFolder().folder;
    for (auto _ : state) {
        // The file enumerators serve as a running index, so they must stay contiguous from 0 up to
        // the count.
        for (int file = 0; file < charatables::CHARA_TABLE_FILE_COUNT; ++file) {
            // A new document per file puts its construction and the freeing of its nodes inside
            // the measurement, matching the table's own teardown in the other benchmark.
            tinyxml2::XMLDocument document;
            const std::string path =
                (folder / charatables::charaTablePath(charatables::CharaTableFile(file))).string();
            benchmark::DoNotOptimize(document.LoadFile(path.c_str()));
        }
    }
}
BENCHMARK(BM_BareTinyXmlParse)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
