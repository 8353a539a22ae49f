// The gimmick manager: map lists, presence, the frame jobs and the choice of the access target.
#include "field/gimmick/FMGimmickManager.h"

#include <algorithm>
#include <limits>

#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "camera/Camera.h"
#include "core/event/EventManager.h"
#include "core/event/EventStateSeams.h"
#include "data/tags/TagTables.h"
#include "event/chara/Chara.h"
#include "field/notices/FMAdvertiseCore.h"
#include "field/brain/FMBrainBase.h"
#include "field/character/FMCharacterCore.h"
#include "field/fade/FMColorFadeCore.h"
#include "field/mode/FMModeLink.h"
#include "field/camera/FMFieldCamera.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/sky/FMSkyIds.h"
#include "field/world/FMStage.h"
#include "field/mode/FMFrontState.h"
#include "field/world/FMWorldFacts.h"
#include "field/gimmick/FMGimmickBase.h"
#include "field/gimmick/FMIGimmickBehaviorComponent.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "field/gimmick/FMGimmickFactory.h"
#include "field/gimmick/FMIGimmickObject.h"
#include "field/gimmick/FMGimmickPlayer.h"
#include "field/gimmick/FMGimmickProperty.h"
#include "platform/system/Crt.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"

namespace {

// Keeps the gimmicks of the loaded maps, decides which are placed and finds the one the player can
// use. The map lists own the gimmicks; the placed, disappearing, footstep and auto-executing lists
// and the access target only borrow them, so a gimmick must leave those before it is deleted. The
// jobs update gimmicks and set their visibility by camera distance. selectAccessTarget chooses the
// target, and checkExecRequest turns a fired behaviour into a state request. Presence depends on
// events, time, weather and chance, and is judged again when a map is placed or an event ends.
struct GimmickSectionDef {
    const char* name;
    uint32_t order;
};

// The names are also the keys by which removeSections finds the sections again.
constexpr GimmickSectionDef kGimmickSections[] = {
    {"GM-Preanimate", 17},
    {"GM-Animate", 18},
    {"GM-Postanimate", 19},
};

ambrix::IJobManager* gimmickJobManager() {
    return getFieldWorldJobs();
}

const EventManager* gimmickEventManager() { return FMModeLink::runningEventQueue(); }

// Asks for a running event of any sort, where isGimmickEventShowing asks for a numbered one or the
// event state. This test blocks access; the other one holds back effects and the camera step.
bool isGimmickEventQueued() {
    const EventManager* events = gimmickEventManager();
    return events != nullptr && events->isEventRunning();
}

// A numbered event runs or the event state is in front: gimmick effects and the camera step wait.
bool isGimmickEventShowing() {
    const EventManager* events = gimmickEventManager();
    if (events != nullptr && events->isNumberedEventRunning())
        return true;
    return FMFrontState::getId() == FM_STATE_EVENT;
}

int32_t gimmickPaneIndex() {
    const FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore();
    return advertise != nullptr ? advertise->getAccessOwner() : -1;
}


// A chance in percent: true with probability rate / 100 (always at 100 and above, never at 0 or
// below).
bool rollGimmickPercent(int32_t rate) { return platform::rand() % 100 < rate; }

// The start is included and the end is not: 1 to 3 covers zones 1 and 2. When the start is not
// below the end the window wraps, so 3 to 1 covers zones 3 and 0, and equal values cover all
// zones. A start of -1 means any time.
bool isInTimeWindow(int32_t startTZ, int32_t endTZ, int32_t zone) {
    if (startTZ == -1)
        return true;
    if (startTZ < endTZ)
        return startTZ <= zone && zone <= endTZ - 1;
    // The window runs past the night into the morning.
    return !(endTZ <= zone && zone <= startTZ - 1);
}

bool containsGimmick(const std::vector<FMGimmickBase*>& list, const FMGimmickBase* gimmick) {
    return std::find(list.begin(), list.end(), gimmick) != list.end();
}

// Removes every entry of the gimmick and does nothing if there is none. It does not delete the
// gimmick.
void eraseGimmick(std::vector<FMGimmickBase*>& list, const FMGimmickBase* gimmick) {
    list.erase(std::remove(list.begin(), list.end(), gimmick), list.end());
}

} // namespace

FMGimmickManager::FMGimmickManager() { m_gimmicks.reserve(128); }

FMGimmickManager::~FMGimmickManager() {
    destroyAllGimmicks();
    removeSections();
}

// ---- sections and jobs ----

void FMGimmickManager::createSections() {
    m_autoExecutingGimmicks.clear();
    // The flag is set only when a job manager exists, so a call made too early leaves the sections
    // to a later one, and a repeated call does not add them twice.
    if (ambrix::IJobManager* jobs = gimmickJobManager(); jobs != nullptr && !m_sectionsAdded) {
        for (const GimmickSectionDef& def : kGimmickSections)
            if (ambrix::JobSection* section = ambrix::createJobSection(def.name, def.order))
                jobs->addSection(section);
        m_sectionsAdded = true;
    }
    registerJobs();
}

