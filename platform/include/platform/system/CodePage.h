// Conversion of narrow text between the code pages the game's data uses: the Japanese double-byte
// page 932 (Shift-JIS with the vendor extensions) and UTF-8 (65001).
#pragma once

#include "platform/files/Files.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

constexpr uint32_t kCodePageShiftJis = 932;

// What a conversion does with input it cannot convert: an invalid or incomplete byte sequence, or
// a character the target page has no code for.
enum class Unconvertible {
    fail,       // the conversion fails and answers false
    substitute, // one replacement character stands for it: '?' in page 932, U+FFFD in UTF-8
};

// Converts length bytes of text from one code page to another (932 or kCodePageUtf8 each; the
// same page copies). Zero bytes are ordinary characters. On failure output is left empty and
// false is answered; true otherwise.
bool convertCodePage(uint32_t fromCodePage, uint32_t toCodePage, const char* text, size_t length, std::string& output,
                     Unconvertible policy);

} // namespace platform
