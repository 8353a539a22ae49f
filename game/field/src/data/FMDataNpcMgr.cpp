// The NPC data manager: the active appearance entries of the current map and the lookups the
// field's characters and talk states make.
#include "field/data/FMDataNpcMgr.h"

#include <algorithm>
#include <cmath>

#include "core/event/EventStateSeams.h"
#include "field/brain/FMBrainBase.h"
#include "field/data/FMDataNpcXml.h"
#include "field/character/FMICharacter.h"
#include "field/sky/FMSkyIds.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataMission.h"

namespace {


// Wraps the save date's getter in a plain function so that it fits the dayCycle pointer of Inputs.
int32_t calendarDayCycle() { return UserDataDate::getDate().getDayCycle(); }

// The weather of the sky the field shows, the picked preset's without a sky manager.
int32_t shownSkyWeather() {
    const EventSkyControl& sky = eventSkyControl();
    // Both function pointers are tested before the call. A negative id is turned into -1 below
    // instead of being passed to skyIdToWeather.
    const int32_t id =
        sky.exists != nullptr && sky.exists() && sky.currentSkyId != nullptr ? sky.currentSkyId() : pickSkyId();
    return id < 0 ? -1 : skyIdToWeather(id);
}

// States 1 and 2 count as taken; 0, 3 or any other value does not. Both ends of an entry's mission
// window rest on this test.
bool missionTaken(int32_t mission) {
    const int32_t state = UserDataMission::getState(mission);
    return state == 1 || state == 2;
}

} // namespace

FMDataNpcMgr::Inputs FMDataNpcMgr::defaultInputs() {
    Inputs inputs;
    inputs.dayCycle = &calendarDayCycle;
    inputs.skyId = &pickSkyId;
    inputs.missionTimeZone = &calendarTimeZone;
    inputs.missionWeather = &shownSkyWeather;
    inputs.isEventExecuted = &UserDataEvent::isExecuted;
    inputs.isMissionTaken = &missionTaken;
    return inputs;
}

FMDataNpcMgr::FMDataNpcMgr() : FMDataNpcMgr(defaultInputs()) {}

// Starts from the defaults and replaces just the functions the caller supplies, so a partly filled
// Inputs is valid and the three the code calls unchecked (dayCycle, isEventExecuted,
// isMissionTaken) keep a default.
FMDataNpcMgr::FMDataNpcMgr(const Inputs& inputs) : m_inputs(defaultInputs()) {
    if (inputs.dayCycle != nullptr)
        m_inputs.dayCycle = inputs.dayCycle;
    if (inputs.skyId != nullptr) {
        m_inputs.skyId = inputs.skyId;
        // A caller that replaces the sky but neither mission function gets both cleared.
        // missionNow() then falls back on now(), and mission entries follow the replaced sky
        // instead of the real clock.
        if (inputs.missionTimeZone == nullptr && inputs.missionWeather == nullptr)
            m_inputs.missionTimeZone = m_inputs.missionWeather = nullptr;
    }
    if (inputs.missionTimeZone != nullptr)
        m_inputs.missionTimeZone = inputs.missionTimeZone;
    if (inputs.missionWeather != nullptr)
        m_inputs.missionWeather = inputs.missionWeather;
    if (inputs.isEventExecuted != nullptr)
        m_inputs.isEventExecuted = inputs.isEventExecuted;
    if (inputs.isMissionTaken != nullptr)
        m_inputs.isMissionTaken = inputs.isMissionTaken;
}

// The qualified call makes plain that no override in a derived class runs here. Destroying the XML
// singleton also ends the life of the shared tables, so pointers got from the lookups must not
// outlive the manager.
FMDataNpcMgr::~FMDataNpcMgr() {
    FMDataNpcMgr::release();
    FMDataNpcXml::destroyInstance();
}

// Copies the map's messages and entries, so the bound flags set later on map entries stay out of
// the shared tables. An id out of range returns false with the messages already cleared, while the
// entries, the active list and the map id stay as they were.
bool FMDataNpcMgr::setFieldMap(int32_t fieldMapId) {
    m_messages.clear();
    if (fieldMapId < 0 || fieldMapId >= kFieldMapCount)
        return false;
    const FMDataNpcTables& tables = FMDataNpcXml::getInstance()->getFieldMapTables(fieldMapId);
    m_messages = tables.mapMessageData;
    m_entries = tables.vecNpcData;
    // The old positions named the replaced copy.
    m_active.clear();
    // Until updateActiveEntries() runs for the new map, isActiveListBehindClock() reports false.
    m_activeBuilt = false;
    m_fieldMapId = fieldMapId;
    return true;
}

