// The table chat app on the phone as the field opens it: reading a delivered chat and leaving
// (the top menu goes out only behind the group select), a talk topic opening its table chat
// directly and being used by one open only, a cancelled picker leaving the list as it was, and a
// screen that cannot be made ending the app.
#include <gtest/gtest.h>

#include "TableChatTestSupport.h"
#include "freespace/tablechat/TableChatGroupChat.h"
#include "freespace/tablechat/TableChatGroupSelect.h"
#include "freespace/tablechat/TableChatTopMenuWnd.h"
#include "freespace/talktopic/TalkMatterListWin.h"

namespace {

using freespace::TableChatGroupChat;
using freespace::TableChatGroupSelect;
using freespace::TableChatWndMgr;
using tablechattest::kEnd;

// Drives the phone's table chat app by key presses and whole frames, and checks which of its
// windows exists after each step. The fixture holds no window itself: app() asks the phone for its
// top layer afresh, and the waiting helpers run frames until a window reaches the mode the next
// key needs. Tests fill the tables first, then open the phone, press keys and wait, because a
// change of window can take several frames. The group select's cursor and top row are shared state
// that outlives the window, so they are reset on both sides of a test.
class TableChatWndMgrTest : public tablechattest::TableChatTest {
protected:
    void SetUp() override {
        TableChatTest::SetUp();
        TableChatGroupSelect::resetShared();
    }
    void TearDown() override {
        TableChatGroupSelect::resetShared();
        TableChatTest::TearDown();
    }
    // Null when there is no phone and also when something other than the app is on top, so the
    // helpers check the result on every frame.
    TableChatWndMgr* app() const {
        return phone() != nullptr ? dynamic_cast<TableChatWndMgr*>(phone()->getTop()) : nullptr;
    }
    // Opens the phone and the app on its first icon; true once the group select takes input.
    bool openApp() {
        if (!open(GAME_MODE_TYPE_FREE_SPACE))
            return false;
        press({kDecide});
        // The app must already be on top when the key press returns; only the group select is
        // given further frames to become idle.
        return app() != nullptr && selecting();
    }
    // The group select does not exist while a chat is open, so the same wait also serves for the
    // way back from a chat.
    bool selecting() {
        return runUntil([this] {
            return app() != nullptr && app()->getGroupSelect() != nullptr &&
                   app()->getGroupSelect()->getMode() == TableChatGroupSelect::kIdle;
        });
    }
    bool chatIdle() {
        return runUntil([this] {
            return app() != nullptr && app()->getGroupChat() != nullptr &&
                   app()->getGroupChat()->getMode() == TableChatGroupChat::kIdle;
        });
    }
    bool backHome() {
        return runUntil([this] { return phone() != nullptr && phone()->getTop() == top(); });
    }
};

TEST_F(TableChatWndMgrTest, ThePhoneOpensTheAppAChatIsReadAndCancelLeavesBehindTheGroupSelect) {
    addList(0, 0, {{100, 1, -1, 101, 102, 0.0f, 2}, {101, 0, -1, kEnd}, {102, 1, -1, kEnd}});
    loadTables();
    TableChat::deliverChatList(0, false);
    ASSERT_TRUE(openApp());
    TableChatWndMgr* mgr = app();
    EXPECT_EQ(mgr->getMode(), TableChatWndMgr::kSelect);
    EXPECT_EQ(mgr->getSelectedTableChat(), 0);
    // News holds a chat list number, with -1 for none, so the 0 here means list 0 is waiting and
    // not that there is nothing.
    EXPECT_EQ(mgr->getGroupSelect()->getNews()[0], 0) << "the pending chat list is news";

    press({kDecide});
    ASSERT_TRUE(chatIdle());
    EXPECT_EQ(mgr->getMode(), TableChatWndMgr::kChat);
    EXPECT_EQ(mgr->getGroupSelect(), nullptr);
    EXPECT_EQ(mgr->getGroupChat()->getTableChat(), 0);
    EXPECT_EQ(mgr->getGroupChat()->getRows().size(), 1u);
    press({kDecide});
    ASSERT_TRUE(chatIdle());
    EXPECT_EQ(mgr->getGroupChat()->getRows().size(), 2u);
    EXPECT_EQ(state(0).m_waitLine, -1) << "the conversation completed";
    EXPECT_FALSE(TableChat::hasNews(0));

    press({kCancel});
    ASSERT_TRUE(selecting());
    EXPECT_EQ(mgr->getMode(), TableChatWndMgr::kSelect);
    EXPECT_EQ(mgr->getGroupChat(), nullptr);
    EXPECT_EQ(mgr->getGroupSelect()->getNews()[0], -1);

    // The key is held and released by hand around a single frame, because the closing state must
    // be seen right after the frame that takes the key.
    hold({kCancel});
    frame();
    hold({});
    EXPECT_TRUE(mgr->getGroupSelect()->isClosing());
    EXPECT_EQ(mgr->getTopMenu()->getMode(), freespace::TableChatTopMenuWnd::kOut);
    frame();
    EXPECT_FALSE(mgr->isClosing()) << "both out animations play first";
    ASSERT_TRUE(backHome());
    EXPECT_TRUE(phonetest::openedApps().empty()) << "the real app, not a stand-in";
}

TEST_F(TableChatWndMgrTest, ADecidedTopicOpensItsTableChatDirectlyAndIsUsedByOneOpenOnly) {
    // Chat list 3 belongs to table chat 1 and topic 4. The three numbers differ, so mixing up
    // list, table chat and topic would fail the checks below.
    addList(3, 1, {{120, 1, -1, 121}, {121, 1, -1, kEnd}}, 4);
    loadTables({topic(4)});
    UserDataSNS::setTalkMatterStatus(4, TalkMatterStatus::kNew);
    ASSERT_TRUE(openApp());
    TableChatWndMgr* mgr = app();
    ASSERT_TRUE(mgr->getGroupSelect()->areTopicsAvailable());
    press({kTopicKey});
    ASSERT_EQ(mgr->getMode(), TableChatWndMgr::kTalkTopic);
    ASSERT_NE(mgr->getTalkList(), nullptr);
    ASSERT_NE(mgr->getGroupSelect(), nullptr) << "the selection stays below the picker";
    ASSERT_TRUE(
        runUntil([&] { return mgr->getTalkList()->getMode() == freespace::TalkMatterListWin::kChoosing; }));
    press({kDecide});
    ASSERT_TRUE(runUntil([&] { return mgr->getMode() == TableChatWndMgr::kChat; }));
    EXPECT_EQ(mgr->getSelectedTableChat(), 1);
    EXPECT_EQ(mgr->getGroupSelect(), nullptr);
    EXPECT_EQ(mgr->getTalkList(), nullptr);
    EXPECT_EQ(UserDataSNS::getTalkMatterStatus(4), TalkMatterStatus::kUsed);
    // Reaching the chat mode is not enough: the chosen topic is checked as cleared, and its list
    // as pending, one frame later.
    frame();
    EXPECT_EQ(mgr->getChosenTalkTopic(), -1);
    EXPECT_EQ(state(1).m_waitLine, 3) << "the topic's chat list is pending in its table chat";
    ASSERT_TRUE(chatIdle());
    EXPECT_EQ(mgr->getGroupChat()->getRows().size(), 2u);
    EXPECT_EQ(state(1).m_lines, (std::vector<int16_t>{3}));

    press({kCancel});
    ASSERT_TRUE(selecting());
    // The cursor was never moved, so this decision opens table chat 0, although the topic had
    // opened table chat 1.
    press({kDecide});
    ASSERT_TRUE(runUntil([&] { return mgr->getGroupChat() != nullptr; }));
    frame();
    EXPECT_EQ(mgr->getGroupChat()->getTableChat(), 0);
    EXPECT_NE(mgr->getGroupChat()->getMode(), TableChatGroupChat::kTalkTopic) << "no topic the second time";
}

TEST_F(TableChatWndMgrTest, ACancelledPickerLeavesTheGroupSelectAsItWas) {
    loadTables({topic(2)});
    UserDataSNS::setTalkMatterStatus(2, TalkMatterStatus::kRead);
    ASSERT_TRUE(openApp());
    TableChatWndMgr* mgr = app();
    for (int i = 0; i < 5; ++i) {
        press({kDown});
        ASSERT_TRUE(selecting());
    }
    // The shared cursor and top row would survive a rebuilt window, so the window's address and
    // its phase are kept too; they show that the same window is still there.
    TableChatGroupSelect* select = mgr->getGroupSelect();
    const int32_t cursor = TableChatGroupSelect::getSharedCursor();
    const int32_t firstRow = TableChatGroupSelect::getSharedTop();
    const int32_t phase = select->getPhase();
    ASSERT_EQ(cursor, 5);
    press({kTopicKey});
    ASSERT_EQ(mgr->getMode(), TableChatWndMgr::kTalkTopic);
    ASSERT_TRUE(
        runUntil([&] { return mgr->getTalkList()->getMode() == freespace::TalkMatterListWin::kChoosing; }));
    press({kCancel});
    ASSERT_TRUE(runUntil([&] { return mgr->getMode() == TableChatWndMgr::kSelect; }));
    frame();
    EXPECT_EQ(mgr->getTalkList(), nullptr);
    EXPECT_EQ(mgr->getGroupSelect(), select);
    EXPECT_EQ(select->getMode(), TableChatGroupSelect::kIdle) << "not opened again";
    EXPECT_EQ(TableChatGroupSelect::getSharedCursor(), cursor);
    EXPECT_EQ(TableChatGroupSelect::getSharedTop(), firstRow);
    EXPECT_EQ(select->getPhase(), phase);
    EXPECT_EQ(mgr->getSelectedTableChat(), 5);
}

TEST_F(TableChatWndMgrTest, AScreenThatCannotBeMadeEndsTheApp) {
    loadTables();
    for (int32_t failing : {1, 2, 3}) {
        SCOPED_TRACE("screen " + std::to_string(failing));
        // All three rounds run in one test, so the shared cursor is reset here by hand instead of
        // by the fixture.
        TableChatGroupSelect::resetShared();
        ASSERT_TRUE(open(GAME_MODE_TYPE_FREE_SPACE));
        // Set after the phone is open and before the app starts, so that the count begins with the
        // app's own first screen.
        TableChatWndMgr::failScreenAllocation(failing);
        press({kDecide});
        if (failing == 3) {
            // The top menu and the group select were made; the chat is the third.
            ASSERT_TRUE(selecting());
            press({kDecide});
        }
        ASSERT_TRUE(backHome());
        press({kCancel});
        // The phone must be gone before the next round opens it again.
        ASSERT_TRUE(runUntil([this] { return phone() == nullptr; }));
    }
}

} // namespace
