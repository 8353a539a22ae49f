// Request operations and manager accessors of the game-mode base.
#include "core/gamemode/GameModeBase.h"

#include "core/gamemode/FrameDevice.h"
#include "core/gamemode/GameModeManager.h"
#include "camera/effect/PostEffectManager.h"
#include "vxgl/dx11/GraphicsDevice.h"

EventManager* GameModeBase::getEventManager() const {
    return m_manager != nullptr ? m_manager->getEventManager() : nullptr;
}

PostEffectManager* GameModeBase::getPostEffectManager() const {
    return m_manager != nullptr ? m_manager->getPostEffectManager() : nullptr;
}

TimeScaleController* GameModeBase::getTimeScaleController() const {
    return m_manager != nullptr ? m_manager->getTimeScaleController() : nullptr;
}

void GameModeBase::pushMode(int32_t layer, const GAMEMODE_CREATE_DATA& data) {
    if (m_manager != nullptr)
        m_manager->requestPush(layer, data);
}

void GameModeBase::popMode(int32_t layer) {
    if (m_manager != nullptr)
        m_manager->requestPop(layer);
}

void GameModeBase::changeMode(int32_t layer, const GAMEMODE_CREATE_DATA& data) {
    if (m_manager != nullptr)
        m_manager->requestChange(layer, data);
}

void GameModeBase::clearLayer(int32_t layer) {
    if (m_manager != nullptr)
        m_manager->requestClear(layer);
}

void GameModeBase::addMode(int32_t layer, const GAMEMODE_CREATE_DATA& data) {
    if (m_manager != nullptr)
        m_manager->requestAdd(layer, data);
}

void GameModeBase::removeModeOfType(int32_t layer, const GAMEMODE_CREATE_DATA& data) {
    if (m_manager != nullptr)
        m_manager->requestRemoveType(layer, data);
}

void GameModeBase::flushRequests() {
    if (m_manager != nullptr)
        m_manager->processRequests();
}

vxgl::CDX11GraphicsDevice* GameModeBase::getRenderDevice() const {
    // A mode drawn on its own, outside any manager's pass, draws with the frame's device (the
    // engine's outside a frame).
    vxgl::CDX11GraphicsDevice* device = m_manager != nullptr ? m_manager->getRenderDevice() : nullptr;
    return device != nullptr ? device : getDrawingDevice();
}

void GameModeBase::resetPostEffects() {
    PostEffectManager* postEffects = getPostEffectManager();
    vxgl::CDX11GraphicsDevice* device = getRenderDevice();
    if (postEffects != nullptr && device != nullptr)
        postEffects->finishScenePass(*device, false);
}
