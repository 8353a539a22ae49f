// The command queue of event-command executors.
#include "core/EventExec.h"

// Queues the commands an executor recognises and works them off one at a time from the front. A
// false result from the accept, push, wait and query calls means the command is not this
// executor's. Derived classes supply the tests and the actual work.
bool EventExec::acceptCommand(const EventCmdArgList& cmd) {
    if (!isMyCommand(cmd))
        return false;
    m_queue.push_back(Queued{cmd, false});
    return true;
}

bool EventExec::pushCommand(float dt, const EventCmdArgList& cmd) {
    if (!isMyCommand(cmd))
        return false;
    // Commands handled here bypass the queue, even when others are waiting.
    if (execImmediate(cmd))
        return true;
    m_queue.push_back(Queued{cmd, false});
    if (m_immediate)
        processQueue(dt);
    return true;
}

void EventExec::processQueue(float dt) {
    if (m_queue.empty())
        return;
    // The front is copied: a command's own operations may queue further commands.
    Queued& front = m_queue.front();
    // execCommand runs once per command; updateCommand then runs on each call until it reports
    // completion.
    if (!front.started) {
        front.started = true;
        execCommand(front.cmd);
    }
    const EventCmdArgList cmd = m_queue.front().cmd;
    // The queue is tested again because updateCommand may have emptied it.
    if (updateCommand(dt, cmd) && !m_queue.empty())
        m_queue.pop_front();
}

bool EventExec::checkWait(const EventCmdArgList& cmd, bool& done) {
    if (!isMyWaitCommand(cmd))
        return false;
    done = isWaitDone(cmd);
    return true;
}

bool EventExec::queryCommand(const EventCmdArgList& cmd, EventQueryResult& result) {
    if (!isMyQueryCommand(cmd))
        return false;
    return execQuery(cmd, result);
}
