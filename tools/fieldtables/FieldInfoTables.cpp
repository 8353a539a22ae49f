// The field data manager's game-data documents and the demo set's rows.
#include "FieldInfoTables.h"

#include <string>

#include "core/event/EventStateSeams.h"
#include "data/sound/BgmTable.h"
#include "data/tags/TagTables.h"
#include "field/data/FMDataCollect.h"
#include "field/data/FMDataEnemy.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataTweet.h"
#include "field/sky/FMSkyIds.h"
#include "field/sky/FMSkyManager.h"
#include "field/sky/SkyEffectSet.h"

namespace {

std::string fieldNumber(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(v));
    return text;
}

// The demo map's folder name: the tag without its prefix, but for the three rows whose folders
// are named otherwise.
std::string demoFolderName(int32_t map) {
    switch (map) {
    case 0: return "S01_M_CENTER";
    case 1: return "S02_L_HAP_MAIN";
    case 286: return "S95_BF_POINT01";
    default: break;
    }
    const std::string tag = getFieldMapTagName(map);
    return tag.rfind("FIELDMAP_", 0) == 0 ? tag.substr(9) : tag;
}

// Map 0 is area 1, off the school, so that its sky follows the time of day (areas 3 to 11 keep
// the morning's); map 1 (a main map) area 0, the school's, where the school map opens; map 60 is
// area 11, map 286 area 0; the others fall into areas 1 to 12 by thirty-one, the first of each
// being its main map. The two demo maps are named places of their own (name texts 3 and 4), so
// the banner on a map change and the library's monster page tell them apart.
FieldTableRow demoMapRow(int32_t map) {
    int32_t area = 1 + map / 31;
    bool main = map % 31 == 0;
    int32_t bgm = 50 + area;
    int32_t envSe = 830 + area % 4;
    float volume = 0.5f;
    int32_t footstep = area % FMDataInformation::kPairRowCount;
    int32_t number2 = 0;
    if (map == 0 || map == 1) {
        area = map == 1 ? 0 : 1;
        main = map == 1;
        // The school grounds' tune the demo set builds, at every time of day on both maps.
        bgm = SoundUtil::findBgmByName("fm_school01");
        envSe = 833;
        volume = 0.55f;
        footstep = 0;
    } else if (map == 60) {
        area = 11;
        main = false;
        bgm = 57;
        envSe = 832;
        volume = 0.45f;
        footstep = 13;
        number2 = 7;
    } else if (map == 286) {
        area = 0;
        main = false;
        bgm = 69;
        envSe = -1;
        volume = 0.0f;
        footstep = 0;
        number2 = -1;
    }
    const std::string scene = map == 367 ? "set-black_fog_ok.ambrix.gz" : "set-q26_mp07_sphere.ambrix.gz";
    FieldTableRow row{{"map", std::to_string(map)},
                      {"name", demoFolderName(map)},
                      {"sky0", scene},
                      {"sky1", scene},
                      {"sky2", scene},
                      {"sky3", scene},
                      {"slopeLimit", "75"},
                      {"start", "0,0,0"},
                      {"skyFlag", map == 0 ? "1" : "0"},
                      {"position2", "0,0,0"},
                      {"angle", "0"},
                      {"value1", "1"},
                      {"value2x", "0"},
                      {"value2y", "0"},
                      {"value3", "1"},
                      {"charaVariant", "2"},
                      {"outfitParts", "0"},
                      {"area", std::to_string(area)},
                      {"footstepRow", std::to_string(footstep)},
                      {"number2", std::to_string(number2)},
                      {"isMainMap", main ? "1" : "0"},
                      {"collectLimit", "3"},
                      {"enemyLimit", "6"},
                      {"group", map == 0 ? "3" : map == 1 ? "4" : "-1"},
                      {"debugName", demoFolderName(map)}};
    for (int32_t slot = 0; slot < 4; ++slot) {
        row.push_back({"bgm" + std::to_string(slot), std::to_string(bgm)});
        row.push_back({"skyValue" + std::to_string(slot), std::to_string(envSe)});
        row.push_back({"slotValue" + std::to_string(slot), fieldNumber(volume)});
    }
    return row;
}

} // namespace

