// The chat-channel table: its one instance, which channels it keeps and how they are numbered,
// where articles go, and what a missing file leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChannelTables.h"
#include "DataFileTestSupport.h"
#include "battle/data/ChannelTable.h"
#include "data/tags/TagTables.h"

namespace {

// Tests take tag names by index instead of spelling them out, because an article's destination
// depends on the tag's index.
std::string channelTag(int32_t i) { return getTagName(TagGroup::Channel, i, ""); }

// Each test writes the XML files it needs, runs load() on the single ChannelTable and reads the
// result back through its entries. A file that a test doesn't write counts as missing, which
// load() accepts.
class ChannelTableTest : public datatest::DataFileTest {
protected:
    void TearDown() override {
        // The table is one shared instance that outlives the fixture object. Left alive, it would
        // carry its entries into the next test, and those that expect an empty table before
        // loading would fail.
        ChannelTable::destroy();
        datatest::DataFileTest::TearDown();
    }
    void writeChannels(const std::vector<ChannelRowSpec>& rows) {
        writeEncodedBesidePlain("Saves_EN/channel/channel.xml", channelTableXml(rows));
    }
    void writeArticles(const std::vector<ChannelArticleSpec>& articles) {
        writeEncodedBesidePlain("Saves_EN/channel/ch_article.xml", channelArticleXml(articles));
    }
    // Position i in the result is the entry numbered i, so one vector comparison checks both the
    // number of entries kept and where the articles went.
    static std::vector<size_t> articleCounts(const ChannelTable& table) {
        std::vector<size_t> counts;
        for (int32_t i = 0; i < table.getEntryCount(); ++i)
            counts.push_back(table.getEntry(i)->articles.size());
        return counts;
    }
};

TEST(ChannelUpdateKind, NamesAndEverythingElse) {
    // Matching is exact: lower case or a trailing space gives -1. CHANNEL_UPDATE_NONE shares that
    // -1 with unknown names, so callers can't tell the two apart.
    const std::vector<std::pair<const char*, int32_t>> cases = {
        {"CHANNEL_UPDATE_NONE", -1},  {"CHANNEL_UPDATE_GLOBAL", 0}, {"CHANNEL_UPDATE_PRIVATE", 1},
        {"CHANNEL_UPDATE_SCHOOL", 2}, {"CHANNEL_UPDATE_TOWN", 3},   {"CHANNEL_UPDATE_LOCAL", 4},
        {"", -1},                     {"channel_update_global", -1}, {"CHANNEL_UPDATE_LOCAL ", -1},
    };
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(findChannelUpdateKind(name), kind) << '"' << name << '"';
    EXPECT_EQ(findChannelUpdateKind(nullptr), -1);
}

TEST_F(ChannelTableTest, OneInstanceMadeOnRequestAndMadeAgainAfterDestroy) {
    ChannelTable::destroy();  // nothing to destroy
    EXPECT_EQ(ChannelTable::peek(), nullptr);
    ChannelTable* first = ChannelTable::get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ChannelTable::get(), first);
    // Calling create() while an instance exists must keep it, since pointers already handed out
    // would otherwise dangle.
    ChannelTable::create();
    EXPECT_EQ(ChannelTable::peek(), first);

    // One entry is loaded first so that the count of 0 after destroy() proves a fresh table.
    // Comparing pointers would prove nothing, because the new object may get the old address.
    writeChannels({{"CHANNEL_UPDATE_GLOBAL", std::nullopt}});
    ASSERT_TRUE(first->load());
    EXPECT_EQ(first->getEntryCount(), 1);

    ChannelTable::destroy();
    EXPECT_EQ(ChannelTable::peek(), nullptr);
    ChannelTable* again = ChannelTable::get();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getEntryCount(), 0);
}

