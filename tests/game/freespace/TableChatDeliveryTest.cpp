// The table chat's delivery rules over fixture tables and the real save section: arrival and
// completion (at once, after waiting days at map 89, by a block's start, by "finEv"), the polls,
// the event-offered lists, the news of a table chat and achievement 41.
#include <gtest/gtest.h>

#include "FreeTimeTestSupport.h"
#include "freespace/tablechat/TableChatRules.h"
#include "save/archive/SaveSectionServices.h"

namespace {

// These tests deliver chat lists to table chats and check the save section: m_lines holds the
// completed lists, m_waitLine the one pending list or -1, and m_waitTime its counted days. Each
// test edits the table rows in set, calls load to write and read them, then delivers directly,
// enters maps or runs events. Events reach the delivery rules through the hook installed in SetUp.
// Row edits made after load have no effect until the next load.
class TableChatDeliveryTest : public freetimetest::FreeTimeTest {
protected:
    void SetUp() override {
        FreeTimeTest::SetUp();
        fillChatIdTableSet(set);
        // One group per table chat, in row order, so set.groups[n] configures table chat n.
        for (int32_t row = 0; row < TableChat::kCount; ++row)
            set.groups.push_back(freetimetest::tableChatGroup(TableChat::getChatTagName(row)));
        // Without this hook, run would only mark the event as executed and no delivery, completion
        // or poll would follow from it.
        saveServices().onEventExecuted = &onFreeTimeEventExecuted;
    }
    void TearDown() override {
        // Removed before the base class releases the tables the handler works on.
        saveServices().onEventExecuted = nullptr;
        FreeTimeTest::TearDown();
    }
    // The written row of the first chat of a chat list.
    ChatSpec& firstChat(int32_t chatList) {
        // Goes from the list's start tag to a chat id and from there to its row. The list must
        // name a known chat, as nothing is checked, and the returned reference is for edits before
        // load.
        const int32_t id = Chat::findTag(set.chatLists[size_t(chatList)].startChat.c_str());
        return set.chats[size_t(Chat::getSlotOfId(id))];
    }
    void load() { ASSERT_TRUE(loadFreeSpace(set)); }
    static const TableChatGroup& state(int32_t tableChat) { return *UserDataSNS::getGroup(tableChat); }
    static std::vector<int16_t> history(int32_t tableChat) { return state(tableChat).m_lines; }
    static void readAll(int32_t chatList) {
        // Marks every chat of the loaded list, branches included, so load must have run.
        for (const freespace::ChatRecord* chat : ChatList::findRecord(chatList)->chats)
            UserDataSNS::getChatEntry(chat->chatId)->read = true;
    }
    static int32_t countMarquee(int32_t kind) {
        int32_t n = 0;
        // Only messages with the value -1 count; one of the right kind with another value would be
        // missed and fail the test.
        for (const auto& [k, v] : freetimetest::marquee())
            n += k == kind && v == -1 ? 1 : 0;
        return n;
    }

