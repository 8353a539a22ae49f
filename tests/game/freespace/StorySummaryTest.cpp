// The story summary: the first entry whose event span holds, an entry without events hiding the
// later ones, a missing or unparsable file keeping the entries.
#include <gtest/gtest.h>

#include "FreeTimeTestSupport.h"

namespace {

using freetimetest::event;

class StorySummaryTest : public freetimetest::FreeTimeTest {};

TEST_F(StorySummaryTest, TheFirstEntryWhoseSpanHoldsIsCurrent) {
    StorySummary& summary = *StorySummary::getInstance();
    EXPECT_FALSE(summary.load()) << "missing file";
    write(StorySummary::kFile, storySummaryXml({{event(10), event(20), "", ""},
                                                {event(10), "", "", ""},
                                                {"", event(10), "", ""},
                                                {"", "", "", ""}}));
    ASSERT_TRUE(summary.load());
    ASSERT_EQ(summary.getEntries().size(), 4u);
    EXPECT_EQ(summary.getEntries()[0].startEvent, 10);
    EXPECT_EQ(summary.getEntries()[0].titleTextId, -1);
    EXPECT_EQ(summary.findCurrent(), &summary.getEntries()[2]) << "before event 10";
    run(10);
    EXPECT_EQ(summary.findCurrent(), &summary.getEntries()[0]) << "of overlapping spans the first";
    run(20);
    EXPECT_EQ(summary.findCurrent(), &summary.getEntries()[1]);

    // An entry without events placed first hides every later one.
    write(StorySummary::kFile, storySummaryXml({{"", "", "", ""}, {event(10), "", "", ""}}));
    ASSERT_TRUE(summary.load());
    EXPECT_EQ(summary.findCurrent(), &summary.getEntries()[0]);

    // A file that does not parse fails and keeps the entries.
    write(StorySummary::kFile, "<root><e evStart=\"x\">");
    EXPECT_FALSE(summary.load());
    EXPECT_EQ(summary.getEntries().size(), 2u);
    write(StorySummary::kFile, storySummaryXml({{event(30), "", "", ""}}));
    ASSERT_TRUE(summary.load());
    EXPECT_EQ(summary.findCurrent(), nullptr) << "none applies";
}

} // namespace
