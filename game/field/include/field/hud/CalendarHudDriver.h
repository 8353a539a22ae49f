// Animates a count of days passing for a screen that shows the calendar HUD turning: a float
// mover runs from 0 to the day count and each update forms the date it has reached (the recorded
// date plus the mover's days plus an extra offset) and updates the HUD. While the driver lives the
// HUD does not follow the game date by itself; its destructor gives the HUD's auto-sync back.
#pragma once

#include <cstdint>

#include "camera/UtilMove.h"
#include "save/sections/CalendarDate.h"

class CalendarHud;

class CalendarHudDriver {
public:
    // Takes the HUD (made when there is none), records the game date and stops its auto-sync.
    CalendarHudDriver();
    ~CalendarHudDriver();
    CalendarHudDriver(const CalendarHudDriver&) = delete;
    CalendarHudDriver& operator=(const CalendarHudDriver&) = delete;

    // Moves from 0 to days over the seconds.
    void start(float days, float seconds);
    void update(float dt);
    bool isMoving() const { return m_mover.isMoving(); }
    // The mover back at 0, idle.
    void resetMover() { m_mover.setValue(0.0f); }
    void setExtraDays(int32_t days) { m_extraDays = days; }

    // The date the last update formed.
    const CalendarDate& getFormedDate() const { return m_formedDate; }
    float getDays() const { return m_mover.getValue(); }

private:
    CalendarHud* m_hud = nullptr;
    UtilMove<float> m_mover;
    CalendarDate m_recordedDate;
    CalendarDate m_formedDate;
    int32_t m_extraDays = 0;
    bool m_savedAutoSync = true;
};
