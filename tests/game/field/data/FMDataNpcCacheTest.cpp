// The NPC cache: tables written and read back, another version, a missing file and a file cut
// or damaged anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "MountedRootSupport.h"
#include "NpcCacheWriter.h"
#include "ambrix/core/Framework.h"
#include "files/FileFaultInjector.h"
#include "NpcDataDump.h"
#include "NpcSourceWriter.h"
#include "data/files/DataFileSystem.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/tags/TagTables.h"
#include "field/data/FMDataNpcXml.h"

namespace {

// Encodes in memory, without touching a file. EXPECT_TRUE does not stop the caller: if the encoder
// refuses the tables, the string stays empty and the test goes on with it.
std::string cacheBytes(const FMDataNpcTables& mission, const std::map<int32_t, FMDataNpcTables>& maps) {
    std::string bytes;
    EXPECT_TRUE(FMDataNpcXml::encodeCache(mission, maps, bytes));
    return bytes;
}

// Ids are shifted by base so that sets can be told apart: base 20 gives marker 21, person 22 and
// message 23, while the choice is 2 in every set. Changing an offset here changes the keys that
// the tests look up.
FMDataNpcTables sampleNpcTables(int32_t base, int32_t markerMap) {
    FMDataNpcTables t;
    FMDataNpcChoice choice;
    choice.choiceId = 2;
    choice.choiceStr[0] = 100 + base;
    choice.mesChoice[1] = base + 3;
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
    // The second entry is a copy of the first with three fields changed. Its marker id, base + 9,
    // has no marker in the set: for base 20 it is 29, while the only marker is 21. Storing the
    // tables does not depend on such references.
    entry.isLoop = false;
    entry.issueMission = -1;
    entry.markerId = base + 9;
    t.vecNpcData.push_back(entry);
    return t;
}

// Gives each test a mounted root, a mission set and sets for maps 61 and 89. A test either encodes
// these sets into a file and loads it through the singleton, or puts them into the singleton and
// has that write the file. Since the tables live in a singleton, what one test leaves there would
// reach the next if TearDown did not drop it.
class FMDataNpcCacheTest : public testsupport::MountedRootTest {
protected:
    void TearDown() override {
        FMDataNpcXml::destroyInstance();
        MountedRootTest::TearDown();
    }
    // Puts the given bytes on disk as they are, valid or not. The singleton's own writeCache,
    // called as npc().writeCache(), encodes its current tables instead.
    void writeCache(const std::string& bytes) { writeHostFile(FMDataNpcXml::kCacheFile, bytes); }
    // Asks for the instance on each call, so the first npc() after destroyInstance gives a new
    // one. References taken from the old instance are dead by then.
    static FMDataNpcXml& npc() { return *FMDataNpcXml::getInstance(); }

