// Play time: whole seconds accumulated between marks.
#include "save/sections/UserDataTime.h"

#include <cmath>

#include "vxgl/system/System.h"

namespace {

// Adds the seconds since the last mark to a running total; write accumulates before storing, and
// reset and read set a new mark so earlier time is not counted.
double timerSeconds() { return double(vxgl::getTimerCount()) / double(vxgl::getTimerFrequency()); }

int32_t g_playSeconds = 0;
double g_markTime = 0.0;

} // namespace

void UserDataTime::mark() { g_markTime = timerSeconds(); }

void UserDataTime::accumulate() {
    const double elapsed = timerSeconds() - g_markTime;
    // Only whole seconds count, so 12.9 adds 12; a clock that ran backwards adds nothing.
    if (elapsed > 0.0)
        g_playSeconds = int32_t(int64_t(g_playSeconds) + int64_t(std::floor(elapsed)));
    mark();
}

int32_t UserDataTime::getPlaySeconds() { return g_playSeconds; }

void UserDataTime::reset() {
    g_playSeconds = 0;
    mark();
}

void UserDataTime::write() {
    accumulate();
    writeBlob(&g_playSeconds, sizeof g_playSeconds, 4);
}

bool UserDataTime::read() {
    readBlob(&g_playSeconds, sizeof g_playSeconds, 4, nullptr);
    mark();
    return true;
}
