// The event check: the start conditions of every event, read once from
// "ROOT:Event/eventCheck/EventCheckDataAll.ecd" and indexed by trigger kind, and the questions the
// game asks when something happens that could start an event (a map change, talking to someone,
// the end of another event ...). A question names a trigger kind and its values; the answer is the
// startable event of the highest priority, picked at random among equals, which the asker may
// have started at once in front of the running events.
//
// The file is a flat sequence of little-endian int32 words without header: the record count, then
// per record its id, priority, repeat flag, a reserved word, the needs-flag-1 word, three reserved
// words, the first and last day (year, month, day each), the group count and per group its word
// count and words. Record i belongs to event index i.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "event/EventStartRecord.h"
#include "save/sections/CalendarDate.h"
#include "vxgl/math/Vector.h"

inline constexpr const char* kEventCheckDataPath = "eventCheck/EventCheckDataAll.ecd";
inline constexpr int32_t kEventCheckEventCount = 1758;
inline constexpr int32_t kEventTriggerKindCount = 43;

// Trigger kinds the game asks about (operands in brackets).
enum EventTriggerKind : int32_t {
    EVENT_CHECK_TRIGGER_GROUP_MAP_CHANGE_BEFORE = 0, // fromKind, fromMap, toKind, toMap
    EVENT_CHECK_TRIGGER_GROUP_MAP_CHANGE_AFTER = 1,  // fromKind, fromMap, toKind, toMap
    EVENT_CHECK_TRIGGER_GROUP_FIELD = 2,             // map; one position
    EVENT_CHECK_TRIGGER_GROUP_COLLECT = 4,           // collection point
    EVENT_CHECK_TRIGGER_GROUP_FIELD_ENEMY = 5,
    EVENT_CHECK_TRIGGER_GROUP_ITEM_GET = 6,          // item
    EVENT_CHECK_TRIGGER_GROUP_EVENT_END = 11,        // the event that ended
    EVENT_CHECK_TRIGGER_GROUP_CHARA_TALK_BEFORE = 12, // character
    EVENT_CHECK_TRIGGER_GROUP_CHARA_TALK_AFTER = 13, // character
    EVENT_CHECK_TRIGGER_GROUP_GIMMICK_ACCESS_BEFORE = 15, // gimmick
    EVENT_CHECK_TRIGGER_GROUP_GIMMICK_ACCESS_AFTER = 16,  // gimmick
    EVENT_CHECK_TRIGGER_GROUP_SLEEP_DATE_OVER = 17,  // date
    EVENT_CHECK_TRIGGER_GROUP_ANNIHILATION = 20,
    EVENT_CHECK_TRIGGER_GROUP_ANNIHILATION_RETURN = 21,
    EVENT_CHECK_TRIGGER_GROUP_ENEMY_KILL = 22,       // encounter id
    EVENT_CHECK_TRIGGER_GROUP_CORVANE_SLEEP_MIX = 28,
    EVENT_CHECK_TRIGGER_GROUP_PROGRAM = 29,          // event index, 0
    EVENT_CHECK_TRIGGER_GROUP_SAVEDATA_LOAD = 36,
    EVENT_CHECK_TRIGGER_GROUP_BATTLE_LOSE = 38,      // encounter id
    EVENT_CHECK_TRIGGER_GROUP_BATTLE_DRAW = 39,      // encounter id
    EVENT_CHECK_TRIGGER_GROUP_TIMEPART_CURRENT = 42,
};

// "EVENT_CHECK_TRIGGER_GROUP_" + the kind's name; null outside 0..42.
const char* getEventTriggerKindName(int32_t kind);

// The question put to the event check.
struct EventCheckQuery {
    int32_t kind = -1;
    // The trigger's values, in the order of its kind.
    std::vector<int32_t> operands;
    // Kind 2: the position that entered the place (field units).
    std::vector<Vector3> positions;
    // Kinds 17 to 19: the day on which the thing happened.
    CalendarDate date;

    EventCheckQuery() = default;
    EventCheckQuery(int32_t triggerKind, std::vector<int32_t> values)
        : kind(triggerKind), operands(std::move(values)) {}
    // The operand at i; 0 when the asker gave fewer.
    int32_t operand(size_t i) const { return i < operands.size() ? operands[i] : 0; }
};

// What the check reads of the game above the event library; a null entry answers as if that part
// of the game did not exist now (no field map, no event running, no sky, no battle yet).
struct EventCheckServices {
    bool (*isAnyEventRunning)() = nullptr;
    // Starts the found event in front of the running events; false when it could not start.
    bool (*startCheckedEvent)(const EventStartRecord& record) = nullptr;
    // The field-map mode exists.
    bool (*hasFieldMode)() = nullptr;
    int32_t (*currentFieldMap)() = nullptr;
    int32_t (*currentFieldArea)() = nullptr;
    // The player's position in field units; false when there is no player.
    bool (*playerPosition)(Vector3& out) = nullptr;
    // The field's character core holds a character with this number.
    bool (*hasFieldCharacter)(int32_t character) = nullptr;
    // The current sky preset of the field world's sky manager; false when there is none.
    bool (*currentSkyPreset)(int32_t& preset) = nullptr;
    // The last battle's flag of a party slot.
    bool (*lastBattleFlag)(int32_t slot) = nullptr;
    // The random draw that picks among equals (the runtime generator when null).
    int (*randomDraw)() = nullptr;
};

