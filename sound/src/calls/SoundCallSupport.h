// What the flat call files share: recording a call with its result, and the value ranges every
// family checks.
#pragma once

#include <cstdint>

#include "vxsl/calls/SoundCallLog.h"
#include "vxsl/device/VxslTypes.h"

namespace vxsl {

// Objects made in caller memory fill whole units of this many bytes, so the work area behind an
// object starts on such a boundary of memory that does; the creates refuse memory off it.
inline constexpr uintptr_t kCallerMemoryAlignment = 16;

// Records the call and answers its result.
inline int32_t logged(const char* function, const void* object, const SoundCallArgs& args, int32_t result) {
    recordSoundCall(function, object, args, result);
    return result;
}

inline bool inUnit(float value) {
    return value >= 0.0f && value <= 1.0f;
}
inline bool isPitch(float value) {
    return value >= kVxslMinPitch && value <= kVxslMaxPitch;
}

} // namespace vxsl
