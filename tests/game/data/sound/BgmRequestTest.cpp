// Music and streamed sound-effect requests against the framework's stream player over the sound
// library, with placeholder files where the tables point (no test steps the device to play them).
#include <string>

#include "../../../sound/SoundTestSupport.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "data/sound/BgmRequest.h"
#include "data/sound/SeRequest.h"
#include "data/sound/SeTable.h"
#include "sound/SoundCallRecorder.h"

using ambrix::BgmStreamChannel;

namespace {

// Sends music and streamed-effect requests and reads back channel factors, loaded file names and
// the calls recorded at the sound library. Requests name logical channels, and swap flags can
// exchange the two channels of a pair, so the helpers look past the flags at the physical channel.
// SetUp writes the files before the sound system starts, then resets the music state and heard
// flags, which are shared between tests. TearDown undoes the swaps while the player still exists
// and shuts down in the reverse order.
class BgmRequestTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // One byte per file is enough here: a load has to find the path, and nothing is decoded.
        for (int32_t id = 0; id < SoundUtil::kBgmCount; ++id)
            m_system.writeEngineFile(SoundUtil::getBgmRow(id)->streamPath, {0});
        // Some slots have a null or empty path; they get no file.
        for (int32_t slot = 0; slot < SoundUtil::kStreamSeSlotCount; ++slot)
            if (const char* path = SoundUtil::getStreamSePath(slot); path != nullptr && path[0] != '\0')
                m_system.writeEngineFile(path, {0});
        for (int32_t slot = 0; slot < SoundUtil::kEnvSeSlotCount; ++slot)
            if (const char* path = SoundUtil::getEnvSePath(slot); path != nullptr && path[0] != '\0')
                m_system.writeEngineFile(path, {0});
        ASSERT_TRUE(ambrix::initSound(&m_heap));
        SoundUtil::resetBgmState();
        SoundUtil::getBgmHeardFlags().reset();
        SoundUtil::computeSeRunTable();
    }
    void TearDown() override {
        // The swap flags can only be toggled, so each is turned back just when it is set.
        ambrix::BgmStreamPlayer& player = *SoundUtil::getBgmPlayer();
        if (player.isSwapA())
            player.toggleSwapA();
        if (player.isSwapB())
            player.toggleSwapB();
        SoundUtil::resetBgmState();
        ambrix::terminateSound();
        SoundTest::TearDown();
    }
    // A physical channel, whatever the swap flags say.
    static BgmStreamChannel& physical(int32_t index) {
        ambrix::BgmStreamPlayer& player = *SoundUtil::getBgmPlayer();
        // Clears both swaps, so that getChannel counts physical channels, and sets them again
        // after the lookup. The returned reference stays on the same channel. After the first boss
        // switch below, for example, logical channel 4 is physical channel 5.
        const bool a = player.isSwapA(), b = player.isSwapB();
        if (a)
            player.toggleSwapA();
        if (b)
            player.toggleSwapB();
        BgmStreamChannel& channel = *player.getChannel(index);
        if (a)
            player.toggleSwapA();
        if (b)
            player.toggleSwapB();
        return channel;
    }
    // The file a physical channel has loaded, "" when none.
    static std::string loaded(int32_t index) {
        const BgmStreamChannel& channel = physical(index);
        // The stream list is asked for its file only when something is loaded. The path is turned
        // back into the engine's form, so results compare with names such as "DISC:Sound/BGM/...".
        return channel.isLoaded() ? soundtest::MountedSoundFolder::enginePathOf(channel.getStreamList()->getFile()->getPath())
                                  : std::string();
    }
};

} // namespace

TEST_F(BgmRequestTest, IdsOutsideTheTableStartNothing) {
    // One id below the table and one above it. play() hands back the id even when nothing starts,
    // so the return value can't serve as a success check; the channels and the heard flags show
    // the outcome.
    for (int32_t id : {-1, 70}) {
        BgmRequest request;
        request.id = id;
        EXPECT_EQ(request.play(), id);
    }
    for (int32_t c = 0; c < SoundUtil::kBgmChannelCount; ++c)
        EXPECT_EQ(loaded(c), "") << c;
    EXPECT_TRUE(SoundUtil::getBgmHeardFlags().none());
}

