// Formatting through the fixed-size buffer.
#include "ambrix/core/FormatString.h"

#include <cstdarg>
#include <cstdio>

namespace ambrix {

// Formats into a stack buffer before assigning, so text may itself be an argument; longer output
// is cut, and a formatting error gives an empty string.
std::string& formatString(std::string& text, const char* format, ...) {
    char buffer[kFormatStringBufferSize] = {};
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(buffer, sizeof(buffer), format, args) < 0)
        buffer[0] = '\0';
    va_end(args);
    text = buffer;
    return text;
}

} // namespace ambrix
