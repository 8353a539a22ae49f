// Which story events have run: one executed flag per EVENT_ value. The tables that gate content
// on events (support members, event-bound skills) ask here. The flags are process-wide and start
// cleared; the save section that stores them sets them when a game is loaded.
#pragma once

#include <cstdint>

inline constexpr int32_t kUserDataEventCount = 1758;  // EVENT_ values

class UserDataEvent {
public:
    // False for an id outside 0 .. 1,757.
    static bool isExecuted(int32_t eventId);
    // Ignored for an id outside the range.
    static void setExecuted(int32_t eventId, bool executed);
    static void clearAll();
};
