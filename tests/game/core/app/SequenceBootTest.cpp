// The boot sequence driven frame by frame with a chosen dt through fake boot services: its
// timeline, the presses that end a hold, the system data outcomes and the waits that hold it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "HeapTestSupport.h"
#include "core/picture/Ipu.h"
#include "core/app/SequenceBoot.h"
#include "save/saveload/SaveDataManager.h"

namespace {

struct FakeBootServices : IBootServices {
    bool dataReady = true;
    bool readerAvailable = true;
    int32_t pollAnswer = kSavePollSystemNotRestored;
    bool shadersReady = true;
    bool decide = false;
    bool start = false;
    int starts = 0;
    int ends = 0;
    std::vector<int32_t> published;

    bool isDataReady() override { return dataReady; }
    bool startSystemDataRead() override {
        if (readerAvailable)
            ++starts;
        return readerAvailable;
    }
    int32_t pollSystemDataRead() override { return pollAnswer; }
    void endSystemDataRead() override { ++ends; }
    bool isShaderTableReady() override { return shadersReady; }
    bool isDecidePressed() override { return decide; }
    bool isStartPressed() override { return start; }
    void publishBootState(int32_t state) override { published.push_back(state); }
};

class SequenceBootTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(heaps.ok()); }

    // Runs frames until the state is reached or the limit passes; answers the frames run.
    int runUntil(SequenceBoot& boot, int32_t state, float dt, int limit = 1000) {
        int frames = 0;
        while (boot.getState() != state && frames < limit) {
            boot.animate(dt);
            ++frames;
        }
        return frames;
    }

    testsupport::SmallFrameworkHeaps heaps;
    FakeBootServices services;
};

TEST_F(SequenceBootTest, TimelineAtAQuarterSecondPerFrame) {
    // The state after each frame: one frame to leave state 0, one to read the (missing) system
    // data, then per logo 0.5 s fade in, 2 s hold counted from the frame after the fade ends,
    // 0.5 s fade out.
    const std::vector<int32_t> expected = {2, 3, 7, 7, 8, 8, 8, 8, 8, 8, 8, 8, 9, 9,
                                           10, 10, 11, 11, 11, 11, 11, 11, 11, 11, 12, 12, 13, 13};
    SequenceBoot boot(services);
    std::vector<int32_t> states;
    for (size_t frame = 0; frame < expected.size(); ++frame) {
        boot.animate(0.25f);
        states.push_back(boot.getState());
    }
    EXPECT_EQ(states, expected);
    EXPECT_EQ(services.published, (std::vector<int32_t>{0, 2, 3, 7, 8, 9, 10, 11, 12, 13}));
    ASSERT_NE(boot.getPicture(1), nullptr);
    ASSERT_NE(boot.getPicture(2), nullptr);
    EXPECT_EQ(boot.getPicture(0), nullptr); // the warning slot is never shown
    EXPECT_EQ(boot.getPicture(1)->getPictureId(), kIpuMarlLogo);
    EXPECT_EQ(boot.getPicture(2)->getPictureId(), kIpuTernLogo);
    EXPECT_EQ(boot.getPicture(2)->getShader(), kIpuLogoShader);
    EXPECT_FLOAT_EQ(boot.getPicture(2)->getAlpha(), 0.0f);
    // The system data reader was started once and ended before the logos.
    EXPECT_EQ(services.starts, 1);
    EXPECT_EQ(services.ends, 1);
}

TEST_F(SequenceBootTest, TotalLengthDoesNotDependOnTheFrameRate) {
    struct Case {
        float dt;
        int minFrames;
        int maxFrames;
    };
    // Two logos of 3 s each plus a few set-up frames; long frames overshoot by at most one frame
    // per phase.
    for (const Case& c : {Case{1.0f / 60.0f, 360, 372}, Case{0.05f, 120, 132}, Case{0.1f, 60, 72}}) {
        FakeBootServices fresh;
        SequenceBoot boot(fresh);
        const int frames = runUntil(boot, BOOT_STATE_DONE, c.dt);
        EXPECT_GE(frames, c.minFrames) << c.dt;
        EXPECT_LE(frames, c.maxFrames) << c.dt;
    }
}

