// The event debug modes are built by the factory from their type ids, in the User heap; neither
// reads anything from the request.
#include "core/devtools/EventDebugModeCreators.h"

#include "core/devtools/EventCheckDebugMode.h"
#include "core/devtools/EventInformationMode.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameObjectHeap.h"

namespace {

IGameMode* createEventInformation(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<EventInformationMode>(&manager);
}

IGameMode* createEventCheck(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<EventCheckDebugMode>(&manager);
}

} // namespace

void registerEventDebugModeCreators() {
    registerGameModeCreator(GAME_MODE_TYPE_EVENT_INFORMATION, &createEventInformation);
    registerGameModeCreator(GAME_MODE_TYPE_DEBUG_EVENT_CHECK, &createEventCheck);
}