TEST_F(BgmRequestTest, APlayLoadsTheRowsStreamWithItsVolumesAndRecordsIt) {
    BgmRequest request;
    request.id = 45;
    request.volume = 0.8f;
    EXPECT_EQ(request.play(), 45);
    EXPECT_EQ(loaded(0), "DISC:Sound/BGM/fm_school01.vvs");
    EXPECT_FLOAT_EQ(physical(0).getFactor(BgmStreamChannel::kFactorRequest), 0.8f);
    EXPECT_FLOAT_EQ(physical(0).getFactor(BgmStreamChannel::kFactorCaller), 0.57f);
    // The channel's volume is the product of its factors: 0.8 from the request, 0.57 from the
    // table row and a further 0.4275, about 0.195 in all.
    EXPECT_FLOAT_EQ(SoundUtil::getBgmVolume(0), 0.8f * 0.57f * 0.4275f);
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), 45);
    EXPECT_EQ(SoundUtil::getBgmReserved1(0), -1);
    EXPECT_TRUE(SoundUtil::isBgmHeard(45));
    EXPECT_TRUE(SoundUtil::isBgmPlaying(0));
    // -1 is accepted as a channel here and gives channel 0's music, whereas channel 1, which has
    // played nothing, answers -1.
    EXPECT_EQ(SoundUtil::getCurrentBgm(-1), 45);
    EXPECT_EQ(SoundUtil::getCurrentBgm(1), -1);
}

TEST_F(BgmRequestTest, TheMusicThatPlaysIsLeftAloneUnlessForcedToRestart) {
    BgmRequest request;
    request.id = 45;
    request.play();
    request.volume = 0.3f;
    request.play();
    // The second request is dropped whole, its volume included: the factor stays at the 1.0 of the
    // first one. A new volume for running music needs forceRestart or the volume calls.
    EXPECT_FLOAT_EQ(physical(0).getFactor(BgmStreamChannel::kFactorRequest), 1.0f);
    request.forceRestart = true;
    request.play();
    EXPECT_FLOAT_EQ(physical(0).getFactor(BgmStreamChannel::kFactorRequest), 0.3f);
    // Paused, the same music starts afresh.
    SoundUtil::pauseBgm(true, 0);
    request.forceRestart = false;
    request.volume = 0.6f;
    request.play();
    EXPECT_FLOAT_EQ(physical(0).getFactor(BgmStreamChannel::kFactorRequest), 0.6f);
    EXPECT_FALSE(SoundUtil::isBgmPaused(0));
    EXPECT_TRUE(SoundUtil::isBgmPlaying(0));
    // A stopped channel keeps its current BGM.
    SoundUtil::stopBgm(0);
    EXPECT_FALSE(SoundUtil::isBgmPlaying(0));
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), 45);
}

TEST_F(BgmRequestTest, DisabledMusicStartsNothingAndSetsNoHeardFlag) {
    SoundUtil::setBgmDisabled(true);
    BgmRequest request;
    // Id 3 is inside the table, so the switch alone holds it back.
    request.id = 3;
    request.play();
    EXPECT_EQ(loaded(0), "");
    EXPECT_FALSE(SoundUtil::isBgmHeard(3));
}

namespace {
// The store's lambdas capture nothing and reach this bitset by name, so it sits at namespace scope
// and is cleared when the test begins.
std::bitset<SoundUtil::kBgmCount> g_storedHeard;
}

