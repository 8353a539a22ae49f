// The system message balloon of the save screens.
#include "core/savescreen/SaveMessageBalloon.h"

#include "ambrix/core/GraphicsSettings.h"
#include "core/dialog/SystemMessage.h"

SaveMessageBalloon::SaveMessageBalloon() : m_balloon(std::make_unique<Balloon>()), m_portraits(std::make_unique<BucManager>()) {}

SaveMessageBalloon::~SaveMessageBalloon() = default;

void SaveMessageBalloon::showSystemMessage(int32_t n) {
    BalloonMessageRecord record;
    SystemMessage::getInstance()->makeBalloonMessage(&record, n);
    showRecord(record);
}

void SaveMessageBalloon::showRecord(const BalloonMessageRecord& record) {
    m_balloon->setVoiceBase(0);
    m_balloon->addMessage(record, true);
    m_balloon->setMessageRange(0, 0);
    m_balloon->showMessage(0, true);
    m_messageShown = true;
    m_state = 0;
}

void SaveMessageBalloon::setPlace(std::optional<float> x, float y) {
    BalloonFrame* frame = m_balloon->getFrame();
    if (frame == nullptr)
        return;
    Vector3 at = frame->getPosition();
    at.x() = x.has_value() ? *x : (float(ambrix::getScreenWidth()) - frame->getSize().getX()) / 2.0f;
    at.y() = y;
    frame->setPosition(at);
}

bool SaveMessageBalloon::step(float dt) {
    m_balloon->update(dt);
    m_portraits->processQueue(dt);
    m_portraits->update(dt);
    Buc* portrait = m_portraits->getPortrait(m_portraitIndex);
    switch (m_state) {
    case 0: {
        // The message ends as its balloon closes. An idle balloon counts only once a message has
        // been shown: then its close finished between two updates (waiting on would hang the
        // screen); before any message it is not a message that closed.
        const int32_t balloonState = m_balloon->getState();
        if (balloonState != Balloon::STATE_CLOSING && !(m_messageShown && balloonState == Balloon::STATE_IDLE))
            return false;
        m_state = m_noPortraitWait ? 3 : 1;
        return m_noPortraitWait;
    }
    case 1:
        if (portrait != nullptr)
            portrait->fadeTo(kPortraitFadeSeconds);
        m_state = 2;
        return false;
    case 2:
        if (portrait == nullptr || !portrait->isBusy())
            m_state = 3;
        return false;
    default:
        return true;
    }
}

bool SaveMessageBalloon::checkAdvance() {
    m_balloon->checkAdvance();
    return true;
}

void SaveMessageBalloon::draw() { m_balloon->draw(); }
