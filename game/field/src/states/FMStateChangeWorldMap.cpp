// The world-map change state.
#include "field/states/FMStateChangeWorldMap.h"

#include "core/gamemode/FieldTransition.h"
#include "core/gamemode/GameModeCreateData.h"
#include "event/Contrast.h"
#include "event/EventCheck.h"
#include "field/mode/FMCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "save/sections/UserDataEvent.h"
#include "ui/overlays/NowLoadingIcon.h"

namespace {

// Event flag 0, "EVENT_FLAG_DUMMY_FLAG".
constexpr int32_t kDummyEventFlag = 0;
// The player stops and eases into its idle motion over this time when the change begins.
constexpr float kWorldMapStandBlend = 0.9f;

} // namespace

FMStateChangeWorldMap::FMStateChangeWorldMap()
    : m_runner(std::make_unique<UtilMode<FMStateChangeWorldMap>>(this)) {
    using S = FMStateChangeWorldMap;
    // changeMode selects by number, so the order of these calls has to follow the MODE_ constants.
    // A mode inserted in the middle shifts all that come after it.
    m_runner->addMode(&S::enterBeforeLeave, &S::updateBeforeLeave, nullptr);
    m_runner->addMode(nullptr, &S::updateLoadingIcon, nullptr);
    m_runner->addMode(&S::enterLeave, &S::updateLeave, nullptr);
    m_runner->addMode(nullptr, &S::updateEnd, nullptr);
    m_runner->setHooks(nullptr, nullptr, nullptr, &S::draw);
}

FMStateChangeWorldMap::~FMStateChangeWorldMap() { finalize(); }

// Picks the starting point of the chain: the event check if wanted, else the loading icon step if
// wanted, else the leave itself. The later modes always lead on to MODE_LEAVE and MODE_END.
void FMStateChangeWorldMap::initialize() {
    if (checkBeforeEvents)
        m_runner->changeMode(MODE_BEFORE_LEAVE);
    else
        m_runner->changeMode(resetLoadingIcon ? MODE_LOADING_ICON : MODE_LEAVE);
    if (FMICharacter* player = FMGlobal::getPlayer())
        player->stopAndSetMotion(0, -1, kWorldMapStandBlend, true, false);
    setStateId(FM_STATE_CHANGE_WORLD_MAP);
}

bool FMStateChangeWorldMap::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateChangeWorldMap::render() {
    m_runner->draw();
    return true;
}

void FMStateChangeWorldMap::draw() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}

void FMStateChangeWorldMap::enterBeforeLeave() {
    // The start values are overwritten by the request that requestChangeWorldMap stored. Leaving
    // map 12 by link key 3 gives key {0, 12, 3}, which selects the link entry and supplies the
    // first two values of the event query.
    int32_t key[3] = {0, -1, 0};
    FieldTransition::getChangeRequest(key[0], key[1], key[2]);
    MapLinkEntry link;
    findLinkTableEntry(link, key, false, nullptr);
    const int32_t linkValue = link.destination.mapNumber;
    const int32_t eventId =
        askEventCheck(EventCheckQuery(EVENT_CHECK_TRIGGER_GROUP_MAP_CHANGE_BEFORE, {key[0], key[1], link.kind, linkValue}),
                      true)
            .eventIndex;
    // Negative means no event was found. Otherwise the event state is pushed in front of this one,
    // which stays queued and goes on from its present mode when it is in front again.
    if (eventId >= 0) {
        rememberEvent(eventId, false);
        if (FMStateCore* states = FMStateCore::getInstance())
            states->requestEvent(eventId, false, 0, true);
        // With an event in between, the icon step is given up: clearing the flag makes
        // updateBeforeLeave go straight to MODE_LEAVE. The white-in is started only when there was
        // no icon step to cancel.
        if (resetLoadingIcon)
            resetLoadingIcon = false;
        else if (FMWorld* world = FMWorld::getInstance())
            world->startContrast(CONTRAST_MODE_WHITE_IN, 0.0f);
    }
    if (FMCore* mode = FMCore::getInstance())
        mode->setRepeat(true);
}

int32_t FMStateChangeWorldMap::updateBeforeLeave(float) {
    // The flag is read again here because enterBeforeLeave may have cleared it since initialize.
    m_runner->changeMode(resetLoadingIcon ? MODE_LOADING_ICON : MODE_LEAVE);
    return 0;
}

int32_t FMStateChangeWorldMap::updateLoadingIcon(float) {
    NowLoadingIcon::setMode(0);
    m_runner->changeMode(MODE_LEAVE);
    return 0;
}

void FMStateChangeWorldMap::enterLeave() {
    const GAMEMODE_CREATE_DATA request(0, origin.mapNo, origin.entry);
    // When the map and link key lead to no mode, neither the mode change nor the black-out is
    // started, but the state still runs on to MODE_END and finishes.
    if (request.m_type != GAME_MODE_TYPE_NONE) {
        if (FMCore* mode = FMCore::getInstance())
            mode->changeMode(0, request);
        if (FMWorld* world = FMWorld::getInstance())
            world->startContrast(CONTRAST_MODE_BLACK_OUT, 0.0f);
    }
    // An id of -1 means that enterBeforeLeave remembered no event. Only then is the flag set to 0;
    // after an event it keeps its value.
    if (getEventId() == -1)
        UserDataEvent::setFlagValue(kDummyEventFlag, 0);
}

int32_t FMStateChangeWorldMap::updateLeave(float) {
    m_runner->changeMode(MODE_END);
    return 0;
}

int32_t FMStateChangeWorldMap::updateEnd(float) {
    // Done is what allows FMStateCore::update to remove and destroy this state.
    setDone(true);
    return 0;
}
