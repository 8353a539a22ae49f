// The free-time apps' unlock events.
#include "freespace/FreeSpaceData.h"

#include <array>

namespace {

// Keeps one unlock event per free-time app in a table shared by the whole program; -1 means none,
// and is also the answer for an app out of range.
std::array<int32_t, FreeSpaceData::kAppCount> g_unlockEvents = {-1, -1, -1, -1, -1};

bool isApp(int32_t app) { return app >= 0 && app < FreeSpaceData::kAppCount; }

} // namespace

int32_t FreeSpaceData::getUnlockEvent(int32_t app) { return isApp(app) ? g_unlockEvents[size_t(app)] : -1; }

void FreeSpaceData::setUnlockEvent(int32_t app, int32_t eventId) {
    if (isApp(app))
        g_unlockEvents[size_t(app)] = eventId;
}

void FreeSpaceData::reset() { g_unlockEvents.fill(-1); }
