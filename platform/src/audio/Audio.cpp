// The audio output (null, a WAV file or a sound device), the pacing choice, the run summary and
// the test aids.
#include "platform/audio/Audio.h"
#include "platform/system/Environment.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include "../system/SdlSubsystems.h"
#include "AudioEngineImpl.h"
#include "AudioRecords.h"

namespace platform {
namespace audiorecords {

std::mutex g_lock;
std::vector<audio::Engine*> g_engines;
bool g_capturing = false;
std::vector<float> g_capture;
std::atomic<bool> g_outputFails{false};
std::atomic<bool> g_submissionFails{false};
std::atomic<bool> g_engineFails{false};
std::atomic<uint32_t> g_voiceCountdown{0};
bool g_shapeOverride = false;
AudioDeviceShape g_shape;

} // namespace audiorecords

using namespace audiorecords;

namespace {

AudioPacing g_pacing = AudioPacing::clock;
AudioRunSummary g_summary;
FILE* g_wav = nullptr;
uint64_t g_wavFrames = 0;
uint32_t g_wavChannels = 0;
char g_wavPath[256] = {}; // in place: the path outlives the heaps of a run
SDL_AudioDeviceID g_device = 0; // the sound device of the primary output, 0 when none
uint32_t g_deviceFrameBytes = 0;
uint32_t g_nextOutput = 1;
uint32_t g_primaryOutput = 0; // the output the WAV file, the capture and the summary follow

std::atomic<int32_t> g_liveVoices{0};

uint32_t maskForChannels(uint32_t channels) {
    switch (channels) {
    case 6: return 0x60F;
    case 8: return 0x63F;
    default: return 0x3;
    }
}

void put32(FILE* f, uint32_t v) { std::fwrite(&v, 4, 1, f); }

// RIFF header of an extensible float WAV; the sizes are patched when the file closes.
void writeWavHeader(FILE* f, uint32_t channels, uint32_t rate, uint64_t frames) {
    const uint64_t dataBytes = frames * channels * 4;
    const uint32_t data32 = dataBytes > 0xFFFFFFF0u ? 0xFFFFFFF0u : uint32_t(dataBytes);
    const WAVEFORMATEXTENSIBLE format = makeFloatFormat(channels, rate, maskForChannels(channels));
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 4 + 8 + uint32_t(sizeof format) + 8 + data32);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, uint32_t(sizeof format));
    std::fwrite(&format, sizeof format, 1, f);
    std::fwrite("data", 1, 4, f);
    put32(f, data32);
}

} // namespace

audio::Engine* audiorecords::newestEngine() { return g_engines.empty() ? nullptr : g_engines.back(); }

