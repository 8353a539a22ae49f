/*
 * Keeps one executed byte per event id in a file-wide array; ids outside 0 to kUserDataEventCount
 * - 1 read as not executed and are ignored when set.
 */
#include "save/UserDataEvent.h"

#include <array>
#include <cstddef>

namespace {
std::array<uint8_t, kUserDataEventCount> g_executed{};

bool isEventId(int32_t eventId) { return eventId >= 0 && eventId < kUserDataEventCount; }
} // namespace

bool UserDataEvent::isExecuted(int32_t eventId) { return isEventId(eventId) && g_executed[size_t(eventId)] == 1; }

void UserDataEvent::setExecuted(int32_t eventId, bool executed) {
    if (isEventId(eventId))
        g_executed[size_t(eventId)] = executed ? 1 : 0;
}

void UserDataEvent::clearAll() { g_executed.fill(0); }
