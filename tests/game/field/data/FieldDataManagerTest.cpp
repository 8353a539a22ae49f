// The field data manager and its tables: creation and release order through the singletons, the
// built-in gimmick types, effect names and comment conditions, the game-data documents (the demo
// set's, fixtures and refused ones), the lookups with their wildcards and ranges, and the registry
// of field objects.
#include <gtest/gtest.h>
#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "FieldDataTables.h"
#include "FieldInfoTables.h"
#include "MountedRootSupport.h"
#include "field/data/FMDataCollect.h"
#include "field/data/FMDataEffect.h"
#include "field/data/FMDataEnemy.h"
#include "field/data/FMDataGimmick.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataManager.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataTweet.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "field/mode/FMGlobal.h"
#include "field/mode/FieldAppSteps.h"
#include "field/mode/FieldDataTableEntries.h"
#include "field/brain/FMBrainEnemy.h"
#include "core/app/AppSteps.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/rules/MonsterDataManager.h"
#include "field/battle/EncountTable.h"
#include "menu/library/LibraryPageContents.h"
#include "menu/mainmenu/MainMenuTopQueries.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "save/archive/SaveSectionServices.h"
#include "core/event/EventStateSeams.h"
#include "data/sound/BgmTable.h"
#include "data/tags/TagTables.h"
#include "field/sky/FMSkyIds.h"
#include "field/sky/SkyWeatherTable.h"
#include "field/world/FMWorld.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Each test gets a mounted root from the base class and, on top of it, the game's file access in
// English. TearDown undoes these in reverse order, so the file access never outlives the root it
// reads from. The tables under test are singletons or plain local objects, so a test that loads
// them through a manager starts from nothing only if the tests before it have let theirs go.
class FieldDataManagerTest : public testsupport::MountedRootTest {
protected:
    void SetUp() override {
        MountedRootTest::SetUp();
        // The file access goes in after the base class has set up its root, and English is the
        // language because the fixtures are written to the "Saves_EN" folder.
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
    }
    void TearDown() override {
        uninstallDataFileSystemAccess();
        // The executed flags of events are shared static state. The placement and sky tests set
        // some, for example events 40 and 41, and without this reset a later test would find
        // conditions on those events already met.
        UserDataEvent::reset();
        MountedRootTest::TearDown();
    }
    // The sink is made on the first call and then reused, so a test that never asks for it leaves
    // the folder without tables. MissingDocumentsLeaveTheBuiltInRowsOnly depends on that.
    FolderTableSink& sink() {
        if (m_sink == nullptr)
            m_sink = std::make_unique<FolderTableSink>(m_folder, std::vector<std::string>{"Saves_EN"});
        return *m_sink;
    }
    std::unique_ptr<FolderTableSink> m_sink;
};

// Wraps row elements in the declaration and root element that a table document needs. The body
// goes in unchecked, which lets BadEnemyDocumentsAreRefusedWhole pass an unfinished "<row" and get
// a document that does not parse.
std::string rows(const std::string& body) { return "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n"; }

// The demo maps name a music of their own at every time of day, not the title's, and the demo
// set writes its stream where the music table looks for it: the field does not go on playing the
// title's music, nor turn silent.
TEST_F(FieldDataManagerTest, TheDemoMapsPlayAFieldMusicTheDemoSetWrites) {
    ASSERT_TRUE(writeDemoFieldInfoTables(sink()));
    FMDataManager manager;
    manager.initialize();
    ASSERT_TRUE(manager.loadGameData());
    demodata::DemoDataSet set;
    // The music is written into a set held in memory and looked up there through looseFiles().
    demodata::writeRunMusic(set);
    const std::string disc = "DISC:";
    for (int32_t map : {0, 1}) {
        const FMAreaRecord* area = FMDataInformation::getInstance()->getAreaInfo(map);
        ASSERT_NE(area, nullptr) << map;
        // An area record keeps four music numbers, one for each time of day, so two maps give
        // eight checks. The trace names the map and slot of a failing one.
        for (size_t slot = 0; slot < 4; ++slot) {
            SCOPED_TRACE(testing::Message() << "map " << map << ", time " << slot);
            const int32_t bgm = area->bgm[slot];
            EXPECT_NE(bgm, SoundUtil::findBgmByName("sy_title01")) << "the title's music";
            const SoundUtil::BgmRow* row = SoundUtil::getBgmRow(bgm);
            ASSERT_NE(row, nullptr);
            const std::string stream = row->streamPath;
            // rfind with position 0 can match only at the very start, so this is a prefix test. It
            // must hold before the next step cuts the prefix off by its length.
            ASSERT_EQ(stream.rfind(disc, 0), 0u);
            // The music table names streams by disc path and the demo set by folder, so "DISC:" (5
            // characters) is replaced: "DISC:a/b" would be looked for as "Data/x64/a/b".
            const std::string file = "Data/x64/" + stream.substr(disc.size());
            // A stream counts as written only if its name matches exactly and it has content; an
            // entry of no bytes would be as silent as a missing one.
            EXPECT_TRUE(std::any_of(set.looseFiles().begin(), set.looseFiles().end(),
                                    [&](const auto& loose) { return loose.first == file && !loose.second.empty(); }))
                << file << " is not written";
        }
    }
    manager.release();
}

