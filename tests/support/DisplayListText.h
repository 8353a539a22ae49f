// The display-list disassembler the tests read recordings with: one line per command, its name,
// then the high operand field and each further word in hex. A command whose size is unknown or runs
// past the end ends the text with its word and a note.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "vxgl/dx11/DisplayList.h"

namespace testsupport {

inline std::string disassembleDisplayList(const uint32_t* start, const uint32_t* end) {
    std::string text;
    const uint32_t* at = start;
    char buffer[32];
    while (at < end) {
        const uint32_t number = at[0] & 0xFFFF;
        const uint64_t size = vxgl::getDisplayListCommandSize(at, end);
        if (size == 0 || size > uint64_t(end - at)) {
            std::snprintf(buffer, sizeof buffer, "?? 0x%08X", unsigned(at[0]));
            text += buffer;
            text += " (the rest is not commands)\n";
            break;
        }
        text += vxgl::getDisplayListCommandName(number);
        if ((at[0] >> 16) != 0) {
            std::snprintf(buffer, sizeof buffer, "(0x%X)", unsigned(at[0] >> 16));
            text += buffer;
        }
        for (uint64_t i = 1; i < size; ++i) {
            std::snprintf(buffer, sizeof buffer, " 0x%X", unsigned(at[i]));
            text += buffer;
        }
        text += '\n';
        at += size;
    }
    return text;
}

} // namespace testsupport
