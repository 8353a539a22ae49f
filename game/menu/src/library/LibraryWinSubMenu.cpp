// The library's entry list.
#include "menu/library/LibraryWinSubMenu.h"

#include <algorithm>
#include <cstdlib>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/rules/MonsterDataManager.h"
#include "data/items/ItemStatusData.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "menu/FragmentUtil.h"
#include "menu/MenuLayoutSteps.h"
#include "menu/library/LibraryData.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"
#include "screenlayout/AnimatorSteps.h"

namespace steps = vxgl::scl::steps;
using Pad = ambrix::AXPadController;
using menu_steps::Name;

namespace {

// The list layout may hold one slot beyond the ten shown; its animations jump to their ends.
constexpr int32_t kExtraSlot = 10;
// A monster is listed once its knowledge level is above this.
constexpr int32_t kMonsterListedLevel = 9;

// The tabs 1 to 3 of the fragment and item pages and what they keep: tab 1 fragments of type 0
// (attack), tab 2 type 1 (recovery), tab 3 type 2 (common); items of category 1, 0 and 4.
constexpr int32_t kFragmentTypeOfTab[4] = {-1, 0, 1, 2};
// Index 0 is a filler that passesTab does not read, because it returns early for tabs below 1.
constexpr int32_t kItemCategoryOfTab[4] = {-1, 1, 0, 4};

// Whether a value passes the filter of tab: tabs outside 1..3 take everything.
bool passesTab(const int32_t (&wanted)[4], int32_t tab, int32_t value) {
    // The range test comes first, so wanted is read only at 1 to 3. For items, tab 2 keeps
    // category 0, while tab 0 or 4 keeps every category.
    return tab < 1 || tab > 3 || value == wanted[tab];
}

// The word page's tabs 0..4 keep the entries of library tab 0..4, the help page's tabs 0..5 those
// of library tab 6..11; any other tab keeps every entry.
constexpr int32_t kWordTabs = 5;
constexpr int32_t kHelpTabs = 6;
constexpr int32_t kHelpFirstLibraryTab = 6;

// The tab counts from 0 within its page and firstLibraryTab shifts it to the library's numbering:
// help tab 2 keeps entries whose tab is 2 + 6 = 8, and help tab 6 or -1 keeps them all. Words use
// a shift of 0.
bool passesPagedTab(int32_t tab, int32_t tabs, int32_t firstLibraryTab, int32_t entryTab) {
    return tab < 0 || tab >= tabs || entryTab == tab + firstLibraryTab;
}

// The entry is an index into the table of its kind, not a row of the list; fragments, monsters and
// items go through their id to reach the text. The result can be null, which fillRow turns into an
// empty text.
const char* entryNameOf(int32_t kind, int32_t entry) {
    switch (kind) {
    case kLibraryFragEpi:
        return TextTable::getText(FragmentUtil::getNameText(library::getFragEpiId(entry)));
    case kLibraryFragEff:
        return TextTable::getText(FragmentUtil::getBaseNameText(library::getFragEffId(entry)));
    case kLibraryMonster:
        return TextTable::getText(MonsterDataManager::getNameId(library::getMonsterId(entry)));
    case kLibraryItem:
        return TextTable::getText(getItemNameTextId(library::getItemId(entry)));
    case kLibraryWord:
        return library::getWordName(entry);
    case kLibraryHelp:
        return library::getHelpName(entry);
    default:
        return nullptr;
    }
}

int32_t entryNumberOf(int32_t kind, int32_t entry) {
    switch (kind) {
    case kLibraryFragEpi:
        return library::getFragEpiNumber(entry);
    case kLibraryFragEff:
        return library::getFragEffNumber(entry);
    case kLibraryMonster:
        return library::getMonsterNumber(entry);
    case kLibraryItem:
        return library::getItemNumber(entry);
    case kLibraryWord:
        return library::getWordNumber(entry);
    case kLibraryHelp:
        return library::getHelpNumber(entry);
    default:
        return -1;
    }
}

} // namespace

