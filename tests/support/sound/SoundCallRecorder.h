// The tests' log of sound library calls: while recording, every call the library reports is kept
// with its object, numeric arguments and result. It keeps the newest few thousand calls.
#pragma once

#include "vxsl/calls/SoundCallLog.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace vxsl {

// Switching recording on installs the log as the library's call sink; switching it off removes it
// and drops what was recorded.
void setSoundCallRecording(bool on);
// A copy of every call recorded since the last clear.
std::vector<SoundCall> getSoundCalls();
void clearSoundCalls();
// Calls of one function, optionally only those on one object.
size_t countSoundCalls(const char* function, const void* object = nullptr);
std::optional<SoundCall> lastSoundCall(const char* function, const void* object = nullptr);

} // namespace vxsl
