// Voice requests by id against the framework's voice player, set up by the sound front end over
// sound device 0.
#include "../SoundRequestTestSupport.h"
#include "framework/FrameworkProbe.h"

#include <cmath>
#include <string>
#include <vector>

#include "platform/threads/Threads.h"

#include "DemoDataSet.h"
#include "DemoTables.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/sound/SoundStreamSupport.h"

namespace {

// Plays voices by id and follows them from the request to the voice player's channel and on to the
// stream track. The fixture writes the voice lists and loads the voice banks without the full
// sound start-up. A request fills its channel at once, but the voice is started by the next
// updateSound, and the track takes its volume later still, while the device is stepped. The demo
// test uses the base fixture instead, because its lists come from a mounted archive.
class VoiceRequestTest : public soundtest::SoundRequestTest {
protected:
    void SetUp() override {
        SoundRequestTest::SetUp();
        // A full thousand entries per list lets ids at the end of a series, such as 15999, find
        // their entry.
        writeVoiceLists(1000);
        ASSERT_TRUE(SoundUtil::loadVoiceBanks());
    }
    float sentPan(int32_t channel) const { return voices().getChannel(channel)->pan; }
    // The volume the channel's track was last given.
    static float trackVolume(int32_t channel) {
        // The channel number is also the track number in the in-memory stream player.
        S_STREAM_STATUS status;
        EXPECT_TRUE(ambrix::getVoiceStatus(ambrix::getInMemoryStreamPlayer(), uint32_t(channel), &status));
        return status.volumeB;
    }
    // Steps the device until the track's player has taken the volume (two seconds at most).
    static float settledTrackVolume(int32_t channel, float expected) {
        // The loop gives up after 2000 rounds and returns the last value read, so a volume that
        // never arrives fails in the caller's comparison instead of hanging.
        for (int i = 0; i < 2000 && std::fabs(trackVolume(channel) - expected) > 1e-6f; ++i) {
            ambrix::getSoundDevice()->step();
            platform::Sleep(1);
        }
        return trackVolume(channel);
    }
};

} // namespace

TEST_F(VoiceRequestTest, IdsOutsideTheRangeStartNothing) {
    // The id comes back even when nothing starts, so the channels have to be inspected to tell.
    EXPECT_EQ(SoundUtil::playVoice(16000, 0), 16000);
    EXPECT_EQ(SoundUtil::playVoice(-1, -1), -1);
    Voice3dRequest placed;
    placed.id = 16000;
    EXPECT_EQ(placed.play(-1), 16000);
    for (int32_t c = 0; c < SoundUtil::kVoiceChannelCount; ++c)
        EXPECT_EQ(SoundUtil::getVoiceOnChannel(c), -1);
    // The last valid id on the last channel; asking about channel 4 or -1 answers -1, the same as
    // an empty channel.
    EXPECT_EQ(SoundUtil::playVoice(15999, 3), 15999);
    EXPECT_EQ(SoundUtil::getVoiceOnChannel(3), 15999);
    EXPECT_EQ(SoundUtil::getVoiceOnChannel(4), -1);
    EXPECT_EQ(SoundUtil::getVoiceOnChannel(-1), -1);
}

TEST_F(VoiceRequestTest, PanReachesThePlayerOnTheUnitScaleAndTheDefaultIsCentred) {
    SoundUtil::playVoice(10, 0);
    EXPECT_FLOAT_EQ(sentPan(0), 0.0f);
    const struct {
        float pan, sent;
    } cases[] = {{0.0f, -1.0f}, {64.0f, 0.0f}, {128.0f, 1.0f}, {300.0f, 1.0f}, {-3.0f, -1.0f}};
    for (const auto& c : cases) {
        // A fresh request per case keeps the other fields at their defaults, and each one replaces
        // the voice on channel 1.
        VoiceRequest request;
        request.id = 11;
        request.pan = c.pan;
        request.play(1);
        EXPECT_FLOAT_EQ(sentPan(1), c.sent) << c.pan;
    }
    // Changing the pan of a channel uses the same scale as a request: (96 - 64) / 64 = 0.5.
    SoundUtil::setVoicePan(96.0f, 1);
    EXPECT_FLOAT_EQ(sentPan(1), 0.5f);
}

TEST_F(VoiceRequestTest, AutomaticChannelsFillUpAndAFifthVoiceStartsNothing) {
    // Automatic requests take the channels in order, so 2100 lands on channel 2 and 3100 on
    // channel 3.
    for (int32_t id : {100, 1100, 2100, 3100})
        SoundUtil::playVoiceAuto(id);
    EXPECT_EQ(SoundUtil::getVoiceOnChannel(3), 3100);
    EXPECT_FALSE(SoundUtil::isVoicePlaying(100)); // held, started by the next update
    // Even with no time elapsed, the update starts the held voices, which the later stop checks
    // depend on.
    ambrix::updateSound(0.0f);
    // With the four channels taken, a further voice is dropped: it neither waits nor displaces
    // another.
    SoundUtil::playVoiceAuto(4100);
    EXPECT_FALSE(SoundUtil::isVoiceHeld(4100));
    EXPECT_EQ(SoundUtil::findVoiceChannel(2100), 2);
    // Stopping by id also releases the channel, so the voice can no longer be found on one.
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
    // The w given as 0 is stored as 1 in the channel, as a position needs.
    request.position = Vector4(1.0f, 2.0f, 3.0f, 0.0f);
    EXPECT_EQ(request.play(2), 7);
    const ambrix::AXVoicePlayer::Channel& channel = *voices().getChannel(2);
    EXPECT_TRUE(channel.state & ambrix::AXVoicePlayer::kStatePositional);
    EXPECT_FLOAT_EQ(channel.position[1], 2.0f);
    EXPECT_FLOAT_EQ(channel.position[3], 1.0f);
    // The request sets no distances, so these two are its defaults.
    EXPECT_FLOAT_EQ(channel.maxDistance, 10000.0f);
    EXPECT_FLOAT_EQ(channel.minDistance, 400.0f);
}

