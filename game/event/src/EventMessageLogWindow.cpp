// The message-log window.
#include "event/EventMessageLogWindow.h"

#include <algorithm>

#include "ui/nodes/UIImage.h"
#include "ui/nodes/UINode.h"
#include "ui/text/UIText.h"

#include "ambrix/input/Input.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SoundUtil.h"
#include "event/EventMessageLogManager.h"


EventMessageLogWindow::EventMessageLogWindow() {
    m_scene.load(kScenePath);
    if (UINode* root = m_scene.getRoot()) {
        UINode* row = UINode::findNode(root, "clone_message");
        for (int32_t i = 0; i < kPageRows && row != nullptr; ++i, row = row->getNextSibling())
            m_rows[i] = row;
        m_scrollBar = UINode::findNode(root, "scroll_bar");
        if (m_scrollBar != nullptr)
            if (UINode* bar = UINode::findNode(m_scrollBar, "bar"))
                m_trackTop = bar->getPosition().getY();
    }
}

void EventMessageLogWindow::setUp() {
    // The dimming background goes first under the root, below the rows.
    if (UINode* root = m_scene.getRoot(); root != nullptr && m_background == nullptr) {
        m_background = m_scene.createNodeOfKind(UI_NODE_KIND_IMAGE);
        if (m_background != nullptr) {
            m_background->setName("common_black_image");
            m_background->attachTo(root, false);
        }
    }
    m_controller.setPageSize(kPageRows);
    m_controller.setButtonText(ambrix::AXPadController::kOptionDecide, true, kTextDecide);
    for (int32_t bit : {ambrix::AXPadController::kOptionCancel, ambrix::AXPadController::kOptionWrapVertical,
                        ambrix::AXPadController::kOptionWrapHorizontal})
        m_controller.setButtonText(bit, false, -1);
    for (int32_t bit : {ambrix::AXPadController::kOptionLeftRightPages, 27})
        m_controller.setButtonText(bit, true, -1);
}

void EventMessageLogWindow::setOpen(bool open) {
    if (open == m_open)
        return;
    m_open = open;
    if (open) {
        m_justOpened = true;
        const EventMessageLogManager* log = EventMessageLogManager::getInstance();
        if (log != nullptr) {
            const int32_t rows = std::max<int32_t>(1, int32_t(log->getEntries().size()));
            m_controller.setGrid(1, rows, rows > 1 ? kTextMove : -1);
        }
        m_controller.setCursor(0);
        m_highlight = kPageRows - 1;
        m_lastCursor = 0;
        refresh();
        SoundUtil::playSe(kSeOpen);
    } else {
        m_controller.setGrid(1, 1, -1);
        SoundUtil::stopVoice(0);
        SoundUtil::playSe(kSeClose);
    }
}

void EventMessageLogWindow::handleInput(float dt) {
    const bool start = checkPadButton(ambrix::INPUT_START, 1, kTextToggle);
    const bool toggle = checkPadButton(ambrix::INPUT_CROSS, 1, kTextToggle) || start;
    if (m_justOpened) {
        if (!toggle)
            m_justOpened = false;
        return;
    }
    if (toggle)
        setOpen(!m_open);
    if (!m_open)
        return;
    m_scene.handleInputs(dt);
    const int32_t result = m_controller.update(dt);
    if (result == ambrix::AXPadController::kResultCancel) {
        setOpen(false);
    } else if (result == ambrix::AXPadController::kResultMoved) {
        refresh();
    } else if (result == ambrix::AXPadController::kResultDecide) {
        const EventMessageLogManager* log = EventMessageLogManager::getInstance();
        if (log != nullptr) {
            const auto& entries = log->getEntries();
            const int32_t index = int32_t(entries.size()) - m_controller.getRow() - 1;
            if (index >= 0 && index < int32_t(entries.size()) && entries[size_t(index)].voiceId >= 0)
                SoundUtil::playVoice(entries[size_t(index)].voiceId, 0);
        }
    }
}

int32_t EventMessageLogWindow::refresh() {
    const EventMessageLogManager* log = EventMessageLogManager::getInstance();
    if (log == nullptr)
        return 0;
    const int32_t count = int32_t(log->getEntries().size());
    const int32_t cursor = m_controller.getRow();
    bool refill = true;
    if (cursor != m_lastCursor) {
        m_highlight += m_lastCursor - cursor;
        refill = m_highlight < 0 || m_highlight >= kPageRows;
        m_highlight = std::clamp(m_highlight, 0, kPageRows - 1);
        m_lastCursor = cursor;
    }
    if (count > 0)
        m_highlight = std::min(m_highlight, count - 1);
    // Deciding replays a line's voice: offered only while there are lines.
    m_controller.setButtonText(ambrix::AXPadController::kOptionDecide, count != 0, kTextDecide);
    for (int32_t row = 0; row < kPageRows; ++row)
        if (m_rows[row] != nullptr)
            if (UINode* light = UINode::findNode(m_rows[row], "light"))
                light->setVisible(row == m_highlight);
    if (!refill)
        return std::min(count, kPageRows);

    int32_t shown = count;
    m_barShown = count > kPageRows;
    if (m_barShown) {
        const float barLength = m_trackLength * float(kPageRows) / float(count);
        const int32_t controllerRows = std::max(m_controller.getRows(), count);
        const float along = controllerRows > kPageRows
                                ? float(cursor + m_highlight - (kPageRows - 1)) / float(controllerRows - kPageRows)
                                : 0.0f;
        m_barHeight = barLength;
        m_barY = m_trackTop + (m_trackLength - barLength) * (1.0f - along);
        shown = kPageRows;
    }
    if (m_scrollBar != nullptr)
        m_scrollBar->setVisible(m_barShown);
    const int32_t first = count - (cursor + m_highlight) - 1;
    for (int32_t row = 0; row < kPageRows; ++row)
        fillRow(row, row < shown ? first + row : -1);
    return shown;
}

void EventMessageLogWindow::fillRow(int32_t row, int32_t entry) {
    const EventMessageLogManager* log = EventMessageLogManager::getInstance();
    const bool valid = log != nullptr && entry >= 0 && entry < int32_t(log->getEntries().size());
    m_rowEntries[row] = valid ? entry : -1;
    UINode* node = m_rows[row];
    if (node != nullptr)
        node->setVisible(valid);
    if (!valid || node == nullptr)
        return;
    const EventMessageLogEntry& line = log->getEntries()[size_t(entry)];
    const bool voice = line.voiceId >= 0;
    if (UINode* sound = UINode::findNode(node, "sound"))
        sound->setVisible(voice);
    if (voice)
        m_controller.setCellDecidable(0, row);
    else
        m_controller.setCellUndecidable(0, row);
    if (UINode* chara = UINode::findNode(node, "chara"))
        chara->setVisible(line.nameEntry != -1 && line.nameEntry != kNamedPlayerEntry);
    if (UIText* text = node->findText("message/text"))
        text->setString(line.text.c_str());
}

void EventMessageLogWindow::update(float dt) { m_scene.update(dt); }

void EventMessageLogWindow::render() {
    if (m_open)
        m_scene.render(0, 0);
}
