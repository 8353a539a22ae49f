// The game's post-effect manager as the game-mode manager drives it: scene begin and end around
// the render pass, per-frame update, and its share of the event commands. The camera and effect
// subsystem gives it its effects; until then it is disabled and answers no command.
#pragma once

#include <cstdint>

#include "core/PostEffectGlow.h"
#include "event/EventCmdArgList.h"

class PostEffectManager {
public:
    PostEffectManager() = default;
    virtual ~PostEffectManager() = default;
    PostEffectManager(const PostEffectManager&) = delete;
    PostEffectManager& operator=(const PostEffectManager&) = delete;

    // Creates the glow, depth-of-field and anti-aliasing effects.
    virtual void initialize() {}
    virtual bool isEnabled() const { return m_enabled; }
    virtual void update(float dt) {}
    virtual void beginScene(uint32_t clearColor) {}
    // True when an effect entry is active (the scene then ends through endSceneWithEffect).
    virtual bool hasActiveEffect() const { return false; }
    virtual void endSceneWithEffect() {}
    virtual void endScene() {}
    virtual void applyEffects(int32_t pass) {}
    virtual void present() {}
    virtual void setSceneOpen(bool open) { m_sceneOpen = open; }
    // Closes and reopens the scene when enabled and not open.
    virtual void restart(int32_t flag) {}
    virtual bool acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) { return false; }
    // True: the manager answered (done holds the answer).
    virtual bool isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) { return false; }
    virtual bool queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) { return false; }

    bool isSceneOpen() const { return m_sceneOpen; }

    // The enable switch, and the light-scene switch (on while a light-scene texture is attached).
    void setEnableSwitch(bool on) { m_enableSwitch = on; }
    bool getEnableSwitch() const { return m_enableSwitch; }
    void setLightSceneSwitch(bool on) { m_lightSceneSwitch = on; }
    bool getLightSceneSwitch() const { return m_lightSceneSwitch; }
    PostEffectGlow& getGlow() { return m_glow; }
    const PostEffectGlow& getGlow() const { return m_glow; }

protected:
    bool m_enabled = false;
    bool m_sceneOpen = false;
    bool m_enableSwitch = false;
    bool m_lightSceneSwitch = false;
    PostEffectGlow m_glow;
};
