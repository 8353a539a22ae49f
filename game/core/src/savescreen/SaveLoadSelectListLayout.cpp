// The save menu's choice list: rows, cursor animations and the list's in and out animations.
#include "core/savescreen/SaveLoadSelectListLayout.h"

#include <algorithm>
#include <cstdlib>

#include "SaveLoadAnimators.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/AXLayoutList.h"
#include "ambrix/layout/PaneText.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "screenlayout/PaneBase.h"

namespace {

// Indexed with the ANIM_ constants through m_animators, so the names must stay in the order of
// those constants.
constexpr const char* kAnimationNames[SaveLoadSelectListLayout::kAnimationCount] = {
    "Tag_saveload_SL_in", "Tag_saveload_SL_out", "Tag_cursor_in", "Tag_cursor_out", "Tag_cursor_loop"};

} // namespace

SaveLoadSelectListLayout::SaveLoadSelectListLayout() = default;
SaveLoadSelectListLayout::~SaveLoadSelectListLayout() = default;

void SaveLoadSelectListLayout::create() {
    // The old list was built on the raw frame and row pointers replaced below, so it goes first.
    m_list.reset();
    m_frame = std::make_unique<ambrix::AXLayout>();
    m_frame->load(kFrameLayout);
    m_row = std::make_unique<ambrix::AXLayout>();
    m_row->load(kRowLayout);
    // The row layout is the list's template: only its copies, placed in the frame, show.
    if (vxgl::scl::CPaneBase* root = m_row->getPane(0))
        root->setVisible(false);
    m_list = std::make_unique<ambrix::AXLayoutList>(m_frame.get(), m_row.get());
    const int32_t slots = m_list->getSlotCount();
    // One animator for each animation and slot; an entry stays null when its row has no layout or
    // slot.
    for (std::vector<vxgl::scl::CAnimatorBase*>& perSlot : m_animators)
        perSlot.assign(size_t(slots), nullptr);
    // The list has not scrolled yet: row r shows the row layout of index r.
    for (int32_t row = 0; row < slots; ++row) {
        ambrix::AXLayout* layout = m_list->getItemLayout(row);
        const int32_t slot = m_list->findSlotOfItem(row);
        if (layout == nullptr || slot < 0)
            continue;
        // Stored by slot, not by row: an animator belongs to its row layout, and scrolling changes
        // the row at which that layout shows.
        for (int32_t animation = 0; animation < kAnimationCount; ++animation)
            m_animators[size_t(animation)][size_t(slot)] = layout->createAnimator(kAnimationNames[animation]);
    }
    // The modes are registered in the order open, opening, idle, close and closing after a
    // decision, close and closing after a cancel. The MODE_ constants passed to changeMode depend
    // on this order.
    m_machine = std::make_unique<UtilMode<SaveLoadSelectListLayout>>(this);
    m_machine->addMode(&SaveLoadSelectListLayout::enterOpen, &SaveLoadSelectListLayout::updateOpen, nullptr);
    m_machine->addMode(nullptr, &SaveLoadSelectListLayout::updateOpening, nullptr);
    m_machine->addMode(nullptr, nullptr, nullptr);
    m_machine->addMode(&SaveLoadSelectListLayout::enterClose, &SaveLoadSelectListLayout::updateCloseDecided, nullptr);
    m_machine->addMode(nullptr, &SaveLoadSelectListLayout::updateClosingDecided, nullptr);
    m_machine->addMode(&SaveLoadSelectListLayout::enterClose, &SaveLoadSelectListLayout::updateCloseCancelled, nullptr);
    m_machine->addMode(nullptr, &SaveLoadSelectListLayout::updateClosingCancelled, nullptr);
    m_pad = std::make_unique<PadConStrID>();
    m_items.clear();
    m_itemIndex = 0;
    m_topIndex = 0;
    refreshRows();
    refreshPad();
    // Set before the open mode starts, because enterOpen plays the cursor animation of this slot.
    m_cursorSlot = slotOfRow(0);
    m_machine->changeMode(MODE_OPEN);
}