void FMGimmickManager::registerJobs() {
    ambrix::IJobManager* jobs = gimmickJobManager();
    if (jobs == nullptr)
        return;
    // One animate job and one entry job per worker; the jobs of a kind share a cursor and split
    // the list between them.
    const int32_t workers = jobs->getWorkerCount();
    using M = FMGimmickManager;
    addJobToSection(jobs, "CC-Preanimate", "preanimateGimmick", &M::jobPreanimateGimmick);
    for (int32_t i = 0; i < workers; ++i)
        addJobToSection(jobs, "CC-Animate", "animateBaseGimmick", &M::jobAnimateBaseGimmick);
    addJobToSection(jobs, "CC-Postanimate", "postAnimateGimmick", &M::jobPostAnimateGimmick);
    for (int32_t i = 0; i < workers; ++i)
        addJobToSection(jobs, "PostChara", "entryMovingGimmick", &M::jobEntryMovingGimmick);
}

void FMGimmickManager::removeSections() {
    // Done before the flag test because the jobs sit in sections that this class does not create.
    unregisterJobs();
    if (!m_sectionsAdded)
        return;
    m_sectionsAdded = false;
    ambrix::IJobManager* jobs = gimmickJobManager();
    if (jobs == nullptr)
        return;
    for (const GimmickSectionDef& def : kGimmickSections)
        if (ambrix::IJobSection* section = jobs->removeSection(def.name))
            ambrix::destroyJobSection(section);
}

bool FMGimmickManager::jobPreanimateGimmick(const ambrix::Job::Arg&) {
    // Both cursors end beyond the list after a pass. Without this reset the animate and entry jobs
    // would find nothing to do in the next frame.
    m_animateCursor.store(0);
    m_entryCursor.store(0);
    return false;
}

bool FMGimmickManager::jobAnimateBaseGimmick(const ambrix::Job::Arg& arg) {
    const int32_t n = int32_t(m_gimmicks.size());
    if (n <= 0)
        return false;
    const bool suppress = isGimmickEventShowing();
    for (;;) {
        // The atomic step gives each index to one worker only. With three gimmicks and two workers
        // the cursor hands out 0 to 4, and the workers that draw 3 and 4 stop. The list must not
        // change while these jobs run.
        const int32_t i = m_animateCursor.fetch_add(1);
        if (i < 0 || i >= n)
            break;
        FMGimmickBase* gimmick = m_gimmicks[size_t(i)];
        if (!gimmick->isActive())
            continue;
        gimmick->update(arg.deltaTime);
        // Map effects keep running through events; other effect gimmicks come back when the event
        // state ends.
        const FMGimmickProperty* data = gimmick->getData();
        // Comes after update, so an effect gimmick still gets its step in the frame in which it is
        // switched off.
        if (suppress && gimmick->getTypeId() != kMapEffectType && data != nullptr && data->effect != -1)
            gimmick->setActive(false, false);
    }
    return false;
}

bool FMGimmickManager::jobPostAnimateGimmick(const ambrix::Job::Arg&) { return false; }

bool FMGimmickManager::jobEntryMovingGimmick(const ambrix::Job::Arg& arg) {
    const FMFieldCamera* fieldCamera = FMGlobal::getFieldCamera();
    Camera* camera = fieldCamera != nullptr ? fieldCamera->getCamera() : nullptr;
    // Returning here leaves view states and visibility as they are until the event is over.
    if (camera == nullptr || isGimmickEventShowing())
        return false;
    const Vector3 eye = camera->getEyePosition();
    const Vector3& target = camera->getTarget();
    // A camera whose eye and target coincide has no viewing direction, so its distances are not
    // used.
    if (eye[0] == target[0] && eye[1] == target[1] && eye[2] == target[2])
        return false;
    // The field's character display range (its parameter file's "chara" range); no stage, no limit.
    const FMStage* stage = FMGlobal::getStage();
    // Squared because updateMovingEntry compares squared distances: a range of 50 is passed as
    // 2500.
    const float farLimitSq = stage != nullptr ? stage->dispChara * stage->dispChara : -1.0f;
    const int32_t n = int32_t(m_gimmicks.size());
    for (;;) {
        const int32_t i = m_entryCursor.fetch_add(1);
        if (i < 0 || i >= n)
            break;
        m_gimmicks[size_t(i)]->updateMovingEntry(arg.deltaTime, eye, farLimitSq);
    }
    return false;
}

// ---- the access target ----

void FMGimmickManager::clearAccessInfo() {
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->hideAccessIcon(false);
    fadeFieldColorsBack(kColorFadeBackSeconds);
}

