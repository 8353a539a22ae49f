// The demo's ground mist takes the colour of the sky's horizon at each time of day, so the far
// ground fades into the sky rather than standing as a band under it.
#include <gtest/gtest.h>

#include "DemoTables.h"

namespace {

constexpr int32_t kMorning = 0, kDay = 1, kEvening = 2, kNight = 3;

const float* mistOf(int32_t weather, int32_t time) {
    static ambrix::EnvData block;
    block = demodata::demoEnvironmentPreset(weather, time);
    return block.heightFog.layers[0].color;
}

TEST(DemoGroundMistTest, TheDuskMistIsTheSunsetsWarmHorizonAndTheDaysStaysGrey) {
    for (int32_t weather = 0; weather < 5; ++weather) {
        const float* day = mistOf(weather, kDay);
        const float dayRgb[3] = {day[0], day[1], day[2]};
        EXPECT_FLOAT_EQ(dayRgb[0], dayRgb[2]) << "weather " << weather;
        EXPECT_FLOAT_EQ(mistOf(weather, kMorning)[1], dayRgb[1]);
        const float* dusk = mistOf(weather, kEvening);
        EXPECT_GT(dusk[0], 1.3f * dusk[2]) << "peach, not grey; weather " << weather;
        EXPECT_GT(dusk[1], dusk[2]);
        EXPECT_GT(dusk[0], dayRgb[0]) << "the sunset's horizon is the brighter";
        const float* night = mistOf(weather, kNight);
        EXPECT_LT(night[0], 0.2f * dayRgb[0]) << "the night dims it";
        EXPECT_FLOAT_EQ(night[0], night[2]);
    }
}

TEST(DemoGroundMistTest, TheHazeFollowsEachTimesHorizonAsTheMistDoes) {
    for (int32_t weather = 0; weather < 5; ++weather) {
        const ambrix::EnvData day = demodata::demoEnvironmentPreset(weather, kDay);
        const float* dayMist = day.heightFog.layers[0].color;
        const float* dayHaze = day.heightFog.layers[1].color;
        for (int32_t time : {kMorning, kEvening, kNight}) {
            const ambrix::EnvData block = demodata::demoEnvironmentPreset(weather, time);
            const float* mist = block.heightFog.layers[0].color;
            const float* haze = block.heightFog.layers[1].color;
            for (int32_t c = 0; c < 3; ++c) {
                if (time == kEvening)
                    // Under the sunset both layers are its horizon, or the far ground stops short of the sky.
                    EXPECT_FLOAT_EQ(haze[c], mist[c]) << "weather " << weather << " channel " << c;
                else
                    // Where the horizon is the day's grey the haze keeps the day's blue-grey, dimmed as the mist is.
                    EXPECT_FLOAT_EQ(haze[c] / dayHaze[c], mist[c] / dayMist[c]) << "weather " << weather << " time " << time;
            }
            EXPECT_FLOAT_EQ(haze[3], dayHaze[3]) << "the haze's strength is the weather's alone";
            if (time == kEvening)
                EXPECT_FLOAT_EQ(mist[3], 1.0f) << "no dark ground shows through the far mist under the sunset";
            else
                EXPECT_FLOAT_EQ(mist[3], dayMist[3]);
        }
    }
}

} // namespace
