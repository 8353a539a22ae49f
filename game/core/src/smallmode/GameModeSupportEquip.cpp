// The support equipment mode.
#include "core/smallmode/GameModeSupportEquip.h"

#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/smallmode/SupportEquipMain.h"
#include "ui/widgets/ButtonHelp.h"

GameModeSupportEquip::GameModeSupportEquip(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_SUPPORT_EQUIP), m_pManager(manager) {
    m_pMain = SupportEquipMain::create();
    if (m_pManager != nullptr)
        m_pManager->setAnimateDuringEvent(true);
    if (ButtonHelp* bar = ButtonHelp::getInstance(); bar != nullptr && bar->isEventStyle())
        bar->setEventStyle(false);
}

GameModeSupportEquip::~GameModeSupportEquip() {
    if (m_pManager != nullptr)
        m_pManager->setAnimateDuringEvent(false);
    // The bar leaves in its event style, also when it was in its normal style before the screen.
    if (ButtonHelp* bar = ButtonHelp::getInstance(); bar != nullptr && !bar->isEventStyle())
        bar->setEventStyle(true);
    destroyGameObject(m_pMain);
}

bool GameModeSupportEquip::animate(float dt) {
    if (m_pMain != nullptr)
        m_pMain->animate(dt);
    return true;
}

bool GameModeSupportEquip::update(float dt) {
    if (m_pMain == nullptr)
        return true;
    m_pMain->update(dt);
    // Asked once: on layer 0 the pop removes this mode in the same frame; on another layer a
    // request repeated every update would keep the manager re-running its update rounds for ever.
    if (m_pMain->isFinished() && !m_popRequested) {
        popMode(0);
        m_popRequested = true;
    }
    return true;
}

bool GameModeSupportEquip::render() {
    resetPostEffects();
    if (m_pMain != nullptr)
        m_pMain->render();
    return true;
}