TEST_F(BgmRequestTest, HeardFlagsGoToTheInstalledStoreAlsoWhenTheMusicAlreadyPlays) {
    g_storedHeard.reset();
    SoundUtil::BgmHeardStore store;
    // std::bitset's set and test throw for a position outside the set, so an id past the table
    // would not slip through to the store unnoticed.
    store.set = [](int32_t id) { g_storedHeard.set(size_t(id)); };
    store.test = [](int32_t id) { return g_storedHeard.test(size_t(id)); };
    SoundUtil::setBgmHeardStore(store);
    BgmRequest request;
    request.id = 45;
    request.play();
    EXPECT_TRUE(g_storedHeard.test(45));
    EXPECT_TRUE(SoundUtil::isBgmHeard(45));
    EXPECT_TRUE(SoundUtil::getBgmHeardFlags().none()) << "the run's own flags are not used";
    // Cleared by hand, so that the flag can only come back through the second play.
    g_storedHeard.reset(45);
    request.play(); // already playing: left alone, but heard again
    EXPECT_TRUE(g_storedHeard.test(45));
    request.id = 70;
    request.play();
    // Still just the flag of 45: the id outside the table is turned away before the store sees it.
    EXPECT_EQ(g_storedHeard.count(), 1u);
    EXPECT_FALSE(SoundUtil::isBgmHeard(70));
    // An empty store hands the question back to the run's own flags, which were never set here. It
    // also keeps these lambdas from serving later tests.
    SoundUtil::setBgmHeardStore({});
    EXPECT_FALSE(SoundUtil::isBgmHeard(45)) << "without a store the run's own flags answer";
}

TEST_F(BgmRequestTest, AnAutomaticRequestTakesChannelSevenAndRecordsItThere) {
    BgmRequest field;
    field.id = 45;
    field.play();
    BgmRequest automatic;
    automatic.id = 60;
    // -1 leaves the choice of channel to the request code. The music on channel 0 keeps its stream
    // and its volume.
    automatic.channel = -1;
    automatic.play();
    EXPECT_EQ(loaded(7), "DISC:Sound/BGM/sy_map01.vvs");
    EXPECT_FLOAT_EQ(physical(7).getFactor(BgmStreamChannel::kFactorCaller), 0.5f);
    EXPECT_FLOAT_EQ(physical(0).getFactor(BgmStreamChannel::kFactorCaller), 0.57f);
    EXPECT_EQ(SoundUtil::getCurrentBgm(7), 60);
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), 45);
}

TEST_F(BgmRequestTest, SwitchCrossFadesOntoTheOtherChannelOfThePair) {
    BgmRequest boss;
    boss.id = 30;
    boss.channel = SoundUtil::kBossBgmChannel;
    boss.play();
    EXPECT_EQ(loaded(4), "DISC:Sound/BGM/bt_boss01_a.vvs");
    // The new phase goes onto the idle partner, physical channel 5, and the swap makes that the
    // logical channel 4. Callers go on using 4, which is also where the current music is recorded.
    EXPECT_EQ(SoundUtil::switchBgmAt(31, 0.1f, 4, 0), 31);
    EXPECT_TRUE(SoundUtil::getBgmPlayer()->isSwapB());
    EXPECT_EQ(loaded(5), "DISC:Sound/BGM/bt_boss01_b.vvs");
    EXPECT_EQ(SoundUtil::getCurrentBgm(4), 31);
    EXPECT_FLOAT_EQ(physical(5).getFactor(BgmStreamChannel::kFactorCaller), 0.48f);
    // Back again: the pair swaps back and channel 4 takes the third phase.
    EXPECT_EQ(SoundUtil::switchBgm(32, 0.1f, 4), 32);
    EXPECT_FALSE(SoundUtil::getBgmPlayer()->isSwapB());
    EXPECT_EQ(loaded(4), "DISC:Sound/BGM/bt_boss01_c.vvs");
    EXPECT_EQ(SoundUtil::getCurrentBgm(4), 32);

    SoundUtil::playSe(0); // unrelated: a bank effect never touches the stream channels
    // Asked for on logical channel 1, the music lands on its partner, physical channel 0, and sets
    // the swap flag of this pair, separate from that of 4/5.
    EXPECT_EQ(SoundUtil::switchBgm(46, 0.0f, 1), 46); // the 0/1 pair
    EXPECT_TRUE(SoundUtil::getBgmPlayer()->isSwapA());
    EXPECT_EQ(loaded(0), "DISC:Sound/BGM/fm_school02.vvs");
}

