// The item screen's detail, tab, list and target windows.
#include "menu/mainmenu/MainMenuItemWindows.h"

#include <algorithm>
#include <cstdlib>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/items/ItemStatusData.h"
#include "data/screens/LayoutList.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "menu/library/LibraryData.h"
#include "menu/mainmenu/MainMenuItemTabs.h"
#include "menu/mainmenu/MainMenuLayoutNames.h"
#include "menu/mainmenu/MainMenuWindowRegistry.h"
#include "save/sections/UserDataItem.h"
#include "save/party/UserDataParty.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"
#include "screenlayout/TextureStage.h"

namespace steps = vxgl::scl::steps;
using mainmenu::PaneName;
using Pad = ambrix::AXPadController;

namespace {

// The three captions below go to every pad that makeItemListPad() builds, and the directions
// caption is passed again whenever the item list sets a new row count.
constexpr int32_t kItemCaptionDirections = 0x40003E;
constexpr int32_t kItemCaptionDecide = 0x40003F;
constexpr int32_t kItemCaptionCancel = 0x400040;
constexpr int32_t kItemCaptionTabs = 0x40000A;
constexpr int32_t kItemKindMaterial = 0;
constexpr int32_t kItemKindHeal = 1;
// The effect positions sit this far left of the panel's centre, in window pixels.
constexpr float kItemEffectOffsetX = 90.0f;

// Indexed by tab number: the tab constructor creates m_on[t] from entry t and select() plays
// m_on[tab], so this order must follow the column numbers that the tab pad returns.
constexpr const char* kTabOnAnimations[itemmenu::kTabCount] = {"Tag_tab_crt_all_on", "Tag_tab_crt_use_on",
                                                               "Tag_tab_crt_mat_on", "Tag_tab_crt_oth_on"};
// The position of a name here is the animation number under which the list's constructor files the
// animators in m_rowAnimators. It must agree with kSlotIn, kSlotOut, kCursorIn, kCursorOut and
// kCursorLoop, which the callers of getRowAnimator() pass.
constexpr const char* kRowAnimationNames[MainMenuWinItemList::kRowAnimationCount] = {
    "Tag_itemmenu_slot_in", "Tag_itemmenu_slot_out", "Tag_cursor_in", "Tag_cursor_out", "Tag_cursor_loop"};

// Plays once from the first frame, also when the animation already plays.
void replayItemAnim(vxgl::scl::CAnimatorBase* animator) {
    steps::stop(animator);
    steps::playOnce(animator);
}

// Stops the animation and puts it back on its first frame.
void rewindItemAnim(vxgl::scl::CAnimatorBase* animator) {
    steps::stop(animator);
    steps::setFrameNow(animator, 0.0f);
}

// The icon of an item's picture number ("item_icon" list) from the layout's textures; a picture
// the layout does not hold leaves the pane as it was.
void showItemIcon(const ambrix::AXLayout* layout, vxgl::scl::CPaneBase* pane, int32_t item) {
    // Each lookup feeds the next and is skipped when an earlier one gave null, so the test before
    // setTextureHandle() covers an unknown item, an absent list and a missing texture alike.
    const ItemDataRecord* record = ItemStatusData::find(item);
    const LayoutList* lists = LayoutList::getInstance();
    const char* name = record != nullptr && lists != nullptr ? lists->findPath("item_icon", record->imageNumber) : nullptr;
    vxgl::scl::prvt::S_LAYOUT_TEXELEM* texture =
        layout != nullptr && name != nullptr ? layout->findTexture(name) : nullptr;
    vxgl::scl::S_TEXTURE_STAGE* stage =
        texture != nullptr && pane != nullptr ? pane->getTextureStage(0, 0) : nullptr;
    if (stage != nullptr && stage->property != nullptr)
        stage->property->setTextureHandle(texture);
}

const char* itemNameText(int32_t item) {
    return TextTable::getText(getItemNameTextId(item));
}

// A pad with the list's decide and cancel captions and no option 3.
std::unique_ptr<PadConStrID> makeItemListPad(int32_t rows) {
    // The caller owns the pad and adapts it: the list window adds page steps and the target window
    // switches vertical movement through setAllTargets(). A count of 0 is passed on for an empty
    // list.
    auto pad = std::make_unique<PadConStrID>();
    pad->setRows(rows, kItemCaptionDirections);
    pad->setButtonText(Pad::kOptionDecide, true, kItemCaptionDecide);
    pad->setButtonText(Pad::kOptionCancel, true, kItemCaptionCancel);
    pad->setButtonString(3, false, "");
    return pad;
}

} // namespace

