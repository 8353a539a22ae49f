// The craft screen's recipe list and its category tab.
#include "menu/craft/CraftListWindow.h"

#include <algorithm>
#include <cstdlib>

#include "CraftPanes.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/items/ItemStatusData.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "menu/craft/CraftRecipeData.h"
#include "menu/craft/CraftRecipeItems.h"
#include "menu/craft/CraftRecipeWindow.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

using namespace craft_panes;
namespace steps = vxgl::scl::steps;
using Pad = ambrix::AXPadController;

namespace {

// Shows the recipes of the chosen category as a scrolling list with a cursor, and passes the
// selected recipe to the recipe window. The tab turns its pad's column into a category; a changed
// category makes the list refill its entries and restart at the top. Otherwise the list's own pad
// drives the scroll top, the row contents, the cursor and the arrows, in that order. Entries hold
// recipe indices, and a slot is a reusable on-screen row whose entry depends on the list's top
// index. Input, animation and drawing of the list all stop while it is inactive.
constexpr const char* kSlotAnimationNames[CraftListWindow::kSlotAnimationCount] = {
    "Tag_creating_list_IN", "Tag_creating_list_OUT", "Tag_cursor_IN", "Tag_cursor_OUT", "Tag_cursor_LOOP"};
// In the same order as kTabKinds, since one tab index picks from both.
constexpr const char* kTabOnNames[CraftListTab::kTabCount] = {"Tag_tab_crt_all_on_b", "Tag_tab_crt_use_on_b",
                                                              "Tag_tab_crt_mat_on_b"};
// The item kinds each tab lists, in listing order.
const std::vector<int32_t> kTabKinds[CraftListTab::kTabCount] = {{0, 1, 2, 3, 4}, {1}, {0}};

} // namespace

// ---- tab ----

CraftListTab::CraftListTab(const ambrix::AXLayout* parent) {
    m_layout = craft_panes::loadLayout("99_cmn_listchange");
    // The tab has a layout of its own, so its root pane is moved to the place that the parent
    // layout marks for it.
    const vxgl::scl::CPaneBase* anchor = findPane(parent, "Pos_listchange");
    vxgl::scl::CPaneBase* root = m_layout != nullptr ? m_layout->getPane(0) : nullptr;
    if (anchor != nullptr && root != nullptr)
        root->setPosition(anchor->getPosition());
    m_in = createAnimator(m_layout, "Tag_tab_crt_in_b");
    m_out = createAnimator(m_layout, "Tag_tab_crt_out_b");
    for (int32_t t = 0; t < kTabCount; ++t)
        m_on[size_t(t)] = createAnimator(m_layout, kTabOnNames[t]);
    m_pad = createGameObject<PadConStrID>();
    if (m_pad != nullptr) {
        m_pad->setButtonString(Pad::kOptionShouldersOnly, true, "");
        m_pad->setGrid(kTabCount, 1, TextTable::nameToId("STR_MENU_DEFINE_009"));
        m_pad->setColumn(0);
    }
}

CraftListTab::~CraftListTab() {
    destroyGameObject(m_pad);
    ambrix::deleteLayout(m_layout);
}

void CraftListTab::update(float dt) {
    m_padResult = m_pad != nullptr ? m_pad->update(dt) : Pad::kResultNone;
    // The tab changes just on a move, so m_current keeps its value between moves and the list can
    // compare it before and after this call.
    if (m_padResult == Pad::kResultMoved)
        select(m_pad->getColumn());
}

void CraftListTab::select(int32_t tab) {
    if (tab < 0 || tab >= kTabCount)
        return;
    // The old tab's animation is stopped before the new one starts and before m_current changes;
    // afterwards the old index would be lost.
    steps::stopIfPlaying(m_on[size_t(m_current)]);
    steps::playOnce(m_on[size_t(tab)]);
    m_current = tab;
}

