// Streaming voices played under manual pacing with their output tapped: loops unrolled exactly
// from memory and from disk (WAV and Vorbis), loop counts and their events, one-buffer memory
// streams, redundant pauses, lost buffers and damaged data.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../StreamTestSupport.h"
#include "vxsl/streams/CVxslStrSource.h"
#include "vxsl/streams/CVxslXA2Stream.h"
#include "vxsl/streams/VovsHeader.h"

namespace {

using namespace streamtest;
using platform::HRESULT;
using platform::S_OK;

std::vector<float> asFloat(const std::vector<int16_t>& samples) {
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        out[i] = float(samples[i]) / 32768.0f;
    return out;
}

// Frames [from, to) of interleaved samples.
std::vector<int16_t> framesOf(const std::vector<int16_t>& samples, uint32_t channels, uint32_t from, uint32_t to) {
    return std::vector<int16_t>(samples.begin() + size_t(from) * channels, samples.begin() + size_t(to) * channels);
}

struct VoiceEvents {
    std::atomic<uint32_t> loops{0};
    std::atomic<uint32_t> lastState{0};
    static void record(uint32_t event, uint32_t state, void* user) {
        auto* self = static_cast<VoiceEvents*>(user);
        if (event == CVxslXA2Stream::kEventLoop)
            self->loops.fetch_add(1);
        else
            self->lastState.store(state);
    }
};

class StreamVoiceTest : public StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        m_work.assign(1u << 20, 0);
        ASSERT_EQ(m_source.setWorkMemory(m_work.data(), uint32_t(m_work.size())), S_OK);
        ASSERT_EQ(m_voice.initialize(core), S_OK);
        m_voice.setCallback(&VoiceEvents::record, &m_events);
    }
    void TearDown() override {
        m_voice.shutdown();
        m_source.detach();
        StreamFixture::TearDown();
    }

    void open(const std::vector<uint8_t>& bytes, bool onDisk, const char* name) {
        m_bytes = bytes;
        if (onDisk)
            ASSERT_EQ(m_file.openFileA(tempFile(name, m_bytes).c_str()), 0);
        else
            ASSERT_EQ(m_file.openMemory(m_bytes.data(), uint32_t(m_bytes.size())), 0);
        ASSERT_EQ(m_source.attach(&m_file, 0), S_OK);
        ASSERT_EQ(m_source.prepare({0, 0}), S_OK);
    }

    // Starts paused so the tap is in place before the first frame plays, then runs to the end.
    // The main mix is tapped (the voice itself is gone by the time its last pass is taken); the
    // stream's channels are its first ones.
    std::vector<float> playToEnd(int32_t loopCount, uint32_t channels, uint32_t maxPasses = 1000) {
        EXPECT_EQ(m_voice.play(&m_source, 0, 1.0f, 1.0f, loopCount, VXSL_STREAM_FLAG_PAUSED, 1), S_OK);
        platform::AudioVoiceSnapshot snapshot;
        EXPECT_TRUE(platform::snapshotAudioVoice(m_voice.sourceVoice(), &snapshot));
        m_submittedAtStart = snapshot.buffersQueued;
        platform::IXAudio2SourceVoice* stream = m_voice.sourceVoice();
        platform::tapAudioVoice(core->mainSubmix);
        EXPECT_EQ(m_voice.pause(false), S_OK);
        const std::vector<float> mix = renderTapped(
            core->mainSubmix, maxPasses, [&] { return m_voice.getState() != CVxslXA2Stream::kPlaying; }, stream);
        std::vector<float> out;
        for (size_t f = 0; f + 8 <= mix.size(); f += 8)
            out.insert(out.end(), mix.begin() + f, mix.begin() + f + channels);
        return out;
    }

    void expectPlayed(const std::vector<float>& got, const std::vector<float>& expected) {
        ASSERT_GE(got.size(), expected.size()) << "state " << m_voice.getState();
        size_t firstBad = expected.size();
        for (size_t i = 0; i < expected.size() && firstBad == expected.size(); ++i)
            if (got[i] != expected[i])
                firstBad = i;
        EXPECT_EQ(firstBad, expected.size()) << "first differing sample";
        for (size_t i = expected.size(); i < got.size(); ++i)
            ASSERT_EQ(got[i], 0.0f) << "sound after the end at sample " << i;
    }

    std::vector<uint8_t> m_work;
    std::vector<uint8_t> m_bytes;
    CVxslStrFile m_file;
    CVxslStrSource m_source;
    CVxslXA2Stream m_voice;
    VoiceEvents m_events;
    uint32_t m_submittedAtStart = 0;
};

class StreamVoiceMedia : public StreamVoiceTest, public ::testing::WithParamInterface<bool> {};

