// The mix played on a sound device (NERITH_AUDIO=sdl) on SDL's dummy driver, which takes the
// queued frames in real time: the passes follow the device's queue, manual pacing gives the
// device at most its bound, and a device that cannot open leaves the mix on the null output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Com.h"

namespace {

using namespace platform;

constexpr uint32_t kDevicePass = XAUDIO2_QUANTUM_FRAMES;

class SoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAudioFaults();
        resetAudioRunSummary();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("NERITH_AUDIO", "sdl", 1);
        unsetenv("NERITH_AUDIO_CHANNELS");
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    }
    void TearDown() override {
        if (master != nullptr)
            master->DestroyVoice();
        if (engine != nullptr)
            engine->Release();
        CoUninitialize();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("NERITH_AUDIO");
        unsetenv("NERITH_AUDIO_CHANNELS");
        setAudioPacing(AudioPacing::clock);
        resetAudioRunSummary();
    }
    void open(AudioPacing pacing) {
        setAudioPacing(pacing);
        ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        ASSERT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);
        ASSERT_EQ(engine->CreateMasteringVoice(&master, 0, 0, 0, 0, nullptr), S_OK);
    }
    static void waitFor(uint64_t passes) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (audioPassCount() < passes && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    IXAudio2* engine = nullptr;
    IXAudio2MasteringVoice* master = nullptr;
};

} // namespace

TEST_F(SoundDeviceTest, PassesKeepTheDeviceQueueFullWithoutRunningFree) {
    XAUDIO2_DEVICE_DETAILS details;
    open(AudioPacing::clock);
    ASSERT_EQ(engine->GetDeviceDetails(0, &details), S_OK);
    EXPECT_EQ(details.OutputFormat.Format.nChannels, 2u); // the dummy device tells no layout
    // At once the engine fills the queue to its target, then a pass goes in as the device takes one.
    const uint64_t fill = (kAudioDeviceQueueFrames + kDevicePass - 1) / kDevicePass;
    waitFor(fill);
    const uint64_t atStart = audioPassCount();
    EXPECT_GE(atStart, fill);
    // The device takes what was queued and the engine tops it up (not stuck at a full queue);
    // the queue never holds more than its target and one pass (not a free run). No rate is
    // measured: the machine's load decides how many passes a wait sees.
    waitFor(atStart + 4);
    EXPECT_GE(audioPassCount(), atStart + 4);
    const int64_t queued = audioDeviceQueuedFrames();
    EXPECT_GE(queued, 0);
    EXPECT_LE(queued, int64_t(kAudioDeviceQueueFrames + kDevicePass));

    const AudioRunSummary summary = audioRunSummary();
    EXPECT_TRUE(summary.opened);
    EXPECT_EQ(summary.kind, AudioOutputKind::sdl);
    EXPECT_EQ(summary.channels, 2u);
    EXPECT_EQ(summary.sampleRate, 48000u);
    EXPECT_EQ(summary.deviceFrames + summary.deviceFramesDropped, summary.passes * kDevicePass);
    EXPECT_EQ(summary.deviceFramesDropped, 0u);
    EXPECT_FALSE(summary.deviceLost);
    master->DestroyVoice();
    master = nullptr;
    EXPECT_EQ(audioDeviceQueuedFrames(), -1);
    EXPECT_EQ(audioRunSummary().kind, AudioOutputKind::sdl);
}

TEST_F(SoundDeviceTest, ManualPassesGiveTheDeviceAtMostItsBoundInTheChosenLayout) {
    setenv("NERITH_AUDIO_CHANNELS", "6", 1);
    open(AudioPacing::manual);
    const uint32_t passes = kMaxAudioDeviceQueueFrames / kDevicePass + 20;
    EXPECT_EQ(renderAudioPasses(passes), passes);
    const AudioRunSummary summary = audioRunSummary();
    EXPECT_EQ(summary.kind, AudioOutputKind::sdl);
    EXPECT_EQ(summary.channels, 6u);
    EXPECT_EQ(summary.passes, passes);
    EXPECT_EQ(summary.deviceFrames + summary.deviceFramesDropped, uint64_t(passes) * kDevicePass);
    EXPECT_GT(summary.deviceFramesDropped, 0u);
    EXPECT_LE(audioDeviceQueuedFrames(), int64_t(kMaxAudioDeviceQueueFrames));
}

TEST_F(SoundDeviceTest, ADeviceThatCannotOpenLeavesTheMixOnTheNullOutputWithOneLine) {
    setenv("SDL_AUDIODRIVER", "nerith-no-such-driver", 1);
    testing::internal::CaptureStderr();
    open(AudioPacing::clock);
    waitFor(3);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_GE(audioPassCount(), 3u); // the clock paces the passes
    const std::string line = "nerith: audio: no sound device (";
    ASSERT_NE(said.find(line), std::string::npos) << said;
    EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
    EXPECT_NE(said.find("as with NERITH_AUDIO=null"), std::string::npos) << said;
    const AudioRunSummary summary = audioRunSummary();
    EXPECT_TRUE(summary.opened);
    EXPECT_EQ(summary.kind, AudioOutputKind::null);
    EXPECT_EQ(summary.deviceFrames, 0u);
    EXPECT_EQ(audioDeviceQueuedFrames(), -1);
}
