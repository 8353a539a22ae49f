// Tag names for the demo tables: the name the game's tag table holds at a value, so every tag the
// demo files write resolves to the value meant.
#pragma once

#include <cstdint>
#include <string>

#include "data/tags/TagTables.h"

// The tag of value in the group's table; the empty text outside the table.
inline std::string demoTagName(TagGroup group, int32_t value) { return getTagName(group, value, ""); }
