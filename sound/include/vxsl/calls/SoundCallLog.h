// What the sound library was asked: every flat call appends one entry with the object it was made
// on, its numeric arguments in call order and its result. The log is the window tests and tools
// use to see what the framework's players asked of the library. It keeps the newest few thousand
// calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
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

// The numeric arguments of one call, held without allocating until they are recorded.
struct SoundCallArgs {
    static constexpr size_t kCapacity = 16;
    SoundCallArgs() = default;
    SoundCallArgs(std::initializer_list<double> list) {
        for (double value : list)
            push(value);
    }
    // Arguments beyond the capacity are not kept.
    void push(double value) {
        if (count < kCapacity)
            values[count++] = value;
    }
    double values[kCapacity] = {};
    size_t count = 0;
};

// Recording is off until switched on (tests and tools switch it on); the running game records
// nothing and allocates nothing for the log. Switching it off drops what was recorded.
void setSoundCallRecording(bool on);
// Appends a call while recording (thread-safe).
void recordSoundCall(const char* function, const void* object, const SoundCallArgs& args, int32_t result);
// A copy of every call recorded since the last clear.
std::vector<SoundCall> getSoundCalls();
void clearSoundCalls();
// Calls of one function, optionally only those on one object.
size_t countSoundCalls(const char* function, const void* object = nullptr);
std::optional<SoundCall> lastSoundCall(const char* function, const void* object = nullptr);

} // namespace vxsl
