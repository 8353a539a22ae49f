// The free-time apps' fixed data as the field reads it: app k (0 chat, 1 music, 2 news, 3 train
// game, 4 daily item) is open once its unlock event has run; -1 opens it from the start. Every
// app starts open; the loader of the apps' data sets the events it reads.
#pragma once

#include <cstdint>

class FreeSpaceData {
public:
    static constexpr int32_t kAppCount = 5;

    // -1 for an app outside 0..4 as well.
    static int32_t getUnlockEvent(int32_t app);
    // Ignored outside 0..4.
    static void setUnlockEvent(int32_t app, int32_t eventId);
    // Every app back to open from the start.
    static void reset();
};
