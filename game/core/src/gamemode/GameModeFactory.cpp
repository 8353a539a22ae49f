// The creator table of the game-mode factory.
#include "core/gamemode/GameModeFactory.h"

#include "core/gamemode/GameModeType.h"

namespace {

// Fixed storage: nothing to give back before the heaps go.
GameModeCreator g_creators[kGameModeTypeCount] = {};

} // namespace

bool isBuildableGameModeType(int32_t type) {
    if (!isValidGameModeType(type))
        return false;
    switch (type) {
    case GAME_MODE_TYPE_WORLDMAP:
    case GAME_MODE_TYPE_CALENDAR_MENU:
    case GAME_MODE_TYPE_DELIVERY:
    case GAME_MODE_TYPE_QUEST:
    case GAME_MODE_TYPE_ZOZ_IPU:
        return false;
    // Of the debug modes only the two event tools have classes.
    case GAME_MODE_TYPE_EVENT_INFORMATION:
    case GAME_MODE_TYPE_DEBUG_EVENT_CHECK:
        return true;
    default:
        return type < GAME_MODE_TYPE_EVENT_INFORMATION;
    }
}

bool registerGameModeCreator(int32_t type, GameModeCreator creator) {
    if (!isBuildableGameModeType(type))
        return false;
    g_creators[type] = creator;
    return true;
}

GameModeCreator getGameModeCreator(int32_t type) {
    return isBuildableGameModeType(type) ? g_creators[type] : nullptr;
}

IGameMode* createMode(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    GameModeCreator creator = getGameModeCreator(data.m_type);
    return creator != nullptr ? creator(manager, data) : nullptr;
}
