// The free-movement state.
#include "field/movement/FMStateNormal.h"

#include "ambrix/core/Framework.h"
#include "camera/Camera.h"
#include "camera/CameraC.h"
#include "core/event/EventManager.h"
#include "data/text/PadCaptions.h"
#include "data/sound/SeRequest.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMPlayer.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "save/sections/UserDataEvent.h"

namespace {

// Runs the field while the player moves freely: steps the camera and the player's input, offers
// the buttons that lead to other states, and watches for events that take over. animate handles
// input and asks FMStateCore for the next state; update advances the world and then lets
// checkTriggers look for encounters, talks and missions; render draws the world. Other field
// systems are reached through the world's FMFreeMovementHooks, whose functions may be unset. An
// unset hook counts as a no, or is passed over.
bool askHook(const std::function<bool()>& hook) { return hook && hook(); }

// The field camera's yaw after its controller's step; 0 without a camera or controller.
float stepFieldCamera(float dt) {
    FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    if (fieldCamera == nullptr || !fieldCamera->hasController())
        return 0.0f;
    // The yaw is read after this step, so updatePlayerInput gets the camera angle of the current
    // frame rather than the last one.
    fieldCamera->resetController(dt);
    CameraC* controller = fieldCamera->getCamera()->getController();
    return controller != nullptr ? controller->getYaw() : 0.0f;
}

// The player must stand on the ground. One without a brain may then act; one with a brain must
// also not be in the air and must be in sub-state 0.
bool playerMayAct(const FMICharacter* player) {
    if (player == nullptr || !player->isGrounded())
        return false;
    const FMBrainBase* brain = player->getBrain();
    return brain == nullptr || (!brain->isInAir() && brain->getSubState() == 0);
}

} // namespace

void FMStateNormal::initialize() { setStateId(FM_STATE_NORMAL); }

bool FMStateNormal::animate(float dt) {
    FMStateCore* states = FMStateCore::getInstance();
    if (states == nullptr)
        return true;
    // Coming back from another state costs one frame: the flag is cleared and neither camera,
    // input nor buttons are handled until the next call.
    if (states->isReturned()) {
        states->setReturned(false);
        return true;
    }
    FMWorld* world = FMWorld::getInstance();
    // Sampled before the camera and gimmick steps. A busy contrast blocks only the buttons below;
    // the player's input is still updated.
    const bool contrastBusy = world != nullptr && world->isContrastBusy();
    const float cameraYaw = stepFieldCamera(dt);
    if (world != nullptr && world->getFreeMovementHooks().checkGimmickExec)
        world->getFreeMovementHooks().checkGimmickExec(dt);
    // Checked after the gimmick hook: if another state is current by now, input and buttons are
    // left alone.
    if (states->getCurrentStateId() != FM_STATE_NORMAL)
        return true;
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    if (characters != nullptr)
        characters->updatePlayerInput(dt, cameraYaw);
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    if (!contrastBusy && playerMayAct(player)) {
        // A button is polled, and its caption offered, only in a frame in which its way out is
        // open.
        const bool menu = checkPadButton(kMenuButton, 1, kMenuCaption);
        // These branches form one chain, so a frame makes at most one of the three requests.
        // Inside a dungeon whose exit is closed, free space is not offered either, because the
        // dungeon branch has already been taken.
        if (menu) {
            states->requestMenuMain(0);
        } else if (world != nullptr && world->isInDungeon()) {
            if (!UserDataEvent::isExecuted(kDungeonExitClosedEvent) && checkPadButton(kL1Button, 1, kExitDungeonCaption))
                states->requestExitDungeon(false);
        } else if (UserDataEvent::isExecuted(kFreeSpaceFirstEvent) && UserDataEvent::isExecuted(kFreeSpaceSecondEvent) &&
                   !UserDataEvent::isExecuted(kFreeSpaceClosedEvent) &&
                   checkPadButton(kFreeSpaceButton, 1, kFreeSpaceCaption)) {
            states->requestFreeSpace();
        }
        // The school map stands outside the chain, so it can be offered in the same frame as the
        // menu or free space.
        if (isSchoolMap(getCurrentFieldMapId()) && UserDataEvent::isExecuted(kSchoolMapEvent) &&
            checkPadButton(kL1Button, 1, kSchoolMapCaption))
            states->requestSchoolMap();
    }
    states->setReturned(false);
    return true;
}

bool FMStateNormal::update(float dt) {
    FMWorld* world = FMWorld::getInstance();
    if (world != nullptr)
        world->animate(dt);
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    if (framework != nullptr && framework->isQuitRequested())
        return false;
    // Music and sound hooks run only in a frame in which no trigger has taken over.
    if (!checkTriggers() && world != nullptr) {
        FMFreeMovementHooks& hooks = world->getFreeMovementHooks();
        if (hooks.updateBgm)
            hooks.updateBgm();
        if (hooks.activateSound)
            hooks.activateSound();
    }
    return true;
}

bool FMStateNormal::render() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
    return true;
}

// Returns true when something takes over the frame. The order of the tests is their priority: a
// running event comes before annihilation, then encounters and requests, then enemy contact, and
// missions last.
bool FMStateNormal::checkTriggers() {
    FMStateCore* states = FMStateCore::getInstance();
    FMCharacterCore* characters = FMGlobal::getCharacterCore();
    FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    const FMCore* mode = FMCore::getInstance();
    const EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    // The state test keeps an event from being requested again while its own state is already
    // current.
    if (states != nullptr && events != nullptr && events->isNumberedEventRunning() &&
        states->getCurrentStateId() != FM_STATE_EVENT) {
        // The cast gives null for a missing player or one of another class; the event is then
        // requested without stopping anybody.
        if (auto* stopping = dynamic_cast<FMPlayer*>(player))
            stopping->stopAndSetMotion(0, -1, 0.9f, true, false);
        states->requestPendingEvent();
        return true;
    }
    FMWorld* world = FMWorld::getInstance();
    if (world == nullptr)
        return false;
    FMFreeMovementHooks& hooks = world->getFreeMovementHooks();
    if (askHook(hooks.isAnnihilationPending)) {
        if (states != nullptr)
            states->requestAnnihilation();
        return true;
    }
    // The chain ends at the first hook that says yes, so the later ones do not run in that frame.
    // Talk is not even asked while the returned flag is set.
    if (askHook(hooks.startPendingEncounter) || askHook(hooks.requestPendingThrowContainer) ||
        askHook(hooks.requestPendingShopAutoRep) || askHook(hooks.hasPendingRequest) ||
        (states != nullptr && !states->isReturned() && askHook(hooks.checkTalk)) || askHook(hooks.selectAccessTarget))
        return true;
    // The grace period does not skip the contact check; its answer is handed to the hook, which
    // decides what it means.
    if (player != nullptr && hooks.checkEnemyContact && hooks.checkEnemyContact(askHook(hooks.isInBattleGrace))) {
        SoundUtil::playSe(kEncounterSe);
        return true;
    }
    // Missions are updated only when nothing above has claimed the frame.
    if (hooks.updateMissions)
        hooks.updateMissions();
    return askHook(hooks.startPendingMissionEvent);
}
