// Stream rendering: a device core and one stream player driven pass by pass.
#include "StreamRender.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <cstddef>
#include <memory>
#include <cstdlib>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Com.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/streams/CVxslStrPlayer.h"
#include "vxsl/calls/SoundCalls.h"

namespace soundstream {

namespace {

struct RenderEvents {
    std::atomic<uint32_t> loops{0};
    std::atomic<bool> started{false};
    std::atomic<bool> stopped{false};
};

void renderNotify(void* user, uint32_t bits) {
    auto* events = static_cast<RenderEvents*>(user);
    if ((bits & VXSL_NOTIFY_LOOPED) != 0)
        events->loops.fetch_add(1);
    if ((bits & VXSL_NOTIFY_STARTED) != 0)
        events->started.store(true);
    if ((bits & VXSL_NOTIFY_STOPPED) != 0)
        events->stopped.store(true);
}

constexpr uint32_t kRenderWorkBytes = 1u << 20;
constexpr uint32_t kPassesPerSecond = 100;
constexpr int kRenderStartSeconds = 10;
constexpr int kRenderPassWaitMs = 200;
constexpr int kRenderStopSeconds = 5;

// Offline rendering runs faster than the stream's reader thread can be relied on to keep up, so a
// pass starts only once the stream voice holds a full queue (three buffers), as a real device's
// pace would allow, or the stream has stopped, or a bounded wait is over (that pass may then
// underrun, which the result reports).
void waitForQueuedBuffers(CVxslStrPlayer& player, const RenderEvents& events) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRenderPassWaitMs);
    while (!events.stopped.load() && std::chrono::steady_clock::now() < giveUp) {
        platform::IXAudio2SourceVoice* source = player.voice()->sourceVoice();
        platform::AudioVoiceSnapshot snapshot;
        if (source != nullptr && platform::snapshotAudioVoice(source, &snapshot) && snapshot.buffersQueued >= 3)
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

} // namespace

bool renderStream(const std::string& streamPath, const std::string& wavPath, float seconds, int32_t loopCount,
                  RenderResult* result, std::string* error) {
    *result = RenderResult{};
    if (!(seconds > 0.0f)) {
        *error = "the time must be above 0 seconds";
        return false;
    }
    CVxslStrFile file;
    if (file.openFileA(streamPath.c_str()) != 0) {
        *error = "cannot open " + streamPath;
        return false;
    }
    S_STREAM_INFO info;
    if (CVxslStrSource::queryStreamInfo(&file, 0, &info) != 0) {
        *error = streamPath + " is no stream the readers play";
        return false;
    }
    // The output is chosen when the engine is created; the caller's choice comes back afterwards.
    const char* previousOutput = std::getenv("NERITH_AUDIO");
    const std::string previous = previousOutput != nullptr ? previousOutput : "";
    setenv("NERITH_AUDIO", ("wav:" + wavPath).c_str(), 1);
    const platform::AudioPacing previousPacing = platform::audioPacing();
    platform::setAudioPacing(platform::AudioPacing::manual);
    auto restore = [&] {
        if (previousOutput != nullptr)
            setenv("NERITH_AUDIO", previous.c_str(), 1);
        else
            unsetenv("NERITH_AUDIO");
        platform::setAudioPacing(previousPacing);
    };
    platform::resetAudioRunSummary(); // this render's own peak and output state
    platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED);
    const size_t coreSize = vxslDeviceGetMemorySize(nullptr);
    std::vector<std::max_align_t> coreMemory(coreSize / sizeof(std::max_align_t) + 1);
    CVxslDeviceCore* core = nullptr;
    S_DEVICE_CORE_DESC desc;
    if (vxslDeviceCreate(&core, &desc, coreMemory.data(), coreSize) != 0) {
        *error = "the sound device could not be created";
        platform::CoUninitialize();
        restore();
        return false;
    }
    bool ok = true;
    {
        RenderEvents events;
        std::vector<uint8_t> work(kRenderWorkBytes);
        auto player = std::make_unique<CVxslStrPlayer>(core);
        S_STREAM_START start;
        start.workMemory = work.data();
        start.workSize = kRenderWorkBytes;
        start.defaultBus = 1;
        if (player->start(start) != 0) {
            *error = "the stream player could not start";
            ok = false;
        } else {
            player->setCallback(&renderNotify, &events, 0xFF);
            S_STREAM_COMMAND play;
            play.commandFlags = VXSL_CMD_PLAY;
            play.file = &file;
            play.playLoopCount = loopCount;
            player->post(play, nullptr, true);
            // The voice is created paused and the player's thread starts it after the reader has
            // filled the ring far enough; its start report comes once the voice runs. Passes
            // rendered before then would be silence.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kRenderStartSeconds);
            while (!events.started.load() && (player->getStateBits() & VXSL_STREAM_FAILED) == 0 &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const uint64_t underrunsBefore = platform::audioUnderrunCount();
            const uint32_t passes = uint32_t(seconds * kPassesPerSecond);
            for (uint32_t i = 0; i < passes; ++i) {
                waitForQueuedBuffers(*player, events);
                vxslDeviceUpdate(core, 0);
                result->passes += platform::renderAudioPasses(1);
                if (events.stopped.load() && !player->isVoiceActive()) {
                    result->stoppedEarly = i + 1 < passes;
                    break;
                }
            }
            result->underruns = platform::audioUnderrunCount() - underrunsBefore;
            // Loops are reported by the player's thread after the voice posts them. Stopping the
            // stream makes the voice post its stop after every loop it has posted, and the player
            // reports its voice's events in order, so once the stop is reported every loop is.
            if (!events.stopped.load()) {
                S_STREAM_COMMAND stop;
                stop.commandFlags = VXSL_CMD_STOP;
                player->post(stop, nullptr, true);
            }
            const auto stopLimit = std::chrono::steady_clock::now() + std::chrono::seconds(kRenderStopSeconds);
            while (!events.stopped.load() && (player->getStateBits() & VXSL_STREAM_PLAYING) != 0 &&
                   std::chrono::steady_clock::now() < stopLimit)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            result->loopsPassed = events.loops.load();
            if ((player->getStateBits() & VXSL_STREAM_FAILED) != 0) {
                *error = "the stream failed while playing";
                ok = false;
            }
        }
        player->terminate();
    }
    vxslDeviceRelease(core);
    platform::CoUninitialize();
    const platform::AudioRunSummary summary = platform::audioRunSummary();
    result->peak = summary.peak;
    if (ok && summary.outputFailed) {
        *error = "cannot write " + wavPath;
        ok = false;
    }
    restore();
    return ok;
}

} // namespace soundstream