// Replaces the items and keeps the selection where it still fits; an empty list gives item 0 and
// top 0. With 8 items, item 6 selected and top 0, the top moves to 2 and the cursor stands on row
// 4, the last one shown.
void SaveLoadSelectListLayout::setItems(const std::vector<int32_t>& textIds) {
    m_items = textIds;
    const int32_t count = int32_t(m_items.size());
    m_itemIndex = std::clamp(m_itemIndex, 0, std::max(0, count - 1));
    // The cursor stays among the five rows shown, and the rows stay filled as far as the items go.
    m_topIndex = std::clamp(m_topIndex, std::max(0, m_itemIndex - (kRowCount - 1)), m_itemIndex);
    // Matters when the list gets shorter: going from 8 items to 3 with item 6 and top 3, the item
    // becomes 2, the clamp above gives top 2, and this line brings it to 0, so that all three rows
    // show.
    m_topIndex = std::min(m_topIndex, std::max(0, count - kRowCount));
    refreshRows();
    refreshPad();
    m_cursorSlot = slotOfRow(m_itemIndex - m_topIndex);
}

// Has to run after each change of the items or of the top index. A row without an item is hidden
// and keeps its old text, so its visibility must be set each time.
void SaveLoadSelectListLayout::refreshRows() {
    if (m_list == nullptr)
        return;
    const int32_t count = int32_t(m_items.size());
    m_list->setItemCount(count);
    m_list->setTopIndex(m_topIndex);
    for (int32_t row = 0; row < m_list->getSlotCount(); ++row) {
        ambrix::AXLayout* layout = m_list->getItemLayout(row);
        if (layout == nullptr)
            continue;
        const int32_t item = m_list->getItemIndex(row);
        // The list keeps a spare row below the frame for scrolling: five rows show at most.
        const bool shown = row < kRowCount && item >= 0 && item < count;
        if (vxgl::scl::CPaneBase* root = layout->getPane(0))
            root->setVisible(shown);
        if (shown)
            ambrix::setPaneText(layout->findPane(kRowTextPane), TextTable::getText(m_items[size_t(item)]));
    }
}

// Hands the pad a grid of one column with a row for each item, and the current selection. After
// this the pad moves the cursor, and updateInput copies its position back.
void SaveLoadSelectListLayout::refreshPad() {
    if (m_pad == nullptr)
        return;
    using ambrix::AXPadController;
    m_pad->setButtonText(AXPadController::kOptionDecide, true, kTextDecide);
    m_pad->setButtonText(AXPadController::kOptionCancel, true, kTextBack);
    m_pad->setGrid(1, int32_t(m_items.size()), kTextDirection);
    m_pad->setPageSize(kRowCount);
    m_pad->setCursor(m_itemIndex);
}

// Gives -1 before create; slotAnimator turns that into null, which the animator helpers skip.
int32_t SaveLoadSelectListLayout::slotOfRow(int32_t row) const {
    return m_list != nullptr ? m_list->findSlotOfItem(row) : -1;
}

vxgl::scl::CAnimatorBase* SaveLoadSelectListLayout::slotAnimator(int32_t animation, int32_t slot) const {
    if (animation < 0 || animation >= kAnimationCount)
        return nullptr;
    const std::vector<vxgl::scl::CAnimatorBase*>& perSlot = m_animators[size_t(animation)];
    return slot >= 0 && size_t(slot) < perSlot.size() ? perSlot[size_t(slot)] : nullptr;
}

// Null animators do not count as playing, so a layout without an animation passes the waiting
// modes at once. The index is not checked here, unlike in slotAnimator.
bool SaveLoadSelectListLayout::anyPlaying(int32_t animation) const {
    for (const vxgl::scl::CAnimatorBase* animator : m_animators[size_t(animation)])
        if (saveload::isPlaying(animator))
            return true;
    return false;
}

