// Headless audio output.
#include "platform/Audio.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

std::atomic<bool> g_open{false};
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
    g_passes.store(0);
    g_open.store(true);
    return true;
}

void closeAudioOutput() {
    g_open.store(false);
}

bool isAudioOutputOpen() {
    return g_open.load();
}

uint64_t runAudioPass() {
    return g_open.load() ? g_passes.fetch_add(1) + 1 : 0;
}

void setAudioOutputFailure(bool fail) {
    g_injectedFailure.store(fail);
}

} // namespace platform
