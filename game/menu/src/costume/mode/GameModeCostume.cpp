// The costume mode.
#include "menu/costume/mode/GameModeCostume.h"

#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameObjectHeap.h"
#include "data/screens/CostumeChangeController.h"
#include "menu/costume/mode/CostumeScreenServices.h"

// Runs the costume screen as a game mode by handing start, animation, update and drawing to one
// controller object. When the controller reports that it is finished, the mode asks once to be
// popped.
GameModeCostume::GameModeCostume(GameModeManager* manager, int32_t /*flag*/)
    : GameModeBase(manager, GAME_MODE_TYPE_COSTUME) {
    // Passed as void pointer to exactly this class; the receiver must cast back to the same type.
    m_core = createGameObject<CostumeChangeController>(static_cast<void*>(this));
}

GameModeCostume::~GameModeCostume() {
    // The controller is ended before it is destroyed.
    if (m_core != nullptr)
        m_core->end();
    destroyGameObject(m_core);
}

IGameMode* GameModeCostume::create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<GameModeCostume>(&manager, getCostumeVariant(data));
}

void GameModeCostume::start() {
    if (m_core != nullptr)
        m_core->start();
}

bool GameModeCostume::animate(float dt) {
    if (m_core != nullptr)
        m_core->animate(dt);
    return true;
}

bool GameModeCostume::update(float dt) {
    if (m_core == nullptr)
        return true;
    m_core->update(dt);
    // Asked once: the pop of layer 0 removes the mode before its next update.
    if (m_core->isFinished() && !m_popRequested) {
        popMode(0);
        m_popRequested = true;
    }
    return true;
}

bool GameModeCostume::render() {
    if (m_core == nullptr)
        return true;
    m_core->drawBefore();
    // Falls between the two drawing halves, so drawAfter draws once the post effects are reset.
    resetPostEffects();
    m_core->drawAfter();
    return true;
}

// Registers or removes the creator and the screen services together.
void installCostumeMode(bool install) {
    registerGameModeCreator(GAME_MODE_TYPE_COSTUME, install ? &GameModeCostume::create : nullptr);
    installCostumeScreenServices(install);
}
