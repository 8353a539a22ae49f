// The field's state queue.
#include "field/states/FMStateCore.h"

#include <algorithm>
#include <bit>

#include "ambrix/core/Framework.h"
#include "ambrix/core/NowLoading.h"
#include "core/event/EventManager.h"
#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/Balloon.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/character/FMCharacterEvent.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMFrontState.h"
#include "field/world/FMWorldStateRequests.h"
#include "field/gimmick/FMGimmickManager.h"
#include "field/data/FMDataInformation.h"
#include "field/data/FMDataNpcTables.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateChangeFieldMap.h"
#include "field/states/FMStateChangeWorldMap.h"
#include "field/states/FMStateEvent.h"
#include "field/movement/FMStateNormal.h"
#include "field/mode/FMGlobal.h"
#include "field/world/FMWorld.h"
#include "field/brain/FMBrainBase.h"
#include "field/battle/FMStateAnnihilation.h"
#include "field/battle/FMStateEncount.h"
#include "field/battle/FMStateGimmickForceEncount.h"
#include "field/dungeon/FMMissionDungeon.h"
#include "field/dungeon/FMStateEnterDungeon.h"
#include "field/dungeon/FMStateExitDungeon.h"
#include "field/facility/FMFacilityRequests.h"
#include "field/facility/FMStateAreamap.h"
#include "field/facility/FMStateLogViewer.h"
#include "field/facility/FMStateSaveLoad.h"
#include "field/states/FMStateFreeSpace.h"
#include "field/states/FMStateGimmickMakeSystem.h"
#include "field/states/FMStateSimpleEvent.h"
#include "field/states/FMStateMenuOpen.h"
#include "field/states/FMStateTransitionTimePart.h"
#include "field/facility/FMStateSelectAlternative.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataGlobal.h"
#include "field/item/FMStateGetItem.h"
#include "field/item/FMStateThrowContainer.h"
#include "field/item/FMStateGetPrizeItem.h"
#include "field/item/FMStateGimmickBarrels.h"
#include "field/item/FMStateGimmickContainer.h"
#include "field/item/FMStateGimmickExec.h"
#include "field/item/FMStateGimmickJump.h"
#include "field/item/FMStateGimmickReactMainStream.h"
#include "field/item/FMStateSelectItem.h"
#include "field/talk/FMStateMessage.h"
#include "field/talk/FMStateShop.h"
#include "field/talk/FMStateShopAutoRep.h"
#include "field/talk/FMStateTalk.h"
#include "vxgl/system/Log.h"

