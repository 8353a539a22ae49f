// Shared by the stream tests: a device core under manual pacing, stream fixtures built by the
// stream writers (kept in memory or written to a temporary file), and rendering a voice pass by
// pass while its output is tapped.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "../platform/TempFolder.h"
#include "StreamWriters.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Com.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/calls/SoundCalls.h"

namespace streamtest {

// Polls a condition for up to two seconds of wall time.
inline bool waitUntil(const std::function<bool()>& condition, int milliseconds = 2000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A ramp of 16-bit samples that never repeats within 65,536 frames, so any frame out of place shows.
inline std::vector<int16_t> rampSamples(uint32_t frames, uint32_t channels) {
    std::vector<int16_t> out(size_t(frames) * channels);
    for (uint32_t n = 0; n < frames; ++n)
        for (uint32_t c = 0; c < channels; ++c)
            out[size_t(n) * channels + c] = int16_t(int32_t((n * 7u + c * 13u) % 65536u) - 32768);
    return out;
}

inline std::vector<uint8_t> wavOf(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate) {
    soundstream::WavSpec spec;
    spec.channels = channels;
    spec.sampleRate = rate;
    spec.data = soundstream::pcmBytes(samples);
    return soundstream::buildWav(spec);
}

inline std::vector<uint8_t> oggOf(const std::vector<int16_t>& samples, uint32_t channels, uint32_t rate,
                                  std::vector<std::string> comments = {}) {
    soundstream::VorbisSpec spec;
    spec.channels = channels;
    spec.sampleRate = rate;
    spec.comments = std::move(comments);
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(soundstream::encodeVorbis(spec, samples, &out, &error)) << error;
    return out;
}

// A folder of this test process's own, so that tests running side by side never share a file;
// removed when the process ends. The path ends with a separator.
inline const std::string& scratchFolder() {
    static const nerith_test::TempFolder folder;
    static const std::string path = folder.path().string() + "/";
    return path;
}

inline std::string tempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = scratchFolder() + name;
    EXPECT_TRUE(soundstream::writeFile(path, bytes));
    return path;
}

class StreamFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetAudioFaults();
        unsetenv("NERITH_AUDIO");
        platform::setAudioPacing(platform::AudioPacing::manual);
        platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED);
        m_coreSize = vxslDeviceGetMemorySize(nullptr);
        m_coreMemory = std::aligned_alloc(64, (m_coreSize + 63) & ~size_t(63));
        S_DEVICE_CORE_DESC d;
        ASSERT_EQ(vxslDeviceCreate(&core, &d, m_coreMemory, m_coreSize), 0);
        m_underrunsBefore = platform::audioUnderrunCount();
    }
    void TearDown() override {
        if (core != nullptr)
            vxslDeviceRelease(core);
        std::free(m_coreMemory);
        EXPECT_EQ(platform::liveAudioVoices(), 0);
        platform::CoUninitialize();
        platform::resetAudioFaults();
        platform::setAudioPacing(platform::AudioPacing::clock);
    }

    uint64_t underruns() const { return platform::audioUnderrunCount() - m_underrunsBefore; }

    // Renders pass by pass, taking the tapped output of `voice` after each, until `done` holds or
    // maxPasses ran. The samples are interleaved floats of the voice's channels. With a streaming
    // source voice given, each pass waits (briefly) until its queue is full again, as a real
    // device's pace would allow: a pass starts only with the buffers the stream can keep ready.
    std::vector<float> renderTapped(platform::IXAudio2Voice* voice, uint32_t maxPasses,
                                    const std::function<bool()>& done,
                                    platform::IXAudio2SourceVoice* stream = nullptr) {
        std::vector<float> out;
        for (uint32_t i = 0; i < maxPasses && !done(); ++i) {
            if (stream != nullptr)
                waitUntil(
                    [&] {
                        platform::AudioVoiceSnapshot s;
                        return !platform::snapshotAudioVoice(stream, &s) || s.buffersQueued >= 3;
                    },
                    20);
            platform::renderAudioPasses(1);
            const std::vector<float> part = platform::takeAudioVoiceTap(voice);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }

    CVxslDeviceCore* core = nullptr;
    size_t m_coreSize = 0;
    void* m_coreMemory = nullptr;
    uint64_t m_underrunsBefore = 0;
};

} // namespace streamtest
