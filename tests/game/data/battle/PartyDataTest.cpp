// The party data and the support-member lookups over written party files.
#include <gtest/gtest.h>

#include <set>

#include "DemoDataTables.h"
#include "../TableTestSupport.h"
#include "data/battle/SupportMember.h"
#include "data/story/EventExecutedQuery.h"

using namespace tabletest;

namespace {

// The helper that removes a file relies on each path starting with "Saves".
constexpr const char* kPartyFile = "Saves/party/party_data.xml";
constexpr const char* kParamFile = "Saves/party/party_param.xml";
constexpr const char* kGrowthFile = "Saves/party/growth_param.xml";
constexpr const char* kSkillFile = "Saves/party/party_skill.xml";
constexpr const char* kGeneralFile = "Saves/party/party_general_skill.xml";
constexpr const char* kPartySupportFile = "Saves/party/support_data.xml";
constexpr const char* kSupportParamFile = "Saves/party/support_param.xml";

// The events that have run, as the save data would answer.
std::set<int32_t> g_executedEvents;
// Reads the global set at each call, so a test can change which events have run without installing
// the query again.
bool eventHasRun(int32_t eventId) { return g_executedEvents.count(eventId) != 0; }

// Tests write a full demo set, replace or remove single files and load them through the PartyData
// singleton, which the base fixture releases after each test. SupportMember's lookups are checked
// against the same loaded data, with the event query standing between them and the save data.
class PartyDataTest : public TableFileTest {
protected:
    // The query is installed globally, so it is removed and its event set cleared before the base
    // fixture takes down the rest.
    void TearDown() override {
        setEventExecutedQuery(nullptr);
        g_executedEvents.clear();
        TableFileTest::TearDown();
    }
    // Rows of a per-member value file: every value is 100 x (row + 1) + 10 x column + member.
    static TableXml memberRows(const char* format, int rows, int columns, int members) {
        TableXml xml;
        for (int r = 0; r < rows; ++r) {
            xml.row();
            for (int c = 0; c < columns; ++c)
                for (int m = 0; m < members; ++m) {
                    // The format receives the column first and the member second: "param%d%d" with
                    // column 4 and member 2 gives "param42".
                    char name[24];
                    std::snprintf(name, sizeof name, format, c, m);
                    xml.set(name, 100 * (r + 1) + 10 * c + m);
                }
        }
        return xml;
    }
    // Uses characters 10, 11 and so on for slots 0, 1 and so on, with alternating genders. Of the
    // growth values only growth_atk is written, so the others are read as absent.
    void writeParty(int rows) {
        TableXml party;
        for (int i = 0; i < rows; ++i)
            party.row().set("charaTag", tag(TagGroup::Chara, 10 + i)).set("genderTag", tag(TagGroup::Gender, i % 2))
                .set("growth_atk", 2);
        writeTable(kPartyFile, party);
    }
    void writeAllBut(const char* missing) {
        ASSERT_TRUE(writeDemoPartyTables(demoSink()));
        // Skipping the five letters of "Saves" turns "Saves/party/party_param.xml" into
        // "Saves_EN/party/party_param.xml.e", the encoded English copy.
        if (missing != nullptr)
            std::filesystem::remove(m_folder / (std::string("Saves_EN") + (missing + 5) + ".e"));
    }
};

TEST_F(PartyDataTest, DemoTablesLoadAndSupportLookupsAnswerThem) {
    ASSERT_TRUE(writeDemoPartyTables(demoSink()));
    PartyData* party = PartyData::getInstance();
    ASSERT_TRUE(party->loadAll());
    EXPECT_EQ(party->getPartyCount(), 3);
    EXPECT_EQ(party->getSupportCount(), kSupportMemberCount);
    ASSERT_NE(party->getPartyParam(2), nullptr);
    EXPECT_EQ(party->getPartyParam(3), nullptr);
    // The demo file fills the table to its last row; a short file would leave -1 there.
    EXPECT_NE(party->getPartyParam(0)->rows[kPartyParamRowCount - 1][0], -1);
    EXPECT_EQ(party->getPartyData(1)->gender, 1);
    EXPECT_EQ(party->findPartySlot(2), 2);
    EXPECT_EQ(party->findPartySlot(20), -1);

    EXPECT_EQ(SupportMember::getCharaId(3), 23);
    EXPECT_EQ(SupportMember::findByChara(23), 3);
    EXPECT_EQ(SupportMember::getData(11).chargeTime, 210);
    EXPECT_NE(SupportMember::getParam(11), nullptr);
    // Outside 0..11 every lookup answers its default.
    for (const int outside : {-1, 12}) {
        EXPECT_STREQ(SupportMember::getTag(outside), "MissingNumber");
        EXPECT_EQ(SupportMember::getCharaId(outside), -1);
        EXPECT_STREQ(SupportMember::getFullName(outside), "");
        EXPECT_FALSE(SupportMember::isUnlocked(outside));
        EXPECT_EQ(SupportMember::getData(outside).recoveryTurn, 999);
        EXPECT_EQ(SupportMember::getStatusId(outside), -1);
        EXPECT_EQ(SupportMember::getStatusEntries(outside)[0][0], -1);
    }
    EXPECT_EQ(SupportMember::findByChara(600), -1);
    // -1 is also what getCharaId answers outside the range, so it must not be matched to a member.
    EXPECT_EQ(SupportMember::findByChara(-1), -1);
    EXPECT_EQ(std::string(SupportMember::getTag(0)), tag(TagGroup::Support, 0));
    EXPECT_EQ(SupportMember::getStatusId(5), 30);
    EXPECT_EQ(SupportMember::getStatusEntries(5)[1][1], 31);
    // Unused status entries hold -1.
    EXPECT_EQ(SupportMember::getStatusEntries(5)[2][0], -1);

    // Each event unlocks exactly the members whose unlock event it is; members 4 and 5 share 194.
    EXPECT_FALSE(SupportMember::isUnlocked(4));
    g_executedEvents.insert(194);
    // Event 194 is in the set, but without an installed query every member counts as locked.
    EXPECT_FALSE(SupportMember::isUnlocked(4));  // no save data answers yet
    setEventExecutedQuery(eventHasRun);
    const int32_t unlockEvents[12] = {32, 202, 7, 164, 194, 194, 183, 21, 54, 72, 172, 104};
    for (int32_t event : unlockEvents) {
        // Assigning replaces the set, so exactly one event has run in each pass. For 194 members 4
        // and 5 open and the other ten stay locked.
        g_executedEvents = {event};
        for (int32_t m = 0; m < 12; ++m)
            EXPECT_EQ(SupportMember::isUnlocked(m), unlockEvents[m] == event) << "event " << event << ", member " << m;
    }
    // The query is installed by now and event 104 is still in the set, so it is the range check
    // that answers false.
    for (int32_t outside : {-1, 12})
        EXPECT_FALSE(SupportMember::isUnlocked(outside));
}

TEST_F(PartyDataTest, ParameterTablesHoldMinusOneWhereTheFileEnds) {
    writeAllBut(nullptr);
    // Ten rows fill indices 0 to 9. Row 9, column 4, member 2 holds 100 x 10 + 40 + 2 = 1042, and
    // the rows after it stay at -1.
    writeTable(kParamFile, memberRows("param%d%d", 10, 6, 3));
    // 35 rows are more than the growth table takes. The surplus is dropped and the load still
    // succeeds, whereas a surplus row in a parameter file makes loadAll fail.
    writeTable(kGrowthFile, memberRows("growth%d%d", 35, 6, 3));
    PartyData* party = PartyData::getInstance();
    ASSERT_TRUE(party->loadAll());
    const PartyParamTable& member2 = *party->getPartyParam(2);
    EXPECT_EQ(member2.rows[9][4], 1000 + 40 + 2);
    for (int r = 10; r < kPartyParamRowCount; ++r)
        EXPECT_EQ(member2.rows[size_t(r)][0], -1) << r;
    // Growth stops at 30 ranks.
    EXPECT_EQ(party->getGrowthTable(1)->rows[29][5], 3000 + 50 + 1);
}

TEST_F(PartyDataTest, SkillRowsFollowTheirMember) {
    writeAllBut(nullptr);
    // Replaces the demo party, so that character 11 is the member in slot 1.
    writeParty(3);
    TableXml skills;
    skills.row().set("skillTag", tag(TagGroup::Skill, 90)).set("lv", 1);  // no member yet: skipped
    skills.row().set("charaTag", tag(TagGroup::Chara, 11)).set("skillTag", tag(TagGroup::Skill, 1)).set("lv", 300)
        .set("fragmentSlot", 2);
    // Without a charaTag the row stays with character 11.
    skills.row().set("skillTag", tag(TagGroup::Skill, 2)).set("lv", 255).set("startEv", tag(TagGroup::Event, 5));
    skills.row().set("charaTag", tag(TagGroup::Chara, 400)).set("skillTag", tag(TagGroup::Skill, 3));  // not a member
    // Follows a character outside the party, so it is skipped too instead of falling back to
    // member 1, whose list therefore ends with two skills of its own.
    skills.row().set("skillTag", tag(TagGroup::Skill, 4));
    writeTable(kSkillFile, skills);
    TableXml general;
    general.row().set("skillTag", tag(TagGroup::Skill, 50)).set("lv", -1);
    writeTable(kGeneralFile, general);

    PartyData* party = PartyData::getInstance();
    ASSERT_TRUE(party->loadAll());
    EXPECT_EQ(party->getPartyData(0)->growth[1], 0);  // absent growth_def
    const std::vector<PartySkillRecord>& member1 = party->getSkillList(1);
    ASSERT_EQ(member1.size(), 3u);
    EXPECT_EQ(member1[0].skillId, 1);
    // Levels are kept as a signed byte: 300 - 256 = 44, and 255 becomes -1.
    EXPECT_EQ(member1[0].level, 44);  // the low byte of 300
    EXPECT_EQ(member1[0].fragmentSlot, 2);
    EXPECT_EQ(member1[1].level, -1);  // 255: bound to events
    EXPECT_EQ(member1[1].startEvent, 5);
    EXPECT_EQ(member1[1].endEvent, -1);
    // The general skill follows each member's own skills.
    EXPECT_EQ(member1[2].skillId, 50);
    EXPECT_EQ(member1[2].fragmentSlot, -1);
    EXPECT_EQ(member1[2].level, -1);
    // Member 0 has no rows of its own and still gets the general skill.
    ASSERT_EQ(party->getSkillList(0).size(), 1u);
    EXPECT_EQ(party->getSkillList(0)[0].skillId, 50);
    // A slot past the party answers an empty list, so callers can loop over it without a check.
    EXPECT_TRUE(party->getSkillList(3).empty());
}

// The party file is read before the parameter file and stays loaded; the support files come later
// and are never reached, so their count is still 0.
TEST_F(PartyDataTest, FailedStepsStopTheLoad) {
    writeAllBut(kParamFile);
    PartyData* party = PartyData::getInstance();
    EXPECT_FALSE(party->loadAll());
    EXPECT_EQ(party->getPartyCount(), 3);
    EXPECT_EQ(party->getPartyParam(0), nullptr);
    EXPECT_EQ(party->getSupportCount(), 0);
    EXPECT_FALSE(party->loadTable(7));
}

// The fixed tables expect three party rows and a set number of parameter rows. A wrong count makes
// loadAll return false, but the rows that fit are kept and can be read.
TEST_F(PartyDataTest, RowCountsOutsideTheFixedTablesAreReported) {
    writeAllBut(nullptr);
    writeParty(2);
    EXPECT_FALSE(PartyData::getInstance()->loadAll());
    EXPECT_EQ(PartyData::getInstance()->getPartyCount(), 2);
    // Releasing the singleton gives the next case an empty one; pointers from getInstance must be
    // fetched again afterwards.
    PartyData::releaseInstance();

    writeParty(3);
    writeTable(kParamFile, memberRows("param%d%d", kPartyParamRowCount + 1, 6, 3));
    PartyData* party = PartyData::getInstance();
    EXPECT_FALSE(party->loadAll());
    // The last row that fits keeps its own value; the surplus row would have put 100 more here.
    EXPECT_EQ(party->getPartyParam(0)->rows[kPartyParamRowCount - 1][0], 100 * kPartyParamRowCount);
    PartyData::releaseInstance();

    // Writing the whole demo set again also replaces the oversized parameter file, so only the
    // support parameters can fail this load.
    ASSERT_TRUE(writeDemoPartyTables(demoSink()));
    // Two digits each for column and member, since there are twelve members: column 1 of member 11
    // is "param0111".
    writeTable(kSupportParamFile, memberRows("param%02d%02d", kSupportParamRowCount + 1, 2, 12));
    party = PartyData::getInstance();
    EXPECT_FALSE(party->loadAll());
    EXPECT_EQ(party->getSupportParam(11)->rows[kSupportParamRowCount - 1][1],
              100 * kSupportParamRowCount + 10 + 11);
    EXPECT_EQ(party->getSupportParam(12), nullptr);
}

TEST_F(PartyDataTest, LoadingTwiceKeepsOneCopy) {
    ASSERT_TRUE(writeDemoPartyTables(demoSink()));
    PartyData* party = PartyData::getInstance();
    ASSERT_TRUE(party->loadAll());
    // The count from the first load is the reference: a second load that appended its rows, or
    // added the general skills again, would give a longer list.
    const size_t skills = party->getSkillList(0).size();
    ASSERT_TRUE(party->loadAll());
    EXPECT_EQ(party->getPartyCount(), 3);
    EXPECT_EQ(party->getSupportCount(), kSupportMemberCount);
    EXPECT_EQ(party->getSkillList(0).size(), skills);
    EXPECT_NE(party->getPartyParam(2), nullptr);
    EXPECT_EQ(party->getPartyParam(3), nullptr);
}

} // namespace
