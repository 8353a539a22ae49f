// The mission and rank tables over written files: the demo set's full tables, the lookups at and
// past their ends (also for a short file), tag and number conversion, and a failed load keeping
// what was read before.
#include <gtest/gtest.h>

#include "MenuDataTables.h"
#include "../TableTestSupport.h"
#include "data/story/MissionXml.h"

using namespace tabletest;

namespace {

// Writes mission and rank tables, loads both with one MissionXml::load call and checks the records
// and the lookups built on them. Rows go through the table writers to plain files, or a test
// writes raw XML where it needs odd or broken text. A load reads the missions first and the ranks
// after them, each table replacing its own records once it has been read. The records live in a
// singleton, so the fixture releases it after each test.
class MissionXmlTest : public TableFileTest {
protected:
    // Records survive a failed load, so without the release those of one test would still be there
    // in the next. The base class cleans up last.
    void TearDown() override {
        MissionXml::release();
        TableFileTest::TearDown();
    }
    void writeMissions(const std::vector<MissionTableRow>& rows) { writePlain(kMissionTablePath, missionTableXml(rows).text()); }
    void writeRanks(const std::vector<RankTableRow>& rows) { writePlain(kRankTablePath, rankTableXml(rows).text()); }
};

TEST_F(MissionXmlTest, TheDemoTablesHoldEveryMissionAndTheRanksInOrder) {
    ASSERT_TRUE(writeDemoMenuDataTables(demoSink()));
    MissionXml* missions = MissionXml::getInstance();
    ASSERT_TRUE(missions->load());
    EXPECT_EQ(missions->getMissionCount(), kMissionIdCount);
    ASSERT_NE(missions->getMission(510), nullptr);
    EXPECT_EQ(missions->getMission(510)->id, 510);
    EXPECT_EQ(missions->getMission(511), nullptr);
    EXPECT_EQ(missions->getMission(-1), nullptr);
    const MissionData* first = missions->getMission(0);
    EXPECT_EQ(first->issueAchievement, 5);
    EXPECT_EQ(first->targets, (std::array<int32_t, 3>{0, -1, -1}));
    EXPECT_EQ(missions->getDungeonSet(2), 0);

    // Thresholds 30, 80, 150, 300, 600: below the first is rank 0, a threshold reaches its rank.
    struct Case {
        int32_t points, rank;
    };
    // The rank is the number of thresholds reached: 80 points reach 30 and 80, which gives rank 2,
    // while 79 reach just 30.
    for (const Case& c : {Case{-5, 0}, Case{29, 0}, Case{30, 1}, Case{79, 1}, Case{80, 2}, Case{600, 5}, Case{99999, 5}})
        EXPECT_EQ(missions->getRankForPoints(c.points), c.rank) << c.points;
    ASSERT_EQ(missions->getRankCount(), 5);
    // Rank numbers run one ahead of record indices: rank 1, reached at 30 points, is described by
    // getRank(0).
    EXPECT_EQ(missions->getRank(0)->threshold, 30);
    EXPECT_EQ(missions->getRank(4)->event, 1704);
    EXPECT_EQ(missions->getRank(5), nullptr);
    EXPECT_EQ(missions->getRank(-1), nullptr);
}

TEST_F(MissionXmlTest, RecordsConvertTheirTagsAndNumbersAndLookupsStopAtTheRecordsRead) {
    std::vector<MissionTableRow> rows(3);
    rows[1].iconMask = 0b1001;
    rows[1].issue = tag(TagGroup::Achievement, 1240);
    // Unknown and empty tags both become -1 and keep their slot, so the targets read back as 7,
    // -1, -1 and are not closed up.
    rows[1].targets = {tag(TagGroup::Achievement, 7), "ACHIEVEMENT_NOT_IN_THE_TABLE", ""};
    rows[1].completionEvent = tag(TagGroup::Event, 1757);
    rows[1].clientName = tag(TagGroup::Name, 481);
    rows[1].dungeonSet = tag(TagGroup::DungeonSet, 211);
    writeMissions(rows);
    writeRanks({{0, ""}, {50, "EVENT_NOT_IN_THE_TABLE"}});
    MissionXml* missions = MissionXml::getInstance();
    ASSERT_TRUE(missions->load());

    const MissionData* mission = missions->getMission(1);
    ASSERT_NE(mission, nullptr);
    EXPECT_EQ(mission->issueAchievement, 1240);
    EXPECT_EQ(mission->targets, (std::array<int32_t, 3>{7, -1, -1}));
    EXPECT_EQ(mission->completionEvent, 1757);
    EXPECT_EQ(mission->clientName, 481);
    EXPECT_EQ(mission->dungeonSet, 211);
    // The mask 0b1001 has bits 0 and 3 set. A bit of -1 must be turned away before any shift,
    // since shifting by a negative count is undefined in C++.
    for (int32_t bit = 0; bit < 4; ++bit)
        EXPECT_EQ(missions->hasIcon(1, bit), bit == 0 || bit == 3) << bit;
    EXPECT_FALSE(missions->hasIcon(1, 31));
    EXPECT_FALSE(missions->hasIcon(1, -1));

    // A record without attributes takes the defaults.
    EXPECT_EQ(missions->getMission(0)->issueAchievement, -1);
    EXPECT_EQ(missions->getMission(0)->completionEvent, -1);
    // Past the three records read: nothing, even inside the mission ids.
    EXPECT_EQ(missions->getMission(3), nullptr);
    EXPECT_EQ(missions->getDungeonSet(3), -1);
    EXPECT_FALSE(missions->hasIcon(3, 0));
    EXPECT_EQ(missions->getRank(1)->event, -1);
    EXPECT_EQ(missions->getRankForPoints(0), 1) << "a threshold of 0 is reached with no points";

    // Numbers are read by their leading digits; text that is no number is 0.
    writePlain(kMissionTablePath, "<M><E point=\"12abc\" category=\"x\" chara_id=\"-3\"/></M>");
    // The rank file from above is still in place, so this load succeeds with one mission. The
    // attributes point, category and chara_id feed points, iconMask and portraitIndex.
    ASSERT_TRUE(missions->load());
    EXPECT_EQ(missions->getMission(0)->points, 12);
    EXPECT_EQ(missions->getMission(0)->iconMask, 0);
    EXPECT_EQ(missions->getMission(0)->portraitIndex, -3);
}

TEST_F(MissionXmlTest, AFailedTableKeepsWhatItHeldAndTheRanksWaitForTheMissions) {
    writeMissions(std::vector<MissionTableRow>(4));
    writeRanks({{10, ""}});
    MissionXml* missions = MissionXml::getInstance();
    ASSERT_TRUE(missions->load());

    writePlain(kMissionTablePath, "<M><E point=\"1\"></M>");  // does not parse
    // The second rank makes the check below tell: had this valid table been read, the rank count
    // would be 2.
    writeRanks({{10, ""}, {20, ""}});
    EXPECT_FALSE(missions->load());
    EXPECT_EQ(missions->getMissionCount(), 4);
    EXPECT_EQ(missions->getRankCount(), 1) << "the rank table is not read after the missions failed";

    writeMissions(std::vector<MissionTableRow>(2));
    writePlain(kRankTablePath, "not xml");
    // The load reports failure although the missions were read: their count drops from 4 to 2
    // while the old rank stays. A false result therefore does not mean that nothing changed.
    EXPECT_FALSE(missions->load());
    EXPECT_EQ(missions->getMissionCount(), 2);
    EXPECT_EQ(missions->getRankCount(), 1);
}

} // namespace