// Both the tab filter and the frame picture in fillRow take the type from here, so a fragment's
// frame agrees with the tab that lists it. Other kinds have no type and give -1.
int32_t LibraryWinSubMenu::fragmentTypeOf(int32_t kind, int32_t entry) {
    if (kind == kLibraryFragEpi)
        return FragmentUtil::getKind(library::getFragEpiId(entry));
    if (kind == kLibraryFragEff)
        return FragmentUtil::getBaseKind(library::getFragEffId(entry));
    return -1;
}

LibraryWinSubMenu::~LibraryWinSubMenu() {
    finalize();
}

int32_t LibraryWinSubMenu::initialize() {
    m_rows.load("21_database_SL_01", "21_database_VL_01",
                {"database_SL_01_in", "database_SL_01_out", "database_SL_01_select_on", "database_SL_01_select_off",
                 "database_SL_01_select_in", "database_SL_01_select_loop"});
    m_pad = createGameObject<PadConStrID>();
    // The arrows belong to m_sharedLayout, not to the row layouts, so finalize leaves these four
    // pointers alone when it releases the rows and the pad.
    m_arrowUp = menu_steps::createAnimator(m_sharedLayout, "scroll_arrow_up");
    m_arrowDown = menu_steps::createAnimator(m_sharedLayout, "scroll_arrow_down");
    m_arrowUpIn = menu_steps::createAnimator(m_sharedLayout, "scroll_arrow_up_in");
    m_arrowDownIn = menu_steps::createAnimator(m_sharedLayout, "scroll_arrow_down_in");
    if (m_pad != nullptr) {
        m_pad->setPageSize(kVisibleRows);
        m_pad->setCursor(m_cursor);
        // The list passes false for Decide, and setActive does not touch that option, so it stays
        // as set here.
        m_pad->setButtonString(Pad::kOptionDecide, false, "");
        m_pad->setButtonText(Pad::kOptionCancel, true, TextTable::nameToId("STR_MENU_DEFINE_063"));
        m_pad->setButtonText(Pad::kOptionVertical, true, TextTable::nameToId("STR_MENU_DEFINE_061"));
        m_pad->setButtonText(Pad::kOptionLeftRightPages, true, TextTable::nameToId("STR_MENU_DEFINE_061"));
        m_pad->setButtonString(3, true, "");
    }
    return 0;
}

// Also runs from the destructor after the window manager has called it, so m_pad is nulled to keep
// a freed pointer from being destroyed twice. With the entries cleared, getSelectedEntry gives -1.
int32_t LibraryWinSubMenu::finalize() {
    m_rows.release();
    destroyGameObject(m_pad);
    m_pad = nullptr;
    m_entries.clear();
    return 0;
}

// ---- building the list ----

template <class Qualifies>
void LibraryWinSubMenu::setup(int32_t kind, int32_t tableSize, Qualifies qualifies) {
    // The old size is taken before the clear, because the arrows depend on how the count changes.
    // The entries keep table order, and each list row maps through m_entries to a table index.
    const size_t oldCount = m_entries.size();
    m_entries.clear();
    for (int32_t i = 0; i < tableSize; ++i)
        if (qualifies(i))
            m_entries.push_back(i);
    // Set before refresh, since filling the rows and clearing new marks both read m_kind.
    m_kind = kind;
    refresh();
    // The arrows move only when the list crosses the ten visible rows: 4 to 15 entries queues
    // their intro, 15 to 4 hides them, and 15 to 30 does neither.
    m_arrowIntroPending = false;
    const size_t newCount = m_entries.size();
    if (newCount > size_t(kVisibleRows) && oldCount <= size_t(kVisibleRows))
        m_arrowIntroPending = true;
    else if (newCount <= size_t(kVisibleRows) && oldCount > size_t(kVisibleRows))
        hideArrows();
}

// The same index serves as table entry and as notice bit. A fragment is listed when it is
// permitted, its notice bit is set and its type fits the tab.
void LibraryWinSubMenu::setupFragEpi(int32_t tab) {
    setup(kLibraryFragEpi, LibraryData::kFragEpiCount, [tab](int32_t i) {
        return library::isFragEpiPermitted(i) && UserDataLibrary::episodeNotice().test(i) &&
               passesTab(kFragmentTypeOfTab, tab, fragmentTypeOf(kLibraryFragEpi, i));
    });
}

