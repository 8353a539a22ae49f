// The audio engine stand-in's records that only tests read or steer: the newest engine's passes,
// the frames the sound device holds, the live engines, the primary output's captured mix, a voice's
// tapped output, the speaker layout and failing class set in place of the real ones, and the reset
// of every injected failure. No product program calls these.
#include "AudioRecords.h"

#include "platform/audio/Audio.h"
#include "platform/audio/Com.h"

namespace platform {

using namespace audiorecords;

uint64_t audioPassCount() {
    std::lock_guard<std::mutex> guard(g_lock);
    audio::Engine* engine = newestEngine();
    return engine != nullptr ? engine->passes() : 0;
}

int64_t audioDeviceQueuedFrames() {
    std::lock_guard<std::mutex> guard(g_lock);
    return soundDeviceBacklog();
}

int32_t liveAudioEngines() {
    std::lock_guard<std::mutex> guard(g_lock);
    return int32_t(g_engines.size());
}

void startAudioCapture() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_capturing = true;
    g_capture.clear();
}

std::vector<float> takeAudioCapture() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_capturing = false;
    return std::move(g_capture);
}

void tapAudioVoice(IXAudio2Voice* voice) {
    withVoice(voice, [](audio::VoiceState& v) {
        v.tapping = true;
        v.tap.clear();
    });
}

std::vector<float> takeAudioVoiceTap(IXAudio2Voice* voice) {
    std::vector<float> out;
    withVoice(voice, [&out](audio::VoiceState& v) { out.swap(v.tap); });
    return out;
}

void resetAudioFaults() {
    g_outputFails.store(false);
    g_submissionFails.store(false);
    g_engineFails.store(false);
    g_voiceCountdown.store(0);
    setComClassFailure(nullptr);
    setAudioDeviceShape(nullptr);
}

void setComClassFailure(const CLSID* clsid) {
    std::lock_guard<std::mutex> guard(g_failureLock);
    g_classFails = clsid != nullptr;
    if (clsid != nullptr)
        g_failingClass = *clsid;
}

void setAudioDeviceShape(const AudioDeviceShape* shape) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_shapeOverride = shape != nullptr && shape->channels >= 1 && shape->channels <= 8;
    if (g_shapeOverride)
        g_shape = *shape;
}

} // namespace platform