TEST_F(VoiceRequestTest, VolumeSettingIsAppliedAsTheMasterVoiceVolume) {
    EXPECT_EQ(SoundUtil::getVoiceVolumeSetting(), 60);
    // The setting is a percentage, so 80 becomes a master volume of 0.8.
    SoundUtil::setVoiceVolumeSetting(80);
    EXPECT_FLOAT_EQ(SoundUtil::getVoiceVolume(), 0.8f);
    EXPECT_FLOAT_EQ(voices().getMasterVolume(), 0.8f);
    SoundUtil::playVoice(5, 0);
    // The voice has to be started before its track can report a volume.
    ambrix::updateSound(0.0f);
    EXPECT_FLOAT_EQ(settledTrackVolume(0, 0.8f * 0.495f), 0.8f * 0.495f);
    SoundUtil::setVoiceVolume(0.5f, 0);
    // Channel volume and master volume multiply with a constant 0.495: 0.8 * 0.495 = 0.396 at
    // first, then 0.5 * 0.8 * 0.495 = 0.198 once the channel is set to 0.5.
    EXPECT_FLOAT_EQ(settledTrackVolume(0, 0.5f * 0.8f * 0.495f), 0.5f * 0.8f * 0.495f);
    SoundUtil::setVoicePitch(-7.0f, 0);
    // Pitch is clamped rather than refused, so -7 is stored as -2.
    EXPECT_FLOAT_EQ(voices().getChannel(0)->pitch, -2.0f);
    // The setting is not part of the fixture, so it is put back for tests that run later in the
    // same process.
    SoundUtil::setVoiceVolumeSetting(SoundUtil::kDefaultVoiceVolumeSetting);
}

using DemoVoiceSeriesTest = soundtest::SoundRequestTest;

// The demo set's series (0, 1, 8, 10 and 14) are read from the mounted archive, which holds them
// whole: every number of a series has its entry, the numbers four apart sharing one of the
// series' four WAV voices, so the battle's voice numbers (1102, 1148, ...) and the later events'
// (8152, 10084, 14379, ...) load a voice that plays.
TEST_F(DemoVoiceSeriesTest, VoicesOfTheDemoSeriesPlayFromTheArchive) {
    demodata::DemoDataSet demo;
    // The order matters: the voices go into the set before it is written, and the archive is
    // mounted before the banks look for their lists.
    demodata::writeVoiceSeries(demo);
    std::string error;
    ASSERT_TRUE(demo.write(m_folder.string(), &error)) << error;
    ASSERT_TRUE(ambrix::mountArchive(0, "ROOT:/Data/PACK00_01.PAK"));
    ASSERT_TRUE(SoundUtil::loadVoiceBanks());
    for (int32_t series : {0, 1, 8, 10, 14})
        ASSERT_EQ(FrameworkProbe::seriesList(voices(), series)->size(), 1000u) << series;
    // Series that the set does not hold have empty lists, and loading the banks still succeeds.
    for (int32_t series : {2, 9, 15})
        EXPECT_TRUE(FrameworkProbe::seriesList(voices(), series)->empty()) << series;
    const std::vector<ambrix::VoiceListEntry>& list = *FrameworkProbe::seriesList(voices(), 1);
    // Entries repeat every four numbers: 148 % 4 = 0 shares the voice of entry 0, and 999 % 4 = 3
    // that of entry 3.
    EXPECT_EQ(list[148].offset, list[0].offset);
    EXPECT_EQ(list[999].offset, list[3].offset);
    EXPECT_NE(list[1].offset, list[0].offset);

    SoundUtil::playVoice(1148, 2);
    ASSERT_EQ(SoundUtil::getVoiceOnChannel(2), 1148);
    const ambrix::AXVoicePlayer::Channel& channel = *voices().getChannel(2);
    // The data is in the channel's buffer as soon as playVoice returns, before any update. Entry
    // 148 shares voice 0, so the size is compared with that of entry 0.
    EXPECT_EQ(uint32_t(channel.loadedSize), list[0].size);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(channel.buffer), 4), "RIFF");
    // A WAV file starts with "RIFF", a four-byte size and then "WAVE", hence the offset of 8.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(channel.buffer) + 8, 4), "WAVE");
    ambrix::updateSound(0.0f);
    EXPECT_TRUE(SoundUtil::isVoicePlaying(1148));
    SoundUtil::playVoice(2, 0); // series 0
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(voices().getChannel(0)->buffer), 4), "RIFF");
    // Five series have entries but two are open, the ones played from so far (1 and 0), so loading
    // the lists does not by itself leave a series open.
    EXPECT_EQ(voices().getOpenSeriesCount(), 2);
    SoundUtil::playVoice(14379, 3);
    ASSERT_EQ(SoundUtil::getVoiceOnChannel(3), 14379);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(voices().getChannel(3)->buffer), 4), "RIFF");
    // 14379 is series 14, number 379.
    EXPECT_EQ(uint32_t(voices().getChannel(3)->loadedSize), (*FrameworkProbe::seriesList(voices(), 14))[379].size);
}
