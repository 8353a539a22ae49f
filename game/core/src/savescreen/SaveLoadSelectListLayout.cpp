// The save menu's choice list: rows, cursor animations and the list's in and out animations.
#include "core/savescreen/SaveLoadSelectListLayout.h"

#include <algorithm>
#include <cstdlib>

#include "SaveLoadAnimators.h"
#include "ambrix/layout/AXLayout.h"
#include "ambrix/layout/PaneText.h"
#include "data/text/PadConStrID.h"
#include "data/text/TextTable.h"
#include "screenlayout/PaneBase.h"

namespace {

constexpr const char* kAnimationNames[SaveLoadSelectListLayout::kAnimationCount] = {
    "Tag_saveload_SL_in", "Tag_saveload_SL_out", "Tag_cursor_in", "Tag_cursor_out", "Tag_cursor_loop"};

} // namespace

SaveLoadSelectListLayout::SaveLoadSelectListLayout() = default;
SaveLoadSelectListLayout::~SaveLoadSelectListLayout() = default;

void SaveLoadSelectListLayout::create() {
    m_frame = std::make_unique<ambrix::AXLayout>();
    m_frame->load(kFrameLayout);
    for (int32_t slot = 0; slot < kRowCount; ++slot) {
        m_rows[size_t(slot)] = std::make_unique<ambrix::AXLayout>();
        m_rows[size_t(slot)]->load(kRowLayout);
        for (int32_t animation = 0; animation < kAnimationCount; ++animation)
            m_animators[size_t(animation)][size_t(slot)] = m_rows[size_t(slot)]->createAnimator(kAnimationNames[animation]);
    }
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
    refreshRows();
    refreshPad();
    m_machine->changeMode(MODE_OPEN);
}

void SaveLoadSelectListLayout::setItems(const std::vector<int32_t>& textIds) {
    m_items = textIds;
    m_itemIndex = std::clamp(m_itemIndex, 0, std::max(0, int32_t(m_items.size()) - 1));
    refreshRows();
    refreshPad();
}

void SaveLoadSelectListLayout::refreshRows() {
    for (int32_t slot = 0; slot < kRowCount; ++slot) {
        ambrix::AXLayout* row = m_rows[size_t(slot)].get();
        if (row == nullptr)
            continue;
        const int32_t item = m_topIndex + slot;
        const bool shown = item < int32_t(m_items.size());
        m_rowShown[size_t(slot)] = shown;
        if (shown)
            ambrix::setPaneText(row->findPane(kRowTextPane), TextTable::getText(m_items[size_t(item)]));
    }
}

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

void SaveLoadSelectListLayout::enterOpen() {
    for (vxgl::scl::CAnimatorBase* animator : m_animators[ANIM_OUT])
        saveload::stopAtEnd(animator);
    playAll(ANIM_IN);
    saveload::playOnce(getAnimator(ANIM_CURSOR_IN, m_cursorRow));
    m_shown = true;
    m_closed = false;
    m_closing = false;
}

int32_t SaveLoadSelectListLayout::updateOpen(float) {
    m_machine->changeMode(MODE_OPENING);
    return 0;
}

int32_t SaveLoadSelectListLayout::updateOpening(float) {
    if (!anyPlaying(ANIM_IN))
        m_machine->changeMode(MODE_IDLE);
    return 0;
}

void SaveLoadSelectListLayout::enterClose() {
    m_loopRunning = false;
    saveload::rewind(getAnimator(ANIM_CURSOR_LOOP, m_cursorRow));
    playAll(ANIM_OUT);
    saveload::playOnce(getAnimator(ANIM_CURSOR_OUT, m_cursorRow));
}

int32_t SaveLoadSelectListLayout::updateCloseDecided(float) {
    m_machine->changeMode(MODE_CLOSING_DECIDED);
    return 0;
}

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

void SaveLoadSelectListLayout::moveCursor(int32_t from, int32_t to) {
    const bool longJump = std::abs(to - from) > kLongJump || to > kLongJump;
    vxgl::scl::CAnimatorBase* oldLoop = getAnimator(ANIM_CURSOR_LOOP, m_cursorRow);
    if (oldLoop != nullptr)
        oldLoop->stop();
    m_loopRunning = false;
    saveload::rewind(getAnimator(ANIM_CURSOR_IN, m_cursorRow));
    vxgl::scl::CAnimatorBase* oldOut = getAnimator(ANIM_CURSOR_OUT, m_cursorRow);
    if (longJump)
        saveload::stopAtEnd(oldOut);
    else
        saveload::playOnce(oldOut);
    m_cursorRow = std::clamp(to - m_topIndex, 0, kRowCount - 1);
    saveload::rewind(getAnimator(ANIM_CURSOR_OUT, m_cursorRow));
    saveload::playOnce(getAnimator(ANIM_CURSOR_IN, m_cursorRow));
}

int32_t SaveLoadSelectListLayout::updateInput(float dt) {
    if (m_closing || anyPlaying(ANIM_IN) || anyPlaying(ANIM_OUT) || m_pad == nullptr || !m_inputEnabled) {
        m_lastResult = -1;
        return -1;
    }
    m_lastResult = m_pad->update(dt);
    if (m_lastResult == ambrix::AXPadController::kResultCancel) {
        m_closing = true;
        m_machine->changeMode(MODE_CLOSE_CANCELLED);
    } else if (m_lastResult == ambrix::AXPadController::kResultMoved) {
        const int32_t from = m_itemIndex;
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
    vxgl::scl::CAnimatorBase* cursorIn = getAnimator(ANIM_CURSOR_IN, m_cursorRow);
    if (!m_loopRunning && m_shown && !m_closing && getMode() == MODE_IDLE && !saveload::isPlaying(cursorIn)) {
        if (vxgl::scl::CAnimatorBase* loop = getAnimator(ANIM_CURSOR_LOOP, m_cursorRow))
            loop->play(vxgl::scl::CAnimatorBase::kPlayLoop, true);
        m_loopRunning = true;
    }
    if (m_frame != nullptr)
        m_frame->update(dt);
    for (auto& row : m_rows)
        if (row != nullptr)
            row->update(dt);
}

void SaveLoadSelectListLayout::draw() {
    if (m_frame != nullptr)
        m_frame->draw();
    for (int32_t slot = 0; slot < kRowCount; ++slot)
        if (m_rows[size_t(slot)] != nullptr && m_rowShown[size_t(slot)])
            m_rows[size_t(slot)]->draw();
}

int32_t SaveLoadSelectListLayout::getSelectedId() const {
    return m_itemIndex >= 0 && size_t(m_itemIndex) < m_items.size() ? m_items[size_t(m_itemIndex)] : -1;
}

void SaveLoadSelectListLayout::setCursorEnabled(bool enabled) {
    m_inputEnabled = enabled;
    if (m_pad != nullptr)
        m_pad->setButtonText(ambrix::AXPadController::kOptionDecide, enabled, kTextDecide);
    if (!enabled)
        m_lastResult = -1;
}

ambrix::AXLayout* SaveLoadSelectListLayout::getRowLayout(int32_t slot) const {
    return slot >= 0 && slot < kRowCount ? m_rows[size_t(slot)].get() : nullptr;
}

vxgl::scl::CAnimatorBase* SaveLoadSelectListLayout::getAnimator(int32_t animation, int32_t slot) const {
    if (animation < 0 || animation >= kAnimationCount || slot < 0 || slot >= kRowCount)
        return nullptr;
    return m_animators[size_t(animation)][size_t(slot)];
}
