// The table chat's group select.
#include "freespace/tablechat/TableChatGroupSelect.h"

#include "TableChatRecords.h"

#include <cstdio>

#include "data/text/PadCaptions.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "freespace/tablechat/TableChatRules.h"
#include "freespace/talktopic/TalkMatterStatus.h"
#include "save/sections/UserDataEvent.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace freespace {

namespace tablechatrecords {

// These live outside the screen object, so the selected row and the window's first row survive its
// destruction and the next open() can restore them. The window may run past the last row and
// continue at row 0.
int32_t g_cursor = 0;
int32_t g_top = 0;

} // namespace tablechatrecords

namespace {

using tablechatrecords::g_cursor;
using tablechatrecords::g_top;

using ambrix::AXPadController;

constexpr const char* kSelectPaneNames[TableChatGroupSelect::kRoleCount] = {
    "Null_table_select_%04d", "txt_table_name_%04d", "tex_char_icon01_%04d", "txt_%04d",
    "w_icon01_%04d",          "hilight_%04d",
};
constexpr const char* kScrollPaneNames[4] = {"Null_scroll", "scroll_base", "scroll_slider01",
                                             "scroll_slider02"};
constexpr const char* kSelectAnimatorNames[TableChatGroupSelect::kAnimatorCount] = {
    "select01_in",   "hilight01",     "select_up01",  "select_up02",
    "select_down01", "select_down02", "select01_out", "select02_out"};

// An event number of -1 means no condition. With beginEvent 5 and endEvent 9, the group is listed
// once 5 has been executed and until 9 has.
bool isOpen(int32_t beginEvent, int32_t endEvent) {
    return (beginEvent == -1 || UserDataEvent::isExecuted(beginEvent)) &&
           (endEvent == -1 || !UserDataEvent::isExecuted(endEvent));
}

} // namespace

void TableChatGroupSelect::resetShared() {
    g_cursor = g_top = 0;
}

TableChatGroupSelect::TableChatGroupSelect() {
    m_modes.addMode(&TableChatGroupSelect::enterIn, &TableChatGroupSelect::updateIn, nullptr);
    m_modes.addMode(&TableChatGroupSelect::enterIdle, &TableChatGroupSelect::updateIdle, nullptr);
    m_modes.addMode(&TableChatGroupSelect::enterNothing, &TableChatGroupSelect::updateScroll, nullptr);
    m_modes.addMode(&TableChatGroupSelect::enterOut, &TableChatGroupSelect::updateOut, nullptr);
    m_layout.load(kLayoutName);
    m_layout.loadExternal(kIconResources);
}

TableChatGroupSelect::~TableChatGroupSelect() {
    // Backing out forgets the position. After a decision it is kept for the next time the list
    // opens.
    if (m_cancelled)
        resetShared();
}

void TableChatGroupSelect::findPanes() {
    char name[40];
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        for (int32_t role = 0; role < kRoleCount; ++role) {
            std::snprintf(name, sizeof name, kSelectPaneNames[role], slot + 1);
            m_panes[slot][role] = m_layout.findPane(name);
        }
    for (int32_t i = 0; i < 4; ++i)
        m_scrollPanes[i] = m_layout.findPane(kScrollPaneNames[i]);
    for (int32_t a = 0; a < kAnimatorCount; ++a)
        if (m_animators[size_t(a)] == nullptr)
            m_animators[size_t(a)] = m_layout.createAnimator(kSelectAnimatorNames[a]);
}

// m_rows and m_news share their index; m_news holds the table chat's id if there is news and -1
// otherwise. The rows are pointers to table records, so they must not be used after the tables are
// gone.
void TableChatGroupSelect::buildRows() {
    m_rows.clear();
    m_news.clear();
    const FreeSpaceXml* tables = FreeSpaceXml::peekInstance();
    if (tables == nullptr)
        return;
    for (const TableChatGroupRecord& record : tables->getTableChatGroups()) {
        if (!isOpen(record.beginEvent, record.endEvent))
            continue;
        const TableChatGroupRecord* row = tables->findTableChatGroup(record.tableChatId);
        if (row == nullptr)
            continue;
        m_rows.push_back(row);
        m_news.push_back(TableChat::hasNews(row->tableChatId) ? row->tableChatId : -1);
    }
}

