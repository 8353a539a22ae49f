// The NPC side of the character core: NPCs made from the NPC data and for events, the walk-up
// talk and the NPCs' speech balloons.
#include <algorithm>

#include "ambrix/core/GraphicsSettings.h"
#include "camera/Camera.h"
#include "camera/PositionTarget.h"
#include "event/Balloon.h"
#include "event/chara/Chara.h"
#include "field/brain/FMBrainBase.h"
#include "field/camera/FMCameraHelper.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMModeLink.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/character/FMNpcMessages.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/character/FMICharacter.h"
#include "field/character/FMNpc.h"
#include "save/sections/UserDataEvent.h"

namespace {

// NPC marker positions are in metres.
constexpr float kNpcMarkerScale = 100.0f;
// The character point the walk-up talk projects to the screen.
constexpr int32_t kApproachJoint = 3;

// Scales each axis by 100 into field units: a marker at (1.5, 0, -2) gives the point (150, 0,
// -200).
Vector3 markerPoint(const float (&p)[3]) {
    return Vector3(p[0] * kNpcMarkerScale, p[1] * kNpcMarkerScale, p[2] * kNpcMarkerScale);
}

} // namespace

// Makes one NPC through the installed factory, adds it to m_npcs and places it. A null return
// means nothing was added to the list. The given position counts only when the NPC has no marker,
// since a marker's own points win over it.
FMICharacter* FMCharacterCore::createNpc(int32_t charaId, int32_t mapIndex, int32_t modelParam, int32_t mode,
                                         const FMDataNpcOutput* placement, const Vector3& position, bool createNow) {
    if (charaId == -1)
        return nullptr;
    const Factory& factory = getFactory();
    if (!factory.npc)
        return nullptr;
    FMICharacter* npc = factory.npc(charaId, mapIndex, modelParam, placement, createNow);
    if (npc == nullptr)
        return nullptr;
    npc->initialize();
    m_npcs.push_back(npc);

    // Becomes true only for an NPC whose people record exists and has a non-empty script; without
    // a route the NPC goes straight to its standing point, whatever the mode.
    bool hasRoute = false;
    const FMDataNpcMgr* data = FMDataNpcMgr::getInstance();
    const FMDataNpcPeople* people =
        placement != nullptr && data != nullptr ? data->getNpcData(mapIndex, placement->peopleId) : nullptr;
    if (placement != nullptr && people != nullptr) {
        npc->setCollisionEnabled(!people->noCollision);
        npc->setGroundFollow(!people->noGravity);
        hasRoute = !people->script.empty();
    } else {
        // An NPC without a people record still collides but does not follow the ground, so it
        // keeps the height it is given.
        npc->setCollisionEnabled(true);
        npc->setGroundFollow(false);
    }

    if (const FMDataNpcMarker* marker = npc->getNpcMarker()) {
        bool walking = false;
        // In mode 1 an NPC with a route starts at its entry point and walks in, but only if that
        // point is in view range; otherwise it appears at its standing point.
        if (mode == 1 && hasRoute) {
            npc->setPosition(markerPoint(marker->inPos));
            // Tests the position just set, so the NPC has to be moved to the entry point first.
            // The 0 makes the test use the stage's own character display distance.
            if (npc->updateInView(0.0f)) {
                if (FMBrainBase* brain = npc->getBrain())
                    brain->setIsNeedMove(true);
                walking = true;
            }
        }
        // Also reached after a failed view test, so this overwrites the entry point tried above
        // and tells the brain that no walk is needed.
        if (!walking) {
            npc->setPosition(markerPoint(marker->pos));
            if (FMBrainBase* brain = npc->getBrain())
                brain->setIsNeedMove(false);
        }
    } else {
        npc->setPosition(position);
    }

    // Done after placing, because the collision body is created at the character's stored
    // position. The model comes first, attached at once because deferring is off.
    if (!npc->isAttached()) {
        npc->recreateModel(false);
        npc->createCollision(1.0f, 1.0f);
    }
    return npc;
}

// Creates an NPC for each active entry that has a people record on this map. With mode 1 the
// entries already bound to a standing NPC are passed over, so no one is made twice; other modes
// ignore the flag.
void FMCharacterCore::createNpcsForMap(int32_t mapIndex, int32_t mode) {
    FMDataNpcMgr* data = FMDataNpcMgr::getInstance();
    if (data == nullptr)
        return;
    for (size_t i = 0; i < data->getActiveCount(); ++i) {
        const FMDataNpcOutput* placement = data->getActiveEntry(i);
        if (placement == nullptr || (mode == 1 && placement->bound))
            continue;
        const FMDataNpcPeople* people = data->getNpcData(mapIndex, placement->peopleId);
        if (people == nullptr)
            continue;
        // The zero position is only a fallback for an NPC without a marker.
        FMICharacter* npc = createNpc(people->charaId, mapIndex, people->motIdx, mode, placement,
                                      Vector3(0.0f, 0.0f, 0.0f), false);
        // Comes after creation because the think state is held by the brain; an NPC without one
        // ignores the call.
        if (npc != nullptr)
            npc->setThinkState(mode);
    }
}