namespace {

// The mix cannot be kept: one line says so, the summary records it and nothing more is written
// (the file stays as far as it got). Called with g_lock held.
void failWavOutput(const char* what, const char* reason) {
    std::snprintf(g_summary.outputProblem, sizeof g_summary.outputProblem, "%s %s: %s", what, g_wavPath, reason);
    std::fprintf(stderr, "nerith: audio: %s; the mix is not kept whole\n", g_summary.outputProblem);
    g_summary.outputFailed = true;
    if (g_wav != nullptr) {
        std::fclose(g_wav);
        g_wav = nullptr;
    }
}

void failWavOutput(const char* what, int error) {
    failWavOutput(what, error != 0 ? std::strerror(error) : "the data did not all go out");
}

// The layout a sound device of `channels` speakers gets: the mix folds down to 2, 6 or 8.
uint32_t foldedChannels(int channels) {
    return channels >= 8 ? 8 : channels >= 6 ? 6 : 2;
}

// The default sound device's channel count, 0 when SDL cannot tell.
int soundDeviceChannels() {
    if (!sdl::startParts(SDL_INIT_AUDIO, nullptr))
        return 0;
    SDL_AudioSpec spec{};
    const int channels = SDL_GetDefaultAudioInfo(nullptr, &spec, 0) == 0 ? spec.channels : 0;
    sdl::stopParts(SDL_INIT_AUDIO);
    return channels;
}

// Opens the sound device for 32-bit float frames of `channels` at `rate`, converted by SDL to
// what the device takes, and starts it. Called with g_lock held.
bool openSoundDevice(uint32_t channels, uint32_t rate, std::string* problem) {
    if (!sdl::startParts(SDL_INIT_AUDIO, problem))
        return false;
    SDL_AudioSpec wanted{};
    wanted.freq = int(rate);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = uint8_t(channels);
    // The device's own buffer, which a sound server is given as its target length: 2048 frames
    // (about 43 ms). With 512 a busy machine let the server run dry between two of SDL's
    // refills, and the music came out with 2.7 ms holes of silence.
    wanted.samples = 2048;
    SDL_AudioSpec obtained{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (g_device == 0) {
        *problem = SDL_GetError();
        sdl::stopParts(SDL_INIT_AUDIO);
        return false;
    }
    g_deviceFrameBytes = channels * uint32_t(sizeof(float));
    SDL_PauseAudioDevice(g_device, 0);
    return true;
}

void closeSoundDevice() {
    if (g_device == 0)
        return;
    SDL_CloseAudioDevice(g_device);
    g_device = 0;
    sdl::stopParts(SDL_INIT_AUDIO);
}

// Frames the sound device holds; a device that stopped playing (unplugged, its server gone) is
// closed with one line, and the mix goes on unheard on the clock. Called with g_lock held.
} // namespace

int64_t audiorecords::soundDeviceBacklog() {
    if (g_device == 0)
        return -1;
    if (SDL_GetAudioDeviceStatus(g_device) != SDL_AUDIO_PLAYING) {
        std::fprintf(
            stderr,
            "nerith: audio: the sound device stopped taking the mix; the run goes on without sound\n");
        g_summary.deviceLost = true;
        closeSoundDevice();
        return -1;
    }
    return int64_t(SDL_GetQueuedAudioSize(g_device) / g_deviceFrameBytes);
}

namespace {

} // namespace

AudioOutputKind audioOutputKind(std::string* wavPath) {
    const char* value = std::getenv("NERITH_AUDIO");
    // Unset: a run with windows on the desktop plays its sound; a headless one discards it.
    const AudioOutputKind fallback = areDesktopWindowsEnabled() ? AudioOutputKind::sdl : AudioOutputKind::null;
    if (value == nullptr || *value == '\0')
        return fallback;
    if (std::strcmp(value, "null") == 0)
        return AudioOutputKind::null;
    if (std::strcmp(value, "off") == 0)
        return AudioOutputKind::off;
    if (std::strcmp(value, "sdl") == 0)
        return AudioOutputKind::sdl;
    if (std::strncmp(value, "wav:", 4) == 0 && value[4] != '\0') {
        if (wavPath != nullptr)
            *wavPath = value + 4;
        return AudioOutputKind::wav;
    }
    reportReplacedSetting("NERITH_AUDIO", value, "null, off, sdl or wav:<file>",
                          fallback == AudioOutputKind::sdl ? "sdl" : "null");
    return fallback;
}

AudioDeviceShape audioDeviceShape() {
    {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_shapeOverride)
            return g_shape;
    }
    const char* value = std::getenv("NERITH_AUDIO_CHANNELS");
    uint32_t channels = 2;
    if ((value == nullptr || *value == '\0') && audioOutputKind() == AudioOutputKind::sdl) {
        channels = foldedChannels(soundDeviceChannels());
    } else if (value != nullptr && (std::strcmp(value, "6") == 0 || std::strcmp(value, "8") == 0))
        channels = uint32_t(std::atoi(value));
    else if (value != nullptr && *value != '\0' && std::strcmp(value, "2") != 0)
        reportReplacedSetting("NERITH_AUDIO_CHANNELS", value, "2, 6 or 8", "2");
    return {channels, maskForChannels(channels)};
}

void setAudioPacing(AudioPacing pacing) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_pacing = pacing;
}

AudioPacing audioPacing() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_pacing;
}

uint32_t renderAudioPasses(uint32_t n) {
    audio::Engine* engine;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        engine = newestEngine();
        if (engine == nullptr)
            return 0;
        engine->AddRef();
    }
    const uint32_t ran = engine->renderPasses(n);
    engine->Release();
    return ran;
}

AudioRunSummary audioRunSummary() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_summary;
}

void resetAudioRunSummary() {
    std::lock_guard<std::mutex> guard(g_lock);
    g_summary = AudioRunSummary{};
}

uint64_t audioUnderrunCount() {
    std::lock_guard<std::mutex> guard(g_lock);
    audio::Engine* engine = newestEngine();
    return engine != nullptr ? engine->underruns() : 0;
}

int32_t liveAudioVoices() { return g_liveVoices.load(); }

bool snapshotAudioVoice(IXAudio2Voice* voice, AudioVoiceSnapshot* snapshot) {
    if (snapshot == nullptr)
        return false;
    return withVoice(voice, [snapshot](audio::VoiceState& v) { v.snapshot(snapshot); });
}

void setAudioOutputFailure(bool fail) { g_outputFails.store(fail); }
void failAudioVoiceCreation(uint32_t nth) { g_voiceCountdown.store(nth); }
void setAudioSubmissionFailure(bool fail) { g_submissionFails.store(fail); }
void setAudioEngineFailure(bool fail) { g_engineFails.store(fail); }

namespace audio {

bool voiceCreationAllowed() {
    uint32_t left = g_voiceCountdown.load();
    while (left != 0) {
        if (g_voiceCountdown.compare_exchange_weak(left, left - 1))
            return left != 1;
    }
    return true;
}
void voiceCreated() { g_liveVoices.fetch_add(1); }
void voiceDestroyed() { g_liveVoices.fetch_sub(1); }
bool submissionFails() { return g_submissionFails.load(); }
bool engineFails() { return g_engineFails.load(); }
bool audioOutputFails() { return g_outputFails.load(); }

namespace {

// The WAV file is opened without waiting for a reader: a named pipe that nothing reads fails
// here at once instead of holding the sound device's creation for ever. The writes then wait as
// usual (a pipe's reader takes the mix as it comes).
FILE* openWavOutput(const std::string& path, std::string* problem) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        *problem = errno == ENXIO ? "a named pipe that nothing reads" : std::strerror(errno);
        return nullptr;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    FILE* file = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (file == nullptr) {
        *problem = std::strerror(errno);
        ::close(fd);
    }
    return file;
}

} // namespace