bool FMGimmickManager::selectAccessTarget() {
    // Cleared first, so every early return leaves no target. The return value is false on all
    // paths; the outcome is in m_accessTarget.
    m_accessTarget = nullptr;
    // Returns without clearAccessInfo, so the icon stays as it is while the selection is held.
    if (const FMModeLink* mode = FMModeLink::get();
        mode != nullptr && mode->holdsGimmickSelection != nullptr && mode->holdsGimmickSelection())
        return false;
    // A completed mission's follow-up event comes first: no gimmick until it has been started.
    bool blocked = isGimmickEventQueued() || hasFieldMissionKeysPending();
    if (!blocked && gimmickPaneIndex() == kPaneHeldByTalk) {
        // These gimmicks were in range at the last choice. The range walk below is skipped while
        // talk holds the pane, so they are told here.
        for (FMGimmickBase* gimmick : m_autoExecutingGimmicks)
            gimmick->onLeaveRange();
        blocked = true;
    }
    const FMICharacter* player = FMGimmickPlayer::get();
    if (!blocked && player != nullptr) {
        const FMGimmickPlayerQueries& queries = FMGimmickPlayer::queries();
        const Vector3 p = player->getPosition();
        const float r = queries.getAccessRadius(*player);
        // During the wand's hit window the candidates are ranked by distance from the hit point;
        // whether they are in range is still measured from the player's position.
        const Vector3 q = FMGimmickPlayer::isInWandHitWindow(*player) ? queries.getWandHitPoint(*player) : p;
        FMGimmickBase* best = nullptr;
        float bestDist = std::numeric_limits<float>::max();
        m_autoExecutingGimmicks.clear();
        // An auto-executing gimmick's execute only queues requests (their states run later), so the
        // placed list stays as it is while it is walked.
        for (FMGimmickBase* gimmick : m_gimmicks) {
            const bool in = gimmick->isInAccessRange(p, r, false);
            // Noted before canAccess can skip the gimmick, so the flag is current even for one
            // that cannot be used; showAccessInfo and reloadGimmicks read it.
            gimmick->setInRange(in);
            if (!gimmick->canAccess())
                continue;
            if (!gimmick->isAutoExecute()) {
                if (in) {
                    const float d = gimmick->getDistanceSq(q);
                    // The strict comparison keeps the earlier gimmick in the list when two are
                    // equally far.
                    if (d < bestDist) {
                        best = gimmick;
                        bestDist = d;
                    }
                }
            } else if (in) {
                m_autoExecutingGimmicks.push_back(gimmick);
                gimmick->execute();
            } else {
                gimmick->onLeaveRange();
            }
        }
        if (best != nullptr) {
            showAccessInfo(*best);
            // Information can be shown without a target being set: a call gimmick starts its talk
            // from showAccessInfo and is never the target.
            if (canBeAccessTarget(best->getKind()))
                m_accessTarget = best;
        } else {
            // With no button gimmick in reach the icon must go, even if an automatic one has just
            // been executed.
            blocked = true;
        }
    } else {
        blocked = true;
    }
    if (blocked)
        clearAccessInfo();
    return false;
}

bool FMGimmickManager::canBeAccessTarget(int32_t kind) const {
    // While a prompt has locked the pane no gimmick becomes the target, so checkExecRequest has
    // nothing to ask.
    if (gimmickPaneIndex() == kPaneLockedByPrompt)
        return false;
    return kind != kCallKind;
}

void FMGimmickManager::showAccessInfo(FMGimmickBase& gimmick) {
    FMICharacter* player = FMGimmickPlayer::get();
    if (player == nullptr || player->getBrain() == nullptr)
        return;
    // Any brain state other than 0 leaves the icon and the field colours untouched.
    if (FMGimmickPlayer::queries().getBrainState(*player) != 0)
        return;
    if (!gimmick.isInRange() || !gimmick.isManualAccess() || isGimmickEventQueued()) {
        clearAccessInfo();
        return;
    }
    // A call gimmick shows no access icon from here; its first parameter names the character to
    // talk to.
    if (gimmick.getKind() == kCallKind) {
        startCallTalk(gimmick);
        return;
    }
    if (FMAdvertiseCore* advertise = FMGlobal::getAdvertiseCore())
        advertise->showAccessIcon(gimmick.getIndex(), gimmick.getInfoKind(false), gimmick.getInfoKind(true));
}