    FMDataNpcTables m_mission = sampleNpcTables(0, 61);
    std::map<int32_t, FMDataNpcTables> m_maps = {{61, sampleNpcTables(20, -1)}, {89, sampleNpcTables(30, -1)}};
};

TEST_F(FMDataNpcCacheTest, TablesRoundTripButForBoundFlags) {
    writeCache(cacheBytes(m_mission, m_maps));
    ASSERT_TRUE(npc().load());
    EXPECT_TRUE(npc().getMissionTables().sameStored(m_mission));
    ASSERT_EQ(npc().getAllFieldMapTables().size(), 2u);
    for (const auto& [id, tables] : m_maps)
        EXPECT_TRUE(npc().getFieldMapTables(id).sameStored(tables)) << "map " << id;
    EXPECT_EQ(npc().getMissionTables().mapMarkerData.at(1).fieldMapId, 61) << "the mission marker keeps its map";
    EXPECT_EQ(npc().getFieldMapTables(61).mapMarkerData.at(21).fieldMapId, -1) << "FIELDMAP_NONE reads -1";
    EXPECT_EQ(npc().getFieldMapTables(61).mapMessageData.at(23).nextMessageId, -1);
    // The two entries come back in the order they were pushed, the looping one first. The sample
    // sets bound in both, so the flag is lost on the way through the file.
    const auto& entries = npc().getFieldMapTables(89).vecNpcData;
    EXPECT_TRUE(entries[0].isLoop);
    EXPECT_FALSE(entries[1].isLoop);
    EXPECT_FALSE(entries[0].bound) << "the bound flag is not stored";
    EXPECT_TRUE(npc().isParsed());
}

TEST_F(FMDataNpcCacheTest, FileLayoutOfAnEmptySet) {
    // Without records the file is eight 32-bit numbers, 32 bytes. The first, 257, is the version,
    // and the last five are the counts of the mission set's tables. The comparison uses the
    // machine's own byte order, so it holds where 257 is stored as 01 01 00 00.
    const std::string bytes = cacheBytes(FMDataNpcTables{}, {});
    const int32_t expected[] = {257, 1, -1, 0, 0, 0, 0, 0};
    ASSERT_EQ(bytes.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof expected), 0);
    std::string entry;
    FMDataNpcTables one;
    one.vecNpcData.resize(1);
    ASSERT_TRUE(one.write(entry));
    // Five 4-byte counts make 20 bytes, then comes the one entry. The constant has to change along
    // with the fields an entry stores.
    EXPECT_EQ(entry.size(), 5 * 4 + kNpcCacheEntryBytes);
    writeCache(bytes);
    // Asking for map 70 makes an empty set in the singleton. It must be gone after load, which
    // shows that loading replaces the sets that were there.
    npc().getFieldMapTables(70);
    ASSERT_TRUE(npc().load());
    EXPECT_TRUE(npc().getAllFieldMapTables().empty());
    EXPECT_TRUE(npc().getMissionTables().empty());
}

TEST_F(FMDataNpcCacheTest, WriteCacheWritesEveryByteOfALargeFile) {
    npc().getMissionTables() = m_mission;
    FMDataNpcTables& big = npc().getFieldMapTables(61);
    big = m_maps.at(61);
    big.vecNpcData.resize(1500, big.vecNpcData[0]);  // past the writer's flush threshold
    // Each entry gets its own number, so a block that is lost, repeated or out of order in the
    // file shows up in the byte comparison.
    for (size_t i = 0; i < big.vecNpcData.size(); ++i)
        big.vecNpcData[i].senseRange = int32_t(i);
    EXPECT_FALSE(npc().writeCache()) << "the cache's folder does not exist";
    std::filesystem::create_directories(hostPath("Saves/FieldMap/npc"));
    platform::FileFaultInjector faults;
    faults.setPathFilter("fm_data_npc.dat");
    faults.shortenWrite(1, 100);
    // The hook keeps a pointer to the local injector, so it is taken out before the result is
    // checked. An ASSERT between the two calls could leave the test with the hook pointing at a
    // dead object.
    platform::setFileFaultHook(&faults);
    const bool cut = npc().writeCache();
    platform::setFileFaultHook(nullptr);
    EXPECT_FALSE(cut) << "a short write is a failed write";
    ASSERT_TRUE(npc().writeCache());
    const std::string bytes = readHostFile(FMDataNpcXml::kCacheFile);
    EXPECT_GT(bytes.size(), ambrix::FlatDataFile::kFlushThreshold);
    EXPECT_EQ(bytes, cacheBytes(m_mission, npc().getAllFieldMapTables()));
    // This has to be a copy, since big refers into the instance destroyed on the next line.
    const FMDataNpcTables written = big;
    FMDataNpcXml::destroyInstance();
    ASSERT_TRUE(npc().load());
    EXPECT_TRUE(npc().getFieldMapTables(61).sameStored(written));
}