void setEventCheckServices(const EventCheckServices& services);
const EventCheckServices& eventCheckServices();

struct EventCheckRecord {
    int32_t id = 0;
    int32_t priority = 0;
    int32_t repeatable = 0;
    int32_t reserved1 = 0;
    int32_t needsFlag1 = 0;
    int32_t reserved2 = 0;
    int32_t reserved3 = 0;
    int32_t reserved4 = 0;
    int32_t fromYear = 0, fromMonth = 0, fromDay = 0;
    int32_t toYear = 0, toMonth = 0, toDay = 0;
    std::vector<std::vector<int32_t>> groups;
};

// The day index of a date written as year, month and day; negative means no bound.
int32_t eventCheckDayIndex(int32_t year, int32_t month, int32_t day);

class EventCheckData {
public:
    // Empties the records, reads an image record by record (stopping after the record during
    // which the program was asked to quit) and, unless quitting, builds the index.
    void parse(std::span<const uint8_t> bytes);
    // parse of the file; a missing file leaves no records.
    void load();
    void buildIndex();
    void clear();

    const EventCheckRecord* getRecord(int32_t eventIndex) const;
    size_t getRecordCount() const { return m_records.size(); }
    // The kind's entries, highest priority first; null when the index has none.
    const std::vector<EventStartRecord>* getList(int32_t kind) const;
    bool isEventFileAvailable(int32_t eventIndex) const;
    void setSuppressed(bool on) { m_suppressed = on; }
    bool isSuppressed() const { return m_suppressed; }

    // The startable event of the highest priority for the query ((-1, 1, 1, 0) when none).
    EventStartRecord findStartableEvent(const EventCheckQuery& query) const;
    bool canStartEvent(const EventCheckQuery& query, int32_t eventIndex, int32_t conditionNo) const;
    bool hasStartableEvent(const EventCheckQuery& query) const;
    bool hasStartableEventExcept(const EventCheckQuery& query, std::span<const int32_t> except) const;
    // Every candidate findStartableEvent would pick from, appended to out.
    void collectStartableEvents(const EventCheckQuery& query, std::vector<EventStartRecord>& out) const;

private:
    // Answers false when no entry can be looked at (suppressed, an event running, no list).
    bool collectCandidates(const EventCheckQuery& query, std::vector<EventStartRecord>& out) const;

    std::vector<EventCheckRecord> m_records;
    std::map<int32_t, std::vector<EventStartRecord>> m_index;
    std::vector<bool> m_fileAvailable = std::vector<bool>(kEventCheckEventCount, false);
    bool m_suppressed = false;
};

// Whether every condition of a group holds, left to right: a word that is not a condition code at
// a condition position, or a condition running past the group's end, fails the group; an empty
// group holds.
bool evaluateConditionGroup(std::span<const int32_t> words, const EventCheckQuery& query, int32_t eventIndex);

// The trigger kind of the group's first trigger code; -1 when it has none.
int32_t getGroupTriggerKind(std::span<const int32_t> words);

// The one instance the application creates while it loads and frees at shut-down.
EventCheckData* createEventCheckData();
void destroyEventCheckData();
EventCheckData* getEventCheckData();
void loadEventCheckData();
const EventCheckRecord* getEventCheckRecord(int32_t eventIndex);
const std::vector<EventStartRecord>* getEventCheckList(int32_t kind);
bool isEventFileAvailable(int32_t eventIndex);
void setEventCheckSuppressed(bool on);
bool isEventCheckSuppressed();
// No ending event is defined.
inline int32_t getEndingEventIndex() { return -1; }

// Asks the instance; with start set, a found event is first started in front of the running
// events. The answer's eventIndex is -1 when nothing was found (or there is no instance).
EventStartRecord askEventCheck(const EventCheckQuery& query, bool start);
// The question of a kind with its operands. Kinds without a question operation, and operand
// counts other than the kind's, are refused (nothing found).
EventStartRecord checkEventTrigger(int32_t kind, std::span<const int32_t> operands, bool start);
// Kind 2: the player at a position on a map.
EventStartRecord checkEventAtPosition(int32_t map, const Vector3& position, bool start);
// Kinds 17 to 19: a day passed.
EventStartRecord checkEventAfterDate(int32_t kind, const CalendarDate& date, bool start);
