// The reinforcement screen's fragment list and its tab bar.
#include "menu/reinforce/window/ReinforceFragmentWinList.h"

#include <algorithm>
#include <cstdlib>

#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "menu/FragmentUtil.h"
#include "menu/MenuLayoutSteps.h"
#include "screenlayout/AnimatorSteps.h"
#include "screenlayout/PaneBase.h"

namespace steps = vxgl::scl::steps;
using Pad = ambrix::AXPadController;

namespace {

// Lists the owned fragments under a tab bar and keeps which one the cursor is on. filter copies
// the fragments of one tab into m_fragments, and item indices count along that copy, while a slot
// is one of the list's row layouts; the top index links the two. Setting a tab only moves the
// bar's highlight and pad column: the contents change when changeTab runs filter. initialize has
// to come first, as it creates the list and the slot animators on which the cursor, open and close
// animations depend.
constexpr const char* kReinforceSlotAnimationNames[ReinforceFragmentWinList::kSlotAnimationCount] = {
    "Tag_creating_list_IN", "Tag_creating_list_OUT", "Tag_cursor_IN", "Tag_cursor_OUT", "Tag_cursor_LOOP"};
constexpr const char* kReinforceTabOnNames[ReinforceFragmentListTab::kTabCount] = {
    "Tag_tab_mmr_all_on", "Tag_tab_mmr_atk_on", "Tag_tab_mmr_hel_on", "Tag_tab_mmr_cmn_on"};
// A row's display panes, plain and highlighted.
constexpr const char* kReinforceRowSuffixes[] = {"", "_on"};
constexpr int32_t kReinforceListFragmentTypes = 3;
constexpr int32_t kReinforceListEquipCharas = 3;

// The height of a pane, 0 when it is missing.
int32_t reinforcePaneHeight(const ambrix::AXLayout* layout, const char* name) {
    const vxgl::scl::CPaneBase* pane = menu_steps::findPane(layout, name);
    return pane != nullptr ? pane->getSize()[1] : 0;
}

vxgl::scl::CPaneBase* reinforceRootPane(const ambrix::AXLayout* layout) {
    return layout != nullptr ? layout->getPane(0) : nullptr;
}

} // namespace

// ---- tab bar ----

ReinforceFragmentListTab::ReinforceFragmentListTab(const ambrix::AXLayout* memories) {
    m_layout = menu_steps::loadLayout("99_cmn_listchange");
    // The bar keeps neither the passed layout nor this pane, as the list's constructor deletes
    // that layout as soon as the bar is made.
    const vxgl::scl::CPaneBase* anchor = menu_steps::findPane(memories, "Pos_listchange");
    vxgl::scl::CPaneBase* root = reinforceRootPane(m_layout);
    if (anchor != nullptr && root != nullptr)
        root->setPosition(anchor->getPosition());
    m_pad = createGameObject<PadConStrID>();
    if (m_pad != nullptr) {
        m_pad->setButtonString(Pad::kOptionShouldersOnly, true, "");
        // There is one column for each tab, so the pad's column and the tab index are the same
        // number. updateInput and setTab rely on this.
        m_pad->setColumns(kTabCount, TextTable::nameToId("STR_MENU_DEFINE_009"));
        m_pad->setColumn(0);
    }
    m_in = menu_steps::createAnimator(m_layout, "Tag_tab_mmr_in");
    m_out = menu_steps::createAnimator(m_layout, "Tag_tab_mmr_out");
    for (int32_t t = 0; t < kTabCount; ++t)
        m_on[size_t(t)] = menu_steps::createAnimator(m_layout, kReinforceTabOnNames[t]);
}

ReinforceFragmentListTab::~ReinforceFragmentListTab() {
    destroyGameObject(m_pad);
    ambrix::deleteLayout(m_layout);
}

void ReinforceFragmentListTab::updateInput(float dt) {
    if (m_pad != nullptr && m_pad->update(dt) == Pad::kResultMoved)
        setTab(m_pad->getColumn());
}

