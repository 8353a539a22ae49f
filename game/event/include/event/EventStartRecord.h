// How an event was asked for: the record the event check answers with and the event manager
// starts an event from.
#pragma once

#include <cstdint>

struct EventStartRecord {
    // Event index 0..1757, or -1 for an event started from a file path (or none found).
    int32_t eventIndex = -1;
    // The condition group through which the event check found the event.
    int32_t conditionNo = 1;
    // The process list run as the post-process page.
    int32_t processNo = 1;
    // The event check entry's priority; the runner does not use it.
    int32_t priority = 0;
};
