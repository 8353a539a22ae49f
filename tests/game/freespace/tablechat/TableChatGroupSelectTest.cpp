// The group select and the top menu: the rows the events let through, cursor moves for one to
// four rows, the carousel's phases and its split scroll bar over eight rows, the shared cursor
// across reopening and its reset after a cancel, and the top menu's member slots.
#include <gtest/gtest.h>

#include <memory>

#include "TableChatTestSupport.h"
#include "freespace/tablechat/TableChatGroupSelect.h"
#include "freespace/tablechat/TableChatTopMenuWnd.h"

namespace {

using freespace::TableChatGroupSelect;
using freetimetest::event;

// An event that no test here runs, so a table chat that begins with it stays out of the list.
constexpr int32_t kNeverRun = 1700;

class TableChatGroupSelectTest : public tablechattest::TableChatTest {
protected:
    // The cursor and top are static and outlive any one select, so they are reset on both sides of
    // a test to keep a moved cursor from reaching the next one.
    void SetUp() override {
        TableChatTest::SetUp();
        TableChatGroupSelect::resetShared();
    }
    void TearDown() override {
        TableChatGroupSelect::resetShared();
        TableChatTest::TearDown();
    }
    // Only the first n table chats are listed.
    void listFirst(int32_t n) {
        // This only hides table chats: with n = 3, ids 3 and up get an event that has not run,
        // while ids 0 to 2 keep what the set already says.
        for (int32_t id = n; id < TableChat::kCount; ++id)
            set.groups[size_t(id)].beginEvent = event(kNeverRun);
        loadTables();
    }
    std::unique_ptr<TableChatGroupSelect> openSelect() {
        // The check below is an EXPECT because a fatal gtest assertion cannot be used in a
        // function that returns a value; callers get the select even if it never came to idle.
        auto select = std::make_unique<TableChatGroupSelect>();
        select->open();
        EXPECT_TRUE(idle(*select));
        // The idle mode's entry runs at the next update.
        step(*select);
        return select;
    }
    bool idle(TableChatGroupSelect& select) {
        return stepUntil(select, [&] { return select.getMode() == TableChatGroupSelect::kIdle; });
    }
    // Waits for the move to finish so that the next key meets an idle select. A failed ASSERT here
    // leaves only this helper, not the test that called it.
    void move(TableChatGroupSelect& select, const char* key) {
        tap(select, {key});
        ASSERT_TRUE(idle(select));
    }
    static int32_t cursor() { return TableChatGroupSelect::getSharedCursor(); }
    static int32_t top() { return TableChatGroupSelect::getSharedTop(); }
};

TEST_F(TableChatGroupSelectTest, TheEventsDecideWhichTableChatsAreListed) {
    // Chat 1 has not begun, 2 has ended, and 3 has begun but not ended, so only 1 and 2 drop out.
    // Event 21 runs after the tables are loaded, so the list must be worked out later than the
    // load.
    set.groups[1].beginEvent = event(20);
    set.groups[2].endEvent = event(21);
    set.groups[3].beginEvent = event(22);
    set.groups[3].endEvent = event(23);
    run(22);
    loadTables();
    run(21);
    auto select = openSelect();
    std::vector<int32_t> ids;
    for (const freespace::TableChatGroupRecord* row : select->getRows())
        ids.push_back(row->tableChatId);
    std::vector<int32_t> expected = {0, 3};
    for (int32_t id = 4; id < TableChat::kCount; ++id)
        expected.push_back(id);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(select->getSelectedId(), 0);
}

struct SmallListCase {
    int32_t rows;
    std::vector<const char*> keys;
    int32_t cursor;
};

TEST_F(TableChatGroupSelectTest, OneRowNeverMovesTwoOrThreeDoNotWrapFourWrapWithoutABar) {
    const std::vector<SmallListCase> cases = {
        {1, {kDown}, 0},
        {3, {kUp}, 0},
        {3, {kDown, kDown, kDown}, 2},
        {4, {kUp}, 3},
        {4, {kDown, kDown, kDown, kDown}, 0},
    };
    for (const SmallListCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.keys.size()) + " moves");
        TableChatGroupSelect::resetShared();
        // The groups are rebuilt since listFirst never brings a row back: after the one-row case,
        // ids 1 and 2 would still be hidden in the three-row case.
        set.groups.clear();
        for (int32_t id = 0; id < TableChat::kCount; ++id)
            set.groups.push_back(freetimetest::tableChatGroup(TableChat::getChatTagName(id)));
        listFirst(c.rows);
        auto select = openSelect();
        ASSERT_EQ(select->getRows().size(), size_t(c.rows));
        EXPECT_TRUE(select->getPad().hasOption(ambrix::AXPadController::kOptionDecide));
        for (const char* key : c.keys)
            move(*select, key);
        EXPECT_EQ(cursor(), c.cursor);
        EXPECT_EQ(top(), 0);
        EXPECT_EQ(select->getPhase(), TableChatGroupSelect::kNeutralPhase);
        EXPECT_FALSE(visible(select->getScrollPane(0)));
    }
    // No rows: nothing to decide.
    TableChatGroupSelect::resetShared();
    listFirst(0);
    auto empty = openSelect();
    EXPECT_EQ(empty->getSelectedId(), -1);
    EXPECT_FALSE(empty->getPad().hasOption(ambrix::AXPadController::kOptionDecide));
}