void ReinforceFragmentListTab::update(float dt) {
    if (m_layout != nullptr)
        m_layout->update(dt);
}

void ReinforceFragmentListTab::draw() {
    if (m_layout != nullptr)
        m_layout->draw();
}

void ReinforceFragmentListTab::setTab(int32_t tab) {
    // A tab out of range is ignored, so m_current and the highlight keep the last valid tab.
    if (tab < 0 || tab >= kTabCount)
        return;
    // Each tab has its own highlight animator, so all of them are stopped before the new one
    // plays.
    for (vxgl::scl::CAnimatorBase* on : m_on)
        steps::stopIfPlaying(on);
    steps::playOnce(m_on[size_t(tab)]);
    m_current = tab;
    // The pad follows a tab set from outside, so the next L1/R1 moves from there.
    if (m_pad != nullptr)
        m_pad->setColumn(tab);
}

void ReinforceFragmentListTab::show() {
    // The test keeps a repeated call from restarting the entry animation.
    if (!m_shown)
        changeShown(true, m_in, m_out);
}

void ReinforceFragmentListTab::hide() {
    if (m_shown)
        changeShown(false, m_out, m_in);
}

void ReinforceFragmentListTab::hideImmediately() {
    if (m_shown)
        changeShown(false, nullptr, nullptr);
}

// Coming in shows the bar before its animation; going out at once (no animation) hides it.
void ReinforceFragmentListTab::changeShown(bool shown, vxgl::scl::CAnimatorBase* play,
                                           vxgl::scl::CAnimatorBase* stop) {
    m_shown = shown;
    // When an exit animation is given, the root stays visible here, since hiding it at once would
    // hide the animation too.
    if (shown || play == nullptr)
        steps::setVisible(reinforceRootPane(m_layout), shown);
    steps::stopIfPlaying(stop);
    steps::playOnce(play);
}

// ---- list ----

ReinforceFragmentWinList::ReinforceFragmentWinList() {
    // The tab bar sits where the detail layout puts its anchor; that layout is only read here.
    ambrix::AXLayout* memories = menu_steps::loadLayout("15_memories");
    m_tab = createGameObject<ReinforceFragmentListTab>(memories);
    ambrix::deleteLayout(memories);
}

ReinforceFragmentWinList::~ReinforceFragmentWinList() {
    destroyGameObject(m_tab);
    // The list goes before the two layouts it was created from, so it never outlives them.
    ambrix::deleteLayoutList(m_list);
    ambrix::deleteLayout(m_listLayout);
    ambrix::deleteLayout(m_itemLayout);
}

int32_t ReinforceFragmentWinList::initialize(ReinforceFragmentWinSet&) {
    // A second call changes nothing: the existing list keeps its tab, cursor and animators.
    if (m_list != nullptr)
        return 0;
    m_itemLayout = menu_steps::loadLayout("15_memories_SL");
    m_listLayout = menu_steps::loadLayout("15_memories_VL");
    if (m_itemLayout != nullptr && m_listLayout != nullptr) {
        // The template row is copied into the slots and never shows itself.
        steps::setVisible(reinforceRootPane(m_itemLayout), false);
        m_list = ambrix::AXLayoutList::create(m_listLayout, m_itemLayout);
    }
    // A missing pane or a zero height gives one row, never a division by zero.
    const int32_t area = reinforcePaneHeight(m_listLayout, "Null_memories_VL");
    const int32_t row = reinforcePaneHeight(m_itemLayout, "Null_memories_SL");
    // Only whole rows count: an area of 500 with rows of 60 gives 8, and the remaining 20 are left
    // over.
    m_rowsPerPage = row > 0 && area >= row ? area / row : 1;
    FragmentUtil::collectOwned(m_fragments);
    // This comes after the list is created, because the animators belong to its slots, and before
    // filter, which places the cursor and plays them.
    bindAnimators();
    // Without a tab bar the current tab is -1, and tab 0 is used instead.
    filter(currentTab() >= 0 ? currentTab() : 0);
    return 0;
}

