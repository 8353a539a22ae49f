// Reading, indexing and asking the event start conditions.
#include "event/EventCheck.h"

#include <algorithm>

#include "EventFileBytes.h"
#include "event/EventConditionCodes.h"
#include "event/EventExec.h"
#include "event/EventFiles.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "vxgl/math/Random.h"

namespace {

// Picks the event that may start when something happens in the game. parse reads the records,
// buildIndex lists them under the trigger kind of each condition group, and a query then walks
// just the list of its own kind. The checkEvent functions build that query and pass it to
// askEventCheck, which draws one event among the startable ones of highest priority and can start
// it through the services. The data sits in one shared instance; while it is missing or
// suppressed, or an event is running, nothing is found.
EventCheckServices g_checkServices;
// Owned from createEventCheckData to destroyEventCheckData. It is null outside that span, which
// the free functions below accept and answer with nothing or false.
EventCheckData* g_checkData = nullptr;

// The position in this table is the kind number, the same number that the condition code table
// stores as triggerKind, so the order must not change.
const char* const kTriggerKindNames[kEventTriggerKindCount] = {
    "EVENT_CHECK_TRIGGER_GROUP_MAP_CHANGE_BEFORE",
    "EVENT_CHECK_TRIGGER_GROUP_MAP_CHANGE_AFTER",
    "EVENT_CHECK_TRIGGER_GROUP_FIELD",
    "EVENT_CHECK_TRIGGER_GROUP_WORLD",
    "EVENT_CHECK_TRIGGER_GROUP_COLLECT",
    "EVENT_CHECK_TRIGGER_GROUP_FIELD_ENEMY",
    "EVENT_CHECK_TRIGGER_GROUP_ITEM_GET",
    "EVENT_CHECK_TRIGGER_GROUP_MIX_SUCCESS",
    "EVENT_CHECK_TRIGGER_GROUP_MIX_FAILED",
    "EVENT_CHECK_TRIGGER_GROUP_MIX_HP_EMPTY",
    "EVENT_CHECK_TRIGGER_GROUP_MIX_ACCESS",
    "EVENT_CHECK_TRIGGER_GROUP_EVENT_END",
    "EVENT_CHECK_TRIGGER_GROUP_CHARA_TALK_BEFORE",
    "EVENT_CHECK_TRIGGER_GROUP_CHARA_TALK_AFTER",
    "EVENT_CHECK_TRIGGER_GROUP_CHARA_ACTION",
    "EVENT_CHECK_TRIGGER_GROUP_GIMMICK_ACCESS_BEFORE",
    "EVENT_CHECK_TRIGGER_GROUP_GIMMICK_ACCESS_AFTER",
    "EVENT_CHECK_TRIGGER_GROUP_SLEEP_DATE_OVER",
    "EVENT_CHECK_TRIGGER_GROUP_MIX_DATE_OVER",
    "EVENT_CHECK_TRIGGER_GROUP_WORLD_DATE_OVER",
    "EVENT_CHECK_TRIGGER_GROUP_ANNIHILATION",
    "EVENT_CHECK_TRIGGER_GROUP_ANNIHILATION_RETURN",
    "EVENT_CHECK_TRIGGER_GROUP_ENEMY_KILL",
    "EVENT_CHECK_TRIGGER_GROUP_RECLAIM_TARGET_CLEAR",
    "EVENT_CHECK_TRIGGER_GROUP_RECLAIM_FACILITY_BUILT",
    "EVENT_CHECK_TRIGGER_GROUP_RECLAIM_KINGDOM_LV_UP",
    "EVENT_CHECK_TRIGGER_GROUP_CORVANE_RETURN",
    "EVENT_CHECK_TRIGGER_GROUP_CORVANE_ITEM_RETURN",
    "EVENT_CHECK_TRIGGER_GROUP_CORVANE_SLEEP_MIX",
    "EVENT_CHECK_TRIGGER_GROUP_PROGRAM",
    "EVENT_CHECK_TRIGGER_GROUP_WORLD_ROUTE",
    "EVENT_CHECK_TRIGGER_GROUP_SUBJECT_CLEAR",
    "EVENT_CHECK_TRIGGER_GROUP_MEMORIES_LV_UP",
    "EVENT_CHECK_TRIGGER_GROUP_ON_WM_POINTER",
    "EVENT_CHECK_TRIGGER_GROUP_TIME_DIAL_MIX_IS_OVER",
    "EVENT_CHECK_TRIGGER_GROUP_TIME_DIAL_WORLD_IS_OVER",
    "EVENT_CHECK_TRIGGER_GROUP_SAVEDATA_LOAD",
    "EVENT_CHECK_TRIGGER_GROUP_MISSION_CLEAR",
    "EVENT_CHECK_TRIGGER_GROUP_BATTLE_LOSE",
    "EVENT_CHECK_TRIGGER_GROUP_BATTLE_DRAW",
    "EVENT_CHECK_TRIGGER_GROUP_AFTER_RECIPE_IDEA_RESULT",
    "EVENT_CHECK_TRIGGER_GROUP_TIMEPART",
    "EVENT_CHECK_TRIGGER_GROUP_TIMEPART_CURRENT",
};

// The operand count of each kind's question by checkEventTrigger; -1 for kinds without a question
// (23 to 25, 31, 32, 34, 35) and for those asked with a position (2) or a date (17 to 19).
constexpr int8_t kQuestionOperands[kEventTriggerKindCount] = {
    4, 4, -1, 1, 1, 0, 1, 1, 1, 0, 0, 1, 1, 1, 1, 1, 1, -1, -1, -1, 0, 0,
    1, -1, -1, -1, 0, 0, 0, 2, 0, -1, -1, 0, -1, -1, 0, 1, 1, 1, 0, 0, 0,
};
// Kinds 17 to 19 are the date questions; checkEventAfterDate uses this as its upper bound.
constexpr int32_t kLastDateKind = 19;

// The smallest record: id, thirteen words and the group count.
constexpr size_t kRecordBytes = 15 * 4;

// Without the service no event counts as running, so questions are still answered.
bool isEventRunning() { return g_checkServices.isAnyEventRunning != nullptr && g_checkServices.isAnyEventRunning(); }

// An installed draw replaces randRaw. Either may be negative as far as findStartableEvent is
// concerned.
int randomDraw() { return g_checkServices.randomDraw != nullptr ? g_checkServices.randomDraw() : randRaw(); }

// A count as read: negative counts read as 0.
int32_t nonNegative(int32_t count) { return count < 0 ? 0 : count; }

} // namespace

