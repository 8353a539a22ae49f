// The group chat window over small chat tables and the real save section: the history builder
// (read, unread, the player's reply, jumps, stamps, the pending part) against rows, marks and the
// first top; playing a delivered conversation to its completion; a topic conversation's waits;
// decide skipping a wait; reading rows on screen; an empty chat.
#include <gtest/gtest.h>

#include "TableChatTestSupport.h"
#include "freespace/tablechat/TableChatGroupChat.h"

namespace {

using freespace::TableChatGroupChat;
using tablechattest::Chat;
using tablechattest::kEnd;

constexpr int32_t kSpacer = -1;
constexpr uint8_t R = TableChatGroupChat::kMarkRead;
constexpr uint8_t U = TableChatGroupChat::kMarkUnread;

class TableChatGroupChatTest : public tablechattest::TableChatTest {
protected:
    // The rows as chat-table positions, spacers as kSpacer.
    static std::vector<int32_t> rowsOf(const TableChatGroupChat& chat) {
        std::vector<int32_t> rows;
        for (const freespace::ChatRecord* record : chat.getRows())
            rows.push_back(record == nullptr ? kSpacer : ::Chat::getSlotOfId(record->chatId));
        return rows;
    }
    // A straight chain of count chats from row first, the last one closing the list.
    static std::vector<Chat> chain(int32_t first, int32_t count) {
        // chain(100, 3) gives 100 to 101 to 102 to kEnd, all from speaker 1, with no stamp and no
        // wait branch.
        std::vector<Chat> chats;
        for (int32_t i = 0; i < count; ++i)
            chats.push_back({first + i, 1, -1, i + 1 < count ? first + i + 1 : kEnd});
        return chats;
    }
    // Puts the list at the end of the save's history without going through delivery, so no read
    // flag changes; the order of calls is the order in m_lines.
    static void complete(int32_t tableChat, int32_t list) {
        state(tableChat).m_lines.push_back(int16_t(list));
    }
    static void pend(int32_t tableChat, int32_t list) { UserDataSNS::setWaitingLine(tableChat, list); }
    bool idle(TableChatGroupChat& chat) {
        return stepUntil(chat, [&] { return chat.getMode() == TableChatGroupChat::kIdle; });
    }
};

struct HistoryCase {
    const char* name;
    std::vector<Chat> completed; // chat list 0, in the history
    std::vector<int32_t> read;
    std::vector<Chat> pending; // chat list 1, pending (none when empty)
    std::vector<Chat> before;  // chat list 2, in the history before list 0 (none when empty)
    std::vector<int32_t> rows;
    // One mark per entry of rows, spacers included; a spacer is expected as read even between
    // unread chats.
    std::vector<uint8_t> marks;
    // Five rows fit on screen, so the last possible top is the row count minus five: 10 rows that
    // are all read open at 5, the 7 rows of the stamp case at 2.
    int32_t top;
};

TEST_F(TableChatGroupChatTest, TheHistoryFollowsTheBranchTheChatsTookWithSpacersAroundStamps) {
    // Chat 100 leads to the player's reply 101 (speaker 0) and has 103 as its wait branch. With
    // 101 unread the builder shows 100, 103; once 101 is read it shows 100, 101, 102 and 103 drops
    // out.
    const std::vector<Chat> reply = {
        {100, 1, -1, 101, 103}, {101, 0, -1, 102}, {102, 1, -1, kEnd}, {103, 1, -1, kEnd}};
    // The pending cases end on 111, which has a reply as its successor, a wait branch and two wait
    // days: 112 is not sent yet and 113 stays out. In the last case the eight read rows take 0 to
    // 7 and the spacer before stamp 110 is row 8, so the first unread row is 9.
    const std::vector<HistoryCase> cases = {
        {"read chain", chain(100, 3), {100, 101, 102}, {}, {}, {100, 101, 102}, {R, R, R}, 0},
        {"first unread row puts the top eight rows up",
         chain(100, 10),
         {100, 101, 102, 103, 104, 105, 106, 107},
         {},
         {},
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109},
         {R, R, R, R, R, R, R, R, U, U},
         1},
        {"all read opens at the bottom",
         chain(100, 10),
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109},
         {},
         {},
         {100, 101, 102, 103, 104, 105, 106, 107, 108, 109},
         std::vector<uint8_t>(10, R),
         5},
        {"an unread reply shows the wait branch", reply, {100}, {}, {}, {100, 103}, {R, U}, 0},
        {"a read reply keeps the main chain", reply, {100, 101, 102}, {}, {}, {100, 101, 102}, {R, R, R}, 0},
        {"a reply with nothing before it is skipped",
         {{100, 0, -1, 101}, {101, 1, -1, kEnd}},
         {},
         {},
         {},
         {101},
         {U},
         0},
        {"a wait branch the tables lack ends the list",
         {{100, 1, -1, 101, 1550}, {101, 0, -1, 102}, {102, 1, -1, kEnd}},
         {100},
         {},
         {},
         {100},
         {R},
         0},
        {"stamps get one spacer on each side",
         {{100, 1, -1, 101}, {101, 1, 3, 102}, {102, 0, 4, 103}, {103, 1, -1, kEnd}},
         {100, 101, 102, 103},
         {},
         {},
         {100, kSpacer, 101, kSpacer, 102, kSpacer, 103},
         {R, R, R, R, R, R, R},
         2},
        {"a first stamp has no spacer before it",
         {{100, 1, 2, 101}, {101, 1, -1, kEnd}},
         {100, 101},
         {},
         {},
         {100, kSpacer, 101},
         {R, R, R},
         0},
        {"the pending part stops at the waiting chat and hides the closing one",
         {},
         {},
         {{110, 1, -1, 111}, {111, 1, -1, 112, 113, 0.0f, 2}, {112, 0, -1, kEnd}, {113, 1, -1, kEnd}},
         {},
         {110, 111},
         {U, U},
         0},
        {"the pending part's first unread row counts its spacers",
         {},
         {},
         {{110, 1, 5, 111}, {111, 1, -1, 112, 113, 0.0f, 2}, {112, 0, -1, kEnd}, {113, 1, -1, kEnd}},
         chain(120, 8),
         {120, 121, 122, 123, 124, 125, 126, 127, kSpacer, 110, kSpacer, 111},
         {R, R, R, R, R, R, R, R, R, U, R, U},
         6},
    };
    for (const HistoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The set and the save outlive a pass of the loop, so both are put back before a case adds
        // its lists; otherwise rows and read flags of an earlier case would show up in this one.
        fillChatIdTableSet(set);
        resetSaveState();
        if (!c.completed.empty())
            addList(0, 0, c.completed);
        if (!c.pending.empty())
            addList(1, 0, c.pending);
        if (!c.before.empty())
            addList(2, 0, c.before);
        // The chats from row 1500 on have no record.
        set.chats.resize(1500);
        // The lists have to be in the set by now, since loadTables writes it out as it stands.
        // With 1500 rows left, the wait branch to 1550 finds no record and that list ends after
        // 100.
        loadTables();
        std::vector<int32_t> read = c.read;
        for (const Chat& chat : c.before)
            read.push_back(chat.row);
        for (int32_t row : read)
            entry(row).read = true;
        // List 2 goes in ahead of list 0 although its id is higher; a case with both would have
        // {2, 0} in m_lines.
        if (!c.before.empty())
            complete(0, 2);
        if (!c.completed.empty())
            complete(0, 0);
        if (!c.pending.empty())
            pend(0, 1);
        TableChatGroupChat chat;
        chat.open(0, -1);
        EXPECT_EQ(rowsOf(chat), c.rows);
        EXPECT_EQ(chat.getMarks(), c.marks);
        EXPECT_EQ(chat.getScrollTop(), c.top);
    }
}

