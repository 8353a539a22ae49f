// The software audio engine under manual pacing: mixing and routing, sample formats, the
// resampler, buffer regions and callbacks, effect chains, operation sets, underruns, the output
// file and the injected failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "../TempFolder.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioEffects.h"
#include "platform/audio/AudioEngine.h"
#include "platform/audio/Com.h"
#include "platform/audio/Xapo.h"

namespace {

using namespace platform;

// Drives the engine one mixing pass at a time and compares samples, callback order and counters
// with worked-out values. The fixture builds an engine with a stereo mastering voice; tests add
// source and submix voices, submit buffers, start the sources and render passes, reading the
// result from a capture of the mix or a tap on one voice. Teardown destroys voices from the
// sources towards the master and then expects no live voice or COM object. Failure switches,
// pacing, environment variables and the run summary are shared by the whole process, so the tests
// reset them around their work.
constexpr uint32_t kPass = XAUDIO2_QUANTUM_FRAMES;

// Records every voice callback with the voice's played-sample count at that moment.
class RecordingCallback final : public IXAudio2VoiceCallback {
public:
    struct Event {
        std::string what;
        // Kept as an integer because the tests pass small numbers as buffer contexts and compare
        // against them.
        uintptr_t context;
        uint64_t samplesPlayed;
    };
    // Counted and not recorded, so the event lists that the tests compare hold no entry for each
    // pass.
    void OnVoiceProcessingPassStart(uint32_t) override { ++passStarts; }
    void OnVoiceProcessingPassEnd() override {}
    void OnStreamEnd() override { record("streamEnd", nullptr); }
    void OnBufferStart(void* c) override { record("bufferStart", c); }
    void OnBufferEnd(void* c) override { record("bufferEnd", c); }
    void OnLoopEnd(void* c) override { record("loopEnd", c); }
    void OnVoiceError(void* c, HRESULT) override { record("error", c); }

    // Set after the voice is created, because creation already needs the callback. Until then
    // events are recorded with a played count of 0.
    IXAudio2SourceVoice* voice = nullptr;
    std::vector<Event> events;
    int passStarts = 0;

private:
    // Asks the voice from inside the callback, so the count belongs to that moment within the
    // pass: a loop end after 15 frames records 15, not the total at the end of the pass.
    void record(const char* what, void* context) {
        XAUDIO2_VOICE_STATE state{};
        if (voice != nullptr)
            voice->GetState(&state);
        events.push_back({what, reinterpret_cast<uintptr_t>(context), state.SamplesPlayed});
    }
};

// An effect that counts its Process calls and remembers the enabled flag it was given.
const XAPO_REGISTRATION_PROPERTIES kCountingProperties = [] {
    XAPO_REGISTRATION_PROPERTIES p{};
    // In-place processing is declared because Process works on the input buffer and ignores the
    // output one.
    p.flags = XAPO_FLAG_CHANNELS_MUST_MATCH | XAPO_FLAG_FRAMERATE_MUST_MATCH | XAPO_FLAG_INPLACE_SUPPORTED;
    return p;
}();

class CountingEffect final : public CXAPOParametersBase {
public:
    CountingEffect() : CXAPOParametersBase(&kCountingProperties, m_blocks, sizeof(float), false) {}
    void Process(uint32_t, const XAPO_PROCESS_BUFFER_PARAMETERS* in, uint32_t, XAPO_PROCESS_BUFFER_PARAMETERS*,
                 bool enabled) override {
        // Counted before the flag and the buffer are looked at, so a disabled effect and a silent
        // pass count too.
        ++calls;
        lastEnabled = enabled;
        const float gain = *reinterpret_cast<const float*>(BeginProcess());
        if (enabled && in[0].BufferFlags == XAPO_BUFFER_VALID)
            for (uint32_t i = 0; i < in[0].ValidFrameCount; ++i)
                static_cast<float*>(in[0].pBuffer)[i] *= gain;
    }
    int calls = 0;
    bool lastEnabled = false;

private:
    // Room for three copies of the one-float parameter block, the layout the XAPO parameter base
    // works with, so new parameters can be written while a pass reads the current ones.
    uint8_t m_blocks[3 * sizeof(float)];
};

class AudioEngineTest : public ::testing::Test {
protected:
    // The device shape and the environment are settled before the mastering voice is made, because
    // its channel count of 0 means the device's own. With the stereo shape the captured mix has
    // two samples for each frame.
    void SetUp() override {
        resetAudioFaults();
        unsetenv("NERITH_AUDIO");
        const AudioDeviceShape stereo{2, 0x3};
        setAudioDeviceShape(&stereo);
        // Passes now run when a test asks for them, which is what makes exact sample and pass
        // counts possible.
        setAudioPacing(AudioPacing::manual);
        // Accepts success codes other than S_OK, since CoInitializeEx answers S_FALSE on a thread
        // that is already initialised.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
        ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                                   reinterpret_cast<void**>(&engine)),
                  S_OK);
        ASSERT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);
        ASSERT_EQ(engine->CreateMasteringVoice(&master, 0, 48000, 0, 0, nullptr), S_OK);
    }
    // Runs even when an assertion stopped SetUp halfway, hence the null checks. Voices go in the
    // order of the signal, the master last, because a voice that others still send to is not
    // destroyed.
    void TearDown() override {
        for (IXAudio2Voice* voice : m_sources)
            voice->DestroyVoice();
        if (master != nullptr)
            master->DestroyVoice();
        if (engine != nullptr)
            engine->Release();
        CoUninitialize();
        // Checked after the engine is released, so a leaked voice or reference is reported by the
        // test that caused it.
        EXPECT_EQ(liveAudioVoices(), 0);
        EXPECT_EQ(liveComObjects(), 0);
        resetAudioFaults();
        setAudioPacing(AudioPacing::clock);
    }

    // Creates a source voice and registers it for teardown. It returns a value, so it can only use
    // EXPECT; on failure the caller gets null. The 2.0f is the highest frequency ratio the voice
    // accepts, which covers the 1.37 and 2.0 used below.
    IXAudio2SourceVoice* source(const WAVEFORMATEX* format, IXAudio2VoiceCallback* callback = nullptr,
                                uint32_t flags = 0, const XAUDIO2_VOICE_SENDS* sends = nullptr) {
        IXAudio2SourceVoice* voice = nullptr;
        EXPECT_EQ(engine->CreateSourceVoice(&voice, format, flags, 2.0f, callback, sends, nullptr), S_OK);
        if (voice != nullptr)
            m_sources.insert(m_sources.begin(), voice);
        return voice;
    }
    // The descriptor points at the caller's samples, so the tests keep their vectors alive until
    // the passes have run. The fields left at zero mean the whole buffer, played once, without an
    // end of stream.
    static XAUDIO2_BUFFER bufferOf(const void* data, uint32_t bytes, void* context = nullptr) {
        XAUDIO2_BUFFER b{};
        b.AudioBytes = bytes;
        b.pAudioData = static_cast<const uint8_t*>(data);
        b.pContext = context;
        return b;
    }
    // The left channel of the captured stereo mix.
    static std::vector<float> left(const std::vector<float>& stereo) {
        std::vector<float> out;
        // Frames are interleaved as left, right, so the even positions are the left channel.
        for (size_t i = 0; i < stereo.size(); i += 2)
            out.push_back(stereo[i]);
        return out;
    }

    IXAudio2* engine = nullptr;
    IXAudio2MasteringVoice* master = nullptr;
    std::vector<IXAudio2Voice*> m_sources; // newest first, so sources go before their submixes
};