namespace {

// The facility gimmicks' simple-event request, while a state queue exists.
void requestSimpleEventOfGimmick(int32_t simpleEventId, int32_t keyHigh, int32_t keyLow) {
    // The core is looked up on each call, since these are plain functions without an object. A
    // missing core and a refused request end the same way, in dropFacilityRequest with a name for
    // what was lost; the handlers below follow the same pattern.
    FMStateCore* states = FMStateCore::getInstance();
    if (states == nullptr || !states->requestSimpleEvent(simpleEventId, keyHigh, keyLow))
        dropFacilityRequest("a simple event");
}

void requestCraftingOfGimmick() {
    FMStateCore* states = FMStateCore::getInstance();
    if (states == nullptr || !states->requestGimmickMakeSystem())
        dropFacilityRequest("crafting");
}

void requestJumpOfGimmick(const Vector3& target, float gravity, float seconds) {
    FMStateCore* states = FMStateCore::getInstance();
    if (states == nullptr || !states->requestGimmickJump(target, gravity, seconds))
        dropFacilityRequest("a jump");
}

void requestBarrelsOfGimmick(int32_t gimmickIndex, int32_t systemMessage) {
    FMStateCore* states = FMStateCore::getInstance();
    if (states == nullptr || !states->requestGimmickBarrels(gimmickIndex, systemMessage))
        dropFacilityRequest("the barrels state");
}

// The argument is unused, but the function has to fit the type of the container slot.
void requestContainerOfGimmick(int32_t) {
    FMStateCore* states = FMStateCore::getInstance();
    if (states == nullptr || !states->requestGimmickContainer())
        dropFacilityRequest("the container state");
}

// One system-frame message of the text id, without a speaker, with the characters held.
void requestMessageOfGimmick(int32_t textId) {
    BalloonMessageRecord message;
    message.mode = BALLOON_MODE_SYSTEM;
    message.character = -1;
    message.secondWord = 0;
    message.frameKind = 3;
    message.textId = textId;
    FMStateCore* states = FMStateCore::getInstance();
    if (states == nullptr || !states->requestMessage({message}, true))
        dropFacilityRequest("a message balloon");
}

// The facility gimmicks' requests this state core serves.
FMFacilityRequests servedRequests() {
    // Used twice: the constructor installs this set, and the destructor builds it again to
    // recognise its own functions. A request added here also needs a takeBack line there.
    FMFacilityRequests served;
    served.simpleEvent = &requestSimpleEventOfGimmick;
    served.makeSystem = &requestCraftingOfGimmick;
    served.jump = &requestJumpOfGimmick;
    served.barrels = &requestBarrelsOfGimmick;
    served.container = &requestContainerOfGimmick;
    served.message = &requestMessageOfGimmick;
    return served;
}

// The gimmick manager's requests this state core serves.
void requestTalkOfGimmicks(FMICharacter* character) {
    // The answer of requestTalk is discarded, so a character who cannot be talked to now is passed
    // over without a message.
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestTalk(character);
}

void requestExecOfGimmicks(int32_t gimmickIndex) {
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestGimmickExec(gimmickIndex);
}

constexpr FMGimmickStateRequests kServedGimmickRequests{&requestTalkOfGimmicks, &requestExecOfGimmicks};

// The world's requests this state core serves.
bool requestEventOfWorld(int32_t eventIndex) {
    // Asks for the event with startEvent off, a start value of 0 and the player visible, the same
    // values the map-change states use.
    FMStateCore* states = FMStateCore::getInstance();
    return states != nullptr && states->requestEvent(eventIndex, false, 0, true);
}

// Without a core the answer is false, the same as for a state that is not queued.
bool isQueuedForWorld(int32_t stateId) {
    const FMStateCore* states = FMStateCore::getInstance();
    return states != nullptr && states->isStateQueued(stateId);
}

void markReturnedForWorld() {
    if (FMStateCore* states = FMStateCore::getInstance())
        states->setReturned(true);
}

bool requestEncountOfWorld(int32_t fieldId, int32_t encountRow, bool firstStrike, int32_t kind) {
    FMStateCore* states = FMStateCore::getInstance();
    return states != nullptr && states->requestEncount(fieldId, encountRow, firstStrike, kind);
}

// Installed and uninstalled by address, so it has to live as long as the program and must not
// become a local.
constexpr FMWorldStateRequests kServedWorldRequests{&requestEventOfWorld, &isQueuedForWorld, &markReturnedForWorld,
                                                    &requestEncountOfWorld};

// Gives -1 both without a core and with an empty queue.
int32_t frontStateOfCore() {
    const FMStateCore* states = FMStateCore::getInstance();
    return states != nullptr ? states->getCurrentStateId() : -1;
}

} // namespace

// Hooks the new core into the facility gimmicks, the front-state query, the gimmick manager and
// the world. The installed functions find the core through getInstance, so s_instance has to be
// set for any of them to have an effect.
FMStateCore::FMStateCore() {
    s_instance = this;
    setFacilityRequests(servedRequests());
    FMFrontState::install(&frontStateOfCore);
    FMGimmickManager::setStateRequests(kServedGimmickRequests);
    FMWorldStateRequests::install(&kServedWorldRequests);
}

