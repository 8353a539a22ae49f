// Conversions of game texts between Shift-JIS (code page 932), in which older data files store
// them, and UTF-8, which the rest of the program uses.
#pragma once

#include <string>
#include <string_view>

namespace ambrix {

// A byte sequence that is not valid in the source page, or a character the target page cannot
// show, becomes one replacement character ('?' in Shift-JIS, U+FFFD in UTF-8), as the system's
// own conversions do.
std::string shiftJisToUtf8(std::string_view text);
std::string utf8ToShiftJis(std::string_view text);

} // namespace ambrix
