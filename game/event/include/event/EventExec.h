// The base of every event-command executor: the running event, balloons, portraits, pictures, the
// contrast overlay, cameras, characters and the executors inside event-driven game modes. They
// differ only in which commands they claim and what the commands do; how a command is offered,
// queued, started, advanced to its end, waited on and queried is fixed here.
#pragma once

#include "event/EventCmdArgList.h"
#include "event/EventCommandQueue.h"
#include "event/EventQueryResult.h"

class EventExec {
public:
    EventExec() = default;
    virtual ~EventExec() = default;
    EventExec(const EventExec&) = delete;
    EventExec& operator=(const EventExec&) = delete;

    virtual bool canAccept(const EventCmdArgList& cmd) { return isMyCommand(cmd); }
    virtual void onEventStart() {}
    virtual void onEventEnd() {}
    // This executor runs the command.
    virtual bool isMyCommand(const EventCmdArgList&) { return false; }
    // The command is a wait on this executor.
    virtual bool isMyWaitCommand(const EventCmdArgList&) { return false; }
    // This executor answers the query.
    virtual bool isMyQueryCommand(const EventCmdArgList&) { return false; }
    // Handled at once, nothing queued.
    virtual bool execImmediate(const EventCmdArgList&) { return false; }
    // Starts a command; false refuses it (it is dropped).
    virtual bool execCommand(const EventCmdArgList&) { return false; }
    // True once the command has finished.
    virtual bool updateCommand(float, const EventCmdArgList&) { return true; }
    virtual bool execQuery(const EventCmdArgList&, EventQueryResult&) { return false; }
    // A wait on this executor is over once every command it took has finished.
    virtual bool isWaitDone(const EventCmdArgList&) { return getQueue()->isEmpty(); }

    // The attached executor's queue while one is attached, else the own one.
    EventCommandQueue* getQueue();
    void resetQueue() { getQueue()->reset(); }
    bool isBusy() { return getQueue()->getState() == EventCommandQueue::kBusy; }
    // Queues a command this executor claims; answers the claim.
    bool acceptCommand(const EventCmdArgList& cmd);
    // An immediate command is done at once; otherwise a claimed command is queued and, when the
    // queue was idle, started in this call. Answers the claim.
    bool pushCommand(float dt, const EventCmdArgList& cmd);
    // Runs queued commands back to back until one does not finish within the call.
    void processQueue(float dt);
    // One step of one command; done is cleared while it has not finished. While the program
    // quits nothing runs and the command is dropped.
    bool runCommand(float dt, const EventCmdArgList& cmd, bool& done);
    // When the wait is this executor's: done is set once it is over (never cleared); true.
    bool checkWait(const EventCmdArgList& cmd, bool& done);
    bool queryCommand(const EventCmdArgList& cmd, EventQueryResult& result);

    // An attached executor lends its queue and is given each command first (not owned).
    void setAttached(EventExec* exec) { m_attached = exec; }
    EventExec* getAttached() const { return m_attached; }
    EventCommandQueue& getOwnQueue() { return m_queue; }

    // The program's quit request as the executors see it; installed by the application (the
    // framework's flag), none: never quitting.
    using QuitCheck = bool (*)();
    static void setQuitCheck(QuitCheck check);
    static bool isQuitRequested();

private:
    EventCommandQueue m_queue;
    EventExec* m_attached = nullptr;
};
