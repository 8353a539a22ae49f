// The program macro buffer scripts fill for the event system: event-command words that a macro
// function then runs as an event. (The program positions scripts set live with the position
// targets that read them, camera/PositionTarget.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "event/EventCmdArgList.h"
#include "vxgl/math/Vector.h"

namespace nspSQ {

inline constexpr int32_t kProgramMacroWordCount = 4096;

// Word index := value; an index outside the buffer is ignored.
void setProgramMacroWord(int32_t index, int32_t value);
int32_t getProgramMacroWord(int32_t index);
void clearProgramMacroBuffer();
// The buffer's commands: the words from word 0 up to the first ECT_END (or the buffer's end),
// cut into commands at command-code words. Words before the first code belong to no command and
// are dropped; the ECT_END itself ends the page and is not handed out.
std::vector<EventCmdArgList> collectProgramMacroCommands();

} // namespace nspSQ
