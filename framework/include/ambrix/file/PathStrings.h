// Small string routines of the path and pack-archive code: lengths and comparisons, in-place
// replacement, wildcard matching, upper-casing and the ordering of packed date-times.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ambrix {

// True when the processor reports the SSE4.2 string instructions (from the start-up CPU record).
bool hasSse42();

// Length of a terminated text.
size_t fastStrlen(const char* text);
// 0 when equal, else -1 or 1 by the first differing byte taken as unsigned.
int fastStrcmp(const char* a, const char* b);
// The same; the lengths are accepted for callers that have them and are not used.
int fastStrcmp(const char* a, size_t lengthA, const char* b, size_t lengthB);

// Replaces every occurrence of sought in text, left to right, resuming after each inserted
// replacement. capacity is the size of text's buffer including the terminator: a replacement
// that would not fit stops the work, leaving the rest of the text as it was. Nothing changes
// when sought is empty or when both have the same length. Returns text.
char* replaceAll(char* text, size_t capacity, const char* sought, const char* replacement);

// 1 when text matches pattern ('*' any run, '?' one character, case-sensitive), else 0.
int wildcardMatch(const char* pattern, const char* text);

// Raises lower-case letters in place; -1 for a missing text, else 0.
int toUpperInPlace(char* text);

// A packed local date and time: year, then month, day, hour, minute and second.
struct PackedDateTime {
    int16_t year = 0;
    int8_t month = 0;
    int8_t day = 0;
    int8_t hour = 0;
    int8_t minute = 0;
    int8_t second = 0;
};
// 1 when a is later, -1 when earlier, 0 when equal (fields compared in order as signed values).
int compareDateTime(const PackedDateTime& a, const PackedDateTime& b);

// 0 when the texts are equal, 1 when they differ. Long texts are compared over the first text's
// length only, as the block-wise original does.
int compareCounted(const char* a, size_t lengthA, const char* b, size_t lengthB);

} // namespace ambrix
