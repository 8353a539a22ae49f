// The party section and its member records over small party tables: growth branches and levels,
// derived stats with their limits and boosts, growth points, the squad rules, and what a damaged
// party record leaves behind.
#include <gtest/gtest.h>

#include <memory>

#include "DemoTableNames.h"
#include "PackArchiveTestSupport.h"
#include "../SectionTestSupport.h"
#include "TableFiles.h"
#include "TableXml.h"
#include "data/files/DataFileSystem.h"
#include "data/story/FriendData.h"
#include "ambrix/language/LanguageSetting.h"
#include "data/battle/PartyData.h"
#include "save/party/PartyDataManager.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/UserDataParty.h"

using namespace savetest;

namespace {

// Base stats of a level: level x 10 + column; branch rank r adds (r + 1) x 100 + column.
constexpr int32_t base(int32_t level, int32_t column) { return level * 10 + column; }
constexpr int32_t branchRow(int32_t rank, int32_t column) { return (rank + 1) * 100 + column; }

class PartySectionTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        installDataFileSystemAccess(ambrix::kLanguageEnglish);
        writeTables();
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        saveServices() = SaveSectionServices{};
        registerGameSaveSections();
        setGameDataLoaded(true);
        resetGameSections(true);
        UserDataEvent::setFlagValue(UserDataEvent::kFlagLead, charaOf(0));
    }
    void TearDown() override {
        unregisterGameSaveSections();
        PartyData::releaseInstance();
        FriendData::releaseInstance();
        uninstallDataFileSystemAccess();
        packtest::FileSystemTest::TearDown();
    }

    static int32_t charaOf(int32_t slot) { return 3 + slot; }

    void writeTables() {
        TableXml party, skills, general, support, params, growth, supportParams;
        for (int32_t member = 0; member < 3; ++member)
            party.row()
                .set("charaTag", demoTagName(TagGroup::Chara, charaOf(member)))
                .set("genderTag", "")
                .set("growth_atk", 1)
                .set("growth_def", 1)
                .set("growth_sup", 1)
                .set("growth_tec", 1);
        skills.row().set("charaTag", demoTagName(TagGroup::Chara, charaOf(0))).set("skillTag", demoTagName(TagGroup::Skill, 5)).set("lv", 1);
        skills.row().set("skillTag", demoTagName(TagGroup::Skill, 6)).set("lv", 10);
        if (m_eventSkill)
            skills.row().set("skillTag", demoTagName(TagGroup::Skill, 7)).set("lv", -1);
        general.row().set("skillTag", demoTagName(TagGroup::Skill, 30)).set("lv", 1);
        support.row().set("charaTag", demoTagName(TagGroup::Chara, 20));
        for (int32_t level = 1; level <= 99; ++level) {
            params.row();
            for (int32_t column = 0; column < 6; ++column)
                for (int32_t member = 0; member < 3; ++member)
                    params.set("param" + std::to_string(column) + std::to_string(member), base(level, column));
        }
        for (int32_t rank = 0; rank < m_growthRows; ++rank) {
            growth.row();
            for (int32_t column = 0; column < 6; ++column)
                for (int32_t member = 0; member < 3; ++member)
                    growth.set("growth" + std::to_string(column) + std::to_string(member),
                               rank == 0 && m_negativeFirstRank ? -branchRow(rank, column) : branchRow(rank, column));
        }
        supportParams.row().set("param0000", 1);
        FolderTableSink sink(m_folder, {"Saves_EN"});
        ASSERT_TRUE(sink.addTable("Saves/party/party_data.xml", party.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/party_skill.xml", skills.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/party_general_skill.xml", general.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/support_data.xml", support.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/party_param.xml", params.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/growth_param.xml", growth.text(), true));
        ASSERT_TRUE(sink.addTable("Saves/party/support_param.xml", supportParams.text(), true));
    }
    // Writes the tables again with the current options and starts a fresh party over them.
    void reloadTables() {
        writeTables();
        PartyData::releaseInstance();
        ASSERT_TRUE(PartyData::getInstance()->loadAll());
        resetGameSections(true);
    }

    int32_t m_growthRows = 30;
    bool m_negativeFirstRank = false;
    bool m_eventSkill = false;
};

// The section finds a character's slot in the party table itself, and the table's reader answers
// the same: each member's slot, -1 for a character of no slot and once the table is gone.
TEST_F(PartySectionTest, ACharactersSlotIsTheOneItsPartyRecordNames) {
    for (int32_t slot = 0; slot < UserDataParty::kSlotCount; ++slot) {
        EXPECT_EQ(UserDataParty::findSlot(charaOf(slot)), slot);
        EXPECT_EQ(PartyDataManager::findPartySlot(charaOf(slot)), slot);
    }
    EXPECT_EQ(UserDataParty::findSlot(charaOf(7)), -1);
    PartyData::releaseInstance();
    EXPECT_EQ(UserDataParty::findSlot(charaOf(0)), -1) << "no table, no slot";
    ASSERT_TRUE(PartyData::getInstance()->loadAll());
}

TEST_F(PartySectionTest, BranchPointsRaiseTheLevelAndTheirStats) {
    PartyMember& m = *UserDataParty::getMember(0);
    EXPECT_EQ(m.getCharaId(), charaOf(0));
    EXPECT_EQ(m.getLevel(), 1);
    EXPECT_EQ(m.getParam(2), base(1, 0));
    // One rank in each branch: branch 2 raises stats 1 and 5 by its first row.
    EXPECT_EQ(m.getParam(20), branchRow(0, 1));
    EXPECT_EQ(m.getParam(24), branchRow(0, 5));
    EXPECT_EQ(m.getParam(0), m.getParam(59));

    m.addParam(0, -50);
    m.addDistribution(1, 2);
    EXPECT_EQ(m.getLevel(), 2);
    EXPECT_EQ(m.getParam(2), base(2, 0));
    EXPECT_EQ(m.getParam(20), branchRow(0, 1) + branchRow(1, 1));
    EXPECT_EQ(m.getParam(24), branchRow(0, 5) + branchRow(1, 5));
    EXPECT_EQ(m.getParam(0), m.getParam(59)); // restored to the new maximum

    m.setDistribution(5, -1);
    EXPECT_EQ(m.getGrowthPoints(), 5);
    m.setDistribution(9, 4);
    EXPECT_EQ(m.getGrowthPoints(), 5);
    // A branch never adds more ranks than its table has rows.
    m.setDistribution(1000, 3);
    int32_t allRows = 0;
    for (int32_t r = 0; r < 30; ++r)
        allRows += branchRow(r, 4);
    EXPECT_EQ(m.getParam(23), allRows);
}

// A rank adds its row as stored, a negative one too; ranks past the rows the file holds add
// nothing rather than the table's -1 fill.
TEST_F(PartySectionTest, BranchRanksAddTheirStoredRowsOnly) {
    m_growthRows = 3;
    m_negativeFirstRank = true;
    reloadTables();
    const int32_t proposed[4] = {1, 1, 1, 1};
    int32_t bonus[6];
    PartyDataManager::computeBranchBonus(0, proposed, bonus);
    EXPECT_EQ(bonus[4], -branchRow(0, 4)) << "a negative row lowers the stat";
    EXPECT_EQ(bonus[0], -branchRow(0, 0));
    const int32_t many[4] = {2, 0, 5, 30};
    PartyDataManager::computeBranchBonus(0, many, bonus);
    EXPECT_EQ(bonus[2], -branchRow(0, 2) + branchRow(1, 2));
    EXPECT_EQ(bonus[0], 0);
    EXPECT_EQ(bonus[1], -branchRow(0, 1) + branchRow(1, 1) + branchRow(2, 1)) << "five ranks, three rows";
    EXPECT_EQ(bonus[4], -branchRow(0, 4) + branchRow(1, 4) + branchRow(2, 4));
}

// An entry the events decide (minimum -1) counts in both skill collections alike.
TEST_F(PartySectionTest, BothSkillCollectionsKeepTheEntriesTheEventsDecide) {
    m_eventSkill = true;
    reloadTables();
    std::vector<int32_t> learnt, available;
    PartyDataManager::collectLearntSkills(0, learnt);
    UserDataParty::getMember(0)->collectAvailableSkills(available);
    EXPECT_EQ(learnt, (std::vector<int32_t>{5, 7, 30})) << "the general skill follows";
    EXPECT_EQ(available, learnt);
    std::vector<int32_t> between;
    PartyDataManager::collectSkillsLearntBetween(0, 10, between);
    EXPECT_EQ(between, (std::vector<int32_t>{6})) << "no level brings it";
}

PartyMember* g_droppedFor = nullptr;
int32_t g_levelWhenDropped = 0;

TEST_F(PartySectionTest, ResettingTheDistributionReturnsThePointsThenDropsSkillChoices) {
    saveServices().dropUnusableSkillChoices = [](PartyMember& member) {
        g_droppedFor = &member;
        g_levelWhenDropped = member.getLevel();
    };
    PartyMember& m = *UserDataParty::getMember(1);
    m.setDistribution(3, 2); // two ranks above the start raise the level to 3
    ASSERT_EQ(m.getLevel(), 3);
    m.setDistribution(4, -1);
    m.resetDistribution();
    EXPECT_EQ(m.getGrowthPoints(), 6);
    EXPECT_EQ(m.getLevel(), 1);
    EXPECT_EQ(g_droppedFor, &m);
    EXPECT_EQ(g_levelWhenDropped, 1); // the choices are checked against the reset level
}

TEST_F(PartySectionTest, DerivedStatsAreBoostedThenLimited) {
    PartyMember& m = *UserDataParty::getMember(1);
    m.setParam(2 + 15, 301);
    m.setParam(2 + 6, -7);
    UserDataParty::setTempUpParam(1, 15, -50);
    UserDataParty::setTempUpParam(1, 6, -50);
    m.recalcParams();
    EXPECT_EQ(m.getParam(59 + 15), 150);
    EXPECT_EQ(m.getParam(59 + 6), -3);

    struct Case {
        int32_t stat, value, derived;
    } cases[] = {{15, 1200, 999}, {6, -150, -100}, {16, 150, 100}, {10, 40, 40}};
    UserDataParty::clearTempUpParams();
    for (const Case& c : cases) {
        m.setParam(2 + c.stat, c.value);
        m.recalcParams();
        EXPECT_EQ(m.getParam(59 + c.stat), c.derived) << c.stat;
    }
    // Stat 0 never falls below 1.
    m.setParam(2, -10000);
    m.setParam(19, 0);
    m.recalcParams();
    EXPECT_EQ(m.getParam(59), 1);
    EXPECT_EQ(m.getParam(0), 1);
}

TEST_F(PartySectionTest, ParametersLevelsAndGrowthPointsStayInRange) {
    PartyMember& m = *UserDataParty::getMember(0);
    EXPECT_EQ(m.getParam(76), -1);
    EXPECT_EQ(m.getParam(-1), -1);
    const int32_t before = m.getParam(0);
    m.setParam(-1, 5);
    m.setParam(76, 5);
    EXPECT_EQ(m.getParam(0), before);
    m.setLevel(0);
    EXPECT_EQ(m.getLevel(), 1);
    m.setLevel(70);
    EXPECT_EQ(m.getLevel(), 50);

    m.setGPGainFlag(false);
    m.addGrowthPoints(0);
    EXPECT_FALSE(m.getGPGainFlag());
    m.setGrowthPoints(8);
    m.setGPGainFlag(false);
    m.addGrowthPoints(-3);
    EXPECT_EQ(m.getGrowthPoints(), 5);
    EXPECT_FALSE(m.getGPGainFlag());
    m.setGrowthPoints(8);
    m.setGPGainFlag(false);
    m.setLevel(45);
    EXPECT_EQ(PartyDataManager::getUsableGrowthPoints(0), 5);
    EXPECT_EQ(m.getGrowthPoints(), 5);
    EXPECT_FALSE(m.getGPGainFlag());
    EXPECT_EQ(PartyDataManager::getUsableGrowthPoints(3), -1);
}

// Only a growth raises the flag: the party data lowers the counter and the growth window stores its
// own value, and neither may announce new points by doing so.
TEST_F(PartySectionTest, SettingGrowthPointsRaisesTheFlagOnlyWhenTheyGrow) {
    struct Case {
        int32_t before, value;
        bool raised;
    };
    const Case kCases[] = {{8, 9, true}, {8, 8, false}, {8, 3, false}, {0, -1, false}, {-5, 0, true}};
    PartyMember& m = *UserDataParty::getMember(0);
    for (const Case& c : kCases) {
        m.setGrowthPoints(c.before);
        m.setGPGainFlag(false);
        m.setGrowthPoints(c.value);
        EXPECT_EQ(m.getGrowthPoints(), c.value);
        EXPECT_EQ(m.getGPGainFlag(), c.raised) << c.before << " -> " << c.value;
    }
}

TEST_F(PartySectionTest, SkillListsFollowTheTableAndTheLevel) {
    PartyMember& m = *UserDataParty::getMember(0);
    ASSERT_EQ(m.getSkillCount(), 3); // two own skills, then the general one
    EXPECT_EQ(m.getSkillIdAt(0), 5);
    EXPECT_EQ(m.getSkillIdAt(2), 30);
    EXPECT_EQ(m.getSkillIdAt(3), -1);
    EXPECT_TRUE(m.isSkillUsable(0));
    EXPECT_FALSE(m.isSkillUsable(1)); // learnt at level 10
    std::vector<int32_t> learnt;
    m.collectSkillsLearntBy(learnt, 10);
    EXPECT_EQ(learnt, (std::vector<int32_t>{6}));
    EXPECT_EQ(m.findSkillIndex(30), 2);
}

TEST_F(PartySectionTest, SquadRulesKeepTheLeadAndPackTheSquad) {
    ASSERT_TRUE(UserDataParty::joinSquad(0));
    EXPECT_TRUE(UserDataParty::getMember(0)->isActive());
    EXPECT_TRUE(UserDataParty::getMember(0)->isJoined());
    ASSERT_TRUE(UserDataParty::joinSquad(1));
    ASSERT_TRUE(UserDataParty::joinSquad(2));
    EXPECT_FALSE(UserDataParty::joinSquad(1));
    EXPECT_FALSE(UserDataParty::joinSquad(3));

    ASSERT_TRUE(UserDataParty::leaveSquad(1));
    EXPECT_EQ(UserDataParty::squad()[0], 0);
    EXPECT_EQ(UserDataParty::squad()[1], 2);
    EXPECT_EQ(UserDataParty::squad()[2], -1);
    EXPECT_FALSE(UserDataParty::getMember(1)->isActive());
    EXPECT_TRUE(UserDataParty::getMember(1)->isJoined());
    EXPECT_FALSE(UserDataParty::leaveSquad(0)); // the lead
    EXPECT_FALSE(UserDataParty::leaveSquad(-1));

    UserDataParty::joinSquad(1);
    UserDataParty::keepOnlyLead();
    EXPECT_EQ(UserDataParty::getSquadCount(), 1);
    EXPECT_TRUE(UserDataParty::getMember(1)->isActive());
    EXPECT_TRUE(UserDataParty::getMember(2)->isActive());
    EXPECT_EQ(UserDataParty::getTempUpParam(0, 17), 0);
    UserDataParty::setMemberActive(0, false);
    EXPECT_TRUE(UserDataParty::isMemberActive(0));
}

TEST_F(PartySectionTest, MemberRecordIsStoredInItsFileOrder) {
    ASSERT_TRUE(UserDataParty::joinSquad(0));
    PartyMember& m = *UserDataParty::getMember(0);
    m.setConditionValue(0x01020304);
    m.setGrowthPoints(5);
    m.setParam(75, 0x0A0B0C0D);
    UserDataParty section;
    ByteBuffer buffer;
    writeSection(section, buffer);
    // The member records follow the version field and the raw member count.
    UserDataBase in;
    in.attach(&buffer, kSaveArchiveHeaderBytes);
    ASSERT_TRUE(in.findRecord("party"));
    int16_t version = 0;
    int32_t count = 0;
    ASSERT_TRUE(in.readField("version", &version, 2, 2));
    ASSERT_TRUE(in.readBytes(&count, 4, 4));
    EXPECT_EQ(version, 2);
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(in.findRecord("Party"));
    ASSERT_EQ(in.getRecordLength(), kRecordLengthBytes + sizeof "Party" + 374u);
    const std::vector<uint8_t> bytes(buffer.data() + in.position(), buffer.data() + in.position() + 374);
    const auto word = [&](size_t at) {
        return int32_t(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                       bytes[at + 3]);
    };
    EXPECT_EQ(word(0), charaOf(0));
    EXPECT_EQ(word(4), 1);                   // level
    EXPECT_EQ(word(8), 304);                 // parameter blob count
    EXPECT_EQ(word(12 + 75 * 4), 0x0A0B0C0D); // the last parameter
    EXPECT_EQ(word(316), 5);                 // growth points
    EXPECT_EQ(word(320), 16);                // distribution blob count
    EXPECT_EQ(word(324), 1);
    EXPECT_EQ(word(340), 16);                // reserved slots blob count
    EXPECT_EQ(word(344), -1);
    EXPECT_EQ(word(360), 0);                 // reserved A
    EXPECT_EQ(word(364), 0);                 // reserved B
    EXPECT_EQ(word(368), 0x01020304);        // condition value
    EXPECT_EQ(bytes[372], 1);                // joined
    EXPECT_EQ(bytes[373], 1);                // active
    in.closeRecord();
    uint8_t gainFlag = 0;
    ASSERT_TRUE(in.readField("bGPGainFlg", &gainFlag, 1, 4));
    EXPECT_EQ(gainFlag, 1);
}

TEST_F(PartySectionTest, SquadWithEmptyPlacesReadsBackAsSaved) {
    // Keeping only the lead leaves it at its place, with empty places before and after it.
    ASSERT_TRUE(UserDataParty::joinSquad(1));
    ASSERT_TRUE(UserDataParty::joinSquad(0));
    UserDataParty::keepOnlyLead();
    ASSERT_EQ(UserDataParty::squad()[0], -1);
    ASSERT_EQ(UserDataParty::squad()[1], 0);
    UserDataParty section;
    ByteBuffer buffer;
    writeSection(section, buffer);
    UserDataParty::joinSquad(2);
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(UserDataParty::squad()[0], -1);
    EXPECT_EQ(UserDataParty::squad()[1], 0);
    EXPECT_EQ(UserDataParty::squad()[2], -1);
}

TEST_F(PartySectionTest, DamagedPartyRecordsLeaveAValidParty) {
    UserDataParty::joinSquad(0);
    UserDataParty::getMember(2)->setConditionValue(9);
    UserDataParty::getMember(2)->setLevel(20);
    UserDataParty section;
    ByteBuffer buffer;
    // A negative member count: no member is read, all three are initialised.
    buildSectionRecord(buffer, "party", [](UserDataBase& out) {
        const int32_t count = -4;
        out.writeBytes(&count, 4, 4);
        const int32_t squad[3] = {7, 1, 1};
        out.writeArray("m_squad", squad, sizeof squad, 4);
        const int32_t supporters[4] = {1, 2, 3, 4};
        out.writeArray("m_m_equipedSupporter", supporters, sizeof supporters, 4);
    });
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(UserDataParty::getMember(2)->getConditionValue(), 9); // init keeps it
    EXPECT_EQ(UserDataParty::getMember(2)->getLevel(), 1);
    EXPECT_EQ(UserDataParty::getMember(2)->getCharaId(), charaOf(2));
    // A place naming no slot, or a slot twice, is dropped and the squad packed.
    EXPECT_EQ(UserDataParty::squad()[0], 1);
    EXPECT_EQ(UserDataParty::squad()[1], -1);
    std::vector<int32_t> ids;
    UserDataParty::getEquipedSupporters(0, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 4}));
    UserDataParty::getEquipedSupporters(2, ids);
    EXPECT_EQ(ids, (std::vector<int32_t>{-1, -1, -1, -1}));

    // A squad blob cut short by its record: the places it reached are checked all the same.
    buildSectionRecord(buffer, "party", [](UserDataBase& out) {
        const int32_t count = 0;
        out.writeBytes(&count, 4, 4);
        const int32_t squad[2] = {7, 2};
        writeCutShortArray(out, "m_squad", squad, sizeof squad, 12, 4);
    });
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(UserDataParty::squad()[0], 2);
    EXPECT_EQ(UserDataParty::squad()[1], -1);
    EXPECT_EQ(UserDataParty::squad()[2], -1);

    // A huge count reads the three stored members and ignores the rest; levels are brought into range.
    UserDataParty::getMember(1)->setLevel(30);
    writeSection(section, buffer);
    const uint32_t countAt = [&] {
        UserDataBase in;
        in.attach(&buffer, kSaveArchiveHeaderBytes);
        in.findRecord("party");
        in.findRecord("version");
        in.closeRecord();
        return in.position();
    }();
    const uint8_t huge[4] = {0x7F, 0xFF, 0xFF, 0xFF};
    std::memcpy(buffer.data() + countAt, huge, 4);
    UserDataParty::getMember(1)->setLevel(2);
    ASSERT_TRUE(readSection(section, buffer));
    EXPECT_EQ(UserDataParty::getMember(1)->getLevel(), 30);
}

} // namespace