void ReinforceFragmentWinList::bindAnimators() {
    if (m_list == nullptr)
        return;
    for (std::vector<vxgl::scl::CAnimatorBase*>& animators : m_slotAnimators)
        animators.clear();
    // An entry is pushed for each slot whatever createAnimator returns, so the index in a vector
    // stays the slot number that getSlotAnimator looks up.
    for (int32_t s = 0; s < slotCount(); ++s)
        for (int32_t a = 0; a < kSlotAnimationCount; ++a)
            m_slotAnimators[size_t(a)].push_back(
                menu_steps::createAnimator(m_list->getItemLayout(s), kReinforceSlotAnimationNames[a]));
}

int32_t ReinforceFragmentWinList::slotCount() const { return m_list != nullptr ? m_list->getSlotCount() : 0; }

// A slot or animation out of range gives null. close passes m_cursorSlot without a test of its own
// and relies on this.
vxgl::scl::CAnimatorBase* ReinforceFragmentWinList::getSlotAnimator(int32_t slot, SlotAnimation animation) const {
    if (animation < 0 || animation >= kSlotAnimationCount)
        return nullptr;
    const std::vector<vxgl::scl::CAnimatorBase*>& animators = m_slotAnimators[size_t(animation)];
    return slot >= 0 && size_t(slot) < animators.size() ? animators[size_t(slot)] : nullptr;
}

// Shows the first count slots and hides the rest. A count above the number of slots shows them
// all, and 0 hides the whole list.
void ReinforceFragmentWinList::showSlots(int32_t count) {
    for (int32_t s = 0; s < slotCount(); ++s)
        steps::setVisible(reinforceRootPane(m_list->getItemLayout(s)), s < count);
}

// Collects the owned fragments anew on each call, so one gained or lost since the last call is
// taken into account. A tab outside the known range leaves the list empty.
void ReinforceFragmentWinList::filter(int32_t tab) {
    if (m_list == nullptr)
        return;
    std::vector<int32_t> all;
    FragmentUtil::collectOwned(all);
    m_fragments.clear();
    if (tab == ReinforceFragmentListTab::kTabAll) {
        m_fragments = all;
    } else if (tab > 0 && tab < ReinforceFragmentListTab::kTabCount) {
        // A fragment kind is one below its tab: tab 1 keeps kind 0 and tab 2 keeps kind 1.
        for (int32_t fragment : all)
            if (FragmentUtil::getKind(fragment) == tab - 1)
                m_fragments.push_back(fragment);
    }
    m_itemCount = int32_t(m_fragments.size());
    // Both counts have to be set before setTop, since refreshRows stops at the list's own count
    // and fillRow at m_itemCount.
    m_list->setItemCount(m_itemCount);
    setTop(0);
    showSlots(m_itemCount);
    // With no items the cursor keeps its old index, and getSelectedFragment answers -1 because
    // that index is no longer below the count.
    if (m_itemCount > 0)
        setCursor(0);
}

// Takes the index as given, without clamping it. The rows are refilled because each slot now
// stands for another item.
void ReinforceFragmentWinList::setTop(int32_t top) {
    if (m_list == nullptr)
        return;
    m_top = top;
    m_list->setTopIndex(top);
    refreshRows();
}

void ReinforceFragmentWinList::refreshRows() {
    if (m_list == nullptr)
        return;
    // Fills no more rows than there are slots, rows on a page or items. Ten slots, 8 rows to a
    // page and 5 items fill slots 0 to 4.
    const int32_t rows = std::min(slotCount(), m_rowsPerPage);
    for (int32_t slot = 0; slot < rows && slot < m_list->getItemCount(); ++slot)
        fillRow(slot);
}