TEST_F(ChannelTableTest, OnlyChannelsWithAnUpdateKindAreKeptAndNumberedInOrder) {
    const std::string map = getTagName(TagGroup::FieldMap, 3, "");
    // An empty name here would turn the rows that use it into rows without a map, and the expected
    // map tag 3 could not be checked.
    ASSERT_FALSE(map.empty());
    writeChannels({
        {"CHANNEL_UPDATE_TOWN", map},
        {std::nullopt, map},             // no update kind
        {"", std::nullopt},              // empty
        {"CHANNEL_UPDATE_NONE", map},    // none
        {"CHANNEL_UPDATE_WEEKLY", map},  // not a name
        {"CHANNEL_UPDATE_GLOBAL", ""},
        {"CHANNEL_UPDATE_LOCAL", "FIELDMAP_NOWHERE"},
    });
    ChannelTable* table = ChannelTable::get();
    ASSERT_TRUE(table->load());
    ASSERT_EQ(table->getEntryCount(), 3);
    // Each tuple is number, update kind, map tag. Of the seven rows the first, sixth and seventh
    // survive and become 0, 1 and 2, so numbers count kept channels, not file rows. An empty or
    // unknown map name gives -1 but does not drop the channel.
    const std::vector<std::tuple<int32_t, int32_t, int32_t>> expected = {{0, 3, 3}, {1, 0, -1}, {2, 4, -1}};
    for (int32_t i = 0; i < 3; ++i) {
        const ChannelTableEntry* entry = table->getEntry(i);
        EXPECT_EQ(std::tuple(entry->number, entry->updateKind, entry->fieldMapTag), expected[size_t(i)]) << i;
    }
    EXPECT_EQ(table->getEntry(-1), nullptr);
    EXPECT_EQ(table->getEntry(3), nullptr);

    std::vector<int32_t> visited;
    // Visiting follows the numbering, so a caller may rely on seeing entries in ascending order.
    table->visitEntries([&](const ChannelTableEntry& entry) { visited.push_back(entry.number); });
    EXPECT_EQ(visited, (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(ChannelTableTest, ArticlesGoToTheEntryAtTheirChannelTagsIndexAndOthersAreDropped) {
    // Three kept channels: articles of tags 0..2 land; tag 5 (no fourth entry kept), an unknown
    // tag and a missing one name no entry.
    writeChannels({{"CHANNEL_UPDATE_GLOBAL", std::nullopt},
                   {"CHANNEL_UPDATE_NONE", std::nullopt},
                   {"CHANNEL_UPDATE_PRIVATE", std::nullopt},
                   {"CHANNEL_UPDATE_SCHOOL", std::nullopt}});
    // The tag's index is used directly as the entry number, whatever row the channel came from.
    // The dropped second row makes CHANNEL_UPDATE_PRIVATE entry 1, so the article of tag 1 goes
    // there. Tag 2 appears twice, which gives the counts 1, 1, 2.
    writeArticles({{channelTag(2)}, {channelTag(0)}, {channelTag(2)}, {channelTag(5)},
                   {"CHANNEL_NOWHERE"}, {std::nullopt}, {""}, {channelTag(1)}});
    ChannelTable* table = ChannelTable::get();
    ASSERT_TRUE(table->load());
    EXPECT_EQ(articleCounts(*table), (std::vector<size_t>{1, 1, 2}));
    for (int32_t i = 0; i < table->getEntryCount(); ++i)
        for (const auto& article : table->getEntry(i)->articles)
            for (int32_t slot = 0; slot < ChArticleData::kSlotCount; ++slot) {
                // These articles are written with a tag only, and their condition and result slots
                // must then be null rather than left unset.
                EXPECT_EQ(article->conditions[size_t(slot)], nullptr);
                EXPECT_EQ(article->results[size_t(slot)], nullptr);
            }
}

TEST_F(ChannelTableTest, AMissingFileLeavesItsHalfOutAndTheLoadStillSucceeds) {
    ChannelTable* table = ChannelTable::get();
    // Neither file: nothing changes.
    ASSERT_TRUE(table->load());
    EXPECT_EQ(table->getEntryCount(), 0);

    writeChannels({{"CHANNEL_UPDATE_GLOBAL", std::nullopt}, {"CHANNEL_UPDATE_TOWN", std::nullopt}});
    writeArticles({{channelTag(1)}});
    ASSERT_TRUE(table->load());
    EXPECT_EQ(articleCounts(*table), (std::vector<size_t>{0, 1}));

    // A readable channel file starts the entries over.
    ASSERT_TRUE(table->load());
    // The count stays at 1 because the entries were rebuilt before the article was added; had they
    // been kept, it would now be 2.
    EXPECT_EQ(articleCounts(*table), (std::vector<size_t>{0, 1}));

    // Without the channel file the entries stay, and the articles are added to them again.
    writeFile("Saves_EN/channel/channel.xml.e", packtest::bytesOf("not encoded"));
    ASSERT_TRUE(table->load());
    // The second entry grows from 1 to 2: articles are appended without a check for duplicates, so
    // only a readable channel file resets them.
    EXPECT_EQ(articleCounts(*table), (std::vector<size_t>{0, 2}));

    // An article file that does not parse adds nothing.
    writeEncodedBesidePlain("Saves_EN/channel/ch_article.xml", "<root><ch_article tag=");
    ASSERT_TRUE(table->load());
    EXPECT_EQ(articleCounts(*table), (std::vector<size_t>{0, 2}));
}

TEST_F(ChannelTableTest, OnlyStepsOneAndTwoExist) {
    ChannelTable* table = ChannelTable::get();
    // Step numbers start at 1, so 0 is refused like the other numbers outside the pair.
    for (int32_t index : {-1, 0, 3, 4, 5})
        EXPECT_FALSE(table->runLoadStep(index)) << index;
    // No file has been written in this test, so a step reports success even when it finds nothing
    // to read.
    EXPECT_TRUE(table->runLoadStep(1));
    EXPECT_TRUE(table->runLoadStep(2));
}

TEST_F(ChannelTableTest, TheDemoChannelsLoadOnePerTagWithTheirArticles) {
    FolderTableSink sink(m_folder, {"Saves_EN"});
    ASSERT_TRUE(writeDemoChannelTables(sink));
    ChannelTable* table = ChannelTable::get();
    ASSERT_TRUE(table->load());
    // One entry per tag means that no demo channel is dropped, which keeps entry numbers equal to
    // tag indices and lets each article reach its own channel.
    ASSERT_EQ(table->getEntryCount(), kChannelTagCount);
    std::vector<size_t> counts(size_t(kChannelTagCount), 0);
    // Only the first three channels have articles, six in all; the others must exist with empty
    // lists.
    counts[0] = 3;
    counts[1] = 2;
    counts[2] = 1;
    EXPECT_EQ(articleCounts(*table), counts);
}

} // namespace
