// The library's top menu.
#include "menu/library/LibraryWinTopMenu.h"

#include <cstdlib>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "menu/MenuLayoutSteps.h"
#include "menu/library/LibraryData.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"
#include "screenlayout/AnimatorSteps.h"

namespace steps = vxgl::scl::steps;
using Pad = ambrix::AXPadController;
using menu_steps::Name;

namespace {

constexpr const char* kNewMarkPanes[] = {"new", "new_s", "new_line"};
// A monster or item whose knowledge level is above this is known well enough to be looked up.
constexpr int32_t kKnownLevel = 9;

// Stops at the first set bit; a count of 0 gives false.
template <class Bits>
bool anyBit(const Bits& bits, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (bits.test(i))
            return true;
    return false;
}

// Any entry of the table whose id passes the knowledge test.
template <class Known>
bool anyKnown(int32_t kind, int32_t (*idOf)(int32_t), Known known) {
    // With no LibraryData instance the count is 0, so the category is treated as having nothing
    // known.
    const LibraryData* data = LibraryData::findInstance();
    const int32_t count = data != nullptr ? data->getWalkCount(kind) : 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = idOf(i);
        // An id of -1 stands for no id and is skipped before it can reach the knowledge lookup.
        if (id != -1 && known(id))
            return true;
    }
    return false;
}

// Any entry that is permitted and has its notice bit.
template <class Bits>
bool anyPermittedNotice(const Bits& notice, int32_t count, bool (*permitted)(int32_t)) {
    for (int32_t i = 0; i < count; ++i)
        if (permitted(i) && notice.test(i))
            return true;
    return false;
}

} // namespace

// Decides which rows can be chosen: setupList passes the row number as the category, so the rows
// have to follow the kLibrary order. The knowledge tests need a level of 10 or more. An unknown
// category gives false.
bool LibraryWinTopMenu::hasEntries(int32_t category) {
    switch (category) {
    case kLibraryFragEpi:
        return anyBit(UserDataLibrary::episodeNotice(), LibraryData::kFragEpiCount);
    case kLibraryFragEff:
        return anyBit(UserDataLibrary::fragmentEffNotice(), LibraryData::kFragEffCount);
    case kLibraryMonster:
        return anyKnown(kLibraryMonster, &library::getMonsterId,
                        [](int32_t id) { return UserDataKnowledge::getMonsterLevel(id) > kKnownLevel; });
    case kLibraryItem:
        return anyKnown(kLibraryItem, &library::getItemId,
                        [](int32_t id) { return UserDataKnowledge::getItemLevel(id) > kKnownLevel; });
    case kLibraryWord:
        return anyPermittedNotice(UserDataLibrary::wordNotice(), LibraryData::kWordCount, &library::isWordPermitted);
    case kLibraryHelp:
        return anyPermittedNotice(UserDataLibrary::helpNotice(), LibraryData::kHelpCount, &library::isHelpPermitted);
    default:
        return false;
    }
}

bool LibraryWinTopMenu::hasNews(int32_t category) {
    return library::hasNew(category);
}

LibraryWinTopMenu::~LibraryWinTopMenu() {
    finalize();
}

// Loads the rows, sets up the pad and fills the menu in one go. The entry list, by contrast, stays
// unfilled until one of its setup calls.
int32_t LibraryWinTopMenu::initialize() {
    m_rows.load("21_database_SL_00", "21_database_VL_00",
                {"database_SL_00_in", "database_SL_00_out", "database_SL_00_select_on", "database_SL_00_select_off",
                 "database_SL_00_select_in", "database_SL_00_in_back", "database_SL_00_select_in_back",
                 "database_SL_00_select_loop"});
    m_pad = createGameObject<PadConStrID>();
    if (m_pad != nullptr) {
        m_pad->setPageSize(kRowCount);
        // setupList reads the row back from the pad, so the starting position has to be given to
        // it here first.
        m_pad->setCursor(m_cursorSlot);
        m_pad->setButtonText(Pad::kOptionDecide, true, TextTable::nameToId("STR_MENU_DEFINE_062"));
        m_pad->setButtonText(Pad::kOptionCancel, true, TextTable::nameToId("STR_MENU_DEFINE_063"));
        m_pad->setButtonText(Pad::kOptionVertical, true, TextTable::nameToId("STR_MENU_DEFINE_061"));
        m_pad->setButtonText(Pad::kOptionLeftRightPages, true, TextTable::nameToId("STR_MENU_DEFINE_061"));
        m_pad->setButtonString(3, true, "");
    }
    // Comes last because it reads both the loaded rows and the pad.
    setupList();
    return 0;
}

// Can run twice, once from the window manager and once from the destructor, so m_pad is nulled
// after it is destroyed.
int32_t LibraryWinTopMenu::finalize() {
    m_rows.release();
    destroyGameObject(m_pad);
    m_pad = nullptr;
    return 0;
}