TEST_F(BgmRequestTest, ControlsReachTheChannel) {
    BgmRequest request;
    request.id = 45;
    request.play();
    SoundUtil::setBgmVolumeNow(0.25f, 0);
    EXPECT_FLOAT_EQ(physical(0).getFactor(BgmStreamChannel::kFactorRequest), 0.25f);
    SoundUtil::setBgmVolume(1.0f, 0.5f, 0);
    // The factor reads 0.5 straight after the call, with no update in between, so it holds the
    // target and not the progress of a fade.
    EXPECT_FLOAT_EQ(physical(0).getFactor(BgmStreamChannel::kFactorRequest), 0.5f);
    SoundUtil::fadeInBgm(1.0f, 0);
    // A fade-in goes to full request volume and drops the 0.5 set before.
    EXPECT_FLOAT_EQ(physical(0).getFactor(BgmStreamChannel::kFactorRequest), 1.0f);
    SoundUtil::pauseBgm(true, 0);
    EXPECT_TRUE(SoundUtil::isBgmPaused(0));
    // A paused channel counts as not playing, so isBgmPlaying alone can't tell a pause from a
    // stop.
    EXPECT_FALSE(SoundUtil::isBgmPlaying(0));
    SoundUtil::pauseBgm(false, 0);
    EXPECT_FALSE(SoundUtil::isBgmPaused(0));
    SoundUtil::fadeOutBgm(0.5f, 0);
    // The fade-out takes away the started state at once, but the current music stays recorded.
    EXPECT_FALSE(SoundUtil::getBgmPlayer()->isStarted(0));
    EXPECT_EQ(SoundUtil::getCurrentBgm(0), 45);
    SoundUtil::getBgmPlayer()->update(0.0f); // retires the stopped stream
    SoundUtil::loadBgmFile("DISC:Sound/BGM/sy_map01.vvs");
    EXPECT_EQ(loaded(0), "DISC:Sound/BGM/sy_map01.vvs");
    // Loading by path leaves the stream unstarted.
    EXPECT_FALSE(SoundUtil::isBgmPlaying(0));
}

TEST_F(BgmRequestTest, StreamedEffectsAndEnvironmentLoopsUseChannelsThreeAndTwo) {
    // Streamed effects start at id 384 and environment loops at 784, and the rest of the id is the
    // slot: 384 is slot 0, 784 + 3 is slot 3. The first range plays on channel 3, the second on
    // channel 2.
    EXPECT_EQ(SoundUtil::playSe(384), 384);
    EXPECT_EQ(loaded(3), "RES:Sound/SE/stream/000_SHOE_RACK_CLOSE.vvs");
    EXPECT_EQ(SoundUtil::playSe(384 + 150), 384 + 150); // an empty slot only stops
    EXPECT_FALSE(SoundUtil::getBgmPlayer()->isStarted(3));
    EXPECT_EQ(SoundUtil::playSe(784 + 3), 784 + 3);
    EXPECT_EQ(loaded(2), "RES:Sound/SE/env/03_HOME_EVENING01.vvs");
    EXPECT_TRUE(SoundUtil::getBgmPlayer()->isStarted(2));
    // The loop was started as slot 3 and is stopped through slot 10: an environment id stops
    // whatever loop channel 2 has.
    SoundUtil::stopSe(784 + 10);
    EXPECT_FALSE(SoundUtil::getBgmPlayer()->isStarted(2));
    EXPECT_EQ(loaded(0), "");
}

