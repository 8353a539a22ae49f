// The gust state's cycle with the field's creation values, its parameter and direction rules
// (zero times and zero directions included), the chance gust, the shared generator's seed and the
// wind that follows either gust.
#include "../dx11/Dx11TestSupport.h"

#include "vxgl/grass/GrassWind.h"
#include "vxgl/math/ScalarMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The numbers expected below follow from this row: a peak of 2.0 with a full spread of 0.5 lies
// between 1.75 and 2.25, and a calm of 7.0 with a full spread of 5.0 lasts 4.5 to 9.5 seconds. The
// initialiser goes by position, so a field moved in the struct would shift these values without a
// compile error.
constexpr vxgl::S_GUST_PARAMETERS kCreation = {2.0f, 0.5f, 3.0f, 3.0f, 8.0f, 0.3f, 7.0f, 5.0f};

bool finite(const Vector4& v) {
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()) && std::isfinite(v.w());
}

TEST(GrassWindTest, TheCreationGustCyclesThroughCalmRiseHoldAndFall) {
    vxgl::CGustState gust;
    gust.setParameters(kCreation);
    gust.setDirection(Vector4(1.0f, 0.0f, 1.0f, 0.0f), 0.0f);
    constexpr float dt = 0.01f;
    struct Span {
        int32_t state;
        float seconds;
        float strengthMin, strengthMax;
    };
    std::vector<Span> spans;
    int32_t starts = 0;
    std::vector<float> peaks;
    // 60000 steps of 0.01 are 600 seconds. The longest cycle is 9.5 of calm plus 3 + 8 + 3, or
    // 23.5 seconds, so about 25 gusts fit even with the longest draws and the bound of 20 starts
    // below does not hang on luck.
    for (int step = 0; step < 60000; ++step) {
        uint8_t started = 0;
        // The state is read before the step and the strength after it, so a step's time and
        // strength go to the state it began in. The step that ends a calm still counts as calm,
        // and its strength must still be 0.3 for the exact check below to hold.
        const int32_t before = gust.getState();
        gust.update(dt, &started);
        starts += started;
        if (started != 0) {
            EXPECT_EQ(before, vxgl::CGustState::STATE_CALM);
            EXPECT_EQ(gust.getState(), vxgl::CGustState::STATE_RISING) << "the flag is up only as a gust starts";
            peaks.push_back(gust.getPeak());
        }
        if (spans.empty() || spans.back().state != before)
            spans.push_back({before, 0.0f, gust.getStrength(), gust.getStrength()});
        Span& span = spans.back();
        span.seconds += dt;
        span.strengthMin = std::min(span.strengthMin, gust.getStrength());
        span.strengthMax = std::max(span.strengthMax, gust.getStrength());
    }
    ASSERT_GE(starts, 20);
    EXPECT_EQ(size_t(starts), peaks.size());
    for (float peak : peaks) {
        EXPECT_GE(peak, 1.75f);
        EXPECT_LE(peak, 2.25f);
    }
    // Whole spans only: the first calm lasts one step (nothing was waited for yet), the last may
    // be cut short.
    for (size_t n = 1; n + 1 < spans.size(); ++n) {
        const Span& s = spans[n];
        SCOPED_TRACE(testing::Message() << "span " << n << " state " << s.state);
        switch (s.state) {
        case vxgl::CGustState::STATE_CALM:
            // The limits are 7.0 minus and plus half of 5.0. The 0.02 is two steps of slack, since
            // a state change is seen only at a step's end and the summed seconds carry rounding.
            EXPECT_GE(s.seconds, 4.5f - 0.02f);
            EXPECT_LE(s.seconds, 9.5f + 0.02f);
            EXPECT_FLOAT_EQ(s.strengthMin, 0.3f);
            EXPECT_FLOAT_EQ(s.strengthMax, 0.3f);
            break;
        case vxgl::CGustState::STATE_RISING:
        case vxgl::CGustState::STATE_FALLING:
            EXPECT_NEAR(s.seconds, 3.0f, 0.02f);
            break;
        case vxgl::CGustState::STATE_HOLDING:
            EXPECT_NEAR(s.seconds, 8.0f, 0.02f);
            EXPECT_GE(s.strengthMin, 1.75f);
            break;
        }
    }
    EXPECT_FLOAT_EQ(gust.getMaxPeak(), 2.25f);
    EXPECT_FLOAT_EQ(gust.getMinPeak(), 1.75f);
}