// Each demo map names a place of its own: the banner a map change shows reads the map's area-name
// text, and map 1 once took map 0's ("School Grounds" on both).
TEST_F(FieldDataManagerTest, EachDemoMapsBannerNamesAPlaceOfItsOwn) {
    ASSERT_TRUE(writeDemoFieldInfoTables(sink()));
    FMDataManager manager;
    manager.initialize();
    ASSERT_TRUE(manager.loadGameData());
    demodata::DemoDataSet set;
    demodata::writeTextTables(set);
    std::string xml;
    // The text table is found by the end of its entry name, which the set writes with backslashes.
    // Its bytes are copied to a string so that the lookup below can search it as text.
    for (const demodata::DemoDataSet::Entry& entry : set.entries())
        if (entry.input.name.ends_with("\\strcombineall.xml"))
            xml.assign(entry.input.data.begin(), entry.input.data.end());
    ASSERT_FALSE(xml.empty());
    // Looks a text up by plain search, not by parsing: for id 3 the key is <t String_No="3" Text="
    // and the result runs to the next quote. The quote after the number keeps 3 from matching 30.
    // It relies on the writer putting String_No first and Text right after it; an id that is not
    // found gives an empty string.
    auto textOf = [&](int32_t id) {
        const std::string key = "<t String_No=\"" + std::to_string(id) + "\" Text=\"";
        const size_t at = xml.find(key);
        return at == std::string::npos ? std::string() : xml.substr(at + key.size(), xml.find('"', at + key.size()) - at - key.size());
    };
    const FMDataInformation& info = *FMDataInformation::getInstance();
    const std::string first = textOf(info.getAreaNameTextId(0));
    const std::string second = textOf(info.getAreaNameTextId(1));
    EXPECT_EQ(first, "School Grounds");
    // This check is needed beside the next one: an empty name also differs from "School Grounds",
    // so a missing text would otherwise pass as a name of its own.
    EXPECT_FALSE(second.empty()) << "map 1's name text " << info.getAreaNameTextId(1) << " has no text";
    EXPECT_NE(second, first);
    manager.release();
}

// Follows the whole life of the tables: initialize() creates the instances, loadGameData() fills
// them from the documents, and release() takes them all away again. The manager lives in an inner
// block, so the checks at the end run when it is gone.
TEST_F(FieldDataManagerTest, TheManagerMakesEveryTableFromTheDemoDocumentsAndReleasesThemAll) {
    ASSERT_TRUE(writeDemoFieldInfoTables(sink()));
    {
        FMDataManager manager;
        manager.initialize();
        // The instance already exists here, or this call could not be made, but it has no rows:
        // creating the tables and reading their documents are separate steps.
        EXPECT_EQ(FMDataInformation::getInstance()->getMapInfo(0), nullptr); // not read yet
        ASSERT_TRUE(manager.loadGameData());
        // The six are the tables whose instances are checked next. The NPC data is reached both
        // through its own getInstance() and through the manager, and both must give the same
        // object.
        EXPECT_EQ(manager.getTableCount(), 6u);
        ASSERT_NE(FMDataInformation::getInstance(), nullptr);
        ASSERT_NE(FMDataGimmick::getInstance(), nullptr);
        ASSERT_NE(FMDataCollect::getInstance(), nullptr);
        ASSERT_NE(FMDataEffect::getInstance(), nullptr);
        ASSERT_NE(FMDataEnemy::getInstance(), nullptr);
        ASSERT_NE(FMDataTweet::getInstance(), nullptr);
        EXPECT_EQ(FMDataNpcMgr::getInstance(), manager.getNpcData());
        ASSERT_NE(manager.getNpcData(), nullptr);

        const FMDataInformation& info = *FMDataInformation::getInstance();
        // Every map number needs a record, not only the maps the demo uses, and the loop asserts
        // because the checks after it dereference records as high as map 367.
        for (int32_t map = 0; map < FMDataInformation::kMapCount; ++map)
            ASSERT_NE(info.getMapInfo(map), nullptr) << map;
        EXPECT_EQ(info.getMapInfo(0)->name, "S01_M_CENTER");
        EXPECT_EQ(info.getMapInfo(1)->name, "S02_L_HAP_MAIN");
        EXPECT_EQ(info.getMapInfo(286)->name, "S95_BF_POINT01");
        EXPECT_EQ(info.getMapInfo(367)->skyScenes[3], "set-black_fog_ok.ambrix.gz");
        EXPECT_FLOAT_EQ(info.getMapInfo(5)->slopeLimit, 75.0f);
        EXPECT_EQ(info.getAreaInfo(0)->area, 1);
        EXPECT_EQ(info.getAreaInfo(60)->area, 11);
        EXPECT_EQ(info.getAreaInfo(60)->bgm[2], 57);
        EXPECT_EQ(info.getAreaInfo(1)->area, 0);
        // The argument is an area and the result a map: map 1 is the main map of area 0, which
        // agrees with the area read from map 1 just above.
        EXPECT_EQ(info.findMainMap(0), 1);
        const FMDataCollect& collect = *FMDataCollect::getInstance();
        EXPECT_EQ(collect.getPointCount(), 4u);
        ASSERT_NE(collect.findPointsOfMap(0), nullptr);
        // Three of the four points lie on map 0, so the points are really split by map and the
        // lookup does not hand out the full list.
        EXPECT_EQ(collect.findPointsOfMap(0)->size(), 3u);
        EXPECT_EQ(std::string(getFieldMapTag(0)), "FIELDMAP_S01_M_CENTER");
        EXPECT_EQ(getFieldMapTag(368), nullptr);

        const FMDataEnemy& enemies = *FMDataEnemy::getInstance();
        std::vector<int32_t> onMap;
        // Both calls fill the same vector, so the 5 below stands for maps 0 and 1 together.
        enemies.listEnemiesOfMap(0, onMap);
        enemies.listEnemiesOfMap(1, onMap);
        EXPECT_EQ(onMap.size(), 5u);
        ASSERT_NE(enemies.getEnemyRecord(0), nullptr);
        EXPECT_EQ(enemies.getEnemyRecord(0)->charaId, 106);
        EXPECT_GT(FMDataTweet::getInstance()->getTweetCount(), 0u);
        manager.release();
    }
    // After release() each getInstance() must answer null, not the address of a deleted table,
    // because callers tell by that null whether the field data is there.
    EXPECT_EQ(FMDataInformation::getInstance(), nullptr);
    EXPECT_EQ(FMDataGimmick::getInstance(), nullptr);
    EXPECT_EQ(FMDataCollect::getInstance(), nullptr);
    EXPECT_EQ(FMDataEffect::getInstance(), nullptr);
    EXPECT_EQ(FMDataEnemy::getInstance(), nullptr);
    EXPECT_EQ(FMDataTweet::getInstance(), nullptr);
    EXPECT_EQ(FMDataNpcMgr::getInstance(), nullptr);
}

