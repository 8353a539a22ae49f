// Stream rendering: a device core and one stream player driven pass by pass.
#include "StreamRender.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <cstddef>
#include <memory>
#include <cstdlib>
#include <vector>

#include "platform/Audio.h"
#include "platform/Com.h"
#include "vxsl/CVxslDeviceCore.h"
#include "vxsl/CVxslStrPlayer.h"
#include "vxsl/SoundCalls.h"

namespace soundstream {

namespace {

struct RenderEvents {
    std::atomic<uint32_t> loops{0};
    std::atomic<bool> stopped{false};
};

void renderNotify(void* user, uint32_t bits) {
    auto* events = static_cast<RenderEvents*>(user);
    if ((bits & VXSL_NOTIFY_LOOPED) != 0)
        events->loops.fetch_add(1);
    if ((bits & VXSL_NOTIFY_STOPPED) != 0)
        events->stopped.store(true);
}

constexpr uint32_t kRenderWorkBytes = 1u << 20;
constexpr uint32_t kPassesPerSecond = 100;
constexpr int kRenderStartSeconds = 10;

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
            // A disk stream starts once its reader has filled the ring far enough; passes rendered
            // before then would be silence.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(kRenderStartSeconds);
            while (!player->isVoiceActive() && (player->getStateBits() & VXSL_STREAM_FAILED) == 0 &&
                   std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const uint64_t underrunsBefore = platform::audioUnderrunCount();
            const uint32_t passes = uint32_t(seconds * kPassesPerSecond);
            for (uint32_t i = 0; i < passes; ++i) {
                vxslDeviceUpdate(core, 0);
                result->passes += platform::renderAudioPasses(1);
                if (events.stopped.load() && !player->isVoiceActive()) {
                    result->stoppedEarly = i + 1 < passes;
                    break;
                }
            }
            result->underruns = platform::audioUnderrunCount() - underrunsBefore;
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
    result->peak = platform::audioRunSummary().peak;
    restore();
    return ok;
}

} // namespace soundstream