TEST_F(TableChatGroupChatTest, ADeliveredConversationPlaysToItsEndAndCompletesReadWithoutNews) {
    // 100 and 101 arrive with the delivery and 101 waits for the player. 102 is the reply, 103 a
    // stamp with a spacer on each side, and 104 closes the list. 105 is the branch for when no
    // reply comes, so it must stay unread.
    addList(0, 0,
            {{100, 1, -1, 101},
             {101, 1, -1, 102, 105, 0.0f, 2},
             {102, 0, -1, 103, -1, 0.25f},
             {103, 1, 7, 104},
             {104, 1, -1, kEnd},
             {105, 1, -1, kEnd}});
    loadTables();
    TableChat::deliverChatList(0, false);
    ASSERT_EQ(state(0).m_waitLine, 0) << "a waiting chat keeps the list pending";
    EXPECT_TRUE(TableChat::hasNews(0));

    TableChatGroupChat chat;
    chat.open(0, -1);
    EXPECT_EQ(rowsOf(chat), (std::vector<int32_t>{100, 101}));
    EXPECT_TRUE(chat.getPad().hasOption(ambrix::AXPadController::kOptionDecide));
    ASSERT_TRUE(idle(chat));
    tap(chat, {kDecide});
    EXPECT_EQ(chat.getMode(), TableChatGroupChat::kAdvance);
    // stepUntil checks before each frame and so stops at the first one with three rows. Were the
    // spacer added together with the reply, the count would go from 2 to 4 and this would time
    // out.
    ASSERT_TRUE(stepUntil(chat, [&] { return chat.getRows().size() == 3; }));
    // The reply's own wait comes before the stamp's spacer.
    EXPECT_EQ(rowsOf(chat), (std::vector<int32_t>{100, 101, 102}));
    ASSERT_TRUE(stepUntil(
        chat, [&] { return chat.getMode() == TableChatGroupChat::kIdle; }, 600));
    EXPECT_EQ(rowsOf(chat), (std::vector<int32_t>{100, 101, 102, kSpacer, 103, kSpacer, 104}));
    // Rows 0 and 1 were built by open from unread chats, so only the three chats and two spacers
    // added by playing are checked.
    for (size_t r = 2; r < chat.getMarks().size(); ++r)
        EXPECT_EQ(chat.getMarks()[r], R) << "played rows are stored read, row " << r;
    EXPECT_EQ(state(0).m_waitLine, -1);
    EXPECT_EQ(state(0).m_lines, (std::vector<int16_t>{0}));
    for (int32_t row : {100, 101, 102, 103, 104})
        EXPECT_TRUE(entry(row).read) << row;
    EXPECT_FALSE(entry(105).read);
    EXPECT_FALSE(TableChat::hasNews(0));
    EXPECT_FALSE(chat.getPad().hasOption(ambrix::AXPadController::kOptionDecide));
    EXPECT_TRUE(chat.getPad().hasOption(ambrix::AXPadController::kOptionCancel));
}

