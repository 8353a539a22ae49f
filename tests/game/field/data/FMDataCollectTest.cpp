// Collection points and drops: the documents and their refusals, the lookups, the drop rolls with
// their knowledge weighting, and the choice of points per map within the area's limit, all on the
// seeded runtime generator.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "FieldDataTables.h"
#include "field/data/FMDataCollect.h"
#include "field/data/FMDataInformation.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/mode/FMGlobal.h"
#include "platform/system/Crt.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataKnowledge.h"

namespace {

// Fields stand in the order of the brace lists in the tests. {10, 8, 10, -1, kEventRun, 114, 4} is
// a point on map 114 that draws 8 to 10 times from drop group 10 and is ruled out once kEventRun
// has run. An event of -1 sets no condition.
struct PointRow {
    int32_t dropGroup, minRolls, maxRolls, afterEvent, beforeEvent, map, chance;
};
struct DropRow {
    int32_t dropGroup, item, weight, afterEvent, beforeEvent;
};

// Each row carries its own index, because parse refuses a row whose number disagrees with its
// place. The position in the vector is therefore the point number the tests pass to getPoint,
// rollPoint and selectPoints.
std::string pointDocument(const std::vector<PointRow>& rows) {
    std::vector<FieldTableRow> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const PointRow& p = rows[i];
        out.push_back({{"row", std::to_string(i)},
                       {"dropGroup", std::to_string(p.dropGroup)},
                       {"minRolls", std::to_string(p.minRolls)},
                       {"maxRolls", std::to_string(p.maxRolls)},
                       {"afterEvent", std::to_string(p.afterEvent)},
                       {"beforeEvent", std::to_string(p.beforeEvent)},
                       {"map", std::to_string(p.map)},
                       {"chance", std::to_string(p.chance)}});
    }
    return fieldTableDocument(out);
}

// Numbered by position like the points. Order matters here too: a drop group lists its drops in
// this order, and a lookup by item returns the earliest.
std::string dropDocument(const std::vector<DropRow>& rows) {
    std::vector<FieldTableRow> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const DropRow& d = rows[i];
        out.push_back({{"row", std::to_string(i)},
                       {"dropGroup", std::to_string(d.dropGroup)},
                       {"item", std::to_string(d.item)},
                       {"weight", std::to_string(d.weight)},
                       {"afterEvent", std::to_string(d.afterEvent)},
                       {"beforeEvent", std::to_string(d.beforeEvent)}});
    }
    return fieldTableDocument(out);
}

// Maps 10 to 13 with gathering limits 0, 1, 2 and 3.
std::string mapDocument() {
    std::vector<FieldTableRow> rows;
    for (int32_t limit = 0; limit < 4; ++limit)
        rows.push_back({{"map", std::to_string(10 + limit)}, {"area", "1"}, {"collectLimit", std::to_string(limit)}});
    return fieldTableDocument(rows);
}

// SetUp marks only kEventRun as executed. A row is held back either by kEventNotRun as its
// afterEvent or by kEventRun as its beforeEvent.
constexpr int32_t kEventRun = 500;
constexpr int32_t kEventNotRun = 501;

// Returns the first match, which is enough because repeated draws of an item add up in one entry.
// An item never drawn counts as 0.
int32_t countOf(const std::vector<FMCollectRoll>& rolls, int32_t item) {
    for (const FMCollectRoll& r : rolls)
        if (r.item == item)
            return r.count;
    return 0;
}

// Counts the draws that found something; a draw that finds nothing leaves no entry to add.
int32_t totalOf(const std::vector<FMCollectRoll>& rolls) {
    int32_t total = 0;
    for (const FMCollectRoll& r : rolls)
        total += r.count;
    return total;
}