void LibraryWinSubMenu::setupFragEff(int32_t tab) {
    setup(kLibraryFragEff, LibraryData::kFragEffCount, [tab](int32_t i) {
        return library::isFragEffPermitted(i) && UserDataLibrary::fragmentEffNotice().test(i) &&
               passesTab(kFragmentTypeOfTab, tab, fragmentTypeOf(kLibraryFragEff, i));
    });
}

// Monsters have no tabs, so the knowledge level is the only test besides permission: level 9 is
// left out and level 10 is listed.
void LibraryWinSubMenu::setupMonster() {
    setup(kLibraryMonster, LibraryData::kMonsterCount, [](int32_t i) {
        return library::isMonsterPermitted(i) &&
               UserDataKnowledge::getMonsterLevel(library::getMonsterId(i)) > kMonsterListedLevel;
    });
}

void LibraryWinSubMenu::setupItem(int32_t tab) {
    setup(kLibraryItem, LibraryData::kItemCount, [tab](int32_t i) {
        const int32_t item = library::getItemId(i);
        // Any level other than 0 lists an item, and the category is compared through
        // kItemCategoryOfTab, so tab 3 keeps category 4.
        return library::isItemPermitted(i) && UserDataKnowledge::getItemLevel(item) != 0 &&
               passesTab(kItemCategoryOfTab, tab, getItemCategory(item));
    });
}

void LibraryWinSubMenu::setupWord(int32_t tab) {
    setup(kLibraryWord, LibraryData::kWordCount, [tab](int32_t i) {
        const LibraryPagedEntry* entry = library::getWordEntry(i);
        // The null test has to stay first, because the tab filter at the end reads entry->tab.
        return entry != nullptr && UserDataLibrary::wordNotice().test(i) && library::isWordPermitted(i) &&
               passesPagedTab(tab, kWordTabs, 0, entry->tab);
    });
}

void LibraryWinSubMenu::setupHelp(int32_t tab) {
    setup(kLibraryHelp, LibraryData::kHelpCount, [tab](int32_t i) {
        const LibraryPagedEntry* entry = library::getHelpEntry(i);
        return entry != nullptr && UserDataLibrary::helpNotice().test(i) && library::isHelpPermitted(i) &&
               passesPagedTab(tab, kHelpTabs, kHelpFirstLibraryTab, entry->tab);
    });
}

// Brings the pad, the list and the rows in line with m_entries. The pad gets the new row count
// before its cursor is clamped, and m_cursor is then read back from the pad, which makes the pad
// the source of the cursor position.
void LibraryWinSubMenu::refresh() {
    const int32_t count = int32_t(m_entries.size());
    if (m_pad != nullptr) {
        m_pad->setGrid(1, count, TextTable::nameToId("STR_MENU_DEFINE_061"));
        m_pad->clampCursor();
        m_pad->updateScroll();
        m_cursor = m_pad->getRow();
    }
    if (m_rows.getList() != nullptr)
        m_rows.getList()->setItemCount(count);
    // The item count has to be set on the list before this, as fillRows stops at it.
    fillRows(m_pad != nullptr ? m_pad->getScrollTop() : 0);
    m_rows.showSlots(count);
    if (count > 0)
        select(m_cursor, true);
}

// Slot s shows row top + s: with top 3 and 8 entries, slots 0 to 4 are filled with rows 3 to 7.
// The list's count and the size of m_entries both bound the loop, so m_entries is not read past
// its end.
void LibraryWinSubMenu::fillRows(int32_t top) {
    ambrix::AXLayoutList* list = m_rows.getList();
    if (list == nullptr)
        return;
    list->setTopIndex(top);
    const int32_t count = list->getItemCount();
    // Only rows that show an entry are filled: the rows past the end keep nothing to read.
    for (int32_t s = 0; s < m_rows.slotCount() && s < kVisibleRows && top + s < count && size_t(top + s) < m_entries.size();
         ++s)
        fillRow(s, m_entries[size_t(top + s)]);
}