TEST_F(TableChatGroupChatTest, ATopicConversationWaitsForItsSecondMessageAndReadsTheFirstOnlyLater) {
    addList(3, 1, {{120, 1, -1, 121}, {121, 1, -1, kEnd, -1, 1.0f}}, 4);
    loadTables();
    TableChatGroupChat chat;
    chat.open(1, 4);
    step(chat);
    EXPECT_EQ(chat.getMode(), TableChatGroupChat::kTalkTopic);
    EXPECT_EQ(state(1).m_waitLine, 3);
    EXPECT_EQ(rowsOf(chat), (std::vector<int32_t>{120}));
    EXPECT_FALSE(entry(120).read);
    // Decide is held through 50 frames, which fall within the 1.0 second that 121 waits, so a skip
    // would show as a second row.
    for (int i = 0; i < 50; ++i)
        step(chat, {kDecide});
    EXPECT_EQ(chat.getRows().size(), 1u) << "no input skips this wait";
    ASSERT_TRUE(stepUntil(chat, [&] { return chat.getMode() == TableChatGroupChat::kIdle; }));
    EXPECT_EQ(rowsOf(chat), (std::vector<int32_t>{120, 121}));
    EXPECT_TRUE(entry(120).read);
    EXPECT_EQ(state(1).m_lines, (std::vector<int16_t>{3}));
}

