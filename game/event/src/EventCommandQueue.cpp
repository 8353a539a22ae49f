// The executors' command queue.
#include "event/EventCommandQueue.h"

namespace {

// Frame times summed in floats leave a residue of a few tenths of a microsecond: without this
// slack a 1.5 s wait at 60 frames a second would last 91 frames instead of 90.
constexpr float kWaitTolerance = 1.0e-4f;

} // namespace

void EventCommandQueue::setState(int32_t state, EventExec* exec) {
    if (state == kBusy) {
        m_owner = exec;
        m_state = kBusy;
        return;
    }
    if (state == kIdle && m_owner != nullptr && m_owner != exec)
        return;
    m_state = state;
}

void EventCommandQueue::reset() {
    m_commands.clear();
    m_waitArmed = true;
    m_state = kIdle;
    m_waitTimer = kWaitStopped;
}

bool EventCommandQueue::pop(EventCmdArgList& out) const {
    out.clear();
    if (m_commands.empty())
        return false;
    out = m_commands.front();
    return true;
}

void EventCommandQueue::dropFront() {
    if (!m_commands.empty())
        m_commands.pop_front();
    m_waitArmed = true;
}

bool EventCommandQueue::advance() {
    if (m_state != kIdle)
        return false;
    dropFront();
    return true;
}

bool EventCommandQueue::startWait(float seconds) {
    if (!m_waitArmed)
        return false;
    m_waitTimer = seconds;
    m_waitArmed = false;
    return true;
}

bool EventCommandQueue::updateWait(float dt) {
    m_waitTimer -= dt;
    if (m_waitTimer <= kWaitTolerance) {
        m_waitTimer = kWaitStopped;
        return true;
    }
    return false;
}