// Writes one entry into a slot's layout. Slots are reused as the list scrolls or changes kind, so
// everything that varies between entries has to be set again here.
void LibraryWinSubMenu::fillRow(int32_t slot, int32_t entry) {
    ambrix::AXLayout* row = m_rows.rowLayout(slot);
    if (row == nullptr)
        return;
    const char* name = entryNameOf(m_kind, entry);
    for (const char* pane : {"txt_db_name", "txt_db_name_s"})
        ambrix::setPaneText(row->findPane(pane), name != nullptr ? name : "", true);
    // Padded to three digits, so entry number 7 reads #007.
    const Name number("#%03d", entryNumberOf(m_kind, entry));
    for (const char* pane : {"txt_db_num", "txt_db_num_s"})
        ambrix::setPaneText(row->findPane(pane), number, true);
    // Read while filling, before select clears the mark of the row under the cursor, so a new
    // entry still shows its mark when the cursor reaches it and loses it at the next refill.
    const bool isNew = library::isNew(m_kind, entry);
    for (const char* pane : {"new", "new_s", "new_line"})
        steps::setVisible(row->findPane(pane), isNew);
    const bool fragment = m_kind == kLibraryFragEpi || m_kind == kLibraryFragEff;
    if (fragment) {
        // Type 1 gives fragment_01, for example.
        const Name frame("fragment_%02d", fragmentTypeOf(m_kind, entry));
        for (const char* pane : {"db_frm", "db_frm_s"})
            menu_steps::setPaneTexture(row, row->findPane(pane), frame);
    }
    // Set for every kind, not only for fragments: a slot that last held a fragment would otherwise
    // keep its frame under a monster or a word.
    for (const char* pane : {"db_frm", "db_frm_s", "db_frm_base", "db_frm_base_s"})
        steps::setVisible(row->findPane(pane), fragment);
}

// ---- the cursor ----

void LibraryWinSubMenu::select(int32_t item, bool jump) {
    // Moves the selection to a list row. Animations play only while the list is open; before that
    // the call just records slot and row, and open later uses the recorded slot for its select-in
    // animation.
    const int32_t target = m_rows.findSlotShowing(item, kVisibleRows);
    if (m_open && m_selectedSlot >= 0 && m_selectedSlot < m_rows.slotCount()) {
        steps::stop(getRowAnimator(m_selectedSlot, kSelectOn));
        steps::stop(getRowAnimator(m_selectedSlot, kSelectLoop));
        vxgl::scl::CAnimatorBase* off = getRowAnimator(m_selectedSlot, kSelectOff);
        steps::playOnce(off);
        // A long jump or a scroll shows the old row deselected at once.
        if (std::abs(m_cursor - item) > kVisibleRows - 1 || jump) {
            // m_cursor still holds the old row at this point. With ten visible rows a move from 0
            // to 9 fades and one from 0 to 10 does not. After a scroll the old slot may already
            // show another entry, so a fade there would run on the wrong row.
            steps::stop(off);
            steps::setEndNow(off);
        }
        // Lets update start the loop again on the new slot once its select-on animation has ended.
        m_loopStarted = false;
    }
    if (target >= 0) {
        if (m_open) {
            // The old and new slot can be the same, as when the list scrolls under a resting
            // cursor. The deselect started above must then be stopped before select-on plays.
            steps::stop(getRowAnimator(target, kSelectOff));
            steps::playOnce(getRowAnimator(target, kSelectOn));
        }
        m_selectedSlot = target;
        m_cursor = item;
    }
    // Reaching an entry counts as having seen it, even while the list is closed. The bounds test
    // covers an empty list.
    if (item >= 0 && size_t(item) < m_entries.size())
        library::clearNew(m_kind, m_entries[size_t(item)]);
}

