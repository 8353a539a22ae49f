// The field sound maps read from fixture tables in a temporary ROOT:: tags to numbers, defaults of
// absent values, lookups at and past their ranges, line groups, time entries and the load entry.
#include "field/sound/FMSoundMapData.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "FieldSoundTables.h"
#include "MountedRootSupport.h"
#include "data/tags/TagTables.h"

namespace {

// Each test writes small fixture tables through sink(), has the shared FMSoundMapData instance
// load them, and compares its lookups with the rows written. The helpers map() and se() turn tags
// into the numbers the lookups take, so expectations don't depend on the numbering of the tag
// tables. A table has to be written before its load call, and a later load of the same kind reads
// what was written last. The instance outlives a test body, so TearDown releases it before the
// base fixture cleans up.
class FMSoundMapDataTest : public testsupport::MountedRootTest {
protected:
    void TearDown() override {
        FMSoundMapData::releaseInstance();
        MountedRootTest::TearDown();
    }
    // Without a language chosen the game reads the tables from "Saves/" itself.
    FolderTableSink& sink() {
        // Built on first use and then kept, so the tables a test writes one after another go
        // through the same sink.
        if (m_sink == nullptr)
            m_sink = std::make_unique<FolderTableSink>(m_folder, std::vector<std::string>{"Saves"});
        return *m_sink;
    }
    // Looked up anew on each call: a reference kept across releaseInstance() would refer to a
    // table that is gone.
    FMSoundMapData& table() { return *FMSoundMapData::getInstance(); }

    static int32_t map(const char* tag) { return findFieldMapTag(tag); }
    static int32_t se(const char* tag) { return findSeTag(tag); }

    std::unique_ptr<FolderTableSink> m_sink;
};

constexpr const char* kCenter = "FIELDMAP_S01_M_CENTER";
constexpr const char* kMain = "FIELDMAP_S02_L_HAP_MAIN";

TEST_F(FMSoundMapDataTest, PointEmittersAreFiledByMapWithTagsAsNumbersAndDefaults) {
    ASSERT_TRUE(writeSoundPointTable(
        sink(),
        {
            {kCenter, "obj_a", std::array<float, 3>{1.0f, 2.0f, 3.0f}, "SE_WIND01", 900.0f, 100.0f, 0.5f},
            {kCenter, "obj_b", std::nullopt, "SE_NO_SUCH", 10.0f, 1.0f, std::nullopt},
            {"FIELDMAP_NO_SUCH", "obj_c", std::nullopt, "SE_WIND02", 0, 0, 1.0f},
        }));
    ASSERT_TRUE(table().loadPoints());
    const std::vector<FMSoundPoint>* points = table().findPoints(map(kCenter));
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->size(), 2u);
    const FMSoundPoint& a = (*points)[0];
    EXPECT_EQ(a.objectName, "obj_a");
    EXPECT_FLOAT_EQ(a.offset.getZ(), 3.0f);
    EXPECT_EQ(a.seNumber, se("SE_WIND01"));
    // Without this check the line above would also pass if the tag were unknown, since both sides
    // would then be -1.
    EXPECT_NE(a.seNumber, -1);
    EXPECT_FLOAT_EQ(a.maxDistance, 900.0f);
    EXPECT_FLOAT_EQ(a.minDistance, 100.0f);
    EXPECT_FLOAT_EQ(a.volume, 0.5f);
    const FMSoundPoint& b = (*points)[1];
    EXPECT_EQ(b.seNumber, -1);
    EXPECT_FLOAT_EQ(b.offset.getX(), 0.0f);
    EXPECT_FLOAT_EQ(b.offset.getY(), 0.0f);
    EXPECT_FLOAT_EQ(b.offset.getZ(), 0.0f);
    // An absent volume reads as 0, not as full volume, so such a row is silent.
    EXPECT_FLOAT_EQ(b.volume, 0.0f);
    // An unknown map tag files the point under -1.
    ASSERT_NE(table().findPoints(-1), nullptr);
    EXPECT_EQ(table().findPoints(-1)->front().objectName, "obj_c");
    // A known map without rows answers null rather than an empty list, so callers must test the
    // pointer.
    EXPECT_EQ(table().findPoints(map(kMain)), nullptr);

