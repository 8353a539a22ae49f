// Game-mode sequences.
#include "core/app/SequenceGameMode.h"

#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/gamemode/GameModeType.h"

// Runs game modes as a sequence by forwarding the frame, the drawing and the look-ups to one
// GameModeManager that it owns. A mode change goes to layer 0, and the sequence asks to be popped
// once that layer is empty. Creating the manager can fail, so the forwarding methods check for
// null first.
SequenceGameMode::SequenceGameMode() : m_pModeManager(createGameObject<GameModeManager>()) {}

SequenceGameMode::SequenceGameMode(int32_t modeType) : SequenceGameMode() {
    changeMode(GAMEMODE_CREATE_DATA(modeType));
}

SequenceGameMode::~SequenceGameMode() { destroyGameObject(m_pModeManager); }

void SequenceGameMode::changeMode(const GAMEMODE_CREATE_DATA& data) {
    if (m_pModeManager == nullptr)
        return;
    m_pModeManager->requestChange(0, data);
    // Processed at once, so the change is handled before animate() next tests layer 0.
    m_pModeManager->processRequests();
}

bool SequenceGameMode::animate(float dt) {
    if (m_pModeManager == nullptr)
        return false;
    m_pModeManager->animate(dt);
    m_pModeManager->update(dt);
    // The pop is only stored here; a later task update pass applies it.
    if (m_pModeManager->isLayerEmpty(0))
        setNext(REQUEST_POP, nullptr);
    return false;
}

bool SequenceGameMode::render() {
    if (m_pModeManager != nullptr)
        m_pModeManager->render();
    return false;
}

EventManager* SequenceGameMode::getEventManager() const {
    return m_pModeManager != nullptr ? m_pModeManager->getEventManager() : nullptr;
}

PostEffectManager* SequenceGameMode::getPostEffectManager() const {
    return m_pModeManager != nullptr ? m_pModeManager->getPostEffectManager() : nullptr;
}

SequenceTitle::SequenceTitle() { changeMode(GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_TITLE)); }