TEST(GrassWindTest, TheCalmStrengthStaysBetweenZeroAndTheLowestPeak) {
    const struct {
        float intervalPower, expected;
    } cases[] = {{0.3f, 0.3f}, {1.75f, 1.75f}, {5.0f, 1.75f}, {0.0f, 0.0f}, {-2.0f, 0.0f}};
    for (const auto& c : cases) {
        vxgl::S_GUST_PARAMETERS p = kCreation;
        p.intervalPower = c.intervalPower;
        vxgl::CGustState gust;
        gust.setParameters(p);
        EXPECT_EQ(gust.getParameters().intervalPower, c.expected) << c.intervalPower;
    }
}

TEST(GrassWindTest, DirectionsTurnAtOnceOrBlendAndZeroValuesGiveNoNaN) {
    vxgl::CGustState gust;
    gust.setParameters(kCreation);
    // The length is taken over x, y and z alone: 3 / 3 gives z = 1. With the w of 7 counted in,
    // the length would be about 7.6 and z about 0.39.
    gust.setDirection(Vector4(0.0f, 0.0f, 3.0f, 7.0f), 0.0f);
    gust.update(0.1f);
    EXPECT_EQ(gust.getDirection(), Vector4(0.0f, 0.0f, 1.0f, 0.0f)) << "normalised, w 0, at once";

    // The blend takes 2 seconds, so the first one-second step must show a part of both the old and
    // the new direction and the second must land on the target.
    gust.setDirection(Vector4(1.0f, 0.0f, 0.0f, 0.0f), 2.0f);
    gust.update(1.0f);
    EXPECT_GT(gust.getDirection().x(), 0.0f);
    EXPECT_GT(gust.getDirection().z(), 0.0f);
    gust.update(1.0f);
    EXPECT_FLOAT_EQ(gust.getDirection().x(), 1.0f);
    EXPECT_NEAR(gust.getDirection().z(), 0.0f, 1e-6f);

    gust.setDirection(Vector4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    // The blend time of 0 makes an accepted direction show at the next update, so an x still at 1
    // proves that both calls were dropped and not merely delayed.
    gust.setDirection(Vector4(NAN, 0.0f, 1.0f, 0.0f), 0.0f);
    gust.update(0.1f);
    EXPECT_FLOAT_EQ(gust.getDirection().x(), 1.0f) << "a zero or NaN direction changes nothing";

    // Rise and fall of no time jump to their ends.
    vxgl::S_GUST_PARAMETERS p = kCreation;
    p.powerToMaxTime = 0.0f;
    p.powerToIntervalTime = 0.0f;
    p.powerMaxTime = 0.0f;
    gust.setParameters(p);
    gust.reset();
    // Twenty steps of 0.5 are 10 seconds, longer than the longest calm of 9.5, so a gust comes up
    // within the loop whatever wait is drawn. A step divided by one of the zero times would show
    // here as an infinity or NaN.
    for (int step = 0; step < 20; ++step) {
        gust.update(0.5f);
        ASSERT_TRUE(std::isfinite(gust.getStrength()));
        ASSERT_TRUE(std::isfinite(gust.getPhase()));
        ASSERT_TRUE(finite(gust.getDirection()));
    }
}

TEST(GrassWindTest, NoiseTurnsTheOutputAboutTheVertical) {
    vxgl::CGustState gust;
    gust.setParameters(kCreation);
    gust.setDirection(Vector4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f);
    gust.setNoiseAmplitude(1.0f);
    gust.setNoiseFrequency(0.37f);
    gust.update(1.3f);
    const Vector4& out = gust.getDirection();
    // The noise is applied to the output only: the current direction stays the one that was set,
    // so the turn does not pile up from step to step.
    EXPECT_EQ(gust.getCurrentDirection(), Vector4(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_NE(out.z(), 0.0f);
    EXPECT_EQ(out.y(), 0.0f);
    EXPECT_NEAR(out.x() * out.x() + out.z() * out.z(), 1.0f, 1e-3f);
}

TEST(GrassWindTest, TheFirstGustObjectSeedsTheSharedGenerator) {
    // The generator is shared by the whole process and earlier tests leave it seeded, so it has to
    // be restarted before the first object is built.
    vxgl::restartGustGenerator();
    EXPECT_FALSE(vxgl::isGustGeneratorSeeded());
    vxgl::CGustState first;
    EXPECT_TRUE(vxgl::isGustGeneratorSeeded());
    EXPECT_EQ(vxgl::getGustGeneratorState(), vxgl::kGustSeed);
    first.setParameters(kCreation);
    first.update(0.1f); // the start of a gust draws its peak
    const uint32_t drawn = vxgl::getGustGeneratorState();
    EXPECT_EQ(drawn, vxgl::kGustSeed * 69069u + 1u);
    vxgl::CGustState second;
    EXPECT_EQ(vxgl::getGustGeneratorState(), drawn) << "later objects do not seed again";
    // The upper 16 bits of the state, divided by 65535, give a share from 0 to 1. Share 0 gives
    // 0.5 * 0.5 + 2.0 = 2.25 and share 1 gives -0.5 * 0.5 + 2.0 = 1.75, the two ends of the peak's
    // range.
    EXPECT_FLOAT_EQ(first.getPeak(), (0.5f - float(drawn >> 16) / 65535.0f) * 0.5f + 2.0f);
}

TEST(GrassWindTest, AGustWithItsOwnGeneratorKeepsItsDrawsApartFromTheSharedOne) {
    vxgl::restartGustGenerator();
    // This gust must be built before the shared one: the check that the shared generator is still
    // unseeded means nothing once a plain gust exists.
    vxgl::CGustState own(vxgl::kGustSeed);
    EXPECT_TRUE(own.hasOwnGenerator());
    EXPECT_FALSE(vxgl::isGustGeneratorSeeded()) << "a gust with its own generator leaves the shared one unseeded";
    vxgl::CGustState shared;
    ASSERT_EQ(vxgl::getGustGeneratorState(), vxgl::kGustSeed);
    // Short calms and gusts, so that a minute holds many draws of each kind.
    const vxgl::S_GUST_PARAMETERS quick = {2.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.3f, 1.0f, 1.0f};
    own.setParameters(quick);
    shared.setParameters(quick);
    // Stepped by turns, each draws the sequence it would draw alone: the same rule and seed.
    int32_t gusts = 0;
    // 600 steps of 0.1 are a minute. The longest quick cycle is a calm of 1.5 plus three states of
    // 0.5, or 3 seconds, so about twenty gusts fit and more than 10 can be asked for.
    for (int step = 0; step < 600; ++step) {
        uint8_t started = 0;
        shared.update(0.1f, &started);
        own.update(0.1f);
        gusts += started;
        ASSERT_EQ(own.getPeak(), shared.getPeak()) << step;
        ASSERT_EQ(own.getWait(), shared.getWait()) << step;
    }
    EXPECT_GT(gusts, 10);
    // Equal states at the end show that both generators made the same number of draws, including
    // any that did not reach the peak or the wait.
    EXPECT_EQ(own.getOwnGeneratorState(), vxgl::getGustGeneratorState());
    EXPECT_FALSE(shared.hasOwnGenerator());
}

// A gust lives in the caller's allocator and goes back to it through release(), so a plain delete
// would be wrong. As a deleter it also runs when an ASSERT leaves the test early.
struct GustRelease {
    void operator()(vxgl::CGust* gust) const { gust->release(); }
};

TEST(GrassWindTest, AChanceGustStartsWithItsFrequencyOnceItsCountdownRunsOut) {
    dx11test::CountingAllocator allocator;
    {
        std::unique_ptr<vxgl::CGust, GustRelease> gust(vxgl::CGust::create(&allocator));
        ASSERT_NE(gust, nullptr);
        EXPECT_EQ(gust->getCountdown(), 100.0f);
        gust->setParameters(0.5f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f);
        int started = 0;
        constexpr int kTrials = 2000;
        for (int trial = 0; trial < kTrials; ++trial) {
            gust->reset();
            // One step of 101 outlasts even the countdown of 100 that a new gust has, so each
            // trial gets as far as the chance test.
            gust->update(101.0f);
            started += gust->isActive() ? 1 : 0;
        }
        // With 2000 trials at one half the standard deviation is about 22, so the limits of 900
        // and 1100 lie about 4.5 deviations out. A plain bias shows up while ordinary scatter
        // passes.
        EXPECT_GT(started, kTrials * 45 / 100);
        EXPECT_LT(started, kTrials * 55 / 100);
        // A failed test is tried again at the next step.
        gust->reset();
        int steps = 0;
        // The first step uses up the countdown; the later steps of 0 seconds add no time, so each
        // is just one more chance test. The limit of 100 ends the loop if no gust ever starts.
        while (!gust->isActive() && steps < 100)
            gust->update(steps++ == 0 ? 101.0f : 0.0f);
        EXPECT_TRUE(gust->isActive());
        EXPECT_GE(gust->getPeak(), 1.0f);
        EXPECT_LE(gust->getPeak(), 3.0f);

        gust->setParameters(0.0f, 1.0f, 3.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_EQ(gust->getCountdown(), 1.0f);
        gust->reset();
        gust->update(101.0f);
        EXPECT_FALSE(gust->isActive()) << "frequency 0 never starts";
        gust->setFrequency(1.0f);
        gust->reset();
        // The state is taken after reset() and right before the update, so the two generator steps
        // expected below belong to the update alone. A chance draw would add a third step.
        const uint32_t before = vxgl::getGustGeneratorState();
        gust->update(101.0f);
        EXPECT_TRUE(gust->isActive());
        EXPECT_EQ(vxgl::getGustGeneratorState(), (before * 69069u + 1u) * 69069u + 1u)
            << "frequency 1 starts without a chance draw: a peak and a countdown";
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
}

TEST(GrassWindTest, AChanceGustRisesHoldsAndFallsAtHalfSpeed) {
    dx11test::CountingAllocator allocator;
    std::unique_ptr<vxgl::CGust, GustRelease> gust(vxgl::CGust::create(&allocator));
    ASSERT_NE(gust, nullptr);
    // Half a turn a second; held for pi phase units (one second).
    gust->setParameters(1.0f, 2.0f, 2.0f, kPi, 0.5f, kPi);
    gust->setTargetDirection(Vector4(0.0f, 0.0f, 1.0f, 0.0f));
    gust->setCurrentDirection(Vector4(1.0f, 0.0f, 0.0f, 0.0f));
    gust->update(101.0f);
    ASSERT_TRUE(gust->isActive());
    EXPECT_EQ(gust->getDirection(), Vector4(0.0f, 0.0f, 1.0f, 0.0f)) << "a rate x dt of 1 or more turns at once";
    float seconds = 0.0f;
    float strongest = 0.0f;
    while (gust->isActive() && seconds < 10.0f) {
        gust->update(0.01f);
        seconds += 0.01f;
        strongest = std::max(strongest, gust->getStrength());
    }
    // The phase runs at pi a second: the rise covers pi in 1 second, the hold lasts pi for
    // another, and the fall covers pi at half the rate in 2. The slack of 0.05 is five steps.
    EXPECT_NEAR(seconds, 1.0f + 1.0f + 2.0f, 0.05f) << "rise, hold, fall at half speed";
    EXPECT_NEAR(strongest, 2.0f, 1e-3f);
    EXPECT_EQ(gust->getPhase(), 0.0f);
}

struct WindRelease {
    void operator()(vxgl::grass::CWind* wind) const { wind->release(); }
};

TEST(GrassWindTest, TheWindFollowsTheGustState) {
    dx11test::CountingAllocator allocator;
    {
        std::unique_ptr<vxgl::grass::CWind, WindRelease> wind(vxgl::grass::CWind::create(&allocator));
        ASSERT_NE(wind, nullptr);
        EXPECT_EQ(wind->getPhase(), 0.0f);
        wind->setFrequencyMin(1.0f);
        wind->setFrequencyMax(3.0f);
        wind->setAmplitudeMin(0.5f);
        wind->setAmplitudeMax(2.0f);
        vxgl::CGustState gust;
        gust.setParameters(kCreation);
        gust.setDirection(Vector4(0.0f, 0.0f, 1.0f, 0.0f), 0.0f);
        gust.update(0.5f); // calm strength 0.3 of a highest peak of 2.25
        // The call takes no time step, so the wind must get the 0.5 from the gust's last update.
        // With a ratio of 0.3 / 2.25 = 0.133 the amplitude is 1.5 * 0.133 + 0.5 = 0.7 and the
        // phase (2 * 0.133 + 1) * 0.5 = 0.633.
        wind->updateFromGustState(gust);
        const float ratio = 0.3f / 2.25f;
        EXPECT_FLOAT_EQ(wind->getAmplitude(), 1.5f * ratio + 0.5f);
        EXPECT_FLOAT_EQ(wind->getPhase(), (2.0f * ratio + 1.0f) * 0.5f);
        EXPECT_EQ(wind->getDirection(), gust.getDirection());
        EXPECT_FLOAT_EQ(wind->getStrength(), 0.3f);

        // A long step wraps the phase into one turn.
        gust.update(40.0f);
        wind->updateFromGustState(gust);
        EXPECT_GE(wind->getPhase(), 0.0f);
        EXPECT_LE(wind->getPhase(), kTwoPi);

        // A still gust stills the wind and stops its phase.
        vxgl::S_GUST_PARAMETERS still = kCreation;
        still.intervalPower = 0.0f;
        gust.setParameters(still);
        gust.reset();
        gust.update(0.5f);
        // The phase is kept from before the update because it must stop where it was. The
        // amplitude falls to 0 here, below the minimum of 0.5 that the chance gust without a peak
        // still gives further down.
        const float phase = wind->getPhase();
        wind->updateFromGustState(gust);
        EXPECT_EQ(wind->getAmplitude(), 0.0f);
        EXPECT_EQ(wind->getPhase(), phase);

        // A chance gust without a peak gives the lowest amplitude; a single-valued range gives the
        // strength's share of the peak.
        std::unique_ptr<vxgl::CGust, GustRelease> chance(vxgl::CGust::create(&allocator));
        wind->updateFromGust(*chance);
        EXPECT_EQ(wind->getAmplitude(), 0.5f);
        chance->setParameters(1.0f, 2.0f, 2.0f, 0.0f, 0.0f, kPi);
        chance->update(101.0f);
        // At pi a second, half a second is pi / 2, where the strength is half of the fixed peak of
        // 2. The range 2 to 2 has no width to divide by, so the ratio is 1 / 2 and the amplitude
        // 1.25.
        chance->update(0.5f); // a quarter turn: strength half the peak
        wind->updateFromGust(*chance);
        EXPECT_NEAR(wind->getAmplitude(), 1.5f * 0.5f + 0.5f, 1e-3f);
    }
    EXPECT_EQ(allocator.liveBlocks(), 0u);
}

} // namespace
