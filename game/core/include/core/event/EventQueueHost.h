// What a running event asks of the event queue that runs it: the modes it tells and asks, the
// game-mode manager it hands its save job, a numbered event part started in front of it, an
// event mode opened at once, and whether the player may skip. The event manager implements it
// and hands itself to the events it makes, so an event never reaches the manager itself.
#pragma once

#include <cstdint>

class EventModeHost;
class GameModeManager;

class EventQueueHost {
public:
    // The game-mode manager the queue belongs to; null when none.
    virtual GameModeManager* getModeManager() const = 0;
    // The modes as the events tell and ask them; null when none.
    virtual EventModeHost* getModeHost() const = 0;
    // The named event part "parts/<name>.ebd", in front of the running event.
    virtual bool startEventByNumber(int32_t part) = 0;
    // Finds or builds a mode of the type on layer 2 at once.
    virtual void openEventGameMode(int32_t type) = 0;
    virtual void setSkipAllowed(int32_t value) = 0;

protected:
    ~EventQueueHost() = default;
};
