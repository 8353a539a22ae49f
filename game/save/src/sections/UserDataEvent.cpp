// Event progress: execution records, dates, story flags and their save record.
#include "save/sections/UserDataEvent.h"

#include <cstring>

#include "save/archive/AchievementUpdater.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataGlobal.h"

namespace {

// Records which events have run, how often, when and with what value, and keeps the numbered story
// flags. Running an event goes through setExecutedAt, which updates the record first and then
// tells the achievements and the event hook. Changing a flag likewise stores first and notifies
// after. Loading restores the state without notifying, and fills events that a shorter save does
// not cover with defaults for their executed byte and date.
constexpr int32_t kEvents = UserDataEvent::kEventCount;
constexpr uint16_t kCountLimit = 0xFFFF;
// Word meanings of an execution record.
constexpr int kWordCount = 0;
constexpr int kWordBattle = 1;
constexpr int kWordValue = 3;

struct EventState {
    uint16_t records[kEvents][4] = {};
    uint8_t executed[kEvents] = {};
    CalendarDate dates[kEvents];
    int32_t flags[UserDataEvent::kFlagCount] = {};
    uint8_t doneToday = 0;
    uint8_t autoForward = 0;
};

// Built on first use, so other static objects can call in during start-up without depending on
// initialization order.
EventState& eventState() {
    static EventState s;
    return s;
}

CalendarDate firstDate() {
    CalendarDate date;
    date.setDate(1, 1, 1, true);
    return date;
}

bool isFlag(int32_t index) { return index >= 0 && index < UserDataEvent::kFlagCount; }

void notifyFlag(int32_t index) {
    AchievementUpdater::notifyEventFlagChanged(index);
    AchievementUpdater::checkAll();
}

} // namespace

bool UserDataEvent::isExecuted(int32_t eventId) { return isValidEvent(eventId) && eventState().executed[eventId] != 0; }
int32_t UserDataEvent::getExecCount(int32_t eventId) {
    return isValidEvent(eventId) ? eventState().records[eventId][kWordCount] : 0;
}
int32_t UserDataEvent::getExecBattleCount(int32_t eventId) {
    return isValidEvent(eventId) ? eventState().records[eventId][kWordBattle] : 0;
}
int32_t UserDataEvent::getExecValue(int32_t eventId) {
    // The word is read back as signed: a stored 5 gives 5, while a stored 40000 gives -25536.
    return isValidEvent(eventId) ? int16_t(eventState().records[eventId][kWordValue]) : 0;
}
CalendarDate UserDataEvent::getExecDate(int32_t eventId) {
    return isValidEvent(eventId) ? eventState().dates[eventId] : CalendarDate();
}
int32_t UserDataEvent::getFlagValue(int32_t index) { return isFlag(index) ? eventState().flags[index] : 0; }

bool UserDataEvent::isBetween(int32_t eventA, int32_t eventB, bool strict) {
    // An eventA of -1 stands for no lower bound, so only eventB decides; strict turns that off and
    // requires eventA to have run.
    const bool aHolds = isExecuted(eventA) || (eventA == -1 && !strict);
    return aHolds && !isExecuted(eventB);
}

bool UserDataEvent::isAutoForward() { return eventState().autoForward != 0; }
void UserDataEvent::setAutoForward(bool on) { eventState().autoForward = on ? 1 : 0; }
bool UserDataEvent::isDoneToday() { return eventState().doneToday != 0; }

bool UserDataEvent::setExecuted(int32_t eventId, bool executed, int32_t value) {
    return setExecutedAt(eventId, executed, UserDataDate::getDate(), UserDataGlobal::getBattleCount(), value);
}

