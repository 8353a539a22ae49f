// The "event" save section: for each of the 1,758 events whether and how often it has run, on
// which day and after how many battles, the 151 story flags, and two flag bytes. Marking an event
// run tells the goals and the free-time unlock steps. Ids and flag indices outside their tables
// answer 0 or false and change nothing.
#pragma once

#include <cstdint>

#include "save/sections/CalendarDate.h"
#include "save/archive/UserDataBase.h"

class UserDataEvent : public UserDataBase {
public:
    static constexpr int32_t kEventCount = 1758;
    static constexpr int32_t kFlagCount = 151;
    static constexpr int32_t kFlagClearData = 1;
    static constexpr int32_t kFlagLead = 4;
    static constexpr int32_t kFlagAlwaysOne = 6;

    const char* getRecordName() const override { return "event"; }
    void write() override;
    bool read() override;

    static bool isValidEvent(int32_t eventId) { return eventId >= 0 && eventId < kEventCount; }
    static bool isExecuted(int32_t eventId);
    static int32_t getExecCount(int32_t eventId);
    static int32_t getExecBattleCount(int32_t eventId);
    static int32_t getExecValue(int32_t eventId);
    static CalendarDate getExecDate(int32_t eventId);
    static int32_t getFlagValue(int32_t index);
    static int32_t getFlagValue4() { return getFlagValue(kFlagLead); }
    static bool isBetween(int32_t eventA, int32_t eventB, bool strict);
    static bool isAutoForward();
    static void setAutoForward(bool on);
    static bool isDoneToday();

    // Marks with today's date and the current battle count.
    static bool setExecuted(int32_t eventId, bool executed, int32_t value);
    static bool setExecutedAt(int32_t eventId, bool executed, const CalendarDate& date, int32_t battleCount,
                              int32_t value);
    static void setFlagValue(int32_t index, int32_t value);
    static void addFlagValue(int32_t index, int32_t delta);
    static void reset();
};