// A call gimmick stands in front of a character: accepting its prompt talks to that character.
void FMGimmickManager::startCallTalk(FMGimmickBase& gimmick) {
    const int32_t* parameters = gimmick.getParameters();
    FMICharacter* player = FMGimmickPlayer::get();
    const FMCharacterCore* core = FMGlobal::getCharacterCore();
    if (parameters == nullptr || player == nullptr || core == nullptr)
        return;
    // Only a character the player can see on the screen is called.
    Vector3 screen(0.0f);
    if (!core->projectCharaJoint(parameters[0], kCallJoint, screen) || screen.getX() < 0.0f || screen.getY() < 0.0f)
        return;
    // The player must be free first; then the character must exist, have its model ready and not
    // be in brain state 1. Any failure ends the attempt quietly, and as long as the gimmick stays
    // the nearest one it is tried again at the next choice.
    const FMGimmickPlayerQueries& queries = FMGimmickPlayer::queries();
    if (!queries.canAct(*player) || player->isBusy())
        return;
    FMICharacter* character = core->findByCharaId(parameters[0]);
    if (character == nullptr || !character->isModelReady())
        return;
    if (const FMBrainBase* brain = character->getBrain(); brain != nullptr && brain->getState() == 1)
        return;
    if (character->checkAccess(player, 0, true))
        if (const FMGimmickStateRequests& requests = getStateRequests(); requests.talk != nullptr)
            requests.talk(character);
}

bool FMGimmickManager::checkExecRequest(float) {
    // Relies on selectAccessTarget having run before; without a target no button is read.
    if (m_accessTarget == nullptr)
        return false;
    if (!m_accessTarget->checkBehaviors(FMFrontState::getId()))
        return false;
    const FMGimmickStateRequests& requests = getStateRequests();
    if (requests.gimmickExec == nullptr)
        return false;
    // Only the index is passed on. The kind and the behaviour number stay in the gimmick until
    // takeExecRequest fetches them.
    requests.gimmickExec(m_accessTarget->getIndex());
    return true;
}

bool FMGimmickManager::lateUpdateGimmicks() {
    for (FMGimmickBase* gimmick : m_gimmicks)
        gimmick->lateUpdate();
    return true;
}

// ---- building ----

FMGimmickBase* FMGimmickManager::createGimmick(int32_t index, int32_t state, FMGimmickProperty* record) {
    return FMGimmickFactory::create(index, state, record);
}

std::vector<FMGimmickBase*>* FMGimmickManager::mapList(int32_t mapId) {
    // Uses find rather than the index operator, which would create an entry and make a map that
    // was not loaded look loaded but empty.
    auto found = m_mapGimmicks.find(mapId);
    return found != m_mapGimmicks.end() ? &found->second : nullptr;
}

const std::vector<FMGimmickBase*>* FMGimmickManager::getMapGimmicks(int32_t mapId) const {
    auto found = m_mapGimmicks.find(mapId);
    return found != m_mapGimmicks.end() ? &found->second : nullptr;
}

FMGimmickBase* FMGimmickManager::addGimmick(int32_t mapId, const FMGimmickProperty& record) {
    std::vector<FMGimmickBase*>& list = m_mapGimmicks[mapId];
    // One more than the last index, so indices are unique within a map but repeat between maps. A
    // record for which no gimmick could be made uses up no index.
    const int32_t index = list.empty() ? 0 : list.back()->getIndex() + 1;
    // The gimmick deletes its record, so it needs a copy of its own. If none is created, nobody
    // has taken the copy and it is deleted here.
    auto* copy = new FMGimmickProperty(record);
    FMGimmickBase* gimmick = createGimmick(index, 0, copy);
    if (gimmick == nullptr) {
        delete copy;
        return nullptr;
    }
    // A new gimmick starts from what its save record kept (a box opened earlier, a state, a
    // respawn day), so that presence is decided on it and placing it stores it unchanged rather
    // than writing a fresh gimmick's values over the record before they are read back.
    gimmick->takeSavedState(mapId);
    list.push_back(gimmick);
    return gimmick;
}

void FMGimmickManager::loadGimmickXml(int32_t mapId) {
    // These two lines create empty entries. A map without gimmicks then still counts as loaded,
    // and setCollectMark accepts marks for it.
    m_mapGimmicks[mapId];
    m_collectMarks[mapId];
    std::vector<FMGimmickProperty> records;
    readGimmickProperties(gimmickFileName(getFieldMapTagName(mapId)).c_str(), records);
    for (const FMGimmickProperty& record : records)
        addGimmick(mapId, record);
}

void FMGimmickManager::reloadMapGimmicks(int32_t mapId) {
    // The borrowed lists are emptied while their gimmicks still exist, because finalize is called
    // on each of them.
    if (mapId == getCurrentFieldMapId())
        emptyCurrentLists();
    destroyMapGimmicks(mapId);
    loadGimmickXml(mapId);
}

void FMGimmickManager::emptyCurrentLists() {
    // The gimmicks are finalized but not deleted; the map lists still own them and can place them
    // again.
    for (FMGimmickBase* gimmick : m_disappearingGimmicks)
        gimmick->finalize();
    m_disappearingGimmicks.clear();
    for (FMGimmickBase* gimmick : m_gimmicks)
        gimmick->finalize();
    m_gimmicks.clear();
    m_footstepGimmicks.clear();
    m_autoExecutingGimmicks.clear();
    m_accessTarget = nullptr;
}