void SaveLoadSelectListLayout::playAll(int32_t animation) {
    for (vxgl::scl::CAnimatorBase* animator : m_animators[size_t(animation)])
        saveload::playOnce(animator);
}

// The out animations are stopped first, because updateInput takes no input while one of them
// plays.
void SaveLoadSelectListLayout::enterOpen() {
    for (vxgl::scl::CAnimatorBase* animator : m_animators[ANIM_OUT])
        saveload::stopAtEnd(animator);
    playAll(ANIM_IN);
    saveload::playOnce(slotAnimator(ANIM_CURSOR_IN, m_cursorSlot));
    m_shown = true;
    m_closed = false;
    m_closing = false;
}

// Passes straight on to the waiting mode, so that enterOpen starts the animations just once and
// updateOpening only watches for their end.
int32_t SaveLoadSelectListLayout::updateOpen(float) {
    m_machine->changeMode(MODE_OPENING);
    return 0;
}

int32_t SaveLoadSelectListLayout::updateOpening(float) {
    if (!anyPlaying(ANIM_IN))
        m_machine->changeMode(MODE_IDLE);
    return 0;
}

// Shared by both ways of closing. The cursor loop is stopped before the out animation starts on
// the same slot, and update does not start it again, since it does so only in MODE_IDLE.
void SaveLoadSelectListLayout::enterClose() {
    m_loopRunning = false;
    saveload::rewind(slotAnimator(ANIM_CURSOR_LOOP, m_cursorSlot));
    playAll(ANIM_OUT);
    saveload::playOnce(slotAnimator(ANIM_CURSOR_OUT, m_cursorSlot));
}

int32_t SaveLoadSelectListLayout::updateCloseDecided(float) {
    m_machine->changeMode(MODE_CLOSING_DECIDED);
    return 0;
}

// The machine stays in this mode after the out animations end; m_closed reports that the list is
// gone from view.
int32_t SaveLoadSelectListLayout::updateClosingDecided(float) {
    if (!anyPlaying(ANIM_OUT))
        m_closed = true;
    return 0;
}

int32_t SaveLoadSelectListLayout::updateCloseCancelled(float) {
    m_machine->changeMode(MODE_CLOSING_CANCELLED);
    return 0;
}

int32_t SaveLoadSelectListLayout::updateClosingCancelled(float) {
    if (!anyPlaying(ANIM_OUT))
        m_closed = true;
    return 0;
}

// Expects m_topIndex and the rows to be scrolled already, while m_cursorSlot still names the old
// cursor's slot. The first half ends the old cursor, the second starts the new one.
void SaveLoadSelectListLayout::moveCursor(int32_t from, int32_t to) {
    const bool longJump = std::abs(to - from) > kLongJump || to > kLongJump;
    // The old cursor's row layout, wherever the scroll has moved it.
    if (vxgl::scl::CAnimatorBase* oldLoop = slotAnimator(ANIM_CURSOR_LOOP, m_cursorSlot))
        oldLoop->stop();
    m_loopRunning = false;
    saveload::rewind(slotAnimator(ANIM_CURSOR_IN, m_cursorSlot));
    vxgl::scl::CAnimatorBase* oldOut = slotAnimator(ANIM_CURSOR_OUT, m_cursorSlot);
    // On a long jump the old cursor goes straight to the end of its out animation instead of
    // playing it.
    if (longJump)
        saveload::stopAtEnd(oldOut);
    else
        saveload::playOnce(oldOut);
    // Turns the item into a shown row: item 6 with top 2 is row 4. The clamp keeps the row among
    // those shown.
    m_cursorSlot = slotOfRow(std::clamp(to - m_topIndex, 0, kRowCount - 1));
    // If the old and new cursor share a slot, this also undoes the out animation just started on
    // it.
    saveload::rewind(slotAnimator(ANIM_CURSOR_OUT, m_cursorSlot));
    saveload::playOnce(slotAnimator(ANIM_CURSOR_IN, m_cursorSlot));
}