bool writeMapInfoTable(TableSink& sink, const std::vector<FieldTableRow>& rows) {
    return sink.addTable(FMDataInformation::kFile, fieldTableDocument(rows), false);
}

bool writeEnemyTables(TableSink& sink, const std::vector<FieldTableRow>& placements,
                      const std::vector<FieldTableRow>& records) {
    return sink.addTable(FMDataEnemy::kPlacementFile, fieldTableDocument(placements), false) &&
           sink.addTable(FMDataEnemy::kRecordFile, fieldTableDocument(records), false);
}

bool writeTweetTable(TableSink& sink, const std::vector<FieldTableRow>& rows) {
    return sink.addTable(FMDataTweet::kFile, fieldTableDocument(rows), false);
}

bool writeCollectTables(TableSink& sink, const std::vector<FieldTableRow>& points,
                        const std::vector<FieldTableRow>& drops) {
    return sink.addTable(FMDataCollect::kPointFile, fieldTableDocument(points), false) &&
           sink.addTable(FMDataCollect::kDropFile, fieldTableDocument(drops), false);
}

bool writeSkyPresetTable(TableSink& sink, const std::vector<FieldTableRow>& rows) {
    return sink.addTable(FMSkyManager::kPresetFile, fieldTableDocument(rows), false);
}

bool writeSkyEffectFile(TableSink& sink, const std::string& mapFolder, const SkyEffectSet& set) {
    return sink.addTable(std::string(SkyEffectSet::kFolder) + mapFolder + ".xml", set.toXml(), false);
}

bool writeDemoSkyTables(TableSink& sink) {
    // The twenty presets in sky-id order, each naming its own environment record.
    std::vector<FieldTableRow> presets;
    for (int32_t sky = 0; sky < FMSkyManager::kPresetCount; ++sky)
        presets.push_back({{"tag", skyPresetName(sky)},
                           {"weather", std::to_string(sky % kSkyWeatherCount)},
                           {"time", std::to_string(sky / kSkyWeatherCount)},
                           {"effect_no", "-1"}});
    bool ok = writeSkyPresetTable(sink, presets);
    // Two rain effects standing over the first map's entry square.
    SkyEffectSet rain;
    rain.parse("<root><effect eff_no=\"3160\" pos=\"1.50,0.00,-2.25\" rot=\"0,0,0\" scale=\"1,1,1\"/>"
               "<effect eff_no=\"3160\" pos=\"-1.50,0.00,-2.25\" rot=\"0,180,0\" scale=\"1,1,1\"/></root>");
    return writeSkyEffectFile(sink, demoFolderName(0), rain) && ok;
}

