// The dungeon tables and the school map over written files.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "DemoDataTables.h"
#include "../TableTestSupport.h"

using namespace tabletest;

namespace {

// Writes small XML tables, loads them through the DungeonData and SchoolMapData singletons and
// checks what the lookups answer. A dungeon set is the starting point: it names a joint pattern
// and a collection pattern by tag, and the pattern lookups take the set's id and follow that link.
// The school map tests go from parsed rows to hand-made entries, where the open check asks
// installed services for run events and the current time zone. Those services outlive the object
// they were built in, so the test that installs them clears them at its end.
constexpr const char* kSetFile = "Saves/dungeon/dungeonSet.xml";
constexpr const char* kJointFile = "Saves/dungeon/jointPtn.xml";
constexpr const char* kCollectFile = "Saves/dungeon/collectPtn.xml";

using DungeonDataTest = TableFileTest;

TEST_F(DungeonDataTest, SetsFindTheirPatterns) {
    TableXml sets;
    sets.row().set("dungeonSetTag", tag(TagGroup::DungeonSet, 7)).set("jointPtnTag", tag(TagGroup::JointPattern, 5))
        .set("mapMin", 4).set("mapMax", 9).set("collectPtnTag", tag(TagGroup::CollectPattern, 1));
    // Empty tags are read as -1, so set 8 exists but leads to no pattern: findJointPtn(8) is null
    // and its collection list stays empty.
    sets.row().set("dungeonSetTag", tag(TagGroup::DungeonSet, 8)).set("jointPtnTag", "").set("collectPtnTag", "");
    writeTable(kSetFile, sets);
    TableXml joints;
    // Column S01 fills cells[0], so a cell's index is its column number less one: S08 fills
    // cells[7] and S100 fills cells[99].
    joints.row().set("jointPtnTag", tag(TagGroup::JointPattern, 5)).set("S01", 0).set("S07", 5).set("S08", 2)
        .set("S99", 1).set("S100", 1).set("S114", -1);
    writeTable(kJointFile, joints);
    TableXml collects;
    collects.row().set("collectPtnTag", tag(TagGroup::CollectPattern, 1)).set("itemGroupTag", tag(TagGroup::CollectGroup, 3))
        .set("chgLv", 300).set("chgMin", 1).set("chgMax", 2);
    collects.row().set("collectPtnTag", tag(TagGroup::CollectPattern, 0));
    // A pattern may span several rows: this one shares tag 1 with the first row, and both are
    // returned in file order, skipping the row of pattern 0 between them.
    collects.row().set("collectPtnTag", tag(TagGroup::CollectPattern, 1)).set("chgLv", 7);
    writeTable(kCollectFile, collects);

    DungeonData* dungeons = DungeonData::getInstance();
    ASSERT_TRUE(dungeons->loadAll());
    // Ids outside the range answer null, and so does id 9, for which no row was written.
    for (const int outside : {-1, kDungeonSetCount})
        EXPECT_EQ(dungeons->findDungeonSet(outside), nullptr) << outside;
    EXPECT_EQ(dungeons->findDungeonSet(9), nullptr);
    const DungeonSetRecord* set = dungeons->findDungeonSet(7);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->mapMax, 9);

    // The argument is a set id, not a pattern id: set 7 names pattern 5, the one joint row
    // written.
    const JointPtnRecord* joint = dungeons->findJointPtn(7);
    ASSERT_NE(joint, nullptr);
    ASSERT_EQ(joint->cells.size(), size_t(kDungeonCellCount));
    EXPECT_EQ(joint->cells[0], DUNGEON_CELL_ORDINARY);
    EXPECT_EQ(joint->cells[1], DUNGEON_CELL_NONE);  // absent
    // An unknown value is no cell at its own place; the cells after it keep theirs.
    EXPECT_EQ(joint->cells[6], DUNGEON_CELL_NONE);
    EXPECT_EQ(joint->cells[7], DUNGEON_CELL_REQUIRED);
    EXPECT_EQ(joint->cells[98], DUNGEON_CELL_START);
    EXPECT_EQ(joint->cells[99], DUNGEON_CELL_START);
    EXPECT_EQ(joint->cells[49], DUNGEON_CELL_NONE);
    EXPECT_EQ(dungeons->findJointPtn(8), nullptr);

    // The null entry stands for what the caller already had: the lookup appends its two rows
    // behind it, giving 3, so a caller who wants a fresh list must clear it first.
    std::vector<const CollectPtnRecord*> collected{nullptr};
    dungeons->getCollectPtnList(collected, 7);
    ASSERT_EQ(collected.size(), 3u);  // what was in the list stays
    EXPECT_EQ(collected[1]->chgLv, 44);  // the low 8 bits of 300
    EXPECT_EQ(collected[1]->itemGroupId, 3);
    EXPECT_EQ(collected[2]->chgLv, 7);
    collected.clear();
    dungeons->getCollectPtnList(collected, 8);  // no collection pattern
    EXPECT_TRUE(collected.empty());
    EXPECT_EQ(dungeons->findDungeonSet(8)->collectPtnId, -1);

    // Loading again keeps one copy of every table.
    ASSERT_TRUE(dungeons->loadAll());
    EXPECT_EQ(dungeons->getDungeonSets().size(), 2u);
    EXPECT_EQ(dungeons->getCollectPatterns().size(), 3u);
}

