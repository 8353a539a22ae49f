// The chat channel over its two files with the article reader installed: what an article element
// fills, where the articles land, what checking and applying an article does, what a reload and a
// destroy leave, and the manager over the table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChannelTables.h"
#include "ChannelTestSupport.h"
#include "DataFileTestSupport.h"
#include "battle/data/ChannelTable.h"
#include "data/tags/TagTables.h"
#include "data/text/TextTable.h"
#include "freespace/channel/ChArticleConditions.h"
#include "freespace/channel/ChArticleResults.h"
#include "freespace/channel/ChannelArticleReader.h"
#include "freespace/channel/ChannelMgr.h"
#include "save/sections/UserDataEvent.h"

namespace {

using channeltest::allFlags;
using channeltest::flagName;

std::string channelTag(int32_t i) { return getTagName(TagGroup::Channel, i, ""); }

// Both arguments default to nullopt, so an argument that is not given stays distinct from one
// given as an empty string.
ChannelArticleSlotSpec slot(const char* kind, std::optional<std::string> first = std::nullopt,
                            std::optional<std::string> second = std::nullopt) {
    return {kind, std::move(first), std::move(second)};
}

// The channel table, the event flags and the installed reader are all reached through static or
// free functions, so they outlive a single test, and this fixture resets them around each one. A
// test first writes its files and then loads, because load() is what turns the files into entries.
// References to entries or articles point into the table and must not be used after destroy().
class ChannelArticleFilesTest : public datatest::DataFileTest {
protected:
    // The base set-up runs first and its tear-down last, so the test folder brackets everything
    // done here. Flags are cleared at both ends because conditions read them and results write
    // them.
    void SetUp() override {
        datatest::DataFileTest::SetUp();
        UserDataEvent::reset();
        installChannelArticleReader();
    }
    // Destroying the table here is what lets the manager test begin with no table at all, since
    // SetUp does not destroy one. The reader is uninstalled even after a test that already did so
    // itself, so a second uninstall has to be harmless.
    void TearDown() override {
        uninstallChannelArticleReader();
        ChannelTable::destroy();
        UserDataEvent::reset();
        datatest::DataFileTest::TearDown();
    }
    void writeChannels(const std::vector<ChannelRowSpec>& rows) {
        writeEncodedBesidePlain("Saves_EN/channel/channel.xml", channelTableXml(rows));
    }
    void writeArticles(const std::vector<ChannelArticleSpec>& articles) {
        writeEncodedBesidePlain("Saves_EN/channel/ch_article.xml", channelArticleXml(articles));
    }
    // One kept channel (tag 0) holding the articles given; answers that channel.
    const ChannelTableEntry& loadOneChannel(const std::vector<ChannelArticleSpec>& articles) {
        writeChannels({{"CHANNEL_UPDATE_GLOBAL", std::nullopt}});
        writeArticles(articles);
        ChannelTable* table = ChannelTable::get();
        EXPECT_TRUE(table->load());
        EXPECT_EQ(table->getEntryCount(), 1);
        // The fallback is static because the function returns a reference, which must stay valid
        // after the call. The checks above are EXPECT since gtest's ASSERT cannot be used in a
        // function that returns a value. After a failed load the caller gets a channel without
        // articles and stops at its own size assertion.
        static const ChannelTableEntry none;
        const ChannelTableEntry* entry = table->getEntry(0);
        return entry != nullptr ? *entry : none;
    }
};

TEST_F(ChannelArticleFilesTest, AnArticleElementFillsItsSlotsNameAndPanes) {
    ChannelArticleSpec article(channelTag(0));
    article.nameText = "STR_MENU_DEFINE_061";
    // The number is read from the leading digits: "12abc" gives 12. The "abc" of results slot 2
    // has none and gives 0 without emptying the slot.
    article.conditions[1] = slot("CH_ARTICLE_CONDITION_EVENT_FLAG_GE", flagName(7), "12abc");
    article.conditions[3] = slot("CH_ARTICLE_CONDITION_ARTICLE_STATUS_NEW", "2");
    // A slot naming the NONE kind ends up null, just like one never mentioned. The unknown result
    // kind in results slot 0 does too, despite its valid arguments.
    article.conditions[4] = slot("CH_ARTICLE_CONDITION_NONE");
    article.results[2] = slot("CH_ARTICLE_RESULT_SET_EVENT_FLAG", flagName(8), "abc");
    article.results[0] = slot("CH_ARTICLE_RESULT_UNHEARD_OF", flagName(8), "1");
    article.panes[0] = {"txt_head", std::nullopt};
    article.panes[1] = {"txt_body", "STR_MENU_DEFINE_062"};
    article.sharedPaneText = "STR_MENU_DEFINE_063";
    const ChannelTableEntry& channel = loadOneChannel({article, ChannelArticleSpec(channelTag(0))});
    ASSERT_EQ(channel.articles.size(), 2u);

    const ChArticleData& full = *channel.articles[0];
    EXPECT_EQ(full.nameTextId, TextTable::findTextId("STR_MENU_DEFINE_061"));
    // The literal id backs up the lookup above it: if the name resolved nowhere, both sides there
    // could agree on the same "not found" value and still pass.
    EXPECT_EQ(full.nameTextId, 0x40003E);
    std::vector<int32_t> conditionKinds, resultKinds;
    // The value -9 marks a null slot, so one vector shows both which slots are filled and with
    // what. Conditions 1 and 3 hold kinds 0 and 6, and the other three stay -9, which also proves
    // that slots keep their own index and are not packed together.
    for (int32_t n = 0; n < ChArticleData::kSlotCount; ++n) {
        conditionKinds.push_back(full.conditions[size_t(n)] ? full.conditions[size_t(n)]->getKind() : -9);
        resultKinds.push_back(full.results[size_t(n)] ? full.results[size_t(n)]->getKind() : -9);
    }
    EXPECT_EQ(conditionKinds, (std::vector<int32_t>{-9, 0, -9, 6, -9}));
    EXPECT_EQ(resultKinds, (std::vector<int32_t>{-9, -9, 1, -9, -9}));
    // A cast to a reference throws std::bad_cast when the object has another type, so a wrong
    // class behind a right kind number fails the test here.
    const auto& flag = dynamic_cast<const ChArticleConditionData_CH_ARTICLE_CONDITION_EVENT_FLAG_GE&>(*full.conditions[1]);
    EXPECT_EQ(flag.getFlag(), 7);
    EXPECT_EQ(flag.getValue(), 12);
    const auto& set = dynamic_cast<const ChArticleResultData_CH_ARTICLE_RESULT_SET_EVENT_FLAG&>(*full.results[2]);
    EXPECT_EQ(set.getArgument().flag, 8);
    EXPECT_EQ(set.getArgument().value, 0);
    ASSERT_NE(full.panes[0], nullptr);
    ASSERT_NE(full.panes[1], nullptr);
    // An entry without a text of its own shows the shared one.
    EXPECT_EQ(full.panes[0]->paneName, "txt_head");
    EXPECT_EQ(full.panes[0]->textId, TextTable::findTextId("STR_MENU_DEFINE_063"));
    EXPECT_EQ(full.panes[1]->paneName, "txt_body");
    EXPECT_EQ(full.panes[1]->textId, TextTable::findTextId("STR_MENU_DEFINE_062"));

    const ChArticleData& bare = *channel.articles[1];
    EXPECT_EQ(bare.nameTextId, -1);
    for (int32_t n = 0; n < ChArticleData::kSlotCount; ++n) {
        EXPECT_EQ(bare.conditions[size_t(n)], nullptr) << n;
        EXPECT_EQ(bare.results[size_t(n)], nullptr) << n;
    }
    // Panes differ from slots here: with the reader installed, an element that names no pane still
    // gets pane objects, with an empty name and text id -1, while its conditions and results stay
    // null.
    for (const auto& pane : bare.panes) {
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(pane->paneName, "");
        EXPECT_EQ(pane->textId, -1);
    }
}

TEST_F(ChannelArticleFilesTest, OnlyTheRootsNamedChildrenAreReadAndTakeAPosition) {
    const std::string map = getTagName(TagGroup::FieldMap, 2, "");
    // The root has four child elements, but only the two direct <channel> ones count. The <note>
    // is skipped and the <channel> inside <group> is not descended to, so the last one becomes
    // entry 1 and not entry 2 or 3.
    writeEncodedBesidePlain("Saves_EN/channel/channel.xml",
                 "<list><channel update_tag=\"CHANNEL_UPDATE_TOWN\" field_tag=\"" + map +
                     "\"/><note update_tag=\"CHANNEL_UPDATE_LOCAL\"/><!-- a comment -->"
                     "<group><channel update_tag=\"CHANNEL_UPDATE_LOCAL\"/></group>"
                     "<channel update_tag=\"CHANNEL_UPDATE_GLOBAL\"/></list>");
    // Articles are matched by tag and not by file order: the first belongs to channel 1 and the
    // last to channel 0. The <article> element also names channel 0 but has the wrong element
    // name, so that channel ends up with one article, not two.
    writeEncodedBesidePlain("Saves_EN/channel/ch_article.xml",
                 "<articles><ch_article tag=\"" + channelTag(1) +
                     "\" condition0=\"CH_ARTICLE_CONDITION_EVENT_EXEC\"/>"
                     "<article tag=\"" + channelTag(0) + "\"/><ch_article tag=\"" + channelTag(0) + "\"/></articles>");
    ChannelTable* table = ChannelTable::get();
    ASSERT_TRUE(table->load());
    ASSERT_EQ(table->getEntryCount(), 2);
    const ChannelTableEntry& town = *table->getEntry(0);
    const ChannelTableEntry& global = *table->getEntry(1);
    // The tuple holds position 0, kind 3 for the town update and field map 2, the index whose tag
    // name was written to the file.
    EXPECT_EQ(std::tuple(town.number, town.updateKind, town.fieldMapTag), std::tuple(0, 3, 2));
    // A global channel without a field map is kept, with none.
    EXPECT_EQ(std::tuple(global.number, global.updateKind, global.fieldMapTag), std::tuple(1, 0, -1));
    EXPECT_EQ(town.articles.size(), 1u);
    ASSERT_EQ(global.articles.size(), 1u);
    ASSERT_NE(global.articles[0]->conditions[0], nullptr);
    // The condition was written without arguments, and the slot is still filled.
    EXPECT_EQ(global.articles[0]->conditions[0]->getKind(), kChArticleConditionEventExec);
}

TEST_F(ChannelArticleFilesTest, CheckingAnArticleEvaluatesOnlyItsFilledSlots) {
    ChannelArticleSpec onlyThree(channelTag(0));
    onlyThree.conditions[3] = slot("CH_ARTICLE_CONDITION_EVENT_FLAG_GE", flagName(11), "2");
    // The copies are taken once slot 3 is set, so both variants keep the "flag 11 is at least 2"
    // condition and add one more to it.
    ChannelArticleSpec withStatus = onlyThree;
    withStatus.conditions[0] = slot("CH_ARTICLE_CONDITION_ARTICLE_STATUS_READ", "0");
    ChannelArticleSpec twoFlags = onlyThree;
    twoFlags.conditions[1] = slot("CH_ARTICLE_CONDITION_EVENT_FLAG_LE", flagName(11), "4");
    const ChannelTableEntry& channel =
        loadOneChannel({onlyThree, withStatus, twoFlags, ChannelArticleSpec(channelTag(0))});
    ASSERT_EQ(channel.articles.size(), 4u);
    // Every filled slot must hold. With flag 11 at 0 the lower bound fails; at 2 and 4 both bounds
    // of twoFlags hold; at 5 the lower bound still holds but "at most 4" fails. withStatus stays
    // false throughout because its status condition does not hold here, and the article with no
    // conditions passes throughout.
    const struct {
        int32_t flagValue;
        bool onlyThree, withStatus, twoFlags, none;
    } cases[] = {{0, false, false, false, true}, {2, true, false, true, true}, {4, true, false, true, true},
                 {5, true, false, false, true}};
    for (const auto& c : cases) {
        // The flag changes after loading, so the answers show that a condition reads it at the
        // time of the check.
        UserDataEvent::setFlagValue(11, c.flagValue);
        EXPECT_EQ(channel.articles[0]->checkConditions(0, 0), c.onlyThree) << c.flagValue;
        EXPECT_EQ(channel.articles[1]->checkConditions(0, 0), c.withStatus) << c.flagValue;
        // The arguments 3 and -3 differ from the zeros used elsewhere to show that flag conditions
        // do not depend on them.
        EXPECT_EQ(channel.articles[2]->checkConditions(3, -3), c.twoFlags) << c.flagValue;
        EXPECT_EQ(channel.articles[3]->checkConditions(0, 0), c.none) << c.flagValue;
    }
}

TEST_F(ChannelArticleFilesTest, ApplyingAnArticleRunsItsResultsInSlotOrder) {
    ChannelArticleSpec addThenSet(channelTag(0));
    addThenSet.results[1] = slot("CH_ARTICLE_RESULT_ADD_EVENT_FLAG", flagName(12), "2");
    addThenSet.results[3] = slot("CH_ARTICLE_RESULT_SET_EVENT_FLAG", flagName(12), "7");
    ChannelArticleSpec setThenAdd(channelTag(0));
    setThenAdd.results[0] = slot("CH_ARTICLE_RESULT_SET_EVENT_FLAG", flagName(12), "7");
    setThenAdd.results[4] = slot("CH_ARTICLE_RESULT_ADD_EVENT_FLAG", flagName(12), "2");
    // This slot is assigned last but lies between slots 0 and 4. The slot index decides the order,
    // and the talk-matter result must leave flag 12 alone for the sum below to come out.
    setThenAdd.results[2] = slot("CH_ARTICLE_RESULT_ADD_TALK_MATTER", getTagName(TagGroup::Event, 3, ""));
    ChannelArticleSpec noResults(channelTag(0));
    noResults.conditions[0] = slot("CH_ARTICLE_CONDITION_EVENT_FLAG_EQ", flagName(12), "0");
    const ChannelTableEntry& channel = loadOneChannel({addThenSet, setThenAdd, noResults});
    ASSERT_EQ(channel.articles.size(), 3u);

    // From 1, adding 2 and then setting 7 leaves 7, where the reverse order would leave 9. The
    // second article then sets 7 and adds 2 for 9, where the reverse order would leave 7. Each
    // article therefore catches a wrong order.
    UserDataEvent::setFlagValue(12, 1);
    channel.articles[0]->applyResults(0);
    EXPECT_EQ(UserDataEvent::getFlagValue(12), 7);
    channel.articles[1]->applyResults(0);
    EXPECT_EQ(UserDataEvent::getFlagValue(12), 9);
    // The whole flag set is compared, so an article without results may not touch a flag other
    // than 12 either.
    const std::vector<int32_t> before = allFlags();
    channel.articles[2]->applyResults(5);
    EXPECT_EQ(allFlags(), before);
}

TEST_F(ChannelArticleFilesTest, AReloadWithoutTheChannelFileAddsOwnCopiesAndDestroyFreesThem) {
    ChannelArticleSpec article(channelTag(1));
    article.conditions[0] = slot("CH_ARTICLE_CONDITION_EVENT_FLAG_GE", flagName(3), "1");
    article.results[0] = slot("CH_ARTICLE_RESULT_ADD_EVENT_FLAG", flagName(3), "1");
    writeChannels({{"CHANNEL_UPDATE_GLOBAL", std::nullopt}, {"CHANNEL_UPDATE_PRIVATE", std::nullopt}});
    writeArticles({article});
    ChannelTable* table = ChannelTable::get();
    ASSERT_TRUE(table->load());
    ASSERT_TRUE(table->load());  // a readable channel file starts over
    ASSERT_EQ(table->getEntry(1)->articles.size(), 1u);

    // With the channel file unreadable, load() still succeeds, keeps the channels it has and reads
    // the article file again. The single article of channel 1 is therefore added a second time.
    writeFile("Saves_EN/channel/channel.xml.e", packtest::bytesOf("not encoded"));
    ASSERT_TRUE(table->load());
    const ChannelTableEntry& channel = *table->getEntry(1);
    ASSERT_EQ(channel.articles.size(), 2u);
    // The two copies must not share slot objects, or destroying the table would free the same
    // object twice.
    EXPECT_NE(channel.articles[0]->conditions[0], channel.articles[1]->conditions[0]);
    EXPECT_NE(channel.articles[0]->results[0], channel.articles[1]->results[0]);
    EXPECT_FALSE(channel.articles[1]->checkConditions(0, 0));
    // Flag 3 is still 0, so this article's own condition is unmet, yet its result runs: applying
    // does not check the conditions. The flag rises to 1, and the other copy sees it because both
    // read the same flag.
    channel.articles[0]->applyResults(0);
    EXPECT_TRUE(channel.articles[1]->checkConditions(0, 0));

    // Destroying the table frees every article with its slots and panes (the sanitizer build
    // reports a leak or a second free); the next table starts empty.
    ChannelTable::destroy();
    EXPECT_EQ(ChannelTable::peek(), nullptr);
    // peek() only looks, while get() creates a table when there is none. The article file is still
    // there, but with no channel to attach to nothing is added, and load() still returns true.
    ASSERT_TRUE(ChannelTable::get()->load());
    EXPECT_EQ(ChannelTable::get()->getEntryCount(), 0);
}

TEST_F(ChannelArticleFilesTest, TheDemoChannelsCarryTheirConditionsAndResults) {
    FolderTableSink sink(m_folder, {"Saves_EN"});
    ASSERT_TRUE(writeDemoChannelTables(sink));
    ChannelTable* table = ChannelTable::get();
    ASSERT_TRUE(table->load());
    ASSERT_EQ(table->getEntryCount(), kChannelTagCount);
    std::vector<size_t> counts;
    int32_t conditions = 0, results = 0;
    for (int32_t i = 0; i < table->getEntryCount(); ++i) {
        const ChannelTableEntry& channel = *table->getEntry(i);
        EXPECT_EQ(channel.number, i);
        counts.push_back(channel.articles.size());
        for (const auto& article : channel.articles)
            for (int32_t n = 0; n < ChArticleData::kSlotCount; ++n) {
                // The comparison adds 1 for a filled slot and 0 for a null one, giving totals over
                // all channels.
                conditions += article->conditions[size_t(n)] != nullptr;
                results += article->results[size_t(n)] != nullptr;
            }
    }
    std::vector<size_t> expected(size_t(kChannelTagCount), 0);
    expected[0] = 3;
    expected[1] = 2;
    expected[2] = 1;
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(conditions, 3);
    EXPECT_EQ(results, 3);
    // The first article waits for its event.
    const ChArticleData& first = *table->getEntry(0)->articles[0];
    EXPECT_FALSE(first.checkConditions(0, 0));
    // The condition turns true without a reload, once event 1 is marked as executed.
    UserDataEvent::setExecuted(1, true, 0);
    EXPECT_TRUE(first.checkConditions(0, 0));
}

TEST_F(ChannelArticleFilesTest, WithoutTheReaderArticlesStayEmpty) {
    // This has to come before the load, since the reader does its work while the article file is
    // being read.
    uninstallChannelArticleReader();
    ChannelArticleSpec article(channelTag(0));
    article.nameText = "STR_MENU_DEFINE_061";
    article.conditions[0] = slot("CH_ARTICLE_CONDITION_EVENT_EXEC");
    article.results[0] = slot("CH_ARTICLE_RESULT_ADD_TALK_MATTER");
    article.panes[0] = {"txt_head", "STR_MENU_DEFINE_062"};
    const ChannelTableEntry& channel = loadOneChannel({article});
    // The table attaches the article to its channel by tag without the reader's help; only the
    // contents are missing. Even the panes are null, unlike those of a bare element read with the
    // reader. With no condition filled, the check passes.
    ASSERT_EQ(channel.articles.size(), 1u);
    const ChArticleData& read = *channel.articles[0];
    EXPECT_EQ(read.nameTextId, -1);
    EXPECT_EQ(read.conditions[0], nullptr);
    EXPECT_EQ(read.results[0], nullptr);
    EXPECT_EQ(read.panes[0], nullptr);
    EXPECT_TRUE(read.checkConditions(0, 0));
}

TEST_F(ChannelArticleFilesTest, TheManagerIsTheOneInstanceAndUpdatingMakesAnEmptyTable) {
    EXPECT_EQ(ChannelMgr::getInstance(), nullptr);
    {
        // The inner scope ends the manager's life before the last check: the instance pointer is
        // set by construction and must be cleared by destruction.
        ChannelMgr manager;
        EXPECT_EQ(ChannelMgr::getInstance(), &manager);
        ASSERT_EQ(ChannelTable::peek(), nullptr);
        // Updating creates the table but no channel files have been written, so it has no entries.
        manager.updateChannels();
        ASSERT_NE(ChannelTable::peek(), nullptr);
        EXPECT_EQ(ChannelTable::peek()->getEntryCount(), 0);

        writeChannels({{"CHANNEL_UPDATE_LOCAL", std::nullopt}});
        ChannelArticleSpec article(channelTag(0));
        // The article has no conditions and would set flag 9 to 4 if applied, so an update that
        // applied articles would show up in the flag comparison.
        article.results[0] = slot("CH_ARTICLE_RESULT_SET_EVENT_FLAG", flagName(9), "4");
        writeArticles({article});
        ASSERT_TRUE(ChannelTable::get()->load());
        // Updating changes neither the table nor the game.
        const std::vector<int32_t> before = allFlags();
        manager.update(0.5f);
        manager.updateChannels();
        EXPECT_EQ(ChannelTable::peek()->getEntryCount(), 1);
        EXPECT_EQ(ChannelTable::peek()->getEntry(0)->articles.size(), 1u);
        EXPECT_EQ(allFlags(), before);
    }
    EXPECT_EQ(ChannelMgr::getInstance(), nullptr);
}

} // namespace