void ReinforceFragmentWinList::fillRow(int32_t slot) {
    if (m_list == nullptr)
        return;
    // With a top index of 3, slot 2 shows item 5. An index past the last item leaves the row's old
    // contents alone.
    const int32_t index = int32_t(m_list->getTopIndex()) + slot;
    ambrix::AXLayout* row = m_list->getItemLayout(slot);
    if (row == nullptr || index < 0 || index >= m_itemCount)
        return;
    const int32_t fragment = m_fragments[size_t(index)];
    const int32_t chara = FragmentUtil::getOwner(fragment);
    const int32_t type = FragmentUtil::getKind(fragment);
    for (const char* suffix : kReinforceRowSuffixes) {
        menu_steps::setPaneTextId(menu_steps::findPane(row, menu_steps::Name("Txt_frag_name%s", suffix)),
                                  FragmentUtil::getNameText(fragment));
        vxgl::scl::CPaneBase* equip = menu_steps::findPane(row, menu_steps::Name("Tex_equip_icon%s", suffix));
        // Only the three party characters have an equip icon.
        const bool equipped = chara >= 0 && chara < kReinforceListEquipCharas;
        if (equipped)
            menu_steps::setPaneTexture(row, equip, menu_steps::Name("equip_icon_01_%02d", chara));
        steps::setVisible(equip, equipped);
        // Kind 1 puts fragment_01 on the plain pane and fragment_01_s on the highlighted one. A
        // kind without a picture leaves both as they were.
        if (type >= 0 && type < kReinforceListFragmentTypes)
            menu_steps::setPaneTexture(row, menu_steps::findPane(row, menu_steps::Name("Tex_icn_fragment%s", suffix)),
                                       *suffix == 0 ? menu_steps::Name("fragment_%02d", type) : menu_steps::Name("fragment_%02d_s", type));
        steps::setVisible(menu_steps::findPane(row, menu_steps::Name("Swt_mmr_list_new%s", suffix)), false);
    }
}

// Plays the cursor out of its old slot and into the one showing the item, then records both. It
// does not scroll, so the caller has to set the top index first.
void ReinforceFragmentWinList::setCursor(int32_t item) {
    if (m_list == nullptr)
        return;
    // The slot whose row shows the item: rows are display positions under the top index.
    int32_t slot = -1;
    for (int32_t row = 0; row < slotCount() && slot < 0; ++row)
        if (m_list->getItemIndex(row) == item)
            slot = m_list->findSlotOfItem(row);
    if (m_cursorSlot >= 0 && m_cursorSlot < slotCount()) {
        if (m_cursorLoopOn) {
            steps::stopIfPlaying(getSlotAnimator(m_cursorSlot, kCursorLoop));
            // Clearing the flag lets update start the loop on the new slot once its entry
            // animation has ended.
            m_cursorLoopOn = false;
        }
        menu_steps::stopAndRewind(getSlotAnimator(m_cursorSlot, kCursorIn));
        // With 8 rows to a page, moving from item 2 to 3 lets this animation play, while 7 to 8
        // cuts it to its end because item 8 lies past the first page.
        vxgl::scl::CAnimatorBase* out = getSlotAnimator(m_cursorSlot, kCursorOut);
        steps::playOnce(out);
        // A jump of a page or more, or onto a scrolled page, leaves the old row at once.
        if (std::abs(m_cursorItem - item) >= m_rowsPerPage || item >= m_rowsPerPage)
            menu_steps::stopAtEnd(out);
    }
    // An item that no slot shows ends here, after the old row was played out. The recorded slot
    // and item stay, so the selection does not change.
    if (slot < 0 || slot >= slotCount())
        return;
    // The slot may still be playing its exit. When the item sits in the slot just left, this also
    // takes back the exit started above.
    menu_steps::stopAndRewind(getSlotAnimator(slot, kCursorOut));
    steps::playOnce(getSlotAnimator(slot, kCursorIn));
    m_cursorSlot = slot;
    m_cursorItem = item;
}

