// Sound-effect requests by id against the framework's effect pool, and the sound start-up.
#include "../SoundRequestTestSupport.h"
#include "framework/FrameworkProbe.h"
#include "ambrix/core/Framework.h"
#include "vxgl/frontend/SoundBank.h"
#include "vxsl/calls/SoundCalls.h"

using ambrix::AXSoundBuffer;

namespace {

// Drives effect requests by id through SoundUtil and reads back what reached the pool's buffers
// and the sound library. The main fixture writes bank and voice files and then runs the start-up,
// so its tests begin with the three effect banks in slots 0, 1 and 2. The start-up tests use the
// base fixture directly, because they need to choose the files or the framework state before
// anything loads. An id is split into a bank slot and a local index, and the buffers, the repeat
// check and the stop calls work on that pair.
class SeRequestTest : public soundtest::SoundRequestTest {
protected:
    void SetUp() override {
        SoundRequestTest::SetUp();
        // Both sets of files must be on disk before initSound, which loads the banks and registers
        // the voice lists from them.
        writeSeBanks();
        writeVoiceLists(4);
        ASSERT_TRUE(SoundUtil::initSound());
    }
    // The busy plain buffers in index order.
    std::vector<ambrix::SoundRequest> played() const {
        std::vector<ambrix::SoundRequest> out;
        for (int32_t i = 0; i < ambrix::AXSoundEffectPool::kBufferCount; ++i)
            if (pool().getBuffer(i)->getState() != AXSoundBuffer::kIdle)
                out.push_back(pool().getBuffer(i)->getRequest());
        return out;
    }
};

using SeStartUpTest = soundtest::SoundRequestTest;

} // namespace

TEST_F(SeRequestTest, StartUpLoadsThreeBanksRegistersSixteenVoiceBanksOnce) {
    EXPECT_TRUE(SoundUtil::isSoundReady());
    EXPECT_EQ(SoundUtil::getSeBankSlot(0), 0);
    EXPECT_EQ(SoundUtil::getSeBankSlot(1), 1);
    EXPECT_EQ(SoundUtil::getSeBankSlot(2), 2);
    // The remaining kinds (streamed, environment and the last single id) have no bank, so their
    // slot stays -1.
    for (int32_t kind = 3; kind < SoundUtil::kSeKindCount; ++kind)
        EXPECT_EQ(SoundUtil::getSeBankSlot(kind), -1) << kind;
    for (int32_t k = 0; k < SoundUtil::kVoiceBankCount; ++k) {
        EXPECT_STREQ(FrameworkProbe::seriesPath(voices(), k), SoundUtil::getVoiceBankPath(k));
        EXPECT_EQ(FrameworkProbe::seriesList(voices(), k)->size(), 4u) << k;
    }
    // A second start-up answers false even though sound is ready, so false here does not mean that
    // sound is unavailable.
    EXPECT_FALSE(SoundUtil::initSound());
    // Three bank runs of 128 and a streamed run of 400 come first: 3 * 128 + 400 = 784.
    EXPECT_EQ(SoundUtil::getSeRunStart(4), 784);
}

// Id 200 lies in the run starting at 128, so it is sent as bank 1, cue 200 - 128 = 72. Its pan of
// 96 becomes (96 - 64) / 64 = 0.5, while 200 and -10 are clamped to 1 and -1. A group of -1 is
// sent as 0.
TEST_F(SeRequestTest, BankRequestsReachThePoolWithSlotLocalIndexGroupAndPan) {
    const struct {
        int32_t id;
        int32_t group;
        float pan;
        uint8_t bank, cue, sentGroup;
        float sentPan;
    } cases[] = {
        {5, -1, 64.0f, 0, 5, 0, 0.0f},      {130, 3, 0.0f, 1, 2, 3, -1.0f},   {383, -1, 128.0f, 2, 127, 0, 1.0f},
        {256, 7, 200.0f, 2, 0, 7, 1.0f},    {0, -1, -10.0f, 0, 0, 0, -1.0f},  {200, -1, 96.0f, 1, 72, 0, 0.5f},
    };
    for (const auto& c : cases) {
        // Emptying the pool leaves one busy buffer per case, so sounds[0] is the request just
        // made.
        pool().reset();
        SeRequest request;
        request.id = c.id;
        request.group = c.group;
        request.pan = c.pan;
        request.volume = 0.5f;
        EXPECT_EQ(request.play(), c.id);
        const std::vector<ambrix::SoundRequest> sounds = played();
        ASSERT_EQ(sounds.size(), 1u) << c.id;
        EXPECT_EQ(sounds[0].bank, c.bank) << c.id;
        EXPECT_EQ(sounds[0].cue, c.cue) << c.id;
        EXPECT_EQ(sounds[0].group, c.sentGroup) << c.id;
        EXPECT_FLOAT_EQ(sounds[0].pan, c.sentPan) << c.id;
        EXPECT_FLOAT_EQ(sounds[0].volume, 0.5f) << c.id;
    }
}

