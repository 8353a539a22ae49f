// The game's post-effect manager: the framework manager with the game's share of the event
// commands and the restart a game mode asks for. The game's own effects (glow, depth of field,
// anti-aliasing) join it with the camera and effect subsystem; until then it runs the framework
// lists and the base pass and answers no command.
#pragma once

#include <cstdint>

#include "ambrix/render/AXPostEffectManager.h"
#include "event/EventCmdArgList.h"

class PostEffectManager : public ambrix::AXPostEffectManager {
public:
    PostEffectManager() = default;
    ~PostEffectManager() override = default;

    // Closes and reopens the scene when enabled and not open.
    virtual void restart(int32_t flag) {}
    virtual bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) { return false; }
    // True: the manager answered (done holds the answer).
    virtual bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) { return false; }
    virtual bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) { return false; }
};
