// The effect objects processing buffers directly, as the engine calls them each pass.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "vxsl/effects/CVxslFXBiquadFilter.h"
#include "vxsl/effects/CVxslFXLevelDetector.h"
#include "vxsl/effects/CVxslFXLevelMeter.h"
#include "vxsl/effects/CVxslFXParamEQ.h"
#include "vxsl/effects/CVxslFXSimpleLimiter.h"

namespace {

using namespace platform;

// Drives the effect objects the way the engine does each pass, without an engine. Apart from the
// lifetime test, each test builds an effect, locks it to a 48 kHz float format through lock(),
// hands it parameters where it takes them, and then sends interleaved samples through run(), which
// processes them in place. Results come back in the samples, through GetParameters, or in an
// atomic float given to the constructor. The last test processes nothing and follows the reference
// count of an object built in caller memory.
constexpr uint32_t kFrames = 480;
// An interface id the effects do not implement, used to make QueryInterface refuse.
constexpr IID kOtherInterface = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};

// Input and output share one description because the effects refuse a lock whose shapes differ.
// The ASSERT returns from this helper only, so after a failed lock the calling test is marked
// failed but keeps running.
void lock(IXAPO* effect, uint32_t channels) {
    const WAVEFORMATEXTENSIBLE format = makeFloatFormat(channels, 48000, 0);
    const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS params{&format.Format, kFrames};
    ASSERT_EQ(effect->LockForProcess(1, &params, 1, &params), S_OK);
}

// One in-place pass over the samples (valid unless silent).
void run(IXAPO* effect, std::vector<float>& samples, uint32_t channels, bool enabled = true, bool silent = false) {
    // The frame count is samples over channels, for instance 960 stereo samples make 480 frames,
    // the number lock() announced. A longer vector would exceed the locked maximum.
    XAPO_PROCESS_BUFFER_PARAMETERS buffer{samples.data(), silent ? XAPO_BUFFER_SILENT : XAPO_BUFFER_VALID,
                                          uint32_t(samples.size() / channels)};
    // Copying the descriptor copies its sample pointer too, so input and output name the same
    // memory.
    XAPO_PROCESS_BUFFER_PARAMETERS out = buffer;
    effect->Process(1, &buffer, 1, &out, enabled);
}

std::vector<float> tone(uint32_t channels, float peak) {
    std::vector<float> samples(size_t(kFrames) * channels);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = peak * std::sin(0.05f * float(i));
    // The sine rarely lands exactly on its peak, so one sample is set to it. Index 7 is frame 3,
    // channel 1 in stereo, which is why the meter test reads peak[1].
    samples[7] = peak;
    return samples;
}

TEST(LimiterEffectTest, BringsAFullScalePeakToTheThresholdInOnePass) {
    std::atomic<float> gain{0.0f};
    CVxslFXSimpleLimiter limiter(&gain, VXSL_CPU_SSE2);
    lock(&limiter, 2);
    const S_LIMITER_FX_PARAMS hard{0.0f, -6.0f, 0.02f, 0.01f, 1.0f};
    limiter.SetParameters(&hard, sizeof hard);
    std::vector<float> samples = tone(2, 1.0f);
    const std::vector<float> before = samples;
    run(&limiter, samples, 2);
    // The threshold of -6 dB is a factor of 10^(-6/20) = 10^-0.3, about 0.501. A peak of 1.0
    // therefore needs exactly this gain, and sample 7 ends at the same value.
    const float expected = std::pow(10.0f, -0.3f);
    EXPECT_NEAR(gain.load(), expected, 1e-5);
    EXPECT_NEAR(gain.load(), 0.501f, 1e-3);
    EXPECT_FLOAT_EQ(samples[7], expected);

    // Ratio share 1: only the output gain.
    const S_LIMITER_FX_PARAMS off{1.0f, -6.0f, 0.0f, 0.0f, 0.5f};
    limiter.SetParameters(&off, sizeof off);
    samples = before;
    run(&limiter, samples, 2);
    EXPECT_FLOAT_EQ(gain.load(), 0.5f);
    EXPECT_FLOAT_EQ(samples[7], 0.5f);

    // Disabled: untouched, gain 1.
    samples = before;
    // The parameters still ask for an output gain of 0.5, so unchanged samples show that a
    // disabled pass ignores them.
    run(&limiter, samples, 2, false);
    EXPECT_EQ(samples, before);
    EXPECT_EQ(gain.load(), 1.0f);
}

TEST(LevelMeterEffectTest, PeaksHoldUntilReadAndRmsAveragesThirtyPasses) {
    CVxslFXLevelMeter meter(VXSL_CPU_SSE2);
    lock(&meter, 2);
    S_LEVEL_METER_PARAMS readout{};
    std::vector<float> loud = tone(2, 0.8f), quiet = tone(2, 0.2f), medium = tone(2, 0.3f);
    run(&meter, loud, 2);
    run(&meter, quiet, 2);
    meter.GetParameters(&readout, sizeof readout);
    EXPECT_FLOAT_EQ(readout.peak[1], 0.8f);
    EXPECT_EQ(readout.channels, 2u);
    run(&meter, medium, 2);
    meter.GetParameters(&readout, sizeof readout);
    EXPECT_FLOAT_EQ(readout.peak[1], 0.3f) << "only the peaks since the last read";

    std::vector<float> constant(size_t(kFrames) * 2, 0.5f);
    // Thirty passes push the three earlier tones out of the average, leaving the RMS of the
    // constant alone.
    for (int pass = 0; pass < 30; ++pass)
        run(&meter, constant, 2);
    meter.GetParameters(&readout, sizeof readout);
    EXPECT_NEAR(readout.rms[0], 0.5f, 1e-5);
    std::vector<float> silence(size_t(kFrames) * 2, 0.0f);
    run(&meter, silence, 2, true, true);
    meter.GetParameters(&readout, sizeof readout);
    EXPECT_EQ(readout.peak[0], 0.0f);
    // One silent pass replaces one of the thirty, so the mean square is 29/30 of 0.25 and the RMS
    // is about 0.4916.
    EXPECT_NEAR(readout.rms[0], 0.5f * std::sqrt(29.0f / 30.0f), 1e-5);
}