TEST_F(FMDataNpcCacheTest, TextsTheReaderRefusesAreNotWritten) {
    std::filesystem::create_directories(hostPath("Saves/FieldMap/npc"));
    writeCache("previous");
    FMDataNpcTables& map = npc().getFieldMapTables(89);
    map = m_maps.at(89);
    // The limit itself is allowed: a text of kMaxStringLength characters is written, and one
    // character more is refused.
    map.mapPeopleData.begin()->second.script.assign(ambrix::FlatDataFile::kMaxStringLength, 's');
    ASSERT_TRUE(npc().writeCache()) << "the longest text the reader takes";
    map.mapPeopleData.begin()->second.attachOid.assign(ambrix::FlatDataFile::kMaxStringLength + 1, 'a');
    // The successful write replaced the first "previous", so it is put back. Without it the check
    // below could not tell an untouched file from a new one.
    writeCache("previous");
    EXPECT_FALSE(npc().writeCache());
    EXPECT_EQ(readHostFile(FMDataNpcXml::kCacheFile), "previous") << "the file is not opened";
    std::string out = "kept";
    EXPECT_FALSE(FMDataNpcXml::encodeCache(m_mission, npc().getAllFieldMapTables(), out));
    EXPECT_EQ(out, "kept");
}

TEST_F(FMDataNpcCacheTest, AnotherVersionOrNoFileLeavesTheTablesAlone) {
    std::string bytes = cacheBytes(m_mission, m_maps);
    // 257 is 0x0101. Clearing the second byte leaves 1 in the first, so only the version differs
    // from a good file.
    bytes[1] = 0;  // version 1 (257 is 01 01 00 00)
    writeCache(bytes);
    npc().getFieldMapTables(61).vecNpcData.resize(3);
    // Reading and parsing are separate steps: the bytes arrive without trouble, and the parser
    // then turns the version down before it changes a table. The three entries put in beforehand
    // are still there to prove it.
    ASSERT_TRUE(npc().readCacheFile());
    EXPECT_FALSE(npc().parseCache());
    EXPECT_EQ(npc().getFieldMapTables(61).vecNpcData.size(), 3u);
    EXPECT_TRUE(npc().getMissionTables().empty());
    // With no file at all, load reports success and the tables do end up empty, unlike after the
    // refused parse.
    std::filesystem::remove(hostPath(FMDataNpcXml::kCacheFile));
    EXPECT_TRUE(npc().load()) << "a missing cache is no NPCs, not a failed start";
    EXPECT_TRUE(npc().getAllFieldMapTables().empty());
}

// Looking up a map that has no set makes one and keeps it, so even a plain read changes what
// getAllFieldMapTables returns. The folder list is not touched by it. Map ids are not the numbers
// in the folder names: 65 belongs to S66 but 89 to S88, so neither can be worked out from the
// other.
TEST_F(FMDataNpcCacheTest, MapsWithoutDataGetAnEmptySetAndKeepTheirFolders) {
    EXPECT_TRUE(npc().getFieldMapTables(72).empty());
    EXPECT_EQ(npc().getAllFieldMapTables().count(72), 1u);
    EXPECT_EQ(npc().getNpcFolders().size(), 28u);
    EXPECT_EQ(npc().getNpcFolders().count(72), 0u);
    EXPECT_EQ(npc().getNpcFolders().at(65), "S66_S_CLASSROOM_04");
    EXPECT_EQ(npc().getNpcFolders().at(89), "S88_S_WARDEN_ROOM01");
}

