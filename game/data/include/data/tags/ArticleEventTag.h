// The event named by a chat-channel article's talk-topic result: the row of an EVENT_ tag name
// (0 to 1,757), compared row by row in table order; -1 for an empty or unknown name.
#pragma once

#include <cstdint>

#include "data/tags/TagTables.h"

inline int32_t findArticleEventTag(const char* name) {
    return name != nullptr && name[0] != '\0' ? findTagByScan(TagGroup::Event, name) : -1;
}
