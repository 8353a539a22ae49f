// The save-data values scripts read: whether an event was executed, an event flag's value and
// the time category of the current time zone. The save sections that keep them plug their
// accessors in here; until they do (and for ids outside the tables) scripts read "not executed",
// 0 and morning. Ids are range-checked before an accessor is asked.
#pragma once

#include <cstdint>

namespace nspSQ {

inline constexpr int32_t kScriptEventCount = 1758;
inline constexpr int32_t kScriptEventFlagCount = 151;

struct ScriptSaveQueries {
    bool (*isEventExecuted)(int32_t eventId) = nullptr;
    int32_t (*getEventFlagValue)(int32_t index) = nullptr;
    // 0 morning, 1 day, 2 evening, 3 night.
    int32_t (*getTimeCategory)() = nullptr;
};

void setScriptSaveQueries(const ScriptSaveQueries& queries);

} // namespace nspSQ