void TableChatGroupSelect::open() {
    findPanes();
    buildRows();
    const int32_t n = int32_t(m_rows.size());
    // The list can be shorter than when the position was stored. Both values are reset together,
    // because the cursor has to lie inside the window.
    if (g_cursor < 0 || g_cursor >= n || g_top < 0 || g_top >= n)
        g_cursor = g_top = 0;
    drawRows();
    updateScrollBar();
    m_pad.setRows(n > 1 ? n : 1, kTextMove);
    m_pad.setOption(AXPadController::kOptionWrapVertical, n > 3);
    m_pad.setCursor(g_cursor);
    m_pad.setButtonText(AXPadController::kOptionDecide, n > 0, n > 0 ? kTextDecide : -1);
    m_pad.setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
    // The scroll bar stays hidden during the opening animation; enterIdle shows it when the list
    // is long enough.
    setPaneVisible(m_scrollPanes[0], false);
    std::vector<const TalkMatterRecord*> topics;
    TalkMatterStatus::collectOfferedTopics(topics);
    m_topicsAvailable = !topics.empty();
    m_modes.changeMode(kIn);
}

// Gives -1 when the list is empty, so callers must check before using the id.
int32_t TableChatGroupSelect::getSelectedId() const {
    return g_cursor >= 0 && size_t(g_cursor) < m_rows.size() ? m_rows[size_t(g_cursor)]->tableChatId : -1;
}

// The remainder of a negative number is negative in C++, hence the second step. With 5 rows, row
// -2 gives -2, then 3, while row 6 gives 1. An empty list gives -1.
int32_t TableChatGroupSelect::wrap(int32_t row) const {
    const int32_t n = int32_t(m_rows.size());
    return n > 0 ? (row % n + n) % n : -1;
}

// ---- drawing ----

void TableChatGroupSelect::hideSlot(int32_t slot) {
    setPaneVisible(m_panes[slot][kSlot], false);
}

// The row must be a valid index; drawRows passes wrapped rows or ones below the row count.
void TableChatGroupSelect::fillSlot(int32_t slot, int32_t row) {
    const TableChatGroupRecord* record = m_rows[size_t(row)];
    vxgl::scl::CPaneBase* const* panes = m_panes[slot];
    setPaneVisible(panes[kSlot], true);
    setPaneTextId(panes[kName], record->nameTextId, true);
    setPaneVisible(panes[kIcon],
                   setPaneTextureFromList(&m_layout, panes[kIcon], record->iconNo, kIconListTableMember));
    setPaneTextId(panes[kInfo], record->infoTextId, true);
    setPaneVisible(panes[kNewMark], m_news[size_t(row)] >= 0);
}

// A list shorter than the window is drawn from row 0 without wrapping, and the visible positions
// left over are hidden. A longer one fills all slots as a ring: with 5 rows, g_top 0 and phase 2,
// the positions show rows 3, 4, 0, 1, 2, 3 and so on, so a row can appear more than once.
void TableChatGroupSelect::drawRows() {
    const int32_t n = int32_t(m_rows.size());
    if (n < kVisibleRows) {
        for (int32_t i = 0; i < kVisibleRows; ++i) {
            const int32_t slot = kSlotOrder[size_t(i + m_phase)];
            if (i < n) {
                fillSlot(slot, i);
                setPaneVisible(m_panes[slot][kHighlight], i == g_cursor);
            } else {
                hideSlot(slot);
            }
        }
        return;
    }
    for (int32_t j = 0; j < kSlotCount; ++j) {
        const int32_t slot = kSlotOrder[size_t(j)];
        const int32_t row = wrap(g_top - m_phase + j);
        fillSlot(slot, row);
        setPaneVisible(m_panes[slot][kHighlight], row == g_cursor);
    }
}

// A carousel step changes g_top and m_phase by the same amount, so each slot keeps its row and
// just the highlight has to move.
void TableChatGroupSelect::updateHighlights() {
    for (int32_t j = 0; j < kSlotCount; ++j)
        setPaneVisible(m_panes[kSlotOrder[size_t(j)]][kHighlight], wrap(g_top - m_phase + j) == g_cursor);
}

