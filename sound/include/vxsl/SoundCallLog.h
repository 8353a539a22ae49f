// What the sound library was asked: every flat call appends one entry with the object it was made
// on, its numeric arguments in call order and its result. The log is the window tests and tools
// use to see what the framework's players asked of the library while no audio is rendered. It
// keeps the newest few thousand calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vxsl {

struct SoundCall {
    std::string function;
    const void* object = nullptr;
    std::vector<double> args;
    int32_t result = 0;
};

// Appends a call (thread-safe).
void recordSoundCall(const char* function, const void* object, std::vector<double> args, int32_t result);
// A copy of every call recorded since the last clear.
std::vector<SoundCall> getSoundCalls();
void clearSoundCalls();
// Calls of one function, optionally only those on one object.
size_t countSoundCalls(const char* function, const void* object = nullptr);
std::optional<SoundCall> lastSoundCall(const char* function, const void* object = nullptr);

} // namespace vxsl
