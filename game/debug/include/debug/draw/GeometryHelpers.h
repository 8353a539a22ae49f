// Small geometry helpers of the debug tools: a falloff between two nested rectangles, a loader of
// list files whose lines hold a number, a comma and a name, and a finder of runs of unflagged
// items. Nothing in the running game calls them.
#pragma once

#include <cstddef>
#include <cstdint>

// Rectangles hold x and y in their min and max points; a point (a, b) is inside when
// min.x <= a < max.x and min.y <= b < max.y.
struct BoxFalloff {
    float outerMin[4] = {};
    float outerMax[4] = {};
    float innerMin[4] = {};
    float innerMax[4] = {};
    float outerValue = 0.0f;
    float innerValue = 0.0f;

    // innerValue inside the inner rectangle, outerValue outside the outer one, linear across the
    // straight bands beside the inner rectangle and across elliptic corners between them.
    // A band or corner of no width answers the nearer value, innerValue.
    float evaluate(float a, float b) const;
};

struct NumberedName {
    int32_t number = 0;
    char name[32] = {};
};

// Reads a list file whole (archives first): lines split at CR and LF; empty lines and lines
// starting with ';' are skipped; a line with a ',' gives one record (number = the integer before
// the first ',', name = the rest cut to 31 characters); lines without ',' are skipped. False when
// the file does not open or reads short, or on a record line when count + 1 >= capacity (so at
// most capacity - 1 records); count holds the records stored.
bool loadNumberedNames(const char* path, NumberedName* records, int32_t capacity, int32_t& count);
// The same over text already in memory.
bool parseNumberedNames(const char* text, size_t size, NumberedName* records, int32_t capacity, int32_t& count);

// An item of findRuns: bit 0 of flags marks it.
struct FlaggedItem {
    uint32_t flags = 0;
};
struct IndexRange {
    int32_t first = 0;
    int32_t last = 0;
};
// The number of maximal runs of consecutive unmarked items; when ranges is not null run r is
// stored as (first index, last index).
int32_t findRuns(IndexRange* ranges, const FlaggedItem* items, int32_t count);