// Returns null for a number outside the table, so callers must test before printing.
const char* getEventTriggerKindName(int32_t kind) {
    return kind >= 0 && kind < kEventTriggerKindCount ? kTriggerKindNames[kind] : nullptr;
}

// Replaces the whole set at once: a service left null in the argument is switched off, even if it
// was set before.
void setEventCheckServices(const EventCheckServices& services) { g_checkServices = services; }
const EventCheckServices& eventCheckServices() { return g_checkServices; }

// Puts a date on the same day scale as CalendarDate::getDay, so that dates can be compared as
// plain integers.
int32_t eventCheckDayIndex(int32_t year, int32_t month, int32_t day) {
    CalendarDate date;
    date.setDate(year, month, day, false);
    return date.getDay();
}

// ---- the data ----

void EventCheckData::clear() {
    m_records.clear();
    m_index.clear();
    // The availability list is refilled rather than emptied, because isEventFileAvailable indexes
    // it up to a fixed count.
    std::fill(m_fileAvailable.begin(), m_fileAvailable.end(), false);
}

void EventCheckData::parse(std::span<const uint8_t> bytes) {
    m_records.clear();
    EventFileBytes in(bytes, "event check data");
    const int32_t recordCount = nonNegative(in.readCount(kRecordBytes));
    m_records.reserve(size_t(recordCount));
    for (int32_t r = 0; r < recordCount; ++r) {
        EventCheckRecord& record = m_records.emplace_back();
        // The order here is the order of the words in the data. Moving an entry would read values
        // into the wrong fields.
        int32_t* const fields[] = {&record.id,        &record.priority,  &record.repeatable, &record.reserved1,
                                   &record.needsFlag1, &record.reserved2, &record.reserved3,  &record.reserved4,
                                   &record.fromYear,  &record.fromMonth, &record.fromDay,    &record.toYear,
                                   &record.toMonth,   &record.toDay};
        for (int32_t* field : fields)
            *field = in.readInt();
        // A group is at least its word count.
        const int32_t groupCount = nonNegative(in.readCount(4));
        record.groups.resize(size_t(groupCount));
        for (std::vector<int32_t>& group : record.groups) {
            const int32_t wordCount = nonNegative(in.readCount(4));
            group.reserve(size_t(wordCount));
            for (int32_t i = 0; i < wordCount; ++i)
                group.push_back(in.readInt());
        }
        // A requested quit ends the reading before the index is built from a partial set of
        // records.
        if (EventExec::isQuitRequested())
            return;
    }
    buildIndex();
}

