// The message-log window.
#include "event/EventMessageLogWindow.h"

#include <algorithm>

#include "ambrix/input/Input.h"
#include "data/PadCaptions.h"
#include "data/SoundUtil.h"
#include "event/EventMessageLogManager.h"

EventMessageLogWindow::EventMessageLogWindow() { m_scene.load(kScenePath); }

void EventMessageLogWindow::setUp() {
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
    if (m_controller.update(dt) == ambrix::AXPadController::kResultCancel)
        setOpen(false);
}

void EventMessageLogWindow::update(float dt) { m_scene.update(dt); }

void EventMessageLogWindow::render() {
    if (m_open)
        m_scene.render(0, 0);
}
