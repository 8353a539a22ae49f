// Where the audio engine's mix goes and how its passes are paced, with the aids tests use to
// drive and observe it. Of those aids, the ones no product program or tool calls (audioPassCount,
// audioDeviceQueuedFrames, liveAudioEngines, the mix capture, voice taps, setAudioDeviceShape,
// resetAudioFaults and Com.h's setComClassFailure) are defined by the test-support library
// nerith_platform_controls.
//
// The output is chosen by NERITH_AUDIO when an engine is created: unset, "sdl" while windows are
// on the desktop (setDesktopWindows) and "null" otherwise; "null" mixes and discards the result, "wav:<file>" also writes the mix to a 32-bit float WAV file, "sdl" plays
// it on the machine's sound device through SDL (32-bit float at 48 kHz), "off" offers no output
// device (creating a mastering voice fails). NERITH_AUDIO_CHANNELS gives the device's speaker
// layout: 2 (mask 0x3, the default), 6 (0x60F) or 8 (0x63F); with "sdl" and no
// NERITH_AUDIO_CHANNELS the layout follows the sound device's channel count (8 or more: 8, 6 or
// 7: 6, else 2), and SDL converts the mix to what the device takes. A sound device that cannot be
// opened makes the output "null", said in one line on standard error.
//
// Pacing: by default the engine thread runs one pass per 10 ms of the platform clock; while a
// sound device takes the mix, it runs a pass whenever the device holds fewer than
// kAudioDeviceQueueFrames frames, so the mix keeps the device's clock and the two cannot drift.
// Under manual pacing passes run only when renderAudioPasses asks, still on the engine thread
// (a sound device then gets what the passes make, up to kMaxAudioDeviceQueueFrames held; passes
// beyond that are not queued); a started source voice whose queue ran dry before its end of
// stream makes the pass wait for a submission (bounded) and, when none comes, counts an
// underrun.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/AudioEngine.h"

namespace platform {

enum class AudioOutputKind { off, null, wav, sdl };

// Frames the engine keeps queued at a sound device (a shorter queue lost samples), and the most a
// device is given under manual pacing.
constexpr uint32_t kAudioDeviceQueueFrames = 4096;
constexpr uint32_t kMaxAudioDeviceQueueFrames = 48000;

struct AudioDeviceShape {
    uint32_t channels = 2;
    uint32_t channelMask = 0x3;
};

// The output NERITH_AUDIO asks for, and the WAV path when it is "wav:<file>". A sound device
// that could not be opened does not change this answer; the run summary's kind does.
AudioOutputKind audioOutputKind(std::string* wavPath = nullptr);
// The device's shape: a test's override, else NERITH_AUDIO_CHANNELS.
AudioDeviceShape audioDeviceShape();
// Tests: any channel count 1 to 8 with any mask; null restores the environment's choice.
void setAudioDeviceShape(const AudioDeviceShape* shape);

enum class AudioPacing { clock, manual };
// Applies to engines initialised afterwards.
void setAudioPacing(AudioPacing pacing);
AudioPacing audioPacing();
// Runs n passes on the engine thread of the newest live engine under manual pacing and waits
// for them; answers the passes that ran (0 without such an engine).
uint32_t renderAudioPasses(uint32_t n);

// What the process's audio output did: filled while a mastering voice is open, kept afterwards.
struct AudioRunSummary {
    bool opened = false; // a mastering voice was created
    AudioOutputKind kind = AudioOutputKind::null; // null when a sound device could not be opened
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
    uint64_t passes = 0;
    float peak = 0.0f; // largest absolute output sample
    // A sound device: the frames queued to it and those of passes it was not given (manual
    // pacing ahead of the device, or the device gone).
    uint64_t deviceFrames = 0;
    uint64_t deviceFramesDropped = 0;
    bool deviceLost = false;   // the device stopped taking the mix during the run
    bool outputFailed = false; // the WAV file could not be created or written whole
    // When it failed: what was tried on which file and why ("writing /dev/full: No space left on
    // device"), said once on standard error when it happened. Kept in place, not in a heap.
    char outputProblem[384] = {};
};
AudioRunSummary audioRunSummary();
void resetAudioRunSummary();

// ---- test aids ----
// Frames the sound device holds now; -1 when no sound device takes the mix.
int64_t audioDeviceQueuedFrames();
uint64_t audioPassCount();    // passes of the newest live engine
uint64_t audioUnderrunCount(); // underruns of the newest live engine
int32_t liveAudioVoices();    // over every engine
int32_t liveAudioEngines();

// The mastering voice's output, interleaved, from startAudioCapture on.
void startAudioCapture();
std::vector<float> takeAudioCapture();
// A voice's output after its effects and volumes, interleaved, from tapAudioVoice on.
void tapAudioVoice(IXAudio2Voice* voice);
std::vector<float> takeAudioVoiceTap(IXAudio2Voice* voice);

struct AudioVoiceSnapshot {
    enum Kind { source, submix, mastering } kind = source;
    uint32_t inputChannels = 0;
    uint32_t outputChannels = 0; // after the effect chain
    uint32_t inputSampleRate = 0;
    uint32_t processingStage = 0;
    float volume = 1.0f;
    std::vector<float> channelVolumes;
    struct Send {
        IXAudio2Voice* destination = nullptr;
        std::vector<float> matrix; // destination-major
    };
    std::vector<Send> sends;
    struct Effect {
        bool enabled = false;
        uint32_t outputChannels = 0;
        std::vector<uint8_t> parameters; // the block last set
    };
    std::vector<Effect> effects;
    float frequencyRatio = 1.0f;
    bool started = false;
    uint32_t buffersQueued = 0;
    uint64_t samplesPlayed = 0;
};
// False when the voice is not alive.
bool snapshotAudioVoice(IXAudio2Voice* voice, AudioVoiceSnapshot* snapshot);

// Injected failures: no output device (as NERITH_AUDIO=off); the nth voice created from now on
// (0: none); every buffer submission; engine initialisation. Class creation: setComClassFailure.
void setAudioOutputFailure(bool fail);
void failAudioVoiceCreation(uint32_t nth);
void setAudioSubmissionFailure(bool fail);
void setAudioEngineFailure(bool fail);
// Clears every injected failure (and the COM class failure) and the device shape override.
void resetAudioFaults();

} // namespace platform