void FMGimmickManager::destroyMapGimmicks(int32_t mapId) {
    if (std::vector<FMGimmickBase*>* list = mapList(mapId)) {
        for (FMGimmickBase* gimmick : *list) {
            // A gimmick of this map may still be borrowed by the current lists.
            eraseGimmick(m_gimmicks, gimmick);
            eraseGimmick(m_disappearingGimmicks, gimmick);
            eraseGimmick(m_footstepGimmicks, gimmick);
            eraseGimmick(m_autoExecutingGimmicks, gimmick);
            if (m_accessTarget == gimmick)
                m_accessTarget = nullptr;
            delete gimmick;
        }
        // Only the list is emptied. The map entry must stay because destroyAllGimmicks calls this
        // while walking m_mapGimmicks, and erasing the entry would break that walk.
        list->clear();
    }
    if (auto marks = m_collectMarks.find(mapId); marks != m_collectMarks.end())
        marks->second.clear();
}

void FMGimmickManager::destroyAllGimmicks() {
    emptyCurrentLists();
    for (auto& [mapId, list] : m_mapGimmicks)
        destroyMapGimmicks(mapId);
    m_mapGimmicks.clear();
    m_collectMarks.clear();
}

// Deletes the objects only; gimmicks, states and lists remain, and initialize can make the objects
// again.
void FMGimmickManager::releaseObjects() {
    // The current lists borrow from the map lists, so this reaches every object.
    for (auto& [mapId, list] : m_mapGimmicks)
        for (FMGimmickBase* gimmick : list)
            gimmick->deleteObject();
}

// ---- presence ----

int32_t FMGimmickManager::currentSkyId() {
    // A sky set by an event goes before the calendar, so presence follows the sky that the event
    // shows.
    const EventSkyControl& sky = eventSkyControl();
    if (sky.exists != nullptr && sky.exists() && sky.currentSkyId != nullptr)
        return sky.currentSkyId();
    // The calendar's time zone (0 to 3), never its time part (0 to 5).
    return skyIdFor(calendarTimeZone(), UserDataDate::getWeather());
}

bool FMGimmickManager::isGimmickPresent(int32_t skyId, FMGimmickBase& gimmick) {
    // Mode 2 holds once it is set: such a gimmick is refused on every later call until
    // activateGimmick resets the mode, as a respawn does. Mode 1 only says that the conditions
    // failed this time.
    if (!gimmick.isAvailable() || gimmick.getDisappearMode() == 2) {
        gimmick.setDisappearMode(2);
        return false;
    }
    const FMGimmickProperty* data = gimmick.getData();
    if (data == nullptr) {
        gimmick.setDisappearMode(1);
        return false;
    }
    // A sky id is the zone times kSkyWeatherCount plus the weather: twice that count gives zone 2
    // and weather bit 1. A negative id gives zone -1 and no bit, so only records open to any
    // weather can pass.
    const int32_t zone = skyId >= 0 ? skyId / kSkyWeatherCount : -1;
    const int32_t weatherBit = skyId >= 0 ? 1 << (skyId % kSkyWeatherCount) : 0;
    const bool eventHolds = UserDataEvent::isBetween(data->startEvent, data->endEvent, false);
    const bool timeHolds = isInTimeWindow(data->startTZ, data->endTZ, zone);
    const bool weatherHolds = data->weather == 0 || (data->weather & weatherBit) != 0;
    // The chance is rolled last, and only when the other conditions hold. A rate of 30 passes for
    // the draws 0 to 29 out of 0 to 99. Each call rolls anew, so the same gimmick can be present
    // once and absent the next time.
    if (eventHolds && timeHolds && weatherHolds && rollGimmickPercent(data->rate))
        return true;
    gimmick.setDisappearMode(1);
    return false;
}

void FMGimmickManager::activateGimmick(FMGimmickBase& gimmick) {
    gimmick.setActive(true, false);
    gimmick.setEnabled(true);
    gimmick.setAvailable(true);
    // Must come before initialize, which reads the save entry back. Otherwise a respawned gimmick
    // would get its old unavailable flag again and have no object.
    gimmick.storeState(getCurrentFieldMapId());
    gimmick.initialize();
    gimmick.onPlaced();
    gimmick.setPlaced(true);
    // Clears the mode left by an earlier refusal; a remaining 2 would keep the gimmick away for
    // good.
    gimmick.setDisappearMode(0);
}

void FMGimmickManager::deactivateGimmick(FMGimmickBase& gimmick) {
    // Comes before finalize, which deletes the object that has to be hidden.
    gimmick.setActive(false, false);
    gimmick.finalize();
    gimmick.setPlaced(false);
}

void FMGimmickManager::appendPlaced(FMGimmickBase* gimmick) {
    // Does not look for an existing entry, so callers must first remove the gimmick or check that
    // it is absent.
    m_gimmicks.push_back(gimmick);
    if (gimmick->getTypeId() == kFootstepType)
        m_footstepGimmicks.push_back(gimmick);
}

