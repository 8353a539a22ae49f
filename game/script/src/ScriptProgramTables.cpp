// The program macro buffer.
#include "script/ScriptProgramTables.h"

#include <algorithm>

namespace nspSQ {

namespace {

int32_t g_macro[kProgramMacroWordCount];

bool isMacroIndex(int32_t index) { return index >= 0 && index < kProgramMacroWordCount; }

} // namespace

void setProgramMacroWord(int32_t index, int32_t value) {
    if (isMacroIndex(index))
        g_macro[index] = value;
}

// An index out of range reads as 0, the same as a cleared word.
int32_t getProgramMacroWord(int32_t index) { return isMacroIndex(index) ? g_macro[index] : 0; }

void clearProgramMacroBuffer() { std::fill(std::begin(g_macro), std::end(g_macro), 0); }

std::vector<EventCmdArgList> collectProgramMacroCommands() {
    std::vector<EventCmdArgList> commands;
    std::vector<uint32_t> words;
    for (int32_t i = 0; i < kProgramMacroWordCount; ++i) {
        const uint32_t word = uint32_t(g_macro[i]);
        // A command code ends the command before it and starts the next, so with codes A and B the
        // words A, 5, 7, B, 2, ECT_END give {A, 5, 7} and {B, 2}. Words ahead of the first code
        // are dropped.
        if (word == ECT_END || isEventCommandCode(word)) {
            if (!words.empty())
                commands.emplace_back(std::move(words));
            // A moved-from vector has no guaranteed content, so it is emptied before reuse.
            words.clear();
            if (word == ECT_END)
                return commands;
            words.push_back(word);
        } else if (!words.empty()) {
            words.push_back(word);
        }
    }
    // Without an ECT_END the last command runs to the end of the buffer and is still kept.
    if (!words.empty())
        commands.emplace_back(std::move(words));
    return commands;
}

} // namespace nspSQ
