// Biquad designs against a double-precision reference, their limits, and the kernels against
// each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "vxsl/effects/Biquad.h"

namespace {

// Raw transfer function coefficients, not yet divided by a0, with a1 and a2 in the usual sign.
// S_BIQUAD_COEFFS has no a0 and holds the feedback terms negated, so a comparison must divide and
// flip signs first.
struct Reference {
    double b0, b1, b2, a0, a1, a2;
};

// The designs written out in double precision from their textbook forms.
Reference reference(uint32_t type, double f, double q, double gain) {
    const double w = 2.0 * M_PI * f / 48000.0, s = std::sin(w), k = std::cos(w), alpha = s / (2.0 * q);
    // The root of the gain is used because the peaking and shelf forms apply it twice, once in the
    // numerator and once in the denominator. At the peak of type 8 the ratio is (alpha * a) /
    // (alpha / a) = a * a = gain.
    const double a = std::sqrt(gain);
    // Types 6 and 7 use this fixed Q and ignore the caller's, while types 14 and 15 pass alpha to
    // the same lambdas.
    const double shelfAlpha = s / (2.0 * 0.70710677);
    // At 0 Hz the numerator sums to 4 * a * a * (1 - k) and the denominator to 4 * (1 - k), which
    // leaves the full gain. At Nyquist the ratio is 1.
    auto lowShelf = [&](double al) {
        const double r = 2.0 * std::sqrt(a) * al;
        return Reference{a * ((a + 1) - (a - 1) * k + r), 2 * a * ((a - 1) - (a + 1) * k), a * ((a + 1) - (a - 1) * k - r),
                         (a + 1) + (a - 1) * k + r,        -2 * ((a - 1) + (a + 1) * k),    (a + 1) + (a - 1) * k - r};
    };
    // Mirror image of the low shelf: the sign of k is flipped and so are the middle coefficients,
    // which moves the full gain from 0 Hz to Nyquist.
    auto highShelf = [&](double al) {
        const double r = 2.0 * std::sqrt(a) * al;
        return Reference{a * ((a + 1) + (a - 1) * k + r), -2 * a * ((a - 1) + (a + 1) * k), a * ((a + 1) + (a - 1) * k - r),
                         (a + 1) - (a - 1) * k + r,        2 * ((a - 1) - (a + 1) * k),      (a + 1) - (a - 1) * k - r};
    };
    switch (type) {
    case 0: return {1, 0, 0, 1, 0, 0};
    case 1: return {(1 - k) / 2, 1 - k, (1 - k) / 2, 1 + alpha, -2 * k, 1 - alpha};
    case 2: return {(1 + k) / 2, -(1 + k), (1 + k) / 2, 1 + alpha, -2 * k, 1 - alpha};
    case 3: {
        // This form is scaled by 2 throughout, which the division by a0 cancels. Since t / 2 = s /
        // (2 * sqrt(gain)), the effective Q is the root of the gain, and q is not used. The peak
        // is s * sqrt(gain) / t = gain.
        const double t = s / std::sqrt(gain);
        return {s * std::sqrt(gain), 0, -s * std::sqrt(gain), 2 + t, -4 * k, 2 - t};
    }
    case 4: return {alpha, 0, -alpha, 1 + alpha, -2 * k, 1 - alpha};
    case 5: return {1, -2 * k, 1, 1 + alpha, -2 * k, 1 - alpha};
    case 6: return lowShelf(shelfAlpha);
    case 7: return highShelf(shelfAlpha);
    case 8: return {1 + alpha * a, -2 * k, 1 - alpha * a, 1 + alpha / a, -2 * k, 1 - alpha / a};
    // Types 9 and 10 are first order, so their last coefficients are 0 and q plays no part.
    case 9: return {s, s, 0, 1 + k + s, s - (1 + k), 0};
    case 10: return {1 + k, -(1 + k), 0, 1 + k + s, s - (1 + k), 0};
    // The numerator is the denominator in reverse order, so the magnitude is 1 at every frequency
    // and only the phase changes.
    case 11: return {1 - alpha, -2 * k, 1 + alpha, 1 + alpha, -2 * k, 1 - alpha};
    case 12: {
        // Above a Q of 0.70710677 the numerator shrinks while the poles stay put, which offsets
        // part of the resonance. A Q of 4 gives (4 / 0.7)^-0.25, about 0.65, and this is also the
        // gain at 0 Hz.
        const double v = (1 - k) * (q > 0.70710677 ? std::pow(q / 0.7, -0.25) : 1.0);
        return {v / 2, v, v / 2, 1 + alpha, -2 * k, 1 - alpha};
    }
    // Here s / 2 equals q * alpha, so the peak gain is q, whereas type 4 peaks at 1.
    case 13: return {s / 2, 0, -s / 2, 1 + alpha, -2 * k, 1 - alpha};
    case 14: return lowShelf(alpha);
    default: return highShelf(alpha);
    }
}

double magnitude(const S_BIQUAD_COEFFS& c, double frequency) {
    // This is a delay of one sample, z to the power of -1, at 48000 Hz. The denominator below
    // subtracts its terms because na1 and na2 are already negated.
    const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * frequency / 48000.0);
    const std::complex<double> num = double(c.b0) + double(c.b1) * z + double(c.b2) * z * z;
    const std::complex<double> den = 1.0 - double(c.na1) * z - double(c.na2) * z * z;
    return std::abs(num / den);
}

