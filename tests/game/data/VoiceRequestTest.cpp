// Voice requests by id against the framework's voice player.
#include "SoundRequestTestSupport.h"

namespace {

// Each bank's list holds 1000 voices, so ids are good up to 15999 and 16000 is the first one
// refused. The tests start voices by id, then read back either the channel state that SoundUtil
// reports or the values stored in the player's own channel.
class VoiceRequestTest : public soundtest::SoundRequestTest {
protected:
    void SetUp() override {
        SoundRequestTest::SetUp();
        // The lists must be on disk before loadVoiceBanks reads them, and the base SetUp must
        // already have started the sound front end and made the folder.
        writeVoiceLists(1000);
        ASSERT_TRUE(SoundUtil::loadVoiceBanks());
    }
    // The value as the player holds it, after conversion from the request's 0 to 128 scale.
    float sentPan(int32_t channel) const { return voices().getChannel(channel)->pan; }
};

} // namespace

TEST_F(VoiceRequestTest, IdsOutsideTheRangeStartNothing) {
    // The id comes back even when nothing starts, so the return value cannot show success; the
    // loop over the channels below does.
    EXPECT_EQ(SoundUtil::playVoice(16000, 0), 16000);
    EXPECT_EQ(SoundUtil::playVoice(-1, -1), -1);
    Voice3dRequest placed;
    placed.id = 16000;
    EXPECT_EQ(placed.play(-1), 16000);
    for (int32_t c = 0; c < SoundUtil::kVoiceChannelCount; ++c)
        EXPECT_EQ(SoundUtil::getVoiceOnChannel(c), -1);
    EXPECT_EQ(SoundUtil::playVoice(15999, 3), 15999);
    EXPECT_EQ(SoundUtil::getVoiceOnChannel(3), 15999);
    EXPECT_EQ(SoundUtil::getVoiceOnChannel(4), -1);
    EXPECT_EQ(SoundUtil::getVoiceOnChannel(-1), -1);
}

// The scale is (pan - 64) / 64, held to -1..1: 96 gives 0.5, 300 would give 3.69 and is cut to 1,
// and -3 is cut to -1.
TEST_F(VoiceRequestTest, PanReachesThePlayerOnTheUnitScaleAndTheDefaultIsCentred) {
    SoundUtil::playVoice(10, 0);
    EXPECT_FLOAT_EQ(sentPan(0), 0.0f);
    const struct {
        float pan, sent;
    } cases[] = {{0.0f, -1.0f}, {64.0f, 0.0f}, {128.0f, 1.0f}, {300.0f, 1.0f}, {-3.0f, -1.0f}};
    for (const auto& c : cases) {
        VoiceRequest request;
        request.id = 11;
        request.pan = c.pan;
        request.play(1);
        EXPECT_FLOAT_EQ(sentPan(1), c.sent) << c.pan;
    }
    SoundUtil::setVoicePan(96.0f, 1);
    EXPECT_FLOAT_EQ(sentPan(1), 0.5f);
}

TEST_F(VoiceRequestTest, AutomaticChannelsFillUpAndAFifthVoiceStartsNothing) {
    // The ids are 1000 apart, so each comes from a different series list, and they take channels 0
    // to 3 in order.
    for (int32_t id : {100, 1100, 2100, 3100})
        SoundUtil::playVoiceAuto(id);
    EXPECT_EQ(SoundUtil::getVoiceOnChannel(3), 3100);
    SoundUtil::playVoiceAuto(4100);
    // With the four channels taken, the new voice is neither queued nor put in place of an older
    // one.
    EXPECT_FALSE(SoundUtil::isVoiceHeld(4100));
    EXPECT_EQ(SoundUtil::findVoiceChannel(2100), 2);
    SoundUtil::stopVoiceById(2100);
    EXPECT_FALSE(SoundUtil::isVoicePlaying(2100));
    EXPECT_EQ(SoundUtil::findVoiceChannel(2100), -1);
    SoundUtil::stopVoice(0);
    EXPECT_FALSE(SoundUtil::isVoiceChannelPlaying(0));
    EXPECT_TRUE(SoundUtil::isVoiceChannelPlaying(1));
}

TEST_F(VoiceRequestTest, PlacedVoicesCarryPositionAndDistances) {
    Voice3dRequest request;
    request.id = 7;
    request.position = Vector4(1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ(request.play(2), 7);
    const ambrix::AXVoicePlayer::Channel& channel = *voices().getChannel(2);
    EXPECT_TRUE(channel.positional);
    EXPECT_FLOAT_EQ(channel.position[1], 2.0f);
    // The request's fourth component is 0, yet the channel holds 1.
    EXPECT_FLOAT_EQ(channel.position[3], 1.0f);
    EXPECT_FLOAT_EQ(channel.maxDistance, 10000.0f);
    EXPECT_FLOAT_EQ(channel.minDistance, 400.0f);
}

TEST_F(VoiceRequestTest, VolumeSettingIsAppliedAsTheMasterVoiceVolume) {
    EXPECT_EQ(SoundUtil::getVoiceVolumeSetting(), 60);
    SoundUtil::setVoiceVolumeSetting(80);
    EXPECT_FLOAT_EQ(SoundUtil::getVoiceVolume(), 0.8f);
    EXPECT_FLOAT_EQ(voices().getMasterVolume(), 0.8f);
    SoundUtil::playVoice(5, 0);
    SoundUtil::setVoiceVolume(0.5f, 0);
    // The channel's own volume is multiplied by the master volume and a fixed factor: 0.5 x 0.8 x
    // 0.495 = 0.198.
    EXPECT_FLOAT_EQ(voices().getChannel(0)->outputVolume, 0.5f * 0.8f * 0.495f);
    SoundUtil::setVoicePitch(-7.0f, 0);
    EXPECT_FLOAT_EQ(voices().getChannel(0)->pitch, -2.0f);
    // Puts the default back so that 80 cannot carry over into a later test in the same process.
    SoundUtil::setVoiceVolumeSetting(SoundUtil::kDefaultVoiceVolumeSetting);
}
