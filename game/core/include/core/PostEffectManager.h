// The game's post-effect manager: the framework manager with the game's share of the event
// commands, the restart a game mode asks for, its enable and light-scene switches and its glow
// settings. The game's own effects (glow, depth of field, anti-aliasing) join it with the camera
// and effect subsystem; until then it runs the framework lists and the base pass and answers no
// command.
#pragma once

#include <cstdint>

#include "ambrix/render/AXPostEffectManager.h"
#include "core/PostEffectGlow.h"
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
    // A screen cross-fade of the given seconds on the second list (cameras cut behind it). The
    // cross-fade effect arrives with the game's post effects; until then only the request is
    // counted.
    virtual void startCrossFade(float seconds) { ++m_crossFadeRequests; }
    int32_t getCrossFadeRequests() const { return m_crossFadeRequests; }

    // The enable switch, and the light-scene switch (on while a light-scene texture is attached).
    void setEnableSwitch(bool on) { m_enableSwitch = on; }
    bool getEnableSwitch() const { return m_enableSwitch; }
    void setLightSceneSwitch(bool on) { m_lightSceneSwitch = on; }
    bool getLightSceneSwitch() const { return m_lightSceneSwitch; }
    PostEffectGlow& getGlow() { return m_glow; }
    const PostEffectGlow& getGlow() const { return m_glow; }

protected:
    bool m_enableSwitch = false;
    bool m_lightSceneSwitch = false;
    int32_t m_crossFadeRequests = 0;
    PostEffectGlow m_glow;
};
