// The creators of the small game modes: each builds its class in the User heap from the request.
#include "core/smallmode/SmallModeCreators.h"

#include <cstdint>

#include "core/smallmode/GameModeEventMessageLogViewer.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/smallmode/GameModeGameOver.h"
#include "core/smallmode/GameModeReinforceFragment.h"
#include "core/savescreen/GameModeSaveLoad.h"
#include "core/savescreen/GameModeSaveLoadMenuSelect.h"
#include "core/smallmode/GameModeSchoolMap.h"
#include "core/smallmode/GameModeSupportEquip.h"
#include "core/smallmode/GameModeTitleCards.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/savescreen/StdSaveLoad.h"

namespace {

IGameMode* createGameOver(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<GameModeGameOver>(&manager);
}

IGameMode* createChapterTitle(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<GameModeChapterTitle>(&manager, data.m_params[0], data.m_params[1]);
}

IGameMode* createTimeZoneTitle(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<GameModeTimeZoneTitle>(&manager, data.m_params[0]);
}

IGameMode* createMessageLogViewer(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    // The calling mode travels in the request's 64-bit value.
    auto* caller = reinterpret_cast<IGameMode*>(static_cast<intptr_t>(data.m_value64));
    return createGameObject<GameModeEventMessageLogViewer>(&manager, caller);
}

IGameMode* createReinforceFragment(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    auto* mode = createGameObject<GameModeReinforceFragment>(&manager, data.m_callerArg);
    // A part that could not be built leaves the manager no mode to attach.
    if (mode != nullptr && !mode->isBuilt()) {
        destroyGameObject(mode);
        return nullptr;
    }
    return mode;
}

IGameMode* createSaveLoad(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    // The opening mode travels in the request's 64-bit value, the mode value in its first integer.
    auto* opener = reinterpret_cast<IGameMode*>(static_cast<intptr_t>(data.m_value64));
    return createGameObject<GameModeSaveLoad>(&manager, opener, data.m_params[0]);
}

IGameMode* createSupportEquip(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<GameModeSupportEquip>(&manager);
}

IGameMode* createSchoolMap(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<GameModeSchoolMap>(&manager);
}

IGameMode* createSaveLoadMenuSelect(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    // The hosted mode travels in the request's 64-bit value.
    auto* host = reinterpret_cast<IGameMode*>(static_cast<intptr_t>(data.m_value64));
    return createGameObject<GameModeSaveLoadMenuSelect>(&manager, host);
}


} // namespace

void registerSmallModeCreators() {
    registerGameModeCreator(GAME_MODE_TYPE_SAVELOAD_MENU_SELECT, &createSaveLoadMenuSelect);
    registerGameModeCreator(GAME_MODE_TYPE_SCHOOL_MAP, &createSchoolMap);
    registerGameModeCreator(GAME_MODE_TYPE_REINFORCE_FRAGMENT, &createReinforceFragment);
    registerGameModeCreator(GAME_MODE_TYPE_SUPPORT_EQUIP, &createSupportEquip);
    registerGameModeCreator(GAME_MODE_TYPE_MESSAGE_LOG, &createMessageLogViewer);
    registerGameModeCreator(GAME_MODE_TYPE_GAMEOVER, &createGameOver);
    registerGameModeCreator(GAME_MODE_TYPE_SAVELOAD, &createSaveLoad);
    StdSaveLoad::install();
    registerGameModeCreator(GAME_MODE_TYPE_CHAPTER_TITLE, &createChapterTitle);
    registerGameModeCreator(GAME_MODE_TYPE_TIMEZONE_TITLE, &createTimeZoneTitle);
}
