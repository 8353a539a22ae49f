// What a recording context wrote from a moment on, read back through the display-list
// disassembler: the command names in order. The display list starts over when the reading starts,
// so a short recording never wraps over its own beginning.
#pragma once

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "DisplayListText.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/SynergisticGraphicsContext.h"

namespace testsupport {

class RecordedCommands {
public:
    explicit RecordedCommands(vxgl::CDX11SynergisticGraphicsContext& context) : m_context(context) {
        context.resetDisplayList();
        m_from = context.getCursor();
    }
    // The names (a command's high operand field and words left off) since the start.
    std::vector<std::string> names() const {
        std::istringstream lines(testsupport::disassembleDisplayList(m_from, m_context.getCursor()));
        std::vector<std::string> out;
        for (std::string line; std::getline(lines, line);)
            out.push_back(line.substr(0, line.find_first_of(" (")));
        return out;
    }
    // The texts of the debug events begun since the start, in order.
    std::vector<std::string> eventTexts() const {
        std::istringstream lines(testsupport::disassembleDisplayList(m_from, m_context.getCursor()));
        std::vector<std::string> out;
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("BEGIN_EVENT", 0) != 0)
                continue;
            std::istringstream words(line.substr(line.find(' ') + 1));
            std::string word, text;
            words >> word; // the colour
            while (words >> word)
                for (uint32_t value = uint32_t(std::stoul(word, nullptr, 16)), i = 0; i < 4; ++i, value >>= 8)
                    if ((value & 0xFF) != 0)
                        text += char(value & 0xFF);
            out.push_back(text);
        }
        return out;
    }
    // The operand words (after the command word) of each command of that name, in order.
    std::vector<std::vector<uint32_t>> operands(const std::string& name) const {
        std::istringstream lines(testsupport::disassembleDisplayList(m_from, m_context.getCursor()));
        std::vector<std::vector<uint32_t>> out;
        for (std::string line; std::getline(lines, line);) {
            if (line.substr(0, line.find_first_of(" (")) != name)
                continue;
            std::istringstream words(line.find(' ') != std::string::npos ? line.substr(line.find(' ') + 1) : "");
            std::vector<uint32_t>& values = out.emplace_back();
            for (std::string word; words >> word;)
                values.push_back(uint32_t(std::stoul(word, nullptr, 16)));
        }
        return out;
    }
    // The surface a render-target push names at colour position index (its operands: the packed
    // word, the clear colour and depth, the depth handle, then the colour handles).
    static uint64_t pushedColour(const std::vector<uint32_t>& push, size_t index) {
        const size_t at = 5 + 2 * index;
        return at + 1 < push.size() ? uint64_t(push[at]) | uint64_t(push[at + 1]) << 32 : 0;
    }
    int32_t count(const std::string& name) const {
        const std::vector<std::string> all = names();
        return int32_t(std::count(all.begin(), all.end(), name));
    }

private:
    vxgl::CDX11SynergisticGraphicsContext& m_context;
    const uint32_t* m_from = nullptr;
};

} // namespace testsupport
