// The headless audio output: opens, failures, processing passes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Audio.h"

namespace {

// Opens nest: two successful opens need two closes before the output reports closed, and the pass
// counter runs on across both. Passes happen only by explicit calls, so the counts are exact. Both
// tests work on the same process-wide output and each leaves it closed for the next.
TEST(AudioOutputTest, StaysOpenUntilEveryOpenIsClosedAndCountsPasses) {
    platform::AudioOutputDetails details;
    // Starting from 0 shows that the 8 checked below was written by the open.
    details.channels = 0;
    ASSERT_TRUE(platform::openAudioOutput(0, &details));
    EXPECT_EQ(details.channels, 8u);
    EXPECT_EQ(details.sampleRate, 48000u);
    ASSERT_TRUE(platform::openAudioOutput(0, nullptr));
    EXPECT_EQ(platform::runAudioPass(), 1u);
    EXPECT_EQ(platform::runAudioPass(), 2u);
    platform::closeAudioOutput();
    EXPECT_TRUE(platform::isAudioOutputOpen());
    platform::closeAudioOutput();
    EXPECT_FALSE(platform::isAudioOutputOpen());
    EXPECT_EQ(platform::runAudioPass(), 0u);
    platform::closeAudioOutput(); // an extra close changes nothing
    ASSERT_TRUE(platform::openAudioOutput(0, nullptr));
    EXPECT_EQ(platform::runAudioPass(), 1u); // a fresh open counts from the start
    platform::closeAudioOutput();
}

TEST(AudioOutputTest, OpeningFailsWhenDisabledInjectedOrNotTheDefaultDevice) {
    EXPECT_FALSE(platform::openAudioOutput(1, nullptr));
    platform::setAudioOutputFailure(true);
    EXPECT_FALSE(platform::openAudioOutput(0, nullptr));
    platform::setAudioOutputFailure(false);
    // The variable belongs to the whole process, so it is removed again before the test ends.
    setenv("NERITH_AUDIO", "off", 1);
    EXPECT_FALSE(platform::openAudioOutput(0, nullptr));
    unsetenv("NERITH_AUDIO");
    EXPECT_FALSE(platform::isAudioOutputOpen());
}

} // namespace