FMStateCore::~FMStateCore() {
    // The states are destroyed first, while s_instance and the hooks are still in place, so a
    // state's own cleanup can still reach the queue.
    clearStates();
    // Only the requests still pointing here are taken back.
    FMFacilityRequests requests = facilityRequests();
    const FMFacilityRequests served = servedRequests();
    // Clears a slot only if it still holds this module's function. If another module has replaced
    // jump, for example, that one stays and the other slots are set to null.
    const auto takeBack = [](auto& slot, auto mine) {
        if (slot == mine)
            slot = nullptr;
    };
    takeBack(requests.simpleEvent, served.simpleEvent);
    takeBack(requests.makeSystem, served.makeSystem);
    takeBack(requests.jump, served.jump);
    takeBack(requests.barrels, served.barrels);
    takeBack(requests.container, served.container);
    takeBack(requests.message, served.message);
    // The changes were made on a copy; nothing takes effect until it is written back.
    setFacilityRequests(requests);
    // A core built later has put itself into s_instance. The shared hooks then belong to it and
    // must not be removed by the older one.
    if (s_instance == this) {
        s_instance = nullptr;
        FMFrontState::uninstall(&frontStateOfCore);
        FMWorldStateRequests::uninstall(&kServedWorldRequests);
        const FMGimmickStateRequests& gimmickRequests = FMGimmickManager::getStateRequests();
        // The two functions were installed as one set and are taken back as one: if either has
        // been replaced, the whole set is left alone.
        if (gimmickRequests.talk == kServedGimmickRequests.talk &&
            gimmickRequests.gimmickExec == kServedGimmickRequests.gimmickExec)
            FMGimmickManager::setStateRequests({});
    }
}

// States made with createGameObject are freed through its counterpart, not with delete.
void FMStateCore::destroyState(FMIState* state) { destroyGameObject(state); }

// Puts the normal state at the bottom of an empty queue, where it is found again once the states
// pushed over it are gone.
void FMStateCore::initialize() { requestNormal(); }

// Only the front state moves; those behind it are paused until they come to the front. False tells
// the caller that the queue is empty.
bool FMStateCore::animate(float dt) {
    if (m_states.empty())
        return false;
    m_states.front()->animate(dt);
    return true;
}

bool FMStateCore::render() {
    if (m_states.empty())
        return false;
    m_states.front()->render();
    return true;
}

// Runs one frame of the queue: position events, removal of a dropped front, update of the front,
// removal of a finished front. Up to two states can leave in one call. False is returned only if
// the queue was empty at the start.
bool FMStateCore::update(float dt) {
    if (m_states.empty())
        return false;
    FMIState* front = m_states.front();
    // Position events are looked for only during free movement, so that they do not start on top
    // of a talk, a battle or another event.
    if (front->getStateId() == FM_STATE_NORMAL) {
        if (FMWorld* world = FMWorld::getInstance())
            world->checkPositionEvents();
        // The check can push an event state through requestEventOfWorld, so the front is read
        // again. The new state then gets its first update in this same frame.
        front = m_states.front();
    }
    bool removed = false;
    // A state marked to be dropped is removed without another update, and the one behind it is
    // updated in its place.
    if (front->isDropped()) {
        removeFront();
        removed = true;
        // With no state left there is nothing to update, and reading front() of an empty queue
        // would be undefined. The return is recorded first because the line at the end is not
        // reached.
        if (m_states.empty()) {
            m_returned = true;
            return true;
        }
        front = m_states.front();
    }
    front->update(dt);
    // A request made during the update has put a new state in front: the updated state stays
    // queued (done or not) until it is in front again.
    front = m_states.front();
    // The test applies to whatever is in front now. If the normal state has just pushed a talk,
    // the talk is tested and the normal state stays, even if it was marked done.
    if (front->isDone()) {
        removeFront();
        removed = true;
    }
    // Raised after either kind of removal: a state that was waiting has come to the front. It is
    // never lowered here.
    if (removed)
        m_returned = true;
    return true;
}

int32_t FMStateCore::getCurrentStateId() const { return m_states.empty() ? -1 : m_states.front()->getStateId(); }

// Destroys from front to back, so the newest state goes first.
void FMStateCore::clearStates() {
    while (!m_states.empty())
        removeFront();
}

void FMStateCore::removeFront() {
    if (m_states.empty())
        return;
    // Taken out of the queue before it is destroyed, so code run by its destructor no longer finds
    // it there.
    FMIState* state = m_states.front();
    m_states.pop_front();
    destroyState(state);
}