bool FMGimmickManager::placeGimmicks(int32_t mapId, int32_t typeId) {
    std::vector<FMGimmickBase*>* list = mapList(mapId);
    // False means that the map was never loaded; a loaded map without gimmicks gives true.
    if (list == nullptr)
        return false;
    // Read once, so all gimmicks of the map are judged under the same sky.
    const int32_t skyId = currentSkyId();
    for (FMGimmickBase* gimmick : *list) {
        bool present = isGimmickPresent(skyId, *gimmick);
        if (typeId != -1)
            present = present && gimmick->getTypeId() == typeId;
        // A gimmick placed again takes one entry; one taken off leaves the placed list, so no
        // finalized gimmick stays in it (nor counts as still placed when an event ends).
        eraseGimmick(m_gimmicks, gimmick);
        eraseGimmick(m_footstepGimmicks, gimmick);
        if (present) {
            activateGimmick(*gimmick);
            appendPlaced(gimmick);
        } else {
            // The access target must not outlast its place in the list, because checkExecRequest
            // uses it without looking there.
            if (m_accessTarget == gimmick)
                m_accessTarget = nullptr;
            deactivateGimmick(*gimmick);
        }
    }
    return true;
}

void FMGimmickManager::respawnGimmicks(int32_t mapId) {
    if (mapId != -1 && mapList(mapId) == nullptr)
        return;
    const int32_t today = UserDataDate::getDay();
    const FMICharacter* player = FMGimmickPlayer::get();
    const Vector3 p = player != nullptr ? player->getPosition() : Vector3(0.0f);
    const float r = player != nullptr ? FMGimmickPlayer::queries().getAccessRadius(*player) : 0.0f;
    const auto respawnIn = [&](std::vector<FMGimmickBase*>& list, bool single) {
        for (FMGimmickBase* gimmick : list) {
            // Only a gimmick that was taken, may come back and has reached its day goes on.
            if (!gimmick->isRespawnable() || gimmick->isAvailable() || !gimmick->isRespawnDue(today))
                continue;
            // A gimmick within the player's reach is passed over, so it does not appear right
            // beside the player; a later call can bring it back.
            if (player != nullptr && gimmick->isInAccessRange(p, r, false))
                continue;
            activateGimmick(*gimmick);
            // A taken gimmick may still be in the placed list, so it is added only if missing.
            // When all maps are handled at once the placed list is left alone.
            if (single && !containsGimmick(m_gimmicks, gimmick))
                appendPlaced(gimmick);
        }
    };
    if (mapId == -1) {
        for (auto& [id, list] : m_mapGimmicks)
            respawnIn(list, false);
    } else {
        respawnIn(*mapList(mapId), true);
    }
    storeMapStates(mapId);
}

void FMGimmickManager::storeMapStates(int32_t mapId) {
    if (std::vector<FMGimmickBase*>* list = mapList(mapId))
        for (FMGimmickBase* gimmick : *list)
            gimmick->storeState(mapId);
}

// Goes through all loaded maps, where -1 stands for every type; storeState itself skips records
// without saveFlag.
void FMGimmickManager::storeStates(int32_t typeId) {
    for (auto& [mapId, list] : m_mapGimmicks)
        for (FMGimmickBase* gimmick : list)
            if (typeId == -1 || gimmick->getTypeId() == typeId)
                gimmick->storeState(mapId);
}

// ---- reloading ----

void FMGimmickManager::removeGimmicksOfType(int32_t typeId) {
    std::vector<FMGimmickBase*> kept;
    // The swap below hands this vector's storage to m_gimmicks, so the space reserved at the start
    // is carried over.
    kept.reserve(m_gimmicks.capacity());
    for (FMGimmickBase* gimmick : m_gimmicks) {
        if (gimmick->getTypeId() == typeId) {
            // The gimmick leaves the placed lists but stays in its map list, where
            // recreateGimmicksOfType finds it.
            gimmick->finalize();
            eraseGimmick(m_footstepGimmicks, gimmick);
            if (m_accessTarget == gimmick)
                m_accessTarget = nullptr;
        } else {
            kept.push_back(gimmick);
        }
    }
    m_gimmicks.swap(kept);
}

