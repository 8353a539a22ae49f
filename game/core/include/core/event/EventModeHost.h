// The game modes as the event manager and its events reach them: what the manager tells them as
// events come and go, the commands and waits an event hands them, the requests it queues and the
// modes it finds, opens and closes. The game-mode manager that owns the event manager implements
// it and hands it in, so the events never reach that manager itself.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeRequests.h"
#include "event/EventCmdArgList.h"

class IGameMode;
struct EventQueryResult;

class EventModeHost {
public:
    // ---- what the event manager tells ----
    virtual void notifyEventStart() = 0;
    virtual void notifyEventEnd() = 0;
    virtual void notifyEventAdded(int32_t count) = 0;
    virtual void notifyEventRemoved(int32_t count) = 0;

    // ---- the commands of an event ----
    // True when a mode took the command.
    virtual bool offerEventCommand(const EventCmdArgList& cmd) = 0;
    // claimed, when given, tells whether anyone claimed the wait.
    virtual bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool* claimed) = 0;
    virtual bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) = 0;

    // ---- the modes ----
    // A request queued on a layer (GameModeRequestKind), run by the next processRequests.
    virtual void request(int32_t layer, int32_t kind, const GAMEMODE_CREATE_DATA& data) = 0;
    virtual bool processRequests() = 0;
    // A layer of kGameModeAllLayers or more looks through every layer.
    virtual IGameMode* findMode(int32_t type, int32_t layer) const = 0;
    virtual IGameMode* findModeAnyLayer(int32_t type, int32_t layer) const = 0;
    virtual bool isDebugModeOpen(int32_t layer) const = 0;
    // Attaches a made mode to a layer at once; destroys one of a layer's top group.
    virtual void attachMode(int32_t layer, IGameMode* mode) = 0;
    virtual void destroyMode(int32_t layer, IGameMode* mode) = 0;

protected:
    ~EventModeHost() = default;
};