void CraftListTab::animate(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void CraftListTab::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

void CraftListTab::open() {
    if (m_open)
        return;
    m_open = true;
    steps::playOnce(m_in);
}

void CraftListTab::close() {
    if (!m_open)
        return;
    m_open = false;
    steps::playOnce(m_out);
}

// ---- list ----

CraftListWindow::CraftListWindow(ambrix::AXLayout* recipeLayout) : m_recipeLayout(recipeLayout) {
    m_itemLayout = craft_panes::loadLayout("15_creating_SL");
    if (m_itemLayout != nullptr) {
        m_itemLayout->loadExternal("15_creating_SL");
        m_itemLayout->loadExternal("x0_cmn_item_icon");
        steps::setVisible(m_itemLayout->getPane(0), false);
    }
    m_listLayout = craft_panes::loadLayout("15_creating_VL");
    m_tab = createGameObject<CraftListTab>(m_recipeLayout);
    // The list is built from both layouts. If either failed to load, m_list stays null, slotCount
    // answers 0 and the slot loops do nothing.
    if (m_listLayout != nullptr && m_itemLayout != nullptr)
        m_list = ambrix::AXLayoutList::create(m_listLayout, m_itemLayout);
    m_arrowUp = findPane(m_recipeLayout, "crt_list_icn_arw_up");
    m_arrowDown = findPane(m_recipeLayout, "crt_list_icn_arw_down");
    steps::setVisible(m_arrowUp, false);
    m_entries.reserve(CraftRecipeData::kRecipeCount);
    // Each of the five vectors gets one animator per slot, in slot order, so that getSlotAnimator
    // can index by slot. This comes before fill, which already moves the cursor and needs these
    // animators.
    for (int32_t s = 0; s < slotCount(); ++s)
        for (int32_t a = 0; a < kSlotAnimationCount; ++a)
            m_slotAnimators[size_t(a)].push_back(createAnimator(m_list->getItemLayout(s), kSlotAnimationNames[a]));
    // Filled before the pad is set up, because resetController takes its row count from m_entries.
    fill(m_tab != nullptr ? m_tab->getCurrent() : 0);
    m_pad = createGameObject<PadConStrID>();
    if (m_pad != nullptr) {
        m_pad->setButtonText(Pad::kOptionDecide, true, TextTable::nameToId("STR_MENU_DEFINE_062"));
        m_pad->setButtonText(Pad::kOptionCancel, true, TextTable::nameToId("STR_MENU_DEFINE_063"));
        m_pad->setButtonString(3, false, "");
        m_pad->setButtonText(Pad::kOptionLeftRightPages, true, TextTable::nameToId("STR_MENU_DEFINE_061"));
        m_pad->setButtonString(Pad::kOptionSoundDecide, false, "");
        m_pad->setPageSize(kVisibleRows);
        resetController();
        m_pad->setPosition(0, m_selected);
        m_pad->updateScroll();
    }
    updateArrows();
}

CraftListWindow::~CraftListWindow() {
    // The list goes before the two layouts it was created from. The recipe layout was passed in
    // and is left to its owner.
    ambrix::deleteLayoutList(m_list);
    ambrix::deleteLayout(m_listLayout);
    ambrix::deleteLayout(m_itemLayout);
    destroyGameObject(m_pad);
    destroyGameObject(m_tab);
}

int32_t CraftListWindow::slotCount() const { return m_list != nullptr ? m_list->getSlotCount() : 0; }

// Answers null for an unknown animation or slot, such as a cursor slot that is not set; the
// callers here pass the result on unchecked.
vxgl::scl::CAnimatorBase* CraftListWindow::getSlotAnimator(int32_t slot, SlotAnimation animation) const {
    if (animation < 0 || animation >= kSlotAnimationCount)
        return nullptr;
    const std::vector<vxgl::scl::CAnimatorBase*>& list = m_slotAnimators[size_t(animation)];
    return slot >= 0 && size_t(slot) < list.size() ? list[size_t(slot)] : nullptr;
}

void CraftListWindow::resetController() {
    if (m_pad == nullptr)
        return;
    m_pad->setGrid(1, int32_t(m_entries.size()), TextTable::nameToId("STR_MENU_DEFINE_061"));
}

void CraftListWindow::setRecipeWindow(CraftRecipeWindow* window) {
    // The constructor fills the list before a recipe window is attached, so the current selection
    // is sent to it now.
    m_recipeWindow = window;
    refreshDetail();
}

int32_t CraftListWindow::getSelectedRecipe() const {
    // An empty list, or a selection past the end of a shorter one, gives -1 instead of a recipe
    // index.
    return m_selected >= 0 && size_t(m_selected) < m_entries.size() ? m_entries[size_t(m_selected)] : -1;
}

void CraftListWindow::refreshDetail() {
    if (m_recipeWindow != nullptr)
        m_recipeWindow->setRecipe(getSelectedRecipe());
}

void CraftListWindow::fill(int32_t tab) {
    // A tab index out of range leaves the list empty. For the first tab the kinds are collected
    // from 0 to 4, so the entries are grouped by kind.
    m_entries.clear();
    if (tab >= 0 && tab < CraftListTab::kTabCount)
        for (int32_t kind : kTabKinds[tab])
            collectRecipesOfKind(kind, true, m_entries);
    const int32_t count = int32_t(m_entries.size());
    if (m_list != nullptr) {
        m_list->setItemCount(count);
        m_list->setTopIndex(0);
    }
    refreshRows();
    // Slots past the last entry are hidden: with three entries, slots 0 to 2 show and the rest do
    // not.
    for (int32_t s = 0; s < slotCount(); ++s)
        steps::setVisible(m_list->getItemLayout(s) != nullptr ? m_list->getItemLayout(s)->getPane(0) : nullptr,
                          s < count);
    // refreshRows has just sent the detail using the old m_selected. moveCursor sets the selection
    // to 0, so the detail has to be sent again. An empty list keeps its old m_selected, which
    // getSelectedRecipe turns into -1.
    if (count > 0) {
        moveCursor(0);
        refreshDetail();
    }
}

void CraftListWindow::refreshRows() {
    const int32_t top = m_list != nullptr ? int32_t(m_list->getTopIndex()) : 0;
    // Limited by the slots that exist as well as by the visible rows, so a null list fills nothing
    // and fillSlot can use m_list unchecked.
    const int32_t rows = std::min(slotCount(), kVisibleRows);
    for (int32_t s = 0; s < rows && top + s < int32_t(m_entries.size()); ++s)
        fillSlot(s);
    refreshDetail();
}

void CraftListWindow::fillSlot(int32_t slot) {
    const int32_t item = slot + int32_t(m_list->getTopIndex());
    if (item < 0 || size_t(item) >= m_entries.size())
        return;
    ambrix::AXLayout* layout = m_list->getItemLayout(slot);
    // The entry is a recipe index, so it is turned into the result item first and then into that
    // item's record. Without a record the name gets text id -1 and the icon a null name.
    const ItemDataRecord* record = ItemStatusData::find(getRecipeItem(m_entries[size_t(item)]));
    const char* icon = record != nullptr ? itemIconName(record->imageNumber) : nullptr;
    for (int32_t i = 0; i < 2; ++i) {
        setPaneTextId(findPane(layout, Name("Txt_item_name_%d", i)), record != nullptr ? record->nameTextId : -1);
        vxgl::scl::CPaneBase* iconPane = findPane(layout, Name("icn_skill_dummy_%d", i));
        steps::setVisible(iconPane, true);
        setPaneTexture(layout, iconPane, icon);
    }
}

void CraftListWindow::moveCursor(int32_t item) {
    // The list's rows are display positions under its top index: the item's row is item - top.
    const int32_t top = m_list != nullptr ? int32_t(m_list->getTopIndex()) : 0;
    const int32_t slot = m_list != nullptr ? m_list->findSlotOfItem(item - top) : -1;
    if (m_cursorSlot >= 0 && m_cursorSlot < slotCount()) {
        // The loop has to end before the out animation starts on the old slot. Clearing the flag
        // lets animate start it again on the new slot once its in animation is over.
        if (m_loopPlaying) {
            steps::stopIfPlaying(getSlotAnimator(m_cursorSlot, kCursorLoop));
            m_loopPlaying = false;
        }
        stopAndRewind(getSlotAnimator(m_cursorSlot, kCursorIn));
        vxgl::scl::CAnimatorBase* out = getSlotAnimator(m_cursorSlot, kCursorOut);
        steps::playOnce(out);
        // A long jump, or a move to an item index above 9, skips the out animation to its end.
        // From 3 to 14 the distance is 11, so the old cursor vanishes at once; from 3 to 5 it
        // plays normally.
        if (std::abs(m_selected - item) > 9 || item > 9)
            stopAtEnd(out);
    }
    // An item without a slot leaves m_cursorSlot and m_selected as they were.
    if (slot < 0)
        return;
    // While scrolling, the new slot can be the one just left. Rewinding the out animation started
    // above keeps it from running against the in animation.
    stopAndRewind(getSlotAnimator(slot, kCursorOut));
    steps::playOnce(getSlotAnimator(slot, kCursorIn));
    m_cursorSlot = slot;
    m_selected = item;
}

void CraftListWindow::setActive(bool active) {
    m_active = active;
    updateArrows();
}

void CraftListWindow::updateArrows() {
    if (!m_active) {
        steps::setVisible(m_arrowUp, false);
        steps::setVisible(m_arrowDown, false);
        return;
    }
    const int32_t top = m_pad != nullptr ? m_pad->getScrollTop() : 0;
    const int32_t rows = m_pad != nullptr ? m_pad->getRows() : 0;
    // The up arrow shows once the list has scrolled off its first row, the down arrow while
    // entries remain below the visible ones. A null pad gives 0 for both figures and hides both.
    steps::setVisible(m_arrowUp, top != 0);
    steps::setVisible(m_arrowDown, top + kVisibleRows < rows);
}

void CraftListWindow::update(float dt) {
    if (!m_active)
        return;
    // The tab is read before the list's own pad, so a move in the same frame already works on the
    // new tab's entries.
    if (m_tab != nullptr) {
        const int32_t before = m_tab->getCurrent();
        m_tab->update(dt);
        if (m_tab->getCurrent() != before) {
            fill(m_tab->getCurrent());
            // The pad still holds the old tab's row count and position; left so, it could point
            // past the end of a shorter list.
            if (m_pad != nullptr) {
                resetController();
                m_pad->setPosition(0, 0);
                m_pad->updateScroll();
            }
            refreshDetail();
            updateArrows();
        }
    }
    m_padResult = m_pad != nullptr ? m_pad->update(dt) : Pad::kResultNone;
    if (m_padResult == Pad::kResultMoved) {
        // The top index is set first because the rows and the cursor are both worked out from it:
        // with top 4, row 6 is looked up as display position 2.
        if (m_list != nullptr)
            m_list->setTopIndex(m_pad->getScrollTop());
        refreshRows();
        moveCursor(m_pad->getRow());
        // Needed although refreshRows sends the detail too, since that happened before moveCursor
        // changed m_selected.
        refreshDetail();
        updateArrows();
    }
}

void CraftListWindow::animate(float dt) {
    if (!m_active)
        return;
    // The loop follows the cursor's in animation, and the flag keeps it from being restarted every
    // frame.
    if (m_open && !m_loopPlaying && !steps::isPlaying(getSlotAnimator(m_cursorSlot, kCursorIn))) {
        m_loopPlaying = true;
        steps::playLooped(getSlotAnimator(m_cursorSlot, kCursorLoop));
    }
    if (m_list != nullptr)
        m_list->updateItems(dt);
    if (m_itemLayout != nullptr)
        m_itemLayout->update(dt);
    if (m_listLayout != nullptr)
        m_listLayout->update(dt);
    if (m_tab != nullptr)
        m_tab->animate(dt);
}

void CraftListWindow::draw() {
    if (!m_active)
        return;
    if (m_list != nullptr)
        m_list->drawItems();
    if (m_itemLayout != nullptr)
        m_itemLayout->draw();
    if (m_listLayout != nullptr)
        m_listLayout->draw();
    if (m_tab != nullptr)
        m_tab->draw();
}

void CraftListWindow::open() {
    if (!m_open) {
        for (vxgl::scl::CAnimatorBase* in : m_slotAnimators[kSlotIn])
            steps::playOnce(in);
        if (m_tab != nullptr)
            m_tab->open();
        m_open = true;
        // close stops the loop but leaves this flag set; clearing it here lets animate start the
        // loop again.
        m_loopPlaying = false;
        updateArrows();
    }
    m_result = 0;
}

void CraftListWindow::close(uint8_t result) {
    if (m_open) {
        for (vxgl::scl::CAnimatorBase* out : m_slotAnimators[kSlotOut])
            steps::playOnce(out);
        // The cursor leaves together with the rows: loop stopped and in rewound first, so that
        // just the out animation acts on the slot.
        steps::stopIfPlaying(getSlotAnimator(m_cursorSlot, kCursorLoop));
        stopAndRewind(getSlotAnimator(m_cursorSlot, kCursorIn));
        steps::playOnce(getSlotAnimator(m_cursorSlot, kCursorOut));
        if (m_tab != nullptr)
            m_tab->close();
        m_open = false;
        steps::setVisible(m_arrowUp, false);
        steps::setVisible(m_arrowDown, false);
    }
    m_result = result;
}

bool CraftListWindow::isAnimating() const {
    // m_open changes as soon as open or close is called, so it tells which set of row animations
    // was started last. The cursor and tab animations are not waited for.
    const std::vector<vxgl::scl::CAnimatorBase*>& list = m_slotAnimators[m_open ? kSlotIn : kSlotOut];
    return std::any_of(list.begin(), list.end(), [](const vxgl::scl::CAnimatorBase* a) { return steps::isPlaying(a); });
}