TEST(BiquadDesignTest, EveryTypeMatchesItsDoubleReference) {
    const struct {
        float frequency, q, gain;
    } settings[] = {{100.0f, 0.7f, 0.5f}, {1000.0f, 2.0f, 4.0f}, {15000.0f, 9.0f, 0.2f}};
    for (uint32_t type = 0; type <= 15; ++type) {
        for (const auto& setting : settings) {
            const S_FILTER_DESC desc{type, setting.frequency, setting.q, setting.gain};
            S_BIQUAD_COEFFS c;
            ASSERT_TRUE(designBiquad(&c, desc)) << type;
            EXPECT_EQ(c.valid, 1u);
            const Reference r = reference(type, setting.frequency, setting.q, setting.gain);
            // Brings the reference into the stored layout: divided by a0, feedback signs flipped.
            const double expected[5] = {r.b0 / r.a0, r.b1 / r.a0, r.b2 / r.a0, -r.a1 / r.a0, -r.a2 / r.a0};
            const float actual[5] = {c.b0, c.b1, c.b2, c.na1, c.na2};
            // The tolerance is absolute for coefficients up to 1 and relative above that, because
            // the rounding error of a float grows with its size.
            for (int i = 0; i < 5; ++i)
                EXPECT_NEAR(actual[i], expected[i], 2e-4 * std::max(1.0, std::fabs(expected[i])))
                    << "type " << type << " at " << setting.frequency << " Hz, coefficient " << i;
        }
    }
    S_BIQUAD_COEFFS c;
    // Types run from 0 to 15, so 16 is the first unknown one.
    EXPECT_FALSE(designBiquad(&c, S_FILTER_DESC{16, 1000.0f, 1.0f, 1.0f}));
    EXPECT_FALSE(designBiquad(&c, S_FILTER_DESC{8, 1000.0f, 20.5f, 1.0f})) << "Q outside the description's range";
}

TEST(BiquadDesignTest, FrequencyNearNyquistIsClampedAndBeyondItFails) {
    S_BIQUAD_COEFFS clamped, at23990;
    // Frequencies are given as a fraction of the sample rate, so Nyquist is 0.5. 23995 Hz is below
    // it but gets pulled down to 23990 Hz, and the coefficients must then match exactly, not just
    // closely.
    ASSERT_TRUE(designLowPass(&clamped, 23995.0f / 48000.0f, 0.7f));
    ASSERT_TRUE(designLowPass(&at23990, 23990.0f / 48000.0f, 0.7f));
    EXPECT_EQ(clamped.b0, at23990.b0);
    EXPECT_EQ(clamped.na1, at23990.na1);
    EXPECT_EQ(clamped.na2, at23990.na2);
    EXPECT_FALSE(designLowPass(&clamped, 24001.0f / 48000.0f, 0.7f));
    // These three calls each break one limit and keep the other arguments usable: a frequency of
    // 0, a Q of 0.04 and a shelf gain of 10.5.
    EXPECT_FALSE(designHighPass(&clamped, 0.0f, 0.7f));
    EXPECT_FALSE(designNotch(&clamped, 0.1f, 0.04f));
    EXPECT_FALSE(designLowShelf(&clamped, 0.1f, 0.7f, 10.5f));
    // A gain of 0 would divide by zero in these two designs.
    EXPECT_FALSE(designPeaking(&clamped, 0.1f, 1.0f, 0.0f));
    EXPECT_FALSE(designBandPassScaled(&clamped, 0.1f, 0.0f));
}

