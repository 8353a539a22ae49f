// The dungeon exit state.
#include "field/dungeon/FMStateExitDungeon.h"

#include "core/event/EventManager.h"
#include "core/gamemode/FieldTransition.h"
#include "data/story/DungeonData.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMCore.h"
#include "field/data/FMDataInformation.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/character/FMPlayer.h"
#include "field/states/FMStateCore.h"
#include "field/world/FMWorld.h"
#include "field/dungeon/FMDungeonEvents.h"
#include "field/dungeon/FMStateEnterDungeon.h"
#include "menu/MissionManager.h"
#include "save/party/UserDataParty.h"
#include "ui/overlays/NowLoadingIcon.h"

namespace {

// Leads the party out of a dungeon run and back to the map stored on entry. The state asks whether
// to leave, plays the exit event on a yes, then resets what belonged to the run and requests the
// map change; a no simply ends the state. Enemies are kept waiting from initialize() until
// finalize(). The event counts as over when no event is running and the player's motion has ended,
// and a missing event manager or player does not hold it up.
bool isExitEventOver() {
    FMCore* mode = FMCore::getInstance();
    const EventManager* events = mode != nullptr ? mode->getEventManager() : nullptr;
    const FMICharacter* player = FMGlobal::getPlayer();
    return (events == nullptr || !events->isEventRunning()) && (player == nullptr || player->isEndMotin());
}

} // namespace

FMStateExitDungeon::FMStateExitDungeon(bool skipQuestion)
    : m_runner(std::make_unique<UtilMode<FMStateExitDungeon>>(this)), m_skipQuestion(skipQuestion) {
    using S = FMStateExitDungeon;
    // As in the entry state, the order of these calls gives the modes their numbers and has to
    // match the MODE_ constants.
    m_runner->addMode(&S::enterQuestion, &S::updateQuestion, nullptr);
    m_runner->addMode(nullptr, &S::updateDeclined, nullptr);
    m_runner->addMode(&S::enterExitEvent, &S::updateExitEvent, nullptr);
    m_runner->addMode(nullptr, &S::updateLoadingIcon, nullptr);
    m_runner->addMode(&S::enterReturn, &S::updateReturn, nullptr);
    m_runner->setHooks(nullptr, nullptr, nullptr, &S::draw);
}

// Calling finalize() here too lets the enemies go even if the state is destroyed without having
// been finalized. A second run just clears the same flag again.
FMStateExitDungeon::~FMStateExitDungeon() { finalize(); }

void FMStateExitDungeon::initialize() {
    setStateId(FM_STATE_DUNGEON);
    if (auto* player = dynamic_cast<FMPlayer*>(FMGlobal::getPlayer()))
        player->stopAndSetMotion(0, -1, 0.9f, true, false);
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(true);
    // Skipping the question skips the exit event as well: the state starts directly with the
    // return.
    m_runner->changeMode(m_skipQuestion ? MODE_RETURN : MODE_QUESTION);
}

void FMStateExitDungeon::finalize() {
    if (FMCharacterCore* characters = FMGlobal::getCharacterCore())
        characters->setEnemiesWaiting(false);
}

bool FMStateExitDungeon::update(float dt) {
    if (FMWorld* world = FMWorld::getInstance())
        world->animate(dt);
    m_runner->update(dt);
    return true;
}

bool FMStateExitDungeon::render() {
    m_runner->draw();
    return true;
}

void FMStateExitDungeon::draw() {
    if (FMWorld* world = FMWorld::getInstance())
        world->render();
}

void FMStateExitDungeon::enterQuestion() {
    if (FMStateCore* states = FMStateCore::getInstance())
        states->requestSelectAlternative(&m_choice, kExitQuestion, FMStateEnterDungeon::kYesTextId,
                                         FMStateEnterDungeon::kNoTextId, false, false);
}

// The answer counts once this state is the current one again, after the question has closed.
int32_t FMStateExitDungeon::updateQuestion(float) {
    const FMStateCore* states = FMStateCore::getInstance();
    if (states != nullptr && states->getCurrentStateId() == FM_STATE_DUNGEON)
        m_runner->changeMode(m_choice ? MODE_EXIT_EVENT : MODE_DECLINED);
    return 0;
}

// Staying changes nothing about the run: the mission, the return map and the in-dungeon flag are
// left as they were.
int32_t FMStateExitDungeon::updateDeclined(float) {
    setDone(true);
    return 0;
}

void FMStateExitDungeon::enterExitEvent() {
    const FMICharacter* player = FMGlobal::getPlayer();
    dungeonevent::startDungeonEvent(dungeonevent::buildExitEvent(player != nullptr ? player->getCharaTag() : 0));
}

int32_t FMStateExitDungeon::updateExitEvent(float) {
    if (isExitEventOver())
        m_runner->changeMode(MODE_RETURN);
    return 0;
}

int32_t FMStateExitDungeon::updateLoadingIcon(float) {
    NowLoadingIcon::setMode(0);
    m_runner->changeMode(MODE_RETURN);
    return 0;
}

// Runs once on entering the mode, before updateReturn() looks for a map, so the mission and the
// temporary party parameters are reset even when there turns out to be no map to return to.
void FMStateExitDungeon::enterReturn() {
    if (MissionManager* missions = MissionManager::peekInstance())
        missions->resetCurrentMission();
    UserDataParty::clearTempUpParams();
    setDungeonStateFlag(1);
}

int32_t FMStateExitDungeon::updateReturn(float) {
    if (isDone())
        return 0;
    // Set before the early returns, so a missing world or state core ends the state instead of
    // repeating the attempt on each update.
    setDone(true);
    FMWorld* world = FMWorld::getInstance();
    FMStateCore* states = FMStateCore::getInstance();
    if (world == nullptr || states == nullptr)
        return 0;
    // Has to be read before it is overwritten below. With 12 stored, the destination becomes map
    // 12 and the store becomes -1.
    const int32_t map = world->getReturnMap();
    FMMapEntry destination;
    destination.mapNo = map;
    // The map's record supplies the start position and facing. Without a record just the map
    // number is set and the rest of the destination keeps its defaults.
    if (const FMDataInformation* info = FMDataInformation::getInstance())
        if (const FMMapRecord* record = info->getMapInfo(map)) {
            destination.angle = record->angle;
            destination.x = record->startPosition.getX();
            destination.y = record->startPosition.getY();
            destination.z = record->startPosition.getZ();
        }
    world->setReturnMap(-1);
    // Clearing the flag is what allows the next entry from the field to store a new return map,
    // because FMStateEnterDungeon does so just while the world is not in a dungeon. It happens
    // before the map check, so the flag goes down even without a map.
    world->setInDungeon(false);
    // Without a stored map (the run was not entered from the field) there is nowhere to go back to.
    if (map < 0)
        return 0;
    states->requestChangeFieldMapEx(destination, true, false, false, false, false);
    FieldTransition::setChangeRequest(0, map, 0);
    return 0;
}