// The demo's first map lies outside the dungeon areas, whose sky stays the morning's: its sky
// follows the demo's weather rule (cloudy until the opener's first event has run), then the
// calendar, clear, through the day and into the night, with no rain on the way.
TEST_F(FieldDataManagerTest, TheDemosFirstMapTakesTheSkyOfTheRulesAndTheCalendarUpToTheNight) {
    ASSERT_TRUE(writeDemoFieldDataTables(sink()));
    FMDataManager manager;
    manager.initialize();
    ASSERT_TRUE(manager.loadGameData());
    // The weather rules are a singleton outside the field data manager. The test loads them itself
    // and has to destroy them itself below, since release() does not cover them.
    ASSERT_TRUE(SkyWeatherTable::getInstance()->load());
    // The sky asks this source what kind of area it is over. There is no world in this test, so
    // the source always answers with the kind of map 0, and it can only do so once the information
    // table is loaded.
    setSkyAreaKindSource([] { return getFieldMapKind(0); });
    const int32_t first = findEventTag("EVENT_CE01_010");
    const int32_t second = findEventTag("EVENT_CE01_020");
    // Both tags must be known before their numbers are used to set flags; a negative number is no
    // event.
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    UserDataDate::setDay(0); // a new game's first day: clear

    // The steps build on each other: with neither event run the rule gives a cloudy morning, the
    // first event lifts it to clear, the second must change nothing, and time part 5 moves the
    // clear sky to night. Only one input changes between two checks, so a failure points at its
    // cause.
    EXPECT_STREQ(skyPresetName(pickSkyId()), "FM_SKY_MORNING_CLOUDY");
    UserDataEvent::setExecuted(first, true, 0);
    EXPECT_STREQ(skyPresetName(pickSkyId()), "FM_SKY_MORNING_CLEAR");
    UserDataEvent::setExecuted(second, true, 0);
    EXPECT_STREQ(skyPresetName(pickSkyId()), "FM_SKY_MORNING_CLEAR");
    UserDataDate::setTimePart(5); // after school: the night
    EXPECT_STREQ(skyPresetName(pickSkyId()), "FM_SKY_NIGHT_CLEAR");

    // The source, the weather table and the date are shared by all tests and are not restored by
    // the fixture, which resets only the event flags. They are put back here.
    setSkyAreaKindSource(nullptr);
    SkyWeatherTable::destroyInstance();
    UserDataDate::reset();
    manager.release();
}

// What a player presses on the demo maps stands there as a model: the door to map 1 and the one
// back (each used with a button, not on walking into its range), the making station and a save
// point on each map.
TEST_F(FieldDataManagerTest, TheDemoMapsDoorsStationAndSavePointsAreModelsUsedWithAButton) {
    ASSERT_TRUE(writeDemoFieldDataTables(sink()));
    const int32_t buttonDoor = findGimmickTypeTag("FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE_EX");
    const int32_t station = findGimmickTypeTag("FIELDMAP_GIMMICK_TYPE_MAKING_SYSTEM");
    const int32_t savePoint = findGimmickTypeTag("FIELDMAP_GIMMICK_TYPE_SAVE_AND_LOAD");
    const int32_t walkInDoor = findGimmickTypeTag("FIELDMAP_GIMMICK_TYPE_FIELDMAP_CHANGE");
    // What each map must hold: map 0 has a door to map 1 and the station, map 1 has a door back to
    // map 0 and no station.
    const struct {
        int32_t map;
        int32_t doorTo;
        bool hasStation;
    } maps[] = {{0, 1, true}, {1, 0, false}};
    for (const auto& m : maps) {
        std::vector<FMGimmickProperty> records;
        // The file name is derived from the map's tag, so this reads the gimmick document of that
        // map directly, with no manager or table instance involved.
        ASSERT_TRUE(readGimmickProperties(gimmickFileName(getFieldMapTag(m.map)).c_str(), records)) << m.map;
        int32_t doors = 0, stations = 0, savePoints = 0;
        for (const FMGimmickProperty& r : records) {
            // The two door types have tags of their own, although one name is the beginning of the
            // other. A single walk-in door anywhere on either map fails the test.
            EXPECT_NE(r.gimmickTypeTag, walkInDoor) << "map " << m.map;
            if (r.gimmickTypeTag == buttonDoor) {
                ++doors;
                // For a door the first value is the number of the map it leads to.
                EXPECT_EQ(r.values[0], m.doorTo);
            }
            // The comparison gives 0 or 1, so adding it counts the records of that type.
            stations += r.gimmickTypeTag == station;
            savePoints += r.gimmickTypeTag == savePoint;
            // Only the three types a player presses must have a model, that is a model number of 0
            // or more. Other records on the map are not held to this.
            if (r.gimmickTypeTag == buttonDoor || r.gimmickTypeTag == station || r.gimmickTypeTag == savePoint) {
                EXPECT_GE(r.model, 0) << "map " << m.map << " type " << r.gimmickTypeTag;
            }
        }
        EXPECT_EQ(doors, 1) << "map " << m.map;
        EXPECT_EQ(stations, m.hasStation ? 1 : 0) << "map " << m.map;
        EXPECT_EQ(savePoints, 1) << "map " << m.map;
    }
}