TEST(BiquadDesignTest, ScaledBandPassHasQRootGainAndPeakGain) {
    const float c = 1000.0f / 48000.0f;
    S_BIQUAD_COEFFS scaled, plain;
    ASSERT_TRUE(designBandPassScaled(&scaled, c, 4.0f));
    // The matching plain filter has a Q of 2, the root of the gain of 4. Both then share their
    // poles, and only the numerator differs, by the factor of 4.
    ASSERT_TRUE(designBandPass(&plain, c, 2.0f));
    EXPECT_NEAR(scaled.b0, 4.0f * plain.b0, 1e-6);
    EXPECT_NEAR(scaled.na1, plain.na1, 1e-6);
    EXPECT_NEAR(scaled.na2, plain.na2, 1e-6);
    EXPECT_NEAR(magnitude(scaled, 1000.0), 4.0, 1e-3);
}

TEST(BiquadDesignTest, CompensatedLowPassEqualsThePlainOneUpToTheButterworthQ) {
    // Up to this Q the compensation factor is exactly 1, so the coefficients are compared for
    // equality without a tolerance.
    for (float q : {0.5f, 0.6f, 0.70710677f}) {
        S_BIQUAD_COEFFS compensated, plain;
        ASSERT_TRUE(designBiquad(&compensated, S_FILTER_DESC{12, 2000.0f, q, 1.0f}));
        ASSERT_TRUE(designBiquad(&plain, S_FILTER_DESC{1, 2000.0f, q, 1.0f}));
        EXPECT_EQ(std::vector<float>({compensated.b0, compensated.b1, compensated.b2, compensated.na1, compensated.na2}),
                  std::vector<float>({plain.b0, plain.b1, plain.b2, plain.na1, plain.na2}))
            << q;
    }
    S_BIQUAD_COEFFS compensated, plain;
    designBiquad(&compensated, S_FILTER_DESC{12, 2000.0f, 4.0f, 1.0f});
    designBiquad(&plain, S_FILTER_DESC{1, 2000.0f, 4.0f, 1.0f});
    // At a Q of 4 the factor is about 0.65. The denominators are the same, so b0 shrinks by that
    // factor.
    EXPECT_LT(compensated.b0, plain.b0);
}

TEST(BiquadKernelTest, FixedKernelsEqualTheGenericOneAndTypeZeroPassesThrough) {
    // A fixed seed gives the same input on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    S_BIQUAD_COEFFS peaking;
    ASSERT_TRUE(designBiquad(&peaking, S_FILTER_DESC{8, 3000.0f, 1.5f, 3.0f}));
    for (uint32_t channels : {1u, 2u, 4u, 6u, 8u, 12u}) {
        // 203 frames of interleaved samples, processed below as blocks of 100 and 103.
        std::vector<float> input(size_t(channels) * 203);
        for (float& v : input)
            v = sample(random);
        S_BIQUAD_STATE fixed, generic;
        // The two states share coefficients but keep separate histories, so neither kernel can
        // disturb the other's run.
        fixed.coeffs = generic.coeffs = peaking;
        std::vector<float> a = input, b = input;
        // Two blocks, so the histories carry over between calls.
        const BiquadKernel kernel = fixedBiquadKernel(channels);
        ASSERT_NE(kernel, nullptr);
        kernel(&fixed, a.data(), 100);
        // The offset counts samples, not frames: with 6 channels the second block starts at sample
        // 600.
        kernel(&fixed, a.data() + size_t(channels) * 100, 103);
        processBiquad(&generic, channels, b.data(), 100);
        processBiquad(&generic, channels, b.data() + size_t(channels) * 100, 103);
        EXPECT_EQ(a, b) << channels << " channels";
        // Equality alone would also hold if both kernels left the buffer untouched, so the output
        // must differ from the input.
        EXPECT_NE(a, input);
    }
    EXPECT_EQ(fixedBiquadKernel(3), nullptr);
    S_BIQUAD_STATE pass;
    // Type 0 ignores its other fields, so zeros that other designs refuse are accepted here.
    ASSERT_TRUE(designBiquad(&pass.coeffs, S_FILTER_DESC{0, 0.0f, 0.0f, 0.0f}));
    std::vector<float> signal = {0.5f, -0.25f, 1.0f, 0.0f, 0.125f};
    std::vector<float> copy = signal;
    processBiquad(&pass, 1, copy.data(), uint32_t(copy.size()));
    EXPECT_EQ(copy, signal);
}

