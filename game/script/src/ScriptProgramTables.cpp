// The program macro buffer and the program position table.
#include "script/ScriptProgramTables.h"

#include <algorithm>

namespace nspSQ {

namespace {

int32_t g_macro[kProgramMacroWordCount];
Vector3 g_positions[kProgramPositionCount] = {Vector3(0.0f), Vector3(0.0f), Vector3(0.0f)};

bool isMacroIndex(int32_t index) { return index >= 0 && index < kProgramMacroWordCount; }
bool isPositionIndex(int32_t index) { return index >= 0 && index < kProgramPositionCount; }

} // namespace

void setProgramMacroWord(int32_t index, int32_t value) {
    if (isMacroIndex(index))
        g_macro[index] = value;
}

int32_t getProgramMacroWord(int32_t index) { return isMacroIndex(index) ? g_macro[index] : 0; }

void clearProgramMacroBuffer() { std::fill(std::begin(g_macro), std::end(g_macro), 0); }

std::vector<EventCmdArgList> collectProgramMacroCommands() {
    std::vector<EventCmdArgList> commands;
    std::vector<uint32_t> words;
    for (int32_t i = 0; i < kProgramMacroWordCount; ++i) {
        const uint32_t word = uint32_t(g_macro[i]);
        if (word == ECT_END || isEventCommandCode(word)) {
            if (!words.empty())
                commands.emplace_back(std::move(words));
            words.clear();
            if (word == ECT_END)
                return commands;
            words.push_back(word);
        } else if (!words.empty()) {
            words.push_back(word);
        }
    }
    if (!words.empty())
        commands.emplace_back(std::move(words));
    return commands;
}

void setProgramPosition(int32_t index, float x, float y, float z) {
    if (isPositionIndex(index))
        g_positions[index].set(x, y, z);
}

Vector3 getProgramPosition(int32_t index) {
    return isPositionIndex(index) ? g_positions[index] : Vector3(0.0f, 0.0f, 0.0f);
}

void clearProgramPositions() {
    for (Vector3& position : g_positions)
        position.zero();
}

} // namespace nspSQ