    // A second load replaces the points.
    ASSERT_TRUE(writeSoundPointTable(sink(), {}));
    // A table without rows still counts as a successful load; the map's two earlier points are
    // gone afterwards.
    ASSERT_TRUE(table().loadPoints());
    EXPECT_EQ(table().findPoints(map(kCenter)), nullptr);
}

TEST_F(FMSoundMapDataTest, LineEmittersComeBackPerSoundAndGroup) {
    ASSERT_TRUE(writeSoundLineTable(
        sink(), {
                    {kMain, "a", {0, 0, 0}, {1, 0, 0}, 0, "SE_WAVE02", 10, 1, 0.5f},
                    {kMain, "b", {1, 0, 0}, {2, 0, 0}, 1, "SE_WAVE02", 10, 1, 0.5f},
                    {kMain, "c", {2, 0, 0}, {3, 5, 7}, 0, "SE_WAVE02", 10, 1, 0.5f},
                    {kMain, "d", {0, 0, 0}, {1, 0, 0}, 0, "SE_WIND01", 10, 1, 0.5f},
                    {"FIELDMAP_NO_SUCH", "e", {0, 0, 0}, {1, 0, 0}, 0, "SE_WAVE02", 1, 1, 1},
                }));
    ASSERT_TRUE(table().loadLines());
    const int32_t wave = se("SE_WAVE02");
    ASSERT_NE(table().findLines(map(kMain), wave), nullptr);
    EXPECT_EQ(table().findLines(map(kMain), wave)->size(), 3u);
    // Counts the distinct sounds, SE_WAVE02 and SE_WIND01, not the four lines filed under this
    // map.
    EXPECT_EQ(table().getLineMap(map(kMain))->size(), 2u);

    // Starts with one stray entry to show that the output is replaced: appending a and c would
    // give 3 entries instead of 2.
    std::vector<FMSoundLine> group{FMSoundLine{}};
    table().collectLineGroup(map(kMain), wave, 0, group);
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0].objectName, "a");
    EXPECT_EQ(group[1].objectName, "c");
    EXPECT_FLOAT_EQ(group[1].endPos.getZ(), 7.0f);
    table().collectLineGroup(map(kMain), wave, 1, group);
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0].objectName, "b");
    // A sound the map does not have leaves the output empty.
    table().collectLineGroup(map(kCenter), wave, 0, group);
    EXPECT_TRUE(group.empty());
    // Here the map does have lines, but none for this sound; the call above covers a map without
    // the sound's lines at all.
    table().collectLineGroup(map(kMain), se("SE_WIND02"), 0, group);
    EXPECT_TRUE(group.empty());

    // The line of an unknown map is left out; the map range is checked.
    EXPECT_EQ(table().getDroppedLineCount(), 1);
    EXPECT_EQ(table().getLineMap(-1), nullptr);
    EXPECT_EQ(table().getLineMap(FMSoundMapData::kMapCount), nullptr);
    // The upper bound is exclusive: kMapCount - 1 is the last index that answers.
    EXPECT_NE(table().getLineMap(FMSoundMapData::kMapCount - 1), nullptr);
    EXPECT_EQ(table().findLines(FMSoundMapData::kMapCount, wave), nullptr);
}