TEST_P(StreamVoiceMedia, WavLoopPlaysExactlyTwiceMore) {
    soundstream::WavSpec spec;
    spec.channels = 2;
    const std::vector<int16_t> samples = rampSamples(5000, 2);
    spec.data = soundstream::pcmBytes(samples);
    spec.hasLoop = true;
    spec.loopStart = 1000;
    spec.loopEnd = 2999;
    open(soundstream::buildWav(spec), GetParam(), "voice_loop.wav");
    const std::vector<float> got = playToEnd(2, 2);
    std::vector<int16_t> expected = framesOf(samples, 2, 0, 3000);
    for (int i = 0; i < 2; ++i) {
        const std::vector<int16_t> pass = framesOf(samples, 2, 1000, 3000);
        expected.insert(expected.end(), pass.begin(), pass.end());
    }
    expectPlayed(got, asFloat(expected));
    EXPECT_EQ(m_events.loops.load(), 2u);
    EXPECT_TRUE(waitUntil([&] { return m_voice.getState() == CVxslXA2Stream::kStopped; }));
    EXPECT_EQ(underruns(), 0u);
}

TEST_P(StreamVoiceMedia, VorbisEqualsTheLinearDecodeUnrolledAtTheLoop) {
    const std::vector<int16_t> tone = soundstream::makeTone(48000, 2, 48000);
    const std::vector<uint8_t> ogg = oggOf(tone, 2, 48000);
    soundstream::VovsSpec spec;
    spec.loopStart = 20000;
    const std::vector<uint8_t> vovs = soundstream::buildVovs(spec, ogg);
    std::vector<int16_t> linear;
    uint32_t channels = 0, rate = 0;
    ASSERT_TRUE(soundstream::decodeVorbis(ogg, &linear, &channels, &rate));
    ASSERT_EQ(linear.size(), tone.size());
    open(vovs, GetParam(), "voice_loop.vvs");
    const std::vector<float> got = playToEnd(1, 2);
    std::vector<int16_t> expected = linear;
    const std::vector<int16_t> pass = framesOf(linear, 2, 20000, 48000);
    expected.insert(expected.end(), pass.begin(), pass.end());
    expectPlayed(got, asFloat(expected));
    EXPECT_EQ(m_events.loops.load(), 1u);
    EXPECT_EQ(underruns(), 0u);
}