// Lays out the fixed set of rows. A category without entries keeps its row and is only marked
// undecidable; the marks are worked out here alone, so a category that gains its first entry later
// needs another call.
void LibraryWinTopMenu::setupList() {
    if (m_pad != nullptr) {
        m_pad->setGrid(1, kRowCount, TextTable::nameToId("STR_MENU_DEFINE_061"));
        for (int32_t r = 0; r < kRowCount; ++r)
            if (!hasEntries(r))
                m_pad->setCellUndecidable(0, r);
    }
    ambrix::AXLayoutList* list = m_rows.getList();
    if (list != nullptr)
        list->setItemCount(kRowCount);
    // The pad decides the starting row. The top is set before the cursor, since setCursor looks
    // for the slot that shows the row.
    m_cursorItem = m_pad != nullptr ? m_pad->getRow() : 0;
    setTop(m_pad != nullptr ? m_pad->getScrollTop() : 0);
    m_rows.showSlots(kRowCount);
    if (list != nullptr && list->getItemCount() > 0)
        setCursor(m_cursorItem);
}

// Each slot's category depends on the top row, so the rows are refilled whenever the top is set.
void LibraryWinTopMenu::setTop(int32_t top) {
    if (m_rows.getList() == nullptr)
        return;
    m_rows.getList()->setTopIndex(top);
    refreshRows();
}

// Bounded by the loaded slots, the menu's row count and the list's item count, whichever is
// smallest.
void LibraryWinTopMenu::refreshRows() {
    const ambrix::AXLayoutList* list = m_rows.getList();
    if (list == nullptr)
        return;
    for (int32_t slot = 0; slot < m_rows.slotCount() && slot < kRowCount && slot < list->getItemCount(); ++slot)
        fillRow(slot);
}

void LibraryWinTopMenu::showNewMark(int32_t slot, bool shown) {
    ambrix::AXLayout* row = m_rows.rowLayout(slot);
    for (const char* pane : kNewMarkPanes)
        steps::setVisible(menu_steps::findPane(row, pane), shown);
}

// The caller must have checked that the list exists. With top 0, slot 2 shows category 2 and takes
// the pictures list_title_02 and list_title_02_s.
void LibraryWinTopMenu::fillRow(int32_t slot) {
    const int32_t category = int32_t(m_rows.getList()->getTopIndex()) + slot;
    ambrix::AXLayout* row = m_rows.rowLayout(slot);
    menu_steps::setPaneTexture(row, menu_steps::findPane(row, "list_title_00"), Name("list_title_%02d", category));
    menu_steps::setPaneTexture(row, menu_steps::findPane(row, "list_title_00_s"), Name("list_title_%02d_s", category));
    showNewMark(slot, hasNews(category));
}

// Moves the highlight to a row. While the menu is closed only the slot and item are recorded,
// without animation, and open then plays the select-in on that slot.
void LibraryWinTopMenu::setCursor(int32_t row) {
    if (m_rows.getList() == nullptr)
        return;
    const int32_t target = m_rows.findSlotShowing(row, kRowCount);
    if (m_open && m_cursorSlot >= 0 && m_cursorSlot < m_rows.slotCount()) {
        steps::stop(getRowAnimator(m_cursorSlot, kSelectOn));
        steps::stop(getRowAnimator(m_cursorSlot, kSelectLoop));
        vxgl::scl::CAnimatorBase* off = getRowAnimator(m_cursorSlot, kSelectOff);
        steps::playOnce(off);
        // A long jump does not wait for the old row to fade.
        if (std::abs(m_cursorItem - row) >= kRowCount || row >= kRowCount) {
            steps::stop(off);
            steps::setEndNow(off);
        }
        // update starts the loop again on the new slot once its select-on animation is over.
        m_loopOn = false;
    }
    if (target >= 0) {
        if (m_open) {
            // Stops a fade left from an earlier move, so that returning quickly to a row does not
            // run both animations on it.
            steps::stop(getRowAnimator(target, kSelectOff));
            steps::playOnce(getRowAnimator(target, kSelectOn));
        }
        // Written last, because the code above still needs the old slot and row. A row that no
        // slot shows leaves both unchanged.
        m_cursorSlot = target;
        m_cursorItem = row;
    }
}

void LibraryWinTopMenu::updateInput(float dt) {
    // The pad is polled even while the menu is closed, so m_result is fresh after each call;
    // without a pad it is kResultNone.
    m_result = m_pad != nullptr ? m_pad->update(dt) : Pad::kResultNone;
    // A move can only have come from an existing pad, so m_pad needs no further test. The top goes
    // first, so the cursor is placed on rows that are already up to date.
    if (m_open && m_result == Pad::kResultMoved) {
        setTop(m_pad->getScrollTop());
        setCursor(m_pad->getRow());
    }
}