TEST(LevelDetectorEffectTest, HoldsFourPassesAfterTheLevelFalls) {
    std::atomic<float> output{1.0f};
    CVxslFXLevelDetector detector(&output, VXSL_CPU_SSE2);
    lock(&detector, 1);
    const S_LEVEL_DETECTOR_PARAMS params{0.5f, 0.05f};
    detector.SetParameters(&params, sizeof params);
    std::vector<float> loud = tone(1, 0.9f), quiet = tone(1, 0.1f);
    run(&detector, loud, 1);
    EXPECT_FLOAT_EQ(output.load(), 0.9f);
    // The sign of the output carries the state and its magnitude the current peak. After one loud
    // pass, four quiet ones still give +0.1 and the fifth gives -0.1.
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<float> q = quiet;
        run(&detector, q, 1);
        EXPECT_FLOAT_EQ(output.load(), 0.1f) << pass;
    }
    run(&detector, quiet, 1);
    EXPECT_FLOAT_EQ(output.load(), -0.1f);
    run(&detector, quiet, 1, false);
    // A disabled pass stores negative zero. It compares equal to 0.0f, so only the sign bit tells
    // the two apart.
    EXPECT_TRUE(std::signbit(output.load()));
    EXPECT_EQ(output.load(), 0.0f);
}

TEST(EqualizerEffectTest, SkipsBandsThatAreNotValid) {
    CVxslFXParamEQ eq(VXSL_CPU_SSE2);
    lock(&eq, 2);
    S_PARAM_EQ_FX_PARAMS params{};
    eq.SetParameters(&params, sizeof params);
    std::vector<float> samples = tone(2, 0.7f);
    const std::vector<float> before = samples;
    run(&eq, samples, 2);
    EXPECT_EQ(samples, before) << "four invalid bands change nothing";

    // One valid band among invalid ones filters exactly like that band alone.
    ASSERT_TRUE(designBiquad(&params.bands[2], S_FILTER_DESC{1, 500.0f, 0.7f, 1.0f}));
    eq.SetParameters(&params, sizeof params);
    run(&eq, samples, 2);
    S_BIQUAD_STATE alone;
    alone.coeffs = params.bands[2];
    // The first pass changed nothing, so the second started from these same samples. Exact
    // equality also needs band 2 to start with the history of a fresh state, although a pass had
    // already run.
    std::vector<float> expected = before;
    processBiquad(&alone, 2, expected.data(), kFrames);
    EXPECT_EQ(samples, expected);
}

TEST(BiquadFilterEffectTest, ThreeChannelsUseTheGenericKernelAndSixteenPassUntouched) {
    S_BIQUAD_COEFFS coeffs;
    ASSERT_TRUE(designBiquad(&coeffs, S_FILTER_DESC{2, 3000.0f, 1.0f, 1.0f}));

    CVxslFXBiquadFilter three(VXSL_CPU_SSE2);
    lock(&three, 3);
    // No special kernel exists for three channels even with the SSE2 flag given, so the result
    // must match processBiquad exactly.
    EXPECT_EQ(three.kernel(), nullptr);
    three.SetParameters(&coeffs, sizeof coeffs);
    std::vector<float> samples = tone(3, 0.5f);
    std::vector<float> expected = samples;
    run(&three, samples, 3);
    S_BIQUAD_STATE state;
    state.coeffs = coeffs;
    processBiquad(&state, 3, expected.data(), kFrames);
    EXPECT_EQ(samples, expected);

    CVxslFXBiquadFilter sixteen(VXSL_CPU_SSE2);
    lock(&sixteen, 16);
    sixteen.SetParameters(&coeffs, sizeof coeffs);
    samples = tone(16, 0.5f);
    const std::vector<float> before = samples;
    run(&sixteen, samples, 16);
    EXPECT_EQ(samples, before);
}

TEST(EffectLifetimeTest, TheLastReleaseDestroysInPlaceAndLeavesTheMemory) {
    alignas(CVxslFXLevelMeter) unsigned char memory[sizeof(CVxslFXLevelMeter)];
    auto* meter = new (memory) CVxslFXLevelMeter(0);
    IXAPOParameters* parameters = nullptr;
    ASSERT_EQ(meter->QueryInterface(IID_IXAPOParameters, reinterpret_cast<void**>(&parameters)), S_OK);
    IUnknown* unknown = nullptr;
    // A refused query must not add a reference. The count is 2 after the successful query above,
    // so the next Release has to return 1.
    EXPECT_EQ(meter->QueryInterface(kOtherInterface, reinterpret_cast<void**>(&unknown)), E_NOINTERFACE);
    EXPECT_EQ(parameters->Release(), 1u);
    EXPECT_EQ(meter->Release(), 0u); // destroyed; the block is still ours to reuse
    // Building a second object in the same block works only because the last Release ran the
    // destructor without freeing the memory.
    auto* again = new (memory) CVxslFXLevelMeter(0);
    EXPECT_EQ(again->Release(), 0u);
}

} // namespace
