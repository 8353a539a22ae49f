// The field-map game mode.
#include "field/mode/FMCore.h"

#include <chrono>
#include <thread>

#include "ambrix/core/FrameLocks.h"
#include "ambrix/core/Framework.h"
#include "ambrix/core/NowLoading.h"
#include "ambrix/resource/ResourceLoader.h"
#include "camera/Camera.h"
#include "camera/PositionTarget.h"
#include "camera/effect/PostEffectServices.h"
#include "core/event/EventManager.h"
#include "core/event/EventStateSeams.h"
#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameHost.h"
#include "core/gamemode/GameModeFactory.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "core/picture/IpuManager.h"
#include "event/chara/CharaActionEffectTrack.h"
#include "field/event/FMEventPlayerPlacement.h"
#include "field/camera/FMFieldCamera.h"
#include "field/character/FMCharacterCore.h"
#include "field/effect/FMEffectCore.h"
#include "field/character/FMElementHelper.h"
#include "field/mode/FMFieldWorldHosts.h"
#include "field/mode/FMGlobal.h"
#include "field/mode/FMModeLink.h"
#include "field/character/FMICharacter.h"
#include "field/world/FMWorld.h"
#include "field/brain/FMBrainFactory.h"
#include "field/brain/FMScriptCall.h"
#include "field/sound/FMSoundCore.h"
#include "save/sections/UserDataEvent.h"
#include "ui/widgets/SharedScreenQueries.h"

namespace {

// The layers the message log can stand on over the field: the field's own log viewer adds it
// beside the field on layer 0; the event modes' layer is 2.
constexpr int32_t kFieldLogLayer = 0;
constexpr int32_t kEventLogLayer = 2;
// The manager's overlay layer, above the field's.
constexpr int32_t kOverlayLayer = 1;
// Event flag 5 asks for a second update pass of the field each frame.
constexpr int32_t kRepeatEventFlag = 5;
// The pending field return after a defeat.
constexpr int32_t kAnnihilationReturn = 2;

// Selection lists take no input while the message log is open over the field.
bool isMessageLogOpen() {
    FMCore* core = FMCore::getInstance();
    if (core == nullptr || core->getManager() == nullptr)
        return false;
    const GameModeManager* manager = core->getManager();
    return manager->findMode(GAME_MODE_TYPE_MESSAGE_LOG, kFieldLogLayer) != nullptr ||
           manager->findMode(GAME_MODE_TYPE_MESSAGE_LOG, kEventLogLayer) != nullptr;
}

// The picture executor's logo command shows nothing while a field world stands.
bool hasFieldWorld() { return FMWorld::getInstance() != nullptr; }

bool frameworkQuitting() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

ambrix::AXNowLoading* loadingIcon() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr ? framework->getNowLoading() : nullptr;
}

