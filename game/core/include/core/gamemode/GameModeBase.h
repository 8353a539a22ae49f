// The base of every game mode: the link to the manager that created it and the request
// operations through which a mode asks for other modes. Requests only queue; they take effect
// when the manager next processes its queues.
#pragma once

#include <cstdint>

#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/IGameMode.h"

class EventManager;
class GameModeManager;
class PostEffectManager;
class TimeScaleController;
namespace vxgl {
class CDX11GraphicsDevice;
}

class GameModeBase : public IGameMode {
public:
    explicit GameModeBase(GameModeManager* manager) : m_manager(manager) {}
    GameModeBase(GameModeManager* manager, int32_t type) : IGameMode(type), m_manager(manager) {}
    ~GameModeBase() override = default;

    GameModeManager* getManager() const { return m_manager; }
    EventManager* getEventManager() const;
    PostEffectManager* getPostEffectManager() const;
    TimeScaleController* getTimeScaleController() const;
    // The graphics device context the manager's render pass draws with: what the mode's render
    // draws with (outside a pass, the engine's device).
    vxgl::CDX11GraphicsDevice* getRenderDevice() const;

    void pushMode(int32_t layer, const GAMEMODE_CREATE_DATA& data);
    void popMode(int32_t layer);
    void changeMode(int32_t layer, const GAMEMODE_CREATE_DATA& data);
    void clearLayer(int32_t layer);
    void addMode(int32_t layer, const GAMEMODE_CREATE_DATA& data);
    void removeModeOfType(int32_t layer, const GAMEMODE_CREATE_DATA& data);
    // Executes the queued requests now, so the requested modes exist when this returns.
    void flushRequests();
    void resetPostEffects();

private:
    GameModeManager* m_manager;
};
