// The two tables scripts fill for the event system: the program macro buffer (event-command
// words that a macro function then runs as an event) and the program position table (positions
// that event commands name with position kind 6 and an entry index).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "event/EventCmdArgList.h"
#include "vxgl/math/Vector.h"

namespace nspSQ {

inline constexpr int32_t kProgramMacroWordCount = 4096;
inline constexpr int32_t kProgramPositionCount = 3;

// Word index := value; an index outside the buffer is ignored.
void setProgramMacroWord(int32_t index, int32_t value);
int32_t getProgramMacroWord(int32_t index);
void clearProgramMacroBuffer();
// The buffer's commands: the words from word 0 up to the first ECT_END (or the buffer's end),
// cut into commands at command-code words. Words before the first code belong to no command and
// are dropped; the ECT_END itself ends the page and is not handed out.
std::vector<EventCmdArgList> collectProgramMacroCommands();

// Entry index := position with the fourth float 0; an index outside 0..2 is ignored.
void setProgramPosition(int32_t index, float x, float y, float z);
// The entry; the zero vector outside 0..2.
Vector3 getProgramPosition(int32_t index);
void clearProgramPositions();

} // namespace nspSQ
