// A game mode that is at the same time an event-command executor: the manager's event-command
// entries of the mode go to the executor's queue, waits and queries.
#pragma once

#include "core/EventExec.h"
#include "core/GameModeBase.h"

class EventExecGameModeBase : public GameModeBase, public EventExec {
public:
    EventExecGameModeBase(GameModeManager* manager, int32_t type) : GameModeBase(manager, type) {}

    bool acceptEventCommand(const EventCmdArgList& cmd) override { return acceptCommand(cmd); }
    bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) override {
        return pushCommand(dt, cmd);
    }
    bool canAcceptEventCommand(const EventCmdArgList& cmd) override { return canAccept(cmd); }
    void updateEventCommands(float dt) override { processQueue(dt); }
    bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) override {
        return checkWait(cmd, done);
    }
    bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) override {
        return queryCommand(cmd, result);
    }
};