bool LibraryWinTopMenu::update(float dt) {
    // Waits for both ways in, the first opening and the return from playRowsOut, before looping
    // the highlight. m_loopOn keeps the loop from restarting each time.
    if (!m_loopOn && m_open &&
        !m_rows.anyPlaying(m_cursorSlot, {kIn, kSelectIn, kInBack, kSelectInBack, kSelectOn})) {
        steps::playLooped(getRowAnimator(m_cursorSlot, kSelectLoop));
        m_loopOn = true;
    }
    m_rows.update(dt);
    return true;
}

bool LibraryWinTopMenu::draw() {
    // Only the drawing is skipped while hidden; update still steps the rows.
    if (!m_visible)
        return false;
    m_rows.draw();
    return true;
}

void LibraryWinTopMenu::open() {
    if (!m_open) {
        for (int32_t s = 0; s < m_rows.slotCount(); ++s) {
            // The cursor's row enters already highlighted through kSelectIn. Its kOut is put at
            // the end first, so the entrance begins from the pose that an exit leaves.
            if (s == m_cursorSlot) {
                steps::stop(getRowAnimator(s, kIn));
                steps::setEndNow(getRowAnimator(s, kOut));
                steps::playOnce(getRowAnimator(s, kSelectIn));
            } else {
                steps::playOnce(getRowAnimator(s, kIn));
            }
        }
        m_open = true;
    }
    // Withdraws an earlier close request, even when the menu is already open.
    m_closeRequested = false;
}

// Sends the rows out without raising m_closeRequested, which is what sets it apart from close: the
// window stays and playRowsIn can bring it back.
void LibraryWinTopMenu::playRowsOut() {
    for (int32_t s = 0; s < m_rows.slotCount(); ++s) {
        // The highlight animations are stopped first so that they do not run against the exit on
        // the same row.
        steps::stop(getRowAnimator(s, kSelectLoop));
        steps::stop(getRowAnimator(s, kSelectOn));
        steps::stop(getRowAnimator(s, kSelectOff));
        steps::playOnce(getRowAnimator(s, kOut));
    }
    m_open = false;
    m_loopOn = false;
}

// Counterpart of playRowsOut, with the separate back animations. That call left m_loopOn false, so
// update starts the highlight loop once they end.
void LibraryWinTopMenu::playRowsIn() {
    for (int32_t s = 0; s < m_rows.slotCount(); ++s)
        steps::playOnce(getRowAnimator(s, s == m_cursorSlot ? kSelectInBack : kInBack));
    m_open = true;
}

// The rows play out only if they are still in. After playRowsOut the call just raises the request,
// so the exit is not played twice.
void LibraryWinTopMenu::close() {
    if (m_open) {
        for (int32_t s = 0; s < m_rows.slotCount(); ++s) {
            steps::stop(getRowAnimator(s, kSelectLoop));
            steps::stop(getRowAnimator(s, kSelectIn));
            steps::stop(getRowAnimator(s, kSelectOn));
            steps::playOnce(getRowAnimator(s, kOut));
        }
        m_open = false;
        m_loopOn = false;
    }
    m_closeRequested = true;
}

// m_open chooses what to watch: the four entrance animations while open, the exit while closed.
// Moving the highlight does not count as animating.
bool LibraryWinTopMenu::isAnimating() const {
    for (int32_t s = 0; s < m_rows.slotCount(); ++s) {
        if (m_open ? m_rows.anyPlaying(s, {kIn, kSelectIn, kInBack, kSelectInBack}) : m_rows.anyPlaying(s, {kOut}))
            return true;
    }
    return false;
}

// Changes the captions of the pad's options, here including Decide, and leaves m_open and the
// polling as they are.
void LibraryWinTopMenu::setActive(bool active) {
    if (m_pad == nullptr)
        return;
    m_pad->setButtonText(Pad::kOptionDecide, active, TextTable::nameToId("STR_MENU_DEFINE_062"));
    m_pad->setButtonText(Pad::kOptionCancel, active, TextTable::nameToId("STR_MENU_DEFINE_063"));
    m_pad->setButtonText(Pad::kOptionVertical, active, TextTable::nameToId("STR_MENU_DEFINE_061"));
    m_pad->setButtonText(Pad::kOptionLeftRightPages, active, TextTable::nameToId("STR_MENU_DEFINE_061"));
}

// Updates just the row under the cursor, without refilling the others. The entry list clears marks
// as its entries are visited, so the category's mark can be out of date afterwards; with top 0 and
// cursor slot 3, category 3 is asked again.
void LibraryWinTopMenu::refreshNewMark() {
    if (m_rows.getList() == nullptr)
        return;
    // The cursor slot's row shows the category top + cursor slot.
    const int32_t category = int32_t(m_rows.getList()->getTopIndex()) + m_cursorSlot;
    showNewMark(m_cursorSlot, hasNews(category));
}