// ---- detail ----

MainMenuWinItemInfo::MainMenuWinItemInfo() {
    // Panes and animators are looked up once and kept, so the later methods work on the stored
    // pointers. If no layout could be created, the lookups return null and methods that use
    // m_layout test it first.
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr)
        m_layout->load(kLayout);
    m_in = mainmenu::createAnimator(m_layout, "Tag_itemmenu_in");
    m_out = mainmenu::createAnimator(m_layout, "Tag_itemmenu_out");
    m_detailRoot = mainmenu::findPane(m_layout, "Root_item_detail");
    m_name = mainmenu::findPane(m_layout, "Txt_det_itemname");
    m_explanation = mainmenu::findPane(m_layout, "Txt_det_itemexp");
    m_count = mainmenu::findPane(m_layout, "Num_itemstock");
    m_icon = mainmenu::findPane(m_layout, "Tex_item_icon");
    // The panes are numbered from 01 while the array starts at 0: index 0 takes Swt_col_itm_ctg_01
    // and index 2 takes Swt_col_itm_ctg_03.
    for (int32_t i = 0; i < 3; ++i)
        m_kindSwitches[size_t(i)] = mainmenu::findPane(m_layout, PaneName("Swt_col_itm_ctg_%02d", i + 1));
    if (m_layout != nullptr) {
        // Both loads come before any item is shown, since showItemIcon() searches for the icon in
        // this layout's textures only.
        m_layout->loadExternal("x0_cmn_item_icon");
        m_layout->loadExternal(kLayout);
    }
    // With -1 the detail part starts hidden; it appears once the list window passes a valid item
    // through its showDetail().
    showItem(-1);
}

MainMenuWinItemInfo::~MainMenuWinItemInfo() {
    ambrix::deleteLayout(m_layout);
}

void MainMenuWinItemInfo::open() {
    // Only the step from closed to open plays the animation, so a repeated call does not restart
    // it. The request flag is cleared on every call, which takes back an earlier close(true).
    if (!m_open) {
        replayItemAnim(m_in);
        m_open = true;
    }
    m_finishedRequest = false;
}

void MainMenuWinItemInfo::close(bool finishedRequest) {
    if (m_open) {
        replayItemAnim(m_out);
        m_open = false;
    }
    // Set even when the window is already closed, so a window that was merely hidden by
    // close(false) can still be ended by a later close(true).
    m_finishedRequest = finishedRequest;
}

bool MainMenuWinItemInfo::isBusy() const {
    return steps::isPlaying(m_open ? m_in : m_out);
}

bool MainMenuWinItemInfo::isFinished() const {
    // The detail window outlasts the list and target windows: with its own animation over and the
    // request made, it still waits until neither is in the registry. Without a registry that wait
    // is dropped.
    if (isBusy() || !m_finishedRequest)
        return false;
    return m_registry == nullptr || (!m_registry->hasWindow(MainMenuWindowRegistry::kSlotItemList) &&
                                     !m_registry->hasWindow(MainMenuWindowRegistry::kSlotItemTarget));
}

