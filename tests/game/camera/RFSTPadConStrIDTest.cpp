// The reinforcement screen's cursor controller on scripted keys: a silent decide where the
// framework controller plays its sound, the key repeat, the swapped axes, and waiting for a fresh
// press.
#include "camera/RFSTPadConStrID.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "InputTestSupport.h"
#include "SoundFrontEndScope.h"
#include "ambrix/sound/SoundUtil.h"

namespace {

using ambrix::AXPadController;

// Chosen so that the repeat times fall on whole frames: 0.5 s is 25 frames and 0.12 s is 6.
constexpr float kPadFrame = 0.02f;

// Drives a controller through the real input layer with scripted keys, and judges sound by the
// buffers that the shared effect player has in use.
class RFSTPadConStrIDTest : public inputtest::InputLayerTest {
protected:
    void SetUp() override {
        InputLayerTest::SetUp();
        m_sound = std::make_unique<testsupport::SoundFrontEndScope>();
        // Must hold before pool() is used, which dereferences the effect player without a check.
        ASSERT_TRUE(m_sound->ok);
        // Buffers still busy from earlier sounds would otherwise be counted by soundsPlayed().
        pool().reset();
        // Gives each sound kind its own id, so that a controller which does play a sound has one
        // to play.
        for (int kind = 0; kind < AXPadController::kSoundKindCount; ++kind)
            AXPadController::setPadControllerSound(kind, 256 + kind);
        start();
    }
    void TearDown() override {
        // The sound front end goes before the base fixture takes down the input layer, the reverse
        // of SetUp.
        m_sound.reset();
        InputLayerTest::TearDown();
    }
    std::unique_ptr<testsupport::SoundFrontEndScope> m_sound;
    static ambrix::AXSoundEffectPool& pool() { return *SoundUtil::getSePlayer(); }
    // Counts the buffers that are not idle at the moment of the call, not the play requests made
    // since the start.
    static int32_t soundsPlayed() {
        int32_t busy = 0;
        for (int32_t i = 0; i < ambrix::AXSoundEffectPool::kBufferCount; ++i)
            if (pool().getBuffer(i)->getState() != ambrix::AXSoundBuffer::kIdle)
                ++busy;
        return busy;
    }
    // One frame with one key held (0: none).
    int32_t frame(AXPadController& controller, uint8_t held, float dt = kPadFrame) {
        // Writes all five keys, so the key held in the previous frame is released without a
        // separate call.
        for (uint8_t k : {platform::kKeyUpArrow, platform::kKeyDownArrow, platform::kKeyLeftArrow,
                          platform::kKeyRightArrow, platform::kKeyEnter})
            platform::setScriptedKey(k, k == held);
        // The order matters: the keys are scripted first, the input layer then samples them, and
        // only after that does the controller read them.
        ambrix::updateInput();
        return controller.update(dt);
    }
};

TEST_F(RFSTPadConStrIDTest, DecideAnswersZeroWithoutTheSoundTheFrameworkPlays) {
    RFSTPadConStrID reinforce;
    reinforce.setSize(1, 3, "");
    reinforce.setOption(AXPadController::kOptionDecide, true);
    // A frame with no key down, so that the Enter in the next one is a fresh press.
    frame(reinforce, 0);
    EXPECT_EQ(frame(reinforce, platform::kKeyEnter), AXPadController::kResultDecide);
    EXPECT_EQ(soundsPlayed(), 0);

    // The counter-check: the same keys on the framework controller do occupy a buffer, so the zero
    // above is not just a sound setup that cannot play.
    AXPadController plain(3, nullptr);
    plain.setOption(AXPadController::kOptionDecide, true);
    // Enter is still down from the first controller's last frame and has to be let go.
    frame(plain, 0);
    EXPECT_EQ(frame(plain, platform::kKeyEnter), AXPadController::kResultDecide);
    EXPECT_EQ(soundsPlayed(), 1);
}

TEST_F(RFSTPadConStrIDTest, HoldingMovesAtOnceThenAfterHalfASecondThenEveryTwelveHundredths) {
    // With 40 rows the four expected moves stay far from the end of the list.
    RFSTPadConStrID reinforce(1, 40, -1);
    reinforce.setOption(AXPadController::kOptionWrapped, true);
    std::vector<int> moves;
    for (int f = 0; f < 40; ++f)
        if (frame(reinforce, platform::kKeyDownArrow) == AXPadController::kResultMoved)
            moves.push_back(f);
    // Frame 0 is the press, 0 + 0.5 / 0.02 = 25 is the first repeat, and further ones come 0.12 /
    // 0.02 = 6 frames apart. The next would be frame 43, after the loop.
    EXPECT_EQ(moves, (std::vector<int>{0, 25, 31, 37}));
    EXPECT_FALSE(reinforce.hasOption(AXPadController::kOptionWrapped)) << "cleared by every update";
    frame(reinforce, 0);
    EXPECT_EQ(frame(reinforce, platform::kKeyDownArrow), AXPadController::kResultMoved) << "a fresh press";
}

TEST_F(RFSTPadConStrIDTest, WithTheAxesSwappedLeftAndRightMoveRowsAndUpAndDownColumns) {
    RFSTPadConStrID reinforce(3, 3, -1);
    for (int option : {AXPadController::kOptionNoUpDown, AXPadController::kOptionLeftRightVertical})
        reinforce.setOption(option, true);
    // Each caption is set under its own option, so reading "rows" from the horizontal option below
    // shows that the update exchanged them.
    reinforce.setOption(AXPadController::kOptionVertical, true, "rows");
    reinforce.setOption(AXPadController::kOptionHorizontal, true, "columns");
    EXPECT_EQ(frame(reinforce, platform::kKeyRightArrow), AXPadController::kResultMoved);
    EXPECT_STREQ(reinforce.getOptionTag(AXPadController::kOptionHorizontal), "rows")
        << "left and right show the caption of the movement they make";
    EXPECT_EQ(reinforce.getRow(), 1);
    EXPECT_EQ(reinforce.getColumn(), 0);
    // Releases the right arrow before the other axis is tried.
    frame(reinforce, 0);
    EXPECT_EQ(frame(reinforce, platform::kKeyDownArrow), AXPadController::kResultMoved);
    EXPECT_EQ(reinforce.getColumn(), 1);
    EXPECT_EQ(reinforce.getRow(), 1);
}

TEST_F(RFSTPadConStrIDTest, WaitingAnswersNothingUntilAFreshUpOrDown) {
    RFSTPadConStrID reinforce(1, 3, -1);
    reinforce.setOption(AXPadController::kOptionDecide, true);
    reinforce.setOption(AXPadController::kOptionWaiting, true);
    // Decide is enabled, yet Enter gives no answer while the controller waits.
    EXPECT_EQ(frame(reinforce, platform::kKeyEnter), AXPadController::kResultNone);
    // This press is used up by ending the wait: the row stays 0 and the repeat timer starts at its
    // full 0.5 s, so the held key does not move the cursor in the same frame.
    EXPECT_EQ(frame(reinforce, platform::kKeyDownArrow), AXPadController::kResultNone);
    EXPECT_FALSE(reinforce.hasOption(AXPadController::kOptionWaiting));
    EXPECT_EQ(reinforce.getRow(), 0);
    EXPECT_FLOAT_EQ(reinforce.getRepeatTimer(), 0.5f);
    // Waiting is already cleared here, so it is the missing active option that silences Enter.
    reinforce.setOption(AXPadController::kOptionActive, false);
    EXPECT_EQ(frame(reinforce, platform::kKeyEnter), AXPadController::kResultNone);
}

} // namespace
