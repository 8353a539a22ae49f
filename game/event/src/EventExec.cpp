// The queue rules of event-command executors.
#include "event/EventExec.h"

#include "ambrix/core/Framework.h"

namespace {

// With no framework instance, nothing counts as quitting.
bool frameworkQuitting() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

EventExec::QuitCheck g_quitCheck = &frameworkQuitting;

} // namespace

void EventExec::setQuitCheck(QuitCheck check) {
    // Null restores the default, so isQuitRequested can call the pointer untested. The check is
    // shared by all executors.
    g_quitCheck = check != nullptr ? check : &frameworkQuitting;
}

bool EventExec::isQuitRequested() {
    return g_quitCheck();
}

EventCommandQueue* EventExec::getQueue() {
    // An attached executor's queue takes the place of this one's, following the chain when that
    // executor has one attached too.
    return m_attached != nullptr ? m_attached->getQueue() : &m_queue;
}

bool EventExec::acceptCommand(const EventCmdArgList& cmd) {
    const bool mine = isMyCommand(cmd);
    if (mine)
        getQueue()->push(cmd);
    return mine;
}

bool EventExec::pushCommand(float dt, const EventCmdArgList& cmd) {
    // Commands handled here never enter the queue, so they take effect ahead of those already
    // waiting.
    if (execImmediate(cmd))
        return true;
    const bool accepted = acceptCommand(cmd);
    // An idle queue starts the command within this same call; otherwise it waits for a later
    // processQueue.
    if (accepted && getQueue()->getState() == EventCommandQueue::kIdle)
        processQueue(dt);
    return accepted;
}

void EventExec::processQueue(float dt) {
    EventCmdArgList cmd;
    for (;;) {
        EventCommandQueue* queue = getQueue();
        if (!queue->pop(cmd))
            return;
        // Stays true unless runCommand clears it, so a command that nobody handles leaves the
        // queue idle instead of busy.
        bool done = true;
        runCommand(dt, cmd, done);
        // A command may have reset or refilled the queue meanwhile; the front is looked up again.
        queue = getQueue();
        queue->setState(done ? EventCommandQueue::kIdle : EventCommandQueue::kBusy, this);
        if (!queue->advance())
            return;
    }
}

bool EventExec::runCommand(float dt, const EventCmdArgList& cmd, bool& done) {
    // Leaves done as it came, so processQueue counts the command as finished without executing it.
    if (isQuitRequested())
        return true;
    if (m_attached != nullptr && m_attached->runCommand(dt, cmd, done))
        return true;
    bool started = false;
    // A busy queue means the command has already started, so execCommand is skipped and only
    // updateCommand runs again.
    if (getQueue()->getState() != EventCommandQueue::kBusy) {
        started = execCommand(cmd);
        if (!started)
            return false;
    }
    if (updateCommand(dt, cmd))
        return started;
    done = false;
    return true;
}

// The result tells whether the wait belongs to this executor, not whether it is over. A pending
// wait leaves done untouched, so the caller must set it beforehand.
bool EventExec::checkWait(const EventCmdArgList& cmd, bool& done) {
    if (!isMyWaitCommand(cmd))
        return false;
    if (isWaitDone(cmd))
        done = true;
    return true;
}

bool EventExec::queryCommand(const EventCmdArgList& cmd, EventQueryResult& result) {
    if (!isMyQueryCommand(cmd))
        return false;
    return execQuery(cmd, result);
}