class FMDataCollectTest : public ::testing::Test {
protected:
    // The event and knowledge sections are static state, so they are reset before kEventRun is
    // set. The map limits must be parsed before a test calls selectPoints, although m_information
    // is never passed to it.
    void SetUp() override {
        // A fixed seed makes the draws repeatable. Adding or removing a draw inside a test shifts
        // the results of the later ones.
        platform::srand(7);
        UserDataEvent::reset();
        UserDataKnowledge::reset();
        UserDataEvent::setExecuted(kEventRun, true, 0);
        m_information.initialize(0);
        ASSERT_TRUE(m_information.parse(mapDocument()));
    }
    // Runs before the fixture's members are destroyed, so the globals are cleared while
    // m_information still exists.
    void TearDown() override {
        FMGlobal::clear();
        UserDataEvent::reset();
        UserDataKnowledge::reset();
    }

    FMDataInformation m_information;
    FMDataCollect m_table;
};

TEST_F(FMDataCollectTest, ReadsPointsAndDropsIntoMapsAndDropGroupsInOrder) {
    ASSERT_TRUE(m_table.parse(pointDocument({{9, 1, 1, -1, -1, 114, 4},
                                             {10, 8, 10, -1, -1, 114, 4},
                                             {35, 1, 3, -1, -1, 20, 4},
                                             {9, 2, 2, -1, -1, 114, 100}}),
                              dropDocument({{9, 5, 40, -1, -1}, {10, 6, 25, -1, -1}, {9, 7, 30, -1, -1},
                                            {79, 5, 25, -1, -1}})));
    const std::vector<int32_t>* map114 = m_table.findPointsOfMap(114);
    ASSERT_NE(map114, nullptr);
    // Row 2 lies on map 20, so the list skips its number instead of renumbering the points.
    EXPECT_EQ(*map114, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(m_table.findPointsOfMap(21), nullptr);
    EXPECT_EQ(m_table.getPoint(1)->maxRolls, 10);
    EXPECT_EQ(m_table.getPoint(-1), nullptr);
    EXPECT_EQ(m_table.getPoint(4), nullptr);

    const std::vector<const FMCollectDrop*>* group9 = m_table.getDropGroup(9);
    ASSERT_NE(group9, nullptr);
    ASSERT_EQ(group9->size(), 2u);
    EXPECT_EQ((*group9)[0]->item, 5);
    EXPECT_EQ((*group9)[1]->item, 7);
    // A group in range without drops gives an empty list, while a number outside 0 to 79 gives
    // null. Callers have to handle both.
    EXPECT_TRUE(m_table.getDropGroup(0)->empty());
    EXPECT_EQ(m_table.getDropGroup(80), nullptr);
    EXPECT_EQ(m_table.getDropGroup(-1), nullptr);
    // Compares pointers, so the group list and the item lookup must refer to the same stored row.
    // Item 5 is also in group 79, but that row comes later.
    EXPECT_EQ(m_table.findDropByItem(5), (*group9)[0]) << "the first in drop order";
    EXPECT_EQ(m_table.findDropByItem(8), nullptr);
    // Point 0 draws from group 9, which holds item 7. Point 1 draws from group 10, which holds
    // only item 6. Point 9 does not exist and simply gives false.
    EXPECT_TRUE(m_table.pointCanDrop(0, 7));
    EXPECT_FALSE(m_table.pointCanDrop(1, 7));
    EXPECT_FALSE(m_table.pointCanDrop(9, 7));
    // Takes a drop group, not a point number: this table has just four points.
    EXPECT_TRUE(m_table.lotHasItem(79, 5));
}

TEST_F(FMDataCollectTest, RefusesABrokenDocumentWholeAndStaysEmpty) {
    const PointRow good{0, 1, 1, -1, -1, 0, 50};
    const DropRow drop{0, 1, 10, -1, -1};
    const std::string goodDrops = dropDocument({drop});
    // Each entry breaks one rule: group 80, map 368, smallest above largest, a negative smallest,
    // a largest of 256, event -2, a negative chance, and 353 rows.
    const std::vector<PointRow> badPoints[] = {
        {{80, 1, 1, -1, -1, 0, 50}}, {{0, 1, 1, -1, -1, 368, 50}}, {{0, 3, 2, -1, -1, 0, 50}},
        {{0, -1, 2, -1, -1, 0, 50}}, {{0, 1, 256, -1, -1, 0, 50}}, {{0, 1, 1, -2, -1, 0, 50}},
        {{0, 1, 1, -1, -1, 0, -1}},  std::vector<PointRow>(353, good),
    };
    for (const std::vector<PointRow>& points : badPoints) {
        // Fills the table first, so the zero counts below show that a refusal discards the earlier
        // contents too.
        ASSERT_TRUE(m_table.parse(pointDocument({good}), goodDrops));
        EXPECT_FALSE(m_table.parse(pointDocument(points), goodDrops)) << pointDocument(points).substr(0, 200);
        EXPECT_EQ(m_table.getPointCount(), 0u);
        EXPECT_EQ(m_table.getDropCount(), 0u);
        EXPECT_EQ(m_table.findPointsOfMap(0), nullptr);
    }
    // In turn: group 80, a negative item, event -3, and 255 rows. The points are good here, so the
    // refusal can only come from the drops.
    const std::vector<DropRow> badDrops[] = {
        {{80, 1, 10, -1, -1}}, {{0, -1, 10, -1, -1}}, {{0, 1, 10, -1, -3}}, std::vector<DropRow>(255, drop)};
    for (const std::vector<DropRow>& drops : badDrops) {
        EXPECT_FALSE(m_table.parse(pointDocument({good}), dropDocument(drops)));
        EXPECT_TRUE(m_table.getDropGroup(0)->empty());
    }
    // A row that says it is another row.
    std::string shifted = pointDocument({good, good});
    // Both strings are seven characters long, so only the row's number changes and the document
    // stays well formed.
    shifted.replace(shifted.find("row=\"1\""), 7, "row=\"5\"");
    EXPECT_FALSE(m_table.parse(shifted, goodDrops));
    EXPECT_FALSE(m_table.parse("<root><row", goodDrops));
}

TEST_F(FMDataCollectTest, APointRollsBetweenItsSmallestAndLargestNumberOfTimesWhateverItsEvents) {
    ASSERT_TRUE(m_table.parse(pointDocument({{10, 8, 10, -1, kEventRun, 114, 4}}),
                              dropDocument({{10, 3, 50, -1, -1}})));
    // The group has a single drop, so the count of item 3 equals the number of draws made. Over
    // 200 tries each of 8, 9 and 10 must turn up, and nothing else.
    std::set<int32_t> seen;
    for (int32_t i = 0; i < 200; ++i) {
        std::vector<FMCollectRoll> out;
        ASSERT_TRUE(m_table.rollPoint(0, out, false, 0));
        seen.insert(countOf(out, 3));
    }
    EXPECT_EQ(seen, (std::set<int32_t>{8, 9, 10}));
    std::vector<FMCollectRoll> out;
    EXPECT_FALSE(m_table.rollPoint(1, out, false, 0));
    EXPECT_FALSE(m_table.rollPoint(-1, out, false, 0));
    std::vector<int32_t> listed;
    // Listing does apply the event conditions, unlike rollPoint above, which rolled this same
    // point.
    m_table.listActivePoints(114, listed);
    EXPECT_TRUE(listed.empty()) << "its event that must not have run has run";
}

TEST_F(FMDataCollectTest, DropGroupRollsAppendSkipUnweightedDropsAndRollOncePerDropWithAll) {
    ASSERT_TRUE(m_table.parse(pointDocument({}), dropDocument({{4, 1, 30, -1, -1},
                                                               {4, 2, 30, -1, -1},
                                                               {4, 3, 30, -1, -1},
                                                               {4, 9, 30, kEventNotRun, -1},
                                                               {5, 6, 0, -1, -1},
                                                               {5, 7, 20, -1, -1},
                                                               {6, 8, 20, -1, kEventRun}})));
    for (int32_t i = 0; i < 20; ++i) {
        std::vector<FMCollectRoll> out;
        // With the last argument true the 99 is ignored: each drop whose events allow it gets one
        // roll. Item 9 waits for kEventNotRun, leaving three of four.
        ASSERT_TRUE(m_table.rollDropGroup(4, out, 99, false, 0, true));
        EXPECT_EQ(totalOf(out), 3) << "three holding drops";
        EXPECT_EQ(countOf(out, 9), 0);
    }

    // An unknown item of weight 0 is never drawn, yet its working weight (30 .. 100) counts in
    // the total, so some draws find nothing; once the item is known every draw finds item 7.
    std::vector<FMCollectRoll> out{{42, 1}};
    ASSERT_TRUE(m_table.rollDropGroup(5, out, 50, true, 0, false));
    EXPECT_EQ(countOf(out, 42), 1) << "appended to what was there";
    EXPECT_EQ(countOf(out, 6), 0);
    EXPECT_GT(countOf(out, 7), 0);
    EXPECT_LT(countOf(out, 7), 50);
    // With both items known, the weights are the table's 0 and 20, so all 50 draws land on item 7.
    UserDataKnowledge::setItemLevel(6, 3, true);
    UserDataKnowledge::setItemLevel(7, 3, true);
    out = {{42, 1}};
    ASSERT_TRUE(m_table.rollDropGroup(5, out, 50, true, 0, false));
    EXPECT_EQ(countOf(out, 6), 0);
    EXPECT_EQ(countOf(out, 7), 50);

    EXPECT_FALSE(m_table.rollDropGroup(6, out, 5, false, 0, false)) << "no drop holds";
    EXPECT_FALSE(m_table.rollDropGroup(80, out, 5, false, 0, false));
    EXPECT_FALSE(m_table.rollDropGroup(5, out, 0, false, 0, false)) << "no roll made";
    // The three failed calls left the list as it was, with one entry for item 42 and one for item
    // 7.
    EXPECT_EQ(out.size(), 2u);

    const int32_t group = 5;
    const int32_t rolls = 4;
    ASSERT_TRUE(m_table.rollDropGroupCounted(group, out, rolls));
    EXPECT_EQ(out.size(), 1u) << "the counted roll clears first";
    EXPECT_EQ(countOf(out, 7), 4);
}

// Item 21 stays known at weight 99, so the share of item 20 depends on its own level alone.
TEST_F(FMDataCollectTest, OnlyItemsThePlayerKnowsWellKeepTheirTableWeight) {
    ASSERT_TRUE(m_table.parse(pointDocument({}), dropDocument({{0, 20, 1, -1, -1}, {0, 21, 99, -1, -1}})));
    UserDataKnowledge::setItemLevel(21, 3, true);
    struct Case {
        int32_t level;
        int32_t minShare; // percent of draws of item 20, at least
        int32_t maxShare; // at most
    };
    // Known: 1 of 100. Unknown: 31 .. 101 of 130 .. 200.
    const Case cases[] = {{3, 0, 4}, {5, 0, 4}, {2, 15, 60}, {0, 15, 60}};
    for (const Case& c : cases) {
        UserDataKnowledge::setItemLevel(20, c.level, true);
        int32_t draws = 0;
        for (int32_t i = 0; i < 100; ++i) {
            std::vector<FMCollectRoll> out;
            ASSERT_TRUE(m_table.rollDropGroup(0, out, 20, false, 0, false));
            draws += countOf(out, 20);
        }
        // 100 rounds of 20 draws make the 2000. The division truncates, so a share of 4.9 percent
        // still passes a maximum of 4.
        EXPECT_GE(draws * 100 / 2000, c.minShare) << "level " << c.level;
        EXPECT_LE(draws * 100 / 2000, c.maxShare) << "level " << c.level;
    }
}

TEST_F(FMDataCollectTest, SelectionStaysWithinTheAreaLimitAndMarksChosenPoints) {
    // Maps 10 .. 13 have limits 0 .. 3.
    ASSERT_TRUE(m_table.parse(pointDocument({{0, 1, 1, -1, -1, 10, 100},
                                             {0, 1, 1, -1, -1, 10, 100},
                                             {0, 1, 1, -1, -1, 12, 100},
                                             {0, 1, 1, -1, -1, 12, 150},
                                             {0, 1, 1, -1, -1, 12, 100},
                                             {1, 1, 1, -1, -1, 13, 30},
                                             {2, 1, 1, -1, -1, 13, 60},
                                             {3, 1, 1, -1, -1, 13, 100},
                                             {3, 1, 1, -1, kEventRun, 13, 100},
                                             {3, 1, 1, -1, -1, 13, 0},
                                             {1, 1, 1, -1, -1, 11, 40}}),
                              dropDocument({{1, 71, 10, -1, -1}, {2, 72, 10, -1, -1}, {3, 73, 10, -1, -1}})));
    std::vector<int32_t> out;
    m_table.selectPoints(10, out, 1, false, nullptr);
    EXPECT_EQ(out, (std::vector<int32_t>{0})) << "limit 0: the scan stops after one always-active point";
    out.clear();
    m_table.selectPoints(12, out, 1, false, nullptr);
    // Chances of 100 and 150 both count as always active. Point 4 would qualify too, but the limit
    // of 2 is already reached.
    EXPECT_EQ(out, (std::vector<int32_t>{2, 3}));

    out.clear();
    m_table.selectPoints(13, out, 1, false, nullptr);
    // Points 5 and 6 have chances of 30 and 60 and need a gimmick manager. Point 8 is ruled out by
    // its event and point 9 has chance 0.
    EXPECT_EQ(out, (std::vector<int32_t>{7})) << "without marks no chance point is taken";
    out.clear();
    m_table.selectPoints(11, out, 1, false, nullptr);
    EXPECT_TRUE(out.empty());

    FMGimmickManager gimmicks;
    // Marks are kept for maps whose gimmicks are loaded (this one has no placement file).
    gimmicks.loadGimmickXml(13);
    out.clear();
    m_table.selectPoints(13, out, 1, false, &gimmicks);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], 7);
    // The always-active point comes first, then the two chance points fill the remaining places of
    // the limit of 3. Their order is random, hence the set.
    EXPECT_EQ(std::set<int32_t>(out.begin() + 1, out.end()), (std::set<int32_t>{5, 6}));
    EXPECT_EQ(gimmicks.getCollectMark(13, 5), 1);
    EXPECT_EQ(gimmicks.getCollectMark(13, 6), 1);
    EXPECT_EQ(gimmicks.getCollectMark(13, 7), -1) << "always-active points are not marked";

    out.clear();
    m_table.selectPoints(13, out, 1, false, &gimmicks);
    EXPECT_EQ(out, (std::vector<int32_t>{7})) << "points already chosen are passed over";

    // Mark 0 makes points 5 and 6 available again. Point 7 gets its mark by hand, since selection
    // never gives it one, and keeps it for the last check.
    gimmicks.setCollectMark(13, 5, 0);
    gimmicks.setCollectMark(13, 6, 0);
    gimmicks.setCollectMark(13, 7, 1);
    out.clear();
    m_table.selectPoints(13, out, 1, true, &gimmicks);
    EXPECT_EQ(out.size(), 1u) << "just one";

    std::set<int32_t> items;
    // Neither marks nor the limit count here: item 73 is listed although point 7 is marked.
    m_table.collectPossibleItems(items, 13);
    EXPECT_EQ(items, (std::set<int32_t>{71, 72, 73}));
    items.clear();
    // The single pick above may have marked either point, so both are set. Points 8 and 9 stay
    // unmarked but add nothing, because of the event and the chance of 0.
    gimmicks.setCollectMark(13, 5, 1);
    gimmicks.setCollectMark(13, 6, 1);
    m_table.collectSelectedItems(items, 13, &gimmicks);
    EXPECT_TRUE(items.empty()) << "every point of the map is already chosen";
}

} // namespace
