/*
 * Keeps a bounded log of sound library calls in one process-wide vector guarded by one mutex.
 * Switching recording on installs a static sink, whose record method copies a call's arguments out
 * of the caller's array into a new entry at the end of the log. Counting and searching walk that
 * log under the same lock. What they hand out is a copy, so a later call cannot move it under the
 * reader.
 */
#include "sound/SoundCallRecorder.h"

#include <mutex>

namespace vxsl {

namespace {

// The log keeps the newest calls only, so a long run (every frame steps the device) stays small:
// when it is full the oldest kDropCount calls go.
constexpr size_t kCapacity = 8192;
// Dropping a block at a time keeps the shifting rare: at 8192 entries the oldest 1024 go, 7168
// stay, and the next drop comes 1024 calls later.
constexpr size_t kDropCount = 1024;

std::mutex g_logLock;
std::vector<SoundCall> g_calls;

bool matches(const SoundCall& call, const char* function, const void* object) {
    return call.function == function && (object == nullptr || call.object == object);
}

class Recorder final : public ISoundCallSink {
public:
    void record(const char* function, const void* object, const SoundCallArgs& args, int32_t result) override {
        std::lock_guard<std::mutex> guard(g_logLock);
        if (g_calls.size() >= kCapacity)
            g_calls.erase(g_calls.begin(), g_calls.begin() + kDropCount);
        g_calls.push_back(
            SoundCall{function, object, std::vector<double>(args.values, args.values + args.count), result});
    }
};

Recorder g_recorder;

} // namespace

void setSoundCallRecording(bool on) {
    setSoundCallSink(on ? &g_recorder : nullptr);
    if (!on) {
        std::lock_guard<std::mutex> guard(g_logLock);
        // The swap also gives back the vector's memory, which clear() would keep.
        std::vector<SoundCall>().swap(g_calls);
    }
}

std::vector<SoundCall> getSoundCalls() {
    std::lock_guard<std::mutex> guard(g_logLock);
    return g_calls;
}

void clearSoundCalls() {
    std::lock_guard<std::mutex> guard(g_logLock);
    g_calls.clear();
}

size_t countSoundCalls(const char* function, const void* object) {
    std::lock_guard<std::mutex> guard(g_logLock);
    size_t count = 0;
    for (const SoundCall& call : g_calls)
        count += matches(call, function, object) ? 1 : 0;
    return count;
}

std::optional<SoundCall> lastSoundCall(const char* function, const void* object) {
    std::lock_guard<std::mutex> guard(g_logLock);
    for (auto it = g_calls.rbegin(); it != g_calls.rend(); ++it)
        if (matches(*it, function, object))
            return *it;
    return std::nullopt;
}

} // namespace vxsl
