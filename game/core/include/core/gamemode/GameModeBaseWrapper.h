// A game mode with the seven executor-like operations of an event-command executor on its own
// side, at their defaults. A plain wrapper keeps the game-mode defaults of the six event
// operations, so it takes no event command whatever it overrides here; the event-driven modes
// derive from EventExecGameModeBase, which routes those operations through an executor.
#pragma once

#include "core/gamemode/GameModeBase.h"
#include "event/EventCmdArgList.h"

class GameModeBaseWrapper : public GameModeBase {
public:
    GameModeBaseWrapper(GameModeManager* manager, int32_t type) : GameModeBase(manager, type) {}
    ~GameModeBaseWrapper() override = default;

    // The mode runs this command.
    virtual bool isMyCommand(const EventCmdArgList&) { return false; }
    // The command is a wait on this mode.
    virtual bool isMyWaitCommand(const EventCmdArgList&) { return false; }
    // The mode answers this query.
    virtual bool isMyQueryCommand(const EventCmdArgList&) { return false; }
    // Handled at once, without queueing (only reached through the executor's pushCommand).
    virtual bool execImmediate(const EventCmdArgList&) { return false; }
    // Starts the command; false refuses it.
    virtual bool execCommand(const EventCmdArgList&) { return false; }
    // True once the command is finished.
    virtual bool updateCommand(float, const EventCmdArgList&) { return true; }
    virtual bool execQuery(const EventCmdArgList&, EventQueryResult&) { return false; }
};