bool writeDemoFieldInfoTables(TableSink& sink) {
    std::vector<FieldTableRow> maps;
    for (int32_t map = 0; map < FMDataInformation::kMapCount; ++map)
        maps.push_back(demoMapRow(map));
    bool ok = writeMapInfoTable(sink, maps);
    ok = writeDemoSkyTables(sink) && ok;

    // Three ordinary enemies on map 0 (the third only until event 36 has run) and two on map 1,
    // one of them appearing with the enemy-appearance gimmick of group 1. The first stands
    // 12.5 m behind map 0's entry point, beyond the save point, where a 12 m walk meets it; it does
    // not roam, and its territory of 6 m keeps it from running at a player by the save point, the
    // NPC or the item box.
    struct DemoEnemy {
        int32_t map, group, beforeEvent, charaId;
        const char* position;
        float direction;
        const char* roam;
        const char* territory;
    };
    const auto& charas = kDemoFieldEnemyCharas;
    const DemoEnemy enemies[] = {{0, -1, -1, charas[0], "0,0,-12.5", 0.0f, "0", "6"},
                                 {0, -1, -1, charas[1], "170,0.5,150", 90.0f, "5", "30"},
                                 {0, -1, 36, charas[2], "160,0.5,130", 180.0f, "5", "30"},
                                 {1, -1, -1, charas[0], "20,0,20", 0.0f, "5", "30"},
                                 {1, 1, -1, charas[3], "30,0,10", 45.0f, "5", "30"}};
    std::vector<FieldTableRow> placements, records;
    for (size_t i = 0; i < std::size(enemies); ++i) {
        const DemoEnemy& e = enemies[i];
        const std::string n = std::to_string(i);
        placements.push_back({{"row", n},
                              {"placementId", n},
                              {"enemyRecord", n},
                              {"group", std::to_string(e.group)},
                              {"afterEvent", "-1"},
                              {"beforeEvent", std::to_string(e.beforeEvent)},
                              {"beforeEvent2", "-1"},
                              {"missionIs", "-1"},
                              {"missionIsNot", "-1"},
                              {"map", std::to_string(e.map)},
                              {"position", e.position},
                              {"direction", fieldNumber(e.direction)},
                              {"encount", "29"}});
        records.push_back({{"id", n},
                           {"charaId", std::to_string(e.charaId)},
                           {"scale", "1"},
                           {"spawnPercent", "100"},
                           {"spawnKind", i == 4 ? "1" : "0"},
                           {"p5", "1"},
                           {"p6", "2.2"},
                           {"p7", "5"},
                           {"p9", e.roam},
                           {"p10", e.territory},
                           {"p12", "10.92"},
                           {"p13", "1"},
                           {"p14", "10.92"},
                           {"p15", "1"},
                           {"p18", "8"},
                           {"p19", "360"},
                           {"sightScript", "ai_tracking"},
                           {"roamScript", "ai_wait"}});
    }
    ok = writeEnemyTables(sink, placements, records) && ok;

    // Gathering on maps 0 and 1: one always-active point on each, two chance points on map 0 (the
    // second until event 36 has run) and three drop groups of herbs and ores.
    struct DemoPoint {
        int32_t dropGroup, minRolls, maxRolls, beforeEvent, map, chance;
    };
    const DemoPoint demoPoints[] = {{0, 1, 1, -1, 0, 100}, {1, 1, 3, -1, 0, 50}, {2, 8, 10, 36, 0, 4},
                                    {1, 1, 2, -1, 1, 100}};
    struct DemoDrop {
        int32_t dropGroup, item, weight;
    };
    const DemoDrop demoDrops[] = {{0, 0, 40}, {0, 1, 25}, {1, 93, 30}, {1, 94, 30}, {2, 101, 25}, {2, 102, 0}};
    std::vector<FieldTableRow> collectPoints, collectDrops;
    for (size_t i = 0; i < std::size(demoPoints); ++i) {
        const DemoPoint& p = demoPoints[i];
        collectPoints.push_back({{"row", std::to_string(i)},
                                 {"dropGroup", std::to_string(p.dropGroup)},
                                 {"minRolls", std::to_string(p.minRolls)},
                                 {"maxRolls", std::to_string(p.maxRolls)},
                                 {"afterEvent", "-1"},
                                 {"beforeEvent", std::to_string(p.beforeEvent)},
                                 {"map", std::to_string(p.map)},
                                 {"chance", std::to_string(p.chance)}});
    }
    for (size_t i = 0; i < std::size(demoDrops); ++i) {
        const DemoDrop& d = demoDrops[i];
        collectDrops.push_back({{"row", std::to_string(i)},
                                {"dropGroup", std::to_string(d.dropGroup)},
                                {"item", std::to_string(d.item)},
                                {"weight", std::to_string(d.weight)},
                                {"afterEvent", "-1"},
                                {"beforeEvent", "-1"}});
    }
    ok = writeCollectTables(sink, collectPoints, collectDrops) && ok;

    std::vector<FieldTableRow> tweets;
    for (int32_t i = 0; i < 6; ++i)
        tweets.push_back({{"condition", std::to_string(i < 3 ? 1 + i : 15 + i)},
                          {"member", std::to_string(i % 3)},
                          {"afterEvent", "-1"},
                          {"beforeEvent", "-1"},
                          {"voiceId", std::to_string(7864 + i)},
                          {"nextId", "-1"},
                          {"textId", std::to_string(131073 + i)}});
    return writeTweetTable(sink, tweets) && ok;
}
