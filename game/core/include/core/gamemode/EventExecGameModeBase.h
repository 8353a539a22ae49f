// An event-driven game mode: it runs event commands the way an executor does, through an executor
// embedded in it. The six event operations of the mode go to the executor's queue, waits and
// queries; the executor's decisions come back to the mode's seven operations. The mode holds no
// queue logic of its own: commands are queued when offered (never started at once) and run in
// the mode's updateEventCommands, one after the other in the order taken.
#pragma once

#include "core/gamemode/GameModeBaseWrapper.h"
#include "event/EventExec.h"

class EventExecGameModeBase : public GameModeBaseWrapper {
public:
    class EventExecWrapper final : public EventExec {
    public:
        bool isMyCommand(const EventCmdArgList& cmd) override { return m_owner->isMyCommand(cmd); }
        bool isMyWaitCommand(const EventCmdArgList& cmd) override { return m_owner->isMyWaitCommand(cmd); }
        bool isMyQueryCommand(const EventCmdArgList& cmd) override { return m_owner->isMyQueryCommand(cmd); }
        bool execImmediate(const EventCmdArgList& cmd) override { return m_owner->execImmediate(cmd); }
        bool execCommand(const EventCmdArgList& cmd) override { return m_owner->execCommand(cmd); }
        bool updateCommand(float dt, const EventCmdArgList& cmd) override {
            return m_owner->updateCommand(dt, cmd);
        }
        bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override {
            return m_owner->execQuery(cmd, result);
        }
        void setOwner(EventExecGameModeBase* owner) { m_owner = owner; }

    private:
        EventExecGameModeBase* m_owner = nullptr;
    };

    EventExecGameModeBase(GameModeManager* manager, int32_t type) : GameModeBaseWrapper(manager, type) {
        m_exec.setOwner(this);
    }

    bool acceptEventCommand(const EventCmdArgList& cmd) override { return m_exec.acceptCommand(cmd); }
    // The frame time is not used: the command is queued, not started.
    bool acceptEventCommandTimed(float, const EventCmdArgList& cmd) override {
        return m_exec.acceptCommand(cmd);
    }
    bool canAcceptEventCommand(const EventCmdArgList& cmd) override { return m_exec.canAccept(cmd); }
    void updateEventCommands(float dt) override { m_exec.processQueue(dt); }
    bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) override {
        return m_exec.checkWait(cmd, done);
    }
    bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) override {
        return m_exec.queryCommand(cmd, result);
    }

    EventExecWrapper& getExecutor() { return m_exec; }
    size_t getQueuedCount() { return m_exec.getQueue()->size(); }

private:
    EventExecWrapper m_exec;
};
