// The speech balloon's message list and state word.
#include "event/Balloon.h"

#include <algorithm>

#include "ambrix/input/Input.h"
#include "data/TextTable.h"

void Balloon::reset(bool locked) {
    m_messages.clear();
    m_first = m_last = m_current = -1;
    m_state = STATE_IDLE;
    m_advanceMode = 1;
    m_locked = locked;
    m_closeTimer = 0.0f;
}

void Balloon::resolveText(BalloonMessageRecord& record) {
    if (record.textId >= 0 && record.textId < BalloonMessageRecord::kInlineTextMark)
        record.text = TextTable::getText(record.textId);
}

void Balloon::addMessage(const BalloonMessageRecord& record, bool clear) {
    if (clear)
        m_messages.clear();
    m_messages.push_back(record);
    resolveText(m_messages.back());
}

void Balloon::setMessages(const std::vector<BalloonMessageRecord>& list) {
    m_messages = list;
    for (BalloonMessageRecord& record : m_messages)
        resolveText(record);
}

void Balloon::setMessageRange(int32_t first, int32_t last) {
    if (m_messages.empty()) {
        m_first = m_last = m_current = -1;
        return;
    }
    const int32_t top = int32_t(m_messages.size()) - 1;
    m_first = std::clamp(first, 0, top);
    m_last = std::clamp(last, m_first, top);
}

void Balloon::showMessage(int32_t index, bool) {
    if (m_first < 0)
        return;
    m_current = std::clamp(index, m_first, m_last);
    m_state = STATE_TYPING;
}

void Balloon::setState(int32_t state) {
    m_state = state;
    if (state == STATE_CLOSING)
        m_closeTimer = kCloseSeconds;
}

bool Balloon::checkAdvance() {
    if (m_state != STATE_WAITING || m_advanceMode == 0 || !ambrix::isButtonInput(ambrix::INPUT_CIRCLE, 1))
        return false;
    if (m_current < m_last) {
        ++m_current;
        m_state = STATE_TYPING;
    } else {
        setState(STATE_CLOSING);
    }
    return true;
}

void Balloon::update(float dt) {
    switch (m_state) {
    case STATE_TYPING:
        m_state = STATE_WAITING;
        break;
    case STATE_CLOSING:
        m_closeTimer -= dt;
        if (m_closeTimer <= 0.0f) {
            m_state = STATE_IDLE;
            m_current = -1;
        }
        break;
    default:
        break;
    }
}

bool Balloon::draw() {
    if (m_locked || m_state == STATE_IDLE)
        return false;
    ++m_drawCount;
    return true;
}

const std::string& Balloon::getShownText() const {
    static const std::string kNone;
    return m_current >= 0 && m_current < int32_t(m_messages.size()) ? m_messages[size_t(m_current)].text : kNone;
}
