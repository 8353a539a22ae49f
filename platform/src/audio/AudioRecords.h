// The audio engine stand-in's records that Audio.cpp and Com.cpp keep under their locks: the live
// engines, the capture of the primary output's mix, the speaker layout override and the injected
// failures. Private to the platform: the
// stand-in works on them, and the tests' controls and readers (tests/support/platform) look at them.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "AudioEngineImpl.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Com.h"

namespace platform::audiorecords {

// Guards the engines, the capture and the stand-in's other state (Audio.cpp).
extern std::mutex g_lock;
extern std::vector<audio::Engine*> g_engines;
extern bool g_capturing;
extern std::vector<float> g_capture;
extern std::atomic<bool> g_outputFails;
extern std::atomic<bool> g_submissionFails;
extern std::atomic<bool> g_engineFails;
// The voice creation that fails when this reaches 1 (0: none).
extern std::atomic<uint32_t> g_voiceCountdown;
// The speaker layout set in place of the environment's (when g_shapeOverride).
extern bool g_shapeOverride;
extern AudioDeviceShape g_shape;
// The class whose creation fails (Com.cpp, under g_failureLock), when g_classFails.
extern std::mutex g_failureLock;
extern bool g_classFails;
extern CLSID g_failingClass;

// The engine made last, or null; the frames the sound device holds (-1 without one). Called with
// g_lock held.
audio::Engine* newestEngine();
int64_t soundDeviceBacklog();

// Voices are found through the engines' lists, so a stale pointer is never dereferenced.
template <class Action>
bool withVoice(IXAudio2Voice* voice, Action action) {
    std::vector<audio::Engine*> engines;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        engines = g_engines;
        for (audio::Engine* e : engines)
            e->AddRef();
    }
    bool found = false;
    for (audio::Engine* e : engines) {
        if (!found) {
            std::lock_guard<std::recursive_mutex> guard(e->lock);
            if (audio::VoiceState* v = e->findVoice(voice)) {
                action(*v);
                found = true;
            }
        }
    }
    for (audio::Engine* e : engines)
        e->Release();
    return found;
}

} // namespace platform::audiorecords
