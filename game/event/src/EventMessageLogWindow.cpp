// The message-log window.
#include "event/EventMessageLogWindow.h"

#include <algorithm>

#include "ambrix/Input.h"
#include "data/SoundUtil.h"
#include "event/EventMessageLogManager.h"

EventMessageLogWindow::EventMessageLogWindow() { m_scene.load(kScenePath); }

void EventMessageLogWindow::setUp() {
    m_controller.setPageSize(kPageRows);
    m_controller.setOption(ambrix::AXPadController::kOptionDecide, true);
    m_controller.setOption(ambrix::AXPadController::kOptionCancel, true);
}

void EventMessageLogWindow::setOpen(bool open) {
    if (open == m_open)
        return;
    m_open = open;
    if (open) {
        m_justOpened = true;
        const EventMessageLogManager* log = EventMessageLogManager::getInstance();
        if (log != nullptr)
            m_controller.setSize(1, std::max<int32_t>(1, int32_t(log->getEntries().size())), nullptr);
        m_controller.setCursor(0);
        SoundUtil::playSe(kSeOpen);
    } else {
        m_controller.setSize(1, 1, nullptr);
        SoundUtil::stopVoice(0);
        SoundUtil::playSe(kSeClose);
    }
}

void EventMessageLogWindow::handleInput(float dt) {
    const bool toggle = ambrix::isButtonInput(ambrix::INPUT_START, 1) || ambrix::isButtonInput(ambrix::INPUT_CROSS, 1);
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
