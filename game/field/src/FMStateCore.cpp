// The field's state queue.
#include "field/FMStateCore.h"

#include <algorithm>

#include "ambrix/core/Framework.h"
#include "ambrix/core/NowLoading.h"
#include "core/EventManager.h"
#include "core/FieldTransition.h"
#include "core/GameObjectHeap.h"
#include "field/FMCore.h"
#include "field/FMDataInformation.h"
#include "field/FMICharacter.h"
#include "field/FMStateChangeFieldMap.h"
#include "field/FMStateChangeWorldMap.h"
#include "field/FMStateEvent.h"
#include "field/FMStateNormal.h"
#include "field/FMWorld.h"

// Runs the field as a stack of states in which only the front one is animated, rendered and
// updated. A request creates a state, fills it in and pushes it to the front; the states behind it
// wait until it is removed. The core owns the queued states and destroys them on removal. Requests
// for encounters, gimmicks and talks do not become states but wait in lists of their own.
FMStateCore::FMStateCore() { s_instance = this; }

FMStateCore::~FMStateCore() {
    // The states are destroyed while s_instance is still set, so their destructors can still reach
    // the core.
    clearStates();
    if (s_instance == this)
        s_instance = nullptr;
}

void FMStateCore::destroyState(FMIState* state) { destroyGameObject(state); }

void FMStateCore::initialize() { requestNormal(); }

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

bool FMStateCore::update(float dt) {
    if (m_states.empty())
        return false;
    FMIState* front = m_states.front();
    // Position events are checked only while the normal state is in front. The check can push a
    // new state, which is why the front is read again afterwards.
    if (front->getStateId() == FM_STATE_NORMAL) {
        if (FMWorld* world = FMWorld::getInstance())
            world->checkPositionEvents();
        front = m_states.front();
    }
    bool removed = false;
    // A dropped state is destroyed without another update, and the state behind it gets its update
    // in this same frame.
    if (front->isDropped()) {
        removeFront();
        removed = true;
        if (m_states.empty()) {
            // The last state has gone and there is nothing left to update, but the removal still
            // has to be reported.
            m_returned = true;
            return true;
        }
        front = m_states.front();
    }
    front->update(dt);
    // A request made during the update has put a new state in front: the updated state stays
    // queued (done or not) until it is in front again.
    front = m_states.front();
    // The question goes to whatever is in front now, so a state pushed during the update that is
    // already done is removed in the same frame.
    if (front->isDone()) {
        removeFront();
        removed = true;
    }
    if (removed)
        m_returned = true;
    return true;
}

int32_t FMStateCore::getCurrentStateId() const { return m_states.empty() ? -1 : m_states.front()->getStateId(); }

void FMStateCore::clearStates() {
    while (!m_states.empty())
        removeFront();
}

void FMStateCore::removeFront() {
    if (m_states.empty())
        return;
    FMIState* state = m_states.front();
    // The state leaves the queue before it is destroyed, so code run by its destructor does not
    // find it there.
    m_states.pop_front();
    destroyState(state);
}

void FMStateCore::removeStateById(int32_t id) {
    // The search runs from the front, so with several states of the same id only the one nearest
    // the front is removed.
    const auto found =
        std::find_if(m_states.begin(), m_states.end(), [id](const FMIState* state) { return state->getStateId() == id; });
    if (found == m_states.end())
        return;
    FMIState* state = *found;
    m_states.erase(found);
    destroyState(state);
}

bool FMStateCore::isStateQueued(int32_t id) const {
    return std::any_of(m_states.begin(), m_states.end(),
                       [id](const FMIState* state) { return state->getStateId() == id; });
}

bool FMStateCore::pushState(FMIState* state) {
    // Accepting null lets callers pass the result of createGameObject() straight in and get false
    // if the creation failed.
    if (state == nullptr)
        return false;
    // The state is initialized before it is queued: during the call the old state is still in
    // front, and a state requested from inside it would end up behind this one.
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
    // The transition is recorded only once the state exists, so a failed creation leaves the
    // previous request in place. Only the first element of origin is read, and a null origin is
    // recorded as -1.
    FieldTransition::setChangeRequest(0, origin != nullptr ? origin[0] : -1, 0);
    // The fields have to be set before pushState(), because that calls initialize().
    state->destination = destination;
    state->reserved = reserved;
    state->resetLoadingIcon = resetLoadingIcon;
    state->reservedFlag = reservedFlag;
    return pushState(state);
}