// Removes the first match counted from the front and no more, even if several states share the id.
// Unlike the removals in update, this does not set m_returned.
void FMStateCore::removeStateById(int32_t id) {
    const auto found =
        std::find_if(m_states.begin(), m_states.end(), [id](const FMIState* state) { return state->getStateId() == id; });
    if (found == m_states.end())
        return;
    FMIState* state = *found;
    m_states.erase(found);
    destroyState(state);
}

// Looks through the whole queue, waiting states included, while getCurrentStateId sees only the
// front.
bool FMStateCore::isStateQueued(int32_t id) const {
    return std::any_of(m_states.begin(), m_states.end(),
                       [id](const FMIState* state) { return state->getStateId() == id; });
}

// Takes ownership of the state: the queue destroys it later. Null is accepted and reported as
// false, so the request methods can pass on the result of createGameObject without a test of their
// own.
bool FMStateCore::pushState(FMIState* state) {
    if (state == nullptr)
        return false;
    // Initialised before it is queued: during initialize, getCurrentStateId still names the state
    // that was in front before. Values that initialize reads must already be set by the caller.
    state->initialize();
    m_states.push_front(state);
    return true;
}

// ---- requests ----

bool FMStateCore::requestNormal() { return pushState(createGameObject<FMStateNormal>()); }

bool FMStateCore::requestChangeFieldMap(const int32_t* origin, const FMMapEntry& destination, int32_t reserved,
                                        bool resetLoadingIcon, bool reservedFlag) {
    auto* state = createGameObject<FMStateChangeFieldMap>();
    if (state == nullptr)
        return false;
    // Stored only after the state was created, so a failed request does not disturb the previous
    // one. Only origin[0] is read; without an origin the map is -1. The event checks of the state
    // read these values back.
    FieldTransition::setChangeRequest(0, origin != nullptr ? origin[0] : -1, 0);
    // All options are set before pushState because initialize chooses its first mode from them.
    state->destination = destination;
    state->reserved = reserved;
    state->resetLoadingIcon = resetLoadingIcon;
    state->reservedFlag = reservedFlag;
    return pushState(state);
}

// Fills in the map's start position as the place of arrival. If the map information or the record
// is missing, only the map number is set, the position keeps its defaults, and the change is still
// requested.
bool FMStateCore::requestChangeFieldMapToMap(const int32_t* origin, int32_t map, int32_t reserved,
                                             bool resetLoadingIcon, bool reservedFlag) {
    FMMapEntry destination;
    destination.mapNo = map;
    if (const FMDataInformation* info = FMDataInformation::getInstance())
        if (const FMMapRecord* record = info->getMapInfo(map)) {
            destination.x = record->startPosition.getX();
            destination.y = record->startPosition.getY();
            destination.z = record->startPosition.getZ();
        }
    return requestChangeFieldMap(origin, destination, reserved, resetLoadingIcon, reservedFlag);
}

bool FMStateCore::requestChangeFieldMapEx(const FMMapEntry& destination, bool checkAfterEvents,
                                          bool checkAnnihilationReturn, bool resetLoadingIcon, bool restoreMusic,
                                          bool keepCharacters) {
    auto* state = createGameObject<FMStateChangeFieldMap>();
    if (state == nullptr)
        return false;
    state->destination = destination;
    // Skips the event check before leaving. Nor is a new change request stored, so a check after
    // arrival works with the origin that was stored last.
    state->checkBeforeEvents = false;
    state->checkAfterEvents = checkAfterEvents;
    state->checkAnnihilationReturn = checkAnnihilationReturn;
    state->resetLoadingIcon = resetLoadingIcon;
    state->restoreMusic = restoreMusic;
    state->keepCharacters = keepCharacters;
    return pushState(state);
}

bool FMStateCore::requestChangeWorldMap(int32_t originMap, int32_t linkKey, int32_t reserved, int32_t reservedValue0,
                                        int32_t reservedValue1, bool resetLoadingIcon) {
    auto* state = createGameObject<FMStateChangeWorldMap>();
    if (state == nullptr)
        return false;
    // The origin is kept in two places for two readers: enterBeforeLeave takes it from
    // FieldTransition for the event check, enterLeave takes it from the state for the mode change.
    FieldTransition::setChangeRequest(0, originMap, linkKey);
    state->origin.mapNo = originMap;
    state->origin.entry = linkKey;
    state->reserved = reserved;
    state->reservedValues[0] = reservedValue0;
    state->reservedValues[1] = reservedValue1;
    state->resetLoadingIcon = resetLoadingIcon;
    return pushState(state);
}