TEST_F(BgmRequestTest, RequestFieldsReachThePlayDescriptor) {
    // Each row gives the request's fields and what the library should receive. Pitch is held
    // between -2 and 1, so 3 becomes 1 and -4 becomes -2, while -0.5 passes unchanged. Fade
    // seconds become milliseconds, 1.5 giving 1500, and loop becomes -1 for on and 0 for off. A
    // start sample of 0 or below counts as no sample start.
    const struct {
        float pitch;
        bool loop;
        float fade;
        int32_t startSample;
        double sentPitch, sentLoop, sentFadeMs, sentOptions;
    } cases[] = {
        {3.0f, false, 1.5f, 4410, 1.0, 0.0, 1500.0, 0x18},      // a sample start gives a flag word
        {-0.5f, true, 0.0f, 0, -0.5, -1.0, 0.0, 0x8018},       // a start in seconds
        {-4.0f, true, -2.0f, -7, -2.0, -1.0, 0.0, 0x8018},     // a negative fade counts as none
    };
    for (const auto& c : cases) {
        // Without this a pass that sent no call would find the one from the pass before.
        vxsl::clearSoundCalls();
        BgmRequest request;
        request.id = 2;
        // The same id plays in each pass, so without the force the second and third requests would
        // be left alone.
        request.forceRestart = true;
        request.pitch = c.pitch;
        request.loop = c.loop;
        request.fadeInSeconds = c.fade;
        request.startSample = c.startSample;
        request.play();
        const auto call = vxsl::lastSoundCall("vxslStreamChannelPlaySimple", physical(0).getVoice()->getChannel());
        ASSERT_TRUE(call.has_value());
        // The recorder keeps arguments as doubles, which hold flag words of this size exactly, so
        // a plain comparison will do.
        EXPECT_EQ(call->args[1], c.sentOptions) << c.pitch;
        EXPECT_FLOAT_EQ(float(call->args[3]), float(c.sentPitch)) << c.pitch;
        EXPECT_EQ(call->args[5], c.sentLoop) << c.pitch;
        EXPECT_EQ(call->args[6], c.sentFadeMs) << c.pitch;
    }
    // Changing the loop on a running channel sends the same values as the play descriptor: 0 for
    // off, -1 for on.
    SoundUtil::setBgmLoop(false, 0);
    auto loop = vxsl::lastSoundCall("vxslStreamChannelSetLoopValue", physical(0).getVoice()->getChannel());
    ASSERT_TRUE(loop.has_value());
    EXPECT_EQ(loop->args[0], 0.0);
    SoundUtil::setBgmLoop(true, 0);
    loop = vxsl::lastSoundCall("vxslStreamChannelSetLoopValue", physical(0).getVoice()->getChannel());
    EXPECT_EQ(loop->args[0], -1.0);
}

TEST_F(BgmRequestTest, StreamPitchAndEnvironmentVolume) {
    // Both streams have to be running before the calls are cleared, so that what is recorded
    // afterwards comes from the pitch change alone.
    SoundUtil::playSe(384);
    SoundUtil::playSe(784);
    vxsl::clearSoundCalls();
    // One call reaches both stream channels, and 5 is cut to the same upper limit of 1 as a
    // request's pitch.
    SoundUtil::setStreamSePitch(5.0f);
    for (int32_t c : {2, 3}) {
        const auto call = vxsl::lastSoundCall("vxslStreamChannelSetPitch", physical(c).getVoice()->getChannel());
        ASSERT_TRUE(call.has_value()) << c;
        EXPECT_FLOAT_EQ(float(call->args[0]), 1.0f) << c;
    }
    SoundUtil::setEnvSeVolume(0.5f, 2.0f);
    // The option volume is multiplied into the request factor here, so the factor reads 0.5 times
    // the option value and not 0.5 itself.
    EXPECT_FLOAT_EQ(physical(2).getFactor(BgmStreamChannel::kFactorRequest),
                    0.5f * physical(2).getFactor(BgmStreamChannel::kFactorOption));
}
