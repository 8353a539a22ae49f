// The costume change controller's services of the costume screen.
#include "menu/costume/mode/CostumeScreenServices.h"

#include "ambrix/core/Framework.h"
#include "ambrix/core/NowLoading.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/chara/CharaRegistry.h"
#include "menu/costume/menu/CostumeChangeMenu.h"
#include "menu/costume/mode/CostumeFieldRebuild.h"
#include "menu/costume/mode/GameModeCostume.h"
#include "menu/costume/tables/CostumeData.h"

// Connects the costume change controller to the costume menu, the stored costume data and the
// field's characters. Most calls pass straight through to those parts; clearing and rebuilding the
// field need several steps in a fixed order. The void pointer here must have been made from a
// GameModeCostume pointer, because the cast back checks nothing.
CostumeCtrlMenu* CostumeScreenServices::createMenu(void* costumeMode) {
    return createGameObject<CostumeChangeMenu>(static_cast<GameModeCostume*>(costumeMode));
}

void CostumeScreenServices::destroyMenu(CostumeCtrlMenu* menu) { destroyGameObject(menu); }

void CostumeScreenServices::saveCostumePlayerState() {
    // Flags are refreshed before the player state is stored.
    costume::refreshCostumeFlags();
    costume::storePlayerState();
}

void CostumeScreenServices::clearFieldCharas() {
    CostumeFieldServices& field = getCostumeFieldServices();
    if (!field.hasCharacterCore())
        return;
    // Motions are released while the player still exists, then the player and the other characters
    // are destroyed.
    field.releasePlayerMotions();
    field.destroyPlayer();
    field.destroyNpcs();
}

void CostumeScreenServices::showLoading() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (ambrix::AXNowLoading* icon = framework != nullptr ? framework->getNowLoading() : nullptr)
        icon->setVisible(true, true);
}

int32_t CostumeScreenServices::getSlotChara(int32_t slot) { return costume::getCostumeCharaId(slot); }

bool CostumeScreenServices::isCostumeChanged(int32_t slot) { return costume::isCharaSelectionChanged(slot); }

bool CostumeScreenServices::existsChara(int32_t chara) { return isCharaRegistered(chara); }

void CostumeScreenServices::rebuildFieldCharas(const std::vector<CostumeChangeEntry>& entries) {
    // Works on a copy, because the rebuild writes handled flags into the records and the caller's
    // are const.
    std::vector<CostumeChangeEntry> records = entries;
    applyCostumeChanges(records, costume::getPlayerState(), getRegistryCostumeCharaLists());
}

bool CostumeScreenServices::restorePlayer() { return getCostumeFieldServices().restorePlayer(costume::getPlayerState()); }

void CostumeScreenServices::updateFieldWorld(float dt) { getCostumeFieldServices().updateWorld(dt); }

void installCostumeScreenServices(bool install) {
    // Static, so the registered pointer stays valid after this function returns.
    static CostumeScreenServices services;
    setCostumeChangeServices(install ? &services : nullptr);
}