void FMGimmickManager::recreateGimmicksOfType(int32_t mapId, int32_t typeId) {
    std::vector<FMGimmickBase*>* list = mapList(mapId);
    if (list == nullptr)
        return;
    // A reference to the slot, so the new gimmick takes the old one's place with the same index
    // and the order of the map list stays.
    for (FMGimmickBase*& slot : *list) {
        FMGimmickBase* old = slot;
        if (old->getTypeId() != typeId || old->getData() == nullptr)
            continue;
        int32_t state = 0;
        bool enabled = true;
        bool available = true;
        int32_t respawnDay = 0;
        if (old->getData()->saveFlag)
            if (const FMapGimmickEntry* saved = UserDataFMap::findGimmick(mapId, old->getData()->fixID)) {
                state = saved->value;
                enabled = saved->firstFlag != 0;
                available = saved->secondFlag != 0;
                respawnDay = saved->secondValue;
            }
        // Copied before the old gimmick is deleted, since its record goes with it.
        auto* copy = new FMGimmickProperty(*old->getData());
        FMGimmickBase* fresh = createGimmick(old->getIndex(), state, copy);
        if (fresh == nullptr) {
            delete copy;
            // If no new gimmick can be made, the old one simply stays in its slot.
            continue;
        }
        if (typeId != 0)
            fresh->setEnabled(enabled);
        // A taken gimmick stays taken: placing it again would store it available.
        fresh->setAvailable(available);
        fresh->setRespawnDay(respawnDay);
        // m_gimmicks, m_footstepGimmicks and m_accessTarget are not cleaned here, so
        // removeGimmicksOfType has to run before this, as reloadGimmicks does.
        eraseGimmick(m_disappearingGimmicks, old);
        eraseGimmick(m_autoExecutingGimmicks, old);
        delete old;
        slot = fresh;
    }
}

void FMGimmickManager::reloadGimmicks(int32_t typeId, bool keepInRange) {
    const int32_t mapId = getCurrentFieldMapId();
    // States are kept by index because the gimmicks themselves are about to be replaced. With
    // keepInRange set, gimmicks in range are left out and their states are not carried over.
    std::map<int32_t, int32_t> states;
    for (const FMGimmickBase* gimmick : m_gimmicks)
        if ((typeId == -1 || gimmick->getTypeId() == typeId) && !(keepInRange && gimmick->isInRange()))
            states[gimmick->getIndex()] = gimmick->getState();
    if (typeId == -1) {
        emptyCurrentLists();
        reloadMapGimmicks(mapId);
    } else {
        removeGimmicksOfType(typeId);
        recreateGimmicksOfType(mapId, typeId);
    }
    // Has to happen before placing: for a record with saveFlag, activateGimmick stores this state
    // and then reads it back.
    if (std::vector<FMGimmickBase*>* list = mapList(mapId))
        for (FMGimmickBase* gimmick : *list)
            if (typeId == -1 || gimmick->getTypeId() == typeId)
                if (auto found = states.find(gimmick->getIndex()); found != states.end())
                    gimmick->setState(found->second);
    placeGimmicks(mapId, typeId);
}

void FMGimmickManager::refreshAfterEvent() {
    std::vector<FMGimmickBase*>* list = mapList(getCurrentFieldMapId());
    if (list == nullptr || list->empty())
        return;
    // Remembers what was placed before the lists are rebuilt. It separates gimmicks that merely
    // stay from those that are new.
    std::vector<FMGimmickBase*> previous = m_gimmicks;
    m_gimmicks.clear();
    m_footstepGimmicks.clear();
    const int32_t skyId = currentSkyId();
    // The map list is walked as it stands; only the current lists are rebuilt.
    for (FMGimmickBase* gimmick : *list) {
        if (!gimmick->isDisappearing()) {
            if (isGimmickPresent(skyId, *gimmick)) {
                appendPlaced(gimmick);
                // A gimmick that was already placed keeps its object and state; only a newcomer is
                // activated, so nothing restarts needlessly after an event.
                if (containsGimmick(previous, gimmick))
                    eraseGimmick(previous, gimmick);
                else
                    activateGimmick(*gimmick);
            } else if (containsGimmick(previous, gimmick)) {
                // It was placed and its conditions no longer hold, so it fades out instead of
                // vanishing; updateDisappearing finalizes it when the fade is over.
                gimmick->beginDisappear(1);
                if (!containsGimmick(m_disappearingGimmicks, gimmick))
                    m_disappearingGimmicks.push_back(gimmick);
                eraseGimmick(previous, gimmick);
            }
        } else if (gimmick->isPlaced() && !containsGimmick(m_disappearingGimmicks, gimmick)) {
            m_disappearingGimmicks.push_back(gimmick);
        }
    }
    if (m_accessTarget != nullptr && !containsGimmick(m_gimmicks, m_accessTarget))
        m_accessTarget = nullptr;
}

// ---- disappearing ----

