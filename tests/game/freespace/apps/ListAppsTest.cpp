// The journal and hide-and-seek lists inside a running phone: entries listed newest first once
// their start event has run, the newest read at opening, the header entry kept out of the
// scrolling list, entries past the save's state bytes left out, and an empty list changing nothing.
#include "AppTestSupport.h"

#include "freespace/apps/FreeSpaceListApps.h"
#include "save/sections/UserDataSNS.h"
#include "screenlayout/AnimatorBase.h"

namespace {

using namespace phonetest;
using freespace::FreeSpaceListApp;
using freespace::FreeSpaceListStyle;

// Pane, animation and layout names come from the style, so the same function serves the journal
// and hide-and-seek. The names written out here are shared by both.
void cacheListLayouts(const FreeSpaceListStyle& style) {
    layoutfile::LayoutDescription main;
    main.panes = {{"Root_main", 0, false},
                  {style.hotHighlight, 1, false},
                  {style.hotTextOn, 2, false},
                  {style.hotTextOff, 2, false},
                  {"Txt_right_title", 2, false},
                  {"Txt_right_detail", 2, false},
                  {"scroll_base", 1, false},
                  {"scroll_slider", 1, false},
                  {"has_icn_scroll_now", 1, false}};
    main.animationTags = {{style.openAnimation, 0, 4, {"Root_main"}},
                          {style.hotCursorAnimation, 0, 8, {style.hotHighlight}}};
    layoutfile::cacheLayoutDescription(style.mainLayout, main);

    layoutfile::LayoutDescription area;
    // The area is 160 high and a row 40, so four rows fit. Longer lists have to scroll.
    area.panes = {{"Root_area", 0, false, 300, 4 * 40, 0}};
    layoutfile::cacheLayoutDescription(style.listLayout, area);

    layoutfile::LayoutDescription row;
    row.panes = {{"Root_row", 0, false, 300, 40, 0},
                 {style.slotHighlight, 1, false},
                 {style.slotPlain, 1, false},
                 {style.slotTextOn, 2, false},
                 {style.slotTextOff, 2, false}};
    row.animationTags = {{style.itemOpenAnimation, 0, 4, {"Root_row"}},
                         {style.slotCursorAnimation, 0, 8, {style.slotHighlight}}};
    layoutfile::cacheLayoutDescription(style.itemLayout, row);
}

// Fixture for both list apps. The entries come from tables written to disk, the read marks lie in
// the save's state bytes, and the tests compare these with the window's shown list, cursor and
// slots.
class ListAppsTest : public apptest::PhoneWithDeviceTest {
protected:
    void SetUp() override {
        PhoneWithDeviceTest::SetUp();
        freespace::registerListApps();
        // The run records outlive a single app, so they are cleared here for the counts to start
        // from zero.
        freespace::resetListAppRunRecords();
        cacheListLayouts(freespace::kJournalStyle);
        cacheListLayouts(freespace::kStuffedStyle);
    }
    void TearDown() override {
        freespace::registerListApps(false);
        PhoneWithDeviceTest::TearDown();
    }
    // Journal entries with the given start events (-1: none), and the phone's channels 0..4 open.
    void loadEntries(const std::vector<int32_t>& journal, const std::vector<int32_t>& stuffed) {
        FreeSpaceTableSet set;
        for (int32_t event : journal)
            set.journal.push_back({"", "", event < 0 ? "" : freetimetest::event(event)});
        for (int32_t event : stuffed)
            set.stuffed.push_back({"", "", event < 0 ? "" : freetimetest::event(event)});
        // Both sets of tables must be on disk before the load at the end.
        FolderTableSink sink(m_folder, {"Saves_EN"});
        std::vector<ChannelRowSpec> rows(5);
        ASSERT_TRUE(writeChannelTables(sink, rows, {}));
        ASSERT_TRUE(writeFreeSpaceTables(sink, set));
        ASSERT_TRUE(freespace::FreeSpaceXml::getInstance()->load());
    }
    // Opens the field phone's app in grid slot `slot` (journal 2, hide-and-seek 4).
    FreeSpaceListApp* openApp(int32_t slot) {
        if (!open(GAME_MODE_TYPE_FREE_SPACE))
            return nullptr;
        // The slot is split into a column and a row of the icon grid. A single step down is enough
        // for the first two rows, which is all these tests use.
        for (int32_t k = 0; k < slot % freespace::kIconColumns; ++k)
            press({kRight});
        if (slot >= freespace::kIconColumns)
            press({"DOWN_ARROW"});
        press({kDecide});
        // Null if the icon opened something other than a list app. Unlike the jukebox's helper,
        // this does not wait for an opening animation.
        return dynamic_cast<FreeSpaceListApp*>(phone()->getTop());
    }
    // The first cancel returns to the phone's menu and the second closes the phone. Both are
    // waited for, so that a test can open the phone again afterwards.
    void closeApp() {
        press({kCancel});
        ASSERT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));
        press({kCancel});
        ASSERT_TRUE(runUntil([&] { return phone() == nullptr; }));
    }
};