// playSe answers the id whether or not a sound started, so callers cannot use it as a success
// test; play3dSe answers -1 instead. 841 is one past the last id, and 840 is a valid id whose kind
// has no bank slot.
TEST_F(SeRequestTest, OutOfRangeIdsPlayNothingAndAreAnsweredUnchanged) {
    EXPECT_EQ(SoundUtil::playSe(841), 841);
    EXPECT_EQ(SoundUtil::playSe(-1), -1);
    EXPECT_EQ(SoundUtil::play3dSe(841, Vector4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0.0f), -1);
    // The bank nothing loads plays nothing rather than bank 0's first effect.
    EXPECT_EQ(SoundUtil::playSe(840), 840);
    EXPECT_EQ(SoundUtil::countSeInUse(), 0);
}

// The repeat check compares bank and local index together: a second 5 in the same frame is
// dropped, but 133 (bank 1, index 133 - 128 = 5) still plays.
TEST_F(SeRequestTest, AnEffectPlaysOncePerFrameButEqualLocalIndicesOfOtherBanksDoToo) {
    SoundUtil::playSe(5);
    SoundUtil::playSe(5);
    EXPECT_EQ(SoundUtil::countSeInUse(), 1);
    SeRequest repeat;
    repeat.id = 5;
    repeat.allowRepeat = true;
    repeat.play();
    EXPECT_EQ(SoundUtil::countSeInUse(), 2);
    SoundUtil::playSe(133); // local index 5 of the second bank
    EXPECT_EQ(SoundUtil::countSeInUse(), 3);
    // Stopping 133 must leave both copies of effect 5 running, although the local index is the
    // same; the two survivors are therefore in bank 0.
    SoundUtil::stopSe(133);
    EXPECT_EQ(SoundUtil::countSeInUse(), 2);
    const std::vector<ambrix::SoundRequest> sounds = played();
    EXPECT_EQ(sounds[0].bank, 0);
    EXPECT_EQ(sounds[1].bank, 0);
    // One stop by id ends both running copies of the effect.
    SoundUtil::stopSe(5);
    EXPECT_EQ(SoundUtil::countSeInUse(), 0);
    // The pool's update ends the frame, after which the id is accepted again without allowRepeat.
    pool().update(0.016f);
    SoundUtil::playSe(5);
    EXPECT_EQ(SoundUtil::countSeInUse(), 1);
}

TEST_F(SeRequestTest, PlacedEffectsAnswerTheirBufferAndStopByTheirOwnEffect) {
    // Placed requests need an effect from a loaded bank, so ids of the streamed and environment
    // runs are refused with -1.
    EXPECT_EQ(SoundUtil::play3dSe(800, Vector4(1.0f, 2.0f, 3.0f, 1.0f), 20000.0f, 1000.0f), -1); // environment
    EXPECT_EQ(SoundUtil::play3dSe(400, Vector4(1.0f, 2.0f, 3.0f, 1.0f), 20000.0f, 1000.0f), -1); // streamed
    Se3dRequest request;
    request.id = 130;
    request.position = Vector4(1.0f, 2.0f, 3.0f, 1.0f);
    // The second point travels in the velocity field, and its w is replaced: 0 goes in and 1 is
    // read back below.
    request.secondPoint = Vector4(4.0f, 5.0f, 6.0f, 0.0f);
    request.distanceA = 20000.0f;
    request.distanceB = 1000.0f;
    // Unlike the plain request, a placed one answers the index of the 3D buffer it took: 0 here, 1
    // for the next.
    EXPECT_EQ(request.play(), 0);
    EXPECT_EQ(SoundUtil::play3dSe(2, Vector4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0.0f), 1);
    EXPECT_EQ(SoundUtil::play3dSe(2, Vector4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0.0f), -1); // same frame
    const ambrix::AXSoundBuffer3D& placed = *pool().get3DBuffer(0);
    EXPECT_EQ(placed.getRequest3D().bank, 1);
    EXPECT_EQ(placed.getRequest3D().cue, 2);
    EXPECT_FLOAT_EQ(placed.getRequest3D().position[2], 3.0f);
    EXPECT_FLOAT_EQ(placed.getRequest3D().velocity[1], 5.0f);
    EXPECT_FLOAT_EQ(placed.getRequest3D().velocity[3], 1.0f);
    // The distances are read from the library's handle, which shows how they were ordered on the
    // way: A = 20000 arrives as the maximum and B = 1000 as the minimum.
    S_SE_HANDLE_INFO sent{};
    ASSERT_EQ(vxslSeManagerGetHandleInfo(pool().getManager()->getManager(), placed.getHandle(), &sent), 0);
    EXPECT_FLOAT_EQ(sent.minDistance, 1000.0f) << "the nearer of the two distances";
    EXPECT_FLOAT_EQ(sent.maxDistance, 20000.0f) << "the farther of the two";

    // Effect 2 plays in buffer 1; stopping it by id leaves buffer 0 (and buffer 2) alone.
    SoundUtil::stop3dSeById(2);
    EXPECT_EQ(pool().get3DBuffer(1)->getState(), AXSoundBuffer::kIdle);
    EXPECT_EQ(pool().get3DBuffer(0)->getState(), AXSoundBuffer::kPlaying);
    // After a stop with -1 in place of a buffer index, no placed effect is left in use.
    SoundUtil::stop3dSe(-1);
    EXPECT_EQ(SoundUtil::count3dSeInUse(), 0);
}