void EventCheckData::load() { parse(readEventFile(kEventCheckDataPath)); }

// Lists every group of every record under the group's trigger kind, so an event with groups of
// three kinds appears in three lists. The group number is kept with the entry, since canStartEvent
// needs it to know which group to test.
void EventCheckData::buildIndex() {
    m_index.clear();
    for (size_t p = 0; p < m_records.size(); ++p) {
        const EventCheckRecord& record = m_records[p];
        // The event index is the record's position in the data, not its id; getRecord and the
        // executed marks are asked with the same number.
        EventStartRecord start{int32_t(p), 1, 1, record.priority};
        // A record without groups is listed under -1, but canStartEvent refuses it there too.
        if (record.groups.empty()) {
            m_index[-1].push_back(start);
            continue;
        }
        for (size_t g = 0; g < record.groups.size(); ++g) {
            start.conditionNo = int32_t(g);
            m_index[getGroupTriggerKind(record.groups[g])].push_back(start);
        }
    }
    if (EventExec::isQuitRequested())
        return;
    // Equal priorities keep no particular order: the final pick among them is uniform.
    for (auto& [kind, list] : m_index)
        std::sort(list.begin(), list.end(),
                  [](const EventStartRecord& a, const EventStartRecord& b) { return a.priority > b.priority; });
    // Set for all events together, once the lists are sorted; no single file is looked up.
    std::fill(m_fileAvailable.begin(), m_fileAvailable.end(), true);
}

const EventCheckRecord* EventCheckData::getRecord(int32_t eventIndex) const {
    return eventIndex >= 0 && size_t(eventIndex) < m_records.size() ? &m_records[size_t(eventIndex)] : nullptr;
}

const std::vector<EventStartRecord>* EventCheckData::getList(int32_t kind) const {
    const auto found = m_index.find(kind);
    return found != m_index.end() ? &found->second : nullptr;
}

bool EventCheckData::isEventFileAvailable(int32_t eventIndex) const {
    // The bound is the fixed event count, not the number of records read, so m_fileAvailable must
    // hold that many entries.
    return eventIndex >= 0 && eventIndex < kEventCheckEventCount && m_fileAvailable[size_t(eventIndex)];
}

// Tests from cheap to costly: the record, the executed mark, the flag, the date window, then the
// conditions. The first failure decides.
bool EventCheckData::canStartEvent(const EventCheckQuery& query, int32_t eventIndex, int32_t conditionNo) const {
    const EventCheckRecord* record = getRecord(eventIndex);
    if (record == nullptr)
        return false;
    // An event that is not repeatable drops out for good once it is marked as executed.
    if (record->repeatable == 0 && UserDataEvent::isExecuted(eventIndex))
        return false;
    if (record->needsFlag1 != 0 && UserDataEvent::getFlagValue(UserDataEvent::kFlagClearData) == 0)
        return false;
    const int32_t today = UserDataDate::getDay();
    // A day index below 0 leaves that end of the window open. Both ends are inclusive: a window
    // from day 10 to day 12 passes days 10, 11 and 12.
    const int32_t from = eventCheckDayIndex(record->fromYear, record->fromMonth, record->fromDay);
    if (from >= 0 && today < from)
        return false;
    const int32_t to = eventCheckDayIndex(record->toYear, record->toMonth, record->toDay);
    if (to >= 0 && to < today)
        return false;
    // Group 0 is the common part and must hold whichever group is being asked. As a trigger code
    // only holds for the kind of the query, one placed in group 0 limits the whole event to that
    // kind.
    if (record->groups.empty() || !evaluateConditionGroup(record->groups[0], query, eventIndex))
        return false;
    if (conditionNo < 0 || size_t(conditionNo) >= record->groups.size())
        return false;
    return evaluateConditionGroup(record->groups[size_t(conditionNo)], query, eventIndex);
}