    FreeSpaceTableSet set;
};

TEST_F(TableChatDeliveryTest, AListWithoutWaitingDaysCompletesAtDeliveryAndIsNewsUntilRead) {
    load();
    EXPECT_FALSE(TableChat::hasNews(0));
    // The second argument forces the delivery. Unforced, it gives way to a list already pending.
    TableChat::deliverChatList(0, false);
    EXPECT_EQ(history(0), (std::vector<int16_t>{0}));
    EXPECT_EQ(state(0).m_waitLine, -1);
    EXPECT_EQ(countMarquee(0), 1);
    EXPECT_TRUE(TableChat::hasNews(0)) << "its chats are unread";
    EXPECT_TRUE(TableChat::anyHasNews());
    readAll(0);
    EXPECT_FALSE(TableChat::hasNews(0));
    EXPECT_FALSE(TableChat::anyHasNews());
}

TEST_F(TableChatDeliveryTest, WaitingDaysCountAtMap89AndCompareAsSignedBytes) {
    struct Case {
        // Written as text in the table, where an empty string means no limit.
        const char* waitDays;
        int32_t completedAtEntry;  // 0: still pending after three entries
    };
    // The polls at each entry find nothing more to deliver.
    for (int32_t list = 1; list < 35; ++list)
        set.chatLists[size_t(list)].beginEvent = freetimetest::event(1500);
    // The day count is raised at each entry and compared with the limit as a signed byte. With 2,
    // the first entry gives 1 and the second completes; 0 still waits for one entry; 127 outlasts
    // all three; 200 becomes -56, so a count of 1 already passes it.
    for (const Case& c : {Case{"2", 2}, Case{"0", 1}, Case{"127", 0}, Case{"200", 1}}) {
        resetSaveState();
        // A first chat without a limit (-1) is passed over for the next one that has one.
        set.chats[size_t(Chat::getSlotOfId(1))].waitDays = "";
        set.chats[size_t(Chat::getSlotOfId(2))].waitDays = c.waitDays;
        // This limit must not be used: if it were, the cases 2 and 127 would complete at the first
        // entry.
        set.chats[size_t(Chat::getSlotOfId(3))].waitDays = "1";
        load();
        TableChat::deliverChatList(0, false);
        ASSERT_EQ(state(0).m_waitLine, 0) << c.waitDays;
        // The limit itself is reported unsigned, so 200 comes back as 200 although the comparison
        // treats it as negative.
        EXPECT_EQ(TableChat::getWaitLimit(0), std::atoi(c.waitDays));
        TableChat::onFieldMapEntered(10);
        EXPECT_EQ(state(0).m_waitTime, 0) << "only map 89 counts";
        for (int32_t entry = 1; entry <= 3; ++entry) {
            TableChat::onFieldMapEntered(TableChat::kWaitingRoomMap);
            const bool completed = c.completedAtEntry != 0 && entry >= c.completedAtEntry;
            EXPECT_EQ(state(0).m_waitLine, completed ? -1 : 0) << c.waitDays << " entry " << entry;
            EXPECT_EQ(history(0).size(), completed ? 1u : 0u) << c.waitDays << " entry " << entry;
        }
    }
    EXPECT_EQ(TableChat::getWaitLimit(-1), 255);
}

TEST_F(TableChatDeliveryTest, PollsDeliverOneListPerTableChatSkippingTopicsHistoryAndOpenBlocks) {
    set.chatLists[0].talkTopic = getTagName(TagGroup::TalkMatter, 0, "");
    set.chatLists[3].beginEvent = freetimetest::event(900);
    // This block has no end event, so it stays open for the rest of the test, while the one of
    // table chat 2 closes at event 501.
    set.groups[1].blockStart[0] = freetimetest::event(500);
    set.groups[2].blockStart[0] = freetimetest::event(500);
    set.groups[2].blockEnd[0] = freetimetest::event(501);
    load();
    run(500);
    TableChat::pollDeliveries();
    EXPECT_TRUE(UserDataSNS::takeNewChatFlag());
    EXPECT_EQ(history(0), (std::vector<int16_t>{1})) << "the topic's list is passed over";
    EXPECT_TRUE(history(1).empty()) << "open block";
    EXPECT_TRUE(history(2).empty()) << "open block";
    EXPECT_EQ(history(3), (std::vector<int16_t>{105}));
    EXPECT_TRUE(history(15).empty()) << "group 02 has no lists";
    run(501);
    // Running this event polls through the hook, with the same result as calling pollDeliveries:
    // one more list for each table chat that can take one.
    run(TableChat::kPollEvent);
    EXPECT_EQ(history(0), (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(history(2), (std::vector<int16_t>{70}));
    TableChat::pollDeliveries();
    EXPECT_EQ(history(0), (std::vector<int16_t>{1, 2, 4})) << "list 3 waits for its event";
}

TEST_F(TableChatDeliveryTest, APendingListHoldsPollsAndUnforcedDeliveriesBack) {
    // Three waiting days keep list 5 pending, as no map is entered in this test.
    firstChat(5).waitDays = "3";
    load();
    TableChat::deliverChatList(5, false);
    ASSERT_EQ(state(0).m_waitLine, 5);
    TableChat::pollDeliveries();
    TableChat::deliverChatList(6, false);
    EXPECT_EQ(state(0).m_waitLine, 5);
    EXPECT_TRUE(history(0).empty());
    // List 6 has no waiting days, so it completes at once, and list 5 is dropped without entering
    // the history.
    TableChat::deliverChatList(6, true);
    EXPECT_EQ(history(0), (std::vector<int16_t>{6})) << "forced: replaces without completing";
    EXPECT_EQ(state(0).m_waitLine, -1);
}

TEST_F(TableChatDeliveryTest, EventEM01_100OffersFiveLists) {
    // The events are run by number below, so the numbers are first tied to their tags.
    ASSERT_EQ(findEventTag("EVENT_EM01_100"), 164);
    ASSERT_EQ(findEventTag("EVENT_EM02_010"), 165);
    firstChat(100).waitDays = "9";
    // Makes list 491 unavailable until event 1200, which never runs, so the offer to table chat 14
    // is refused.
    set.chatLists[491].beginEvent = freetimetest::event(1200);
    load();
    TableChat::deliverChatList(100, false);  // table chat 2 has a list pending
    // Five table chats are offered a list: 0, 4 and 5 take theirs, 2 refuses because list 100 is
    // pending, and 14 because its list is not available.
    run(164);
    EXPECT_EQ(history(0), (std::vector<int16_t>{4}));
    EXPECT_EQ(state(2).m_waitLine, 100);
    EXPECT_TRUE(history(2).empty());
    EXPECT_EQ(history(4), (std::vector<int16_t>{146}));
    EXPECT_EQ(history(5), (std::vector<int16_t>{175}));
    EXPECT_TRUE(history(14).empty()) << "not available before its event";
    run(165);
    EXPECT_EQ(history(18), (std::vector<int16_t>{501}));
}

TEST_F(TableChatDeliveryTest, ABlockStartCompletesAndFinEvReplacesThePendingList) {
    firstChat(0).waitDays = "5";
    firstChat(35).waitDays = "5";
    // Slot 1 is used here and slot 0 for the next table chat, so a start in either slot is
    // covered.
    set.groups[0].blockStart[1] = freetimetest::event(300);
    set.groups[1].blockStart[0] = freetimetest::event(302);
    set.groups[1].finishEvent = freetimetest::event(301);
    set.groups[1].finishChatList = "CHAT_L_PRIVATE_02_002";
    load();
    TableChat::deliverChatList(0, false);
    TableChat::deliverChatList(35, false);
    run(300);
    EXPECT_EQ(history(0), (std::vector<int16_t>{0})) << "completed unread";
    EXPECT_EQ(state(0).m_waitLine, -1);
    // Opens the block of table chat 1, which completes list 35 as event 300 did list 0. Event 301
    // then adds the finishing list 36, although an open block holds polls back.
    run(302);
    run(301);
    EXPECT_EQ(history(1), (std::vector<int16_t>{35, 36})) << "inside the open block";
}

TEST_F(TableChatDeliveryTest, Achievement41AtFiftyListsCountingThePendingOne) {
    firstChat(49).waitDays = "4";
    load();
    // Lists 0 to 34 belong to table chat 0 and 35 onwards to table chat 1; 35 and 14 completed
    // lists make 49. Forcing keeps other delivery conditions from lowering the count.
    for (int32_t list = 0; list < 35; ++list)
        TableChat::deliverChatList(list, true);
    for (int32_t list = 35; list < 49; ++list)
        TableChat::deliverChatList(list, true);
    EXPECT_FALSE(PlatformAchievement::isMarked(TableChat::kAchievement)) << "49";
    TableChat::deliverChatList(49, true);
    EXPECT_EQ(state(1).m_waitLine, 49);
    EXPECT_TRUE(PlatformAchievement::isMarked(TableChat::kAchievement)) << "49 completed and one pending";
}

TEST_F(TableChatDeliveryTest, NewsFollowsTheReadPathOfACompletedList) {
    // List 0: A -> B -> C (end), with A's wait branch W ("_L").
    set.chats[1].wait = "CHAT_PRIVATE_01_001_L";
    set.chats[3].normal = "CHAT_END";
    // Ends the branch after W, so only W decides whether it still holds news.
    set.chats[12].normal = "";
    set.groups[0].endEvent = freetimetest::event(700);
    load();
    TableChat::deliverChatList(0, false);
    struct Case {
        const char* name;
        bool a, b, c, w;
        bool news;
    };
    // The walk follows read chats from A. Where the next chat is unread it looks at the wait
    // branch: after A, a read W means no news although B and C are unread. B has no branch, so an
    // unread C is news.
    const Case cases[] = {
        {"nothing read", false, false, false, false, true},
        {"main chain read", true, true, true, false, false},
        {"stopped after A, the branch unread", true, false, false, false, true},
        {"stopped after A, the branch read", true, false, false, true, false},
        {"C unread", true, true, false, false, true},
    };
    for (const Case& c : cases) {
        UserDataSNS::getChatEntry(1)->read = c.a;
        UserDataSNS::getChatEntry(2)->read = c.b;
        UserDataSNS::getChatEntry(3)->read = c.c;
        UserDataSNS::getChatEntry(12)->read = c.w;
        EXPECT_EQ(TableChat::hasNews(0), c.news) << c.name;
    }
    // A is made unread again, which would be news by itself, so the result below can come only
    // from the end event.
    UserDataSNS::getChatEntry(1)->read = false;
    run(700);
    EXPECT_FALSE(TableChat::hasNews(0)) << "the table chat has ended";
}

TEST_F(TableChatDeliveryTest, CyclicChainsEndTheNewsWalk) {
    set.chats[3].normal = "CHAT_PRIVATE_01_001_A";  // C -> A
    load();
    TableChat::deliverChatList(0, false);
    // With every chat read, no unread one can stop the walk, so it has to notice the loop from C
    // back to A by itself or the test would hang.
    for (int32_t id = 1; id <= 12; ++id)
        UserDataSNS::getChatEntry(id)->read = true;
    EXPECT_FALSE(TableChat::hasNews(0));
}

} // namespace