TEST_F(ListAppsTest, TheJournalListsRunEntriesNewestFirstReadsTheNewestAndScrollsBelowTheHeader) {
    // Entries 0..7: 2 and 5 wait for an event not yet run; 11 and 12 lie past the 11 state bytes.
    loadEntries({-1, 40, 41, -1, 40, 41, -1, 40, -1, -1, -1, -1, -1}, {});
    run(40);
    FreeSpaceListApp* app = openApp(2);
    ASSERT_NE(app, nullptr);
    freespace::FreeSpaceListWin* win = app->getWindow();
    // Of the 13 entries, 11 and 12 have no state byte, and 2 and 5 wait for event 41. The other
    // nine remain, highest index first, which makes entry 10 the header.
    EXPECT_EQ(win->getShown(), (std::vector<int32_t>{10, 9, 8, 7, 6, 4, 3, 1, 0}));
    EXPECT_EQ(UserDataSNS::journal()[10], 2) << "the newest is read at opening";
    EXPECT_EQ(UserDataSNS::journal()[9], 0);
    EXPECT_TRUE(shown(win->getMainLayout(), "Txt_right_title"));
    EXPECT_TRUE(shown(win->getMainLayout(), freespace::kJournalStyle.hotHighlight));
    // One slot fewer than the list has is taken as the page size. The header is not part of it.
    const int32_t visible = win->getSlotCount() - 1;
    ASSERT_GT(visible, 0);

    // Down past the visible rows: the list scrolls, the header entry stays out of it.
    for (int32_t k = 0; k < visible + 1; ++k)
        press({"DOWN_ARROW"});
    // The cursor counts the header as position 0, so this many steps from there go one row past
    // the page and force a scroll.
    EXPECT_EQ(win->getCursor(), visible + 1);
    EXPECT_FALSE(shown(win->getMainLayout(), freespace::kJournalStyle.hotHighlight));
    EXPECT_GE(win->getListTop(), 1) << "the list scrolled";
    // A slot is the cursor minus the scroll top. With the cursor at 1 and the top at 1, the
    // highlight is on slot 0, which is why the top must stay at 1 or more.
    EXPECT_EQ(win->getHighlightedSlot(), win->getCursor() - app->getPad().getScrollTop());
    EXPECT_GE(app->getPad().getScrollTop(), 1) << "row 0 never scrolls into the page";
    press({kDecide});
    // State bytes are indexed by entry and not by position in the list. Position 5, for instance,
    // holds entry 4.
    EXPECT_EQ(UserDataSNS::journal()[win->getShown()[size_t(win->getCursor())]], 2);
    closeApp();
}