TEST(BiquadKernelTest, OneChannelBlocksFollowTheDirectFormInDoublePrecision) {
    // A stiff low pass (poles near the unit circle), a peaking filter and a high pass, fed in
    // blocks of odd lengths so the four-frame blocks and the tail alternate across calls.
    const S_FILTER_DESC filters[] = {{1, 60.0f, 6.0f, 1.0f}, {8, 3000.0f, 1.5f, 3.0f}, {2, 8000.0f, 0.7f, 1.0f}};
    std::mt19937 random(11);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (const S_FILTER_DESC& desc : filters) {
        S_BIQUAD_STATE state;
        ASSERT_TRUE(designBiquad(&state.coeffs, desc));
        // The reference recursion uses the same rounded float coefficients as the kernel, so the
        // measured error comes from the filtering arithmetic and not from the design.
        const S_BIQUAD_COEFFS& f = state.coeffs;
        std::vector<float> signal(4801);
        for (float& v : signal)
            v = sample(random);
        std::vector<double> expected(signal.size());
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (size_t n = 0; n < signal.size(); ++n) {
            const double x = signal[n];
            // The feedback terms are added because na1 and na2 carry the minus sign already.
            const double y = f.b0 * x + f.b1 * x1 + f.b2 * x2 + f.na1 * y1 + f.na2 * y2;
            expected[n] = y;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
        }
        std::vector<float> out = signal;
        // The block lengths run 1, 3, 5, 7, 2, 4, 6, 8 and then repeat from 3. The position
        // advances by the old length before the next is chosen, and min cuts the last block to the
        // samples that remain.
        for (size_t at = 0, block = 1; at < out.size(); at += block, block = block % 7 + 2)
            processBiquad1(&state, out.data() + at, uint32_t(std::min(block, out.size() - at)));
        // The single-precision direct form's own distance from the double one is the yardstick.
        std::vector<float> direct = signal;
        float fx1 = 0, fx2 = 0, fy1 = 0, fy2 = 0;
        for (float& s : direct) {
            const float y = (f.b0 * s + f.b1 * fx1 + f.b2 * fx2 + f.na2 * fy2) + f.na1 * fy1;
            fx2 = fx1;
            // s refers to the sample inside the buffer, so the input must be saved to the history
            // before the output overwrites it below.
            fx1 = s;
            fy2 = fy1;
            fy1 = y;
            s = y;
        }
        double worst = 0, directWorst = 0;
        for (size_t n = 0; n < out.size(); ++n) {
            worst = std::max(worst, std::abs(double(out[n]) - expected[n]));
            directWorst = std::max(directWorst, std::abs(double(direct[n]) - expected[n]));
        }
        // Rounding error depends heavily on the filter, and poles near the unit circle magnify it,
        // so the bound scales with what plain float arithmetic loses on the same signal. The added
        // 1e-6 keeps the bound usable when that loss is close to zero.
        EXPECT_LT(worst, 4.0 * directWorst + 1e-6) << desc.type << " at " << desc.frequency;
        // Slot 0 of each history must hold the newest sample whatever the length of the last
        // block, since the next call continues from it.
        EXPECT_EQ(state.y[0], out.back());
        EXPECT_EQ(state.x[0], signal.back());
    }
}

} // namespace
