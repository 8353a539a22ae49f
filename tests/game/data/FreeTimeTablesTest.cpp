// Small table routines of the free-time screens and menus: the jukebox table's load table, the
// event tag of a chat article, and the bonus table's entry points.
#include <gtest/gtest.h>

#include "TableTestSupport.h"
#include "data/tags/ArticleEventTag.h"
#include "data/items/BonusData.h"
#include "data/sound/JukeboxDataTable.h"

namespace {

// Each test drives one table routine through its public entry points and compares the outcome with
// fixed values. The jukebox test uses a file fixture: it loads once with nothing written, then
// writes an XML text and loads again on the same instance. That instance is a singleton, so it is
// released before the base teardown, and no records reach a later test. The event tag and bonus
// table tests need no files, and the latter releases its singleton itself.
class JukeboxDataTableTest : public tabletest::TableFileTest {
protected:
    void TearDown() override {
        JukeboxDataTable::releaseInstance();
        tabletest::TableFileTest::TearDown();
    }
};

TEST_F(JukeboxDataTableTest, LoadAllReadsTheTracksAndReportsAMissingFile) {
    JukeboxDataTable* table = JukeboxDataTable::getInstance();
    ASSERT_NE(table, nullptr);
    // No file exists yet, so the load fails and leaves an empty list. The same instance must still
    // load normally once the file is there.
    EXPECT_FALSE(table->loadAll());
    EXPECT_TRUE(table->getRecords().empty());

    writeTableText(JukeboxDataTable::kFile,
                   "<root><data str_tag=\"CHANNEL_JUKEBOX_MUSIC_1\" ref_bgm_tag=\"BGM_A\" view_image=\"3\""
                   " st_evTag=\"EVENT_X\" sec=\"95\" use_tag=\"1\" volume=\"0.75\"/>"
                   "<data str_tag=\"CHANNEL_JUKEBOX_MUSIC_2\"/></root>");
    ASSERT_TRUE(table->loadAll());
    // This stops the test on a wrong count, since both records are indexed below.
    ASSERT_EQ(table->getRecords().size(), 2u);
    const JukeboxRecord& first = table->getRecords()[0];
    EXPECT_EQ(first.strTag, "CHANNEL_JUKEBOX_MUSIC_1");
    EXPECT_EQ(first.refBgmTag, "BGM_A");
    EXPECT_EQ(first.viewImage, 3);
    EXPECT_EQ(first.startEventTag, "EVENT_X");
    EXPECT_EQ(first.sec, 95);
    EXPECT_EQ(first.useTag, 1);
    EXPECT_FLOAT_EQ(first.volume, 0.75f);
    // Absent attributes: the defaults (0, 0.0 and the empty text).
    const JukeboxRecord& second = table->getRecords()[1];
    EXPECT_EQ(second.viewImage, 0);
    EXPECT_EQ(second.sec, 0);
    EXPECT_EQ(second.useTag, 0);
    EXPECT_FLOAT_EQ(second.volume, 0.0f);
    EXPECT_EQ(second.refBgmTag, "");
    EXPECT_EQ(second.startEventTag, "");
}

TEST(ArticleEventTagTest, NamesAreFoundByRowAndEmptyOrUnknownNamesGiveNone) {
    const TagTable& events = getTagTable(TagGroup::Event);
    ASSERT_EQ(events.count, kEventTagCount);
    EXPECT_EQ(findArticleEventTag(events.rows[0]), 0);
    // Results are zero-based row numbers, so the last row's 1757 also pins the table at 1758 event
    // tags.
    EXPECT_EQ(findArticleEventTag(events.rows[kEventTagCount - 1]), 1757);
    EXPECT_EQ(findArticleEventTag(events.rows[700]), findEventTag(events.rows[700]));
    EXPECT_EQ(findArticleEventTag("EVENT_NOT_A_TAG"), -1);
    EXPECT_EQ(findArticleEventTag(""), -1);
    EXPECT_EQ(findArticleEventTag(nullptr), -1);
}

TEST(BonusTableTest, CreatePublishesOneEmptyTableAndCastReadsItsRecords) {
    // Starting without an instance makes the first create the one that publishes the table,
    // whatever ran earlier.
    BonusTable::releaseInstance();
    BonusTable::create();
    BonusTable* table = BonusTable::getInstance();
    ASSERT_NE(table, nullptr);
    BonusTable::create();
    EXPECT_EQ(BonusTable::getInstance(), table) << "an existing table stays";
    // The cast hands out the address of the table's own list, not a copy.
    EXPECT_EQ(BonusTable::cast(table), &table->getRecords());
    EXPECT_TRUE(BonusTable::cast(table)->empty());
    EXPECT_EQ(BonusTable::cast(nullptr), nullptr);
    BonusTable::releaseInstance();
}

} // namespace
