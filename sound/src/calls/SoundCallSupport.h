// What the flat call files share: recording a call with its result, and the value ranges every
// family checks.
#pragma once

#include <cstdint>

#include "vxsl/calls/SoundCallLog.h"
#include "vxsl/device/VxslTypes.h"

namespace vxsl {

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
