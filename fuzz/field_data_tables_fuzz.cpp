// The field data tables fed one fuzzed input: as the NPC cache (read whole, then the NPC manager
// walks every map it names) and as each XML table (map controls, simple events, visual effects,
// NPC costume parts, map records, enemy placements and records, party comments, collection points
// and drops, weather rules), as a map's parameter file (camera data, stage values, clustered
// lights) and as a gimmick placement file, read through the real file system from a temporary game folder. Counts and
// lengths from the cache must never size or read past the data; every lookup stays in range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzGameFolder.h"
#include "TableFiles.h"
#include "field/data/FMDataCollect.h"
#include "field/data/FMDataEnemy.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataMapControlXml.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataNpcPartsConfigXml.h"
#include "field/data/FMDataNpcXml.h"
#include "field/data/FMDataSimpleEventXml.h"
#include "field/data/FMDataTweet.h"
#include "field/camera/FMFieldCameraData.h"
#include "field/world/FMFieldParamFile.h"
#include "field/world/FMStage.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "field/effect/FMVisualEffectTable.h"
#include "field/sky/SkyWeatherTable.h"
#include "field/sky/SkyEffectSet.h"
#include "ambrix/shader/RenderResources.h"

namespace {

constexpr ambrix::FrameworkHeapSizes kFieldTableHeapSizes = {4 << 20, 1 << 20, 16 << 20,
                                                             1 << 19, 1 << 19, 1 << 19};

} // namespace