// The byte rate and frame size follow from the other fields: 24-bit mono at 48000 gives a frame of
// 1 * 24 / 8 = 3 bytes and 144000 bytes a second.
WAVEFORMATEX pcmFormat(uint32_t channels, uint32_t bits, uint32_t rate = 48000) {
    return {WAVE_FORMAT_PCM, uint16_t(channels), rate, rate * channels * bits / 8, uint16_t(channels * bits / 8),
            uint16_t(bits), 0};
}

TEST_F(AudioEngineTest, MixesSourcesThroughSubmixMatricesIntoTheOutput) {
    IXAudio2SubmixVoice* submix = nullptr;
    ASSERT_EQ(engine->CreateSubmixVoice(&submix, 2, 48000, 0, 0, nullptr, nullptr), S_OK);
    // Submixes are appended while source() inserts at the front, so teardown reaches the sources
    // first and the submix is free by then.
    m_sources.push_back(submix);
    XAUDIO2_SEND_DESCRIPTOR send{0, submix};
    const XAUDIO2_VOICE_SENDS sends{1, &send};
    WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 48000, SPEAKER_FRONT_CENTER);
    IXAudio2SourceVoice* a = source(&mono.Format, nullptr, 0, &sends);
    IXAudio2SourceVoice* b = source(&mono.Format, nullptr, 0, &sends);
    std::vector<float> ramp(kPass), ones(kPass, 1.0f);
    for (uint32_t i = 0; i < kPass; ++i)
        ramp[i] = float(i) / kPass;
    XAUDIO2_BUFFER rb = bufferOf(ramp.data(), kPass * 4), ob = bufferOf(ones.data(), kPass * 4);
    ASSERT_EQ(a->SubmitSourceBuffer(&rb), S_OK);
    ASSERT_EQ(b->SubmitSourceBuffer(&ob), S_OK);
    // One source channel into two output channels: full level on the left, none on the right. The
    // other source keeps its default routing, which reaches both sides at full level.
    const float panLeft[2] = {1.0f, 0.0f};
    ASSERT_EQ(b->SetOutputMatrix(submix, 1, 2, panLeft), S_OK);
    // The two volumes multiply along the path. Where the ramp is 0.25, the left is 2 * (0.25 + 1 *
    // 0.5) = 1.5 and the right 2 * 0.25 = 0.5.
    b->SetVolume(0.5f);
    submix->SetVolume(2.0f);
    a->Start();
    b->Start();
    startAudioCapture();
    ASSERT_EQ(renderAudioPasses(1), 1u);
    const std::vector<float> mix = takeAudioCapture();
    ASSERT_EQ(mix.size(), 2u * kPass);
    for (uint32_t i = 0; i < kPass; i += 97) {
        EXPECT_FLOAT_EQ(mix[2 * i], 2.0f * (ramp[i] + 0.5f)) << i;
        EXPECT_FLOAT_EQ(mix[2 * i + 1], 2.0f * ramp[i]) << i;
    }
    // Volume and matrix are reported apart: the 0.5 is not folded into the send levels, which
    // still read 1 and 0.
    AudioVoiceSnapshot snapshot;
    ASSERT_TRUE(snapshotAudioVoice(b, &snapshot));
    EXPECT_EQ(snapshot.volume, 0.5f);
    ASSERT_EQ(snapshot.sends.size(), 1u);
    EXPECT_EQ(snapshot.sends[0].destination, submix);
    EXPECT_EQ(snapshot.sends[0].matrix, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(snapshot.samplesPlayed, kPass);
    // A voice that others send to stays until they are gone.
    submix->DestroyVoice();
    // The snapshot succeeds, so the refused destroy left the voice alive. It is still in m_sources
    // and goes in teardown, after its two senders.
    EXPECT_TRUE(snapshotAudioVoice(submix, &snapshot));
}