void TableChatGroupSelect::updateScrollBar() {
    const int32_t n = int32_t(m_rows.size());
    vxgl::scl::CPaneBase* base = m_scrollPanes[1];
    vxgl::scl::CPaneBase* first = m_scrollPanes[2];
    vxgl::scl::CPaneBase* second = m_scrollPanes[3];
    // A list that fits the window is left alone here, as enterIdle keeps the whole bar hidden for
    // it.
    if (n <= kVisibleRows || base == nullptr || first == nullptr || second == nullptr)
        return;
    const int16_t height = base->getSize()[1];
    const float unit = float(height) / float(n);
    const vxgl::scl::S_FLOAT_VECTOR4 origin = base->getPosition();
    // With 10 rows, g_top 8 and a base 200 high, two rows lie before the end. The second piece is
    // then 40 high and starts 160 along the bar, while the first covers the wrapped rows from the
    // start.
    if (n < g_top + kVisibleRows) {
        // The window runs past the end of the list: one piece at the end, the rest at the start.
        const int32_t before = n - g_top;
        const int32_t after = kVisibleRows - before;
        if (before < 0 || after < 0)
            return;
        first->setSize(first->getSize()[0], int16_t(height * after / n));
        first->setPosition(origin);
        second->setSize(second->getSize()[0], int16_t(height * before / n));
        vxgl::scl::S_FLOAT_VECTOR4 at = origin;
        at.y -= unit * float(n - before);
        second->setPosition(at);
        setPaneVisible(second, true);
    } else {
        first->setSize(first->getSize()[0], int16_t(height * kVisibleRows / n));
        vxgl::scl::S_FLOAT_VECTOR4 at = origin;
        at.y -= unit * float(g_top);
        first->setPosition(at);
        setPaneVisible(second, false);
    }
}

// ---- input ----

void TableChatGroupSelect::animate(float dt) {
    if (m_modes.currentMode() != kIdle)
        return;
    switch (m_pad.update(dt)) {
    case AXPadController::kResultDecide:
        m_modes.changeMode(kOut);
        break;
    case AXPadController::kResultCancel:
        m_cancelled = true;
        m_modes.changeMode(kOut);
        break;
    case AXPadController::kResultMoved: {
        // The pad reports just its new row, so the direction comes from comparing it with the old
        // one. With 5 rows, 3 to 2 and 0 to 4 are up, 1 to 2 and 4 to 0 are down. With two rows
        // both directions lead to the same row.
        const int32_t c = m_pad.getRow();
        const int32_t o = g_cursor;
        // Upwards is one row back, or a wrap from the first row to the last.
        moveCursor((c < o && o == c + 1) || (c >= o && c != o + 1));
        break;
    }
    default:
        // The topic button is asked for only when the pad reported none of the results above and
        // open() found topics on offer.
        if (m_topicsAvailable && checkPadButton(kTopicButton, 1, kTextTopic))
            m_topicRequested = true;
        break;
    }
}

// Moves the cursor by one row with wrapping and shifts the window only if the cursor would leave
// it. A list of one row or none has nowhere to move.
void TableChatGroupSelect::moveCursor(bool up) {
    const int32_t n = int32_t(m_rows.size());
    if (n <= 1)
        return;
    const int32_t oldTop = g_top;
    if (up) {
        g_cursor = g_cursor == 0 ? n - 1 : g_cursor - 1;
        if (n > kVisibleRows) {
            // When the cursor's number is below g_top, the end of the window is counted from row 0
            // again. With 10 rows and g_top 9 the window holds row 9 and then rows from 0, so
            // moving from 1 to 0 leaves it where it is.
            const int32_t end = g_cursor < g_top ? g_top + kVisibleRows - n : g_top + kVisibleRows;
            if (g_cursor >= end)
                g_top = g_cursor;
        }
    } else {
        g_cursor = g_cursor == n - 1 ? 0 : g_cursor + 1;
        if (n > kVisibleRows) {
            if (g_cursor >= g_top + kVisibleRows) {
                g_top = g_cursor - 3;
            } else if (g_cursor < g_top && n + g_cursor - kVisibleRows >= g_top) {
                // The cursor has wrapped past the end, so its row is counted on from n. With 10
                // rows, cursor 0 gives top 7, a window of 7, 8, 9, 0. Cursor 3 would give 10,
                // which is no row, and becomes 0.
                g_top = n + g_cursor - 3;
                if (g_top >= n)
                    g_top = g_cursor - 3;
            }
        }
    }
    // The cursor stayed inside the window, so a repaint is enough and the mode remains Idle.
    if (g_top == oldTop) {
        drawRows();
        return;
    }
    // The step must come first, because it changes the phase that updateHighlights reads.
    carouselStep(up);
    updateHighlights();
    updateScrollBar();
    m_modes.changeMode(kScroll);
}

