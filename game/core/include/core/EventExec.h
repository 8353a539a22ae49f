// The base of event-command executors: an object that recognises its own command words, runs them
// (at once, or queued and updated frame by frame until they report done), answers the waits and
// queries it owns. The event system's executors and the game modes that take event commands
// derive from it.
#pragma once

#include <cstddef>
#include <deque>

#include "core/EventCmdArgList.h"

class EventExec {
public:
    EventExec() = default;
    virtual ~EventExec() = default;
    EventExec(const EventExec&) = delete;
    EventExec& operator=(const EventExec&) = delete;

    virtual bool isMyCommand(const EventCmdArgList& cmd) { return false; }
    virtual bool isMyWaitCommand(const EventCmdArgList& cmd) { return false; }
    virtual bool isMyQueryCommand(const EventCmdArgList& cmd) { return false; }
    // Runs a command that needs no queue; true when it did.
    virtual bool execImmediate(const EventCmdArgList& cmd) { return false; }
    // Starts a queued command when it reaches the front.
    virtual bool execCommand(const EventCmdArgList& cmd) { return true; }
    // Steps the front command; true once it has finished.
    virtual bool updateCommand(float dt, const EventCmdArgList& cmd) { return true; }
    virtual bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) { return false; }
    // The wait test of this executor's wait commands: true once the queue is empty.
    virtual bool isWaitDone(const EventCmdArgList& cmd) { return m_queue.empty(); }

    // Queues a command that isMyCommand accepts; false (nothing queued) otherwise.
    bool acceptCommand(const EventCmdArgList& cmd);
    // Runs a command of this executor at once when it can, else queues it; in immediate mode the
    // queue is then processed. False for a command that is not this executor's.
    bool pushCommand(float dt, const EventCmdArgList& cmd);
    // Starts the front command (once) and updates it; it leaves the queue when it reports done.
    void processQueue(float dt);
    // True when cmd is this executor's wait command; done then holds the wait test.
    bool checkWait(const EventCmdArgList& cmd, bool& done);
    // True when cmd is this executor's query command; result then holds the answer.
    bool queryCommand(const EventCmdArgList& cmd, EventQueryResult& result);
    bool canAccept(const EventCmdArgList& cmd) { return isMyCommand(cmd); }

    void setImmediateMode(bool flag) { m_immediate = flag; }
    size_t getQueuedCount() const { return m_queue.size(); }

private:
    struct Queued {
        EventCmdArgList cmd;
        bool started = false;
    };
    std::deque<Queued> m_queue;
    bool m_immediate = false;
};