// Walks through the steps in the order install, create, load, release and remove, and checks after
// each one what the save, library and menu services can see. Loading before creating fails, while
// releasing twice is accepted.
TEST_F(FieldDataManagerTest, TheApplicationStepsPublishTheManagerAndTheAreaOfEachMap) {
    ASSERT_TRUE(writeDemoFieldInfoTables(sink()));
    installFieldAppSteps();
    // Installing the steps already sets the service functions, so they can be called before any
    // table exists and must then answer -1.
    EXPECT_EQ(saveServices().areaOfFieldMap(0), -1); // no table yet
    EXPECT_EQ(runAppStep(APP_STEP_LOAD_FIELD_DATA), APP_STEP_FAILED); // no manager yet
    ASSERT_EQ(runAppStep(APP_STEP_CREATE_FIELD_DATA), APP_STEP_DONE);
    ASSERT_NE(FMDataManager::getGlobal(), nullptr);
    ASSERT_EQ(runAppStep(APP_STEP_LOAD_FIELD_DATA), APP_STEP_DONE);
    EXPECT_EQ(saveServices().areaOfFieldMap(60), 11);
    // Maps end at 367, so 368 gets the same -1 as a question asked before the tables were loaded.
    EXPECT_EQ(saveServices().areaOfFieldMap(368), -1);
    // The monster map walk and the library's area and gathering queries read the loaded tables:
    // every demo enemy leads into encounter 29 on map 0 or 1, the named places 3 and 4.
    int32_t leader = -1;
    // Takes the lowest numbered monster that is the first enemy of encounter 29. The search stops
    // at the first hit because leader is then no longer -1; if it is still -1 after the loop,
    // there is nothing to look for on the maps.
    for (int32_t m = 0; m < MonsterDataManager::kMonsterCount && leader == -1; ++m)
        leader = isEncountFirstEnemy(29, m) ? m : -1;
    ASSERT_NE(leader, -1);
    std::vector<int32_t> maps;
    MonsterDataManager::collectMapsOfMonster(leader, maps, false);
    EXPECT_EQ(maps, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(libraryFieldQueries().areaNameTextOfMap(0), 3);
    EXPECT_EQ(libraryFieldQueries().areaNameTextOfMap(1), 4);
    // Map 60 has a record, with area 11 as checked above, but no name text, so -1 here means "no
    // name" and not "no such map".
    EXPECT_EQ(libraryFieldQueries().areaNameTextOfMap(60), -1);
    EXPECT_TRUE(libraryFieldQueries().mapGathersItem(0, 93));
    EXPECT_TRUE(libraryFieldQueries().mapGathersItem(1, 94));
    EXPECT_FALSE(libraryFieldQueries().mapGathersItem(1, 0));  // drop group 0 lies only on map 0
    // The main menu's top page asks the field for the current map's kind: none without a world.
    ASSERT_NE(getMainMenuTopQueries().fieldMapType, nullptr);
    EXPECT_EQ(getMainMenuTopQueries().fieldMapType(), -1);
    EXPECT_EQ(runAppStep(APP_STEP_RELEASE_FIELD_DATA), APP_STEP_DONE);
    EXPECT_EQ(FMDataManager::getGlobal(), nullptr);
    EXPECT_EQ(FMDataInformation::getInstance(), nullptr);
    // Releasing again finds nothing and is harmless.
    EXPECT_EQ(runAppStep(APP_STEP_RELEASE_FIELD_DATA), APP_STEP_DONE);
    // Removing the steps sets the service functions themselves back to null. The checks that
    // follow therefore compare the pointers and do not call them.
    removeFieldAppSteps();
    EXPECT_EQ(saveServices().areaOfFieldMap, nullptr);
    EXPECT_EQ(libraryFieldQueries().mapGathersItem, nullptr);
    EXPECT_EQ(getMainMenuTopQueries().fieldMapType, nullptr);
    // With the steps removed the monster map walk no longer asks the field, even when its tables
    // are loaded again.
    FMDataManager again;
    // The tables are loaded once more without the steps. The check that there are placements
    // matters: it shows that the empty result comes from the removed connection and not from an
    // empty enemy table.
    again.initialize();
    ASSERT_TRUE(again.loadGameData());
    ASSERT_GT(FMDataEnemy::getInstance()->getPlacementCount(), 0u);
    // The vector still holds maps 0 and 1 from the first walk and has to be emptied, or the final
    // check would see those.
    maps.clear();
    MonsterDataManager::collectMapsOfMonster(leader, maps, false);
    EXPECT_TRUE(maps.empty());
}

// Nothing is written to the folder, so loading fails. The instances still stay usable: what is
// built in can be read, what comes from documents is empty, and lookups give null or 0.
TEST_F(FieldDataManagerTest, MissingDocumentsLeaveTheBuiltInRowsOnly) {
    FMDataManager manager;
    manager.initialize();
    EXPECT_FALSE(manager.loadGameData());
    ASSERT_NE(FMDataInformation::getInstance(), nullptr);
    EXPECT_EQ(FMDataInformation::getInstance()->getMapInfo(0), nullptr);
    EXPECT_EQ(FMDataInformation::getInstance()->getTableA().size(), 12u);
    // Row 11 is the last of the 12 built-in rows.
    EXPECT_EQ(FMDataInformation::getInstance()->getTableA()[11][3], 0x0022000Cu);
    EXPECT_EQ(FMDataInformation::getInstance()->getTableE().size(), 21u);
    EXPECT_EQ(FMDataEnemy::getInstance()->getPlacementCount(), 0u);
    EXPECT_EQ(FMDataTweet::getInstance()->getTweetCount(), 0u);
    ASSERT_NE(FMDataGimmick::getInstance()->getType(0), nullptr);
}

TEST_F(FieldDataManagerTest, GimmickTypesAndEffectNames) {
    FMDataGimmick gimmicks;
    EXPECT_EQ(gimmicks.getType(0), nullptr); // not filled yet
    // The type table is built in, so initialize() alone fills it and no document is needed. It has
    // 38 rows: 37 is the last valid type, and 38 and -1 give null.
    gimmicks.initialize(1);
    ASSERT_NE(gimmicks.getType(37), nullptr);
    EXPECT_EQ(gimmicks.getType(38), nullptr);
    EXPECT_EQ(gimmicks.getType(-1), nullptr);
    const FMGimmickTypeRecord* box = gimmicks.getType(26);
    EXPECT_STREQ(box->typeName, "FIELDMAP_GIMMICK_TYPE_ITEM_BOX_WITH_OBJ");
    EXPECT_EQ(box->kind, 19);
    EXPECT_EQ(box->behaviorKind, (std::array<int32_t, 3>{0, -1, -1}));
    EXPECT_EQ(box->react[0], (std::array<int32_t, 5>{2, 1, 0, 0, 2}));
    // The second reaction of the box is unused, which the table writes as -1 in all five places.
    EXPECT_EQ(box->react[1], (std::array<int32_t, 5>{-1, -1, -1, -1, -1}));
    EXPECT_EQ(box->accessMode, 0);
    EXPECT_EQ(box->infoKind, 1);
    EXPECT_EQ(box->infoKindSecond, -1);
    const FMGimmickTypeRecord* delivery = gimmicks.getType(29);
    EXPECT_EQ(delivery->behaviorKind[0], 4);
    EXPECT_EQ(delivery->react[0][4], 4);
    EXPECT_EQ(delivery->infoKind, 7);
    EXPECT_FLOAT_EQ(gimmicks.getType(27)->iconDistance, 300.0f);
    // The name is compared letter by letter, so the spelling in the table and the one here have to
    // change together.
    EXPECT_STREQ(gimmicks.getType(34)->typeName, "FIELDMAP_GIMMICK_TYPE_DUNGOEN_START_PLACE");

    FMDataEffect effects;
    effects.initialize(3);
    // Row 0 ("_xEffect") is tried first and does not match.
    EXPECT_EQ(effects.findIndexByName("obj_xxTorchLxx_02"), 1);
    ASSERT_NE(effects.findByName("obj_xxTorchLxx_02"), nullptr);
    EXPECT_STREQ(effects.findByName("obj_xxTorchLxx_02")->name, "xxTorchLxx");
    EXPECT_EQ(effects.findIndexByName("plain_object"), -1);
    EXPECT_EQ(effects.findByName(nullptr), nullptr);
    // Row 21 is the last active one: the record after it is null.
    EXPECT_EQ(effects.findIndexByName("a_xx05yukaxx"), 21);
    ASSERT_NE(effects.getActiveRecord(21), nullptr);
    EXPECT_EQ(effects.getActiveRecord(22), nullptr);
    EXPECT_FLOAT_EQ(effects.getActiveRecord(0)->a, -1.0f);
}

// A row element with the attributes given, and the defaults for those not given (an absent
// integer attribute reads as 0, so the documents spell out every -1).
std::string rowOf(std::vector<std::pair<std::string, std::string>> attributes,
                  const std::vector<std::pair<std::string, std::string>>& defaults) {
    // A given attribute wins over its default, and the defaults still missing are appended behind
    // the given ones. With map="5" given and defaults map="0" and group="-1", the row gets map="5"
    // group="-1". Values are written as they are, so they must not hold quotes or other characters
    // special to XML.
    for (const auto& d : defaults) {
        bool given = false;
        for (const auto& a : attributes)
            given = given || a.first == d.first;
        if (!given)
            attributes.push_back(d);
    }
    std::string text = "<row";
    for (const auto& [name, value] : attributes)
        text += " " + name + "=\"" + value + "\"";
    return text + "/>\n";
}

// Builds a placement that is valid unless told otherwise. The four numbered attributes are always
// added, so extra must not name them too: the attribute would then stand twice in one element,
// which is not well-formed XML. The default enemyRecord 0 needs a record with id 0 in the other
// document.
std::string placementRow(int row, int placementId, int group, int map,
                         std::vector<std::pair<std::string, std::string>> extra = {}) {
    extra.insert(extra.end(), {{"row", std::to_string(row)},
                               {"placementId", std::to_string(placementId)},
                               {"group", std::to_string(group)},
                               {"map", std::to_string(map)}});
    return rowOf(extra, {{"enemyRecord", "0"},
                         {"afterEvent", "-1"},
                         {"beforeEvent", "-1"},
                         {"beforeEvent2", "-1"},
                         {"missionIs", "-1"},
                         {"missionIsNot", "-1"}});
}

TEST_F(FieldDataManagerTest, EnemyPlacementsMatchWithWildcardsGroupsAndEvents) {
    // The ids leave a gap: two records with ids 0 and 3. This shows below that records are found
    // by id and not by position, as id 3 is found and id 1 is not.
    const std::string records = rows("<row id=\"0\" charaId=\"106\" scale=\"1.5\" p18=\"8\" p19=\"270\" p20=\"2\" "
                                     "p21=\"3\"/>\n"
                                     "<row id=\"3\" charaId=\"129\"/>\n");
    // Row 0 holds until event 40 has run, row 1 belongs to group 2, row 2 waits for event 41, and
    // rows 3 and 4 lie on maps 6 and 7. Row, placement id and position in the document are kept
    // equal, as BadEnemyDocumentsAreRefusedWhole expects of the row.
    const std::string placements =
        rows(placementRow(0, 0, -1, 5, {{"beforeEvent2", "40"}, {"position", "1.5,0,-2"}, {"direction", "45"}}) +
             placementRow(1, 1, 2, 5) + placementRow(2, 2, -1, 5, {{"afterEvent", "41"}}) + placementRow(3, 3, -1, 6) +
             placementRow(4, 4, 2, 7));
    FMDataEnemy table;
    ASSERT_TRUE(table.parse(placements, records));
    EXPECT_EQ(table.getPlacement(0)->position.getX(), 1.5f);
    EXPECT_EQ(table.getPlacement(0)->direction, 45.0f);
    // Two different ends are tested: 5 is just past the rows read, kRowCount is past what the
    // table can hold.
    EXPECT_EQ(table.getPlacement(5), nullptr);
    EXPECT_EQ(table.getPlacement(FMDataEnemy::kRowCount), nullptr);
    EXPECT_FLOAT_EQ(table.findEnemyRecord(0)->scale, 1.5f);
    EXPECT_FLOAT_EQ(table.findEnemyRecord(0)->iconOffsetX(), 2.0f);
    EXPECT_FLOAT_EQ(table.findEnemyRecord(0)->iconOffsetY(), 3.0f);
    // The two values before the icon offsets are the sight the enemy's brain reads.
    const FMEnemyDefinition sight = FMEnemyDefinition::fromRecord(*table.findEnemyRecord(0));
    EXPECT_FLOAT_EQ(sight.sightDistance, 8.0f);
    EXPECT_FLOAT_EQ(sight.sightAngle, 270.0f);
    EXPECT_FLOAT_EQ(table.findEnemyRecord(3)->iconOffsetX(), 0.0f) << "absent values are 0";
    EXPECT_EQ(table.findEnemyRecord(3)->charaId, 129);
    EXPECT_EQ(table.findEnemyRecord(1), nullptr);

    struct Case {
        int map, placement, group, row;
    };
    const Case cases[] = {
        {-1, -1, -1, 0}, // any map, any placement: the first ordinary row whose events hold
        {-1, -1, 2, 1},  // the group is matched exactly
        {6, -1, -1, 3},  {5, 3, -1, -1}, {7, 4, 2, 4}, {8, -1, -1, -1},
    };
    // In the cases -1 is a wildcard for map and placement, but not for the group, where it means
    // the ordinary rows. So {5, 3, -1} finds nothing, since placement 3 lies on map 6, and {-1,
    // -1, 2} passes over row 0 and finds row 1.
    for (const Case& c : cases) {
        const FMEnemyPlacement* found = table.findPlacement(c.map, c.placement, c.group);
        EXPECT_EQ(found != nullptr ? found->row : -1, c.row) << c.map << " " << c.placement << " " << c.group;
    }
    // Row 2 waits for event 41; once event 40 has run, row 0 is never found again.
    EXPECT_FALSE(table.matchPlacement(2, 5, -1, -1));
    UserDataEvent::setExecuted(41, true, 0);
    EXPECT_TRUE(table.matchPlacement(2, 5, -1, -1));
    UserDataEvent::setExecuted(40, true, 0);
    // On map 5, row 0 has ended with event 40 and row 1 is of group 2, so the first row left is
    // row 2, whose event 41 has run. Asking for placement 0 by its number does not bring row 0
    // back.
    EXPECT_EQ(table.findPlacement(5, -1, -1)->row, 2);
    EXPECT_EQ(table.findPlacement(5, 0, -1), nullptr);

    std::vector<int32_t> out;
    // The list of a map's rows looks at neither events nor groups: it still holds row 0, which can
    // no longer be found, and row 1 of group 2.
    table.listPlacementRows(5, out);
    EXPECT_EQ(out, (std::vector<int32_t>{0, 1, 2}));
    out.clear();
    table.listEnemiesOfMap(368, out); // maps are 0 .. 367
    table.listEnemiesOfMap(-1, out);
    EXPECT_TRUE(out.empty());
}

TEST_F(FieldDataManagerTest, BadEnemyDocumentsAreRefusedWhole) {
    const std::string records = rows("<row id=\"0\" charaId=\"106\"/>\n");
    std::string tooMany;
    // The loop runs up to and including kRowCount, which makes one row too many. The rows are
    // valid apart from that, so only their number can be the reason for the refusal.
    for (int i = 0; i <= FMDataEnemy::kRowCount; ++i)
        tooMany += placementRow(i, i, -1, 0);
    const std::string cases[] = {
        placementRow(1, 0, -1, 0),                          // row out of place
        placementRow(0, 0, -1, 368),                        // no such map
        placementRow(0, 0, -1, 0, {{"enemyRecord", "1"}}),  // no such enemy record
        placementRow(0, 0, -1, 0, {{"beforeEvent", "-2"}}), // event below -1
        tooMany,
        "<row",                                             // not XML
    };
    // Each document is tried on a table that has just read a good one. A refused document must
    // therefore also clear what was there, not merely add nothing.
    for (const std::string& body : cases) {
        FMDataEnemy table;
        ASSERT_TRUE(table.parse(rows(placementRow(0, 0, -1, 0)), records));
        // The message is cut to 80 characters, as the document with too many rows would flood the
        // output.
        EXPECT_FALSE(table.parse(rows(body), records)) << body.substr(0, 80);
        EXPECT_EQ(table.getPlacementCount(), 0u);
        // The enemy records go too, although their own document was good: placements and records
        // are taken or refused together.
        EXPECT_EQ(table.getRecordCount(), 0u);
    }
}

// Like placementRow, but for a map record. Map and area are always added, so extra must not repeat
// them, and without a group the map is linked to no other.
std::string mapRow(int map, int area, std::vector<std::pair<std::string, std::string>> extra = {}) {
    extra.insert(extra.end(), {{"map", std::to_string(map)}, {"area", std::to_string(area)}});
    return rowOf(extra, {{"group", "-1"}, {"number2", "-1"}});
}

TEST_F(FieldDataManagerTest, MapInformationLookups) {
    FMDataInformation info;
    info.initialize(0); // no document: built-in tables only
    // The rows are chosen for the lookups below: maps 0, 2, 5 and 367 are in area 3 and map 7 in
    // area 9, maps 2 and 5 are both main maps, and group 4 joins maps 0, 2 and 7 across the two
    // areas.
    ASSERT_TRUE(info.parse(rows(mapRow(0, 3, {{"name", "S01_M_CENTER"}, {"start", "1,2,3"}, {"footstepRow", "13"}, {"group", "4"}}) +
                                mapRow(2, 3, {{"isMainMap", "1"}, {"footstepRow", "14"}, {"group", "4"}}) +
                                mapRow(5, 3, {{"isMainMap", "1"}, {"enemyLimit", "255"}}) + mapRow(7, 9, {{"group", "4"}}) +
                                mapRow(367, 3))));
    EXPECT_EQ(info.getMapInfo(368), nullptr);
    EXPECT_EQ(info.getMapInfo(-1), nullptr);
    EXPECT_EQ(info.getMapInfo(1), nullptr); // no row
    EXPECT_EQ(info.getMapInfo(0)->startPosition.getZ(), 3.0f);
    // A limit of 255 comes back as 255 and not as a negative number, while 256 is among the
    // refused values below.
    EXPECT_EQ(info.getAreaInfo(5)->enemyLimit, 255);
    // Area 3 has two main maps, 2 and 5, and the lower number wins. Area 9 has a map but no main
    // map, which gives -1.
    EXPECT_EQ(info.findMainMap(3), 2);
    EXPECT_EQ(info.findMainMap(9), -1);
    ASSERT_NE(info.getFootstepRow(0), nullptr);
    EXPECT_EQ((*info.getFootstepRow(0))[2], 299);
    EXPECT_EQ(info.getFootstepRow(2), nullptr); // row 14 is past the pairs table
    EXPECT_EQ(info.getFootstepRow(1), nullptr);

    std::vector<int32_t> maps;
    // With true, a map already in the list is not added again, so the second call leaves the four
    // maps as they are. With false all four are appended once more, which makes 8.
    info.listMapsOfArea(3, maps, true);
    info.listMapsOfArea(3, maps, true);
    EXPECT_EQ(maps, (std::vector<int32_t>{0, 2, 5, 367}));
    info.listMapsOfArea(3, maps, false);
    EXPECT_EQ(maps.size(), 8u);
    maps.clear();
    // The map asked for comes first, then the others of its group in order of number. Map 7 is
    // included though it lies in another area.
    info.listLinkedMaps(2, maps);
    EXPECT_EQ(maps, (std::vector<int32_t>{2, 0, 7}));
    maps.clear();
    // A group of -1 means no group, not a shared one: map 367 has -1 as well and is not listed
    // beside map 5. A map number of -1 adds nothing.
    info.listLinkedMaps(5, maps); // no group
    info.listLinkedMaps(-1, maps);
    EXPECT_EQ(maps, (std::vector<int32_t>{5}));

    // One broken rule each: a map number past 367, the same map twice, a limit over 255, and a
    // flag that is neither 0 nor 1.
    for (const std::string& bad : {mapRow(368, 1), mapRow(4, 1) + mapRow(4, 2), mapRow(4, 1, {{"collectLimit", "256"}}),
                                   mapRow(4, 1, {{"isMainMap", "-1"}})}) {
        EXPECT_FALSE(info.parse(rows(bad))) << bad;
        // Map 0 came from the good document read earlier, and map 4 has a first row that would be
        // valid alone in the duplicate case. Neither may remain after a refusal.
        EXPECT_EQ(info.getMapInfo(0), nullptr);
        EXPECT_EQ(info.getMapInfo(4), nullptr);
    }
}

TEST_F(FieldDataManagerTest, AFieldMapRequestForAMapNumberTakesTheMapsStartPosition) {
    FMDataInformation info;
    info.initialize(0);
    ASSERT_TRUE(info.parse(rows(mapRow(4, 1, {{"start", "1.5,-2,30"}}))));
    // The lookup is only switched on and is not told which table to use, so it has to reach the
    // local one as the current instance.
    installFieldMapPositionLookup(true);
    GAMEMODE_CREATE_DATA request;
    request.setFieldMap(4);
    EXPECT_EQ(request.m_fieldMap.mapNumber, 4);
    EXPECT_FLOAT_EQ(request.m_fieldMap.position[0], 1.5f);
    EXPECT_FLOAT_EQ(request.m_fieldMap.position[1], -2.0f);
    EXPECT_FLOAT_EQ(request.m_fieldMap.position[2], 30.0f);
    // The request still holds 30 from map 4, so the 0 also shows that a map without a record
    // overwrites the old position.
    request.setFieldMap(5);  // no record: a zero position
    EXPECT_FLOAT_EQ(request.m_fieldMap.position[2], 0.0f);

    // With the lookup off, map 4 gives zero although its record is still there. Switching it off
    // also keeps later tests from asking a table that ended with this one.
    installFieldMapPositionLookup(false);
    request.setFieldMap(4);
    EXPECT_FLOAT_EQ(request.m_fieldMap.position[2], 0.0f);
}

TEST_F(FieldDataManagerTest, CommentsAreFiledByTheKindOfTheirCondition) {
    FMDataTweet tweets;
    // The 37 conditions, rows 0 to 36, are built in and filled here. The documents read later only
    // refer to them by row.
    tweets.initialize(5);
    struct ConditionCase {
        int row, chance, second, kind, parameter;
    };
    for (const ConditionCase& c : {ConditionCase{0, 0, 0, 0, 100}, ConditionCase{1, 100, 0, 24, 0},
                                   ConditionCase{2, 100, 0, 24, 3}, ConditionCase{10, 100, 0, 24, 11},
                                   ConditionCase{12, 30, 100, 10, 5}, ConditionCase{13, 30, 100, 10, 4},
                                   ConditionCase{14, 100, 0, 3, -1}, ConditionCase{15, 50, 0, 1, 61},
                                   ConditionCase{35, 50, 0, 1, 81}, ConditionCase{36, 50, 0, 1, 84}}) {
        const FMTweetCondition* condition = tweets.getCondition(c.row);
        ASSERT_NE(condition, nullptr);
        EXPECT_EQ(condition->id, c.row);
        EXPECT_EQ(condition->chance, c.chance) << c.row;
        EXPECT_EQ(condition->second, c.second) << c.row;
        EXPECT_EQ(condition->kind, c.kind) << c.row;
        EXPECT_EQ(condition->parameter, c.parameter) << c.row;
    }
    EXPECT_EQ(tweets.getCondition(37), nullptr);

    // A comment's id is its position in the document, and its kind comes from the condition it
    // names. Conditions 2 and 9 are both of kind 24, so comments 0 and 2 are filed together in
    // document order, while condition 15 puts comment 1 under kind 1.
    ASSERT_TRUE(tweets.parse(rows("<row condition=\"2\" member=\"16\" voiceId=\"7864\" afterEvent=\"-1\" beforeEvent=\"-1\"/>\n"
                                  "<row condition=\"15\" member=\"0\"/>\n<row condition=\"9\" member=\"3\"/>\n")));
    const std::vector<const FMTweetRecord*>* kind24 = tweets.getTweetsOfKind(24);
    ASSERT_NE(kind24, nullptr);
    ASSERT_EQ(kind24->size(), 2u);
    EXPECT_EQ((*kind24)[0]->voiceId, 7864);
    EXPECT_EQ((*kind24)[1]->id, 2);
    EXPECT_EQ(tweets.getTweetsOfKind(1)->size(), 1u);
    // Kind 10 exists among the conditions, in rows 12 and 13, but no comment uses it, so the
    // answer is null and not an empty list. Callers have to check before they read it.
    EXPECT_EQ(tweets.getTweetsOfKind(10), nullptr);

    std::string tooMany;
    for (int i = 0; i <= FMDataTweet::kTweetCount; ++i)
        tooMany += "<row condition=\"0\" member=\"0\"/>\n";
    // Each value lies just outside or below its range: condition 37 after the last row 36, member
    // 17 after the 16 accepted above, an event below -1, and one comment more than the table
    // holds.
    for (const std::string& bad : {std::string("<row condition=\"37\" member=\"0\"/>\n"),
                                   std::string("<row condition=\"0\" member=\"17\"/>\n"),
                                   std::string("<row condition=\"0\" member=\"1\" afterEvent=\"-5\"/>\n"), tooMany}) {
        EXPECT_FALSE(tweets.parse(rows(bad)));
        EXPECT_EQ(tweets.getTweetCount(), 0u);
        // The lists by kind hold pointers to the comment records, so they have to be emptied
        // together with them; a list that stayed would point at records that are gone.
        EXPECT_EQ(tweets.getTweetsOfKind(24), nullptr);
    }
}

// The slots are static and shared with every other test in the program, so the test clears them
// before it looks and again at the end.
TEST(FieldRegistryTest, SlotsAreNullUntilSetAndKeepTheLastPointer) {
    FMGlobal::clear();
    EXPECT_EQ(FMGlobal::getWorld(), nullptr);
    EXPECT_EQ(FMGlobal::getStage(), nullptr);
    EXPECT_EQ(FMGlobal::getGimmickManager(), nullptr);
    EXPECT_EQ(FMGlobal::getPlayer(), nullptr);
    int a = 0, b = 0;
    // The slots only store and return pointers here. Addresses of two local integers are enough to
    // tell the values apart, and nothing may dereference them as a stage or a character.
    FMGlobal::setStage(reinterpret_cast<FMStage*>(&a));
    FMGlobal::setStage(reinterpret_cast<FMStage*>(&b));
    EXPECT_EQ(FMGlobal::getStage(), reinterpret_cast<FMStage*>(&b));
    FMGlobal::unsetStage();
    // Unsetting a slot that is already empty must leave it null.
    FMGlobal::unsetStage();
    EXPECT_EQ(FMGlobal::getStage(), nullptr);
    FMGlobal::setPlayer(reinterpret_cast<FMICharacter*>(&a));
    EXPECT_EQ(FMGlobal::getPlayer(), reinterpret_cast<FMICharacter*>(&a));
    FMGlobal::clear();
    EXPECT_EQ(FMGlobal::getPlayer(), nullptr);
}

} // namespace
