// What the GPU-particle tests read back of the recording context: the commands between two cursor
// positions, one disassembled line each, and a pointer as the two words a command carries it in.
#pragma once

#include "DisplayListText.h"

#include "vxgl/dx11/DisplayList.h"

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace effecttest {

inline std::vector<std::string> recordedLines(const uint32_t* from, const uint32_t* to) {
    std::istringstream text(testsupport::disassembleDisplayList(from, to));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line);
    return lines;
}

inline std::string pointerWords(const void* pointer) {
    const uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(pointer));
    std::ostringstream text;
    text << std::uppercase << std::hex << "0x" << uint32_t(value) << " 0x" << uint32_t(value >> 32);
    return text.str();
}

} // namespace effecttest
