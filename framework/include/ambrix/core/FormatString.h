// printf-style formatting into a string through a fixed 512-byte buffer.
#pragma once

#include <cstddef>
#include <string>

namespace ambrix {

inline constexpr size_t kFormatStringBufferSize = 512;

// Formats into a zeroed buffer of kFormatStringBufferSize bytes and assigns the result to text;
// a longer result is cut to 511 characters. Answers text.
std::string& formatString(std::string& text, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

} // namespace ambrix