// Pushes the event state and then brings up the loading icon. The order keeps the icon hidden when
// the state could not be created.
bool FMStateCore::requestEvent(int32_t eventId, bool startEvent, int32_t startValue, bool playerVisible) {
    if (!pushState(createGameObject<FMStateEvent>(eventId, startEvent, startValue, playerVisible)))
        return false;
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    ambrix::AXNowLoading* icon = framework != nullptr ? framework->getNowLoading() : nullptr;
    // An icon that is already showing is left alone and not started again.
    if (icon != nullptr && !icon->isVisible())
        icon->setVisible(true, true);
    return true;
}

// Gives a running event its field state if it does not have one in front. The test against
// FM_STATE_EVENT keeps repeated calls from stacking event states for the same event.
bool FMStateCore::requestPendingEvent() {
    FMCore* mode = FMCore::getInstance();
    EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    const Event* front = events != nullptr ? events->getRunningEvent() : nullptr;
    if (front == nullptr || getCurrentStateId() == FM_STATE_EVENT)
        return false;
    return requestEvent(front->getEventIndex(), false, 0, true);
}

// ---- talks ----

namespace {

// The shop kinds of an appearance entry's call_menu (FM_CALLMENU_SHOP_GROCER .. DOLLMAKE).
constexpr int32_t kLastShopCallMenu = 8;

// Whether the NPC can be talked to now.
bool isTalkable(FMICharacter* npc) {
    // The order matters: the null test protects the calls after it, and a true result assures
    // requestTalk that getNpcEntry can be dereferenced.
    if (npc == nullptr || !npc->isAttached() || npc->getNpcEntry() == nullptr)
        return false;
    // A character without an event executor counts as free; only a busy one refuses the talk.
    FMCharacterEvent* exec = npc->getEventExec();
    return exec == nullptr || !exec->isBusy();
}

// The model's id comes first, as the model may carry another id than the character; without a
// model the character's own id is used.
int32_t talkCharaIdOf(const FMICharacter& npc) {
    return npc.getModel() != nullptr ? npc.getModel()->getCharaId() : npc.getCharaId();
}

} // namespace

bool FMStateCore::requestTalk(FMICharacter* npc) {
    if (!isTalkable(npc))
        return false;
    // Values from 0 to 8 open a shop, both ends included. With 8 the request goes to requestShop;
    // with -1 or 9 it becomes an ordinary talk.
    const int32_t menu = npc->getNpcEntry()->callMenu;
    if (menu >= 0 && menu <= kLastShopCallMenu)
        return requestShop(npc);
    return pushState(createGameObject<FMStateTalk>(npc, FMCharacterCore::fieldIdOf(npc), talkCharaIdOf(*npc)));
}

// Does not look at the menu value, so a direct call opens the shop state for any character who can
// be talked to.
bool FMStateCore::requestShop(FMICharacter* npc) {
    if (!isTalkable(npc))
        return false;
    return pushState(createGameObject<FMStateShop>(npc, FMCharacterCore::fieldIdOf(npc), talkCharaIdOf(*npc)));
}

bool FMStateCore::requestMessage(const std::vector<BalloonMessageRecord>& messages, bool freezeCharacters) {
    return pushState(createGameObject<FMStateMessage>(messages, freezeCharacters));
}

// ---- items ----

bool FMStateCore::requestGetItem(const std::vector<FMItemLogRecord>& items, std::vector<FMItemLogRecord>* obtained,
                                 bool* obtainedFlag, bool* secondFlag) {
    auto* state = createGameObject<FMStateGetItem>();
    if (state == nullptr)
        return false;
    // Here initialize runs before the request is handed over, the reverse of the other requests.
    // That is why the state is queued by hand: pushState would initialise it a second time, after
    // setRequest.
    state->initialize();
    state->setRequest(items, obtained, obtainedFlag, secondFlag);
    m_states.push_front(state);
    return true;
}

