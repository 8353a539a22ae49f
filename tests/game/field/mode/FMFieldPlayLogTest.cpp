// The run's record of talks and obtained items: only the first talk's details are kept, items
// merge by id in the order first obtained, and bad or excess records do not spill.
#include <gtest/gtest.h>

#include <climits>

#include "field/mode/FMFieldPlayLog.h"

namespace {

// The log is static and shared by the whole test process, so it is reset on both sides of each
// test; counts left behind would otherwise shift the exact numbers checked here.
class FMFieldPlayLogTest : public ::testing::Test {
protected:
    void SetUp() override { FMFieldPlayLog::reset(); }
    void TearDown() override { FMFieldPlayLog::reset(); }
};

TEST_F(FMFieldPlayLogTest, TheFirstTalkKeepsItsNpcLinesAndFirstChoiceWhileLaterTalksAreOnlyCounted) {
    FMFieldPlayLog::noteTalkEnded();
    EXPECT_EQ(FMFieldPlayLog::getTalksEnded(), 0) << "no talk began";

    FMFieldPlayLog::noteTalkStarted(110);
    FMFieldPlayLog::noteLinesShown(2);
    FMFieldPlayLog::noteChoice(1);
    // Lines add up over the whole talk, 2 + 1 + 0 = 3, while the choice is written once: the later
    // 0 must not replace the 1.
    FMFieldPlayLog::noteLinesShown(1);
    FMFieldPlayLog::noteChoice(0);
    FMFieldPlayLog::noteLinesShown(0);
    EXPECT_FALSE(FMFieldPlayLog::getFirstTalk().ended);
    FMFieldPlayLog::noteTalkEnded();
    // The repeated end finds no open talk and is ignored, which is why the ended count is still 1
    // below.
    FMFieldPlayLog::noteTalkEnded();

    FMFieldPlayLog::noteTalkStarted(111);
    FMFieldPlayLog::noteLinesShown(5);
    FMFieldPlayLog::noteChoice(2);

    const FMFieldTalkRecord& first = FMFieldPlayLog::getFirstTalk();
    EXPECT_EQ(first.charaId, 110);
    EXPECT_EQ(first.lines, 3);
    EXPECT_EQ(first.choice, 1);
    EXPECT_TRUE(first.ended);
    EXPECT_EQ(FMFieldPlayLog::getTalksStarted(), 2);
    EXPECT_EQ(FMFieldPlayLog::getTalksEnded(), 1) << "the second talk has not ended; the first ended once";
}

TEST_F(FMFieldPlayLogTest, ItemsMergeByIdInFirstOrderAndBadOrExcessRecordsAreKeptOut) {
    FMFieldPlayLog::noteItemObtained(1, 2);
    // Id 0 is a real item, so only negative ids are refused, along with counts of 0 or less.
    FMFieldPlayLog::noteItemObtained(0, 1);
    FMFieldPlayLog::noteItemObtained(1, 1);
    FMFieldPlayLog::noteItemObtained(-1, 4);
    FMFieldPlayLog::noteItemObtained(5, 0);
    FMFieldPlayLog::noteItemObtained(5, -3);
    ASSERT_EQ(FMFieldPlayLog::getItemCount(), 2);
    EXPECT_EQ(FMFieldPlayLog::getItem(0)->itemId, 1);
    EXPECT_EQ(FMFieldPlayLog::getItem(0)->count, 3);
    EXPECT_EQ(FMFieldPlayLog::getItem(1)->itemId, 0);
    EXPECT_EQ(FMFieldPlayLog::getItem(1)->count, 1);
    EXPECT_EQ(FMFieldPlayLog::getItem(2), nullptr);
    EXPECT_EQ(FMFieldPlayLog::getItem(-1), nullptr);

    FMFieldPlayLog::noteItemObtained(0, INT_MAX);
    EXPECT_EQ(FMFieldPlayLog::getItem(1)->count, INT_MAX) << "the count saturates";

    // Two slots are already taken by ids 1 and 0, so the last two of these new ids find none. The
    // dropped count of exactly 2 also shows that the three bad records above were not counted as
    // dropped.
    for (int32_t id = 100; id < 100 + FMFieldPlayLog::kItemSlots; ++id)
        FMFieldPlayLog::noteItemObtained(id, 1);
    EXPECT_EQ(FMFieldPlayLog::getItemCount(), FMFieldPlayLog::kItemSlots);
    EXPECT_EQ(FMFieldPlayLog::getDroppedItems(), 2);
    FMFieldPlayLog::noteItemObtained(1, 1);
    EXPECT_EQ(FMFieldPlayLog::getItem(0)->count, 4) << "a known id still merges when the slots are full";
}

} // namespace