// Waits in 1 ms sleeps until the resource loader has nothing pending; bounded, and over at once
// when the program is asked to quit.
void waitForResourceLoaders() {
    if (!ambrix::isResourceLoaderRunning())
        return;
    for (int32_t tries = 0; tries < FMCore::kStartWaitTries && !frameworkQuitting(); ++tries) {
        if (ambrix::kickLoadChannels())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The answers the field's characters and gimmicks get from the running mode.
EventManager* linkEventQueue() {
    const FMCore* core = FMCore::getInstance();
    return core != nullptr ? core->getEventManager() : nullptr;
}

bool linkInEventState() {
    FMCore* core = FMCore::getInstance();
    return core != nullptr && core->getStateCore().getCurrentStateId() == FMStateCore::kStateEvent;
}

bool linkHoldsGimmickSelection() {
    const FMCore* core = FMCore::getInstance();
    return core != nullptr && core->isGimmickSelectionHeld();
}

void linkAskTalk(FMICharacter* npc) {
    if (FMCore* core = FMCore::getInstance())
        core->getStateCore().requestTalk(npc);
}

void linkAskEncount(int32_t fieldId, int32_t encountRow, bool firstStrike, int32_t kind) {
    if (FMCore* core = FMCore::getInstance())
        core->getStateCore().requestEncount(fieldId, encountRow, firstStrike, kind);
}

// The soft depth of field measures its focus from the field camera, which the post effects below
// the field cannot reach themselves.
ambrix::AXCamera* postEffectFieldCamera() {
    const FMFieldCamera* camera = FMGlobal::getFieldCamera();
    return camera != nullptr ? camera->getCamera() : nullptr;
}

void setPostEffectFieldCamera(ambrix::AXCamera* (*source)()) {
    PostEffectServices services = getPostEffectServices();
    services.fieldCamera = source;
    setPostEffectServices(services);
}

bool linkPushBattle(const GAMEMODE_CREATE_DATA& data) {
    FMCore* core = FMCore::getInstance();
    if (core == nullptr || core->getManager() == nullptr)
        return false;
    core->pushMode(0, data);
    core->flushRequests();
    return true;
}

void linkAskRepeat() {
    if (FMCore* core = FMCore::getInstance())
        core->setRepeat(true);
}

void linkAskEvent(int32_t eventId) {
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestEvent(eventId, false, 0, true);
}

GameModeBase* linkMode() { return FMCore::getInstance(); }

FMEffectCore* linkEffectCore() {
    const FMCore* core = FMCore::getInstance();
    return core != nullptr ? core->getEffectCore() : nullptr;
}

void linkAskCameraCut() {
    if (FMCore* core = FMCore::getInstance())
        core->getCameraServices().requestCut();
}

const FMModeLink kModeLink{&linkEventQueue, &linkInEventState, &linkHoldsGimmickSelection,
                           &linkAskTalk,    &linkAskEncount,   &linkPushBattle,
                           &linkAskRepeat,  &linkAskEvent,     &linkMode,
                           &linkEffectCore, &linkAskCameraCut};

} // namespace

FMCore::FMCore(GameModeManager* manager) : FMCore(manager, FMMapEntry{}, false) {}

FMCore::FMCore(GameModeManager* manager, const FMMapEntry& entry, bool startValue)
    : GameModeBase(manager, GAME_MODE_TYPE_FIELDMAP), m_mapEntry(entry), m_startValue(startValue) {
    s_instance = this;
    FMModeLink::set(&kModeLink);
    setPostEffectFieldCamera(&postEffectFieldCamera);
    m_effectCore = createGameObject<FMEffectCore>();
    uiqueries::setMessageLogQuery(isMessageLogOpen);
    IpuManager::setFieldWorldQuery(hasFieldWorld);
    setFieldCameraServices(&m_cameraServices);
    // The event commands that save and restore the player's place reach the field through these.
    installEventPlayerPlacement();
    // Effects that follow a character's node on the field stand on the stage's ground.
    CharaActionEffectTrack::setGroundRay(&FMCameraServices::castStageRay);
    // The field's characters get the field's brains: the characters know the brains only
    // through the factory they are handed.
    FMICharacter::setBrainFactory(&makeFieldBrain);
}

FMCore::~FMCore() {
    // The scripts the field's characters loaded go with the field.
    releaseFieldTransientScripts();
    releaseCores();
    ambrix::renderLockIdleHook();
    getGameHost().clearCharaList(kEventCharaList);
    if (s_instance == this) {
        s_instance = nullptr;
        FMModeLink::set(nullptr);
        setPostEffectFieldCamera(nullptr);
        uiqueries::setMessageLogQuery(nullptr);
        IpuManager::setFieldWorldQuery(nullptr);
        setFieldCameraServices(nullptr);
        CharaActionEffectTrack::setGroundRay(nullptr);
        FMICharacter::setBrainFactory(nullptr);
    }
}

IGameMode* FMCore::create(GameModeManager& manager, const GAMEMODE_CREATE_DATA& data) {
    const FieldMapDestination& d = data.m_fieldMap;
    FMMapEntry entry;
    entry.mapNo = d.mapNumber;
    entry.angle = d.linkValue;
    entry.x = d.position[0];
    entry.y = d.position[1];
    entry.z = d.position[2];
    entry.entry = d.value;
    return createGameObject<FMCore>(&manager, entry, data.m_fieldMapStart);
}

void FMCore::registerCreator() { registerGameModeCreator(GAME_MODE_TYPE_FIELDMAP, &FMCore::create); }

void FMCore::releaseCores() {
    m_stateCore.clearStates();
    destroyGameObject(m_soundCore);
    m_soundCore = nullptr;
    if (m_world != nullptr) {
        destroyGameObject(m_world);
        m_world = nullptr;
    }
    destroyGameObject(m_effectCore);
    m_effectCore = nullptr;
}

void FMCore::start() {
    if (ambrix::AXNowLoading* icon = loadingIcon())
        icon->showAndWait();
    // The master, the party and the classmates are built afresh, so the field starts with them.
    getGameHost().resetCharaLists();
    waitForResourceLoaders();

    if (m_world == nullptr)
        m_world = createGameObject<FMWorld>(FMWorld::Build::Full, &makeFieldWorldHosts);
    if (m_soundCore == nullptr)
        m_soundCore = createGameObject<FMSoundCore>();
    if (m_world != nullptr)
        m_world->initialize();
    if (m_effectCore != nullptr)
        m_effectCore->initialize();
    if (m_soundCore != nullptr)
        m_soundCore->initialize();
    m_stateCore.initialize();

    const int32_t startKind = FieldTransition::getStartKind();
    const bool loadedGame = startKind == FIELD_START_LOADED;
    EventManager* events = getEventManager();
    if (startKind == FIELD_START_NEW_GAME && !UserDataEvent::isExecuted(kOpeningEvent) && events != nullptr)
        events->startEventByIndex(kOpeningEvent, EVENT_QUEUE_FRONT);
    FieldTransition::setStartKind(FIELD_START_STARTED);

    const bool eventQueued = events != nullptr && events->isEventRunning();
    // A queued event brings the field in itself, unless the event system holds the field's place
    // for it (the hand-over mark of 0x75000087): then the field comes in first.
    if (!eventQueued || savedPlayerPosition().saved)
        m_stateCore.requestChangeFieldMapEx(m_mapEntry, !loadedGame, FieldTransition::isPendingAction(kAnnihilationReturn),
                                            true, loadedGame, m_startValue);
    m_startValue = false;
}

bool FMCore::animate(float dt) {
    m_extraPassUsed = false;
    m_stateCore.animate(dt);
    return true;
}

bool FMCore::preUpdate(float) {
    const int32_t id = m_stateCore.getCurrentStateId();
    if (id == FM_STATE_CHANGE_FIELD_MAP || id == FM_STATE_CHANGE_WORLD_MAP)
        if (ambrix::AXNowLoading* icon = loadingIcon())
            icon->setVisible(true, false);
    return true;
}

// The overlay layer's first mode and its emptying reach the world once each: the characters and
// gimmicks let go of their models while something covers the field and take them again after.
void FMCore::watchOverlayLayer() {
    GameModeManager* manager = getManager();
    const bool open = manager != nullptr && getLayer() != kOverlayLayer && !manager->isLayerEmpty(kOverlayLayer);
    if (open == m_overlayOpen || m_world == nullptr)
        return;
    m_overlayOpen = open;
    if (open)
        m_world->onOverlayOpened();
    else
        m_world->onOverlayClosed();
}

bool FMCore::update(float dt) {
    watchOverlayLayer();
    // A repeat request set here makes the manager run another update pass after this one.
    m_stateCore.update(dt);
    if (m_effectCore != nullptr)
        m_effectCore->update(dt);
    // Event flag 5 adds one pass per frame, not one per pass: a flag left set must not keep the
    // manager updating the field within a frame for ever.
    if (UserDataEvent::getFlagValue(kRepeatEventFlag) != 0 && !m_extraPassUsed) {
        m_extraPassUsed = true;
        setRepeat(true);
    }
    return true;
}

bool FMCore::render() {
    m_stateCore.render();
    if (m_effectCore != nullptr)
        m_effectCore->render();
    return true;
}

// ---- event commands ----

bool FMCore::acceptEventCommand(const EventCmdArgList& cmd) {
    return m_world != nullptr && m_world->acceptEventCommand(cmd);
}

bool FMCore::acceptEventCommandTimed(float dt, const EventCmdArgList& cmd) {
    return m_world != nullptr && m_world->acceptEventCommandTimed(dt, cmd);
}

bool FMCore::canAcceptEventCommand(const EventCmdArgList& cmd) {
    return m_world != nullptr && m_world->canAcceptEventCommand(cmd);
}

void FMCore::updateEventCommands(float dt) {
    if (m_world != nullptr)
        m_world->updateEventCommands(dt);
}

bool FMCore::isEventCommandWaitDone(const EventCmdArgList& cmd, bool& done) {
    return m_world != nullptr && m_world->isEventCommandWaiting(cmd, done);
}

namespace {

// Values the reference-yaw query carries from this one on ask for the player's yaw.
constexpr int32_t kReferenceYawPlayer = 999 * 100;

} // namespace

bool FMCore::queryEventCommand(const EventCmdArgList& cmd, EventQueryResult& result) {
    if (m_world != nullptr && m_world->eventCommandArgument(cmd, result))
        return true;
    switch (cmd.getCode()) {
    case kQueryFieldCharacterPosition: {
        FMCharacterCore* core = FMGlobal::getCharacterCore();
        const int32_t id = cmd.getInt(1);
        FMICharacter* character =
            core == nullptr || id < 0 ? nullptr : id == 0 ? core->getPlayer() : core->findByCharaId(id);
        if (character == nullptr)
            return false;
        result.position = character->getPosition();
        return true;
    }
    case kQueryFieldCharacter:
    case kQueryFieldCharacterByEventId: {
        // The position targets take the field character's event character.
        FMCharacterCore* core = FMGlobal::getCharacterCore();
        const int32_t id = cmd.getInt(1);
        FMICharacter* character = core == nullptr                         ? nullptr
                                  : cmd.getCode() == kQueryFieldCharacter ? core->getCharacter(id)
                                                                          : core->findByFieldId(id);
        if (character == nullptr || character->getModel() == nullptr)
            return false;
        result.object = character->getModel();
        return true;
    }
    case kQueryReferenceYaw: {
        const int32_t value = cmd.getInt(1);
        if (value >= kReferenceYawPlayer) {
            FMICharacter* player = FMGlobal::getPlayer();
            result.angle = player != nullptr ? player->getRotation().getY() : 0.0f;
        } else {
            result.angle = float(value) / kEventCmdFixedScale;
        }
        return true;
    }
    default:
        return GameModeBase::queryEventCommand(cmd, result);
    }
}

void FMCore::onEventStart() {
    if (!m_stateCore.isSkipFieldResume()) {
        if (m_world != nullptr)
            m_world->prepareForEvent();
        // The map's ambient sounds stop for the event; free movement switches them on again.
        if (m_soundCore != nullptr)
            m_soundCore->setActive(false, true);
    }
    setRepeat(true);
    if (GameModeManager* manager = getManager())
        manager->setFixedStep(true, 1);
}

void FMCore::onEventEnd() {
    if (m_stateCore.getCurrentStateId() == FM_STATE_EVENT)
        m_stateCore.removeFront();
    if (!m_stateCore.isSkipFieldResume() && m_world != nullptr)
        m_world->restoreAfterEvent();
    m_stateCore.setSkipFieldResume(false);
}

// ---- battles ----

void FMCore::onModePushed(int32_t typeId) {
    if (typeId != GAME_MODE_TYPE_BATTLE)
        return;
    // A script that marked its character commands for the field leaves the mark behind.
    if (FMElementHelper* helper = FMGlobal::getElementHelper())
        helper->setReplaceTag(0);
    pauseField();
}

void FMCore::onModePopped(int32_t typeId) {
    if (typeId == GAME_MODE_TYPE_BATTLE)
        resumeField();
}

void FMCore::pauseField() {
    if (m_pauseCount == 0) {
        if (m_world != nullptr)
            m_world->pause();
        if (m_effectCore != nullptr)
            m_effectCore->onSuspend();
        // The map's ambient sounds stop now; free movement switches them on again.
        if (m_soundCore != nullptr)
            m_soundCore->setActive(false, true);
    }
    ++m_pauseCount;
}

void FMCore::resumeField() {
    if (m_pauseCount == 1) {
        if (m_world != nullptr)
            m_world->resume();
        if (m_effectCore != nullptr)
            m_effectCore->onResume();
    }
    if (m_pauseCount > 0)
        --m_pauseCount;
}
