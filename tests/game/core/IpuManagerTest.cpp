// The picture queue: a cross-fade retires the old picture once the new one is opaque, the eraser
// removes a picture, showing the same id again changes nothing, and an endless shake.
#include <gtest/gtest.h>

#include "core/IpuManager.h"

TEST(IpuManager, ACrossFadeRetiresTheOldPictureOnceTheNewOneIsOpaque) {
    IpuManager pictures;
    EXPECT_EQ(pictures.show(IPU_WHITE_BG, false), IPU_WHITE_BG);
    EXPECT_FALSE(pictures.isAnyFading());
    // The fade lasts 0.5 s and is stepped in two quarters, which add up exactly in binary floating
    // point. After 0.25 s both pictures are still queued; the update that reaches 0.5 s also drops
    // the old one, with no further frame needed.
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
    // The eraser id is not queued as a picture of its own: show answers -1 and the count falls to
    // 0.
    EXPECT_EQ(pictures.show(IPU_ERASE, false), -1);
    EXPECT_EQ(pictures.getPictureCount(), 0u);
    EXPECT_EQ(pictures.show(kIpuPictureCount, false), -1);
    EXPECT_FALSE(pictures.render());
    EXPECT_TRUE(pictures.hideFront());
}

TEST(IpuManager, ShowingTheShownIdAgainLeavesItsFadeAlone) {
    IpuManager pictures;
    pictures.crossFade(IPU_BLACK_BG, 1.0f);
    // A quarter of the 1 s fade has run, so the unforced show below meets a fade in progress.
    pictures.update(0.25f);
    pictures.show(IPU_BLACK_BG, false);
    EXPECT_TRUE(pictures.isAnyFading());
    pictures.show(IPU_BLACK_BG, true);
    EXPECT_FALSE(pictures.isAnyFading()) << "forced: shown again at full opacity";
}

TEST(IpuManager, AnEndlessShakeNeverRunsOut) {
    IpuManager pictures;
    // A negative duration means endless, so 10 s of updates leave the -1 untouched.
    pictures.setShake(0.1f, -1.0f);
    pictures.update(10.0f);
    EXPECT_FLOAT_EQ(pictures.getShakeSecondsLeft(), -1.0f);
    pictures.setShake(0.1f, 0.5f);
    // 0.5 - 0.75 would give -0.25, but the remainder stops at 0, since a negative value would read
    // as an endless shake.
    pictures.update(0.75f);
    EXPECT_FLOAT_EQ(pictures.getShakeSecondsLeft(), 0.0f);
}