// A three-channel source into destinations of 8 and 6 channels (mixed a frame at a time, four
// output channels per step and a tail of two) and of 3 (mixed channel by channel): every output
// channel gets the matrix's weighted sum, and a source channel without levels adds nothing, not
// even the infinity it carries.
TEST_F(AudioEngineTest, SendMatricesMixEveryOutputChannelOfAnyWidth) {
    WAVEFORMATEXTENSIBLE three = makeFloatFormat(3, 48000, 0);
    std::vector<float> frames(3 * kPass);
    // The outer channels repeat after 50 and 7 frames, so a mix-up of channels or frames shows as
    // a wrong sum. The infinity in the middle turns into NaN if it is multiplied by a level of 0,
    // so the mixer has to leave that channel out altogether.
    for (uint32_t n = 0; n < kPass; ++n) {
        frames[3 * n] = float(n % 50) / 50.0f;
        frames[3 * n + 1] = INFINITY;
        frames[3 * n + 2] = -float(n % 7) / 7.0f;
    }
    std::vector<IXAudio2SubmixVoice*> submixes;
    std::vector<XAUDIO2_SEND_DESCRIPTOR> sendList;
    for (uint32_t width : {8u, 6u, 3u}) {
        IXAudio2SubmixVoice* submix = nullptr;
        ASSERT_EQ(engine->CreateSubmixVoice(&submix, width, 48000, 0, 0, nullptr, nullptr), S_OK);
        m_sources.push_back(submix);
        submixes.push_back(submix);
        sendList.push_back({0, submix});
    }
    // Taken once the list is complete, because a later push_back could move the array this points
    // to.
    const XAUDIO2_VOICE_SENDS sends{uint32_t(sendList.size()), sendList.data()};
    IXAudio2SourceVoice* voice = source(&three.Format, nullptr, 0, &sends);
    // Level of source channel s in output channel o; source channel 1 has none anywhere.
    auto level = [](uint32_t o, uint32_t s) { return s == 1 ? 0.0f : 0.25f * float(o + 1) - 0.5f * float(s); };
    for (IXAudio2SubmixVoice* submix : submixes) {
        XAUDIO2_VOICE_DETAILS details{};
        submix->GetVoiceDetails(&details);
        // One row for each output channel with three source levels in it. Output 5 and source 2
        // sit at index 5 * 3 + 2 = 17 with the level 0.25 * 6 - 0.5 * 2 = 0.5.
        std::vector<float> matrix(size_t(details.InputChannels) * 3);
        for (uint32_t o = 0; o < details.InputChannels; ++o)
            for (uint32_t s = 0; s < 3; ++s)
                matrix[size_t(o) * 3 + s] = level(o, s);
        ASSERT_EQ(voice->SetOutputMatrix(submix, 3, details.InputChannels, matrix.data()), S_OK);
        // Each submix is tapped by itself, since the master would add all three together.
        tapAudioVoice(submix);
    }
    XAUDIO2_BUFFER buffer = bufferOf(frames.data(), uint32_t(frames.size() * sizeof(float)));
    ASSERT_EQ(voice->SubmitSourceBuffer(&buffer), S_OK);
    voice->Start();
    ASSERT_EQ(renderAudioPasses(1), 1u);
    for (IXAudio2SubmixVoice* submix : submixes) {
        XAUDIO2_VOICE_DETAILS details{};
        submix->GetVoiceDetails(&details);
        const uint32_t width = details.InputChannels;
        const std::vector<float> tap = takeAudioVoiceTap(submix);
        ASSERT_EQ(tap.size(), size_t(width) * kPass) << width;
        // At frame 37 the outer samples are 0.74 and -2/7. Output 0 has the levels 0.25 and -0.75,
        // which gives 0.185 + 0.2143, about 0.399.
        for (uint32_t n = 0; n < kPass; n += 37)
            for (uint32_t o = 0; o < width; ++o)
                EXPECT_FLOAT_EQ(tap[size_t(n) * width + o],
                                level(o, 0) * frames[3 * n] + level(o, 2) * frames[3 * n + 2])
                    << "width " << width << " frame " << n << " channel " << o;
    }
}

TEST_F(AudioEngineTest, DecodesEverySampleFormat) {
    struct Case {
        uint32_t bits;
        bool isFloat;
        std::vector<uint8_t> bytes;
        float expected;
    };
    const float half = 0.5f;
    std::vector<uint8_t> floatBytes(4);
    std::memcpy(floatBytes.data(), &half, 4);
    // One sample each, low byte first. 8-bit PCM is unsigned around 128: 0xC0 is 192, and (192 -
    // 128) / 128 = 0.5. The wider ones are signed and divided by half their range: 0xC000 is
    // -16384 / 32768 = -0.5, and 0x400000 is 4194304 / 8388608 = 0.5.
    const Case cases[] = {
        {8, false, {0xC0}, 0.5f},
        {16, false, {0x00, 0xC0}, -0.5f},
        {24, false, {0x00, 0x00, 0x40}, 0.5f},
        {32, false, {0x00, 0x00, 0x00, 0xC0}, -0.5f},
        {32, true, floatBytes, 0.5f},
    };
    for (const Case& c : cases) {
        WAVEFORMATEXTENSIBLE floatFormat = makeFloatFormat(1, 48000, 0);
        WAVEFORMATEX pcm = pcmFormat(1, c.bits);
        IXAudio2SourceVoice* voice = source(c.isFloat ? &floatFormat.Format : &pcm);
        std::vector<uint8_t> data;
        // Repeats the sample to fill exactly one pass, so the last frame of the output can be
        // checked as well as the first.
        for (uint32_t i = 0; i < kPass; ++i)
            data.insert(data.end(), c.bytes.begin(), c.bytes.end());
        XAUDIO2_BUFFER b = bufferOf(data.data(), uint32_t(data.size()));
        ASSERT_EQ(voice->SubmitSourceBuffer(&b), S_OK);
        voice->Start();
        startAudioCapture();
        renderAudioPasses(1);
        const std::vector<float> mix = takeAudioCapture();
        ASSERT_FALSE(mix.empty());
        EXPECT_FLOAT_EQ(mix[0], c.expected) << c.bits << (c.isFloat ? " float" : " pcm");
        // The right channel of the last frame: the whole pass was decoded, and the mono source
        // reaches both sides.
        EXPECT_FLOAT_EQ(mix[2 * (kPass - 1) + 1], c.expected);
        // The sample data ends with this turn of the loop, so the voice goes first. Its entry, at
        // the front because source() put it there, must go too or teardown would destroy the voice
        // a second time.
        voice->DestroyVoice();
        m_sources.erase(m_sources.begin());
    }
    // 12 bits is none of the sizes decoded above, and creation itself refuses it, before any
    // buffer is submitted.
    WAVEFORMATEX twelveBits = pcmFormat(1, 12);
    IXAudio2SourceVoice* refused = nullptr;
    EXPECT_EQ(engine->CreateSourceVoice(&refused, &twelveBits, 0, 2.0f, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(AudioEngineTest, ResamplesLinearlyAndExactlyAtRatioOne) {
    WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 24000, 0);
    IXAudio2SourceVoice* voice = source(&mono.Format);
    // The first pass moves on by half a pass of source frames and the second by a whole one, so
    // two passes' worth leaves enough for both.
    std::vector<float> ramp(2 * kPass);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i);
    XAUDIO2_BUFFER b = bufferOf(ramp.data(), uint32_t(ramp.size() * 4));
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), S_OK);
    voice->Start();
    startAudioCapture();
    renderAudioPasses(1);
    std::vector<float> out = left(takeAudioCapture());
    // 24 kHz played at 48 kHz: every output frame half a source frame on.
    for (uint32_t i = 0; i < 10; ++i)
        EXPECT_FLOAT_EQ(out[i], 0.5f * float(i)) << i;
    XAUDIO2_VOICE_STATE state;
    // After the pass the position is kPass / 2. The frames at that index and the next are both
    // loaded, and counting from index 0 that makes kPass / 2 + 2 frames read.
    voice->GetState(&state);
    EXPECT_EQ(state.SamplesPlayed, kPass / 2 + 2); // the interpolator holds the frames on both sides

    // Ratio 2 at 24 kHz is ratio 1 at the mix rate: the samples come through unchanged.
    voice->SetFrequencyRatio(2.0f);
    // A new capture, so the first sample below is the first one of the second pass.
    startAudioCapture();
    renderAudioPasses(1);
    out = left(takeAudioCapture());
    EXPECT_EQ(out[0], float(kPass / 2)); // continues with the frames the interpolator held
    for (uint32_t i = 0; i + 1 < out.size(); ++i)
        ASSERT_EQ(out[i + 1] - out[i], 1.0f) << i;
}