// Gives the map's refreshed entries to the NPCs already standing and creates the rest. It returns
// false, with balloons and NPCs untouched, when there is no NPC data or the data belongs to
// another map.
bool FMCharacterCore::rebindStandingNpcs(int32_t mapIndex) {
    FMDataNpcMgr* npcData = FMDataNpcMgr::getInstance();
    if (npcData == nullptr || npcData->getFieldMap() != mapIndex)
        return false;
    // Balloon messages are built from an NPC's entry, so the open ones are closed before the
    // entries change hands.
    closeAllNpcBalloons();
    npcData->updateActiveEntries();
    // The newcomers join the list while the manager hands out entries: it walks a copy.
    const std::vector<FMICharacter*> standing = m_npcs;
    // Has to run between the refresh of the entries and the creation below, which skips entries by
    // their bound flag.
    npcData->bindCharacters(mapIndex, standing);
    // The entries nobody took come as newcomers who join.
    createNpcsForMap(mapIndex, 1);
    return true;
}

void FMCharacterCore::refreshTalkIcons() {
    for (FMICharacter* npc : m_npcs)
        if (auto* person = dynamic_cast<FMNpc*>(npc))
            person->updateTalkIcon(false);
}

// Adds an NPC for an event, without a placement. Null does not only mean a failed creation: it is
// also the answer when the id equals the stored flag value or when an NPC with that id is already
// in the list.
FMICharacter* FMCharacterCore::addEventNpc(int32_t charaId, int32_t mapIndex, int32_t modelParam) {
    if (charaId == UserDataEvent::getFlagValue4() || findNpcByCharaId(charaId) != nullptr)
        return nullptr;
    return createNpc(charaId, mapIndex, modelParam, 0, nullptr, Vector3(0.0f, 0.0f, 0.0f), true);
}

// Runs the walk-up talk test and returns true only when the access check reports the button and a
// field mode exists. The early exits differ: those through hideNearIcon take the icon down, while
// a plain false leaves it as it is.
bool FMCharacterCore::checkNpcApproach() {
    FMICharacter* player = m_player;
    FMBrainBase* brain = player != nullptr ? player->getBrain() : nullptr;
    if (brain == nullptr)
        return false;
    // The icon an unforced access showed goes when no NPC can be talked to now; it stays while
    // the NPC's model is missing or the camera moves, and checkAccess keeps it up to date.
    const auto hideNearIcon = []() {
        if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
            advertise->hideNearAccessIcon();
        return false;
    };
    // The player must be on the ground, able to interact and under the user's own control; under
    // an event brain, for example, no talk is offered.
    if (!player->isLanded() || brain->isInAir() || !brain->canInteract() || brain->getKind() != BRAIN_MODE_USER)
        return hideNearIcon();
    FMICharacter* npc = findNearestNpc(player->getStoredPosition());
    if (npc == nullptr)
        return hideNearIcon();
    if (npc->getModel() == nullptr)
        return false;
    FMCameraHelper* cameraHelper = FMGlobal::getCameraHelper();
    if (cameraHelper != nullptr && cameraHelper->isBusy())
        return false;
    // The NPC's joint is placed by the characters' own jobs this frame, so an NPC at the screen's
    // edge may answer either way; its icon stays, and checkAccess takes it down as it walks off.
    if (!isOnScreen(fieldIdOf(npc), kApproachJoint))
        return false;
    const FMDataNpcPeople* people = npc->getNpcPeople();
    const FMBrainBase* npcBrain = npc->getBrain();
    // An NPC without a brain may be talked to, but one driven by an event may not, nor one whose
    // model is not ready or is fading with distance.
    const bool qualifies = people != nullptr && people->talk && npc->isModelReady() && !npc->isDistanceFading() &&
                           (npcBrain == nullptr || npcBrain->getKind() != BRAIN_MODE_EVENT);
    if (!qualifies)
        return hideNearIcon();
    // With force off, this tests distance and facing and shows or hides the icon itself, so a
    // false here needs no further hiding.
    if (!npc->checkAccess(player, 0, false))
        return false;
    const FMModeLink* mode = FMModeLink::get();
    if (mode == nullptr)
        return false;
    // The callback is optional; the function still returns true when none is set.
    if (mode->askTalk != nullptr)
        mode->askTalk(npc);
    return true;
}

// Projects the joint and tests it against the screen with both borders included, so x = 0 and x =
// the screen width both count as on screen. A missing character, model or camera answers false.
bool FMCharacterCore::isOnScreen(int32_t fieldId, int32_t jointKind) const {
    const FMICharacter* character = findByFieldId(fieldId);
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    if (character == nullptr || character->getModel() == nullptr || camera == nullptr)
        return false;
    const Vector3 screen = camera->projectToScreen(getCharaPoint(*character->getModel(), jointKind), nullptr);
    return screen[0] >= 0.0f && screen[0] <= float(ambrix::getScreenWidth()) && screen[1] >= 0.0f &&
           screen[1] <= float(ambrix::getScreenHeight());
}