int32_t SaveLoadSelectListLayout::updateInput(float dt) {
    // Input is dropped while the list opens or closes. The stored result is reset as well, so that
    // an earlier decide is not read again.
    if (m_closing || anyPlaying(ANIM_IN) || anyPlaying(ANIM_OUT) || m_pad == nullptr || !m_inputEnabled) {
        m_lastResult = -1;
        return -1;
    }
    m_lastResult = m_pad->update(dt);
    if (m_lastResult == ambrix::AXPadController::kResultCancel) {
        // Set at once, so that the next call takes no input even before an out animation plays.
        m_closing = true;
        m_machine->changeMode(MODE_CLOSE_CANCELLED);
    } else if (m_lastResult == ambrix::AXPadController::kResultMoved) {
        const int32_t from = m_itemIndex;
        // The scroll is worked out before its top is read, and refreshRows applies that top before
        // moveCursor looks up the new slot.
        m_pad->updateScroll();
        m_topIndex = m_pad->getScrollTop();
        m_itemIndex = m_pad->getRow();
        refreshRows();
        moveCursor(from, m_itemIndex);
    }
    return m_lastResult;
}

void SaveLoadSelectListLayout::update(float dt) {
    if (m_machine != nullptr)
        m_machine->update(dt);
    vxgl::scl::CAnimatorBase* cursorIn = slotAnimator(ANIM_CURSOR_IN, m_cursorSlot);
    // The loop waits until the cursor's in animation has ended, and m_loopRunning keeps it from
    // being restarted on each frame.
    if (!m_loopRunning && m_shown && !m_closing && getMode() == MODE_IDLE && !saveload::isPlaying(cursorIn)) {
        if (vxgl::scl::CAnimatorBase* loop = slotAnimator(ANIM_CURSOR_LOOP, m_cursorSlot))
            loop->play(vxgl::scl::CAnimatorBase::kPlayLoop, true);
        // Set even when the slot has no loop animator, so the search is not repeated.
        m_loopRunning = true;
    }
    if (m_frame != nullptr)
        m_frame->update(dt);
    if (m_list != nullptr)
        m_list->updateItems(dt);
    // The template's update places the rows under the frame, one item height apart.
    if (m_row != nullptr)
        m_row->update(dt);
}

void SaveLoadSelectListLayout::draw() {
    if (m_frame != nullptr)
        m_frame->draw();
    // The template's list view records the rows (its hidden root draws nothing), inside the
    // frame's mask; drawing the row layouts again would draw every row twice.
    if (m_row != nullptr)
        m_row->draw();
}

// Gives the text id of the selected item, which also identifies the choice, or -1 when the list is
// empty.
int32_t SaveLoadSelectListLayout::getSelectedId() const {
    return m_itemIndex >= 0 && size_t(m_itemIndex) < m_items.size() ? m_items[size_t(m_itemIndex)] : -1;
}

void SaveLoadSelectListLayout::setCursorEnabled(bool enabled) {
    m_inputEnabled = enabled;
    if (m_pad != nullptr)
        m_pad->setButtonText(ambrix::AXPadController::kOptionDecide, enabled, kTextDecide);
    // Clears a decide made just before, which would otherwise stay readable while the input is
    // off.
    if (!enabled)
        m_lastResult = -1;
}

ambrix::AXLayout* SaveLoadSelectListLayout::getRowLayout(int32_t row) const {
    return m_list != nullptr ? m_list->getItemLayout(row) : nullptr;
}

// Takes a shown row counted from the top and finds its slot first; gives null when the row or the
// animation is out of range.
vxgl::scl::CAnimatorBase* SaveLoadSelectListLayout::getAnimator(int32_t animation, int32_t row) const {
    return slotAnimator(animation, slotOfRow(row));
}
