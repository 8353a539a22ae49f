// The name a disassembled BEGIN_EVENT line carries: after its colour word, four characters a word
// (lowest byte first), up to the terminating zero bytes.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

namespace rendertest {

inline std::string beginEventText(const std::string& line) {
    std::istringstream words(line.substr(line.find(' ')));
    std::string word;
    words >> word; // the colour
    std::string text;
    while (words >> word) {
        const uint32_t value = uint32_t(std::stoul(word, nullptr, 16));
        for (int byte = 0; byte < 4; ++byte)
            if (const char c = char(value >> (8 * byte)); c != '\0')
                text += c;
    }
    return text;
}

} // namespace rendertest
