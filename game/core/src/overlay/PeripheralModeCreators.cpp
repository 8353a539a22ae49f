// The creators of the overlay, movie and screen modes: each builds its class in the User heap
// from the request.
#include "core/overlay/PeripheralModeCreators.h"

#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/overlay/MessageItemGpGameMode.h"
#include "core/overlay/MoneyGpGameMode.h"
#include "core/overlay/Movie.h"
#include "core/overlay/ScreenControl.h"
#include "core/overlay/SkipIconGpGameMode.h"

namespace {

// Builds the peripheral game modes from a creation request and registers each builder under its
// mode type. The creators share one signature so that the factory can hold them as plain function
// pointers, and those that need nothing from the request leave it unnamed.
IGameMode* createMovie(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    // Movie copies the layout during construction, so the request does not have to outlive this
    // call.
    return createGameObject<Movie>(&manager, data.m_movieId, data.m_movieFlag, &data.m_movieLayout,
                                   data.m_movieParams[0], data.m_movieParams[1], data.m_movieParams[2]);
}

IGameMode* createSkipIcon(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<SkipIconGpGameMode>(&manager);
}

IGameMode* createMessageItem(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<MessageItemGpGameMode>(&manager);
}

IGameMode* createMoney(GameModeManager& manager, const GAMEMODE_CREATE_DATA&) {
    return createGameObject<MoneyGpGameMode>(&manager);
}

IGameMode* createScreenControl(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    return createGameObject<ScreenControl>(&manager, data.m_screenControlFlag);
}

} // namespace

// The type given here has to agree with the one the class hands to its base: MoneyGpGameMode, for
// example, passes GAME_MODE_TYPE_MONEY_GP itself. A new mode needs both a creator above and a row
// here.
void registerPeripheralModeCreators() {
    registerGameModeCreator(GAME_MODE_TYPE_MONEY_GP, &createMoney);
    registerGameModeCreator(GAME_MODE_TYPE_SCREEN_CONTROLLER, &createScreenControl);
    registerGameModeCreator(GAME_MODE_TYPE_MESSAGE_ITEM_GP, &createMessageItem);
    registerGameModeCreator(GAME_MODE_TYPE_MOVIE, &createMovie);
    registerGameModeCreator(GAME_MODE_TYPE_SKIP_ICON, &createSkipIcon);
}
