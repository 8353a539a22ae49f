// What the sound library was asked: every flat call reports the object it was made on, its numeric
// arguments in call order and its result to an installed sink. The sink is the window tests use to
// see what the framework's players asked of the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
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

// Where recorded calls go. Recording is off until a sink is installed (the tests' call log installs
// one); the running game installs none, so it records nothing and allocates nothing for the log.
class ISoundCallSink {
public:
    virtual ~ISoundCallSink() = default;
    // Called on the calling thread, possibly from several threads at once.
    virtual void record(const char* function, const void* object, const SoundCallArgs& args, int32_t result) = 0;
};

// Null removes the sink. The sink must outlive every call that may still reach it.
void setSoundCallSink(ISoundCallSink* sink);
// Hands a call to the installed sink, if any.
void recordSoundCall(const char* function, const void* object, const SoundCallArgs& args, int32_t result);

} // namespace vxsl
