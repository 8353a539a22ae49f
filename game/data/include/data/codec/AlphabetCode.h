// Alphabet coding of the system data: the distinct byte values in use, rarest first, and each
// byte replaced by its position in that list, so that the frequent values become the small
// numbers the gamma code writes shortest. Coded form: one byte c (the number of values, 0 for
// 256), the c values, a 32-bit big-endian count m, then the m positions.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kAlphabetCountBytes = 4;

// Codes the first length bytes of buffer in place. Values with equal counts are listed by
// ascending value; an empty input lists the single value 0. False (buffer unchanged) when the
// coded form, length + c + 5 bytes, exceeds capacity.
bool compactAlphabet(uint8_t* buffer, size_t length, size_t capacity, size_t& codedLength);

// Expands a coded form that lies in the first length bytes of buffer, in place, and zeroes the
// rest of the coded form. False (buffer unchanged) when the form runs past length or a position
// lies outside the list.
bool expandAlphabet(uint8_t* buffer, size_t length, size_t& decodedLength);