TEST_F(ListAppsTest, CursorAnimationsPlayOnceFromTheirStartAtEachMove) {
    // Entries without a start event are listed at once, so no event has to be run here.
    loadEntries({-1, -1, -1}, {});
    FreeSpaceListApp* app = openApp(2);
    ASSERT_NE(app, nullptr);
    freespace::FreeSpaceListWin* win = app->getWindow();
    vxgl::scl::CAnimatorBase* hot = win->getMainLayout()->findAnimator(freespace::kJournalStyle.hotCursorAnimation);
    ASSERT_NE(hot, nullptr);
    // An animation that looped would never stop playing, so reaching this state shows that it
    // plays once.
    EXPECT_TRUE(runUntil([&] { return !hot->isPlaying(); })) << "the header's cursor animation ends";

    press({"DOWN_ARROW"});
    // The first row below the header is slot 0 of the scrolling list. Its cursor animation belongs
    // to the row's own layout, while the header's belongs to the main layout.
    ASSERT_EQ(win->getHighlightedSlot(), 0);
    ambrix::AXLayout* row = win->getList()->getItemLayout(0);
    vxgl::scl::CAnimatorBase* slot = row->findAnimator(freespace::kJournalStyle.slotCursorAnimation);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->isPlaying());
    EXPECT_TRUE(runUntil([&] { return !slot->isPlaying(); })) << "the row's cursor animation ends";
    press({"UP_ARROW"});
    EXPECT_TRUE(hot->isPlaying()) << "back on the header: its animation starts again";
    // Leaving the row must not start its animation again.
    EXPECT_FALSE(slot->isPlaying());
    closeApp();
}

TEST_F(ListAppsTest, AnEmptyListShowsNoDetailAndChangesNoStateByte) {
    for (const bool journal : {true, false}) {
        SCOPED_TRACE(journal ? "journal" : "hide-and-seek");
        // Event 40 is not run, so both lists stay empty although each has two entries.
        loadEntries({40, 40}, {40, 40});
        FreeSpaceListApp* app = openApp(journal ? 2 : 4);
        ASSERT_NE(app, nullptr);
        EXPECT_TRUE(app->getWindow()->getShown().empty());
        press({kDecide});
        const uint8_t* states = journal ? UserDataSNS::journal() : UserDataSNS::stuffed();
        // The bytes are unsigned, so a sum of 0 means that both are 0.
        EXPECT_EQ(states[0] + states[1], 0);
        if (journal) {
            EXPECT_FALSE(shown(app->getWindow()->getMainLayout(), "Txt_right_title"));
        }
        closeApp();
    }
}

TEST_F(ListAppsTest, HideAndSeekReadsItsOwnBytesAndClosesAfterItsAnimation) {
    // Entry 2 waits for an event that is not run, and entry 7 lies past the state bytes, which
    // leaves six of the eight.
    loadEntries({}, {-1, -1, 40, -1, -1, -1, -1, -1});
    FreeSpaceListApp* app = openApp(4);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->getWindow()->getShown(), (std::vector<int32_t>{6, 5, 4, 3, 1, 0})) << "7 state bytes";
    EXPECT_EQ(UserDataSNS::stuffed()[6], 2);
    // Moves from the header, entry 6, to entry 5, which the next key marks as read.
    press({"DOWN_ARROW"});
    press({kDecide});
    EXPECT_EQ(UserDataSNS::stuffed()[5], 2);
    // Entry 5 exists in both save sections, so this catches a write to the wrong one.
    EXPECT_EQ(UserDataSNS::journal()[5], 0);
    press({kCancel});
    // The qualified call asks the base class directly, whatever the app overrides. The mode counts
    // as finished there right after the cancel, while the phone may keep the app on top until its
    // closing animation ends.
    EXPECT_TRUE(app->LocalGameModeBase::isFinished());
    EXPECT_TRUE(runUntil([&] { return phone()->getTop() == top(); }));

    // The run's record: the newest read at opening and the one decided, each once.
    const freespace::ListAppRunRecord& record = freespace::getListAppRunRecord(false);
    EXPECT_EQ(record.openings, 1);
    EXPECT_EQ(record.listed, 6);
    EXPECT_EQ(record.cursorMoves, 1);
    // Entry 6 at opening and entry 5 by the decide key make two. The last one read is recorded by
    // its entry index, not by its cursor position, which was 1.
    EXPECT_EQ(record.read, 2);
    EXPECT_EQ(record.lastRead, 5);
    EXPECT_EQ(record.closings, 1);
    EXPECT_EQ(freespace::getListAppRunRecord(true).openings, 0) << "the journal keeps its own record";
}

} // namespace
