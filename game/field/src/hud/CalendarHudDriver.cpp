// The calendar HUD's day-count driver.
#include "field/hud/CalendarHudDriver.h"

#include "save/sections/UserDataDate.h"
#include "ui/overlays/CalendarHud.h"

CalendarHudDriver::CalendarHudDriver() : m_hud(CalendarHud::getInstance()) {
    m_mover.setValue(0.0f);
    m_recordedDate = UserDataDate::getDate();
    m_formedDate = m_recordedDate;
    m_savedAutoSync = m_hud->isAutoSync();
    m_hud->setAutoSync(false);
}

CalendarHudDriver::~CalendarHudDriver() {
    // The HUD may have gone with the application's shut-down before a driver that outlived it.
    if (CalendarHud* hud = CalendarHud::findInstance(); hud == m_hud && hud != nullptr)
        hud->setAutoSync(m_savedAutoSync);
}

void CalendarHudDriver::start(float days, float seconds) { m_mover.start(0.0f, days, seconds); }

void CalendarHudDriver::update(float dt) {
    m_mover.update(dt);
    m_formedDate = CalendarDate(m_recordedDate.getDay() + int32_t(m_mover.getValue()) + m_extraDays);
    if (CalendarHud* hud = CalendarHud::findInstance(); hud == m_hud && hud != nullptr)
        hud->update(dt);
}
