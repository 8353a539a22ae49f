// The log viewer state.
#include "field/facility/FMStateLogViewer.h"

#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayer.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"

namespace {

// Keeps the field drawn and animated behind the message log while enemies wait and the player
// stands still. Entering the single runner mode asks the mode manager to add the log viewer, and
// the updates then watch for that mode to appear and go away again. The destructor lets the
// enemies move again, whichever way the state ends.
void holdEnemiesForLog(bool hold) {
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(hold);
}

} // namespace

FMStateLogViewer::FMStateLogViewer() : m_runner(std::make_unique<UtilMode<FMStateLogViewer>>(this)) {
    m_runner->addMode(&FMStateLogViewer::enterOpen, &FMStateLogViewer::updateOpen, nullptr);
    m_runner->changeMode(0);
}

FMStateLogViewer::~FMStateLogViewer() { holdEnemiesForLog(false); }

void FMStateLogViewer::initialize() {
    setStateId(FM_STATE_LOG_VIEWER);
    holdEnemiesForLog(true);
    if (auto* player = dynamic_cast<FMPlayer*>(FMGlobal::getPlayer()))
        player->stopAndSetMotion(0, -1, 0.9f, true, false);
}

bool FMStateLogViewer::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateLogViewer::render() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    return true;
}

void FMStateLogViewer::enterOpen() {
    // The request names the field mode as the viewer's caller; the viewer is added beside it, so
    // the manager keeps running the field and the viewer removes only itself when closed.
    if (FMCore* mode = FMCore::getInstance())
        if (GameModeManager* manager = mode->getManager()) {
            // The pointer becomes an IGameMode pointer before it turns into an integer, since a
            // base class can sit at another address than the whole object.
            IGameMode* caller = mode;
            manager->requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_MESSAGE_LOG,
                                                        int64_t(reinterpret_cast<intptr_t>(caller))));
        }
}

int32_t FMStateLogViewer::updateOpen(float) {
    FMCore* mode = FMCore::getInstance();
    GameModeManager* manager = mode != nullptr ? mode->getManager() : nullptr;
    // The state may end only after the viewer has been found once. An added mode need not be there
    // on the first update: not found, found, not found ends on the third check, not the first.
    if (manager != nullptr && manager->findMode(GAME_MODE_TYPE_MESSAGE_LOG, 0) != nullptr)
        m_seen = true;
    else if (m_seen)
        setDone(true);
    return 0;
}
