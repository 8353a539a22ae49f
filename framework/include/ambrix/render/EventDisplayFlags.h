// The two event-display flags the renderer's material set-up reads: 1 while story events run, set
// when the first queued event starts and cleared when the last one ends without a follow-up.
#pragma once

#include <atomic>
#include <cstdint>

namespace ambrix {

inline std::atomic<int32_t> g_eventDisplayFlags[2] = {0, 0};

inline void setEventDisplayFlags(int32_t value) {
    for (std::atomic<int32_t>& flag : g_eventDisplayFlags)
        flag.store(value);
}

inline int32_t getEventDisplayFlag(int32_t index) {
    return index >= 0 && index < 2 ? g_eventDisplayFlags[index].load() : 0;
}

} // namespace ambrix