// Writes screen only on success; after a false return the caller's vector still holds its old
// value. Unlike isOnScreen, it looks the character up by character id and does not test the
// borders.
bool FMCharacterCore::projectCharaJoint(int32_t charaId, int32_t jointKind, Vector3& screen) const {
    const FMICharacter* character = findByCharaId(charaId);
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    if (character == nullptr || character->getModel() == nullptr || camera == nullptr)
        return false;
    screen = camera->projectToScreen(getCharaPoint(*character->getModel(), jointKind), nullptr);
    return true;
}

// ---- balloons ----

void FMCharacterCore::addBalloonCharacter(FMICharacter* character) {
    // Does not look for an earlier entry, so the same character can be listed twice;
    // removeBalloonCharacter drops every copy at once.
    if (character != nullptr)
        m_balloonCharacters.push_back(character);
}

void FMCharacterCore::removeBalloonCharacter(FMICharacter* character) { std::erase(m_balloonCharacters, character); }

bool FMCharacterCore::hasBalloonCharacter(const FMICharacter* character) const {
    return std::find(m_balloonCharacters.begin(), m_balloonCharacters.end(), character) != m_balloonCharacters.end();
}

// Builds the messages from the NPC's entry and opens a balloon on the first one. The core owns the
// balloon under the NPC's field id, and a balloon already stored under that id is replaced.
void FMCharacterCore::openNpcBalloon(FMICharacter* character) {
    if (character == nullptr)
        return;
    std::vector<BalloonMessageRecord> messages;
    const int32_t fieldId = fieldIdOf(character);
    // The lambda lets the builder find other NPCs of this core by character id while it makes the
    // messages.
    buildNpcMessages(character->getNpcEntry(), messages, false, nullptr, -1, fieldId, true,
                     [this](int32_t charaId) { return findNpcByCharaId(charaId); });
    auto balloon = std::make_unique<Balloon>();
    balloon->setMessages(messages);
    balloon->showMessage(0, true);
    balloon->setMessageBase(0);
    // The range is inclusive at both ends: three messages give 0 to 2.
    balloon->setMessageRange(0, int32_t(messages.size()) - 1);
    m_balloons[fieldId] = std::move(balloon);
}

// Closing an id that is negative or has no balloon does nothing, so callers need not check first.
void FMCharacterCore::closeNpcBalloon(int32_t fieldId) {
    if (fieldId < 0)
        return;
    auto it = m_balloons.find(fieldId);
    if (it == m_balloons.end())
        return;
    // The erase that follows destroys the balloon, so a pointer taken earlier from getBalloon must
    // not be used after this call.
    it->second->startClose();
    m_balloons.erase(it);
}

// Returns true once the talk is over, which includes finding no balloon, and false while messages
// remain. With a last index of 2, a call at index 1 moves on and returns false; a call at index 2
// closes the balloon and returns true. A negative id answers false.
bool FMCharacterCore::advanceNpcBalloon(int32_t fieldId) {
    if (fieldId < 0)
        return false;
    auto it = m_balloons.find(fieldId);
    if (it == m_balloons.end())
        return true;
    if (it->second->getCurrentIndex() >= it->second->getLastIndex()) {
        closeNpcBalloon(fieldId);
        return true;
    }
    it->second->nextMessage();
    return false;
}

void FMCharacterCore::closeAllNpcBalloons() {
    std::vector<FMICharacter*> characters;
    // Swapping empties the member list before any brain is called, so a removal from that list
    // during the loop cannot disturb the iteration.
    characters.swap(m_balloonCharacters);
    // Each brain ends its balloon itself, so it no longer counts as talking and notices the
    // player afresh once the talk is over.
    for (FMICharacter* character : characters) {
        if (FMBrainBase* brain = character != nullptr ? character->getBrain() : nullptr)
            brain->stopChatter();
        // Catches a balloon that is still open after the brain has stopped; if it is already gone,
        // the call finds nothing and returns.
        closeNpcBalloon(fieldIdOf(character));
    }
}

// Hidden balloons stay in the map and keep their place in the talk.
void FMCharacterCore::hideAllBalloons() {
    for (auto& [fieldId, balloon] : m_balloons)
        balloon->setHidden(true);
}

void FMCharacterCore::drawBalloons() {
    for (auto& [fieldId, balloon] : m_balloons)
        balloon->draw();
}

// The core keeps ownership; the pointer lasts until the balloon is closed or replaced.
Balloon* FMCharacterCore::getBalloon(int32_t fieldId) const {
    auto it = m_balloons.find(fieldId);
    return it != m_balloons.end() ? it->second.get() : nullptr;
}
