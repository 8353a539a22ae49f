// The picture queue: a cross-fade retires the old picture once the new one is opaque, the eraser
// removes a picture, showing the same id again changes nothing; the shake's offsets, countdown
// and the wait for it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/picture/IpuManager.h"
#include "platform/system/Crt.h"

TEST(IpuManager, ACrossFadeRetiresTheOldPictureOnceTheNewOneIsOpaque) {
    IpuManager pictures;
    EXPECT_EQ(pictures.show(IPU_WHITE_BG, false), IPU_WHITE_BG);
    EXPECT_FALSE(pictures.isAnyFading());
    pictures.crossFade(IPU_BLACK_BG, 0.5f);
    EXPECT_TRUE(pictures.isAnyFading());
    pictures.update(0.25f);
    EXPECT_EQ(pictures.getPictureCount(), 2u);
    pictures.update(0.25f);
    EXPECT_EQ(pictures.getPictureCount(), 1u);
    EXPECT_EQ(pictures.getNewestId(), IPU_BLACK_BG);
    EXPECT_TRUE(pictures.render());
}

TEST(IpuManager, TheEraserAndUnknownIdsRemoveThePicture) {
    IpuManager pictures;
    pictures.show(IPU_ZOZ_WALL, false);
    EXPECT_EQ(pictures.show(IPU_ERASE, false), -1);
    EXPECT_EQ(pictures.getPictureCount(), 0u);
    EXPECT_EQ(pictures.show(kIpuPictureCount, false), -1);
    EXPECT_FALSE(pictures.render());
    EXPECT_TRUE(pictures.hideFront());
}

TEST(IpuManager, ShowingTheShownIdAgainLeavesItsFadeAlone) {
    IpuManager pictures;
    pictures.crossFade(IPU_BLACK_BG, 1.0f);
    pictures.update(0.25f);
    pictures.show(IPU_BLACK_BG, false);
    EXPECT_TRUE(pictures.isAnyFading());
    pictures.show(IPU_BLACK_BG, true);
    EXPECT_FALSE(pictures.isAnyFading()) << "forced: shown again at full opacity";
}

TEST(IpuManager, AnEndlessShakeNeverRunsOut) {
    IpuManager pictures;
    pictures.setShake(0.1f, -1.0f);
    pictures.update(10.0f);
    EXPECT_FLOAT_EQ(pictures.getShakeSecondsLeft(), -1.0f);
    pictures.setShake(0.1f, 0.5f);
    pictures.update(0.75f);
    EXPECT_FLOAT_EQ(pictures.getShakeSecondsLeft(), 0.0f);
}

// The field steps the pictures in a frame job beside other jobs that draw: a draw of another job
// gets the same value whether the shaking pictures stepped before it or not.
TEST(IpuManager, AShakeLeavesTheProcessGeneratorToTheJobsBesideIt) {
    platform::srand(7);
    const int alone = platform::rand();
    platform::srand(7);
    IpuManager pictures;
    pictures.show(IPU_WHITE_BG, false);
    pictures.setShake(2.0f, -1.0f);
    for (int frame = 0; frame < 3; ++frame)
        pictures.update(0.1f);
    EXPECT_EQ(platform::rand(), alone);
}

TEST(IpuShake, OffsetsComeInHundredthsWithinTheAmplitude) {
    struct Case {
        float amplitude;
        int largestStep; // the offset's largest magnitude, in hundredths
    };
    for (const Case& c : {Case{4.5f, 450}, Case{-4.5f, 450}, Case{0.004f, 0}, Case{0.0f, 0}}) {
        IpuShake shake;
        shake.set(c.amplitude, 1.0f);
        int lowest = 0, highest = 0;
        for (int i = 0; i < 20000; ++i) {
            const float offset = shake.getOffset();
            const float steps = offset * 100.0f;
            ASSERT_NEAR(steps, std::round(steps), 1e-3f) << c.amplitude;
            lowest = std::min(lowest, int(std::lround(steps)));
            highest = std::max(highest, int(std::lround(steps)));
        }
        EXPECT_EQ(lowest, -c.largestStep) << c.amplitude;
        EXPECT_EQ(highest, c.largestStep) << c.amplitude;
    }
}

TEST(IpuShake, TimedEndlessAndFractionalNegativeShakes) {
    // After each 0.2 s update: whether the offsets still shake.
    struct Case {
        float seconds;
        std::vector<bool> shakingAfterUpdates;
        bool endless;
    };
    const Case cases[] = {
        {0.5f, {true, true, false, false}, false}, // 0.3 s, then 0.1 s left, then stopped
        {-1.0f, {true, true, true, true}, true},
        {-3.0f, {true, true, true, true}, true},
        {-0.5f, {false, false}, false}, // active until the first update stops it
        {0.0f, {false}, false},
    };
    for (const Case& c : cases) {
        IpuShake shake;
        shake.set(2.0f, c.seconds);
        EXPECT_EQ(shake.isEndless(), c.endless) << c.seconds;
        EXPECT_EQ(shake.isActive(), c.seconds != 0.0f) << c.seconds;
        for (size_t frame = 0; frame < c.shakingAfterUpdates.size(); ++frame) {
            shake.update(0.2f);
            EXPECT_EQ(shake.isActive(), c.shakingAfterUpdates[frame]) << c.seconds << " frame " << frame;
            if (!c.shakingAfterUpdates[frame]) {
                for (int i = 0; i < 50; ++i)
                    EXPECT_EQ(shake.getOffset(), 0.0f);
                EXPECT_EQ(shake.getSecondsLeft(), 0.0f);
            }
        }
    }
}

TEST(IpuManager, WaitingForTheShakeSkipsEndlessShakesOnly) {
    const EventCmdArgList waitShake(std::vector<uint32_t>{IpuManager::kCmdWaitShake});
    struct Case {
        float seconds;
        bool overAtOnce;
        bool overAfterOneUpdate;
    };
    for (const Case& c : {Case{0.5f, false, false}, Case{-0.5f, false, true}, Case{-1.0f, true, true},
                          Case{0.0f, true, true}}) {
        IpuManager pictures;
        pictures.setShake(1.0f, c.seconds);
        EXPECT_EQ(pictures.updateCommand(0.1f, waitShake), c.overAtOnce) << c.seconds;
        pictures.update(0.1f);
        EXPECT_EQ(pictures.updateCommand(0.1f, waitShake), c.overAfterOneUpdate) << c.seconds;
    }
}
