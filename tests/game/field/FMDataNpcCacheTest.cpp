// The NPC cache: tables written and read back, another version, a missing file and a file cut
// or damaged anywhere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MountedRootSupport.h"
#include "NpcCacheWriter.h"
#include "field/FMDataNpcXml.h"

namespace {

// Builds a set with one record in each keyed table and two entries. The base shifts the ids so
// that sets can be told apart: base 0 gives marker 1, people 2 and message 3, while base 20 gives
// 21, 22 and 23. The marker's map is a parameter because the mission set names a real map and the
// field-map sets use -1.
FMDataNpcTables sampleNpcTables(int32_t base, int32_t markerMap) {
    FMDataNpcTables t;
    FMDataNpcChoice choice;
    choice.choiceId = 2;
    choice.choiceStr[0] = 100 + base;
    choice.mesChoice[1] = base + 3;
    // The choice key is 2 whatever the base, and the message below refers to it by that number.
    t.mapChoiceData[2] = choice;
    FMDataNpcMarker marker;
    marker.markerId = base + 1;
    marker.fieldMapId = markerMap;
    marker.pos[0] = 1.5f;
    marker.pos[2] = -2.25f;
    marker.outRotateY = 90.0f;
    marker.moveSpeed = 1.2f;
    marker.moveMotNo = 7;
    t.mapMarkerData[marker.markerId] = marker;
    FMDataNpcPeople people;
    people.peopleId = base + 2;
    people.charaId = 40 + base;
    people.nameId = 12;
    people.attachOid = "hand_r";
    people.effNo = 3;
    people.effColor[2] = 0.5f;
    people.talk = true;
    people.alwaysMove = true;
    people.script = "npc_walk";
    people.partsConfig = 4;
    t.mapPeopleData[people.peopleId] = people;
    FMDataNpcMessage message;
    message.messageId = base + 3;
    message.charaId = 40 + base;
    message.firstMessage = 900;
    message.questId = 5;
    message.choiceId = 2;
    message.nextMessageId = -1;
    t.mapMessageData[message.messageId] = message;
    FMDataNpcOutput entry;
    entry.markerId = marker.markerId;
    entry.peopleId = people.peopleId;
    entry.startEv = 10;
    entry.exceptEv[3][1] = 44;
    entry.addWeek = 0b11111;
    entry.addTimeZone = 0b1111;
    entry.addWeather = 0b101;
    entry.msgInterval = 4.5f;
    entry.isLoop = true;
    entry.messageId = message.messageId;
    entry.cameraType = 2;
    entry.bound = true;  // not stored
    t.vecNpcData.push_back(entry);
    // The second entry is a copy of the first with three fields changed. Its marker, base + 9, has
    // no record in the set, so a reference that leads nowhere must survive the round trip too.
    entry.isLoop = false;
    entry.issueMission = -1;
    entry.markerId = base + 9;
    t.vecNpcData.push_back(entry);
    return t;
}

class FMDataNpcCacheTest : public testsupport::MountedRootTest {
protected:
    // The instance outlives a test, so without this the next test would start with the tables
    // loaded here.
    void TearDown() override {
        FMDataNpcXml::destroyInstance();
        MountedRootTest::TearDown();
    }
    void writeCache(const std::string& bytes) { writeHostFile(FMDataNpcXml::kCacheFile, bytes); }
    // Fetches the instance on each call, since the tests destroy it midway and a kept reference
    // would then dangle.
    static FMDataNpcXml& npc() { return *FMDataNpcXml::getInstance(); }