// Gives a table index, not a list row: with entries 2, 5, 9 and the cursor on row 1 the result is
// 5. An empty list gives -1.
int32_t LibraryWinSubMenu::getSelectedEntry() const {
    return m_cursor >= 0 && size_t(m_cursor) < m_entries.size() ? m_entries[size_t(m_cursor)] : -1;
}

void LibraryWinSubMenu::updateInput(float dt) {
    if (!m_open || m_pad == nullptr)
        return;
    // Taken before the pad updates, since that call can change the scroll position; the difference
    // tells select to skip the fade.
    const int32_t topBefore = m_pad->getScrollTop();
    m_result = m_pad->update(dt);
    const bool scrolled = m_pad->getScrollTop() != topBefore;
    // The pad is updated even while the rows fly in, but the rows and the selection follow only
    // after that and only for a move.
    if (isAnimating() || m_result != Pad::kResultMoved)
        return;
    if (m_entries.size() > size_t(kVisibleRows)) {
        const auto input = [this](int index) { return m_pad->isInputPressed(index) || m_pad->isInputHeld(index); };
        vxgl::scl::CAnimatorBase* arrow = nullptr;
        // Left and right share the arrows with up and down. When both directions are down, the up
        // arrow wins.
        if (input(Pad::kInputUp) || input(Pad::kInputLeft))
            arrow = m_arrowUp;
        else if (input(Pad::kInputDown) || input(Pad::kInputRight))
            arrow = m_arrowDown;
        steps::stop(arrow);
        steps::playOnce(arrow);
    }
    // Filling comes before selecting, so that the slot lookup in select works on the new top row.
    fillRows(m_pad->getScrollTop());
    select(m_pad->getRow(), scrolled);
}

// ---- the arrows ----

void LibraryWinSubMenu::hideArrows() {
    // All four are stopped first so that no pulse or intro keeps running against the reversed
    // intro.
    for (vxgl::scl::CAnimatorBase* arrow : {m_arrowUp, m_arrowDown, m_arrowUpIn, m_arrowDownIn})
        steps::stop(arrow);
    menu_steps::playBackwards(m_arrowUpIn);
    menu_steps::playBackwards(m_arrowDownIn);
}

void LibraryWinSubMenu::restartArrowIntro() {
    for (vxgl::scl::CAnimatorBase* arrow : {m_arrowUp, m_arrowDown, m_arrowUpIn, m_arrowDownIn})
        steps::stop(arrow);
    steps::playOnce(m_arrowUpIn);
    steps::playOnce(m_arrowDownIn);
}

bool LibraryWinSubMenu::update(float dt) {
    const int32_t rows = m_pad != nullptr ? m_pad->getRows() : 0;
    const int32_t top = m_pad != nullptr ? m_pad->getScrollTop() : 0;
    vxgl::scl::CPaneBase* up = menu_steps::findPane(m_sharedLayout, "scroll_arrow_up");
    vxgl::scl::CPaneBase* down = menu_steps::findPane(m_sharedLayout, "scroll_arrow_down");
    // The arrows show only where there is more to scroll to. With 15 rows and ten visible, the up
    // arrow is hidden at top 0 and the down arrow at top 15 - 10 = 5.
    if (rows <= kVisibleRows) {
        steps::setVisible(up, false);
        steps::setVisible(down, false);
    } else {
        steps::setVisible(up, top != 0);
        steps::setVisible(down, top != rows - kVisibleRows);
    }
    // The intro waits until some slot is no longer playing kIn. The selected slot counts too, and
    // open stops its kIn. The break keeps the intro from being restarted for each further slot.
    if (m_arrowIntroPending) {
        for (int32_t s = 0; s < m_rows.slotCount(); ++s) {
            if (!steps::isPlaying(getRowAnimator(s, kIn))) {
                restartArrowIntro();
                m_arrowIntroPending = false;
                break;
            }
        }
    }
    // The loop must not start over the animations that lead into it, and m_loopStarted keeps it
    // from being restarted on every update. After close the slot is -1 and nothing loops.
    if (!m_loopStarted && m_open && m_selectedSlot != -1 &&
        !m_rows.anyPlaying(m_selectedSlot, {kIn, kSelectIn, kSelectOn})) {
        steps::playLooped(getRowAnimator(m_selectedSlot, kSelectLoop));
        m_loopStarted = true;
    }
    m_rows.update(dt);
    return true;
}

