// The voice player: series lists, which voices can be prepared, channel choice, volumes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PackArchiveTestSupport.h"
#include "VoiceSeriesListSupport.h"
#include "ambrix/sound/AXVoicePlayer.h"
#include "ambrix/sound/SoundFrontEnd.h"

using ambrix::AXVoicePlayer;
using ambrix::VoiceListEntry;
using ambrix::VoicePlayRequest;
using ambrix::VoicePlayRequest3D;
using voicetest::seriesList;

namespace {

class VoicePlayerTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        m_player.reset();
        // Series 1: voice 1000 fits, voice 1001 fills the buffer exactly, voice 1002 one byte less.
        writeFile("s1.fpl", seriesList({{100, 0}, {460800, 100}, {460799, 460900}}, 3));
        m_player.registerSeries(1, "ROOT:/s1.fp", "ROOT:/s1.fpl");
    }
    VoicePlayRequest voice(int32_t id) {
        VoicePlayRequest r;
        r.voice = id;
        return r;
    }
    AXVoicePlayer m_player;
};

} // namespace

TEST_F(VoicePlayerTest, SeriesListsAreReadAndMalformedOnesLeaveTheSlotEmpty) {
    ASSERT_EQ(m_player.getSeriesList(1)->size(), 3u);
    EXPECT_EQ((*m_player.getSeriesList(1))[2].offset, 460900u);
    EXPECT_STREQ(m_player.getSeriesPath(1), "ROOT:/s1.fp");

    writeFile("short.fpl", seriesList({{10, 0}}, 2)); // claims two entries, holds one
    m_player.registerSeries(2, "ROOT:/s2.fp", "ROOT:/short.fpl");
    EXPECT_TRUE(m_player.getSeriesList(2)->empty());
    m_player.registerSeries(3, "ROOT:/s3.fp", "ROOT:/missing.fpl");
    EXPECT_TRUE(m_player.getSeriesList(3)->empty());
    EXPECT_STREQ(m_player.getSeriesPath(3), "ROOT:/s3.fp");
    m_player.registerSeries(40, "ROOT:/x.fp", "ROOT:/s1.fpl");
    EXPECT_EQ(m_player.getSeriesList(40), nullptr);

    std::vector<VoiceListEntry> out;
    const std::vector<uint8_t> huge = seriesList({}, 0xFFFFFFFFu);
    EXPECT_FALSE(AXVoicePlayer::parseSeriesList(huge.data(), huge.size(), out));
    EXPECT_FALSE(AXVoicePlayer::parseSeriesList(huge.data(), 3, out));
}

TEST_F(VoicePlayerTest, OnlyVoicesListedAndSmallerThanTheBufferPlay) {
    const struct {
        int32_t voice;
        bool plays;
    } cases[] = {{1000, true}, {1001, false}, {1002, true}, {1003, false}, {999, false}, {-1, false}};
    for (const auto& c : cases) {
        m_player.stop(0);
        m_player.play2DOn(0, voice(c.voice));
        EXPECT_EQ(m_player.getVoice(0), c.plays ? c.voice : -1) << c.voice;
        EXPECT_EQ(m_player.isPlaying(0), c.plays) << c.voice;
    }
    m_player.play2DOn(4, voice(1000));
    EXPECT_EQ(m_player.getVoice(4), -1);
}

TEST_F(VoicePlayerTest, PlayTakesTheLowestFreeChannelUntilAllFourHoldVoices) {
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_player.play2D(voice(1000)), i);
    EXPECT_EQ(m_player.play2D(voice(1002)), -1);
    m_player.stop(2);
    EXPECT_EQ(m_player.play2D(voice(1002)), 2);
    EXPECT_EQ(m_player.getVoice(2), 1002);
}

TEST_F(VoicePlayerTest, VolumesPitchAndMasterVolume) {
    VoicePlayRequest plain = voice(1000);
    plain.volume = 0.5f;
    plain.pitch = 4.0f;
    plain.pan = -1.0f;
    m_player.play2DOn(0, plain);
    VoicePlayRequest3D placed;
    placed.voice = 1002;
    m_player.play3DOn(1, placed);
    const AXVoicePlayer::Channel& c0 = *m_player.getChannel(0);
    const AXVoicePlayer::Channel& c1 = *m_player.getChannel(1);
    EXPECT_FLOAT_EQ(c0.outputVolume, 0.5f * 0.495f);
    EXPECT_FLOAT_EQ(c0.pitch, 1.0f);
    EXPECT_FLOAT_EQ(c0.pan, -1.0f);
    EXPECT_FLOAT_EQ(c1.outputVolume, 1.0f);
    EXPECT_FLOAT_EQ(c1.minDistance, 400.0f);
    EXPECT_FLOAT_EQ(c1.maxDistance, 10000.0f);
    m_player.setMasterVolume(0.6f);
    EXPECT_FLOAT_EQ(c0.outputVolume, 0.5f * 0.6f * 0.495f);
    EXPECT_FLOAT_EQ(c1.outputVolume, 1.0f); // a placed voice keeps its level
}

// The one player outlives the framework heaps its lists come from, so the sound front end's
// shut-down must hand their storage back, with or without a sound device.
TEST_F(VoicePlayerTest, TheSoundShutDownReleasesTheProcessPlayersSeries) {
    AXVoicePlayer& player = AXVoicePlayer::getInstance();
    player.registerSeries(1, "ROOT:/s1.fp", "ROOT:/s1.fpl");
    player.play2DOn(0, voice(1000));
    ASSERT_EQ(player.getSeriesList(1)->size(), 3u);

    ambrix::terminateSound();
    EXPECT_EQ(player.getSeriesList(1)->capacity(), 0u);
    EXPECT_STREQ(player.getSeriesPath(1), "");
    EXPECT_EQ(player.getVoice(0), -1);
    player.play2DOn(0, voice(1000)); // nothing is registered any more
    EXPECT_FALSE(player.isPlaying(0));

    // A path longer than the slot keeps its first 127 bytes.
    const std::string longPath(200, 'p');
    player.registerSeries(2, longPath.c_str(), nullptr);
    EXPECT_EQ(std::string(player.getSeriesPath(2)), longPath.substr(0, 127));
    player.release();
}