INSTANTIATE_TEST_SUITE_P(MemoryAndDisk, StreamVoiceMedia, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Disk" : "Memory"; });

TEST_F(StreamVoiceTest, EndlessLoopNeverEnds) {
    soundstream::WavSpec spec;
    spec.channels = 1;
    spec.data = soundstream::pcmBytes(rampSamples(4800, 1));
    spec.hasLoop = true;
    spec.loopStart = 0;
    spec.loopEnd = 4799;
    open(soundstream::buildWav(spec), true, "voice_endless.wav");
    ASSERT_EQ(m_voice.play(&m_source, 0, 1.0f, 1.0f, -1, 0, 1), S_OK);
    platform::renderAudioPasses(100); // a second: ten passes of the 100 ms stream
    EXPECT_EQ(m_voice.getState(), CVxslXA2Stream::kPlaying);
    EXPECT_GE(m_events.loops.load(), 9u);
    int32_t loops = 0;
    m_voice.getStatus(&loops, nullptr, nullptr, nullptr);
    EXPECT_EQ(loops, -1);
    EXPECT_EQ(m_voice.stop(), 1);
    EXPECT_EQ(m_voice.getState(), CVxslXA2Stream::kStopped);
}

// The play position is the voice's at the call: a memory stream goes as one buffer, so no buffer
// end wakes the streaming thread between passes and only a reading of the voice itself is current.
TEST_F(StreamVoiceTest, PlayPositionIsTheVoicesAtTheCall) {
    open(wavOf(rampSamples(48000, 1), 1, 48000), false, nullptr);
    uint64_t samples = 7;
    EXPECT_EQ(m_voice.getPlayPosition(&samples), 0u) << "no voice yet";
    EXPECT_EQ(samples, 0u);
    ASSERT_EQ(m_voice.play(&m_source, 0, 1.0f, 1.0f, 0, 0, 1), S_OK);
    for (uint32_t passes = 1; passes <= 3; ++passes) {
        platform::renderAudioPasses(1);
        EXPECT_EQ(m_voice.getPlayPosition(&samples), passes * platform::XAUDIO2_QUANTUM_FRAMES);
        EXPECT_EQ(samples, passes * platform::XAUDIO2_QUANTUM_FRAMES);
    }
    EXPECT_EQ(m_voice.getPlayPosition(nullptr), 3 * platform::XAUDIO2_QUANTUM_FRAMES) << "null out-pointer";
    EXPECT_EQ(m_voice.stop(), 1);
    EXPECT_EQ(m_voice.getPlayPosition(&samples), 0u) << "the voice is gone";
    EXPECT_EQ(samples, 0u);
}

TEST_F(StreamVoiceTest, ShortMemoryStreamGoesAsOneBuffer) {
    const std::vector<int16_t> samples = rampSamples(2400, 2);
    open(wavOf(samples, 2, 48000), false, nullptr);
    const std::vector<float> got = playToEnd(0, 2, 200);
    EXPECT_EQ(m_submittedAtStart, 1u);
    expectPlayed(got, asFloat(samples));
    EXPECT_EQ(m_voice.getState(), CVxslXA2Stream::kStopped);
}

TEST_F(StreamVoiceTest, RedundantPauseAndResumeAnswerOne) {
    open(wavOf(rampSamples(48000, 1), 1, 48000), false, nullptr);
    EXPECT_EQ(m_voice.pause(true), 1) << "nothing plays";
    ASSERT_EQ(m_voice.play(&m_source, 0, 1.0f, 1.0f, 0, 0, 1), S_OK);
    EXPECT_EQ(m_voice.pause(false), 1);
    EXPECT_EQ(m_voice.pause(true), S_OK);
    EXPECT_EQ(m_voice.pause(true), 1);
    EXPECT_EQ(m_voice.getState(), CVxslXA2Stream::kPaused);
    // Changes while paused reach the voice at once.
    EXPECT_EQ(m_voice.setVolume(0.25f), S_OK);
    platform::AudioVoiceSnapshot snapshot;
    ASSERT_TRUE(platform::snapshotAudioVoice(m_voice.sourceVoice(), &snapshot));
    EXPECT_EQ(snapshot.volume, 0.25f);
    EXPECT_EQ(m_voice.pause(false), S_OK);
    EXPECT_EQ(m_voice.getState(), CVxslXA2Stream::kPlaying);
    EXPECT_EQ(m_voice.setLoopCount(3), 1) << "the stream does not loop";
}

TEST_F(StreamVoiceTest, BufferEndingWithoutStartingStopsWithAnError) {
    open(wavOf(rampSamples(48000, 1), 1, 48000), true, "voice_lost.wav");
    ASSERT_EQ(m_voice.play(&m_source, 0, 1.0f, 1.0f, 0, VXSL_STREAM_FLAG_PAUSED, 1), S_OK);
    // Flushing a voice that never started ends its buffers unplayed.
    ASSERT_EQ(m_voice.sourceVoice()->FlushSourceBuffers(), S_OK);
    platform::renderAudioPasses(1);
    EXPECT_TRUE(waitUntil([&] { return m_voice.getState() == CVxslXA2Stream::kFailed; }));
    EXPECT_EQ(m_events.lastState.load(), CVxslXA2Stream::kFailed);
    EXPECT_TRUE(waitUntil([&] { return m_voice.sourceVoice() == nullptr; }));
}

TEST_F(StreamVoiceTest, DamagedVorbisInMemoryEndsInsteadOfWaiting) {
    const std::vector<uint8_t> ogg = oggOf(soundstream::makeTone(480000, 1, 48000), 1, 48000);
    std::vector<uint8_t> damaged = ogg;
    // Spoil a few bytes of one audio page in the middle: its checksum fails and the decoder
    // reports a hole there.
    for (size_t i = damaged.size() * 2 / 5; i < damaged.size() * 2 / 5 + 16; ++i)
        damaged[i] ^= 0x5A;
    m_bytes = damaged;
    ASSERT_EQ(m_file.openMemory(m_bytes.data(), uint32_t(m_bytes.size())), 0);
    ASSERT_EQ(m_source.attach(&m_file, 0), S_OK);
    ASSERT_EQ(m_source.prepare({0, 0}), S_OK) << m_source.getTotalFrames();
    // The damage lies past the first buffers, so the stream starts and then fails at the hole.
    ASSERT_EQ(m_voice.play(&m_source, 0, 1.0f, 1.0f, 0, 0, 1), S_OK);
    platform::renderAudioPasses(1100);
    EXPECT_TRUE(waitUntil([&] { return m_voice.getState() != CVxslXA2Stream::kPlaying; }));
    EXPECT_EQ(m_voice.getState(), CVxslXA2Stream::kFailed);
}

TEST_F(StreamVoiceTest, DiskStreamCutShortFailsInsteadOfWaiting) {
    std::vector<uint8_t> wav = wavOf(rampSamples(48000, 1), 1, 48000);
    wav.resize(wav.size() / 4); // the data chunk still claims the whole second
    open(wav, true, "voice_truncated.wav");
    // The reader reaches the file's end with the ring empty: the start gives up with an error.
    EXPECT_EQ(m_voice.play(&m_source, 0, 1.0f, 1.0f, 0, 0, 1), platform::E_FAIL);
    EXPECT_EQ(m_voice.getState(), CVxslXA2Stream::kStopped);
    EXPECT_EQ(m_voice.sourceVoice(), nullptr);
}

} // namespace
