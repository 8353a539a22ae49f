// The speaker table that CharaSpeakers.cpp keeps: the entries (the built-in names until replaced)
// and the speaker pairs. Private to the event library: the lookups read it, and the tests' control
// (tests/support/event) installs a table of its own.
#pragma once

#include <array>
#include <vector>

#include "event/chara/CharaSpeakers.h"

namespace speakerrecords {

// The entries are fixed storage: the table is first used in the middle of a game (the first
// balloon), when operator new serves the framework's heap, and a block of that heap must not
// outlive it in a static.
struct SpeakerTable {
    std::array<SpeakerEntry, size_t(kSpeakerEntryCount)> entries{};
    std::vector<SpeakerPair> pairs;
};

// The one table, filled with the built-in names on first use.
SpeakerTable& speakerTable();

} // namespace speakerrecords
