// The school map mode.
#include "core/smallmode/GameModeSchoolMap.h"

#include "ambrix/layout/AXLayoutSystem.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "core/smallmode/SchoolMapMenu.h"

namespace {
GameModeSchoolMap::FieldMapChanger g_fieldMapChanger = nullptr;
// The costume mode opened from the school map.
constexpr int32_t kCostumeFromSchoolMap = 1;
} // namespace

void GameModeSchoolMap::setFieldMapChanger(FieldMapChanger changer) { g_fieldMapChanger = changer; }

GameModeSchoolMap::GameModeSchoolMap(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_SCHOOL_MAP), m_pLayoutSystem(ambrix::AXLayoutSystem::getInstance()) {
    m_pIpuManager = createGameObject<IpuManager>();
    if (m_pIpuManager != nullptr) {
        m_pIpuManager->setOwnerValue(kPictureOwner);
        m_pIpuManager->show(IPU_CAPTURE, false);
    }
    m_pController = SchoolMapMenu::create();
    if (m_pController != nullptr)
        m_pController->start();
}

GameModeSchoolMap::~GameModeSchoolMap() {
    destroyGameObject(m_pIpuManager);
    destroyGameObject(m_pController);
}

bool GameModeSchoolMap::animate(float dt) {
    if (m_pController != nullptr)
        m_pController->animate(dt);
    return true;
}

void GameModeSchoolMap::handleChoice() {
    GameModeManager* manager = getManager();
    if (m_pController->isCostumeChosen()) {
        GAMEMODE_CREATE_DATA costume(GAME_MODE_TYPE_COSTUME);
        costume.m_menuArg = kCostumeFromSchoolMap;
        if (manager != nullptr)
            manager->requestChange(0, costume);
        m_replaced = true;
    } else if (m_pController->isPlaceChosen()) {
        const int32_t key[3] = {kLinkKeyKind, m_pController->getChosenEntry(), 0};
        bool blocked = false;
        findLinkTableEntry(m_destination, key, false, &blocked);
        if (!blocked) {
            const bool fieldRunning = g_fieldMapChanger != nullptr && g_fieldMapChanger(m_destination.destination);
            if (!fieldRunning && manager != nullptr) {
                GAMEMODE_CREATE_DATA field;
                field.setFieldMapDestination(m_destination.destination, false);
                manager->requestChange(0, field);
                m_replaced = true;
            }
        }
    }
    m_done = 1;
}

bool GameModeSchoolMap::update(float dt) {
    if (m_pIpuManager != nullptr)
        m_pIpuManager->update(dt);
    if (m_pController == nullptr) {
        // Without its menu the screen cannot be used: it leaves at once, now that its layer is
        // known (a request made while it was being built would name no layer).
        popMode(getLayer());
        return true;
    }
    m_pController->update(dt);
    // The choice is handled once; afterwards only the removal is asked for.
    if (m_done == 0 && m_pController->isFinished())
        handleChoice();
    m_pLayoutSystem->update(dt);
    // After a change of layer 0 (the costume mode, or the field-map mode outside the field) the
    // new mode takes this screen's group: popping it as well would remove the new mode.
    if (!m_replaced && m_done != 0)
        popMode(getLayer());
    return true;
}

bool GameModeSchoolMap::render() {
    resetPostEffects();
    if (m_pIpuManager != nullptr)
        m_pIpuManager->render();
    if (m_pController != nullptr)
        m_pController->render();
    m_pLayoutSystem->render(0);
    return true;
}