TEST_F(SequenceBootTest, DecideDuringTheFadeInDoesNotShortenItButDuringTheHoldEndsIt) {
    SequenceBoot boot(services);
    runUntil(boot, BOOT_STATE_LOGO1_IN, 0.25f);
    services.decide = true;
    boot.animate(0.1f);
    services.decide = false;
    EXPECT_EQ(boot.getState(), BOOT_STATE_LOGO1_IN);
    EXPECT_TRUE(boot.getPicture(1)->isFading());

    runUntil(boot, BOOT_STATE_LOGO1_HOLD, 0.25f);
    boot.animate(0.25f);
    EXPECT_EQ(boot.getState(), BOOT_STATE_LOGO1_HOLD);
    services.start = true;
    boot.animate(0.25f);
    services.start = false;
    // The fade-out starts on the frame of the press.
    EXPECT_EQ(boot.getState(), BOOT_STATE_LOGO1_OUT);
    EXPECT_TRUE(boot.getPicture(1)->isFading());
    EXPECT_FLOAT_EQ(boot.getTimer(), 0.0f);

    runUntil(boot, BOOT_STATE_LOGO2_HOLD, 0.25f);
    services.decide = true;
    boot.animate(0.01f);
    EXPECT_EQ(boot.getState(), BOOT_STATE_LOGO2_OUT);
}

TEST_F(SequenceBootTest, SystemDataOutcomesThatLetTheBootGoOn) {
    struct Case {
        int32_t poll;
        bool goesOn;
    };
    for (const Case& c : {Case{kSavePollSystemApplied, true}, Case{kSavePollLoadAbandoned, true},
                          Case{kSavePollSystemNotRestored, true}, Case{kSavePollPending, false}, Case{1, false}}) {
        FakeBootServices fresh;
        fresh.pollAnswer = c.poll;
        SequenceBoot boot(fresh);
        for (int frame = 0; frame < 10; ++frame)
            boot.animate(0.25f);
        EXPECT_EQ(boot.getState() > BOOT_STATE_READ_SYSTEM_DATA, c.goesOn) << c.poll;
        EXPECT_EQ(fresh.starts, 1) << c.poll;
    }
}

TEST_F(SequenceBootTest, WaitsHoldTheStateUntilTheirConditionHolds) {
    services.dataReady = false;
    services.readerAvailable = false;
    services.shadersReady = false;
    SequenceBoot boot(services);
    for (int frame = 0; frame < 5; ++frame)
        boot.animate(0.25f);
    EXPECT_EQ(boot.getState(), BOOT_STATE_WAIT_DATA);

    services.dataReady = true;
    for (int frame = 0; frame < 5; ++frame)
        boot.animate(0.25f);
    // No reader could be made: tried again on every frame.
    EXPECT_EQ(boot.getState(), BOOT_STATE_READ_SYSTEM_DATA);
    EXPECT_FALSE(boot.isReadingSystemData());

    services.readerAvailable = true;
    for (int frame = 0; frame < 5; ++frame)
        boot.animate(0.25f);
    EXPECT_EQ(boot.getState(), BOOT_STATE_WAIT_SHADERS);
    EXPECT_EQ(boot.getPicture(1), nullptr);

    services.shadersReady = true;
    boot.animate(0.25f);
    EXPECT_EQ(boot.getState(), BOOT_STATE_LOGO1_IN);
    EXPECT_EQ(services.ends, 1);
}

TEST_F(SequenceBootTest, DestroyedWhileReadingEndsTheRead) {
    services.pollAnswer = kSavePollPending;
    {
        SequenceBoot boot(services);
        runUntil(boot, BOOT_STATE_READ_SYSTEM_DATA, 0.25f);
        boot.animate(0.25f);
        EXPECT_TRUE(boot.isReadingSystemData());
    }
    EXPECT_EQ(services.ends, 1);
}

TEST(IpuFade, FadesInFromClearAndOutFromOpaqueAndJumpsForZeroSeconds) {
    Ipu picture(kIpuLogoShader);
    picture.show(kIpuTernLogo, false);
    picture.fadeIn(1.0f);
    picture.update(0.25f);
    EXPECT_FLOAT_EQ(picture.getAlpha(), 0.25f);
    picture.fadeOut(0.5f);
    picture.update(0.25f);
    EXPECT_FLOAT_EQ(picture.getAlpha(), 0.5f);
    picture.update(0.25f);
    EXPECT_FLOAT_EQ(picture.getAlpha(), 0.0f);
    EXPECT_FALSE(picture.isFading());
    picture.fadeIn(0.0f);
    EXPECT_FALSE(picture.isFading());
    EXPECT_FLOAT_EQ(picture.getAlpha(), 1.0f);
}

} // namespace