bool UserDataEvent::setExecutedAt(int32_t eventId, bool executed, const CalendarDate& date, int32_t battleCount,
                                  int32_t value) {
    if (!isValidEvent(eventId))
        return false;
    EventState& s = eventState();
    uint16_t* record = s.records[eventId];
    // Clearing an event only drops its executed byte; its count, date, battle count and value
    // stay.
    if (executed) {
        // The count stops at 65535 instead of wrapping to 0, which would look like an event that
        // never ran.
        if (record[kWordCount] != kCountLimit)
            ++record[kWordCount];
        s.dates[eventId] = date;
        // Only the low 16 bits are kept, so a battle count of 65537 is stored as 1.
        record[kWordBattle] = uint16_t(battleCount);
        // A negative value means none was given and leaves the earlier one in place.
        if (value >= 0)
            record[kWordValue] = uint16_t(value);
    }
    // Set before the calls below, so that achievement checks and the hook see the event as
    // executed.
    s.executed[eventId] = executed ? 1 : 0;
    if (executed) {
        AchievementUpdater::notifyEventExecuted(eventId);
        AchievementUpdater::checkAll();
        if (saveServices().onEventExecuted != nullptr)
            saveServices().onEventExecuted(eventId);
    }
    return true;
}

void UserDataEvent::setFlagValue(int32_t index, int32_t value) {
    if (!isFlag(index))
        return;
    eventState().flags[index] = value;
    notifyFlag(index);
}

void UserDataEvent::addFlagValue(int32_t index, int32_t delta) {
    if (!isFlag(index))
        return;
    eventState().flags[index] = int32_t(uint32_t(eventState().flags[index]) + uint32_t(delta)); // wraps, no clamp
    // Notifies even when the value stays the same, as with a delta of 0.
    notifyFlag(index);
}

void UserDataEvent::reset() {
    EventState& s = eventState();
    std::memset(s.records, 0, sizeof s.records);
    std::memset(s.flags, 0, sizeof s.flags);
    std::memset(s.executed, 0, sizeof s.executed);
    const CalendarDate first = firstDate();
    for (CalendarDate& date : s.dates)
        date = first;
    // The memset above zeroed this flag too, so it is set again after it.
    s.flags[kFlagAlwaysOne] = 1;
}

void UserDataEvent::write() {
    EventState& s = eventState();
    writeArray("short", s.records, sizeof s.records, 2);
    writeArray("execFlag", s.executed, sizeof s.executed, 1);
    writeArray("date", s.dates, sizeof s.dates, 4);
    writeArray("eventFlag", s.flags, sizeof s.flags, 4);
    writeField("isDoneToday", &s.doneToday, 1, 1);
    writeField("isAutoForward", &s.autoForward, 1, 1);
}

bool UserDataEvent::read() {
    EventState& s = eventState();
    uint32_t stored = 0;
    readArray("short", s.records, sizeof s.records, 2, nullptr);
    // A shorter block covers only the first events. With 100 bytes stored, the events from 100 on
    // are marked as not executed instead of keeping their state from before the load.
    if (readArray("execFlag", s.executed, sizeof s.executed, 1, &stored) && stored < uint32_t(kEvents))
        std::memset(s.executed + stored, 0, size_t(kEvents) - stored);
    // The dates are two 32-bit values each; a short blob leaves the rest for the first date.
    int32_t dateWords[kEvents * 2];
    // Gives the buffer defined contents before the read, which may fill only part of it.
    std::memcpy(dateWords, s.dates, sizeof dateWords);
    stored = 0;
    if (readArray("date", dateWords, sizeof dateWords, 4, &stored)) {
        const CalendarDate first = firstDate();
        for (int32_t i = 0; i < kEvents; ++i) {
            // Only whole 8-byte dates count: 20 stored bytes give two dates, and event 2 and later
            // get the first date. Of each pair only the first word is used.
            if (uint32_t(i) < stored / 8)
                s.dates[i].set(dateWords[2 * i]);
            else
                s.dates[i] = first;
        }
    }
    readArray("eventFlag", s.flags, sizeof s.flags, 4, nullptr);
    // The record is closed only if it was found, which keeps opening and closing paired.
    if (findRecord("isDoneToday")) {
        readU8(s.doneToday);
        closeRecord();
    }
    if (findRecord("isAutoForward")) {
        readU8(s.autoForward);
        closeRecord();
    }
    // Repeated after the load because the stored flags may have overwritten it.
    s.flags[kFlagAlwaysOne] = 1;
    return true;
}