    FMDataNpcTables m_mission = sampleNpcTables(0, 61);
    std::map<int32_t, FMDataNpcTables> m_maps = {{61, sampleNpcTables(20, -1)}, {89, sampleNpcTables(30, -1)}};
};

TEST_F(FMDataNpcCacheTest, TablesRoundTripButForBoundFlags) {
    writeCache(encodeNpcCache(m_mission, m_maps));
    ASSERT_TRUE(npc().load());
    // sameStored leaves the bound flag out: the samples have it set, the loaded entries do not,
    // and the sets still count as equal.
    EXPECT_TRUE(npc().getMissionTables().sameStored(m_mission));
    ASSERT_EQ(npc().getAllFieldMapTables().size(), 2u);
    for (const auto& [id, tables] : m_maps)
        EXPECT_TRUE(npc().getFieldMapTables(id).sameStored(tables)) << "map " << id;
    EXPECT_EQ(npc().getMissionTables().mapMarkerData.at(1).fieldMapId, 61) << "the mission marker keeps its map";
    EXPECT_EQ(npc().getFieldMapTables(61).mapMarkerData.at(21).fieldMapId, -1) << "FIELDMAP_NONE reads -1";
    EXPECT_EQ(npc().getFieldMapTables(61).mapMessageData.at(23).nextMessageId, -1);
    const auto& entries = npc().getFieldMapTables(89).vecNpcData;
    EXPECT_TRUE(entries[0].isLoop);
    EXPECT_FALSE(entries[1].isLoop);
    EXPECT_FALSE(entries[0].bound) << "the bound flag is not stored";
    EXPECT_TRUE(npc().isParsed());
}

TEST_F(FMDataNpcCacheTest, FileLayoutOfAnEmptySet) {
    const std::string bytes = encodeNpcCache(FMDataNpcTables{}, {});
    // The first word is the version and the last five are the counts of the one empty set, choices
    // first and entries last. The comparison is by raw bytes, so it expects little-endian words.
    const int32_t expected[] = {257, 1, -1, 0, 0, 0, 0, 0};
    ASSERT_EQ(bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
    std::string entry;
    FMDataNpcTables one;
    one.vecNpcData.resize(1);
    encodeNpcTables(one, entry);
    // Five counts of 4 bytes come first, then the single entry, which has a fixed size.
    EXPECT_EQ(entry.size(), 5 * 4 + kNpcCacheEntryBytes);
    writeCache(bytes);
    // Asking for map 70 creates an empty set for it, and a successful load must drop that set
    // again.
    npc().getFieldMapTables(70);
    ASSERT_TRUE(npc().load());
    EXPECT_TRUE(npc().getAllFieldMapTables().empty());
    EXPECT_TRUE(npc().getMissionTables().empty());
}

TEST_F(FMDataNpcCacheTest, AnotherVersionOrNoFileLeavesTheTablesAlone) {
    std::string bytes = encodeNpcCache(m_mission, m_maps);
    bytes[1] = 0;  // version 1 (257 is 01 01 00 00)
    writeCache(bytes);
    // Three entries are put in by hand to show whether the parser touches the tables. It refuses
    // the version before changing anything, so they stay. Reading and parsing are called apart
    // here to tell a file that was read from a version that was refused.
    npc().getFieldMapTables(61).vecNpcData.resize(3);
    ASSERT_TRUE(npc().readCacheFile());
    EXPECT_FALSE(npc().parseCache());
    EXPECT_EQ(npc().getFieldMapTables(61).vecNpcData.size(), 3u);
    EXPECT_TRUE(npc().getMissionTables().empty());
    std::filesystem::remove(hostPath(FMDataNpcXml::kCacheFile));
    // Unlike the refused version, a missing file does clear the tables: the three entries of map
    // 61 are gone afterwards.
    EXPECT_TRUE(npc().load()) << "a missing cache is no NPCs, not a failed start";
    EXPECT_TRUE(npc().getAllFieldMapTables().empty());
}

TEST_F(FMDataNpcCacheTest, MapsWithoutDataGetAnEmptySetAndKeepTheirFolders) {
    // The getter inserts the empty set it returns, so the map count grows by a mere lookup, while
    // the folder list stays as it was.
    EXPECT_TRUE(npc().getFieldMapTables(72).empty());
    EXPECT_EQ(npc().getAllFieldMapTables().count(72), 1u);
    EXPECT_EQ(npc().getNpcFolders().size(), 28u);
    EXPECT_EQ(npc().getNpcFolders().count(72), 0u);
    // The number in a folder name is not the map id: 65 is S66 and 89 is S88.
    EXPECT_EQ(npc().getNpcFolders().at(65), "S66_S_CLASSROOM_04");
    EXPECT_EQ(npc().getNpcFolders().at(89), "S88_S_WARDEN_ROOM01");
}

TEST_F(FMDataNpcCacheTest, ACutOrDamagedCacheKeepsOnlyWholeRecords) {
    const std::string bytes = encodeNpcCache(m_mission, m_maps);
    // Steps of 3 against 4-byte words reach every place within a word: cuts at 0, 3, 6 and 9 fall
    // on its bytes 0, 3, 2 and 1. The load still returns true for each of them, even for the empty
    // file at cut 0.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        writeCache(bytes.substr(0, cut));
        FMDataNpcXml::destroyInstance();
        ASSERT_TRUE(npc().load());
        // Only the records that came through are compared. The lookup with at() throws for a key
        // the source never had, so an invented record fails the test as well.
        for (const auto& [key, people] : npc().getMissionTables().mapPeopleData)
            EXPECT_EQ(people, m_mission.mapPeopleData.at(key)) << "cut at " << cut;
        for (const auto& [id, tables] : npc().getAllFieldMapTables()) {
            const FMDataNpcTables& full = m_maps.at(id);
            for (const auto& [key, marker] : tables.mapMarkerData)
                EXPECT_EQ(marker, full.mapMarkerData.at(key)) << "cut at " << cut;
            for (const auto& [key, message] : tables.mapMessageData)
                EXPECT_EQ(message, full.mapMessageData.at(key)) << "cut at " << cut;
            // Entries are kept all or none: a cut inside the second one must leave an empty list,
            // not a list of one.
            EXPECT_TRUE(tables.vecNpcData.empty() || tables.vecNpcData.size() == full.vecNpcData.size());
        }
    }
    // A count far beyond the data is refused before anything is sized by it.
    std::string huge = encodeNpcCache(FMDataNpcTables{}, {});
    const int32_t count = 0x7fffffff;
    // The set starts after 12 header bytes, and four counts of 4 bytes precede this one. It is the
    // last word of the 32-byte file, so not one entry follows it.
    std::memcpy(&huge[12 + 16], &count, 4);  // the entries' count
    writeCache(huge);
    FMDataNpcXml::destroyInstance();
    ASSERT_TRUE(npc().load());
    EXPECT_TRUE(npc().getMissionTables().vecNpcData.empty());
    // A text longer than the reader takes is refused as well.
    std::string longName = encodeNpcCache(m_mission, {});
    const int32_t length = 5000;
    // Offset 16 lies behind the header and the count of choices. The key is stored as text with
    // its length in front, and it is this length that is overwritten.
    std::memcpy(&longName[16], &length, 4);  // the first choice's key
    writeCache(longName);
    FMDataNpcXml::destroyInstance();
    ASSERT_TRUE(npc().load());
    // Choices are read first, so a refusal at the first key leaves their table empty although the
    // count said 1.
    EXPECT_TRUE(npc().getMissionTables().mapChoiceData.empty());
}

} // namespace