bool FMStateCore::requestChangeFieldMapToMap(const int32_t* origin, int32_t map, int32_t reserved,
                                             bool resetLoadingIcon, bool reservedFlag) {
    FMMapEntry destination;
    destination.mapNo = map;
    // The map's start position is used as the destination. If the map has no record, the
    // coordinates keep the defaults of FMMapEntry and the change is requested all the same.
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
    // This variant turns the check before the change off, and unlike the other map changes it
    // records no request with FieldTransition.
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
    // As with field maps, the request is recorded after the state was created and before
    // pushState() initializes it.
    FieldTransition::setChangeRequest(0, originMap, linkKey);
    state->origin.mapNo = originMap;
    state->origin.entry = linkKey;
    state->reserved = reserved;
    state->reservedValues[0] = reservedValue0;
    state->reservedValues[1] = reservedValue1;
    state->resetLoadingIcon = resetLoadingIcon;
    return pushState(state);
}

bool FMStateCore::requestEvent(int32_t eventId, bool startEvent, int32_t startValue, bool playerVisible) {
    if (!pushState(createGameObject<FMStateEvent>(eventId, startEvent, startValue, playerVisible)))
        return false;
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    ambrix::AXNowLoading* icon = framework != nullptr ? framework->getNowLoading() : nullptr;
    // An icon that is already showing is left alone.
    if (icon != nullptr && !icon->isVisible())
        icon->setVisible(true, true);
    return true;
}

bool FMStateCore::requestPendingEvent() {
    FMCore* mode = FMCore::getInstance();
    EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    const Event* front = events != nullptr ? events->getRunningEvent() : nullptr;
    // Only the front state is compared, so an event state waiting further back does not prevent a
    // new one.
    if (front == nullptr || getCurrentStateId() == FM_STATE_EVENT)
        return false;
    // The event comes from getRunningEvent(), so the state is not asked to start it.
    return requestEvent(front->getEventIndex(), false, 0, true);
}

// ---- requests kept for states the field does not have yet ----

void FMStateCore::requestGimmickForceEncount(int32_t gimmickIndex, FMICharacter* enemy, int32_t kind) {
    // The enemy is remembered by serial because it may be destroyed while the request waits;
    // FMICharacter::findBySerial() then gives null. Serial 0 stands for a request without an
    // enemy.
    m_forceEncounts.push_back(ForceEncountRequest{gimmickIndex, enemy != nullptr ? enemy->getSerial() : 0u, kind});
}

bool FMStateCore::popForceEncount(ForceEncountRequest& out) {
    if (m_forceEncounts.empty())
        return false;
    // Requests come out oldest first. When there are none, the function returns false and leaves
    // the output untouched.
    out = m_forceEncounts.front();
    m_forceEncounts.erase(m_forceEncounts.begin());
    return true;
}

void FMStateCore::requestGimmickExec(int32_t gimmickIndex) { m_gimmickExecs.push_back(gimmickIndex); }

bool FMStateCore::popGimmickExec(int32_t& gimmickIndex) {
    if (m_gimmickExecs.empty())
        return false;
    // The order is again first in, first out, and the same gimmick can be queued more than once.
    gimmickIndex = m_gimmickExecs.front();
    m_gimmickExecs.erase(m_gimmickExecs.begin());
    return true;
}

void FMStateCore::requestTalk(FMICharacter* npc) {
    // A talk needs a partner, so a null character adds nothing, whereas a forced encounter is
    // queued even without an enemy.
    if (npc != nullptr)
        m_talks.push_back(npc->getSerial());
}

void FMStateCore::requestEncount(int32_t fieldId, int32_t encountNo, bool firstStrike, int32_t kind) {
    m_encounts.push_back(EncountRequest{fieldId, encountNo, firstStrike, kind});
}