// Every loader is handed the same bytes, so an input that suits one table is normally refused by
// the others. Refusal is no failure here: the queries mostly run anyway, on whatever a refused
// load left behind. A trap fires only when a table gives an answer outside its promised range.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both statics are built on the first input and reused by later ones. The sink takes the
    // folder from game, so game has to be declared first.
    static const fuzzsupport::TempGameFolder game("field_tables_fuzz_", kFieldTableHeapSizes, false);
    static FolderTableSink sink(game.folder(), {"Saves_EN"});
    // The explicit length keeps zero bytes inside the input, and an input of size 0 becomes an
    // empty file.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const char* path : {FMDataNpcXml::kCacheFile, FMDataMapControlXml::kAnimationFile,
                             FMDataMapControlXml::kVisibleFile, FMDataMapControlXml::kRailCameraFile,
                             FMDataSimpleEventXml::kFile, FMVisualEffectTable::kFile, FMDataNpcPartsConfigXml::kFile,
                             FMDataInformation::kFile, FMDataEnemy::kPlacementFile, FMDataEnemy::kRecordFile,
                             FMDataTweet::kFile, SkyWeatherTable::kFile, FMDataCollect::kPointFile,
                             FMDataCollect::kDropFile})
        sink.addTable(path, bytes, false);
    // The parameter file is written under map 0's name, which is the map loaded further down.
    sink.addTable(FMFieldParamFile::fileName(0), bytes, true);

    FMDataNpcXml::getInstance()->load();
    {
        FMDataNpcMgr manager;
        // Map ids run from 0 to 367, so -1 and 368 lie just outside. The ids the cache itself
        // names are appended, and may repeat these or be far out of range.
        std::vector<int32_t> maps{-1, 0, 72, 367, 368};
        for (const auto& [id, tables] : FMDataNpcXml::getInstance()->getAllFieldMapTables())
            maps.push_back(id);
        for (int32_t map : maps) {
            // A map that is refused skips the update, but the lookups below still run on the
            // manager's state at that point.
            if (manager.setFieldMap(map))
                manager.updateActiveEntries();
            // The bound is <= on purpose: with 3 active entries, i goes 0, 1, 2, 3, and index 3
            // has to be answered without reading past the list. With none active, index 0 is still
            // asked for.
            for (size_t i = 0; i <= manager.getActiveCount(); ++i)
                if (FMDataNpcOutput* entry = manager.getActiveEntry(i))
                    manager.getMessage(entry->messageId);
            std::vector<const FMDataNpcOutput*> list;
            manager.collectEntriesOfMap(list, map);
        }
    }  // the manager takes the NPC tables with it

    FMDataMapControlXml::getInstance()->load();
    for (int32_t map : {-1, 0, 11, 367}) {
        MapVisibleList out;
        applyMapVisibleAll(map, out);
        // Rows 359 and 360 are tried as neighbours, along with a negative row. The lowest id
        // accepted back is -1.
        for (int32_t row : {-1, 0, 359, 360})
            if (getMapVisibleId(row, map) < -1 || getMapAnimationId(row, map) < -1)
                __builtin_trap();
    }
    FMDataSimpleEventXml::getInstance()->load();
    FMVisualEffectTable::getInstance()->load();
    // Groups exist only for 0 to 32. A null for 32 passes, since the file need not define it, but
    // a group returned for 33 or -1 traps.
    for (int32_t n : {-1, 0, 32, 33})
        if (const FMVisualEffectGroup* group = getVisualEffectGroup(n); group != nullptr && (n < 0 || n > 32))
            __builtin_trap();
    FMDataNpcPartsConfigXml::getInstance()->load();
    // Id 109 must have no config whatever the file says, even if the text names it.
    if (FMDataNpcPartsConfigXml::getInstance()->getPartsConfig(109) != nullptr)
        __builtin_trap();
    std::vector<FMGimmickProperty> gimmicks;
    // This parser takes the raw input directly, not through the game folder. The count limit is
    // tested only when the parse succeeds.
    if (parseGimmickProperties(data, size, gimmicks) && gimmicks.size() > size_t(kMaxGimmicksPerPlacementFile))
        __builtin_trap();
    // This also runs after a refused parse, so any gimmick left in the vector must carry its full
    // set of values too.
    for (const FMGimmickProperty& gimmick : gimmicks)
        if (gimmick.values.size() != FMGimmickProperty::kValueCount)
            __builtin_trap();
    {
        FMDataInformation information;
        information.initialize(0);
        information.load();
        std::vector<int32_t> maps;
        for (int32_t map : {-1, 0, 367, 368}) {
            information.getFootstepRow(map);
            information.listLinkedMaps(map, maps);
            if (information.getMapInfo(map) != nullptr && (map < 0 || map > 367))
                __builtin_trap();
        }
        information.listMapsOfArea(0, maps, true);
        information.findMainMap(0);
        FMDataEnemy enemies;
        enemies.load();
        // The placement is dereferenced unchecked, so each row below the count must exist. Its
        // enemyRecord must also resolve, so a placement naming an unknown record must not survive
        // load().
        for (size_t row = 0; row < enemies.getPlacementCount(); ++row)
            if (enemies.getEnemyRecord(enemies.getPlacement(int32_t(row))->enemyRecord) == nullptr)
                __builtin_trap();
        enemies.findPlacement(-1, -1, -1);
        FMDataTweet tweets;
        tweets.initialize(0);
        tweets.load();
        // The same rule holds between a tweet and its condition: no loaded row may point at a
        // condition that cannot be found.
        for (size_t row = 0; row < tweets.getTweetCount(); ++row)
            if (tweets.getCondition(tweets.getTweet(int32_t(row))->condition) == nullptr)
                __builtin_trap();
        FMDataCollect collect;
        collect.load();
        std::vector<FMCollectRoll> rolls;
        // One index past the last point is rolled as well, so an empty table still gets a roll for
        // point 0.
        for (size_t point = 0; point <= collect.getPointCount(); ++point)
            collect.rollPoint(int32_t(point), rolls, true, 0);
        for (int32_t map : {-1, 0, 1, 367, 368}) {
            std::vector<int32_t> chosen;
            collect.selectPoints(map, chosen, 1, false, nullptr);
        }
    }
    {
        FMFieldCameraData camera;
        FMStage stage;
        // The light count is read only after a successful load. The camera queries below run
        // either way, so a refused file must leave the camera usable.
        if (FMFieldParamFile::load(0, camera, stage) && ambrix::getListedLightCount() > ambrix::kListedPointLights)
            __builtin_trap();
        for (const Vector3& at : {Vector3(0.0f), Vector3(-1e30f, 0.0f, 1e30f), Vector3(250.0f, 10.0f, -75.0f)}) {
            camera.getCameraPoint(at);
            // Flipping the mode between the two queries asks for each position in both modes. The
            // flip carries over, so the next position starts in the mode this one ended in.
            camera.setFreeCamera(!camera.isFreeCamera());
            camera.getCameraPoint(at);
        }
    }
    SkyWeatherTable::getInstance()->load();
    for (size_t i = 0; i < SkyWeatherTable::getInstance()->size(); ++i)
        if (SkyWeatherTable::getInstance()->get(int32_t(i))->weather < -1)
            __builtin_trap();
    SkyWeatherTable::destroyInstance();
    // A map's placed rain effects: what reads also writes and reads back the same records.
    SkyEffectSet rainEffects;
    // Text written from accepted records must itself be accepted and give as many records: 5 read
    // must come back as 5.
    if (rainEffects.parse(bytes)) {
        SkyEffectSet again;
        if (!again.parse(rainEffects.toXml()) || again.getRecords().size() != rainEffects.getRecords().size())
            __builtin_trap();
    }
    // The next input calls getInstance() and load() again, so these tables are dropped here to
    // keep this input's rows out of that run. The NPC tables are already gone with their manager.
    FMDataMapControlXml::destroyInstance();
    FMDataSimpleEventXml::destroyInstance();
    FMVisualEffectTable::destroyInstance();
    FMDataNpcPartsConfigXml::destroyInstance();
    return 0;
}
