// Reading what the debug console recorded: the commands between two cursor positions, and the
// text its glyph rectangles spell (each cell's texture coordinates name the character).
#pragma once

#include "vxgl/dx11/DisplayList.h"

#include <bit>
#include <cmath>
#include <string>
#include <vector>

namespace dx11test {

struct RecordedCommand {
    uint32_t number;
    std::vector<uint32_t> words;
    float floatAt(size_t i) const { return std::bit_cast<float>(words[i]); }
};

inline std::vector<RecordedCommand> commandsBetween(const uint32_t* from, const uint32_t* to) {
    std::vector<RecordedCommand> commands;
    while (from < to) {
        const uint64_t size = vxgl::getDisplayListCommandSize(from, to);
        if (size == 0)
            break;
        commands.push_back({from[0] & 0xFFFF, std::vector<uint32_t>(from, from + size)});
        from += size;
    }
    return commands;
}

inline std::vector<RecordedCommand> onlyOf(const std::vector<RecordedCommand>& all, uint32_t number) {
    std::vector<RecordedCommand> kept;
    for (const RecordedCommand& command : all)
        if (command.number == number)
            kept.push_back(command);
    return kept;
}

// The characters of a 16 x 8 glyph font's rectangles; a line break wherever a cell starts a new
// row (its top lies below the previous cell's).
inline std::string consoleText(const std::vector<RecordedCommand>& all) {
    std::string text;
    float lastTop = -1.0f;
    for (const RecordedCommand& command : all) {
        if (command.number != vxgl::DLCMD_2D_RECT)
            continue;
        const float top = command.floatAt(2);
        if (lastTop >= 0.0f && top > lastTop)
            text += '\n';
        lastTop = top;
        const int column = int(std::lround(command.floatAt(5) * 16.0f));
        const int row = int(std::lround(command.floatAt(6) * 8.0f));
        text += char(row * 16 + column);
    }
    return text;
}

} // namespace dx11test