// Looks in the given map's own choices alone; unlike getMessage() it does not try the mission set.
// find() keeps a map without tables from being added. The pointer leads into the shared tables.
const FMDataNpcChoice* FMDataNpcMgr::getChoice(int32_t fieldMapId, int32_t choiceId) const {
    if (fieldMapId < 0 || fieldMapId >= kFieldMapCount)
        return nullptr;
    const auto& maps = FMDataNpcXml::getInstance()->getAllFieldMapTables();
    const auto tables = maps.find(fieldMapId);
    if (tables == maps.end())
        return nullptr;
    const auto found = tables->second.mapChoiceData.find(choiceId);
    return found != tables->second.mapChoiceData.end() ? &found->second : nullptr;
}

// Hands out a writable pointer even though the method is const, because collectMissionEntries()
// and bindCharacters() write the bound flag straight into the shared mission entries.
FMDataNpcTables* FMDataNpcMgr::missionTables() const { return &FMDataNpcXml::getInstance()->getMissionTables(); }

const FMDataNpcMessage* FMDataNpcMgr::getMessage(int32_t messageId) const {
    // -1 is the "no message" id. The readers also store a row under -1 when its own tag does not
    // resolve, so without this test such a row could be returned here.
    if (messageId == -1)
        return nullptr;
    // The mission set is searched first, so its message wins over one of the current map with the
    // same id.
    const auto& mission = missionTables()->mapMessageData;
    if (auto it = mission.find(messageId); it != mission.end())
        return &it->second;
    if (auto it = m_messages.find(messageId); it != m_messages.end())
        return &it->second;
    return nullptr;
}

// Skips the mission set, unlike getMarker(). isSameStandPosition() relies on it to compare places
// within the current map's own markers.
const FMDataNpcMarker* FMDataNpcMgr::findOwnMarker(int32_t fieldMapId, int32_t markerId) const {
    const auto& sets = FMDataNpcXml::getInstance()->getAllFieldMapTables();
    const auto set = sets.find(fieldMapId);
    if (set == sets.end())
        return nullptr;
    const auto it = set->second.mapMarkerData.find(markerId);
    return it == set->second.mapMarkerData.end() ? nullptr : &it->second;
}

const FMDataNpcMarker* FMDataNpcMgr::getMarker(int32_t fieldMapId, int32_t markerId) const {
    const auto& mission = missionTables()->mapMarkerData;
    if (auto it = mission.find(markerId); it != mission.end())
        return &it->second;
    return findOwnMarker(fieldMapId, markerId);
}

// Mission people win over the map's own. A null result means that neither table has the person,
// and the callers then leave the entry out.
const FMDataNpcPeople* FMDataNpcMgr::getNpcData(int32_t fieldMapId, int32_t peopleId) const {
    const auto& mission = missionTables()->mapPeopleData;
    if (auto it = mission.find(peopleId); it != mission.end())
        return &it->second;
    const auto& sets = FMDataNpcXml::getInstance()->getAllFieldMapTables();
    const auto set = sets.find(fieldMapId);
    if (set == sets.end())
        return nullptr;
    const auto it = set->second.mapPeopleData.find(peopleId);
    return it == set->second.mapPeopleData.end() ? nullptr : &it->second;
}

bool FMDataNpcMgr::isMaskBitSet(int32_t mask, int32_t value) {
    // The value picks the bit modulo 32: mask 5 with value 2 gives 4 and passes, with value 1
    // gives 0 and fails. A value of -1 lands on bit 31, which turns negative as an int32_t, so the
    // "> 0" test refuses it even for a mask with every bit set.
    const int32_t bit = int32_t(uint32_t(mask) & (1u << (uint32_t(value) % 32u)));
    return bit > 0;
}

