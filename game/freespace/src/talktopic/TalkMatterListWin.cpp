// The table chat's talk-topic list.
#include "freespace/talktopic/TalkMatterListWin.h"

#include <algorithm>
#include <cstring>

#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/text/TextTable.h"
#include "freespace/screen/FreeSpaceLayoutUtil.h"
#include "freespace/talktopic/TalkMatterStatus.h"
#include "freespace/talktopic/TalkMatterTable.h"
#include "screenlayout/AnimatorBase.h"
#include "screenlayout/PaneBase.h"

namespace freespace {

namespace {

// Shows the offered talk topics as a scrolling list and turns pad input into a decided or
// cancelled result. build creates the layouts, modes, pad and rows; after that input moves the
// selection or ends the list, while animate steps the modes and layouts. Three indices run side by
// side: an item is a position in m_topics, a row is a line of the list, and a slot is the place of
// a row's animators in the three animator arrays.
vxgl::scl::CPaneBase* rootOf(ambrix::AXLayout* layout) {
    return layout != nullptr ? layout->getPane(0) : nullptr;
}

// Gives null for a slot outside the set, such as the initial highlight 0 when the list has no
// slots.
vxgl::scl::CAnimatorBase* at(const std::vector<vxgl::scl::CAnimatorBase*>& set, int32_t slot) {
    return slot >= 0 && size_t(slot) < set.size() ? set[size_t(slot)] : nullptr;
}

} // namespace

void TalkMatterListWin::init() {
    destroy();
    m_decided = m_cancelled = m_finished = m_shown = false;
    m_selected = 0;
    m_highlighted = 0;
    m_lastPadResult = -1;
}

void TalkMatterListWin::destroy() {
    destroyGameObject(m_pad);
    m_pad = nullptr;
    // These animators were created from the list's row layouts, so the pointers are dropped before
    // the list is deleted.
    m_textIn.clear();
    m_textOut.clear();
    m_hilight.clear();
    // The list goes before the handles it was made from; the item handle owns the view.
    ambrix::deleteLayoutList(m_list);
    destroyGameObject(m_itemLayout);
    m_itemLayout = nullptr;
    destroyGameObject(m_viewLayout);
    m_viewLayout = nullptr;
    destroyGameObject(m_modes);
    m_modes = nullptr;
    m_topics.clear();
}

void TalkMatterListWin::build() {
    m_itemLayout = createGameObject<ambrix::AXLayout>();
    m_viewLayout = createGameObject<ambrix::AXLayout>();
    if (m_itemLayout != nullptr) {
        m_itemLayout->load(kItemLayoutName);
        // The row template itself is never shown: the list shows copies of it.
        setPaneVisible(rootOf(m_itemLayout), false);
    }
    if (m_viewLayout != nullptr)
        m_viewLayout->load(kViewLayoutName);
    if (m_itemLayout != nullptr && m_viewLayout != nullptr)
        m_list = ambrix::AXLayoutList::create(m_viewLayout, m_itemLayout);
    m_modes = createGameObject<UtilMode<TalkMatterListWin>>(this);
    if (m_modes != nullptr) {
        // addMode is given no number, so the order of these calls is what ties each mode to the
        // constants passed to changeMode. updateClosed is added twice because the decided and the
        // cancelled ending each have their own closed mode.
        m_modes->addMode(&TalkMatterListWin::enterOpen, &TalkMatterListWin::updateOpen, nullptr);
        m_modes->addMode(&TalkMatterListWin::enterNothing, &TalkMatterListWin::updateOpening, nullptr);
        m_modes->addMode(&TalkMatterListWin::enterNothing, &TalkMatterListWin::updateChoosing, nullptr);
        m_modes->addMode(&TalkMatterListWin::enterClosing, &TalkMatterListWin::updateClosingDecided, nullptr);
        m_modes->addMode(&TalkMatterListWin::enterNothing, &TalkMatterListWin::updateClosed, nullptr);
        m_modes->addMode(&TalkMatterListWin::enterClosing, &TalkMatterListWin::updateClosingCancelled,
                         nullptr);
        m_modes->addMode(&TalkMatterListWin::enterNothing, &TalkMatterListWin::updateClosed, nullptr);
        m_modes->changeMode(kOpen);
    }
    m_decided = m_cancelled = m_finished = false;
    m_pad = createGameObject<FSPadConStrID>();
    // The topics must be collected first, since the pad and the rows are sized from them. The
    // animators come before the rows because buildRows selects item 0, which plays a highlight.
    TalkMatterStatus::collectOfferedTopics(m_topics);
    setupPad();
    createAnimators();
    buildRows();
}

void TalkMatterListWin::setupPad() {
    if (m_pad == nullptr)
        return;
    using ambrix::AXPadController;
    m_pad->setButtonText(AXPadController::kOptionCancel, true, kTextCancel);
    if (m_topics.empty()) {
        // Only a cancel can end an empty list.
        m_pad->setRows(1, -1);
        m_pad->setButtonText(AXPadController::kOptionDecide, false, -1);
        return;
    }
    // The pad gets one row per topic, not per visible line, so its row number can be used directly
    // as an item index.
    m_pad->setRows(int32_t(m_topics.size()), kTextMove);
    m_pad->setCursor(m_selected);
    m_pad->setPageSize(kVisibleRows);
    m_pad->setOption(AXPadController::kOptionWrapVertical, true);
    m_pad->setButtonText(AXPadController::kOptionDecide, true, kTextDecide);
}

// Returns 0 without a list, which lets loops over the slots use m_list in their bodies without a
// test of their own.
int32_t TalkMatterListWin::slotCount() const {
    return m_list != nullptr ? m_list->getSlotCount() : 0;
}

ambrix::AXLayout* TalkMatterListWin::getRowLayout(int32_t row) const {
    return m_list != nullptr ? m_list->getItemLayout(row) : nullptr;
}

// Fills the arrays by slot rather than by row. A row with no slot or no layout leaves its entry
// null.
void TalkMatterListWin::createAnimators() {
    const int32_t slots = slotCount();
    m_textIn.assign(size_t(slots), nullptr);
    m_textOut.assign(size_t(slots), nullptr);
    m_hilight.assign(size_t(slots), nullptr);
    for (int32_t row = 0; row < slots; ++row) {
        const int32_t slot = m_list->findSlotOfItem(row);
        ambrix::AXLayout* layout = m_list->getItemLayout(row);
        if (slot < 0 || layout == nullptr)
            continue;
        m_textIn[size_t(slot)] = layout->createAnimator("text_in");
        m_textOut[size_t(slot)] = layout->createAnimator("text_out");
        m_hilight[size_t(slot)] = layout->createAnimator("hilight");
    }
}

void TalkMatterListWin::buildRows() {
    if (m_list == nullptr)
        return;
    // The item count has to be set before setTop, because refreshRows stops at that count when it
    // writes the texts.
    m_list->setItemCount(int32_t(m_topics.size()));
    setTop(0);
    // Slots beyond the topics are hidden: with 3 topics and 5 slots, rows 0 to 2 show and rows 3
    // and 4 do not.
    for (int32_t row = 0; row < slotCount(); ++row)
        setPaneVisible(rootOf(m_list->getItemLayout(row)), size_t(row) < m_topics.size());
    if (m_list->getItemCount() > 0)
        select(0);
}

void TalkMatterListWin::attachScrollBar(vxgl::scl::CPaneBase* base, vxgl::scl::CPaneBase* slider) {
    if (m_list == nullptr)
        return;
    // A bar appears only when there is something to scroll; exactly kVisibleRows topics still hide
    // both panes.
    const bool shown = m_topics.size() > size_t(kVisibleRows);
    setPaneVisible(base, shown);
    setPaneVisible(slider, shown);
    if (!shown)
        return;
    m_list->setScrollBar(base, slider, kVisibleRows);
    m_list->setItemCount(int32_t(m_topics.size()));
}

// A new top puts other items on the same rows, so the texts are written again after each change.
void TalkMatterListWin::setTop(int32_t top) {
    if (m_list != nullptr)
        m_list->setTopIndex(top);
    refreshRows();
}

void TalkMatterListWin::refreshRows() {
    if (m_list == nullptr || m_topics.empty())
        return;
    const int32_t rows = std::min(slotCount(), kVisibleRows);
    for (int32_t row = 0; row < rows && row < m_list->getItemCount(); ++row)
        refreshRow(row);
}

// The byte limit applies to the name alone; the colour tags are added afterwards and are never
// cut. The cut keeps UTF-8 characters whole by testing the first dropped byte. If the limit were
// 10 and a three-byte character filled bytes 8 to 10, bytes 10 and 9 are continuation bytes, so
// the length steps back to 8 and the whole character is dropped. A null name counts as empty.
std::string TalkMatterListWin::greyName(const char* name) {
    if (name == nullptr)
        name = "";
    size_t length = std::strlen(name);
    if (length > kGreyNameBytes) {
        length = kGreyNameBytes;
        // Back to the start of the character the cut falls in.
        while (length > 0 && (uint8_t(name[length]) & 0xC0u) == 0x80u)
            --length;
    }
    return "<CLGY>" + std::string(name, length) + "<CLNR>";
}

// Needs a list, which refreshRows has checked. A row whose item lies outside the topics keeps its
// former text.
void TalkMatterListWin::refreshRow(int32_t row) {
    const int32_t item = m_list->getItemIndex(row);
    ambrix::AXLayout* layout = m_list->getItemLayout(row);
    if (item < 0 || size_t(item) >= m_topics.size() || layout == nullptr)
        return;
    const TalkMatterRecord* record = m_topics[size_t(item)];
    const char* name = TextTable::getText(record->nameTextId);
    if (TalkMatterStatus::isBlocked(record->topic))
        ambrix::setPaneText(layout->findPane("txt_0001"), greyName(name).c_str(), true);
    else
        ambrix::setPaneText(layout->findPane("txt_0001"), name, true);
    setPaneVisible(layout->findPane("17_text_new"), TalkMatterStatus::isNew(record->topic));
}

// Finds the item among the rows as they are now scrolled, so the top must already be set. If no
// row shows it, the former selection stays. The topic is marked read here, but its row is not
// rewritten until the next refresh.
void TalkMatterListWin::select(int32_t item) {
    int32_t slot = -1;
    for (int32_t row = 0; row < slotCount(); ++row)
        if (m_list->getItemIndex(row) == item) {
            slot = m_list->findSlotOfItem(row);
            break;
        }
    // The old highlight stops before the new one starts; when both use the same slot, the reverse
    // order would stop the one just begun.
    if (m_highlighted >= 0 && m_highlighted < slotCount())
        stopAnimatorAt(at(m_hilight, m_highlighted), true, false);
    if (slot >= 0 && slot < slotCount()) {
        playAnimator(at(m_hilight, slot), 1.0f, true, true);
        m_highlighted = slot;
        m_selected = item;
    }
    markSelectedRead();
    const TalkMatterRecord* topic = getSelectedTopic();
    if (topic != nullptr && TalkMatterStatus::isBlocked(topic->topic) && m_pad != nullptr)
        m_pad->setCellUndecidable(0, item);
}

void TalkMatterListWin::markSelectedRead() {
    if (const TalkMatterRecord* topic = getSelectedTopic())
        TalkMatterStatus::markRead(topic->topic);
}

// Null when there is no list or no topic at the selection, as with an empty list, so callers have
// to test the result.
const TalkMatterRecord* TalkMatterListWin::getSelectedTopic() const {
    if (m_list == nullptr || m_selected < 0 || size_t(m_selected) >= m_topics.size())
        return nullptr;
    return m_topics[size_t(m_selected)];
}

void TalkMatterListWin::input(float dt) {
    // Input is ignored while the row texts animate in or out, so a press cannot end the list
    // halfway through opening.
    if (isAnimating() || m_pad == nullptr || m_modes == nullptr)
        return;
    const int32_t result = m_pad->update(dt);
    m_lastPadResult = result;
    switch (result) {
    case ambrix::AXPadController::kResultDecide:
        decide();
        break;
    case ambrix::AXPadController::kResultCancel:
        m_cancelled = true;
        m_modes->changeMode(kClosingCancelled);
        break;
    case ambrix::AXPadController::kResultMoved:
        // Scrolling comes before selecting. With four visible rows, moving from item 3 to item 4
        // needs the top to become 1 before any row shows item 4 for select to find.
        setTop(m_pad->getScrollTop());
        select(m_pad->getRow());
        break;
    default:
        break;
    }
}

void TalkMatterListWin::decide() {
    const TalkMatterRecord* topic = getSelectedTopic();
    // A blocked topic changes neither its status nor the mode, so the list stays open for another
    // choice.
    if (topic == nullptr || TalkMatterStatus::isBlocked(topic->topic))
        return;
    TalkMatterStatus::set(topic->topic, TalkMatterStatus::kUsed);
    m_decided = true;
    m_modes->changeMode(kClosingDecided);
}

// Watches only the set that belongs to the current direction: text_in once playOpen has set
// m_shown, text_out once playClose has cleared it.
bool TalkMatterListWin::isAnimating() const {
    for (const vxgl::scl::CAnimatorBase* animator : m_shown ? m_textIn : m_textOut)
        if (isAnimatorPlaying(animator))
            return true;
    return false;
}

void TalkMatterListWin::playOpen() {
    if (m_shown)
        return;
    // The animator arrays are always sized together, so one index fits both. A text_out still
    // running is stopped first, so that the two do not drive the same row at once.
    for (size_t slot = 0; slot < m_textIn.size(); ++slot) {
        if (isAnimatorPlaying(m_textOut[slot]))
            stopAnimatorAt(m_textOut[slot], true, false);
        playAnimator(m_textIn[slot], 1.0f, false, true);
    }
    m_shown = true;
}

void TalkMatterListWin::playClose() {
    if (!m_shown)
        return;
    for (size_t slot = 0; slot < m_textOut.size(); ++slot) {
        if (isAnimatorPlaying(m_textIn[slot]))
            stopAnimatorAt(m_textIn[slot], true, false);
        playAnimator(m_textOut[slot], 1.0f, false, true);
    }
    // The highlight is not part of what isAnimating watches, so it is stopped here rather than
    // waited for.
    stopAnimatorAt(at(m_hilight, m_highlighted), true, false);
    markSelectedRead();
    m_shown = false;
}

int32_t TalkMatterListWin::updateOpen(float) {
    m_modes->changeMode(kOpening);
    return 0;
}

// Holds back the choosing mode until every text_in animation has ended.
int32_t TalkMatterListWin::updateOpening(float) {
    if (!isAnimating())
        m_modes->changeMode(kChoosing);
    return 0;
}

// Moves on at the first update without waiting; the wait for the closing animation is in
// updateClosed.
int32_t TalkMatterListWin::updateClosingDecided(float) {
    m_modes->changeMode(kClosedDecided);
    return 0;
}

int32_t TalkMatterListWin::updateClosingCancelled(float) {
    m_modes->changeMode(kClosedCancelled);
    return 0;
}

// Serves both endings. m_finished says only that the list has gone; m_decided and m_cancelled tell
// which way it ended.
int32_t TalkMatterListWin::updateClosed(float) {
    if (!isAnimating())
        m_finished = true;
    return 0;
}

void TalkMatterListWin::animate(float dt) {
    // The modes run before the layouts, so a layout animation started by a mode update is stepped
    // in the same call.
    if (m_modes != nullptr)
        m_modes->update(dt);
    if (m_itemLayout != nullptr)
        m_itemLayout->update(dt);
    if (m_viewLayout != nullptr)
        m_viewLayout->update(dt);
    if (m_list != nullptr)
        m_list->updateItems(dt);
}

void TalkMatterListWin::draw() {
    // The row template is drawn too, but build has hidden its root pane; the visible rows come
    // from drawItems.
    if (m_itemLayout != nullptr)
        m_itemLayout->draw();
    if (m_viewLayout != nullptr)
        m_viewLayout->draw();
    if (m_list != nullptr)
        m_list->drawItems();
}

} // namespace freespace
