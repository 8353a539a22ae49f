// Voice outputs over the device core: stream channel and track shapes, standard layouts and
// speaker maps, pan laws checked by rendering a DC source into the main mix, effect sends, remap
// matrices, and the re-use rules of a sound-effect slot's voice.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "../SeTestSupport.h"
#include "platform/audio/AudioAdpcm.h"
#include "vxsl/voices/CVxslSeVoiceOutput.h"
#include "vxsl/voices/CVxslStreamVoiceOutput.h"
#include "vxsl/voices/VoicePanLaws.h"

namespace {

using namespace setest;
using namespace platform;

WAVEFORMATEXTENSIBLE pcmFormat(uint32_t channels, uint32_t rate, uint32_t mask = 0) {
    WAVEFORMATEXTENSIBLE f{};
    f.Format.wFormatTag = mask != 0 ? WAVE_FORMAT_EXTENSIBLE : WAVE_FORMAT_PCM;
    f.Format.nChannels = uint16_t(channels);
    f.Format.nSamplesPerSec = rate;
    f.Format.wBitsPerSample = 16;
    f.Format.nBlockAlign = uint16_t(channels * 2);
    f.Format.nAvgBytesPerSec = rate * channels * 2;
    if (mask != 0) {
        f.Format.cbSize = 22;
        f.wValidBitsPerSample = 16;
        f.dwChannelMask = mask;
        f.SubFormat = KSDATAFORMAT_SUBTYPE_PCM;
    }
    return f;
}

std::vector<float> mainRow(IXAudio2Voice* voice, IXAudio2Voice* main) {
    AudioVoiceSnapshot s;
    EXPECT_TRUE(snapshotAudioVoice(voice, &s));
    for (const AudioVoiceSnapshot::Send& send : s.sends)
        if (send.destination == main)
            return send.matrix;
    return {};
}

class VoiceOutputTest : public SeFixture {
protected:
    // A DC source of 0.5 on the voice; one pass rendered; the first frame of the main mix.
    std::vector<float> renderDc(IXAudio2SourceVoice* voice, uint32_t channels = 1) {
        m_dc.assign(size_t(4800) * channels, 16384);
        XAUDIO2_BUFFER b{};
        b.AudioBytes = uint32_t(m_dc.size() * 2);
        b.pAudioData = reinterpret_cast<const uint8_t*>(m_dc.data());
        b.LoopCount = XAUDIO2_LOOP_INFINITE;
        voice->Stop();
        voice->FlushSourceBuffers();
        EXPECT_EQ(voice->SubmitSourceBuffer(&b), S_OK);
        voice->Start();
        tapMain();
        renderAudioPasses(1);
        const std::vector<float> mix = takeMain();
        voice->Stop();
        voice->FlushSourceBuffers();
        return std::vector<float>(mix.begin(), mix.begin() + 8);
    }
    std::vector<int16_t> m_dc;
};

TEST_F(VoiceOutputTest, StreamChannelAndTrackShapes) {
    struct Case {
        uint32_t channels, tracks;
        bool standard;
        HRESULT result;
    } cases[] = {
        {4, 2, false, S_OK},    {6, 3, false, S_OK},   {8, 2, false, S_OK},  {6, 2, false, E_FAIL},
        {10, 1, false, E_FAIL}, {9, 1, false, E_FAIL}, {12, 6, false, S_OK}, {4, 2, true, E_FAIL},
        {2, 0, false, E_FAIL},  {3, 2, false, E_FAIL},
    };
    for (const Case& c : cases) {
        CVxslStreamVoiceOutput out;
        const WAVEFORMATEXTENSIBLE f = pcmFormat(c.channels, 48000);
        EXPECT_EQ(
            out.createVoice(core, &f.Format, 0, c.standard, c.tracks, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0),
            c.result)
            << c.channels << " channels, " << c.tracks << " tracks";
        EXPECT_EQ(out.hasVoice(), c.result == S_OK);
    }
}

TEST_F(VoiceOutputTest, StandardLayoutMasks) {
    const std::pair<uint32_t, uint32_t> masks[] = {{3, 0x7}, {5, 0x607}, {6, 0x60F}, {7, 0x70F}, {8, 0x63F}};
    for (auto [channels, mask] : masks) {
        CVxslStreamVoiceOutput out;
        const WAVEFORMATEXTENSIBLE f = pcmFormat(channels, 48000);
        ASSERT_EQ(out.createVoice(core, &f.Format, 0, true, 1, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0), S_OK);
        EXPECT_TRUE(out.standardLayout());
        EXPECT_EQ(out.channelMask(), mask) << channels;
    }
    CVxslStreamVoiceOutput quad;
    const WAVEFORMATEXTENSIBLE f = pcmFormat(4, 48000);
    ASSERT_EQ(quad.createVoice(core, &f.Format, 0, true, 1, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0), S_OK);
    EXPECT_FALSE(quad.standardLayout());
}

TEST_F(VoiceOutputTest, SpeakerMaps) {
    // Quad with the back pair: the back pair lands on the surround pair (main 4, 5).
    CVxslStreamVoiceOutput quad;
    const WAVEFORMATEXTENSIBLE q = pcmFormat(4, 48000, 0x33);
    ASSERT_EQ(quad.createVoice(core, &q.Format, 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0), S_OK);
    const std::vector<float> quadRow = mainRow(quad.voice(), core->mainSubmix);
    ASSERT_EQ(quadRow.size(), 32u);
    auto at = [](const std::vector<float>& m, uint32_t channels, uint32_t out, uint32_t in) {
        return m[out * channels + in];
    };
    EXPECT_EQ(at(quadRow, 4, 0, 0), 1.0f);
    EXPECT_EQ(at(quadRow, 4, 1, 1), 1.0f);
    EXPECT_EQ(at(quadRow, 4, 4, 2), 1.0f);
    EXPECT_EQ(at(quadRow, 4, 5, 3), 1.0f);
    EXPECT_EQ(at(quadRow, 4, 6, 2), 0.0f);

    // 7.1 with back and side pairs: every main channel gets exactly one source channel.
    CVxslStreamVoiceOutput full;
    const WAVEFORMATEXTENSIBLE s = pcmFormat(8, 48000, 0x63F);
    ASSERT_EQ(full.createVoice(core, &s.Format, 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0), S_OK);
    const std::vector<float> fullRow = mainRow(full.voice(), core->mainSubmix);
    ASSERT_EQ(fullRow.size(), 64u);
    const uint32_t expectedOut[8] = {0, 1, 2, 3, 6, 7, 4, 5}; // FL FR FC LFE BL BR SL SR
    for (uint32_t in = 0; in < 8; ++in)
        for (uint32_t out = 0; out < 8; ++out)
            EXPECT_EQ(at(fullRow, 8, out, in), out == expectedOut[in] ? 1.0f : 0.0f) << out << " " << in;

    // 6.1 with the back pair and a back centre but no side pair: the channels follow the mask's
    // bit order (back left, back right, then back centre) even though the back pair moves to the
    // surround pair.
    CVxslStreamVoiceOutput backCentre;
    const WAVEFORMATEXTENSIBLE b = pcmFormat(7, 48000, 0x13F);
    ASSERT_EQ(backCentre.createVoice(core, &b.Format, 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0), S_OK);
    const std::vector<float> backRow = mainRow(backCentre.voice(), core->mainSubmix);
    ASSERT_EQ(backRow.size(), 56u);
    const float c = 0.70710677f;
    const float expectedBack[8][7] = {
        {1, 0, 0, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0, 0}, {0, 0, 0, 1, 0, 0, 0},
        {0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 0, 0, c}, {0, 0, 0, 0, 0, 0, c},
    };
    for (uint32_t out = 0; out < 8; ++out)
        for (uint32_t in = 0; in < 7; ++in)
            EXPECT_FLOAT_EQ(at(backRow, 7, out, in), expectedBack[out][in]) << out << " " << in;

    // Two stereo tracks: both on the front pair.
    CVxslStreamVoiceOutput tracks;
    const WAVEFORMATEXTENSIBLE t = pcmFormat(4, 48000);
    ASSERT_EQ(tracks.createVoice(core, &t.Format, 0, false, 2, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0), S_OK);
    const std::vector<float> trackRow = mainRow(tracks.voice(), core->mainSubmix);
    EXPECT_EQ(at(trackRow, 4, 0, 2), 1.0f);
    EXPECT_EQ(at(trackRow, 4, 1, 3), 1.0f);
    EXPECT_EQ(tracks.setPan(0.5f, 0), 1); // pans are for mono voices only
}

TEST_F(VoiceOutputTest, StreamMeterAndFilters) {
    CVxslStreamVoiceOutput out;
    const WAVEFORMATEXTENSIBLE f = pcmFormat(1, 48000);
    ASSERT_EQ(out.createVoice(core, &f.Format, 0, false, 1, 1.0f, 2, 0, 2.0f, nullptr, 1, true, 0), S_OK);
    AudioVoiceSnapshot s;
    ASSERT_TRUE(snapshotAudioVoice(out.voice(), &s));
    ASSERT_EQ(s.effects.size(), 3u); // meter, low-pass, high-pass
    float level = -1.0f;
    renderDc(out.voice());
    EXPECT_EQ(out.readLevel(&level), 1);
    EXPECT_NEAR(level, 0.5f, 1e-3f);
    EXPECT_EQ(out.setLowPass(1000, 0), S_OK);
    EXPECT_EQ(out.setHighPass(0, 0), S_OK);
    ASSERT_TRUE(snapshotAudioVoice(out.voice(), &s));
    S_BIQUAD_COEFFS low, open;
    std::memcpy(&low, s.effects[1].parameters.data(), sizeof low);
    std::memcpy(&open, s.effects[2].parameters.data(), sizeof open);
    EXPECT_EQ(low.valid, 1u);
    EXPECT_EQ(open.valid, 0u);
    EXPECT_EQ(open.b0, 1.0f);
    EXPECT_EQ(out.setFilter(2, low, 0), 1);

    CVxslStreamVoiceOutput plain; // no meter: a level of 0
    ASSERT_EQ(plain.createVoice(core, &f.Format, 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0), S_OK);
    EXPECT_EQ(plain.readLevel(&level), S_OK);
    EXPECT_EQ(level, 0.0f);
}

TEST_F(VoiceOutputTest, RemapMatrix) {
    CVxslStreamVoiceOutput out;
    const WAVEFORMATEXTENSIBLE f = pcmFormat(2, 48000);
    ASSERT_EQ(out.createVoice(core, &f.Format, 0, false, 1, 1.0f, 0, 0, 2.0f, nullptr, 1, false, 0), S_OK);
    EXPECT_EQ(out.setRemapMatrix(nullptr, 0), 1); // already the identity
    float swap[64] = {};
    for (int i = 0; i < 8; ++i)
        swap[i * 8 + i] = 1.0f;
    swap[0] = swap[9] = 0.0f;
    swap[1] = swap[8] = 1.0f; // left and right exchanged
    EXPECT_EQ(out.setRemapMatrix(swap, 0), S_OK);
    const std::vector<float> swapped = mainRow(out.voice(), core->mainSubmix);
    EXPECT_EQ(swapped[0 * 2 + 1], 1.0f);
    EXPECT_EQ(swapped[1 * 2 + 0], 1.0f);
    // The same matrix again touches nothing: a matrix set behind its back stays.
    float marker[16] = {};
    marker[0] = 0.25f;
    ASSERT_EQ(out.voice()->SetOutputMatrix(core->mainSubmix, 2, 8, marker), S_OK);
    EXPECT_EQ(out.setRemapMatrix(swap, 0), 1);
    EXPECT_EQ(mainRow(out.voice(), core->mainSubmix)[0], 0.25f);
}

// The rows of the pan laws, rendered: a DC of 0.5 lands on each main channel at 0.5 x its gain.
TEST_F(VoiceOutputTest, PanLawsRenderAsSpecified) {
    CVxslSeVoiceOutput out;
    const WAVEFORMATEXTENSIBLE f = pcmFormat(1, 48000);
    ASSERT_EQ(out.assign(core, &f.Format, 0, 0.25f, 1, XAUDIO2_VOICE_USEFILTER, 4.0f, nullptr, 0), S_OK);
    struct Case {
        const char* what;
        std::function<void()> apply;
        std::vector<float> gains; // FL FR FC LFE SL SR RL RR
    };
    const float c = 0.70710677f;
    const Case cases[] = {
        {"centre after assign", [] {}, {c, c, 0, 0, 0, 0, 0, 0}},
        {"pan hard left", [&] { out.setPan(-1.0f, 0); }, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"pan hard right", [&] { out.setPan(1.0f, 0); }, {0, 1, 0, 0, 0, 0, 0, 0}},
        {"front, spread 0",
         [&] { out.setPositionalPanSpread(0.0f, -1.0f, 0.0f, 0); },
         {c, c, 0, 0.25f, 0, 0, 0, 0}},
        {"front, spread 1",
         [&] { out.setPositionalPanSpread(0.0f, -1.0f, 1.0f, 0); },
         {0, 0, 1, 0.25f, 0, 0, 0, 0}},
        {"right, spread 1",
         [&] { out.setPositionalPanSpread(1.0f, -1.0f, 1.0f, 0); },
         {0, 1, 0, 0.25f, 0, 0, 0, 0}},
        {"back", [&] { out.setPositionalPanSpread(0.0f, 1.0f, 0.0f, 0); }, {0, 0, 0, 0.25f, c, c, 0, 0}},
        {"centre flag, left",
         [&] { out.setPositionalPan(-1.0f, -1.0f, true, 0); },
         {1, 0, 0, 0.25f, 0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        k.apply();
        const std::vector<float> frame = renderDc(out.voice());
        for (uint32_t ch = 0; ch < 8; ++ch)
            EXPECT_NEAR(frame[ch], 0.5f * k.gains[ch], 1e-5f) << k.what << " channel " << ch;
    }
    // Half spread lies between: some centre, more right than left for a source to the right.
    out.setPositionalPanSpread(0.5f, -1.0f, 0.5f, 0);
    const std::vector<float> half = renderDc(out.voice());
    EXPECT_GT(half[2], 0.0f);
    EXPECT_GT(half[1], half[0]);
    const VoicePanRow row = voicePositionalPanSpread(0.5f, -1.0f, 0.5f, 0.25f);
    for (uint32_t ch = 0; ch < 8; ++ch)
        EXPECT_NEAR(half[ch], 0.5f * row.main[ch], 1e-5f);

    // The effect send follows the pan: {send x left, send x right}.
    out.setPan(-1.0f, 0);
    out.setSendLevel(0.5f, 0);
    AudioVoiceSnapshot s;
    ASSERT_TRUE(snapshotAudioVoice(out.voice(), &s));
    ASSERT_GE(s.sends.size(), 2u);
    EXPECT_NEAR(s.sends[1].matrix[0], 0.5f, 1e-6f);
    EXPECT_NEAR(s.sends[1].matrix[1], 0.0f, 1e-6f);
}

TEST_F(VoiceOutputTest, MonoPlacementBySpeakerMask) {
    CVxslSeVoiceOutput out;
    const WAVEFORMATEXTENSIBLE f = pcmFormat(1, 48000);
    const std::pair<uint32_t, uint32_t> placements[] = {
        {SPEAKER_FRONT_CENTER, 2}, {SPEAKER_BACK_LEFT, 6}, {SPEAKER_SIDE_RIGHT, 5}, {SPEAKER_FRONT_RIGHT, 1}};
    for (auto [mask, channel] : placements) {
        ASSERT_EQ(out.assign(core, &f.Format, mask, 1.0f, 1, 0, 4.0f, nullptr, 0), S_OK);
        const std::vector<float> frame = renderDc(out.voice());
        for (uint32_t ch = 0; ch < 8; ++ch)
            EXPECT_NEAR(frame[ch], ch == channel ? 0.5f : 0.0f, 1e-6f) << mask << " " << ch;
        EXPECT_EQ(out.setPan(0.5f, 0), 1); // a placed voice does not pan
        out.finishSound();
    }
    ASSERT_EQ(out.assign(core, &f.Format, SPEAKER_LOW_FREQUENCY, 0.3f, 1, 0, 4.0f, nullptr, 0), S_OK);
    EXPECT_NEAR(renderDc(out.voice())[3], 0.15f, 1e-6f);
}

TEST_F(VoiceOutputTest, SlotVoiceIsReusedOnlyForTheSameShape) {
    CVxslSeVoiceOutput out;
    const WAVEFORMATEXTENSIBLE mono48 = pcmFormat(1, 48000), mono22 = pcmFormat(1, 22050);
    ASSERT_EQ(out.assign(core, &mono48.Format, 0, 1.0f, 1, 0, 4.0f, nullptr, 0), S_OK);
    IXAudio2SourceVoice* slot = out.voice();
    EXPECT_TRUE(out.usesSlotVoice());
    out.finishSound();
    ASSERT_EQ(out.assign(core, &mono22.Format, 0, 1.0f, 1, 0, 4.0f, nullptr, 0), S_OK);
    EXPECT_EQ(out.voice(), slot);
    AudioVoiceSnapshot s;
    ASSERT_TRUE(snapshotAudioVoice(slot, &s));
    EXPECT_EQ(s.inputSampleRate, 22050u);
    out.finishSound();

    // Same tag, other block shape: a voice of its own; the slot voice stays for later.
    const ADPCMWAVEFORMAT small = makeAdpcmFormat(1, 48000, 256, adpcmSamplesPerBlock(1, 256));
    const ADPCMWAVEFORMAT large = makeAdpcmFormat(1, 48000, 512, adpcmSamplesPerBlock(1, 512));
    CVxslSeVoiceOutput adpcm;
    ASSERT_EQ(adpcm.assign(core, &small.wfx, 0, 1.0f, 1, 0, 4.0f, nullptr, 0), S_OK);
    IXAudio2SourceVoice* adpcmSlot = adpcm.voice();
    adpcm.finishSound();
    ASSERT_EQ(adpcm.assign(core, &large.wfx, 0, 1.0f, 1, 0, 4.0f, nullptr, 0), S_OK);
    EXPECT_NE(adpcm.voice(), adpcmSlot);
    EXPECT_FALSE(adpcm.usesSlotVoice());
    adpcm.finishSound();
    EXPECT_TRUE(snapshotAudioVoice(adpcmSlot, &s));

    // A quad sound gets its own voice, placed by the engine's mapping of its mask: the back
    // pair of a quad plays on the surround pair.
    const WAVEFORMATEXTENSIBLE quad = pcmFormat(4, 48000, 0x33);
    ASSERT_EQ(out.assign(core, &quad.Format, 0x33, 1.0f, 1, 0, 4.0f, nullptr, 0), S_OK);
    EXPECT_NE(out.voice(), slot);
    const std::vector<float> frame = renderDc(out.voice(), 4);
    const float want[8] = {0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0};
    for (uint32_t ch = 0; ch < 8; ++ch)
        EXPECT_NEAR(frame[ch], want[ch], 1e-6f) << ch;
    EXPECT_EQ(out.setPan(0.0f, 0), 1);
}

} // namespace