bool FMDataNpcMgr::passesEventWindows(const FMDataNpcOutput& entry) const {
    // A startEv of -1 means the entry is open from the beginning; otherwise that event must have
    // run. Once endEv has run the entry is shut for good as far as this test goes.
    const bool open = (entry.startEv == -1 || isExecuted(entry.startEv)) && !isExecuted(entry.endEv);
    if (!open)
        return false;
    // Each pair hides the entry between its two events: hidden once the first has run, shown again
    // when the second has run too. One open pair is enough to hide it.
    for (const auto& window : entry.exceptEv)
        if (isExecuted(window[0]) && !isExecuted(window[1]))
            return false;
    return true;
}

// Open while the start mission is taken and the end mission is not. -1 on either side lifts that
// side's limit.
bool FMDataNpcMgr::isMissionWindowOpen(const FMDataNpcOutput& entry) const {
    return (entry.startMission == -1 || isTaken(entry.startMission)) &&
           (entry.endMission == -1 || !isTaken(entry.endMission));
}

FMDataNpcMgr::Moment FMDataNpcMgr::now() const {
    // The sky id is fetched once, so that time zone and weather come from the same sky.
    const int32_t sky = m_inputs.skyId();
    // -1 stays -1 in both: no time zone and no weather, which no mask bit accepts.
    return Moment{m_inputs.dayCycle(), skyIdToTimePart(sky), sky < 0 ? -1 : skyIdToWeather(sky)};
}

// Both mission functions are needed. With either one null the whole moment comes from now(), not a
// mix of the two sources.
FMDataNpcMgr::Moment FMDataNpcMgr::missionNow() const {
    if (m_inputs.missionTimeZone == nullptr || m_inputs.missionWeather == nullptr)
        return now();
    return Moment{m_inputs.dayCycle(), m_inputs.missionTimeZone(), m_inputs.missionWeather()};
}

bool FMDataNpcMgr::passesMapTests(const FMDataNpcOutput& entry, const Moment& moment) const {
    return isMaskBitSet(entry.addWeek, moment.dayCycle) && isMaskBitSet(entry.addTimeZone, moment.timeZone) &&
           isMaskBitSet(entry.addWeather, moment.weather) && passesEventWindows(entry);
}

// Weather is left out on purpose of this test: collectMissionEntries() needs to know about an
// entry that fails on weather alone, since it still takes its person's name.
bool FMDataNpcMgr::passesMissionTests(const FMDataNpcOutput& entry, const Moment& moment) const {
    return isMissionWindowOpen(entry) && passesEventWindows(entry) && isMaskBitSet(entry.addWeek, moment.dayCycle) &&
           isMaskBitSet(entry.addTimeZone, moment.timeZone);
}

// Appends to m_active without clearing it, so the caller must empty the list first; names, by
// contrast, is cleared here and may end up with duplicates.
void FMDataNpcMgr::collectMissionEntries(int32_t fieldMapId, std::vector<int32_t>& names) {
    const Moment moment = missionNow();
    names.clear();
    std::vector<FMDataNpcOutput>& entries = missionTables()->vecNpcData;
    for (size_t i = 0; i < entries.size(); ++i) {
        FMDataNpcOutput& entry = entries[i];
        if (!passesMissionTests(entry, moment))
            continue;
        const FMDataNpcPeople* people = getNpcData(fieldMapId, entry.peopleId);
        // An entry naming a person neither table has is a data error: it is left out, and takes
        // no name (a name of -1 would hide every nameless person of the map).
        if (people == nullptr)
            continue;
        // The name is taken before marker and weather are checked. If a mission entry for name 12
        // passes but stands on another map, it adds nobody here, yet updateActiveEntries() still
        // drops this map's entries with name 12, so the person is not in two places.
        names.push_back(people->nameId);
        const FMDataNpcMarker* marker = getMarker(fieldMapId, entry.markerId);
        // Markers read from a map's own file carry fieldMapId -1, so for a real map only markers
        // of the mission set can pass.
        if (marker == nullptr || marker->fieldMapId != fieldMapId || !isMaskBitSet(entry.addWeather, moment.weather))
            continue;
        entry.bound = false;
        // Stores the position in the mission table, with the flag telling getActiveEntry() which
        // table to index.
        m_active.push_back(ActiveEntry{true, int32_t(i)});
    }
}

