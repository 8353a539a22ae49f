// Where the event's state-changing commands reach above the core library: the entries the field
// and the main menu install, kept apart from the commands that use them.
#include "core/event/EventStateSeams.h"

namespace {

EventSkyControl g_skyControl;
EventGrowthUnlocks g_growthUnlocks;
EventPlayerPlacement g_playerPlacement;
EventStageEnvironment g_stageEnvironment;
// The current field map's area kind, for skyIdFor.
int32_t (*g_skyAreaKind)() = nullptr;

} // namespace

int32_t skyIdFor(int32_t timeZone, int32_t weather) {
    const int32_t kind = g_skyAreaKind != nullptr ? g_skyAreaKind() : -1;
    if (kind >= kFirstSkylessAreaKind && kind <= kLastSkylessAreaKind)
        return 0;
    if (timeZone < 0 || timeZone > 3 || weather < 0 || weather >= kSkyWeatherCount)
        return -1;
    return timeZone * kSkyWeatherCount + weather;
}

void setSkyAreaKindSource(int32_t (*source)()) { g_skyAreaKind = source; }

void setEventPlayerPlacement(const EventPlayerPlacement& placement) { g_playerPlacement = placement; }
const EventPlayerPlacement& eventPlayerPlacement() { return g_playerPlacement; }
void setEventStageEnvironment(const EventStageEnvironment& environment) { g_stageEnvironment = environment; }
const EventStageEnvironment& eventStageEnvironment() { return g_stageEnvironment; }
void setEventSkyControl(const EventSkyControl& control) { g_skyControl = control; }
const EventSkyControl& eventSkyControl() { return g_skyControl; }
void setEventGrowthUnlocks(const EventGrowthUnlocks& unlocks) { g_growthUnlocks = unlocks; }
const EventGrowthUnlocks& eventGrowthUnlocks() { return g_growthUnlocks; }