TEST_F(AudioEngineTest, EveryResampledFrameIsTheInterpolationAtItsFixedPointPosition) {
    // An uneven step and uneven samples: each output frame is a + (b - a) x t at its 32.32
    // position, exactly, over two passes (so the position carries across passes).
    WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 44100, 0);
    IXAudio2SourceVoice* voice = source(&mono.Format);
    // The step is about 1.26 source frames, so two passes read roughly 2.52 passes' worth. Four
    // leave room for the neighbour at index + 1.
    std::vector<float> wave(4 * kPass);
    // The multiplier scatters the values over about -0.5 to 0.5 without a steady slope, so an
    // index off by one gives a different result.
    for (size_t i = 0; i < wave.size(); ++i)
        wave[i] = float((i * 7919) % 1000) / 997.0f - 0.5f;
    XAUDIO2_BUFFER b = bufferOf(wave.data(), uint32_t(wave.size() * 4));
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), S_OK);
    ASSERT_EQ(voice->SetFrequencyRatio(1.37f), S_OK);
    voice->Start();
    startAudioCapture();
    renderAudioPasses(2);
    const std::vector<float> out = left(takeAudioCapture());
    ASSERT_EQ(out.size(), 2 * size_t(kPass));
    // The ratio starts from the float 1.37f, as the voice receives it. The double 1.37 is a
    // slightly different number and would drift away over the passes.
    const double step = double(1.37f) * 44100.0 / 48000.0;
    // The step in 32.32 fixed point: times 2^32, with 0.5 added to round to the nearest integer.
    const uint64_t increment = uint64_t(step * 4294967296.0 + 0.5);
    uint64_t position = 0;
    for (size_t n = 0; n < out.size(); ++n, position += increment) {
        // The high 32 bits are the source frame, the low 32 the fraction. Output frame 4 lies at
        // about 5.035, so it blends frames 5 and 6 with t near 0.035.
        const uint32_t index = uint32_t(position >> 32);
        const float t = float(uint32_t(position)) * (1.0f / 4294967296.0f);
        const float expected = wave[index] + (wave[index + 1] - wave[index]) * t;
        // Exact equality, so the engine has to do the same float operations in the same order as
        // the line above.
        ASSERT_EQ(out[n], expected) << n;
    }
}

TEST_F(AudioEngineTest, PlaysRegionsAndLoopsWithCallbacksAtTheirFrames) {
    RecordingCallback callback;
    WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 48000, 0);
    IXAudio2SourceVoice* voice = source(&mono.Format, &callback);
    callback.voice = voice;
    std::vector<float> data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = float(i);
    // 400 bytes are the 100 float frames. The contexts 1 and 2 are mere tags and are never
    // dereferenced here.
    XAUDIO2_BUFFER looped = bufferOf(data.data(), 400, reinterpret_cast<void*>(1));
    looped.PlayBegin = 10;
    looped.PlayLength = 20; // frames 10..29
    looped.LoopBegin = 20;
    looped.LoopLength = 5; // frames 20..24, twice more
    looped.LoopCount = 2;
    XAUDIO2_BUFFER last = bufferOf(data.data(), 400, reinterpret_cast<void*>(2));
    last.PlayLength = 3;
    last.Flags = XAUDIO2_END_OF_STREAM;
    ASSERT_EQ(voice->SubmitSourceBuffer(&looped), S_OK);
    ASSERT_EQ(voice->SubmitSourceBuffer(&last), S_OK);
    voice->Start();
    startAudioCapture();
    renderAudioPasses(1);
    const std::vector<float> out = left(takeAudioCapture());
    std::vector<float> expected;
    // The region starts at 10 but first runs only to the loop's end, frame 24.
    for (int i = 10; i < 25; ++i)
        expected.push_back(float(i));
    for (int loop = 0; loop < 2; ++loop)
        for (int i = 20; i < 25; ++i)
            expected.push_back(float(i));
    // After the last repeat playback goes on past the loop to the end of the region. With the
    // three frames of the second buffer that makes 15 + 10 + 5 + 3 = 33.
    for (int i = 25; i < 30; ++i)
        expected.push_back(float(i));
    expected.insert(expected.end(), {0.0f, 1.0f, 2.0f});
    ASSERT_GE(out.size(), expected.size());
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + std::ptrdiff_t(expected.size())), expected);

    // A loop end is reported at each jump back: after frames 10..24, which is 15, and after the
    // first repeat, at 20. The second repeat ends at 25 without one, because playback continues.
    // The first buffer ends at 30, and the next starts at that same count.
    const std::vector<std::pair<std::string, uint64_t>> wanted = {
        {"bufferStart", 0}, {"loopEnd", 15}, {"loopEnd", 20}, {"bufferEnd", 30},
        {"bufferStart", 30}, {"bufferEnd", 0}, {"streamEnd", 0}};
    ASSERT_EQ(callback.events.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(callback.events[i].what, wanted[i].first) << i;
        EXPECT_EQ(callback.events[i].samplesPlayed, wanted[i].second) << i; // reset at the end of stream
    }
    EXPECT_EQ(audioUnderrunCount(), 0u); // a stream that ended does not wait
}

