// The town map game mode.
#include "field/townmap/TownMapManager.h"

#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameObjectHeap.h"
#include "field/townmap/TownMapWin.h"
#include "vxgl/system/Log.h"

namespace {

// Runs the town map as a game mode around one window object. The creator passes the request's
// argument to the constructor, which maps it to a point and builds the window only if that point
// is valid. Animation, update and drawing are then forwarded to the window until it reports that
// it has finished, and the mode pops itself.
IGameMode* createTownMapMode(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<TownMapManager>(&manager, data.m_townMapArg);
}

} // namespace

int32_t TownMapManager::pointOfArgument(int32_t argument) {
    const int32_t point = argument == kSchoolArgument ? kSchoolPoint : argument;
    return TownMapWin::isValidPoint(point) ? point : -1;
}

void TownMapManager::registerCreator(bool install) {
    registerGameModeCreator(GAME_MODE_TYPE_TOWN_MAP, install ? &createTownMapMode : nullptr);
}

// With an invalid point m_pWindow stays null, and the first update then pops the mode.
TownMapManager::TownMapManager(GameModeManager* manager, int32_t argument)
    : GameModeBase(manager, GAME_MODE_TYPE_TOWN_MAP) {
    const int32_t point = pointOfArgument(argument);
    if (point < 0)
        debugPrintf("town map: point %d has no visited slot; the map is not shown\n", int(argument));
    else
        m_pWindow = createGameObject<TownMapWin>(point);
}

TownMapManager::~TownMapManager() { destroyGameObject(m_pWindow); }

bool TownMapManager::animate(float dt) {
    if (m_pWindow != nullptr)
        m_pWindow->animate(dt);
    return true;
}

bool TownMapManager::update(float dt) {
    if (m_pWindow != nullptr)
        m_pWindow->update(dt);
    // m_popRequested limits this to one pop, since update may run again while the condition still
    // holds.
    if (!m_popRequested && (m_pWindow == nullptr || m_pWindow->isFinished())) {
        popMode(0);
        m_popRequested = true;
    }
    return true;
}

bool TownMapManager::render() {
    resetPostEffects();
    if (m_pWindow != nullptr)
        m_pWindow->draw();
    return true;
}