TEST_F(DungeonDataTest, DemoTablesAndMissingFiles) {
    DungeonData* dungeons = DungeonData::getInstance();
    EXPECT_FALSE(dungeons->loadAll());
    ASSERT_TRUE(writeDemoDungeonTables(demoSink()));
    ASSERT_TRUE(dungeons->loadAll());
    const JointPtnRecord* joint = dungeons->findJointPtn(0);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->cells[38], DUNGEON_CELL_START);
    EXPECT_EQ(joint->cells[56], DUNGEON_CELL_REQUIRED);
    const DungeonSetRecord* threeFloors = dungeons->findDungeonSet(4);
    ASSERT_NE(threeFloors, nullptr);
    EXPECT_EQ(threeFloors->mapMin, 3);
    EXPECT_EQ(threeFloors->mapMax, 3);
    // The load reads kCollectFile from this path in the test folder. Losing one of the three
    // tables fails the load, yet the five sets stay available.
    std::filesystem::remove(m_folder / "Saves_EN/dungeon/collectPtn.xml.e");
    EXPECT_FALSE(dungeons->loadAll());
    EXPECT_EQ(dungeons->getDungeonSets().size(), 5u);

    setDungeonStateFlag(1);
    EXPECT_EQ(getDungeonStateFlag(), 1);
    // The flag is reached through free functions, not through the tables, so it is put back to 0
    // for later tests.
    setDungeonStateFlag(0);
}

using SchoolMapDataTest = TableFileTest;

TEST_F(SchoolMapDataTest, PlacesLoadOnceWithTheirClosedTimes) {
    TableXml xml;
    // 65537 is 65536 + 1 and would come back as 1 from a 16-bit field, so name_id needs a wider
    // one.
    xml.row().set("parent", tag(TagGroup::SchoolMap, 3)).set("name_id", 65537).set("time_zone_2", "FALSE")
        .set("ev_begin", tag(TagGroup::Event, 40));
    xml.row().set("time_zone_2", "0").set("time_zone_5", "");
    writeTable(SchoolMapData::kPath, xml);
    SchoolMapData* map = SchoolMapData::getInstance();
    ASSERT_TRUE(map->loadAll());
    // A second load replaces the entries rather than adding to them, so the count stays 2.
    ASSERT_TRUE(map->loadAll());
    ASSERT_EQ(map->getEntries().size(), 2u);
    const SchoolMapEntry& first = *map->getEntry(0);
    EXPECT_EQ(first.index, 0);
    EXPECT_EQ(first.parent, 3);
    EXPECT_EQ(first.name_id, 65537);
    EXPECT_EQ(first.ev_begin, 40);
    EXPECT_EQ(first.ev_end, -1);
    EXPECT_EQ(first.time_zone[2], 0);
    const SchoolMapEntry& second = *map->getEntry(1);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(second.parent, -1);
    EXPECT_EQ(second.time_zone[2], 1);  // any text but "false" closes the place
    EXPECT_EQ(second.time_zone[5], 1);
    EXPECT_EQ(second.time_zone[0], 0);  // absent
    EXPECT_EQ(map->getEntry(2), nullptr);

    // Both elements are left open, so parsing fails and the two earlier entries survive.
    writeTableText(SchoolMapData::kPath, "<root><row>");
    EXPECT_FALSE(map->loadAll());
    EXPECT_EQ(map->getEntries().size(), 2u);
    ASSERT_TRUE(writeDemoSchoolMap(demoSink()));
    ASSERT_TRUE(map->loadAll());
    EXPECT_EQ(map->getEntries().size(), size_t(kSchoolMapPlaceCount));
}

// A place is open when its begin event has run (or it names none), its end and exclusion events
// have not, and it is not closed in the current part of the day (none: -1).
TEST_F(SchoolMapDataTest, APlaceIsOpenBetweenItsEventsAndOutsideItsClosedTimes) {
    // Static, so that the service lambdas can read them without capturing anything.
    static std::set<int32_t> s_ran;
    static int32_t s_zone = -1;
    SchoolMapData::Services services;
    services.eventExecCount = [](int32_t event) { return s_ran.count(event) != 0 ? 1 : 0; };
    services.timeZone = []() { return s_zone; };
    SchoolMapData::setServices(services);
    SchoolMapEntry place;
    place.ev_begin = 10;
    place.ev_end = 11;
    place.ev_ex = 12;
    place.time_zone[3] = 1;
    SchoolMapEntry plain;
    SchoolMapData* map = SchoolMapData::getInstance();
    map->setEntries({place, plain});
    struct Case {
        std::set<int32_t> ran;
        int32_t zone;
        bool open;
    } const cases[] = {
        {{}, -1, false},          {{10}, -1, true},  {{10, 11}, -1, false}, {{10, 12}, -1, false},
        {{10}, 3, false},         {{10}, 2, true},   {{10}, 6, true},
    };
    // With event 10 run, zone 3 closes the place through time_zone[3]; zone 2 carries no mark and
    // zone 6 lies past the slots, so neither closes it.
    for (const Case& c : cases) {
        s_ran = c.ran;
        s_zone = c.zone;
        EXPECT_EQ(map->isOpen(0), c.open) << c.ran.size() << " events run, zone " << c.zone;
    }
    s_ran = {};
    s_zone = 3;
    EXPECT_TRUE(map->isOpen(1)) << "a place without events or closed times";
    EXPECT_FALSE(map->isOpen(2)) << "outside the list";
    EXPECT_EQ(map->getChildren(-1), (std::vector<int32_t>{0, 1}));
    bool notFound = false;
    EXPECT_EQ(map->getLinkedFieldMap(0, &notFound), -1);
    EXPECT_TRUE(notFound) << "no link lookup installed";
    SchoolMapData::setServices({});
}

} // namespace
