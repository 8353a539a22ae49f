// The battle voice lists over written files, sorted against the party as loaded.
#include <gtest/gtest.h>

#include <set>

#include "DemoDataTables.h"
#include "../TableTestSupport.h"
#include "data/DataProbe.h"

using namespace tabletest;

namespace {

// Paths as the game names them; the table writers put the English copies under Saves_EN, encoded
// and with ".e" added.
constexpr const char* kPartySkillFile = "Saves/BtlVoice/party_skill_voice.xml";
constexpr const char* kMonsterFile = "Saves/BtlVoice/monster_skill_voice.xml";
constexpr const char* kSupportFile = "Saves/BtlVoice/support_skill_voice.xml";

// The voice files name characters while the lists are kept by party slot, so the party is loaded
// before any voice table. The demo voice files are written for each test but not loaded; a test
// overwrites or removes the ones it is about and then loads.
class BattleVoiceTableTest : public TableFileTest {
protected:
    void SetUp() override {
        TableFileTest::SetUp();
        // Party members are the demo characters 0, 1 and 2.
        ASSERT_TRUE(writeDemoPartyTables(demoSink()));
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        ASSERT_TRUE(writeDemoBattleVoiceTables(demoSink()));
    }
    // getPartySkillVoice answers a varying member of a three-variant group, so one call proves
    // little. Two hundred draws collect the numbers that occur; if the variants are equally
    // likely, missing one is practically impossible. The result is dereferenced unchecked, so the
    // entry must exist.
    static std::set<int32_t> drawnNumbers(const BattleVoiceTable& table, int32_t slot, int32_t entry) {
        std::set<int32_t> seen;
        for (int i = 0; i < 200; ++i)
            seen.insert(table.getPartySkillVoice(slot, entry)->no);
        return seen;
    }
};

TEST_F(BattleVoiceTableTest, DemoTablesAnswerEveryList) {
    BattleVoiceTable* voices = BattleVoiceTable::getInstance();
    ASSERT_TRUE(voices->loadAll());
    EXPECT_EQ(DataProbe::partySkillCount(*voices, 2), 4u);
    EXPECT_EQ(drawnNumbers(*voices, 1, 1), (std::set<int32_t>{2003, 2004, 2005}));
    // Situation 21 starts at row 63.
    ASSERT_NE(voices->getPartySituationVoice(0, 63), nullptr);
    // Three rows belong to a situation, hence 21 x 3 = 63.
    EXPECT_EQ(voices->getPartySituationVoice(0, 63)->no, 1163);
    EXPECT_EQ(voices->getPartySituationVoice(0, 73), nullptr);
    // The party has slots 0 to 2, so slot 3 has no list.
    EXPECT_EQ(voices->getPartySituationVoice(3, 0), nullptr);
    ASSERT_NE(voices->findMonsterVoice(4, 0, 1), nullptr);  // the tagless row continues monster 4
    EXPECT_EQ(voices->findMonsterVoice(4, 0, 1)->no, 5041);
    EXPECT_EQ(voices->findMonsterVoice(4, 1, 1), nullptr);
    for (const int outside : {-1, kBattleVoiceMonsterCount})
        EXPECT_EQ(voices->findMonsterVoice(outside, 0, 0), nullptr);
    ASSERT_NE(voices->getSupportVoice(11), nullptr);
    EXPECT_EQ(voices->getSupportVoice(12), nullptr);
}

// Rows are taken in threes, and a group goes to the slot of the party member named in it. Rows
// without a tag stay with the character before them, and variants that were not filled answer -1.
TEST_F(BattleVoiceTableTest, PartySkillGroupsFollowTheSlotOfTheirCharacter) {
    TableXml xml;
    for (int k = 0; k < 3; ++k)  // no character yet: the group is dropped
        xml.row().set("no", 1 + k);
    // A group whose first record names an outsider and whose second a party member.
    xml.row().set("charaTag", tag(TagGroup::Chara, 300)).set("no", 20);
    xml.row().set("charaTag", tag(TagGroup::Chara, 2)).set("no", 21);
    xml.row().set("no", 22);
    // Seven records of the member in slot 1: two full groups and one of a single variant.
    for (int k = 0; k < 7; ++k) {
        xml.row().set("no", 10 + k).set("frame", k);
        if (k == 0)
            xml.set("charaTag", tag(TagGroup::Chara, 1));
    }
    writeTable(kPartySkillFile, xml);

    BattleVoiceTable* voices = BattleVoiceTable::getInstance();
    ASSERT_TRUE(voices->loadPartySkillVoices());
    ASSERT_EQ(DataProbe::partySkillCount(*voices, 1), 3u);
    EXPECT_EQ(drawnNumbers(*voices, 1, 0), (std::set<int32_t>{10, 11, 12}));
    EXPECT_EQ(drawnNumbers(*voices, 1, 2), (std::set<int32_t>{16, -1}));
    ASSERT_EQ(DataProbe::partySkillCount(*voices, 2), 1u);
    EXPECT_EQ(drawnNumbers(*voices, 2, 0), (std::set<int32_t>{-1, 21, 22}));
    // The untagged rows at the top must not end up in slot 0 by default.
    EXPECT_EQ(DataProbe::partySkillCount(*voices, 0), 0u);
    EXPECT_EQ(voices->getPartySkillVoice(1, 3), nullptr);
    EXPECT_EQ(voices->getPartySkillVoice(1, -1), nullptr);
}

TEST_F(BattleVoiceTableTest, MonsterAndSupportLists) {
    TableXml monsters;
    monsters.row().set("monsterTag", tag(TagGroup::Monster, 8)).set("mode", 1).set("index", 2).set("no", 70);
    // No tag, so this row also belongs to monster 8. It repeats mode 1 and index 2 with another
    // number, and the lookup answers the first match, 70.
    monsters.row().set("mode", 1).set("index", 2).set("no", 71);
    monsters.row().set("mode", 0).set("index", 0);  // no voice number: -1
    writeTable(kMonsterFile, monsters);
    TableXml support;
    for (int s = 0; s < 15; ++s)  // five groups
        support.row().set("no", 100 + s);
    writeTable(kSupportFile, support);

    BattleVoiceTable* voices = BattleVoiceTable::getInstance();
    // loadAll also needs the party skill file; the demo copy from SetUp serves for it.
    ASSERT_TRUE(voices->loadAll());
    ASSERT_NE(voices->findMonsterVoice(8, 1, 2), nullptr);
    EXPECT_EQ(voices->findMonsterVoice(8, 1, 2)->no, 70);
    // The row is found although it has no number, so a caller must check for -1 as well as for
    // null.
    EXPECT_EQ(voices->findMonsterVoice(8, 0, 0)->no, -1);
    EXPECT_EQ(voices->findMonsterVoice(8, 0, 0)->frame, -1);
    // 15 rows in threes make five groups, so 4 is the last valid index.
    EXPECT_EQ(voices->getSupportCount(), 5u);
    EXPECT_NE(voices->getSupportVoice(4), nullptr);
    EXPECT_EQ(voices->getSupportVoice(5), nullptr);
}

TEST_F(BattleVoiceTableTest, AMissingFileEmptiesItsListsAndStopsTheLoad) {
    BattleVoiceTable* voices = BattleVoiceTable::getInstance();
    // A full first load gives each list content, so that what the failed second load leaves behind
    // can be told apart: the files are taken in the order party, monster, support.
    ASSERT_TRUE(voices->loadAll());
    std::filesystem::remove(m_folder / "Saves_EN/BtlVoice/monster_skill_voice.xml.e");
    EXPECT_FALSE(voices->loadAll());
    // The monster list is emptied although its file could not be read, so no rows of the earlier
    // load remain.
    EXPECT_EQ(voices->findMonsterVoice(0, 0, 0), nullptr);
    EXPECT_EQ(DataProbe::partySkillCount(*voices, 0), 4u);  // reloaded before the failure
    EXPECT_EQ(voices->getSupportCount(), 12u);     // not reached: left from the first load
}

} // namespace