TEST_F(AudioEngineTest, XwmaPacketsPlayAsSilenceOfTheirDecodedLengthWithTheirRegion) {
    RecordingCallback callback;
    WAVEFORMATEX wma{WAVE_FORMAT_WMAUDIO2, 1, 48000, 6000, 100, 16, 0};
    IXAudio2SourceVoice* voice = source(&wma, &callback);
    ASSERT_NE(voice, nullptr);
    callback.voice = voice;
    // The format has blocks of 100 bytes, so 300 bytes are three packets.
    const std::vector<uint8_t> packets(300, 0x55);
    // Three packets decoding to 40, 30 and 50 frames of 16-bit mono.
    const uint32_t table[] = {80, 140, 240};
    // The table holds running totals of decoded bytes, two to a frame: 80 / 2 = 40, (140 - 80) / 2
    // = 30 and (240 - 140) / 2 = 50, together 120 frames.
    XAUDIO2_BUFFER_WMA wmaTable{table, 3};
    XAUDIO2_BUFFER buffer = bufferOf(packets.data(), 300, reinterpret_cast<void*>(1));
    buffer.PlayBegin = 10;
    buffer.PlayLength = 100;
    EXPECT_EQ(voice->SubmitSourceBuffer(&buffer, nullptr), XAUDIO2_E_INVALID_CALL) << "no table";
    // Two entries for three packets: the table must have one for each.
    XAUDIO2_BUFFER_WMA wrongCount{table, 2};
    EXPECT_EQ(voice->SubmitSourceBuffer(&buffer, &wrongCount), XAUDIO2_E_INVALID_CALL);
    // The totals may not go down; 60 after 80 would give the second packet a negative length.
    const uint32_t falling[] = {80, 60, 240};
    XAUDIO2_BUFFER_WMA fallingTable{falling, 3};
    EXPECT_EQ(voice->SubmitSourceBuffer(&buffer, &fallingTable), XAUDIO2_E_INVALID_CALL);
    // The region begins at 10, so a length of 111 ends at frame 121; 110 would be the longest that
    // fits.
    XAUDIO2_BUFFER tooLong = buffer;
    tooLong.PlayLength = 111;  // past the 120 decoded frames
    EXPECT_EQ(voice->SubmitSourceBuffer(&tooLong, &wmaTable), XAUDIO2_E_INVALID_CALL);
    ASSERT_EQ(voice->SubmitSourceBuffer(&buffer, &wmaTable), S_OK);
    // A last one-packet buffer ends the stream.
    const uint32_t onePacket[] = {60};
    XAUDIO2_BUFFER_WMA onePacketTable{onePacket, 1};
    XAUDIO2_BUFFER last = bufferOf(packets.data(), 100, reinterpret_cast<void*>(2));
    last.Flags = XAUDIO2_END_OF_STREAM;
    ASSERT_EQ(voice->SubmitSourceBuffer(&last, &onePacketTable), S_OK);
    voice->Start();
    startAudioCapture();
    renderAudioPasses(1);
    const std::vector<float> out = takeAudioCapture();
    for (float sample : out)
        ASSERT_EQ(sample, 0.0f);
    // Each buffer ends after exactly its region of decoded frames: 100, then the 30 of the packet.
    const std::vector<std::pair<std::string, uint64_t>> wanted = {
        {"bufferStart", 0}, {"bufferEnd", 100}, {"bufferStart", 100}, {"bufferEnd", 0}, {"streamEnd", 0}};
    // Five events for two accepted buffers also show that the four refused submissions queued
    // nothing.
    ASSERT_EQ(callback.events.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        EXPECT_EQ(callback.events[i].what, wanted[i].first) << i;
        EXPECT_EQ(callback.events[i].samplesPlayed, wanted[i].second) << i;
    }
}

TEST_F(AudioEngineTest, StopAndStartKeepTheCountAndFlushReportsBufferEndsOnly) {
    RecordingCallback callback;
    WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 48000, 0);
    IXAudio2SourceVoice* voice = source(&mono.Format, &callback);
    callback.voice = voice;
    // Three passes long: the test plays only two passes of it, so the first buffer is still
    // playing when the others are flushed.
    std::vector<float> data(3 * kPass, 0.25f);
    XAUDIO2_BUFFER b1 = bufferOf(data.data(), uint32_t(data.size() * 4), reinterpret_cast<void*>(1));
    XAUDIO2_BUFFER b2 = bufferOf(data.data(), 400, reinterpret_cast<void*>(2));
    XAUDIO2_BUFFER b3 = bufferOf(data.data(), 400, reinterpret_cast<void*>(3));
    b3.Flags = XAUDIO2_END_OF_STREAM;
    for (XAUDIO2_BUFFER* b : {&b1, &b2, &b3})
        ASSERT_EQ(voice->SubmitSourceBuffer(b), S_OK);
    voice->Start();
    renderAudioPasses(1);
    // The pass rendered while stopped consumes nothing, so the count below stands at one pass, not
    // two, and the start goes on from there. All three buffers are still queued, the playing one
    // included.
    voice->Stop();
    renderAudioPasses(1);
    voice->Start();
    XAUDIO2_VOICE_STATE state;
    voice->GetState(&state);
    EXPECT_EQ(state.SamplesPlayed, kPass);
    EXPECT_EQ(state.BuffersQueued, 3u);
    // Drops the start of the first buffer, so the list begins with what the flush causes.
    callback.events.clear();
    ASSERT_EQ(voice->FlushSourceBuffers(), S_OK); // the playing buffer stays
    voice->GetState(&state);
    EXPECT_EQ(state.BuffersQueued, 1u);
    EXPECT_EQ(state.pCurrentBufferContext, reinterpret_cast<void*>(1));
    // The events are looked at after one more pass, so the test does not depend on whether the
    // flush or the pass delivers them; only their order counts.
    renderAudioPasses(1);
    ASSERT_GE(callback.events.size(), 2u);
    EXPECT_EQ(callback.events[0].what, "bufferEnd");
    EXPECT_EQ(callback.events[0].context, 2u);
    EXPECT_EQ(callback.events[1].what, "bufferEnd");
    EXPECT_EQ(callback.events[1].context, 3u);
    // The third buffer carried the end-of-stream flag, but it was flushed and not played, so the
    // stream did not end.
    for (const auto& e : callback.events)
        EXPECT_NE(e.what, "streamEnd");
}