void FMGimmickManager::updateDisappearing() {
    // Collected first, removed afterwards: neither list changes while it is walked.
    std::vector<FMGimmickBase*> leaving;
    for (FMGimmickBase* gimmick : m_gimmicks)
        if (gimmick->isDisappearing())
            leaving.push_back(gimmick);
    for (FMGimmickBase* gimmick : leaving) {
        // Taken out of the placed lists at once, so a fading gimmick can no longer be chosen or
        // listed as placed.
        eraseGimmick(m_gimmicks, gimmick);
        eraseGimmick(m_footstepGimmicks, gimmick);
        if (m_accessTarget == gimmick)
            m_accessTarget = nullptr;
        if (!containsGimmick(m_disappearingGimmicks, gimmick))
            m_disappearingGimmicks.push_back(gimmick);
    }
    std::vector<FMGimmickBase*> done;
    for (FMGimmickBase* gimmick : m_disappearingGimmicks) {
        const FMIGimmickObject* object = gimmick->getObject();
        const FMICharacter* character = object != nullptr ? object->getCharacter() : nullptr;
        const Chara* model = character != nullptr ? character->getModel() : nullptr;
        // Waiting makes sense only for an active gimmick with a character: while its model is
        // loading or its colour curve still plays. All others are finished in this same call.
        const bool fading = gimmick->isActive() && character != nullptr &&
                            (!character->isModelReady() || (model != nullptr && model->m_colorCurve.isPlaying()));
        if (!fading)
            done.push_back(gimmick);
    }
    for (FMGimmickBase* gimmick : done) {
        eraseGimmick(m_disappearingGimmicks, gimmick);
        // Finalizes the gimmick but leaves it in its map list, so it can be placed again later.
        deactivateGimmick(*gimmick);
    }
}

// ---- visibility ----

void FMGimmickManager::setEffectGimmicksActive(bool active) {
    const int32_t current = getCurrentFieldMapId();
    for (auto& [mapId, list] : m_mapGimmicks)
        for (FMGimmickBase* gimmick : list) {
            const FMGimmickProperty* data = gimmick->getData();
            if (data == nullptr || data->effect == -1)
                continue;
            // Gimmicks of the current map pass the change on to their objects; those of other maps
            // only note it.
            if (mapId == current)
                gimmick->setActive(active, false);
            else
                gimmick->setActiveQuiet(active);
        }
}

void FMGimmickManager::hideAllGimmicks() {
    for (FMGimmickBase* gimmick : m_gimmicks) {
        // Must be paired with restoreHiddenGimmicks: hiding twice in a row would overwrite the
        // remembered flags with the hidden ones.
        m_savedActive[gimmick->getIndex()] = gimmick->isActive();
        gimmick->setActive(false, false);
    }
}

void FMGimmickManager::stopObjectEffects() {
    for (FMGimmickBase* gimmick : m_gimmicks)
        if (gimmick->isAvailable())
            gimmick->stopObjectEffect();
}

void FMGimmickManager::restoreHiddenGimmicks() {
    // A gimmick placed after the hiding has no remembered flag and is left as it is. Entries of
    // gimmicks no longer placed are dropped with the rest.
    for (FMGimmickBase* gimmick : m_gimmicks)
        if (auto found = m_savedActive.find(gimmick->getIndex()); found != m_savedActive.end())
            gimmick->setActive(found->second, false);
    m_savedActive.clear();
}

// ---- look-ups ----

FMGimmickBase* FMGimmickManager::findGimmickByIndex(int32_t index) const {
    // Searches the placed list only, so an index belonging to another map or to an absent gimmick
    // is not found through its own entry.
    for (FMGimmickBase* gimmick : m_gimmicks)
        if (gimmick->getIndex() == index)
            return gimmick;
    return nullptr;
}

FMGimmickBase* FMGimmickManager::findGimmickByCharaId(int32_t charaId) const {
    // Compares the id held by the model, so gimmicks without a character or whose model is missing
    // are passed over.
    for (FMGimmickBase* gimmick : m_gimmicks) {
        const FMIGimmickObject* object = gimmick->getObject();
        const FMICharacter* character = object != nullptr ? object->getCharacter() : nullptr;
        const Chara* model = character != nullptr ? character->getModel() : nullptr;
        if (model != nullptr && model->getCharaId() == charaId)
            return gimmick;
    }
    return nullptr;
}

void FMGimmickManager::collectGimmicksOfKind(int32_t kind, std::vector<FMGimmickBase*>& out) const {
    // Appends to out without clearing it, so results of several kinds can be gathered in one list.
    for (FMGimmickBase* gimmick : m_gimmicks)
        if (gimmick->getKind() == kind)
            out.push_back(gimmick);
}

void FMGimmickManager::setCollectMark(int32_t mapId, int32_t key, int32_t value) {
    // A mark for a map that was not loaded is dropped; loadGimmickXml makes the entry that is
    // needed here.
    if (auto found = m_collectMarks.find(mapId); found != m_collectMarks.end())
        found->second[key] = value;
}

int32_t FMGimmickManager::getCollectMark(int32_t mapId, int32_t key) const {
    auto found = m_collectMarks.find(mapId);
    // An unknown map and an unknown key both give -1, so a stored mark of -1 cannot be told from
    // none.
    if (found == m_collectMarks.end())
        return -1;
    auto mark = found->second.find(key);
    return mark != found->second.end() ? mark->second : -1;
}
