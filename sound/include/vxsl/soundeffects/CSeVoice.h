// One playing wave of a sound-effect instance: its voice output, the callback that notices the
// end of its buffer, and its fade, delay, play-time and parameter state. The engine moves it
// through idle (0), prepared (1), set up (2), waiting for its delay (3), playing (4) and fading
// out (5).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/audio/AudioEngine.h"
#include "vxsl/voices/CVxslSeVoiceOutput.h"
#include "vxsl/soundeffects/WaveBank.h"

namespace vxsl::impl::se {

enum SeVoiceState : uint32_t {
    kSeVoiceIdle = 0,
    kSeVoicePrepared = 1,
    kSeVoiceSetUp = 2,
    kSeVoiceDelayed = 3,
    kSeVoicePlaying = 4,
    kSeVoiceFadingOut = 5,
};

class CSeVoice {
public:
    // Written by the audio thread at the end of the buffer, read by the engine.
    class SVoiceContext final : public platform::IXAudio2VoiceCallback {
    public:
        void OnVoiceProcessingPassStart(uint32_t) override {}
        void OnVoiceProcessingPassEnd() override {}
        void OnStreamEnd() override { bufferActive.store(0, std::memory_order_release); }
        void OnBufferStart(void*) override {}
        void OnBufferEnd(void*) override {}
        void OnLoopEnd(void*) override {}
        void OnVoiceError(void*, platform::HRESULT) override {}

        std::atomic<uint32_t> bufferActive{0};
    };

    bool bufferActive() const { return context.bufferActive.load(std::memory_order_acquire) != 0; }
    // State 1..3, or a buffer still playing.
    bool isLive() const { return (state >= kSeVoicePrepared && state <= kSeVoiceDelayed) || bufferActive(); }

    CSeVoice* next = nullptr;
    CSeVoice* prev = nullptr;
    CSeVoice* nextInInstance = nullptr;
    CVxslSeVoiceOutput output;
    SVoiceContext context;
    const uint8_t* data = nullptr;
    float startPosition = 0.0f; // frames

    uint32_t fadeTime = 0; // ms, 0: none running
    uint32_t fadeStart = 0;
    float fadeFrom = 1.0f;
    float fadeTo = 1.0f;
    float level = 1.0f;
    bool fadePending = true;
    bool paused = false;
    bool submitted = false;

    uint32_t startTime = 0; // while paused: the time elapsed since it
    uint32_t delay = 0;
    uint32_t limit = 0; // play time, 0: none

    float volume = 1.0f;
    float pitchRatio = 1.0f;
    float pan = 0.0f;
    float panFrontBack = 0.0f;
    float spread = 0.0f;
    float send = 0.0f;
    int32_t cutoff = 0;
    bool ignorePan = false;
    const S_WAVE_BANK_WAVE* wave = nullptr;
    uint32_t state = kSeVoiceIdle;
};

} // namespace vxsl::impl::se