TEST_F(AudioEngineTest, NoCallbackFollowsDestroyVoiceEvenFromInsideACallback) {
    struct Destroyer final : IXAudio2VoiceCallback {
        void OnVoiceProcessingPassStart(uint32_t) override { ++calls; }
        void OnVoiceProcessingPassEnd() override { ++calls; }
        void OnStreamEnd() override { ++calls; }
        void OnBufferStart(void*) override { ++calls; }
        // Destroys the voice from within its own callback and notes the number of calls so far. If
        // the total is still the same after the passes, nothing was called afterwards.
        void OnBufferEnd(void*) override {
            ++calls;
            voice->DestroyVoice();
            destroyedAt = calls;
        }
        void OnLoopEnd(void*) override { ++calls; }
        void OnVoiceError(void*, HRESULT) override { ++calls; }
        IXAudio2SourceVoice* voice = nullptr;
        int calls = 0;
        int destroyedAt = -1;
    } destroyer;
    WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 48000, 0);
    // Created without source(), because the voice destroys itself and teardown must not do it
    // again.
    IXAudio2SourceVoice* voice = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&voice, &mono.Format, 0, 2.0f, &destroyer, nullptr, nullptr), S_OK);
    destroyer.voice = voice;
    // Not zero, so that samples of the destroyed voice would show in the tap of the master.
    std::vector<float> data(100, 0.5f);
    XAUDIO2_BUFFER b = bufferOf(data.data(), 400);
    b.Flags = XAUDIO2_END_OF_STREAM;
    voice->SubmitSourceBuffer(&b);
    // A second buffer is queued so that there is something left to start if the pass carried on
    // after the destroy.
    voice->SubmitSourceBuffer(&b);
    voice->Start();
    tapAudioVoice(master);
    renderAudioPasses(2);
    EXPECT_EQ(destroyer.destroyedAt, 3); // pass start, buffer start, buffer end
    EXPECT_EQ(destroyer.calls, 3) << "no stream end, no second buffer, no pass end";
    // The one left is the mastering voice.
    EXPECT_EQ(liveAudioVoices(), 1);
    const std::vector<float> tap = takeAudioVoiceTap(master);
    EXPECT_EQ(tap.size(), 2u * 2 * kPass);
    EXPECT_EQ(tap[0], 0.0f) << "a voice destroyed in its pass is not mixed";
}

TEST_F(AudioEngineTest, ChainsRunEveryPassWithTheirEnabledStateAndSetsWaitForTheirCommit) {
    IXAudio2SubmixVoice* submix = nullptr;
    // The test keeps the reference it got from new, so it can read the counters after the chain
    // has taken the effect, and gives it back at the end.
    auto* effect = new CountingEffect;
    // The cast picks one interface, since the class reaches IUnknown by more than one base. The
    // effect begins disabled and puts out two channels.
    XAUDIO2_EFFECT_DESCRIPTOR descriptor{static_cast<IXAPO*>(effect), false, 2};
    const XAUDIO2_EFFECT_CHAIN chain{1, &descriptor};
    ASSERT_EQ(engine->CreateSubmixVoice(&submix, 2, 48000, 0, 0, nullptr, &chain), S_OK);
    m_sources.push_back(submix);
    renderAudioPasses(2);
    EXPECT_EQ(effect->calls, 2); // a silent submix runs its chain too
    EXPECT_FALSE(effect->lastEnabled);

    const float gain = 3.0f;
    // The parameters and the enabling wait in set 7, the volume in set 8. The pass that follows
    // still sees the effect disabled, which shows that a pass alone applies nothing.
    ASSERT_EQ(submix->SetEffectParameters(0, &gain, sizeof gain, 7), S_OK);
    ASSERT_EQ(submix->EnableEffect(0, 7), S_OK);
    ASSERT_EQ(submix->SetVolume(0.5f, 8), S_OK);
    renderAudioPasses(1);
    EXPECT_FALSE(effect->lastEnabled);
    ASSERT_EQ(engine->CommitChanges(7), S_OK);
    renderAudioPasses(1);
    EXPECT_TRUE(effect->lastEnabled);
    float volume = 0.0f;
    submix->GetVolume(&volume);
    EXPECT_EQ(volume, 1.0f); // set 8 is not committed yet
    AudioVoiceSnapshot snapshot;
    ASSERT_TRUE(snapshotAudioVoice(submix, &snapshot));
    ASSERT_EQ(snapshot.effects.size(), 1u);
    EXPECT_EQ(snapshot.effects[0].parameters.size(), sizeof gain);
    // Applies whatever is still waiting, here the volume in set 8.
    engine->CommitChanges(XAUDIO2_COMMIT_ALL);
    submix->GetVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    effect->Release();
}

TEST_F(AudioEngineTest, AVoiceThatRunsDryBeforeItsEndCountsAnUnderrun) {
    WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 48000, 0);
    IXAudio2SourceVoice* voice = source(&mono.Format);
    std::vector<float> data(kPass, 0.5f);
    XAUDIO2_BUFFER b = bufferOf(data.data(), kPass * 4);
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), S_OK);
    voice->Start();
    renderAudioPasses(1);
    EXPECT_EQ(audioUnderrunCount(), 0u);
    renderAudioPasses(1); // the stream did not end: the pass waits, then counts
    EXPECT_EQ(audioUnderrunCount(), 1u);
    // The same buffer again, now ending its stream. The first of the three passes plays it, and
    // the two after it have nothing to play but are no underrun.
    b.Flags = XAUDIO2_END_OF_STREAM;
    ASSERT_EQ(voice->SubmitSourceBuffer(&b), S_OK);
    renderAudioPasses(3);
    EXPECT_EQ(audioUnderrunCount(), 1u);
    // 1 + 1 + 3 passes, dry ones included.
    EXPECT_EQ(audioPassCount(), 5u);
}

TEST_F(AudioEngineTest, TheVolumeMeterAndReverbRunInAChain) {
    IUnknown* meter = nullptr;
    IUnknown* reverb = nullptr;
    ASSERT_EQ(CreateAudioVolumeMeter(&meter), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_AudioReverb, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&reverb)),
              S_OK);
    // The chain widens on its way: the meter puts out two channels, the reverb makes six of them.
    XAUDIO2_EFFECT_DESCRIPTOR effects[2] = {{meter, true, 2}, {reverb, true, 6}};
    const XAUDIO2_EFFECT_CHAIN chain{2, effects};
    IXAudio2SubmixVoice* submix = nullptr;
    ASSERT_EQ(engine->CreateSubmixVoice(&submix, 2, 48000, 0, 0, nullptr, &chain), S_OK);
    // The chain holds its own references once the submix exists, so the test gives up its own
    // here.
    meter->Release();
    reverb->Release();
    m_sources.push_back(submix);
    XAUDIO2_SEND_DESCRIPTOR send{0, submix};
    const XAUDIO2_VOICE_SENDS sends{1, &send};
    WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 48000, 0);
    IXAudio2SourceVoice* voice = source(&mono.Format, nullptr, 0, &sends);
    // A constant negative signal: the peak is a magnitude, so it reads 0.75, and the root mean
    // square of a constant is that same magnitude.
    std::vector<float> data(kPass, -0.75f);
    XAUDIO2_BUFFER b = bufferOf(data.data(), kPass * 4);
    b.Flags = XAUDIO2_END_OF_STREAM;
    voice->SubmitSourceBuffer(&b);
    voice->Start();
    startAudioCapture();
    renderAudioPasses(1);
    float peaks[2] = {}, rms[2] = {};
    // The caller supplies the arrays and their length; the meter fills in one peak and one mean
    // for each of the two channels.
    XAUDIO2FX_VOLUMEMETER_LEVELS levels{peaks, rms, 2};
    ASSERT_EQ(submix->GetEffectParameters(0, &levels, sizeof levels), S_OK);
    EXPECT_FLOAT_EQ(peaks[0], 0.75f);
    EXPECT_FLOAT_EQ(rms[1], 0.75f);
    AudioVoiceSnapshot snapshot;
    ASSERT_TRUE(snapshotAudioVoice(submix, &snapshot));
    // The width after the last effect, not the two channels the submix was created with.
    EXPECT_EQ(snapshot.outputChannels, 6u);
    for (float sample : takeAudioCapture())
        ASSERT_EQ(sample, 0.0f); // the reverb stand-in is silent
}