TEST_F(SeRequestTest, SetSeVolumeSetsTheFirstBufferOfThatEffect) {
    SoundUtil::playSe(5);
    SoundUtil::playSe(133);
    // Asks the library for the volume by handle, since the pool's stored request would not show a
    // later change.
    auto volume = [&](int32_t buffer) {
        S_SE_HANDLE_INFO info{};
        EXPECT_EQ(vxslSeManagerGetHandleInfo(pool().getManager()->getManager(), pool().getBuffer(buffer)->getHandle(),
                                             &info),
                  0);
        return info.volume;
    };
    // Both sounds have local index 5, so the bank decides that buffer 1 is changed and buffer 0
    // keeps its starting volume.
    SoundUtil::setSeVolume(133, 0.3f);
    EXPECT_FLOAT_EQ(volume(1), 0.3f);
    EXPECT_FLOAT_EQ(volume(0), 0.1575f);
    // A refused volume is not clamped; the previous 0.3 stays in force.
    SoundUtil::setSeVolume(133, 2.0f); // refused by the library
    EXPECT_FLOAT_EQ(volume(1), 0.3f);
}

// Slots are handed out in load order, so a failed second bank moves the third into slot 1. Its
// effects must follow it there, while ids 128 to 255 have slot -1 and stay silent. The start-up as
// a whole still succeeds.
TEST_F(SeStartUpTest, AFailedBankLeavesItsEffectsSilentInsteadOfPlayingFromBankZero) {
    writeSeBanks(false);
    writeVoiceLists(1);
    ASSERT_TRUE(SoundUtil::initSound());
    EXPECT_EQ(SoundUtil::getSeBankSlot(0), 0);
    EXPECT_EQ(SoundUtil::getSeBankSlot(1), -1);
    EXPECT_EQ(SoundUtil::getSeBankSlot(2), 1);
    SoundUtil::playSe(133);
    EXPECT_EQ(SoundUtil::play3dSe(133, Vector4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0.0f), -1);
    EXPECT_EQ(SoundUtil::countSeInUse(), 0);
    SoundUtil::playSe(261);
    ASSERT_EQ(SoundUtil::countSeInUse(), 1);
    // Id 261 is local index 5 of the third bank, and the 1 here is that bank's slot, not its kind,
    // which is 2.
    EXPECT_EQ(pool().getBuffer(0)->getBank(), 1);
}

TEST_F(SeStartUpTest, TheStartUpGivesUpWhileTheFrameworkQuits) {
    writeSeBanks();
    writeVoiceLists(1);
    // The framework object is not passed to the loaders; they see its quit request through shared
    // state, so it has to exist before they are called.
    ambrix::AXFramework framework;
    framework.requestQuit();
    EXPECT_FALSE(SoundUtil::loadSeBanks());
    EXPECT_FALSE(SoundUtil::loadVoiceBanks());
    EXPECT_FALSE(SoundUtil::initSound());
    EXPECT_FALSE(SoundUtil::isSoundReady());
    // The bank files were written, so the empty slot and empty series path show that loading
    // stopped before registering anything.
    EXPECT_EQ(SoundUtil::getSeBankSlot(0), -1);
    EXPECT_STREQ(FrameworkProbe::seriesPath(voices(), 0), "");
}