void MainMenuWinItemInfo::animate(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void MainMenuWinItemInfo::draw(MainMenuWindowRegistry&) {
    if (m_layout != nullptr)
        m_layout->draw();
}

void MainMenuWinItemInfo::showItem(int32_t item) {
    // An invalid item is stored as -1 and hides the whole detail part. The hidden panes keep the
    // previous item's texts, which the next valid item overwrites.
    m_shownItem = UserDataItem::isValidItem(item) ? item : -1;
    if (m_shownItem < 0) {
        steps::setVisible(m_detailRoot, false);
        return;
    }
    steps::setVisible(m_detailRoot, true);
    ambrix::setPaneText(m_name, itemNameText(item));
    const char* explanation = library::getItemName(library::findItem(item));
    // A null text is written as an empty one, so that the previous item's explanation does not
    // stay beside the new name.
    ambrix::setPaneText(m_explanation, explanation != nullptr ? explanation : "");
    ambrix::setPaneNumber(m_count, UserDataItem::getCount(item));
    showItemIcon(m_layout, m_icon, item);
    const int32_t kind = getItemKind(item);
    // Switch numbers are not kind numbers: kind 0 shows switch 1, kind 1 shows switch 0 and other
    // kinds show switch 2. For a material, only Swt_col_itm_ctg_02 is therefore visible.
    const size_t shown = kind == kItemKindMaterial ? 1 : kind == kItemKindHeal ? 0 : 2;
    for (size_t i = 0; i < m_kindSwitches.size(); ++i)
        steps::setVisible(m_kindSwitches[i], i == shown);
}

// ---- tabs ----

ItemListTab::ItemListTab(const ambrix::AXLayout* menuLayout) {
    m_layout = ambrix::AXLayout::create();
    if (m_layout != nullptr)
        m_layout->load(kLayout);
    const vxgl::scl::CPaneBase* anchor = menuLayout != nullptr ? menuLayout->findPane("Pos_listchange") : nullptr;
    vxgl::scl::CPaneBase* root = m_layout != nullptr ? m_layout->getPane(0) : nullptr;
    // The tabs have a layout of their own, so its root is moved to the position of the menu's
    // Pos_listchange pane. If either pane is missing, the root keeps its loaded position.
    if (anchor != nullptr && root != nullptr)
        root->setPosition(anchor->getPosition());
    m_in = mainmenu::createAnimator(m_layout, "Tag_tab_crt_in");
    m_out = mainmenu::createAnimator(m_layout, "Tag_tab_crt_out");
    for (int32_t t = 0; t < itemmenu::kTabCount; ++t)
        m_on[size_t(t)] = mainmenu::createAnimator(m_layout, kTabOnAnimations[t]);
    m_pad = std::make_unique<PadConStrID>();
    m_pad->setButtonString(Pad::kOptionShouldersOnly, true, "");
    // Each tab is a column of the pad, so getColumn() can be handed to select() as the tab number
    // without conversion.
    m_pad->setColumns(itemmenu::kTabCount, kItemCaptionTabs);
    m_pad->setColumn(0);
}

ItemListTab::~ItemListTab() {
    m_pad.reset();
    ambrix::deleteLayout(m_layout);
}

// Changes only the highlight and the current tab. The list window notices the change by comparing
// getCurrent() before and after this call, and then rebuilds its rows.
void ItemListTab::input(float dt) {
    m_lastResult = m_pad->update(dt);
    if (m_lastResult == Pad::kResultMoved)
        select(m_pad->getColumn());
}

void ItemListTab::select(int32_t tab) {
    // The old tab's animation has to stop before the new one starts, or both tabs would look
    // selected. Both indices are checked separately: a number outside the range stops the old
    // highlight, starts none and is still stored as current.
    if (m_current >= 0 && m_current < itemmenu::kTabCount)
        steps::stop(m_on[size_t(m_current)]);
    if (tab >= 0 && tab < itemmenu::kTabCount)
        replayItemAnim(m_on[size_t(tab)]);
    m_current = tab;
}

void ItemListTab::open() {
    if (m_open)
        return;
    replayItemAnim(m_in);
    m_open = true;
}

void ItemListTab::close() {
    if (!m_open)
        return;
    m_open = false;
    replayItemAnim(m_out);
}

void ItemListTab::animate(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void ItemListTab::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

// ---- list ----

MainMenuWinItemList::MainMenuWinItemList(ambrix::AXLayout* menuLayout) : m_menuLayout(menuLayout) {
    m_itemLayout = ambrix::AXLayout::create();
    if (m_itemLayout != nullptr) {
        m_itemLayout->load(kRowLayout);
        m_itemLayout->loadExternal(kRowLayout);
        m_itemLayout->loadExternal("x0_cmn_item_icon");
        // The row layout itself is updated and drawn along with the list, so its root is hidden;
        // item texts are written to the layouts that m_rows->getItemLayout() returns.
        steps::setVisible(m_itemLayout->getPane(0), false);
    }
    m_listLayout = ambrix::AXLayout::create();
    if (m_listLayout != nullptr)
        m_listLayout->load(kListLayout);
    m_tabs = std::make_unique<ItemListTab>(menuLayout);
    if (m_listLayout != nullptr && m_itemLayout != nullptr)
        m_rows = ambrix::AXLayoutList::create(m_listLayout, m_itemLayout);
    m_upArrow = mainmenu::findPane(menuLayout, "itm_icn_arw_up");
    m_downArrow = mainmenu::findPane(menuLayout, "itm_icn_arw_down");
    steps::setVisible(m_upArrow, false);
    m_items.reserve(size_t(kItemIdCount));
    // Fills m_rowAnimators by animation first and row layout second, so entry [a][s] plays
    // animation a on row layout s. open() and close() rely on this to run one animation over all
    // rows.
    for (int32_t s = 0; s < rowLayoutCount(); ++s)
        for (int32_t a = 0; a < kRowAnimationCount; ++a)
            m_rowAnimators[size_t(a)].push_back(mainmenu::createAnimator(m_rows->getItemLayout(s), kRowAnimationNames[a]));
    // Comes after the row animators, because moveCursor() plays them, and before the pad, because
    // the pad's row count is the size of the m_items filled here.
    rebuild(m_tabs->getCurrent());
    m_pad = makeItemListPad(int32_t(m_items.size()));
    m_pad->setButtonText(Pad::kOptionLeftRightPages, true, kItemCaptionDirections);
    m_pad->setPageSize(kVisibleRows);
    // The pad takes over the cursor that rebuild() set, so that pad and highlighted row start on
    // the same item.
    m_pad->setPosition(0, m_cursorItem);
    m_pad->updateScroll();
    updateArrows();
}

MainMenuWinItemList::~MainMenuWinItemList() {
    // The rows were created from the two layouts below, so they are deleted first.
    ambrix::deleteLayoutList(m_rows);
    ambrix::deleteLayout(m_listLayout);
    ambrix::deleteLayout(m_itemLayout);
    m_pad.reset();
    m_tabs.reset();
}

void MainMenuWinItemList::create(MainMenuWindowRegistry& registry) {
    // The constructor runs without a registry and cannot reach the detail window, so the selection
    // made there is sent again here.
    m_registry = &registry;
    showDetail();
}

int32_t MainMenuWinItemList::rowLayoutCount() const {
    // Gives 0 without m_rows, which lets the loops over row layouts use m_rows in their bodies
    // without a test of their own.
    return m_rows != nullptr ? m_rows->getSlotCount() : 0;
}

vxgl::scl::CAnimatorBase* MainMenuWinItemList::getRowAnimator(int32_t animation, int32_t rowLayout) const {
    // Both indices are checked here, so open-ended callers such as animate() and close() can pass
    // m_cursorRow as it stands; a number outside the range gives null.
    if (animation < 0 || animation >= kRowAnimationCount)
        return nullptr;
    const std::vector<vxgl::scl::CAnimatorBase*>& list = m_rowAnimators[size_t(animation)];
    return rowLayout >= 0 && rowLayout < int32_t(list.size()) ? list[size_t(rowLayout)] : nullptr;
}

int32_t MainMenuWinItemList::getSelectedItem() const {
    // Gives -1 for an empty list, and also when the cursor still points past the end of a list
    // that has just become shorter. showItem() turns that into a hidden detail part.
    return m_cursorItem >= 0 && m_cursorItem < int32_t(m_items.size()) ? m_items[size_t(m_cursorItem)] : -1;
}

void MainMenuWinItemList::filter(int32_t tab) {
    // m_items and the item count of m_rows must change together, because drawRow() uses the rows'
    // top index to read m_items.
    itemmenu::collectTabItems(tab, m_items);
    if (m_rows != nullptr)
        m_rows->setItemCount(int32_t(m_items.size()));
}

void MainMenuWinItemList::drawRow(int32_t row) {
    // Rows count from the top of the visible part: with top index 3, row 2 shows m_items[5]. A row
    // past the end of the list is left untouched.
    const int32_t index = int32_t(m_rows->getTopIndex()) + row;
    ambrix::AXLayout* layout = m_rows->getItemLayout(row);
    if (index < 0 || index >= int32_t(m_items.size()) || layout == nullptr)
        return;
    const int32_t item = m_items[size_t(index)];
    const char* name = itemNameText(item);
    const int32_t count = UserDataItem::getCount(item);
    // The name, count and icon exist twice in a row, in panes ending in 0 and 1. Both copies get
    // the same values, so they cannot differ when the row's look changes.
    for (int32_t suffix = 0; suffix < 2; ++suffix) {
        ambrix::setPaneText(mainmenu::findPane(layout, PaneName("Txt_itemname%d", suffix)), name);
        ambrix::setPaneNumber(mainmenu::findPane(layout, PaneName("Num_itemstock%d", suffix)), count);
        vxgl::scl::CPaneBase* icon = mainmenu::findPane(layout, PaneName("Tex_item_icon%d", suffix));
        steps::setVisible(icon, true);
        showItemIcon(layout, icon, item);
    }
}

void MainMenuWinItemList::fillRows() {
    // Bounded by the row layouts, the visible rows and the items, whichever is least. With no
    // items nothing is drawn, but showDetail() still runs and hides the detail part.
    const int32_t rows = std::min(rowLayoutCount(), kVisibleRows);
    for (int32_t r = 0; r < rows && r < int32_t(m_items.size()); ++r)
        drawRow(r);
    showDetail();
}

void MainMenuWinItemList::updateRowVisibility() {
    // Row layouts that the item count cannot fill are hidden: with three items, layouts 0 to 2 are
    // visible and those from 3 on are not.
    for (int32_t i = 0; i < rowLayoutCount(); ++i) {
        ambrix::AXLayout* layout = m_rows->getItemLayout(i);
        steps::setVisible(layout != nullptr ? layout->getPane(0) : nullptr, i < int32_t(m_items.size()));
    }
}

void MainMenuWinItemList::scrollTo(int32_t top) {
    // The top index is set before the rows are filled, because drawRow() adds it to the row
    // number; the other order would draw the items of the old position.
    if (m_rows != nullptr)
        m_rows->setTopIndex(top);
    if (m_rows != nullptr)
        fillRows();
}

void MainMenuWinItemList::showDetail() {
    MainMenuWinBase* window =
        m_registry != nullptr ? m_registry->getWindow(MainMenuWindowRegistry::kSlotItemInfo) : nullptr;
    // The window is looked up on each call instead of being kept, so no pointer outlives it here.
    // The cast gives null both for an empty slot and for a window of another type, and nothing is
    // shown then.
    if (auto* detail = dynamic_cast<MainMenuWinItemInfo*>(window))
        detail->showItem(getSelectedItem());
}

void MainMenuWinItemList::updateArrows() {
    const int32_t top = m_pad != nullptr ? m_pad->getScrollTop() : 0;
    const int32_t rows = m_pad != nullptr ? m_pad->getRows() : 0;
    // If a page held 8 rows, a list of 10 would show the down arrow at top 0, since 0 + 8 < 10,
    // and only the up arrow at top 2, since 2 + 8 is not less than 10.
    steps::setVisible(m_upArrow, top != 0);
    steps::setVisible(m_downArrow, top + kVisibleRows < rows);
}

void MainMenuWinItemList::moveCursor(int32_t item) {
    int32_t row = -1;
    if (m_rows != nullptr)
        for (int32_t slot = 0; slot < rowLayoutCount() && row < 0; ++slot)
            if (m_rows->getItemIndex(slot) == item)
                row = m_rows->findSlotOfItem(slot);
    // The old row is finished off before the new one starts. Its loop is stopped and m_loopStarted
    // cleared, so that animate() starts the loop again once the new row's cursor-in animation has
    // ended.
    if (m_cursorRow >= 0 && m_cursorRow < rowLayoutCount()) {
        if (m_loopStarted) {
            steps::stop(getRowAnimator(kCursorLoop, m_cursorRow));
            m_loopStarted = false;
        }
        rewindItemAnim(getRowAnimator(kCursorIn, m_cursorRow));
        vxgl::scl::CAnimatorBase* out = getRowAnimator(kCursorOut, m_cursorRow);
        replayItemAnim(out);
        // A jump of a page or more, or onto the rows below the first page, ends the old row's
        // fade at once.
        if (std::abs(m_cursorItem - item) >= kVisibleRows || item >= kVisibleRows)
            steps::setEndNow(out);
    }
    // Without a row for the cursor, m_cursorRow and m_cursorItem keep their earlier values.
    if (row < 0)
        return;
    // When the list scrolls under a cursor that stays on its row, the cursor-out animation started
    // above runs on this very row. It is rewound first, or it would play against the cursor-in
    // animation.
    rewindItemAnim(getRowAnimator(kCursorOut, row));
    replayItemAnim(getRowAnimator(kCursorIn, row));
    m_cursorRow = row;
    m_cursorItem = item;
}

void MainMenuWinItemList::rebuild(int32_t tab) {
    if (m_rows == nullptr)
        return;
    // The steps build on each other: filter() sets the items and their count, scrollTo(0) writes
    // them into the rows, and only then are the unused rows hidden.
    filter(tab);
    scrollTo(0);
    updateRowVisibility();
    // scrollTo() has already refreshed the detail window, but with the old m_cursorItem, so it is
    // refreshed again after the cursor moves. An empty tab needs neither step: its selected item
    // is -1 and the detail part is already hidden.
    if (!m_items.empty()) {
        moveCursor(0);
        showDetail();
    }
}

void MainMenuWinItemList::changeTab(int32_t tab) {
    rebuild(tab);
    // Follows rebuild(), which has refilled m_items, so the pad gets the new tab's count; its
    // position then returns to the start, as the rows did.
    m_pad->setRows(int32_t(m_items.size()), kItemCaptionDirections);
    m_pad->setPosition(0, 0);
    m_pad->updateScroll();
}

void MainMenuWinItemList::refreshAfterUse() {
    // Both values are read before the pad gets its new row count, so the player stays near the
    // same place when using an item shortens the list.
    const int32_t top = m_pad->getScrollTop();
    const int32_t cursor = m_pad->getRow();
    filter(m_tabs->getCurrent());
    m_pad->setRows(int32_t(m_items.size()), kItemCaptionDirections);
    // When the items fill exactly one page there is nothing to scroll, so the top goes back to 0.
    // Keeping a top of 1 from a list one item longer would leave the last visible row without an
    // item.
    m_pad->setScrollTop(int32_t(m_items.size()) == kVisibleRows ? 0 : top);
    m_pad->setCursor(cursor);
    m_pad->updateScroll();
    // The rows follow the pad's own values from here on, not the saved ones, because the pad has
    // just been given a new count, cursor and scroll position.
    scrollTo(m_pad->getScrollTop());
    moveCursor(m_pad->getRow());
    showDetail();
    updateArrows();
    updateRowVisibility();
}

void MainMenuWinItemList::input(float dt) {
    // Tabs are read before the list's own pad: changeTab() replaces m_items and resets the pad, so
    // the update below already works on the new tab's rows.
    const int32_t tab = m_tabs->getCurrent();
    m_tabs->input(dt);
    if (m_tabs->getCurrent() != tab) {
        changeTab(m_tabs->getCurrent());
        showDetail();
        updateArrows();
    }
    m_lastResult = m_pad->update(dt);
    if (m_lastResult == Pad::kResultMoved) {
        // Scrolling comes before the cursor, because moveCursor() looks for the item among the
        // rows as they currently stand.
        scrollTo(m_pad->getScrollTop());
        moveCursor(m_pad->getRow());
        showDetail();
        updateArrows();
    }
}

void MainMenuWinItemList::open() {
    if (!m_open) {
        for (vxgl::scl::CAnimatorBase* slotIn : m_rowAnimators[kSlotIn])
            replayItemAnim(slotIn);
        m_tabs->open();
        m_open = true;
        // Cleared so that animate() starts the cursor loop anew after each opening.
        m_loopStarted = false;
    }
    m_finishedRequest = false;
}

void MainMenuWinItemList::close(bool finishedRequest) {
    if (m_open) {
        for (vxgl::scl::CAnimatorBase* slotOut : m_rowAnimators[kSlotOut])
            replayItemAnim(slotOut);
        // Neither the loop nor a cursor-in animation that is still running may go on beside the
        // cursor-out animation on the same row, so both are ended before it is replayed.
        steps::stop(getRowAnimator(kCursorLoop, m_cursorRow));
        vxgl::scl::CAnimatorBase* in = getRowAnimator(kCursorIn, m_cursorRow);
        if (steps::isPlaying(in))
            rewindItemAnim(in);
        replayItemAnim(getRowAnimator(kCursorOut, m_cursorRow));
        m_tabs->close();
        m_open = false;
    }
    m_finishedRequest = finishedRequest;
}

void MainMenuWinItemList::animate(float dt) {
    // The loop waits for the cursor-in animation to end and starts once; moveCursor() and open()
    // clear m_loopStarted to allow the next start.
    if (m_open && !m_loopStarted && !steps::isPlaying(getRowAnimator(kCursorIn, m_cursorRow))) {
        m_loopStarted = true;
        vxgl::scl::CAnimatorBase* loop = getRowAnimator(kCursorLoop, m_cursorRow);
        steps::stop(loop);
        steps::playLooped(loop);
    }
    if (m_rows != nullptr)
        m_rows->updateItems(dt);
    if (m_itemLayout != nullptr)
        m_itemLayout->update(dt);
    if (m_listLayout != nullptr)
        m_listLayout->update(dt);
    m_tabs->animate(dt);
}

void MainMenuWinItemList::draw(MainMenuWindowRegistry&) {
    if (m_rows != nullptr)
        m_rows->drawItems();
    if (m_itemLayout != nullptr)
        m_itemLayout->draw();
    if (m_listLayout != nullptr)
        m_listLayout->draw();
    m_tabs->draw();
}

// ---- target ----

MainMenuWinItemTarget::MainMenuWinItemTarget(ambrix::AXLayout* layout) : m_layout(layout) {
    // The members are collected once, and the pad's rows, the cursor mapping and collectTargets()
    // all index this one list. The layout belongs to the caller: it is neither updated, drawn nor
    // deleted here.
    UserDataParty::collectJoinedMembers(m_members);
    const int32_t count = int32_t(m_members.size());
    m_pad = makeItemListPad(count);
    m_pad->setCursor(0);
    m_pad->updateScroll();
    for (int32_t n = 0; n < kPanels; ++n) {
        Panel& panel = m_panels[size_t(n)];
        // Each panel holds its values in two pane sets. Set 1 is the highlighted look, whose root
        // highlight() shows or hides.
        for (int32_t j = 0; j < 2; ++j) {
            PaneSet& set = panel.sets[size_t(j)];
            set.root = mainmenu::findPane(layout, PaneName("Root_status_pc%02d_%d", n, j));
            set.hp = mainmenu::findPane(layout, PaneName("Num_hp_pc%02d_%d", n, j));
            set.hpMax = mainmenu::findPane(layout, PaneName("Num_hp_max_pc%02d_%d", n, j));
            set.mp = mainmenu::findPane(layout, PaneName("Num_mp_pc%02d_%d", n, j));
            set.mpMax = mainmenu::findPane(layout, PaneName("Num_mp_max_pc%02d_%d", n, j));
        }
        panel.root = mainmenu::findPane(layout, PaneName("Root_status_pc%02d", n));
        panel.level = mainmenu::findPane(layout, PaneName("Num_lv_pc%02d", n));
        panel.cursor = mainmenu::createAnimator(layout, PaneName("Tag_pc_cursor_%02d", n));
    }
    m_in = mainmenu::createAnimator(layout, "Tag_pc_select_in");
    m_out = mainmenu::createAnimator(layout, "Tag_pc_select_out");
    refresh();
}

MainMenuWinItemTarget::~MainMenuWinItemTarget() = default;

void MainMenuWinItemTarget::open() {
    if (!m_open) {
        replayItemAnim(m_in);
        m_open = true;
    }
    m_finishedRequest = false;
}

void MainMenuWinItemTarget::close(bool finishedRequest) {
    if (m_open) {
        replayItemAnim(m_out);
        m_open = false;
        m_cursorShown = false;
    }
    m_finishedRequest = finishedRequest;
}

bool MainMenuWinItemTarget::isBusy() const {
    return steps::isPlaying(m_open ? m_in : m_out);
}

bool MainMenuWinItemTarget::isFinished() const {
    return !isBusy() && m_finishedRequest;
}

void MainMenuWinItemTarget::animate(float) {
    // The cursor appears only after the opening animation, and once per opening, since close()
    // clears m_cursorShown.
    if (m_open && !m_cursorShown && !isBusy()) {
        m_cursorShown = true;
        showCursor();
    }
}

void MainMenuWinItemTarget::input(float dt) {
    m_lastResult = m_pad->update(dt);
    if (m_lastResult == Pad::kResultMoved)
        showCursor();
}

void MainMenuWinItemTarget::setAllTargets(bool all) {
    // With all members as targets there is nothing to choose, so vertical movement is switched
    // off. The directions caption needs at least two members; with fewer, -1 is passed instead.
    m_allTargets = all;
    m_pad->setButtonText(Pad::kOptionVertical, !all, m_members.size() >= 2 ? kItemCaptionDirections : -1);
}

void MainMenuWinItemTarget::collectTargets(std::vector<PartyMember*>& list) const {
    // Appends to the list without clearing it, so the caller decides what it holds beforehand. For
    // a single target the member is the one showCursor() last recorded; an index outside the list
    // adds nothing.
    if (m_allTargets) {
        list.insert(list.end(), m_members.begin(), m_members.end());
        return;
    }
    if (m_cursorMember >= 0 && m_cursorMember < int32_t(m_members.size()))
        list.push_back(m_members[size_t(m_cursorMember)]);
}

void MainMenuWinItemTarget::refresh() {
    for (int32_t n = 0; n < kPanels; ++n) {
        Panel& panel = m_panels[size_t(n)];
        // Panel n belongs to party number n, not to the n-th listed member, and is hidden when
        // that number is not in the squad.
        const PartyMember* member = UserDataParty::isInSquad(n) ? UserDataParty::getMember(n) : nullptr;
        steps::setVisible(panel.root, member != nullptr);
        if (member == nullptr)
            continue;
        for (const PaneSet& set : panel.sets) {
            // Parameters 0 and 1 are the current values, and the same number plus kDerivedOffset
            // gives the maximum. Both sets are written, so a panel shows the same figures with and
            // without its highlight.
            ambrix::setPaneNumber(set.hp, member->getParam(0));
            ambrix::setPaneNumber(set.hpMax, member->getParam(PartyMember::kDerivedOffset + 0));
            ambrix::setPaneNumber(set.mp, member->getParam(1));
            ambrix::setPaneNumber(set.mpMax, member->getParam(PartyMember::kDerivedOffset + 1));
        }
        ambrix::setPaneNumber(panel.level, member->getLevel());
    }
}

void MainMenuWinItemTarget::highlight(int32_t number, bool on) {
    if (number < 0 || number >= kPanels)
        return;
    Panel& panel = m_panels[size_t(number)];
    steps::setVisible(panel.sets[1].root, on);
    if (on)
        replayItemAnim(panel.cursor);
}

// The pad's cursor counts listed members; panels are numbered by party number, so the cursor is
// mapped through the member list (the two agree while the members are the party numbers 0, 1, 2
// in order).
void MainMenuWinItemTarget::showCursor() {
    if (m_allTargets) {
        for (const PartyMember* member : m_members)
            highlight(member->getSlot(), true);
        return;
    }
    const int32_t cursor = m_pad->getRow();
    // If the listed members have party numbers 0 and 2, cursor 1 gives number 2: panels 0 and 1 go
    // dark and panel 2 lights up. A cursor outside the list gives -1, which darkens all panels and
    // which highlight() then ignores.
    const int32_t number =
        cursor >= 0 && cursor < int32_t(m_members.size()) ? m_members[size_t(cursor)]->getSlot() : -1;
    for (int32_t n = 0; n < kPanels; ++n)
        if (n != number)
            highlight(n, false);
    highlight(number, true);
    m_cursorMember = cursor;
}

Vector3 MainMenuWinItemTarget::getEffectPosition(int32_t number) const {
    // The origin stands for "no position" when the number has no panel or its root pane was not
    // found.
    if (number < 0 || number >= kPanels || m_panels[size_t(number)].root == nullptr)
        return Vector3(0.0f, 0.0f, 0.0f);
    const vxgl::scl::S_FLOAT_VECTOR4 world = m_panels[size_t(number)].root->getWorldPosition();
    // The vertical axis is turned round and the point moved left: a pane at (300, 120, 0) gives
    // (210, -120, 0).
    return Vector3(world.x - kItemEffectOffsetX, -world.y, world.z);
}