bool ReinforceFragmentWinList::update(float dt) {
    // The loop waits until neither the entry nor the exit animation of the cursor's slot is
    // playing. The flag then keeps it from being started again on each frame.
    if (m_cursorSlot >= 0 && m_cursorSlot < slotCount() && !m_cursorLoopOn &&
        !steps::isPlaying(getSlotAnimator(m_cursorSlot, kCursorIn)) &&
        !steps::isPlaying(getSlotAnimator(m_cursorSlot, kCursorOut))) {
        steps::playLooped(getSlotAnimator(m_cursorSlot, kCursorLoop));
        m_cursorLoopOn = true;
    }
    if (m_list != nullptr)
        m_list->updateItems(dt);
    for (ambrix::AXLayout* layout : {m_itemLayout, m_listLayout})
        if (layout != nullptr)
            layout->update(dt);
    if (m_tab != nullptr)
        m_tab->update(dt);
    return true;
}

bool ReinforceFragmentWinList::draw() {
    if (m_list != nullptr)
        m_list->drawItems();
    for (ambrix::AXLayout* layout : {m_itemLayout, m_listLayout})
        if (layout != nullptr)
            layout->draw();
    if (m_tab != nullptr)
        m_tab->draw();
    return true;
}

void ReinforceFragmentWinList::open() {
    // The rows are refilled even when the list is already open, so a changed owner shows up. The
    // fragments themselves are not collected again.
    setTop(m_top);
    if (!m_open) {
        if (m_list != nullptr)
            showSlots(m_itemCount);
        for (vxgl::scl::CAnimatorBase* in : m_slotAnimators[kListIn])
            steps::playOnce(in);
        if (m_tab != nullptr)
            m_tab->show();
        m_open = true;
        // close stops the loop but leaves this flag set. Without the reset, update would take the
        // loop for running and not start it again.
        m_cursorLoopOn = false;
    }
    m_closeRequested = false;
}

void ReinforceFragmentWinList::close() {
    if (!m_open)
        return;
    for (vxgl::scl::CAnimatorBase* out : m_slotAnimators[kListOut])
        steps::playOnce(out);
    // Only animations are started here, and the slots stay visible so that they can be seen.
    // hideImmediately hides the slots instead.
    steps::stopIfPlaying(getSlotAnimator(m_cursorSlot, kCursorLoop));
    menu_steps::stopAndRewind(getSlotAnimator(m_cursorSlot, kCursorIn));
    steps::playOnce(getSlotAnimator(m_cursorSlot, kCursorOut));
    if (m_tab != nullptr)
        m_tab->hide();
    m_open = false;
}

void ReinforceFragmentWinList::hideImmediately() {
    if (!m_open)
        return;
    if (m_list != nullptr)
        showSlots(0);
    if (m_tab != nullptr)
        m_tab->hideImmediately();
    m_open = false;
}

void ReinforceFragmentWinList::updateTabInput(float dt) {
    if (m_tab != nullptr)
        m_tab->updateInput(dt);
}

int32_t ReinforceFragmentWinList::currentTab() const { return m_tab != nullptr ? m_tab->getCurrent() : -1; }

void ReinforceFragmentWinList::setTab(int32_t tab) {
    if (m_tab != nullptr)
        m_tab->setTab(tab);
}

void ReinforceFragmentWinList::changeTab(int32_t tab, PadConStrID& pad) {
    // filter runs first because the pad's row count comes from its result. The pad then returns to
    // its first position to match the top index that filter reset.
    filter(tab);
    pad.setRows(m_itemCount, TextTable::nameToId("STR_MENU_DEFINE_061"));
    pad.setPosition(0, 0);
    pad.updateScroll();
}

// Reads the filtered list by item index, not by slot. It gives -1 when the list is empty or the
// index is out of range.
int32_t ReinforceFragmentWinList::getSelectedFragment() const {
    return m_cursorItem >= 0 && m_cursorItem < m_itemCount ? m_fragments[size_t(m_cursorItem)] : -1;
}