void TableChatGroupSelect::play(int32_t animator, float speed, bool looped) {
    playAnimationExclusive(&m_layout, kSelectAnimatorNames[animator], speed, looped, true);
}

// Phases 0 and 4 are the last ones on either side, with no step further out. The slots are
// repainted around the neutral phase from g_top, which gives the next step room in both
// directions.
void TableChatGroupSelect::settle() {
    if (m_phase != 0 && m_phase != 4)
        return;
    m_phase = kNeutralPhase;
    stopAnimatorAt(m_animators[kUp1], false, true);
    drawRows();
}

// The phase counts how far the slots have moved: up lowers it by one and down raises it. Returning
// from 1 or 3 to the neutral phase plays the same animator that led away from it, at negative
// speed.
void TableChatGroupSelect::carouselStep(bool up) {
    switch (m_phase) {
    case 1:
        if (up) {
            play(kDown2, 2.0f, false);
            m_phase = 0;
        } else {
            play(kDown1, -2.0f, false);
            m_phase = 2;
        }
        return;
    case 3:
        if (up) {
            play(kUp1, -2.0f, false);
            m_phase = 2;
        } else {
            play(kUp2, 2.0f, false);
            m_phase = 4;
        }
        return;
    default:
        // Phases 0 and 4 first settle back to the neutral phase 2.
        settle();
        if (up) {
            play(kDown1, 2.0f, false);
            m_phase = 1;
        } else {
            play(kUp1, 2.0f, false);
            m_phase = 3;
        }
        return;
    }
}

// ---- frame and modes ----

void TableChatGroupSelect::update(float dt) {
    m_modes.update(dt);
    m_layout.update(dt);
}

void TableChatGroupSelect::draw() {
    m_modes.draw();
    m_layout.draw();
}

void TableChatGroupSelect::enterIn() {
    play(kSelectIn, 1.0f, false);
}

int32_t TableChatGroupSelect::updateIn(float) {
    if (!isAnimatorPlaying(m_animators[kSelectIn]))
        m_modes.changeMode(kIdle);
    return 0;
}

void TableChatGroupSelect::enterIdle() {
    // This runs after each scroll as well, so the bar and the highlight animation are set again
    // whenever input is accepted.
    setPaneVisible(m_scrollPanes[0], m_rows.size() > size_t(kVisibleRows));
    play(kHighlightLoop, 1.0f, true);
}

int32_t TableChatGroupSelect::updateScroll(float) {
    for (int32_t a : {kUp1, kUp2, kDown1, kDown2})
        if (isAnimatorPlaying(m_animators[size_t(a)]))
            return 0;
    // Settling before Idle means that the next step starts from phase 1, 2 or 3.
    settle();
    m_modes.changeMode(kIdle);
    return 0;
}

// There are two closing animations, one for the neutral phase and one for phase 3. The positions
// outside the window are hidden first: in the neutral phase 2 to 5 stay, in phase 3 it is 3 to 6.
void TableChatGroupSelect::enterOut() {
    if (m_phase == kNeutralPhase) {
        play(kOut1, 1.0f, false);
        for (int32_t j : {0, 1, 6, 7})
            hideSlot(kSlotOrder[size_t(j)]);
    } else {
        // Phase 1 has no closing animation of its own. Setting it to 3 and repainting puts the
        // same rows where the second animation expects them.
        if (m_phase == 1) {
            m_phase = 3;
            stopAnimatorAt(m_animators[kUp1], true, true);
            drawRows();
        }
        play(kOut2, 1.0f, false);
        for (int32_t j : {0, 1, 2, 7})
            hideSlot(kSlotOrder[size_t(j)]);
    }
    if (isAnimatorPlaying(m_animators[kHighlightLoop]))
        stopAnimatorAt(m_animators[kHighlightLoop], true, false);
    setPaneVisible(m_scrollPanes[0], false);
}

int32_t TableChatGroupSelect::updateOut(float) {
    // One of the two animations was started; testing both saves remembering which.
    if (!isAnimatorPlaying(m_animators[kOut1]) && !isAnimatorPlaying(m_animators[kOut2]))
        m_finished = true;
    return 0;
}

} // namespace freespace
