// What the battle's event commands ask of the game-mode manager.
#include "battle/flow/BtlEventRequests.h"

#include "battle/presentation/BattleView.h"
#include "battle/presentation/hud/BtlHudMessage.h"
#include "battle/presentation/hud/BtlHudMgr.h"
#include "core/event/EventManager.h"
#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameModeType.h"

namespace btlevent {

// Links the battle's event commands to the game-mode manager reached through the battle view. One
// query compares the running event count with what the battle tolerates, and a movie is started by
// pushing a mode and later found again by its mode type. Without a manager both queries answer
// false and no movie is pushed.
bool eventEndPending(const BattleView& view) {
    GameModeManager* manager = view.getManager();
    const EventManager* events = manager != nullptr ? manager->getEventManager() : nullptr;
    if (events == nullptr)
        return false;
    // Battle variable 7 at 1 tolerates one running event: a count of 1 gives 1 > 1, false, and 2
    // gives true.
    return events->getRunningCount() > (view.getBattleVar(7) == 1 ? 1 : 0);
}

void startMovie(const BattleView& view, int32_t movieId) {
    GAMEMODE_CREATE_DATA data;
    data.setMovie(movieId, false, 0, 0, 0);
    if (GameModeManager* manager = view.getManager())
        manager->requestPush(0, data);
    // The message text is hidden even when there was no manager to take the movie.
    BtlHudMgr* hud = view.getHudMgr();
    if (BtlHudMessage* line = hud != nullptr ? hud->getPartAs<BtlHudMessage>(BTL_HUD_MESSAGE) : nullptr)
        line->hideText();
}

bool moviePlaying(const BattleView& view) {
    const GameModeManager* manager = view.getManager();
    return manager != nullptr && manager->findMode(GAME_MODE_TYPE_MOVIE, 0) != nullptr;
}

} // namespace btlevent