// Appends to `out` and leaves what was already there alone; the result tells whether this call
// added anything.
bool EventCheckData::collectCandidates(const EventCheckQuery& query, std::vector<EventStartRecord>& out) const {
    if (m_suppressed || isEventRunning())
        return false;
    const std::vector<EventStartRecord>* list = getList(query.kind);
    if (list == nullptr)
        return false;
    const size_t first = out.size();
    // The list is sorted by falling priority, so the first entry that passes sets the priority for
    // the rest. With priorities 9, 5, 5, 3 where the 9 fails its conditions, the two 5s are kept
    // and the 3 is dropped.
    for (const EventStartRecord& entry : *list) {
        if (!canStartEvent(query, entry.eventIndex, entry.conditionNo))
            continue;
        if (out.size() > first) {
            if (entry.priority != out[first].priority)
                continue;
            // Two groups of one event can both pass. Keeping it once stops that event from getting
            // a double chance in the draw.
            const bool known = std::any_of(out.begin() + long(first), out.end(), [&](const EventStartRecord& kept) {
                return kept.eventIndex == entry.eventIndex;
            });
            if (known)
                continue;
        }
        out.push_back(entry);
    }
    return out.size() > first;
}

EventStartRecord EventCheckData::findStartableEvent(const EventCheckQuery& query) const {
    std::vector<EventStartRecord> candidates;
    if (!collectCandidates(query, candidates))
        return EventStartRecord{};
    const int draw = randomDraw();
    // The list is not empty here, so the modulo is defined. The sign is removed in 64 bits because
    // the smallest int has no positive counterpart: a draw of -7 among 3 candidates gives 7 % 3 =
    // 1.
    return candidates[size_t(draw < 0 ? -int64_t(draw) : draw) % candidates.size()];
}

bool EventCheckData::hasStartableEvent(const EventCheckQuery& query) const {
    if (m_suppressed || isEventRunning())
        return false;
    const std::vector<EventStartRecord>* list = getList(query.kind);
    if (list == nullptr)
        return false;
    // Stops at the first entry that passes and makes no random draw, so asking does not disturb
    // the random sequence.
    return std::any_of(list->begin(), list->end(), [&](const EventStartRecord& entry) {
        return canStartEvent(query, entry.eventIndex, entry.conditionNo);
    });
}

bool EventCheckData::hasStartableEventExcept(const EventCheckQuery& query, std::span<const int32_t> except) const {
    if (except.empty())
        return hasStartableEvent(query);
    if (m_suppressed || isEventRunning())
        return false;
    const std::vector<EventStartRecord>* list = getList(query.kind);
    if (list == nullptr)
        return false;
    return std::any_of(list->begin(), list->end(), [&](const EventStartRecord& entry) {
        // The exclusion is tested first, which spares the conditions of excluded events.
        return std::find(except.begin(), except.end(), entry.eventIndex) == except.end() &&
               canStartEvent(query, entry.eventIndex, entry.conditionNo);
    });
}

void EventCheckData::collectStartableEvents(const EventCheckQuery& query, std::vector<EventStartRecord>& out) const {
    collectCandidates(query, out);
}

// ---- groups ----

