// The school map's event marks over the link table, the NPC data and the event check.
#include "field/schoolmap/SchoolMapPlaceEvents.h"

#include <array>

#include "event/EventCheck.h"
#include "field/data/FMDataManager.h"
#include "field/data/FMDataNpcMgr.h"
#include "field/data/FMDataNpcTables.h"
#include "field/world/FMWorldFacts.h"

namespace schoolmapevents {

namespace {

// Answers whether a place on the school map should show an event mark, for a map link or for the
// characters on a map. Both questions go through g_sources, a table of function pointers that
// falls back to the field's own link, NPC and event data where an entry is null. hasLinkEvent()
// tries the map change and then the arrival, while hasNpcEvent() tries talking to the characters
// that have an entry in the table below, leaving out the talk event listed for them.
struct ExcludedTalk {
    int32_t firstChara;
    int32_t lastChara;
    int32_t event;  // EVENT_ index
};

// Characters (CHARA_ index) and the friend-story talk event ("EVENT_FOnn_200") they skip.
constexpr ExcludedTalk kExcludedTalks[] = {
    {11, 12, 643}, {16, 17, 663}, {21, 22, 683}, {26, 27, 703}, {31, 32, 723}, {36, 37, 743},
    {41, 42, 763}, {46, 47, 783}, {51, 52, 803}, {56, 57, 823}, {61, 62, 843}, {66, 67, 863},
    {71, 72, 883}, {76, 77, 903}, {539, 539, 763}, {554, 554, 823},
};

// out is written only on success, so the caller has to supply its own fallback.
bool fieldLinkDestination(const int32_t key[3], FieldMapDestination& out) {
    MapLinkEntry entry;
    if (!findLinkTableEntry(entry, key, false, nullptr))
        return false;
    out = entry.destination;
    return true;
}

void fieldNpcCharasOnMap(int32_t fieldMap, std::vector<int32_t>& charaIds) {
    const FMDataManager* manager = FMDataManager::getGlobal();
    const FMDataNpcMgr* npcs = manager != nullptr ? manager->getNpcData() : nullptr;
    if (npcs == nullptr)
        return;
    std::vector<const FMDataNpcOutput*> entries;
    npcs->collectEntriesOfMap(entries, fieldMap);
    for (const FMDataNpcOutput* entry : entries) {
        // An entry without people data adds -1, which matches no range in kExcludedTalks and is
        // passed over by hasNpcEvent().
        const FMDataNpcPeople* people = npcs->getNpcData(fieldMap, entry->peopleId);
        charaIds.push_back(people != nullptr ? people->charaId : -1);
    }
}

bool fieldCanStartExcept(const EventCheckQuery& query, std::span<const int32_t> except) {
    const EventCheckData* check = getEventCheckData();
    // Without event check data nothing counts as startable.
    return check != nullptr && check->hasStartableEventExcept(query, except);
}

Sources g_sources;

Sources withDefaults(const Sources& given) {
    Sources sources = given;
    if (sources.linkDestination == nullptr)
        sources.linkDestination = &fieldLinkDestination;
    if (sources.npcCharasOnMap == nullptr)
        sources.npcCharasOnMap = &fieldNpcCharasOnMap;
    if (sources.canStartExcept == nullptr)
        sources.canStartExcept = &fieldCanStartExcept;
    if (sources.currentFieldMap == nullptr)
        sources.currentFieldMap = &getCurrentFieldMapId;
    return sources;
}

const Sources& sources() {
    // withDefaults() fills each null pointer, so this one pointer is enough to tell whether the
    // table has been set up.
    if (g_sources.linkDestination == nullptr)
        g_sources = withDefaults(Sources{});
    return g_sources;
}

} // namespace

// The ranges include both ends: 16 and 17 give 663, while 18 gives -1. A single character has the
// same number twice, as 539 does.
int32_t excludedEventOf(int32_t charaId) {
    for (const ExcludedTalk& talk : kExcludedTalks)
        if (charaId >= talk.firstChara && charaId <= talk.lastChara)
            return talk.event;
    return -1;
}

// Replaces the whole table: entries left null return to the field's functions instead of keeping
// an earlier override.
void setSources(const Sources& given) { g_sources = withDefaults(given); }

bool hasLinkEvent(int32_t kind, int32_t id) {
    const Sources& s = sources();
    const int32_t key[3] = {kind, id, 0};
    // A key without a link asks with the empty destination: map 0 at the origin.
    FieldMapDestination destination;
    if (!s.linkDestination(key, destination))
        destination = FieldMapDestination{0, 0.0f, {0.0f, 0.0f, 0.0f}, 0};
    const int32_t map = destination.mapNumber;
    const int32_t current = s.currentFieldMap();
    // The change from the current map to the target is tried with the trigger groups before and
    // after it, and the first startable event ends the search.
    for (int32_t change : {EVENT_CHECK_TRIGGER_GROUP_MAP_CHANGE_BEFORE, EVENT_CHECK_TRIGGER_GROUP_MAP_CHANGE_AFTER})
        if (s.canStartExcept(EventCheckQuery(change, {0, current, 0, map}), {}))
            return true;
    EventCheckQuery arrival(EVENT_CHECK_TRIGGER_GROUP_FIELD, {map});
    // The arrival query also carries the landing position, so conditions tied to a spot on the
    // target map can be tested.
    arrival.positions.emplace_back(destination.position[0], destination.position[1], destination.position[2]);
    return s.canStartExcept(arrival, {});
}

bool hasNpcEvent(int32_t fieldMap) {
    const Sources& s = sources();
    std::vector<int32_t> charas;
    s.npcCharasOnMap(fieldMap, charas);
    for (int32_t chara : charas) {
        const int32_t excluded = excludedEventOf(chara);
        // Only characters listed in the table are asked about; others cannot produce a mark.
        if (excluded == -1)
            continue;
        // The callee gets a view of this array, so it has to outlive the calls in the loop below.
        const std::array<int32_t, 1> except = {excluded};
        for (int32_t talk : {EVENT_CHECK_TRIGGER_GROUP_CHARA_TALK_BEFORE, EVENT_CHECK_TRIGGER_GROUP_CHARA_TALK_AFTER})
            if (s.canStartExcept(EventCheckQuery(talk, {chara}), except))
                return true;
    }
    return false;
}

} // namespace schoolmapevents