TEST_F(FMDataNpcCacheTest, DebugListingsGoOnlyIntoTheNamedFolder) {
    writeCache(cacheBytes(m_mission, m_maps));
    ASSERT_TRUE(npc().load());
    const std::string tables = dumpNpcTables(npc().getFieldMapTables(61));
    // A backward search from position 0 can match only at the very start, so this checks the
    // prefix.
    EXPECT_EQ(tables.rfind("// FIELDMAP_NPC_XML_DATA\n// mapPeopleData size=1\nFIELDMAP_NPC_PEOPLE_", 0), 0u) << tables;
    EXPECT_NE(tables.find(" script=npc_walk\n// mapMessageData size=1\n23\n// vecNpcData size=2\n"), std::string::npos)
        << tables;
    EXPECT_NE(tables.find(" week=0x1f time=0xf weather=0x5 "), std::string::npos) << tables;

    const std::string expected =
        std::string("\nFMDataNpcXml::dump()\n") + getFieldMapTagName(61) + "\n" + getFieldMapTagName(89) + "\n\n\n";
    EXPECT_EQ(dumpNpcData(npc()), expected);
    const std::filesystem::path out = hostPath("listing");
    std::filesystem::create_directories(out);
    ASSERT_TRUE(writeNpcDataDump(out, "npc.txt", npc()));
    EXPECT_EQ(readHostFile("listing/npc.txt"), expected);
    // The name has to be a single file name: an empty one, the parent folder, a path through
    // another folder and an absolute path are refused.
    for (const char* name : {"", "..", "../npc.txt", "sub/npc.txt", "/tmp/npc.txt"})
        EXPECT_FALSE(writeNpcDataDump(out, name, npc())) << "not a plain name: " << name;
    EXPECT_FALSE(writeNpcDataDump(hostPath("no_such_folder"), "npc.txt", npc()));
}

TEST_F(FMDataNpcCacheTest, ACutOrDamagedCacheKeepsOnlyWholeRecords) {
    const std::string bytes = cacheBytes(m_mission, m_maps);
    // Steps of 3 reach each offset within a 4-byte number: cuts at 0, 3, 6 and 9 fall 0, 3, 2 and
    // 1 bytes into one.
    for (size_t cut = 0; cut < bytes.size(); cut += 3) {
        writeCache(bytes.substr(0, cut));
        // A new instance for each cut, so that the records checked come from this file and not
        // from the one before. Loading still succeeds, with the records that could be read in
        // full.
        FMDataNpcXml::destroyInstance();
        ASSERT_TRUE(npc().load());
        for (const auto& [key, people] : npc().getMissionTables().mapPeopleData)
            EXPECT_EQ(people, m_mission.mapPeopleData.at(key)) << "cut at " << cut;
        for (const auto& [id, tables] : npc().getAllFieldMapTables()) {
            const FMDataNpcTables& full = m_maps.at(id);
            for (const auto& [key, marker] : tables.mapMarkerData)
                EXPECT_EQ(marker, full.mapMarkerData.at(key)) << "cut at " << cut;
            for (const auto& [key, message] : tables.mapMessageData)
                EXPECT_EQ(message, full.mapMessageData.at(key)) << "cut at " << cut;
            // The entry list is all or nothing: the sample has two entries, so a cut between them
            // must leave none, not one.
            EXPECT_TRUE(tables.vecNpcData.empty() || tables.vecNpcData.size() == full.vecNpcData.size());
        }
    }
    // A count far beyond the data is refused before anything is sized by it.
    std::string huge = cacheBytes(FMDataNpcTables{}, {});
    const int32_t count = 0x7fffffff;
    // The mission set starts at byte 12. Four counts of 4 bytes come first, so the fifth starts at
    // 28.
    std::memcpy(&huge[12 + 16], &count, 4);  // the entries' count
    writeCache(huge);
    FMDataNpcXml::destroyInstance();
    ASSERT_TRUE(npc().load());
    EXPECT_TRUE(npc().getMissionTables().vecNpcData.empty());
    // A text longer than the reader takes is refused as well.
    std::string longName = cacheBytes(m_mission, {});
    const int32_t length = 5000;
    std::memcpy(&longName[16], &length, 4);  // the first choice's key
    writeCache(longName);
    FMDataNpcXml::destroyInstance();
    ASSERT_TRUE(npc().load());
    EXPECT_TRUE(npc().getMissionTables().mapChoiceData.empty());
}

} // namespace