TEST_F(FMSoundMapDataTest, TimeSoundsTakeTheFirstEntryOfAMapAndAnswerNoneOutsideTheirRanges) {
    ASSERT_TRUE(writeSoundTimeTable(
        sink(), {
                    {kCenter, {"SE_WIND03", "", "SE_WIND05", "SE_WIND06"}, {0.6f, 0, 0.4f, 0.3f}},
                    {kCenter, {"SE_WIND07", "SE_WIND07", "SE_WIND07", "SE_WIND07"}, {1, 1, 1, 1}},
                }));
    ASSERT_TRUE(table().loadTimes());
    // Both rows are stored and counted, although only the first one for the map is ever used to
    // answer.
    EXPECT_EQ(table().getTimeEntryCount(), 2u);
    const struct {
        int32_t map;
        int32_t slot;
        int32_t se;
        float volume;
    } cases[] = {
        {map(kCenter), 0, se("SE_WIND03"), 0.6f}, {map(kCenter), 1, -1, 0.0f}, // no tag in the first entry;
                                                                               // the second is never read
        {map(kCenter), 3, se("SE_WIND06"), 0.3f}, {map(kCenter), 4, -1, 0.0f}, {map(kCenter), -1, -1, 0.0f},
        {FMSoundMapData::kMapCount, 0, -1, 0.0f}, {map(kMain), 0, -1, 0.0f},
    };
    for (const auto& c : cases) {
        // Filled with values no case expects, so a lookup that left the output untouched would
        // fail. Slot 4, for example, must turn {7, 9.0} into {-1, 0.0}.
        FMTimeSound out{7, 9.0f};
        table().getTimeSound(c.map, c.slot, out);
        EXPECT_EQ(out.seNumber, c.se) << c.map << " " << c.slot;
        EXPECT_FLOAT_EQ(out.volume, c.volume) << c.map << " " << c.slot;
    }
}

TEST_F(FMSoundMapDataTest, LoadAllStopsAtTheFirstMissingOrBrokenFile) {
    EXPECT_FALSE(table().loadAll());
    ASSERT_TRUE(writeSoundPointTable(sink(), {{kCenter, "o", std::nullopt, "SE_WIND01", 1, 1, 1.0f}}));
    // The text breaks off inside a tag, so the file exists but can't be parsed.
    ASSERT_TRUE(sink().addTable(FMSoundMapData::kLineFile, "<FMSoundLine><Line mapTag=", false));
    // The time table is valid and in place before the load, so a count of 0 below can only mean
    // that loading stopped at the lines.
    ASSERT_TRUE(writeSoundTimeTable(sink(), {{kCenter, {"SE_WIND03", "", "", ""}, {1, 0, 0, 0}}}));
    EXPECT_FALSE(table().loadAll());
    // A failed loadAll doesn't undo earlier steps: the points read before the broken line file
    // stay available.
    EXPECT_NE(table().findPoints(map(kCenter)), nullptr);
    EXPECT_EQ(table().getTimeEntryCount(), 0u); // never reached

    // Only the line file is replaced; the point and time files written above are read again, and
    // loadAll now gets as far as the times.
    ASSERT_TRUE(writeSoundLineTable(sink(), {}));
    EXPECT_TRUE(table().loadAll());
    EXPECT_EQ(table().getTimeEntryCount(), 1u);
    table().clear();
    EXPECT_EQ(table().findPoints(map(kCenter)), nullptr);
}

TEST_F(FMSoundMapDataTest, TheDemoTablesLoadAndReleaseFreesTheTable) {
    ASSERT_TRUE(writeDemoFieldSoundTables(sink()));
    ASSERT_TRUE(table().loadAll());
    ASSERT_NE(table().findPoints(map(kCenter)), nullptr);
    EXPECT_NE(table().findLines(map(kMain), se("SE_WAVE02")), nullptr);
    FMTimeSound out;
    table().getTimeSound(map(kMain), 2, out);
    EXPECT_EQ(out.seNumber, se("SE_WIND08"));
    FMSoundMapData::releaseInstance();
    // peekInstance only looks, whereas getInstance would create a new table. TearDown then
    // releases a second time, so releaseInstance must cope with there being no instance.
    EXPECT_EQ(FMSoundMapData::peekInstance(), nullptr);
}

} // namespace
