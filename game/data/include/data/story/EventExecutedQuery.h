// Whether a story event (an EVENT_ value) has run. The answer lives in the save data, above this
// library, which installs its query here; with none installed no event has run.
#pragma once

#include <cstdint>

using EventExecutedQuery = bool (*)(int32_t eventId);
void setEventExecutedQuery(EventExecutedQuery query);
// False for a negative id and when no query is installed.
bool isEventExecuted(int32_t eventId);