TEST(AudioReverbConversionTest, LimitsEveryFieldToTheNativeRange) {
    // Nearly all values lie far outside what the native parameters take, some above and some
    // below, so both limits are exercised.
    const XAUDIO2FX_REVERB_I3DL2_PARAMETERS wild = {100.0f, -20000, 500, 0.0f, 0.0f, 5.0f, 99999, 9.0f, -20000,
                                                    -1.0f,  500.0f, -3.0f, 1.0e9f};
    XAUDIO2FX_REVERB_PARAMETERS native;
    ReverbConvertI3DL2ToNative(&wild, &native);
    // The source gives seconds and the native field takes milliseconds: 9.0 becomes 9000 and stops
    // at 300, while the negative delay stops at 0.
    EXPECT_EQ(native.ReflectionsDelay, 300u);
    EXPECT_EQ(native.ReverbDelay, 0u);
    EXPECT_EQ(native.EarlyDiffusion, 15u);
    EXPECT_EQ(native.HighEQGain, 8u);
    // Levels arrive in hundredths of a decibel: -20000 is -200 dB and stops at -100, and 99999 is
    // about 1000 dB and stops at 20.
    EXPECT_EQ(native.RoomFilterMain, -100.0f);
    EXPECT_EQ(native.RoomFilterHF, 0.0f);
    EXPECT_EQ(native.ReflectionsGain, 20.0f);
    EXPECT_EQ(native.ReverbGain, -100.0f);
    EXPECT_EQ(native.RoomFilterFreq, 20000.0f);
    EXPECT_EQ(native.DecayTime, 0.1f);
    EXPECT_EQ(native.Density, 0.0f);
}

TEST(AudioEngineSetupTest, InjectedFailuresLeaveNothingBehind) {
    resetAudioFaults();
    setAudioPacing(AudioPacing::manual);
    IXAudio2* engine = nullptr;
    // Runs before CoInitializeEx on purpose, so creation has to fail for that reason and not for
    // an injected one.
    EXPECT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                               reinterpret_cast<void**>(&engine)),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    setComClassFailure(&CLSID_XAudio2);
    EXPECT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                               reinterpret_cast<void**>(&engine)),
              REGDB_E_CLASSNOTREG);
    setComClassFailure(nullptr);
    ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, CLSCTX_INPROC_SERVER, IID_IXAudio2,
                               reinterpret_cast<void**>(&engine)),
              S_OK);
    setAudioEngineFailure(true);
    // The same object is initialised again below and succeeds, so a failed attempt must leave it
    // usable.
    EXPECT_TRUE(FAILED(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR)));
    setAudioEngineFailure(false);
    ASSERT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);

    IXAudio2MasteringVoice* master = nullptr;
    setenv("NERITH_AUDIO", "off", 1);
    EXPECT_TRUE(FAILED(engine->CreateMasteringVoice(&master, 0, 0, 0, 0, nullptr)));
    unsetenv("NERITH_AUDIO");
    // The second creation from here fails. The mastering voice is the first and succeeds, the
    // submix is the second and fails, and the source voice after it succeeds again.
    failAudioVoiceCreation(2);
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 0, 0, 0, 0, nullptr), S_OK);
    IXAudio2SubmixVoice* submix = nullptr;
    EXPECT_EQ(engine->CreateSubmixVoice(&submix, 2, 48000, 0, 0, nullptr, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(submix, nullptr);
    WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 48000, 0);
    IXAudio2SourceVoice* voice = nullptr;
    ASSERT_EQ(engine->CreateSourceVoice(&voice, &mono.Format, 0, 2.0f, nullptr, nullptr, nullptr), S_OK);
    // One valid frame, so the first refusal can come only from the injected failure.
    float sample = 0.0f;
    XAUDIO2_BUFFER b{};
    b.AudioBytes = 4;
    b.pAudioData = reinterpret_cast<const uint8_t*>(&sample);
    setAudioSubmissionFailure(true);
    EXPECT_TRUE(FAILED(voice->SubmitSourceBuffer(&b)));
    setAudioSubmissionFailure(false);
    // The buffer has the single frame 0, so a start at 1 is already past its end.
    b.PlayBegin = 1; // outside the buffer
    EXPECT_EQ(voice->SubmitSourceBuffer(&b), XAUDIO2_E_INVALID_CALL);
    // The master and the source voice; the submix that failed is not counted.
    EXPECT_EQ(liveAudioVoices(), 2);
    // Voices the client leaves behind go with the engine, and its thread is joined.
    engine->Release();
    EXPECT_EQ(liveAudioVoices(), 0);
    EXPECT_EQ(liveAudioEngines(), 0);
    EXPECT_EQ(liveComObjects(), 0);
    CoUninitialize();
    setAudioPacing(AudioPacing::clock);
}