uint32_t openOutput(uint32_t channels, uint32_t sampleRate) {
    std::string path;
    AudioOutputKind kind = audioOutputKind(&path);
    if (kind == AudioOutputKind::off || g_outputFails.load())
        return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    const uint32_t id = g_nextOutput++;
    if (g_primaryOutput != 0)
        return id; // a further engine mixes too, but only the first one's output is kept
    g_primaryOutput = id;
    if (kind == AudioOutputKind::wav) {
        std::snprintf(g_wavPath, sizeof g_wavPath, "%s", path.c_str());
        std::string problem;
        g_wav = openWavOutput(path, &problem);
        if (g_wav == nullptr) {
            failWavOutput("cannot create", problem.c_str());
        } else {
            g_wavFrames = 0;
            g_wavChannels = channels;
            writeWavHeader(g_wav, channels, sampleRate, 0);
        }
    } else if (kind == AudioOutputKind::sdl) {
        std::string problem;
        if (!openSoundDevice(channels, sampleRate, &problem)) {
            std::fprintf(
                stderr,
                "nerith: audio: no sound device (%s); the mix goes nowhere, as with NERITH_AUDIO=null\n",
                problem.c_str());
            kind = AudioOutputKind::null;
        }
    }
    g_summary.opened = true;
    g_summary.kind = kind;
    g_summary.channels = channels;
    g_summary.sampleRate = sampleRate;
    return id;
}

void deliverOutput(uint32_t output, const float* samples, uint32_t channels, uint32_t frames) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (output != g_primaryOutput)
        return;
    const size_t count = size_t(channels) * frames;
    float peak = g_summary.peak;
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    g_summary.peak = peak;
    ++g_summary.passes;
    if (g_capturing)
        g_capture.insert(g_capture.end(), samples, samples + count);
    if (g_wav != nullptr && channels == g_wavChannels) {
        errno = 0;
        if (std::fwrite(samples, sizeof(float), count, g_wav) != count) {
            failWavOutput("writing the mix to", errno);
            return;
        }
        g_wavFrames += frames;
    }
    if (g_device != 0) {
        // Under manual pacing the passes may run ahead of the device: what it would hold beyond
        // its bound is not queued. Paced by the device, the queue stays near its target.
        const int64_t held = soundDeviceBacklog();
        if (held >= 0 && channels * sizeof(float) == g_deviceFrameBytes &&
            held + frames <= kMaxAudioDeviceQueueFrames &&
            SDL_QueueAudio(g_device, samples, uint32_t(count * sizeof(float))) == 0) {
            g_summary.deviceFrames += frames;
        } else {
            g_summary.deviceFramesDropped += frames;
        }
    }
}

int64_t outputBacklogFrames(uint32_t output) {
    std::lock_guard<std::mutex> guard(g_lock);
    return output == g_primaryOutput ? soundDeviceBacklog() : -1;
}

void closeOutput(uint32_t output) {
    std::lock_guard<std::mutex> guard(g_lock);
    if (output != g_primaryOutput)
        return;
    g_primaryOutput = 0;
    closeSoundDevice();
    if (g_wav != nullptr) {
        // The header's sizes go in last; the buffered data reaches the file with the flush. A
        // pipe cannot go back: its reader keeps the header written first, with sizes of 0.
        errno = 0;
        bool ok = std::fflush(g_wav) == 0;
        if (ok && std::fseek(g_wav, 0, SEEK_SET) == 0) {
            writeWavHeader(g_wav, g_wavChannels, XAUDIO2_MIX_RATE, g_wavFrames);
            ok = std::fflush(g_wav) == 0 && std::ferror(g_wav) == 0;
        } else if (ok && errno != ESPIPE) {
            ok = false;
        }
        if (!ok) {
            failWavOutput("finishing the mix in", errno);
            return;
        }
        const int closed = std::fclose(g_wav);
        g_wav = nullptr;
        if (closed != 0)
            failWavOutput("closing", errno);
    }
}

void registerEngine(Engine* engine) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_engines.push_back(engine);
}

void unregisterEngine(Engine* engine) {
    std::lock_guard<std::mutex> guard(g_lock);
    g_engines.erase(std::remove(g_engines.begin(), g_engines.end(), engine), g_engines.end());
    // The game's heaps are taken down before static objects: leave no block behind them.
    if (g_engines.empty())
        std::vector<audio::Engine*>().swap(g_engines);
}

} // namespace audio
} // namespace platform
