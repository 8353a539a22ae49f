// The save point's state.
#include "field/facility/FMStateSaveLoad.h"

#include <cstdint>

#include "core/gamemode/GameModeCreateData.h"
#include "core/gamemode/GameModeManager.h"
#include "data/sound/SoundUtil.h"
#include "event/EventCheck.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/sound/FMSoundCore.h"
#include "save/sections/UserDataDate.h"

namespace {

// Opens the save and load menu over the field and waits for it to close. initialize first stores
// the field's condition, notes the day and pushes the menu; updateWait then keeps the world moving
// while the menu mode can be found. After that the day check compares the day with the noted one
// and may request an event before the state ends. The order matters, because the menu works with
// what was stored before it opened.
GameModeManager* saveLoadModeManager() {
    FMCore* mode = FMCore::getInstance();
    return mode != nullptr ? mode->getManager() : nullptr;
}

bool saveLoadMenuOpen() {
    const GameModeManager* manager = saveLoadModeManager();
    return manager != nullptr && manager->findMode(GAME_MODE_TYPE_SAVELOAD, 0) != nullptr;
}

} // namespace

FMStateSaveLoad::FMStateSaveLoad() : m_runner(std::make_unique<UtilMode<FMStateSaveLoad>>(this)) {
    m_runner->setHooks(nullptr, nullptr, nullptr, &FMStateSaveLoad::drawWorld);
    m_runner->addMode(&FMStateSaveLoad::enterWait, &FMStateSaveLoad::updateWait, nullptr);
    m_runner->addMode(&FMStateSaveLoad::enterDayCheck, &FMStateSaveLoad::updateDayCheck, nullptr);
}

FMStateSaveLoad::~FMStateSaveLoad() { m_runner.reset(); }

// Stores the player's position and the gimmick states, then stops the player and the field sound.
// Each part is skipped if its object is missing, but the result tells only whether there was a
// world.
bool FMStateSaveLoad::settleFieldForSave() {
    const FMWorld* world = FMWorld::getInstance();
    if (world != nullptr)
        world->storePlayerPosition();
    if (FMGimmickManager* gimmicks = FMGlobal::getGimmickManager())
        gimmicks->storeStates(-1);
    if (FMICharacter* player = FMGlobal::getPlayer())
        player->stopAndSetMotion(0, -1, kStandBlendSeconds, true, true);
    if (FMSoundCore* sound = FMSoundCore::getInstance())
        sound->setActive(false, false);
    return world != nullptr;
}

void FMStateSaveLoad::initialize() {
    setStateId(kStateId);
    // The save data take the field as it stands before the menu can write them.
    settleFieldForSave();
    // Noted before the menu opens, because the day may be another one when it closes;
    // enterDayCheck compares against this value.
    m_dayAtOpening = UserDataDate::getDay();
    if (FMCore* mode = FMCore::getInstance(); mode != nullptr && mode->getManager() != nullptr) {
        GAMEMODE_CREATE_DATA data;
        data.setSaveLoad(int64_t(reinterpret_cast<intptr_t>(static_cast<IGameMode*>(mode))));
        mode->pushMode(0, data);
        // The pushed mode is put through at once, so that the search on the next step can already
        // find it. If it is not found, updateWait runs its one world step and then goes on.
        mode->flushRequests();
        m_menuOpened = saveLoadMenuOpen();
    }
    SoundUtil::playSe(kOpenSound);
    m_runner->changeMode(0);
}

bool FMStateSaveLoad::update(float dt) {
    m_runner->update(dt);
    return true;
}

bool FMStateSaveLoad::render() {
    m_runner->draw();
    return true;
}

int32_t FMStateSaveLoad::updateWait(float dt) {
    // The first update after opening always runs one world step: the menu is still up then.
    if (m_firstFrame || (m_menuOpened && saveLoadMenuOpen())) {
        if (FMWorld* world = FMWorld::getInstance())
            world->animate(dt);
        m_firstFrame = false;
        return 0;
    }
    m_runner->changeMode(1);
    if (FMWorld* world = FMWorld::getInstance())
        world->selectMusic(true, -1);
    m_firstFrame = false;
    return 0;
}

void FMStateSaveLoad::enterDayCheck() {
    // With the same day as at opening there is nothing to look up, and the state ends without an
    // event.
    if (UserDataDate::getDay() == m_dayAtOpening)
        return;
    const EventStartRecord found = checkEventTrigger(kDayChangeTriggerGroup, {}, true);
    if (found.eventIndex < 0)
        return;
    setEventId(found.eventIndex);
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestEvent(found.eventIndex, false, 0, true);
}

// The event, if any, was requested on entering this mode, so the state can finish on its first
// update here.
int32_t FMStateSaveLoad::updateDayCheck(float) {
    setDone(true);
    return 0;
}

void FMStateSaveLoad::drawWorld() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}