// Rebuilds the active list from nothing: mission entries first, then the map's own in file order.
// Run it after setFieldMap() and before bindCharacters(), which matches characters against this
// list. Bound flags of the chosen entries are reset, so characters have to be bound again.
void FMDataNpcMgr::updateActiveEntries() {
    const Moment moment = now();
    m_active.clear();
    m_activeBuilt = true;
    // Keeps the moment from now(), the same source isActiveListBehindClock() compares with later.
    m_activeMoment = moment;
    const int32_t map = m_fieldMapId;
    std::vector<int32_t> takenNames;
    // Must come before the loop, which needs the complete list of names held by missions.
    collectMissionEntries(map, takenNames);
    std::map<int32_t, FMDataNpcOutput> usedMarkers;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        FMDataNpcOutput& entry = m_entries[i];
        const FMDataNpcPeople* people = getNpcData(map, entry.peopleId);
        // An entry naming a person neither table has is a data error: it is left out.
        if (people == nullptr ||
            std::find(takenNames.begin(), takenNames.end(), people->nameId) != takenNames.end())
            continue;
        // The first passing entry gets the marker. If entries 0 and 3 both use marker 7 and 0
        // fails its tests, 3 may stand there; if 0 passes, 3 is skipped. Markers used by mission
        // entries are not counted here.
        if (usedMarkers.count(entry.markerId) != 0 || !passesMapTests(entry, moment))
            continue;
        entry.bound = false;
        m_active.push_back(ActiveEntry{false, int32_t(i)});
        usedMarkers.emplace(entry.markerId, entry);
    }
}

// Only day cycle and time zone are compared, so a change of weather alone does not mark the list
// as old. A list not yet built is not behind.
bool FMDataNpcMgr::isActiveListBehindClock() const {
    if (!m_activeBuilt)
        return false;
    const Moment moment = now();
    return moment.dayCycle != m_activeMoment.dayCycle || moment.timeZone != m_activeMoment.timeZone;
}

// Applies the map tests and the one-entry-per-marker rule to any map, without touching the active
// list. Names held by missions are not considered. An id out of range leaves the caller's list
// unchanged; otherwise it is refilled with pointers into the shared tables, valid until those are
// reloaded.
void FMDataNpcMgr::collectEntriesOfMap(std::vector<const FMDataNpcOutput*>& list, int32_t fieldMapId) const {
    if (fieldMapId < 0 || fieldMapId >= kFieldMapCount)
        return;
    const Moment moment = now();
    list.clear();
    std::map<int32_t, bool> usedMarkers;
    for (const FMDataNpcOutput& entry : FMDataNpcXml::getInstance()->getFieldMapTables(fieldMapId).vecNpcData) {
        if (usedMarkers.count(entry.markerId) != 0 || !passesMapTests(entry, moment))
            continue;
        list.push_back(&entry);
        usedMarkers.emplace(entry.markerId, true);
    }
}

// Uses the same window, marker and weather tests as collectMissionEntries() but stops at the first
// hit, and does not look up the person.
bool FMDataNpcMgr::hasMissionEntryOnMap(int32_t fieldMapId) const {
    const Moment moment = missionNow();
    for (const FMDataNpcOutput& entry : missionTables()->vecNpcData) {
        if (!passesMissionTests(entry, moment))
            continue;
        const FMDataNpcMarker* marker = getMarker(fieldMapId, entry.markerId);
        if (marker != nullptr && marker->fieldMapId == fieldMapId && isMaskBitSet(entry.addWeather, moment.weather))
            return true;
    }
    return false;
}

bool FMDataNpcMgr::hasPeopleOnMap(int32_t fieldMapId) const {
    std::vector<const FMDataNpcOutput*> entries;
    collectEntriesOfMap(entries, fieldMapId);
    return !entries.empty() || hasMissionEntryOnMap(fieldMapId);
}

// Turns a position in the active list into an entry of the mission table or of the manager's own
// copy. Null comes back past the end of the list, or when the stored index no longer fits the
// table.
FMDataNpcOutput* FMDataNpcMgr::getActiveEntry(size_t position) {
    if (position >= m_active.size())
        return nullptr;
    const ActiveEntry& active = m_active[position];
    std::vector<FMDataNpcOutput>& entries = active.mission ? missionTables()->vecNpcData : m_entries;
    return active.index >= 0 && size_t(active.index) < entries.size() ? &entries[size_t(active.index)] : nullptr;
}