bool FMStateCore::requestGetPrizeItem() { return pushState(createGameObject<FMStateGetPrizeItem>()); }

bool FMStateCore::requestSelectItem(std::vector<int32_t>* result, const FMSelectItemRequest& request) {
    return pushState(createGameObject<FMStateSelectItem>(result, request));
}

// ---- gimmick actions ----

bool FMStateCore::requestGimmickJump(const Vector3& target, float gravity, float duration) {
    return pushState(createGameObject<FMStateGimmickJump>(target, gravity, duration));
}

bool FMStateCore::requestGimmickBarrels(int32_t gimmickIndex, int32_t systemMessage) {
    return pushState(createGameObject<FMStateGimmickBarrels>(gimmickIndex, systemMessage));
}

bool FMStateCore::requestGimmickContainer() { return pushState(createGameObject<FMStateGimmickContainer>()); }
bool FMStateCore::requestThrowContainer() { return pushState(createGameObject<FMStateThrowContainer>()); }
bool FMStateCore::requestShopAutoRep() { return pushState(createGameObject<FMStateShopAutoRep>()); }

bool FMStateCore::requestGimmickExec(int32_t gimmickIndex) {
    return pushState(createGameObject<FMStateGimmickExec>(gimmickIndex));
}

bool FMStateCore::requestGimmickReact(int32_t gimmickIndex, int32_t descriptorIndex) {
    // A null from create needs no test here, since pushState turns it into false.
    return pushState(FMStateGimmickReactMainStream::create(gimmickIndex, descriptorIndex));
}

bool FMStateCore::requestGimmickReactWithItems(int32_t gimmickIndex, const std::vector<FMItemLogRecord>& items,
                                               int32_t collectKey, int32_t descriptorIndex) {
    FMStateGimmickReactMainStream* stream = FMStateGimmickReactMainStream::create(gimmickIndex, descriptorIndex);
    // This test cannot be left to pushState, because the key and the items are set on the stream
    // first.
    if (stream == nullptr)
        return false;
    stream->setCollectKey(collectKey);
    stream->setItemsToGive(items);
    return pushState(stream);
}

bool FMStateCore::requestGimmickReactBridge(int32_t gimmickIndex, int32_t descriptorIndex) {
    return requestGimmickReact(gimmickIndex, descriptorIndex);
}

// ---- battles, dungeons and small states ----

bool FMStateCore::requestGimmickForceEncount(int32_t gimmickIndex, FMICharacter* enemy, int32_t kind) {
    // A forced battle may start only from free movement or from a running gimmick, and only once:
    // the second test looks through the whole queue, not just its front. An empty queue gives -1
    // and is refused too.
    const int32_t front = getCurrentStateId();
    if ((front != FM_STATE_NORMAL && front != FM_STATE_GIMMICK_EXEC) || isStateQueued(FM_STATE_GIMMICK_FORCE_ENCOUNT))
        return false;
    auto* state = createGameObject<FMStateGimmickForceEncount>();
    if (state == nullptr)
        return false;
    state->enemy = enemy;
    state->gimmickIndex = gimmickIndex;
    state->firstStrikeKind = kind;
    // Without an enemy, or with one that has no brain, encountRow keeps the default of the state.
    if (enemy != nullptr && enemy->getBrain() != nullptr)
        state->encountRow = enemy->getBrain()->getEncountGroup();
    return pushState(state);
}


bool FMStateCore::requestEncount(int32_t fieldId, int32_t encountRow, bool firstStrike, int32_t value) {
    auto* state = createGameObject<FMStateEncount>();
    if (state == nullptr)
        return false;
    state->enemyId = fieldId;
    state->encountRow = encountRow;
    // The flag becomes 1 or 0 in the same member that requestGimmickForceEncount fills with its
    // kind unchanged.
    state->firstStrikeKind = firstStrike ? 1 : 0;
    state->requestValue = value;
    return pushState(state);
}

