// The talk topic table (records of any element name, a missing file, one that does not parse, a
// later load replacing the records) and the topic states: reveal, block and expiry in one call,
// topics without a window, marking read, gimmick topics, and topics held back while their table
// chat has news.
#include <gtest/gtest.h>

#include "FreeTimeTestSupport.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/talktopic/TalkMatterStatus.h"

namespace {

using freetimetest::event;

// Fixture for the topic tests. A test writes its topics to the table's XML file, loads them into
// the one shared table, marks events as run and then reads the state that TalkMatterStatus left in
// the save data.
class TalkMatterTest : public freetimetest::FreeTimeTest {
protected:
    // Goes through the file rather than filling the records directly, so the parser takes part in
    // each test that uses it. The records of an earlier load are replaced.
    void loadTopics(const std::vector<TalkMatterSpec>& topics) {
        write(TalkMatterTable::kFile, talkMatterXml(topics));
        ASSERT_TRUE(TalkMatterTable::load(*TalkMatterTable::getInstance()));
    }
    // Zero is a valid event id, so only a negative start or end leaves the tag empty. For example,
    // topic(1, 0, 100, 101) has a window from event 100 to event 101, while topic(2, 0) has no
    // window at all.
    static TalkMatterSpec topic(int32_t id, int32_t category, int32_t start = -1, int32_t end = -1) {
        TalkMatterSpec spec;
        spec.topic = getTagName(TagGroup::TalkMatter, id, "");
        spec.category = getTagName(TagGroup::TalkMatterCategory, category, "");
        spec.start = start >= 0 ? event(start) : "";
        spec.end = end >= 0 ? event(end) : "";
        return spec;
    }
    static int32_t stateOf(int32_t topic) { return UserDataSNS::getTalkMatterStatus(topic); }
};

TEST_F(TalkMatterTest, TheTableReadsAnyElementsAndAMissingFileIsNoError) {
    TalkMatterTable& table = *TalkMatterTable::getInstance();
    // No file has been written yet. This counts as a successful load of an empty table, unlike the
    // unparsable file at the end, which also empties the table but returns false.
    EXPECT_TRUE(TalkMatterTable::load(table)) << "missing file";
    EXPECT_TRUE(table.getRecords().empty());
    // Three differently named elements, the last without a single attribute, must each give a
    // record. The numbers in the attribute names count from one and the arrays from zero, so
    // start_1 lands in blockStart[0] and end_5 in blockEnd[4].
    write(TalkMatterTable::kFile,
          std::string("<root><a talk_matter_tag=\"") + getTagName(TagGroup::TalkMatter, 4, "") +
              "\" category=\"TALK_MATTER_CATEGORY_GIMMICK\" disabled_event_start_1=\"" + event(9) +
              "\" disabled_event_end_5=\"" + event(10) + "\"/><b category=\"TALK_MATTER_CATEGORY_OTHER\"/><c/></root>");
    ASSERT_TRUE(TalkMatterTable::load(table));
    ASSERT_EQ(table.getRecords().size(), 3u);
    // This refers into the table's own records, so it must not be used after the next load.
    const TalkMatterRecord& first = table.getRecords()[0];
    EXPECT_EQ(first.topic, 4);
    EXPECT_EQ(first.category, 1);
    EXPECT_EQ(first.blockStart[0], 9);
    EXPECT_EQ(first.blockEnd[4], 10);
    EXPECT_EQ(first.startEvent, -1);
    EXPECT_EQ(first.endEvent, -1);
    // A category text that matches no known tag reads as -1, and the record is kept.
    EXPECT_EQ(table.getRecords()[1].category, -1);
    EXPECT_EQ(table.findByTopic(4), &first);
    // The elements b and c have no topic tag, so their records hold topic -1. The lookup must
    // refuse -1 instead of returning one of them.
    EXPECT_EQ(table.findByTopic(-1), nullptr) << "the unlisted topics read -1";
    // A later load replaces; a file that does not parse empties the table and fails.
    loadTopics({topic(7, 0)});
    EXPECT_EQ(table.getRecords().size(), 1u);
    // The open tags are not closed, which makes the parse fail.
    write(TalkMatterTable::kFile, "<root><a>");
    EXPECT_FALSE(TalkMatterTable::load(table));
    EXPECT_TRUE(table.getRecords().empty());
}

TEST_F(TalkMatterTest, AnEventRevealsBlocksAndExpiresInOneCall) {
    TalkMatterSpec blocked = topic(0, 0, 100);
    // The same event starts the topic and its block. The expected kNewBlocked needs the reveal to
    // come before the block within a single call.
    blocked.blockStart[2] = event(100);
    TalkMatterSpec late = topic(1, 0, 100, 101);
    loadTopics({blocked, late, topic(2, 0), topic(3, 1), topic(4, 0, 102)});
    run(100);
    TalkMatterStatus::onEventExecuted();
    EXPECT_EQ(stateOf(0), TalkMatterStatus::kNewBlocked) << "revealed, then blocked";
    EXPECT_EQ(stateOf(1), TalkMatterStatus::kNew);
    EXPECT_EQ(stateOf(2), TalkMatterStatus::kNew) << "no window: the first event reveals it";
    EXPECT_EQ(stateOf(3), TalkMatterStatus::kUnseen) << "gimmick topics wait for their gimmick";
    EXPECT_EQ(stateOf(4), TalkMatterStatus::kUnseen);
    // Topics 0, 1 and 2 were revealed. Topic 0 counts although it ended up blocked, while 3 and 4
    // are still unseen.
    EXPECT_EQ(freetimetest::marquee().size(), 3u) << "kind 5 once per reveal";
    EXPECT_EQ(freetimetest::marquee()[0], std::make_pair(5, -1));
    EXPECT_TRUE(TalkMatterStatus::hasNewTopic());

    run(101);
    TalkMatterStatus::onEventExecuted();
    EXPECT_EQ(stateOf(1), TalkMatterStatus::kExpired);
    EXPECT_EQ(stateOf(2), TalkMatterStatus::kNew) << "no window never expires";
    // Closed before its start ran: never revealed by events, not offered by a gimmick.
    run(102);
    // Event 101, the end of topic 1's window, has run.
    EXPECT_FALSE(TalkMatterStatus::canAppearNow(1));

    EXPECT_TRUE(TalkMatterStatus::isGimmickTopic(3));
    // Topic 3 has no window to wait for, so it may appear while its state is still unseen. Using
    // the gimmick is what reveals it.
    EXPECT_TRUE(TalkMatterStatus::canAppearNow(3));
    TalkMatterStatus::onGimmickUsed(3);
    EXPECT_EQ(stateOf(3), TalkMatterStatus::kNew);
    EXPECT_FALSE(TalkMatterStatus::isEventTopic(3));
    EXPECT_FALSE(TalkMatterStatus::isGimmickTopic(29)) << "no record";
}

TEST_F(TalkMatterTest, BlocksOpenAndCloseAndMarkReadKeepsTheBlock) {
    TalkMatterSpec spec = topic(0, 0);
    // A block's start and end belong together by index, so both go into slot 4.
    spec.blockStart[4] = event(200);
    spec.blockEnd[4] = event(201);
    loadTopics({spec});
    TalkMatterStatus::onEventExecuted();
    ASSERT_EQ(stateOf(0), TalkMatterStatus::kNew);
    run(200);
    TalkMatterStatus::refreshBlocks();
    EXPECT_EQ(stateOf(0), TalkMatterStatus::kNewBlocked);
    TalkMatterStatus::markRead(0);
    // The read mark must survive the block: once event 201 ends it, the topic becomes kRead and
    // not kNew.
    EXPECT_EQ(stateOf(0), TalkMatterStatus::kReadBlocked);
    run(201);
    TalkMatterStatus::refreshBlocks();
    EXPECT_EQ(stateOf(0), TalkMatterStatus::kRead);

    struct Case {
        int32_t from;
        int32_t to;
    };
    // Only states 1 and 3 move, each to the next value. The rest stay as they are, so marking a
    // topic read twice, or before it is revealed, changes nothing.
    for (const Case& c : {Case{0, 0}, Case{1, 2}, Case{2, 2}, Case{3, 4}, Case{4, 4}, Case{5, 5}, Case{6, 6}}) {
        TalkMatterStatus::set(0, c.from);
        TalkMatterStatus::markRead(0);
        EXPECT_EQ(stateOf(0), c.to) << c.from;
    }
    // The loop's last case left topic 0 in state 6, which is not live. The -1 read for an id
    // outside the range does count as live.
    EXPECT_TRUE(TalkMatterStatus::isLive(-1)) << "an id outside reads -1";
    EXPECT_FALSE(TalkMatterStatus::isLive(0)) << "expired";
}

TEST_F(TalkMatterTest, ATopicIsHeldBackWhileItsTableChatHasNews) {
    FreeSpaceTableSet set;
    fillChatIdTableSet(set);
    set.groups.push_back(freetimetest::tableChatGroup("TABLE_CHAT_PRIVATE_01"));
    // Ties topic 0 to a chat list. Topic 1 has no such link and serves as the control.
    set.chatLists[2].talkTopic = getTagName(TagGroup::TalkMatter, 0, "");
    ASSERT_TRUE(loadFreeSpace(set));
    loadTopics({topic(0, 0), topic(1, 0)});
    TalkMatterStatus::onEventExecuted();
    std::vector<const TalkMatterRecord*> offered;
    TalkMatterStatus::collectOfferedTopics(offered);
    EXPECT_EQ(offered.size(), 2u);
    TableChat::deliverChatList(0, false);
    ASSERT_TRUE(TableChat::hasNews(0));
    // The vector still holds the two topics from the call before. A size of 1 shows that the call
    // replaces the contents instead of appending.
    TalkMatterStatus::collectOfferedTopics(offered);
    ASSERT_EQ(offered.size(), 1u) << "new, yet held back";
    EXPECT_EQ(offered[0]->topic, 1);
}

} // namespace
