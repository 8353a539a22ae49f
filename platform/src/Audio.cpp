// Headless audio output.
#include "platform/Audio.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// Stands in for a sound device: output counts as open while more opens than closes have been made,
// and passes are numbered during that time. The lock guards the open count; the atomics can be
// used without it.
std::mutex g_lock;
int g_openCount = 0; // opens not yet matched by a close
std::atomic<bool> g_injectedFailure{false};
std::atomic<uint64_t> g_passes{0};

bool disabledByEnvironment() {
    const char* value = std::getenv("NERITH_AUDIO");
    return value != nullptr && std::strcmp(value, "off") == 0;
}

} // namespace

bool openAudioOutput(uint32_t deviceIndex, AudioOutputDetails* details) {
    if (g_injectedFailure.load() || disabledByEnvironment() || deviceIndex != 0)
        return false;
    if (details != nullptr)
        *details = AudioOutputDetails{};
    std::lock_guard<std::mutex> guard(g_lock);
    // Only the first of nested opens restarts the numbering, so a second open leaves a running
    // count alone.
    if (g_openCount++ == 0)
        g_passes.store(0);
    return true;
}

void closeAudioOutput() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_openCount > 0)
        --g_openCount;
}

bool isAudioOutputOpen() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_openCount > 0;
}

// The first pass after that answers 1; 0 means closed.
uint64_t runAudioPass() { return isAudioOutputOpen() ? g_passes.fetch_add(1) + 1 : 0; }

void setAudioOutputFailure(bool fail) { g_injectedFailure.store(fail); }

} // namespace platform
