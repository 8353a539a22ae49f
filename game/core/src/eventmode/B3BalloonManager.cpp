// The conversation balloon executor and its three-mode machine.
#include "core/eventmode/B3BalloonManager.h"

B3BalloonManager::B3BalloonManager(EventManager* eventManager)
    : m_speakerMotion(std::make_unique<BalloonSpeakerMotion>(eventManager)),
      m_balloon(std::make_unique<B3Balloon>(eventManager, this)),
      m_portraitFrame(std::make_unique<BucFrameGp>()) {
    // The portrait frame starts closed.
    m_portraitFrame->setRootVisible(true);
    m_portraitFrame->close(0.0f);
}

B3BalloonManager::~B3BalloonManager() {
    m_portraitFrame.reset();
    m_balloon.reset();
    m_speakerMotion.reset();
}

bool B3BalloonManager::isMyCommand(const EventCmdArgList& cmd) {
    const bool balloon = m_balloon->isMyCommand(cmd);
    const bool portrait = m_portraitFrame->isMyCommand(cmd);
    return balloon || portrait;
}

bool B3BalloonManager::isMyWaitCommand(const EventCmdArgList& cmd) {
    const bool balloon = m_balloon->isMyWaitCommand(cmd);
    const bool portrait = m_portraitFrame->isMyWaitCommand(cmd);
    return balloon || portrait;
}

bool B3BalloonManager::execImmediate(const EventCmdArgList& cmd) { return m_balloon->execImmediate(cmd); }

bool B3BalloonManager::execCommand(const EventCmdArgList& cmd) {
    const bool balloon = m_balloon->execCommand(cmd);
    const bool portrait = m_portraitFrame->execCommand(cmd);
    return balloon || portrait;
}

bool B3BalloonManager::updateCommand(float dt, const EventCmdArgList& cmd) {
    const bool balloon = m_balloon->updateCommand(dt, cmd);
    const bool portrait = m_portraitFrame->updateCommand(dt, cmd);
    return balloon && portrait;
}

bool B3BalloonManager::update(float dt) {
    if (m_balloon->getMessageCount() > 0 && m_balloon->getCurrentIndex() >= 0) {
        // One pass per frame: a change of mode takes effect on the next frame.
        m_lastUpdated = m_mode;
        switch (m_mode) {
        case MODE_SHOW:
            m_balloon->update(dt);
            m_mode = MODE_WAIT;
            break;
        case MODE_WAIT:
            m_balloon->checkAdvance();
            if (m_balloon->isAdvanceRequested())
                m_mode = MODE_ADVANCE;
            else if (m_balloon->takeRangeStarted())
                m_mode = MODE_SHOW;
            else
                m_balloon->update(dt);
            break;
        default:
            m_balloon->update(dt);
            m_mode = MODE_WAIT;
            break;
        }
    }
    m_balloon->getMouths().update();
    m_portraitFrame->update(dt);
    return true;
}

bool B3BalloonManager::render() {
    m_portraitFrame->render();
    // Between a new range and its first waiting update the balloon is not drawn.
    if (m_mode != MODE_SHOW && m_lastUpdated != MODE_SHOW && m_balloon->getMessageCount() > 0)
        m_balloon->render();
    return true;
}
