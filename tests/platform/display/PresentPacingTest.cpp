#include "display/PresentPacing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::gpu::PresentPacing;
using Mode = PresentPacing::Mode;

constexpr int64_t kMs = 1000000;
constexpr int64_t kRefresh = 16666667; // a 60 Hz display
constexpr int64_t kCeiling = 16666667; // NERITH_FPS=60

// Feeds presents that each took `workNs` outside the ceiling's sleep; answers how many of them
// the ceiling paced.
int feed(PresentPacing& pacing, int presents, int64_t workNs, int64_t refreshNs = kRefresh,
         bool shown = true) {
    int slept = 0;
    for (int i = 0; i < presents; ++i)
        slept += pacing.ceilingApplies(shown, workNs, refreshNs, kCeiling) ? 1 : 0;
    return slept;
}

TEST(PresentPacingTest, ADisplayThatWaitsPacesAloneAndOneThatDoesNotGetsTheCeiling) {
    struct Case {
        const char* display;
        int64_t workNs;
        int64_t refreshNs;
        Mode after;
    } cases[] = {
        {"waits a whole refresh", kRefresh, kRefresh, Mode::display},
        {"waits at 75 Hz on a 60 Hz ceiling", 13333333, 13333333, Mode::display},
        {"slow frames (30 per second)", 33 * kMs, kRefresh, Mode::display},
        {"hands images back at once", kMs, kRefresh, Mode::ceiling},
        {"refresh not known: the ceiling's interval stands for it", kMs, 0, Mode::ceiling},
        {"refresh not known, the display waits", kRefresh, 0, Mode::display},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display);
        PresentPacing pacing;
        // The first presents measure without a sleep; the decision falls at the last of them.
        EXPECT_EQ(feed(pacing, PresentPacing::kSamples - 1, c.workNs, c.refreshNs), 0);
        EXPECT_EQ(pacing.mode(), Mode::measuring);
        feed(pacing, 1, c.workNs, c.refreshNs);
        EXPECT_EQ(pacing.mode(), c.after);
        EXPECT_EQ(feed(pacing, 100, c.workNs, c.refreshNs), c.after == Mode::ceiling ? 100 : 0);
    }
}

TEST(PresentPacingTest, UnderTheCeilingTheDisplayIsMeasuredAgainAfterAWhile) {
    PresentPacing pacing;
    feed(pacing, PresentPacing::kSamples, kMs);
    ASSERT_EQ(pacing.mode(), Mode::ceiling);
    EXPECT_EQ(pacing.lastMedianNs(), kMs);
    EXPECT_EQ(pacing.lastRefreshNs(), kRefresh);
    EXPECT_EQ(feed(pacing, PresentPacing::kCeilingPresents, kMs), PresentPacing::kCeilingPresents);
    EXPECT_EQ(pacing.mode(), Mode::measuring);
    // The display now waits (a window moved to a real one): it takes over the pacing.
    EXPECT_EQ(feed(pacing, PresentPacing::kSamples, kRefresh), 0);
    EXPECT_EQ(pacing.mode(), Mode::display);
    EXPECT_EQ(pacing.ceilingPresents(), uint64_t(PresentPacing::kCeilingPresents + 1));
    EXPECT_EQ(pacing.displayPresents(), uint64_t(PresentPacing::kSamples - 1 + PresentPacing::kSamples));
}

TEST(PresentPacingTest, ADisplayThatStopsWaitingIsCaughtWithinOneRunOfPresents) {
    PresentPacing pacing;
    feed(pacing, PresentPacing::kSamples, kRefresh);
    ASSERT_EQ(pacing.mode(), Mode::display);
    // One long hitch among quick presents (a load) does not hold the verdict up: the median does.
    std::vector<int64_t> works(PresentPacing::kSamples, kMs);
    works[3] = 2000 * kMs;
    for (int64_t work : works)
        pacing.ceilingApplies(true, work, kRefresh, kCeiling);
    EXPECT_EQ(pacing.mode(), Mode::ceiling);
    EXPECT_TRUE(pacing.ceilingApplies(true, kMs, kRefresh, kCeiling));
}