// One key and the state expected after it; top is the list position of the first of the four rows
// shown.
struct CarouselStep {
    const char* key;
    int32_t cursor, top, phase;
};

TEST_F(TableChatGroupSelectTest, TheCarouselStepsThroughItsPhasesAndSettlesBackToTwo) {
    listFirst(8);
    auto select = openSelect();
    EXPECT_TRUE(visible(select->getScrollPane(0)));
    // The top moves only when the cursor leaves the four shown rows, counted round the end: top 7
    // shows 7, 0, 1, 2, so going down to 3 makes it 0. From phase 2 a top that moves up gives 1
    // and one that moves down gives 3; from 1 or 3 the next move of the top, either way, gives 2.
    const std::vector<CarouselStep> steps = {
        {kDown, 1, 0, 2}, {kDown, 2, 0, 2}, {kDown, 3, 0, 2}, {kDown, 4, 1, 3}, {kUp, 3, 1, 3},
        {kUp, 2, 1, 3},   {kUp, 1, 1, 3},   {kUp, 0, 0, 2},   {kUp, 7, 7, 1},   {kDown, 0, 7, 1},
        {kDown, 1, 7, 1}, {kDown, 2, 7, 1}, {kDown, 3, 0, 2}, {kUp, 2, 0, 2},   {kUp, 1, 0, 2},
        {kUp, 0, 0, 2},   {kUp, 7, 7, 1},   {kUp, 6, 6, 2},   {kDown, 7, 6, 2}, {kDown, 0, 6, 2},
        {kDown, 1, 6, 2}, {kDown, 2, 7, 3}, {kDown, 3, 0, 2},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        move(*select, steps[i].key);
        EXPECT_EQ(cursor(), steps[i].cursor);
        EXPECT_EQ(top(), steps[i].top);
        EXPECT_EQ(select->getPhase(), steps[i].phase);
        // Ids match positions here because the eight listed chats are ids 0 to 7 in order.
        EXPECT_EQ(select->getSelectedId(), steps[i].cursor);
        // The bar splits while the four shown rows run past the end of the list.
        EXPECT_EQ(visible(select->getScrollPane(3)), steps[i].top > 4);
        // The highlight follows the cursor into whichever slot shows it.
        int32_t highlighted = 0;
        for (int32_t slot = 0; slot < TableChatGroupSelect::kSlotCount; ++slot)
            highlighted += visible(select->getSlotPane(slot, TableChatGroupSelect::kHighlight)) ? 1 : 0;
        EXPECT_GE(highlighted, 1);
    }
}

TEST_F(TableChatGroupSelectTest, TheCursorSurvivesAReopenAndACancelResetsIt) {
    listFirst(8);
    {
        // The scope destroys this select before the second one opens, so the position can only
        // come from the shared state. Five steps down put the cursor at 5 and the top at 2,
        // showing rows 2 to 5.
        auto select = openSelect();
        for (int i = 0; i < 5; ++i)
            move(*select, kDown);
        tap(*select, {kDecide});
        ASSERT_TRUE(stepUntil(*select, [&] { return select->isFinished(); }));
        EXPECT_FALSE(select->isCancelled());
    }
    EXPECT_EQ(cursor(), 5);
    EXPECT_EQ(top(), 2);
    {
        auto select = openSelect();
        EXPECT_EQ(select->getSelectedId(), 5);
        tap(*select, {kCancel});
        EXPECT_TRUE(select->isClosing());
        ASSERT_TRUE(stepUntil(*select, [&] { return select->isFinished(); }));
        EXPECT_TRUE(select->isCancelled());
    }
    EXPECT_EQ(cursor(), 0);
    EXPECT_EQ(top(), 0);
}

TEST_F(TableChatGroupSelectTest, TheTopMenuShowsTheMembersOfTheRecordAtTheIdsPosition) {
    for (int32_t chara : {3, 5, 7, 9, 11, 13})
        set.groups[2].members.push_back(tablechattest::charaTag(chara));
    set.groups[4].members = {tablechattest::charaTag(2)};
    loadTables();
    freespace::TableChatTopMenuWnd menu;
    menu.open();
    for (int32_t i = 0; i < freespace::TableChatTopMenuWnd::kMemberSlots; ++i)
        EXPECT_FALSE(visible(menu.getMemberSlot(i)));
    menu.showMembers(2, true);
    for (int32_t i = 0; i < freespace::TableChatTopMenuWnd::kMemberSlots; ++i)
        EXPECT_TRUE(visible(menu.getMemberSlot(i))) << i;
    menu.showMembers(4, false);
    EXPECT_TRUE(visible(menu.getMemberSlot(0)));
    EXPECT_FALSE(visible(menu.getMemberSlot(1)));
    // kCount is one past the last id. Slot 0 is still visible from the single member of chat 4, so
    // the call leaves the previous members up.
    menu.showMembers(TableChat::kCount, false);
    EXPECT_TRUE(visible(menu.getMemberSlot(0))) << "an id outside the table chats changes nothing";
}

} // namespace