namespace {

// The sources are read through the game's data files, here the English ones.
class FMDataNpcSourcesTest : public FMDataNpcCacheTest {
protected:
    void SetUp() override {
        // The root is mounted before the data files are installed over it, and TearDown undoes the
        // two in the opposite order.
        FMDataNpcCacheTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
    }
    void TearDown() override {
        uninstallDataFileSystemAccess();
        FMDataNpcCacheTest::TearDown();
    }
    // Skips the 6 characters of "Saves/" in the plain cache path and puts the English folder in
    // front. This relies on the path starting with exactly that folder.
    static std::string englishCache() { return std::string("Saves_EN/") + (FMDataNpcXml::kCacheFile + 6); }
    FolderTableSink& sink() {
        if (!m_sink)
            m_sink = std::make_unique<FolderTableSink>(m_folder, std::vector<std::string>{"Saves_EN"});
        return *m_sink;
    }
    std::unique_ptr<FolderTableSink> m_sink;
};

TEST_F(FMDataNpcSourcesTest, SourcesBuildTheCacheTheGameReads) {
    ASSERT_TRUE(writeAllNpcSources(sink(), npc(), m_mission, m_maps));
    ASSERT_TRUE(npc().buildFromXml());
    // What the sources cannot carry: text ids (named by the text table) and, in a map's own set,
    // effects and marker maps.
    auto expected = [](FMDataNpcTables tables, bool mission) {
        // Works on a by-value copy, so the sample sets stay as they are. The sample's choiceStr of
        // 100 and firstMessage of 900 both have to read back as -1. Marker maps need no change,
        // because the samples for single maps already hold -1.
        for (auto& [key, choice] : tables.mapChoiceData)
            std::fill(std::begin(choice.choiceStr), std::end(choice.choiceStr), -1);
        for (auto& [key, message] : tables.mapMessageData)
            message.firstMessage = message.secondMessage = -1;
        for (auto& [key, people] : tables.mapPeopleData)
            if (!mission) {
                people.effNo = people.effIndex = -1;
                std::fill(std::begin(people.effColor), std::end(people.effColor), 0.0f);
            }
        return tables;
    };
    EXPECT_TRUE(npc().getMissionTables().sameStored(expected(m_mission, true)));
    for (const auto& [id, tables] : m_maps)
        EXPECT_TRUE(npc().getFieldMapTables(id).sameStored(expected(tables, false))) << "map " << id;
    EXPECT_EQ(npc().getMissionTables().mapPeopleData.at(2).effNo, 3) << "the mission set keeps its effects";
    // Every map folder was read, so every map has a set in the cache, most of them empty; the
    // file is byte for byte what the demo tables' writer stores for those tables.
    std::map<int32_t, FMDataNpcTables> maps;
    // With 28 folders and two sample sets this gives 26 empty sets. They must be in the map too,
    // since they take up bytes in the file.
    for (const auto& [id, folder] : npc().getNpcFolders())
        maps[id] = m_maps.count(id) != 0 ? expected(m_maps.at(id), false) : FMDataNpcTables{};
    EXPECT_EQ(npc().getAllFieldMapTables().size(), maps.size());
    FolderTableSink tool(hostPath("tool"), {"Saves_EN"});
    ASSERT_TRUE(writeNpcCache(tool, expected(m_mission, true), maps));
    EXPECT_EQ(readHostFile(englishCache()), readHostFile("tool/" + englishCache()));
}

TEST_F(FMDataNpcSourcesTest, AFailedBuildWritesNoCache) {
    ASSERT_TRUE(writeAllNpcSources(sink(), npc(), m_mission, m_maps));
    // Each build runs over a file with a known text. If the text is still there afterwards, the
    // build failed before it touched the cache.
    const auto buildOver = [&](const char* previous) {
        writeHostFile(englishCache(), previous);
        return npc().buildFromXml();
    };
    {
        // The braces end the framework object and its quit request with it, since a later build in
        // this test has to run to the end.
        ambrix::AXFramework framework;
        framework.requestQuit();
        EXPECT_FALSE(buildOver("before quit")) << "a quit request stops the reading part-way";
        EXPECT_EQ(readHostFile(englishCache()), "before quit");
    }
    platform::FileFaultInjector faults;
    faults.setPathFilter("fm_data_npc.dat");
    faults.failWritesFrom(1, 112);
    platform::setFileFaultHook(&faults);
    EXPECT_FALSE(buildOver("disk full")) << "a write that fails is reported";
    platform::setFileFaultHook(nullptr);
    ASSERT_TRUE(buildOver("replaced"));
    EXPECT_EQ(readHostFile(englishCache()), cacheBytes(npc().getMissionTables(), npc().getAllFieldMapTables()));

    // This source of map 89 ends in the middle of a tag. The old cache survives only because the
    // sources are read before the file is opened for writing.
    ASSERT_TRUE(sink().addTable(FMDataNpcXml::sourcePath("S88_S_WARDEN_ROOM01", "_Output"), "<root><r", true));
    EXPECT_FALSE(buildOver("before the bad source"));
    EXPECT_EQ(readHostFile(englishCache()), "before the bad source");
}

TEST_F(FMDataNpcSourcesTest, SourceAttributeRules) {
    const std::string folder = "S62_M_ROOFTOP_01";
    auto source = [&](const char* suffix, const std::string& rows) {
        return sink().addTable(FMDataNpcXml::sourcePath(folder.c_str(), suffix), "<root>" + rows + "</root>", true);
    };
    // An unknown tag gives id -1, and the person is stored under that key. Letter case does not
    // matter for the flags: "FALSE" clears talk, while no_turn="0" counts as set.
    ASSERT_TRUE(source("_people", "<r people_tag=\"NO_SUCH\" eff_no=\"3\" no_turn=\"0\" talk=\"FALSE\"/>"));
    ASSERT_TRUE(source("_marker", "<r marker_tag=\"FREE_01_00\" fieldmap_tag=\"FIELDMAP_S62_M_ROOFTOP_01\""
                                  " pos_x=\"1\"/><r marker_tag=\"FREE_01_00\" pos_x=\"2\"/>"));
    // is_loop follows another rule than the people's flags: it is read as a number, so "true"
    // leaves it off. A missing add_week gives the mask 0, and a missing marker_tag gives marker
    // -1.
    ASSERT_TRUE(source("_Output", "<r marker_tag=\"FREE_01_00\" is_loop=\"true\"/><r is_loop=\"1\" add_week=\"31\"/>"));
    ASSERT_TRUE(npc().loadAllXml());
    const FMDataNpcTables& map = npc().getFieldMapTables(61);
    const FMDataNpcPeople& people = map.mapPeopleData.at(-1);
    EXPECT_EQ(people.effNo, -1) << "effects only in the mission set";
    EXPECT_TRUE(people.noTurn) << "only \"false\" clears a flag";
    EXPECT_FALSE(people.talk);
    const FMDataNpcMarker& marker = map.mapMarkerData.at(findNpcMarkerTag("FIELDMAP_NPC_MARKER_FREE_01_00"));
    EXPECT_FLOAT_EQ(marker.pos[0], 2.0f) << "the later row wins";
    EXPECT_EQ(marker.fieldMapId, -1);
    EXPECT_EQ(marker.moveMotIdx, 0);
    ASSERT_EQ(map.vecNpcData.size(), 2u);
    EXPECT_FALSE(map.vecNpcData[0].isLoop) << "\"true\" is not a number above 0";
    EXPECT_EQ(map.vecNpcData[0].addWeek, 0);
    EXPECT_TRUE(map.vecNpcData[1].isLoop);
    EXPECT_EQ(map.vecNpcData[1].markerId, -1);

    ASSERT_TRUE(source("_message", "<r message_tag=\"x\""));
    EXPECT_FALSE(npc().loadAllXml()) << "a source that does not parse fails the build";
    EXPECT_FALSE(npc().buildFromXml());
    EXPECT_FALSE(std::filesystem::exists(hostPath(englishCache())));
}

} // namespace