TEST(AudioOutputFileTest, WritesTheMixAsAFloatWaveFile) {
    nerith_test::TempFolder folder;
    const std::string path = folder.file("mix.wav");
    setenv("NERITH_AUDIO", ("wav:" + path).c_str(), 1);
    setenv("NERITH_AUDIO_CHANNELS", "6", 1);
    resetAudioFaults();
    setAudioPacing(AudioPacing::manual);
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IXAudio2* engine = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, 1, IID_IXAudio2, reinterpret_cast<void**>(&engine)), S_OK);
    ASSERT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);
    XAUDIO2_DEVICE_DETAILS details;
    // The channel count from the environment already shows in the device details, before a
    // mastering voice exists.
    ASSERT_EQ(engine->GetDeviceDetails(0, &details), S_OK);
    EXPECT_EQ(details.OutputFormat.Format.nChannels, 6u);
    // Six speaker bits: front left and right, centre and low frequency (0xF), side left and right
    // (0x600).
    EXPECT_EQ(details.OutputFormat.dwChannelMask, 0x60Fu);
    IXAudio2MasteringVoice* master = nullptr;
    // Zero for channels and rate takes the device's own, so the file gets six channels.
    ASSERT_EQ(engine->CreateMasteringVoice(&master, 0, 0, 0, 0, nullptr), S_OK);
    renderAudioPasses(3);
    // The voice and the engine go before the file is opened below, so nothing is still writing to
    // it.
    master->DestroyVoice();
    engine->Release();
    CoUninitialize();
    unsetenv("NERITH_AUDIO");
    unsetenv("NERITH_AUDIO_CHANNELS");
    setAudioPacing(AudioPacing::clock);

    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // An upper bound for the read; the vector is then cut to what the file really held.
    std::vector<uint8_t> bytes(100000);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    // Three passes of kPass frames, six channels, four bytes to a float.
    const size_t dataBytes = 3u * kPass * 6 * 4;
    // The RIFF header of 8, the WAVE tag of 4, a format chunk of 8 + 40 and the data header of 8
    // make 68 bytes before the samples. So the format lies at 20 and the data size at 64, after
    // the chunk's four-letter name.
    ASSERT_EQ(bytes.size(), 8 + 4 + 8 + 40 + 8 + dataBytes);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    WAVEFORMATEXTENSIBLE format;
    std::memcpy(&format, bytes.data() + 20, sizeof format);
    EXPECT_EQ(format.Format.wFormatTag, WAVE_FORMAT_EXTENSIBLE);
    EXPECT_EQ(format.SubFormat, KSDATAFORMAT_SUBTYPE_IEEE_FLOAT);
    uint32_t dataSize = 0;
    std::memcpy(&dataSize, bytes.data() + 64, 4);
    EXPECT_EQ(dataSize, dataBytes);
}

// A named pipe that nothing reads is refused at once with a line: the output device is still
// made and mixes, without keeping the mix.
TEST(AudioOutputFileTest, ANamedPipeThatNothingReadsIsRefusedAtOnce) {
    nerith_test::TempFolder folder;
    const std::string path = folder.file("mix.fifo");
    // Opening a pipe for writing normally blocks until somebody opens it for reading, and here
    // nobody does, so a plain open would hang the test.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    setenv("NERITH_AUDIO", ("wav:" + path).c_str(), 1);
    resetAudioFaults();
    resetAudioRunSummary();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IXAudio2* engine = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, 1, IID_IXAudio2, reinterpret_cast<void**>(&engine)), S_OK);
    ASSERT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);
    IXAudio2MasteringVoice* master = nullptr;
    // The capture starts right before the voice is made, since that is when the output file is
    // opened.
    testing::internal::CaptureStderr();
    // An EXPECT, so that a failure still reaches the end of the capture and the cleanup; the null
    // check below is there for that case.
    EXPECT_EQ(engine->CreateMasteringVoice(&master, 0, 0, 0, 0, nullptr), S_OK);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "nerith: audio: cannot create " + path + ": a named pipe that nothing reads; the mix is not kept whole\n");
    EXPECT_TRUE(audioRunSummary().outputFailed);
    if (master != nullptr)
        master->DestroyVoice();
    engine->Release();
    CoUninitialize();
    unsetenv("NERITH_AUDIO");
}

// A WAV file that cannot take the mix (a full disk, a missing folder): one line names the file
// and the system's reason, the summary records the failure, and the mixing goes on.
TEST(AudioOutputFileTest, AFileThatCannotTakeTheMixIsNamedOnceWithItsReason) {
    nerith_test::TempFolder folder;
    struct Case {
        std::string path;
        const char* reason;
    };
    // Two different moments of failure: /dev/full opens but refuses the data with a full-disk
    // error, while a file in a folder that does not exist cannot even be created.
    const Case cases[] = {
        {"/dev/full", "/dev/full: No space left on device"},
        {folder.file("missing/mix.wav"), "cannot create "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        setenv("NERITH_AUDIO", ("wav:" + c.path).c_str(), 1);
        resetAudioFaults();
        // The summary is shared by the whole process, so each case must start without the failure
        // and the passes of the one before.
        resetAudioRunSummary();
        setAudioPacing(AudioPacing::manual);
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IXAudio2* engine = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_XAudio2, nullptr, 1, IID_IXAudio2, reinterpret_cast<void**>(&engine)), S_OK);
        ASSERT_EQ(engine->Initialize(0, XAUDIO2_DEFAULT_PROCESSOR), S_OK);
        // The capture covers creation, all passes and the shutdown, so a second line from any of
        // these stages would be counted.
        testing::internal::CaptureStderr();
        IXAudio2MasteringVoice* master = nullptr;
        ASSERT_EQ(engine->CreateMasteringVoice(&master, 0, 0, 0, 0, nullptr), S_OK);
        // Twenty passes give a failing write many chances to be reported again, and each pass has
        // to complete all the same.
        EXPECT_EQ(renderAudioPasses(20), 20u) << "the mix goes on without its file";
        master->DestroyVoice();
        engine->Release();
        const std::string said = testing::internal::GetCapturedStderr();
        CoUninitialize();
        unsetenv("NERITH_AUDIO");
        setAudioPacing(AudioPacing::clock);

        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // A search that may match at position 0 only, so the line has to begin with this prefix.
        EXPECT_EQ(said.rfind("nerith: audio: ", 0), 0u) << said;
        EXPECT_NE(said.find(c.path), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_NE(said.find("; the mix is not kept whole\n"), std::string::npos) << said;
        const AudioRunSummary summary = audioRunSummary();
        EXPECT_TRUE(summary.outputFailed);
        EXPECT_NE(std::string(summary.outputProblem).find(c.path), std::string::npos) << summary.outputProblem;
        EXPECT_EQ(summary.passes, 20u);
    }
    // Leaves no recorded failure behind for tests that run later in the same process.
    resetAudioRunSummary();
}

} // namespace