bool LibraryWinSubMenu::draw() {
    m_rows.draw();
    return true;
}

// ---- open and close ----

void LibraryWinSubMenu::open() {
    // Expects a setup call beforehand: close resets m_selectedSlot to -1, and without a new
    // selection no slot gets the select-in animation.
    if (!m_open) {
        for (int32_t s = 0; s < m_rows.slotCount(); ++s)
            steps::setStartNow(getRowAnimator(s, kSelectOn));
        // A step of zero time applies the start pose set above before the row animations begin.
        if (m_rows.getList() != nullptr)
            m_rows.getList()->updateItems(0.0f);
        for (int32_t s = 0; s < m_rows.slotCount(); ++s) {
            steps::playOnce(getRowAnimator(s, kIn));
            // The selected slot comes in with kSelectIn, so the kIn just started for it is stopped
            // again.
            if (s == m_selectedSlot) {
                steps::stop(getRowAnimator(s, kIn));
                steps::setEndNow(getRowAnimator(s, kOut));
                steps::playOnce(getRowAnimator(s, kSelectIn));
            }
            if (s == kExtraSlot) {
                steps::setEndNow(getRowAnimator(m_rows.getList()->findSlotOfItem(kExtraSlot), kIn));
                m_rows.getList()->updateItems(0.0f);
            }
        }
        // Queued at each opening of a long list, because close plays the arrows out.
        if (m_entries.size() > size_t(kVisibleRows))
            m_arrowIntroPending = true;
        m_open = true;
    }
    m_closeRequested = false;
}

void LibraryWinSubMenu::close() {
    if (m_open) {
        for (int32_t s = 0; s < m_rows.slotCount(); ++s) {
            steps::stop(getRowAnimator(s, kSelectOn));
            steps::stop(getRowAnimator(s, kSelectOff));
            steps::stop(getRowAnimator(s, kSelectLoop));
            steps::playOnce(getRowAnimator(s, kOut));
            if (s == kExtraSlot) {
                steps::setEndNow(getRowAnimator(m_rows.getList()->findSlotOfItem(kExtraSlot), kOut));
                m_rows.getList()->updateItems(0.0f);
            }
        }
        if (m_entries.size() > size_t(kVisibleRows))
            hideArrows();
        // From here on isAnimating watches kOut instead of the intro animations, and updateInput
        // ignores the pad.
        m_open = false;
        m_loopStarted = false;
    }
    // The cursor goes back to the top for the next category; the window itself stays.
    m_selectedSlot = -1;
    m_cursor = 0;
    // The pad has to be reset along with m_cursor, because refresh reads the row back from the pad
    // and would otherwise bring the old position into the next category. This also happens when
    // the list was already closed.
    if (m_pad != nullptr) {
        m_pad->setCursor(0);
        m_pad->setScrollTop(0);
    }
}

// Watches the intros while open and the exit while closed. Select-on and select-off are not
// counted, so the cursor can move on while a row is still fading.
bool LibraryWinSubMenu::isAnimating() const {
    for (int32_t s = 0; s < m_rows.slotCount(); ++s) {
        if (m_open ? m_rows.anyPlaying(s, {kIn, kSelectIn}) : m_rows.anyPlaying(s, {kOut}))
            return true;
    }
    return false;
}

// Changes only the button captions. Whether input is taken is decided by m_open in updateInput.
void LibraryWinSubMenu::setActive(bool active) {
    if (m_pad == nullptr)
        return;
    m_pad->setButtonText(Pad::kOptionCancel, active, TextTable::nameToId("STR_MENU_DEFINE_063"));
    m_pad->setButtonText(Pad::kOptionVertical, active, TextTable::nameToId("STR_MENU_DEFINE_061"));
    m_pad->setButtonText(Pad::kOptionLeftRightPages, active, TextTable::nameToId("STR_MENU_DEFINE_061"));
}