bool FMStateCore::requestAnnihilation() {
    // The field the defeat leads to counts as entered from this map, by the entry it was entered
    // at (its map-change event checks read this origin).
    FieldTransition::setChangeRequest(0, getCurrentFieldMapId(), UserDataGlobal::getAnnihilationValue());
    return pushState(createGameObject<FMStateAnnihilation>());
}

bool FMStateCore::requestEnterDungeon(int32_t missionNo, int32_t dungeonSetNo, int32_t entranceGimmickIndex) {
    const FMWorld* world = FMWorld::getInstance();
    // The restart point is written only from outside, so going from one dungeon into another keeps
    // the place where the player left the field. Without a world nothing is saved, but the dungeon
    // state is still requested.
    if (world != nullptr && !world->isInDungeon()) {
        // The restart point: this map at the player's place, in metres.
        Vector3 at(0.0f);
        if (const FMICharacter* player = FMGlobal::getPlayer())
            at = player->getPosition();
        // The words are integers, so each float is stored by its bit pattern and must be read back
        // the same way. A coordinate of 250 becomes 2.5 metres; an ordinary conversion would cut
        // it down to 2. Without a player the place is the origin.
        const int32_t words[6] = {world->getFieldMapId(),
                                  std::bit_cast<int32_t>(0.0f),
                                  std::bit_cast<int32_t>(at.getX() * 0.01f),
                                  std::bit_cast<int32_t>(at.getY() * 0.01f),
                                  std::bit_cast<int32_t>(at.getZ() * 0.01f),
                                  0};
        UserDataFMap::setRestartPoint(words);
    }
    return pushState(createGameObject<FMStateEnterDungeon>(missionNo, dungeonSetNo, entranceGimmickIndex));
}

bool FMStateCore::requestEnterDungeonForMission(int32_t missionNo) {
    // Filled in by findMissionDungeon. A mission without a dungeon returns false before any
    // restart point is written or state is pushed.
    int32_t setNo = -1;
    if (!findMissionDungeon(missionNo, setNo))
        return false;
    // The last -1 says that no entrance gimmick is involved.
    return requestEnterDungeon(missionNo, setNo, -1);
}

bool FMStateCore::requestExitDungeon(bool skipQuestion) {
    return pushState(createGameObject<FMStateExitDungeon>(skipQuestion));
}

// True means that the question was queued, not that it was answered. The choice comes later
// through the answer pointer, so the caller has to keep the target alive until then.
bool FMStateCore::requestSelectAlternative(bool* answer, int32_t messageNo, int32_t yesTextId, int32_t noTextId,
                                           bool stopPlayer, bool holdEnemies) {
    return pushState(
        createGameObject<FMStateSelectAlternative>(answer, messageNo, yesTextId, noTextId, stopPlayer, holdEnemies));
}

bool FMStateCore::requestLogViewer() { return pushState(createGameObject<FMStateLogViewer>()); }

bool FMStateCore::requestAreamap() { return pushState(createGameObject<FMStateAreamap>()); }

bool FMStateCore::requestSaveLoad() { return pushState(createGameObject<FMStateSaveLoad>()); }

// The page goes to the constructor, so it is already known when pushState calls initialize.
bool FMStateCore::requestMenuMain(int32_t page) { return pushState(createGameObject<FMStateMenuMain>(page)); }

bool FMStateCore::requestSchoolMap() { return pushState(createGameObject<FMStateSchoolMap>()); }

bool FMStateCore::requestTransitionTimePart(int32_t kind) {
    return pushState(createGameObject<FMStateTransitionTimePart>(kind));
}




bool FMStateCore::requestFreeSpace() { return pushState(createGameObject<FMStateFreeSpace>()); }

// The facility gimmicks arrive here through requestSimpleEventOfGimmick, which reports a false
// result as a dropped request.
bool FMStateCore::requestSimpleEvent(int32_t simpleEventId, int32_t keyHigh, int32_t keyLow) {
    return pushState(createGameObject<FMStateSimpleEvent>(simpleEventId, keyHigh, keyLow));
}

bool FMStateCore::requestGimmickMakeSystem() { return pushState(createGameObject<FMStateGimmickMakeSystem>()); }