TEST_F(TableChatGroupChatTest, DecideWhileAMessageScrollsInSkipsTheNextWait) {
    // 101 has no wait and appears with the tap, while 102 and 103 each hold back five seconds. The
    // wait on 103 keeps the pressed run at exactly three rows, as one press skips one wait.
    const std::vector<Chat> chats = {{100, 1, -1, 101, 104, 0.0f, 2},
                                     {101, 0, -1, 102},
                                     {102, 1, -1, 103, -1, 5.0f},
                                     {103, 1, -1, kEnd, -1, 5.0f},
                                     {104, 1, -1, kEnd}};
    addList(0, 0, chats);
    loadTables();
    for (bool press : {false, true}) {
        SCOPED_TRACE(press ? "decide while scrolling" : "no press");
        // Playing changes the save but not the tables, so a run only has to reset the save and
        // make the list pending again.
        resetSaveState();
        pend(0, 0);
        TableChatGroupChat chat;
        chat.open(0, -1);
        ASSERT_TRUE(idle(chat));
        tap(chat, {kDecide});
        ASSERT_EQ(chat.getRows().size(), 2u);
        // The press has to land while the list is still scrolling; with the animation over, the
        // run would check a press during the wait instead.
        ASSERT_TRUE(chat.getAnimator(TableChatGroupChat::kListScrollUp)->isPlaying());
        if (press)
            step(chat, {kDecide});
        for (int i = 0; i < 30; ++i)
            step(chat);
        EXPECT_EQ(chat.getRows().size(), press ? 3u : 2u);
    }
}

TEST_F(TableChatGroupChatTest, RowsOnScreenAreStoredReadAfterTwoIdleSecondsAndOnEveryScroll) {
    // Eight unread rows, of which five fit, so the tops run from 0 to 8 - 5 = 3.
    addList(0, 0, chain(100, 8));
    loadTables();
    complete(0, 0);
    TableChatGroupChat chat;
    chat.open(0, -1);
    ASSERT_EQ(chat.getScrollTop(), 0);
    const vxgl::scl::CPaneBase* newMark =
        chat.getSlotPane(TableChatGroupChat::kSlotOrder[0], 0, TableChatGroupChat::kNewMark);
    EXPECT_TRUE(visible(newMark));
    ASSERT_TRUE(idle(chat));
    // These 100 idle frames stay below two seconds and the 30 after them go past it, so the two
    // loops bracket the moment the rows are stored.
    for (int i = 0; i < 100; ++i)
        step(chat);
    EXPECT_FALSE(entry(100).read) << "before two seconds";
    for (int i = 0; i < 30; ++i)
        step(chat);
    for (int32_t row : {100, 101, 102, 103, 104})
        EXPECT_TRUE(entry(row).read) << row;
    EXPECT_FALSE(entry(105).read);
    EXPECT_FALSE(visible(newMark));
    EXPECT_TRUE(visible(chat.getLayout().findPane("Null_scroll")));

    tap(chat, {kDown});
    EXPECT_EQ(chat.getMode(), TableChatGroupChat::kScroll);
    EXPECT_EQ(chat.getScrollTop(), 1);
    EXPECT_EQ(chat.getPhase(), 1);
    ASSERT_TRUE(idle(chat));
    // With the top at 1 the rows on screen are 101 to 105. The second step stores them before
    // moving on, so 105 is read while 107, not shown so far, is not.
    tap(chat, {kDown});
    EXPECT_TRUE(entry(105).read) << "the rows seen before the step";
    EXPECT_FALSE(entry(107).read);
    ASSERT_TRUE(idle(chat));
    // At top 3 the rows are 103 to 107. The cancel below stores them as well, so 107 gets read
    // without two idle seconds.
    tap(chat, {kDown});
    EXPECT_EQ(chat.getScrollTop(), 3) << "the last top";
    ASSERT_TRUE(idle(chat));
    tap(chat, {kCancel});
    EXPECT_EQ(chat.getMode(), TableChatGroupChat::kOut);
    EXPECT_TRUE(entry(107).read);
    ASSERT_TRUE(stepUntil(chat, [&] { return chat.isFinished(); }));
}

TEST_F(TableChatGroupChatTest, AChatWithoutHistoryOrPendingListOpensEmptyAndOnlyCancels) {
    loadTables();
    TableChatGroupChat chat;
    chat.open(5, -1);
    EXPECT_TRUE(chat.getRows().empty());
    EXPECT_FALSE(chat.getPad().hasOption(ambrix::AXPadController::kOptionDecide));
    ASSERT_TRUE(idle(chat));
    tap(chat, {kDecide});
    EXPECT_EQ(chat.getMode(), TableChatGroupChat::kIdle);
    tap(chat, {kCancel});
    ASSERT_TRUE(stepUntil(chat, [&] { return chat.isFinished(); }));
}

} // namespace