bool evaluateConditionGroup(std::span<const int32_t> words, const EventCheckQuery& query, int32_t eventIndex) {
    // Conditions stand one behind the other and all must hold. A code of 2 words followed by one
    // of 4 moves i from 0 to 2 to 6. An empty group holds.
    size_t i = 0;
    while (i < words.size()) {
        const EventConditionCodeInfo* info = getConditionCodeInfo(words[i]);
        // Without a row the length is unknown, so the next condition could not be found.
        if (info == nullptr)
            return false;
        const size_t n = size_t(info->wordCount);
        if (i + n > words.size())
            return false;
        if (!evaluateEventCondition(words.data() + i, int32_t(n), query, eventIndex))
            return false;
        i += n;
    }
    return true;
}

int32_t getGroupTriggerKind(std::span<const int32_t> words) {
    // The first trigger code decides the kind; a group without one goes under -1. The table row is
    // used unchecked, so every code accepted by isTriggerCode needs one.
    for (int32_t word : words)
        if (isTriggerCode(word))
            return getConditionCodeInfo(word)->triggerKind;
    return -1;
}

// ---- the instance ----

EventCheckData* createEventCheckData() {
    // A second call returns the existing instance with its loaded data.
    if (g_checkData == nullptr)
        g_checkData = new EventCheckData();
    return g_checkData;
}

void destroyEventCheckData() {
    delete g_checkData;
    g_checkData = nullptr;
}

EventCheckData* getEventCheckData() { return g_checkData; }

void loadEventCheckData() {
    if (g_checkData != nullptr)
        g_checkData->load();
}

const EventCheckRecord* getEventCheckRecord(int32_t eventIndex) {
    return g_checkData != nullptr ? g_checkData->getRecord(eventIndex) : nullptr;
}

const std::vector<EventStartRecord>* getEventCheckList(int32_t kind) {
    return g_checkData != nullptr ? g_checkData->getList(kind) : nullptr;
}

bool isEventFileAvailable(int32_t eventIndex) {
    return g_checkData != nullptr && g_checkData->isEventFileAvailable(eventIndex);
}

// The setting belongs to the instance: without one it is dropped, and a later instance does not
// receive it.
void setEventCheckSuppressed(bool on) {
    if (g_checkData != nullptr)
        g_checkData->setSuppressed(on);
}

bool isEventCheckSuppressed() { return g_checkData != nullptr && g_checkData->isSuppressed(); }

EventStartRecord askEventCheck(const EventCheckQuery& query, bool start) {
    if (g_checkData == nullptr)
        return EventStartRecord{};
    const EventStartRecord found = g_checkData->findStartableEvent(query);
    // The start service is called only for an index of 0 or more. The found record is returned
    // whether or not it was started.
    if (start && found.eventIndex >= 0 && g_checkServices.startCheckedEvent != nullptr)
        g_checkServices.startCheckedEvent(found);
    return found;
}

EventStartRecord checkEventTrigger(int32_t kind, std::span<const int32_t> operands, bool start) {
    // The operand count must match exactly: kind 0 takes 4 and kind 29 takes 2. The order of the
    // tests matters, as the table may only be indexed once the kind is known to be in range.
    if (kind < 0 || kind >= kEventTriggerKindCount || kQuestionOperands[kind] < 0 ||
        operands.size() != size_t(kQuestionOperands[kind])) {
        debugPrintf("event check: kind %d is not asked with %zu operands\n", kind, operands.size());
        return EventStartRecord{};
    }
    return askEventCheck(EventCheckQuery(kind, std::vector<int32_t>(operands.begin(), operands.end())), start);
}

EventStartRecord checkEventAtPosition(int32_t map, const Vector3& position, bool start) {
    // The map goes in as operand 0 for the map and area triggers, the position for the rectangle
    // trigger.
    EventCheckQuery query(EVENT_CHECK_TRIGGER_GROUP_FIELD, {map});
    query.positions.push_back(position);
    return askEventCheck(query, start);
}

EventStartRecord checkEventAfterDate(int32_t kind, const CalendarDate& date, bool start) {
    if (kind < EVENT_CHECK_TRIGGER_GROUP_SLEEP_DATE_OVER || kind > kLastDateKind) {
        debugPrintf("event check: kind %d is not a date question\n", kind);
        return EventStartRecord{};
    }
    // The date triggers read query.date and no operands.
    EventCheckQuery query(kind, {});
    query.date = date;
    return askEventCheck(query, start);
}
