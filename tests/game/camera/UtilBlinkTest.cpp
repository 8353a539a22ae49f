// The value oscillator: ping-pong turns, saw wraps, one-shot stops, a zero period and an unset
// oscillator.
#include "camera/UtilBlink.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Steps the oscillator for the given time in frames of dt and answers the results seen.
std::vector<uint8_t> run(UtilBlink<float>& blink, float seconds, float dt) {
    std::vector<uint8_t> results;
    for (float t = 0.0f; t < seconds - dt * 0.5f; t += dt)
        results.push_back(blink.update(dt));
    return results;
}

TEST(UtilBlinkTest, PingPongFallsFromTheTopAndTurnsAtEachEnd) {
    UtilBlink<float> blink;
    blink.set(UtilBlink<float>::kPingPong, 1.0f, 1.25f, 0.0f, 0.5f);
    EXPECT_FLOAT_EQ(blink.value(), 1.25f);
    // Frames of 0.125 s move the phase by exactly a quarter: after 0.5 s the value is at the
    // bottom, and the next frame overshoots, turns and answers 2.
    EXPECT_EQ(run(blink, 0.5f, 0.125f), (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(blink.value(), 1.0f);
    EXPECT_EQ(blink.update(0.125f), 2);
    EXPECT_FLOAT_EQ(blink.value(), 1.0f);
    EXPECT_EQ(run(blink, 0.5f, 0.125f), (std::vector<uint8_t>{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(blink.value(), 1.25f);
    EXPECT_EQ(blink.update(0.125f), 2);
    EXPECT_FLOAT_EQ(blink.value(), 1.25f);
    EXPECT_EQ(blink.update(0.125f), 1);
    EXPECT_FLOAT_EQ(blink.value(), 1.1875f);
}

TEST(UtilBlinkTest, SawsWrapOneShotsStopAndZeroPeriodNeverMoves) {
    struct Case {
        int32_t mode;
        float startPhase, endPhase;
        uint8_t lastResult, afterwards;
    };
    // Half a second of 0.1 s frames over a 0.45 s period: every mode passes its end once.
    const Case cases[] = {
        {UtilBlink<float>::kRisingSaw, 0.0f, 0.0f, 2, 1},
        {UtilBlink<float>::kFallingSaw, 1.0f, 1.0f, 2, 1},
        {UtilBlink<float>::kRiseOnce, 0.0f, 1.0f, 0, 0},
        {UtilBlink<float>::kFallOnce, 1.0f, 0.0f, 0, 0},
    };
    for (const Case& c : cases) {
        UtilBlink<float> blink;
        blink.set(c.mode, 0.0f, 10.0f, 0.0f, 0.45f);
        EXPECT_FLOAT_EQ(blink.phase(), c.startPhase) << c.mode;
        const std::vector<uint8_t> results = run(blink, 0.5f, 0.1f);
        EXPECT_EQ(results.back(), c.lastResult) << c.mode;
        EXPECT_FLOAT_EQ(blink.phase(), c.endPhase) << c.mode;
        EXPECT_EQ(blink.update(0.1f), c.afterwards) << c.mode;
    }
    UtilBlink<float> still;
    still.set(UtilBlink<float>::kPingPong, 0.0f, 1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(still.update(0.1f), 1);
    EXPECT_FLOAT_EQ(still.value(), 1.0f);
    UtilBlink<float> unset;
    EXPECT_EQ(unset.update(0.1f), 0);
    EXPECT_FLOAT_EQ(unset.value(), 0.0f);
    // A mode outside 0 .. 4 takes the new bounds but keeps the phase and direction it had.
    UtilBlink<float> other;
    other.set(UtilBlink<float>::kFallingSaw, 0.0f, 1.0f, 0.0f, 1.0f);
    other.update(0.25f);
    other.set(7, 0.0f, 2.0f, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(other.phase(), 0.75f);
    other.update(0.25f);
    EXPECT_FLOAT_EQ(other.phase(), 0.5f) << "still falling";
}

} // namespace