// Compares marker positions axis by axis, so a difference of exactly kSameStandTolerance still
// counts as the same place. A marker the map lacks is replaced by a default-built one; two missing
// markers therefore compare equal.
bool FMDataNpcMgr::isSameStandPosition(const FMDataNpcOutput& a, const FMDataNpcOutput& b) const {
    const FMDataNpcMarker* markerA = findOwnMarker(m_fieldMapId, a.markerId);
    const FMDataNpcMarker* markerB = findOwnMarker(m_fieldMapId, b.markerId);
    const FMDataNpcMarker none;
    const FMDataNpcMarker& pa = markerA != nullptr ? *markerA : none;
    const FMDataNpcMarker& pb = markerB != nullptr ? *markerB : none;
    for (int axis = 0; axis < 3; ++axis)
        if (std::fabs(pa.pos[axis] - pb.pos[axis]) > kSameStandTolerance)
            return false;
    return true;
}

// Hands each living character the active entry of the same person, or sends it off when there is
// none. Entries no character took keep bound false. Null characters are skipped.
void FMDataNpcMgr::bindCharacters(int32_t fieldMapId, const std::vector<FMICharacter*>& characters) {
    for (FMICharacter* npc : characters) {
        if (npc == nullptr)
            continue;
        bool needMove = false;
        bool matched = false;
        const FMDataNpcOutput* own = npc->getNpcEntry();
        for (size_t position = 0; own != nullptr && position < m_active.size(); ++position) {
            FMDataNpcOutput* entry = getActiveEntry(position);
            const FMDataNpcPeople* people = entry != nullptr ? getNpcData(fieldMapId, entry->peopleId) : nullptr;
            // Matching goes by person, not by marker, so a character keeps its identity when its
            // entry moves elsewhere. The first match in list order is used, which puts mission
            // entries ahead.
            if (people == nullptr || own->peopleId != people->peopleId)
                continue;
            const int32_t think = npc->getThinkState();
            // A character still joining or breaking away has to move whatever its position. The
            // others move if their place changed, if they ask to, or if the person is set to keep
            // moving.
            if (think == THINK_STATE_JOIN || think == THINK_STATE_BREAK_AWAY)
                needMove = true;
            else
                needMove = !isSameStandPosition(*entry, *own) || npc->isNeedMove() || people->alwaysMove;
            entry->bound = true;
            npc->setNpcEntry(*entry);
            npc->setNpcMarker(getMarker(fieldMapId, entry->markerId));
            npc->setNpcPeople(people);
            if (FMBrainBase* brain = npc->getBrain())
                brain->bind(npc->getStoredPosition(), npc->getRotation(), npc->getScale(), 0);
            matched = true;
            break;
        }
        // Also reached by a character that has no entry at all. It breaks away, and the in-view
        // check decides whether it needs to move.
        if (!matched) {
            npc->setThinkState(THINK_STATE_BREAK_AWAY);
            needMove = npc->checkInView(0.0f);
        }
        if (FMBrainBase* brain = npc->getBrain())
            brain->setIsNeedMove(needMove);
    }
}

// Searches all entries of the current map's copy, active or not, and returns the first one played
// by the character. Mission entries are not searched, and the pointer ends with the next
// successful setFieldMap().
const FMDataNpcOutput* FMDataNpcMgr::findEntryByChara(int32_t fieldMapId, int32_t charaId) const {
    for (const FMDataNpcOutput& entry : m_entries) {
        const FMDataNpcPeople* people = getNpcData(fieldMapId, entry.peopleId);
        if (people != nullptr && people->charaId == charaId)
            return &entry;
    }
    return nullptr;
}

// An entry without a call menu is never closed. Only the event windows count; week, time and
// weather play no part.
bool FMDataNpcMgr::isCallMenuClosed(const FMDataNpcOutput& entry) const {
    return entry.callMenu != -1 && !passesEventWindows(entry);
}

// The -1 of a closed menu leads to a null message in getMessage().
int32_t FMDataNpcMgr::getCallMenuMessageId(const FMDataNpcOutput& entry) const {
    return isCallMenuClosed(entry) ? -1 : entry.messageId;
}