TEST(PresentPacingTest, PresentsTheWindowDidNotShowSleepAndAreNotMeasured) {
    PresentPacing pacing;
    feed(pacing, PresentPacing::kSamples, kRefresh);
    ASSERT_EQ(pacing.mode(), Mode::display);
    // A minimised window shows nothing and its presents return at once: the ceiling paces them,
    // and they do not count as a display that stopped waiting.
    EXPECT_EQ(feed(pacing, 50, 0, kRefresh, false), 50);
    EXPECT_EQ(pacing.mode(), Mode::display);
    EXPECT_EQ(feed(pacing, 50, kRefresh), 0);
    // The first present has no previous one to measure from.
    PresentPacing first;
    EXPECT_FALSE(first.ceilingApplies(true, -1, kRefresh, kCeiling));
}

// Feeds shown presents of `workNs` each through the pacing as the swap chain does, the ceiling's
// sleep filling each one up to the ceiling's interval where it applies.
void play(PresentPacing& pacing, int presents, int64_t workNs) {
    for (int i = 0; i < presents; ++i) {
        const bool slept = pacing.ceilingApplies(true, workNs, kRefresh, kCeiling);
        pacing.recordShown(slept && workNs < kCeiling ? kCeiling : workNs, workNs);
    }
}

TEST(PresentPacingTest, TheSummaryGivesTheLatestFramesNotTheFiguresAHeldDecisionWasMadeOn) {
    PresentPacing pacing;
    EXPECT_EQ(pacing.recentCount(), 0);
    EXPECT_EQ(pacing.recentMedianIntervalNs(), 0);
    // Cheap frames (a title card) decide for the ceiling at the 12th present; slow frames (the
    // field, then a battle) follow while that decision still holds.
    play(pacing, PresentPacing::kSamples, 7 * kMs);
    ASSERT_EQ(pacing.mode(), Mode::ceiling);
    play(pacing, 40, 7 * kMs);
    // Under the ceiling the cheap frames came a refresh apart, 7 ms of it their own.
    EXPECT_EQ(pacing.recentMedianIntervalNs(), kCeiling);
    EXPECT_EQ(pacing.recentMedianWorkNs(), 7 * kMs);
    play(pacing, 200, 180 * kMs);
    ASSERT_EQ(pacing.mode(), Mode::ceiling);
    EXPECT_EQ(pacing.lastMedianNs(), 7 * kMs);
    EXPECT_EQ(pacing.lastDecisionPresent(), uint64_t(PresentPacing::kSamples));
    // Only the latest presents count: the cheap ones have left the window.
    play(pacing, PresentPacing::kRecent - 1, 200 * kMs);
    EXPECT_EQ(pacing.recentCount(), PresentPacing::kRecent);
    EXPECT_EQ(pacing.recentMedianIntervalNs(), 200 * kMs);
    EXPECT_EQ(pacing.recentMedianWorkNs(), 200 * kMs);
    const std::string text = pacing.describe();
    EXPECT_NE(text.find("the last 60 shown came a median 200.0 ms apart, 200.0 ms of it the frames' own"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("11 presents left to the display, 300 paced by the frame-rate ceiling"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("decided last at present 12, for the ceiling, on a median 7.0 ms"), std::string::npos)
        << text;
    // A present with no previous one to measure from is not kept.
    PresentPacing first;
    first.recordShown(-1, -1);
    EXPECT_EQ(first.recentCount(), 0);
    EXPECT_EQ(first.describe(), "0 presents left to the display, 0 paced by the frame-rate ceiling");
}

TEST(PresentPacingTest, WithoutACeilingNothingSleeps) {
    PresentPacing pacing;
    for (int i = 0; i < 3 * PresentPacing::kSamples; ++i)
        EXPECT_FALSE(pacing.ceilingApplies(i % 2 == 0, kMs, kRefresh, 0));
    EXPECT_EQ(pacing.mode(), Mode::measuring);
}

} // namespace
