// The voice player over the sound library's track player under manual pacing: series lists, voice numbering, which voices
// can be read, the open series files, channel choice, the start, pause, resume, end and stop of a
// channel at the update, volumes and positions as the track player receives them, and release.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "../sound/SoundTestSupport.h"
#include "PackArchiveTestSupport.h"
#include "VoiceSeriesListSupport.h"
#include "ambrix/sound/AXVoicePlayer.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/frontend/SoundStreamPlayer.h"
#include "sound/SoundCallRecorder.h"
#include "vxsl/calls/SoundCalls.h"
#include "StreamWriters.h"
#include "platform/audio/Audio.h"
#include "framework/FrameworkProbe.h"

using ambrix::AXVoicePlayer;
using ambrix::VoiceListEntry;
using ambrix::VoicePlayRequest;
using ambrix::VoicePlayRequest3D;
using voicetest::seriesList;

namespace {

constexpr uint32_t kSmallVoiceBytes = 4;

class VoicePlayerTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        // Voices play only as far as a test renders them.
        platform::setAudioPacing(platform::AudioPacing::manual);
        vxsl::setSoundCallRecording(true);
        vxgl::S_SOUND_DEVICE_DESC desc;
        m_device = vxgl::createSoundDevice(0, desc, &m_heap);
        ASSERT_NE(m_device, nullptr);
        m_tracks = m_device->createInMemoryStreamPlayer(4, nullptr);
        ASSERT_NE(m_tracks, nullptr);
        m_player.initialize(m_device, m_tracks, &m_heap);
        ASSERT_TRUE(m_player.isInitialized());
        // Series 1: voice 1000 fits, voice 1001 fills the buffer exactly, voice 1002 one byte less,
        // voice 1003 lies past the end of the series file.
        writeFile("s1.fpl", seriesList({{100, 0}, {460800, 100}, {460799, 460900}, {10, 921699}}, 4));
        writeFile("s1.fp", seriesOfWaves({100, 460800, 460799}, 921699));
        m_player.registerSeries(1, "ROOT:/s1.fp", "ROOT:/s1.fpl");
        vxsl::clearSoundCalls();
    }
    void TearDown() override {
        m_player.release();
        if (m_tracks != nullptr)
            m_tracks->release();
        if (m_device != nullptr)
            m_device->release();
        EXPECT_EQ(m_heap.liveBlocks(), 0u);
        vxsl::setSoundCallRecording(false);
        platform::setAudioPacing(platform::AudioPacing::clock);
        packtest::FileSystemTest::TearDown();
    }

    // A series file of the given size holding one WAV voice of each size, back to back (8-bit
    // mono, so every size above the 44-byte head is a whole number of frames).
    static std::vector<uint8_t> seriesOfWaves(const std::vector<uint32_t>& sizes, size_t total) {
        std::vector<uint8_t> bytes;
        for (uint32_t size : sizes) {
            soundstream::WavSpec spec;
            spec.channels = 1;
            spec.bitsPerSample = 8;
            spec.data.assign(size - 44, 0x90);
            const std::vector<uint8_t> wav = soundstream::buildWav(spec);
            bytes.insert(bytes.end(), wav.begin(), wav.end());
        }
        bytes.resize(total, 0x5A);
        return bytes;
    }
    // Steps the device and renders passes until the track no longer plays.
    bool finishTrack(uint32_t track) {
        for (int pass = 0; pass < 200; ++pass) {
            S_STREAM_STATUS status;
            vxslTrackPlayerGetTrackStatusByIndex(m_tracks->getPlayer(), track, &status, nullptr);
            if ((status.status & VXSL_STREAM_PLAYING) == 0)
                return true;
            m_device->step();
            platform::renderAudioPasses(1);
            platform::Sleep(1);
        }
        return false;
    }

    // Steps the device (no audio passes) until the condition holds or two seconds went by.
    bool settle(const std::function<bool()>& condition) {
        for (int i = 0; i < 2000; ++i) {
            if (condition())
                return true;
            m_device->step();
            platform::Sleep(1);
        }
        return false;
    }

    // A series of 1,000 small voices whose bytes are their own voice numbers.
    void writeNumberedSeries(int32_t series) {
        std::vector<VoiceListEntry> entries;
        std::vector<uint8_t> bytes;
        for (uint32_t k = 0; k < 1000; ++k) {
            entries.push_back({kSmallVoiceBytes, k * kSmallVoiceBytes});
            const uint32_t voice = uint32_t(series) * 1000 + k;
            for (int i = 0; i < 4; ++i)
                bytes.push_back(uint8_t(voice >> (8 * i)));
        }
        const std::string name = "n" + std::to_string(series);
        writeFile(name + ".fpl", seriesList(entries, 1000));
        writeFile(name + ".fp", bytes);
        m_player.registerSeries(series, ("ROOT:/" + name + ".fp").c_str(),
                                ("ROOT:/" + name + ".fpl").c_str());
    }
    uint32_t bufferWord(int32_t channel) const {
        uint32_t word = 0;
        std::memcpy(&word, m_player.getChannel(channel)->buffer, sizeof word);
        return word;
    }
    static VoicePlayRequest voice(int32_t id) {
        VoicePlayRequest r;
        r.voice = id;
        return r;
    }
    static size_t calls(const char* function) { return vxsl::countSoundCalls(function); }
    static std::vector<double> lastArgs(const char* function) {
        const auto call = vxsl::lastSoundCall(function);
        return call ? call->args : std::vector<double>{};
    }

    soundtest::CountingHeap m_heap;
    vxgl::CSoundDevice* m_device = nullptr;
    vxgl::CSoundInMemoryStreamPlayer* m_tracks = nullptr;
    AXVoicePlayer m_player;
};

} // namespace

TEST_F(VoicePlayerTest, SeriesListsAreReadAndMalformedOnesLeaveTheSlotEmpty) {
    ASSERT_EQ(FrameworkProbe::seriesList(m_player, 1)->size(), 4u);
    EXPECT_EQ((*FrameworkProbe::seriesList(m_player, 1))[2].offset, 460900u);
    EXPECT_STREQ(FrameworkProbe::seriesPath(m_player, 1), "ROOT:/s1.fp");

    writeFile("short.fpl", seriesList({{10, 0}}, 2)); // claims two entries, holds one
    m_player.registerSeries(2, "ROOT:/s2.fp", "ROOT:/short.fpl");
    EXPECT_TRUE(FrameworkProbe::seriesList(m_player, 2)->empty());
    m_player.registerSeries(3, "ROOT:/s3.fp", "ROOT:/missing.fpl");
    EXPECT_TRUE(FrameworkProbe::seriesList(m_player, 3)->empty());
    EXPECT_STREQ(FrameworkProbe::seriesPath(m_player, 3), "ROOT:/s3.fp");
    m_player.registerSeries(40, "ROOT:/x.fp", "ROOT:/s1.fpl");
    EXPECT_EQ(FrameworkProbe::seriesList(m_player, 40), nullptr);
    // A path longer than the slot keeps its first 127 bytes.
    const std::string longPath(200, 'p');
    m_player.registerSeries(4, longPath.c_str(), nullptr);
    EXPECT_EQ(std::string(FrameworkProbe::seriesPath(m_player, 4)), longPath.substr(0, 127));

    std::vector<VoiceListEntry> out;
    const std::vector<uint8_t> huge = seriesList({}, 0xFFFFFFFFu);
    EXPECT_FALSE(AXVoicePlayer::parseSeriesList(huge.data(), huge.size(), out));
    EXPECT_FALSE(AXVoicePlayer::parseSeriesList(huge.data(), 3, out));
}

TEST_F(VoicePlayerTest, VoiceNumbersNameTheirSeriesAndIndex) {
    for (int32_t series : {0, 1, 15})
        writeNumberedSeries(series);
    for (int32_t id : {0, 999, 1000, 1999, 15999}) {
        m_player.play2DOn(0, voice(id));
        ASSERT_EQ(m_player.getVoice(0), id);
        EXPECT_EQ(bufferWord(0), uint32_t(id)) << id;
        EXPECT_EQ(m_player.getChannel(0)->loadedSize, int32_t(kSmallVoiceBytes));
        m_player.update(0.0f);
        m_player.stop(0);
    }
    // Beyond the registered series, past a list's end and negative numbers read nothing.
    for (int32_t id : {2000, 16000, 40000, -1}) {
        m_player.play2DOn(1, voice(id));
        EXPECT_EQ(m_player.getVoice(1), -1) << id;
    }
}

TEST_F(VoicePlayerTest, OnlyVoicesThatFitTheBufferAndLieInsideTheSeriesFileAreRead) {
    const struct {
        int32_t voice;
        bool read;
    } cases[] = {{1000, true}, {1001, false}, {1002, true}, {1003, false}, {1004, false}, {999, false}};
    for (const auto& c : cases) {
        m_player.play2DOn(0, voice(c.voice));
        EXPECT_EQ(m_player.getVoice(0), c.read ? c.voice : -1) << c.voice;
        m_player.update(0.0f);
        EXPECT_EQ(m_player.isPlaying(0), c.read) << c.voice;
        m_player.stop(0);
    }
    // An empty list plays nothing.
    writeFile("empty.fpl", seriesList({}, 0));
    m_player.registerSeries(2, "ROOT:/s1.fp", "ROOT:/empty.fpl");
    EXPECT_FALSE(m_player.preload(0, 2000));
    EXPECT_TRUE(m_player.preload(0, 1000));
    EXPECT_TRUE(m_player.getChannel(0)->state & AXVoicePlayer::kStatePreloaded);
    m_player.play2DOn(4, voice(1000));
    EXPECT_EQ(m_player.getVoice(4), -1);
}

TEST_F(VoicePlayerTest, AThirdSeriesClosesTheOldestOpenFile) {
    for (int32_t series : {2, 3, 4})
        writeNumberedSeries(series);
    m_player.play2DOn(0, voice(2000));
    m_player.play2DOn(1, voice(3000));
    m_player.play2DOn(2, voice(2001)); // already open
    ASSERT_EQ(m_player.getOpenSeriesCount(), 2);
    m_player.play2DOn(3, voice(4000));
    ASSERT_EQ(m_player.getOpenSeriesCount(), 2);
    EXPECT_STREQ(FrameworkProbe::openSeriesPath(m_player, 0), "ROOT:/n3.fp");
    EXPECT_STREQ(FrameworkProbe::openSeriesPath(m_player, 1), "ROOT:/n4.fp");
    EXPECT_EQ(bufferWord(3), 4000u);
    // The closed series opens again when it is read next.
    m_player.play2DOn(0, voice(2002));
    EXPECT_EQ(bufferWord(0), 2002u);
    EXPECT_STREQ(FrameworkProbe::openSeriesPath(m_player, 0), "ROOT:/n4.fp");
}

TEST_F(VoicePlayerTest, VoicesStartAtTheNextUpdateWithTheirPlayRecords) {
    VoicePlayRequest plain = voice(1000);
    plain.volume = 0.5f;
    plain.pitch = 4.0f;
    plain.pan = -1.0f;
    m_player.play2DOn(0, plain);
    VoicePlayRequest3D placed;
    placed.voice = 1002;
    placed.position[0] = 10.0f;
    placed.position[3] = 0.0f;
    m_player.play3DOn(1, placed);
    EXPECT_EQ(calls("vxslTrackPlayerPlay") + calls("vxslTrackPlayerPlay3d"), 0u);
    EXPECT_FALSE(m_player.isPlaying(0));

    m_player.update(0.0f);
    // Mask, stream offset, volume, pitch, send level, cutoff, fade-in, pan.
    const std::vector<double> play = lastArgs("vxslTrackPlayerPlay");
    ASSERT_EQ(play.size(), 8u);
    EXPECT_EQ(play[0], 1.0);
    EXPECT_EQ(play[1], 0.0);
    EXPECT_FLOAT_EQ(float(play[2]), 0.5f * 0.495f);
    EXPECT_EQ(play[3], 1.0);
    EXPECT_EQ(play[4], 0.5);
    EXPECT_EQ(play[7], -1.0);
    // Mask, offset, volume, pitch, send, cutoff, fade-in, position x y z, distances.
    const std::vector<double> play3d = lastArgs("vxslTrackPlayerPlay3d");
    ASSERT_EQ(play3d.size(), 12u);
    EXPECT_EQ(play3d[0], 2.0);
    EXPECT_FLOAT_EQ(float(play3d[2]), 0.495f); // not playing yet: the plain scale
    EXPECT_EQ(play3d[7], 10.0);
    EXPECT_EQ(play3d[10], 400.0);
    EXPECT_EQ(play3d[11], 10000.0);
    EXPECT_TRUE(m_player.isPlaying2D(0));
    EXPECT_TRUE(m_player.isPlaying3D(1));
    EXPECT_TRUE(m_player.isAnyPlaying());
    EXPECT_TRUE(m_player.getChannel(0)->state & AXVoicePlayer::kStatePlaying);
    EXPECT_FLOAT_EQ(m_player.getLevel(0), 0.0f);

    // A second update starts nothing again.
    m_player.update(0.0f);
    EXPECT_EQ(calls("vxslTrackPlayerPlay"), 1u);
}

TEST_F(VoicePlayerTest, PlayTakesTheLowestFreeChannelUntilAllFourHoldVoices) {
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_player.play2D(voice(1000)), i);
    EXPECT_EQ(m_player.play2D(voice(1002)), -1);
    m_player.update(0.0f);
    m_player.stop(2);
    EXPECT_EQ(m_player.play2D(voice(1002)), 2);
    EXPECT_EQ(m_player.getVoice(2), 1002);
}

TEST_F(VoicePlayerTest, StopBeforeTheStartKeepsTheVoiceFromPlaying) {
    m_player.play2DOn(0, voice(1000));
    m_player.stop(0);
    // The cancelled read is collected by the next update, which frees the channel.
    EXPECT_EQ(m_player.getVoice(0), 1000);
    m_player.update(0.0f);
    EXPECT_EQ(m_player.getVoice(0), -1);
    EXPECT_FALSE(m_player.isPlaying(0));
    EXPECT_EQ(calls("vxslTrackPlayerPlay"), 0u);
    EXPECT_EQ(calls("vxslTrackPlayerStop"), 0u);

    // cancelLoads does the same for every channel whose start is still to come.
    m_player.play2DOn(1, voice(1000));
    m_player.play2DOn(2, voice(1002));
    m_player.cancelLoads();
    m_player.update(0.0f);
    EXPECT_EQ(m_player.getVoice(1), -1);
    EXPECT_EQ(m_player.getVoice(2), -1);
    EXPECT_EQ(calls("vxslTrackPlayerPlay"), 0u);
}

TEST_F(VoicePlayerTest, StoppingAPlayingVoiceStopsItsTrackAndFreesTheChannel) {
    m_player.play2DOn(3, voice(1000));
    m_player.update(0.0f);
    ASSERT_TRUE(m_player.isPlaying(3));
    m_player.stop(3, 200);
    EXPECT_EQ(lastArgs("vxslTrackPlayerStop"), (std::vector<double>{8.0, 200.0, 0.0}));
    EXPECT_EQ(lastArgs("vxslDeviceUpdate"), std::vector<double>{65536.0});
    EXPECT_EQ(m_player.getVoice(3), -1);
    EXPECT_FALSE(m_player.isPlaying(3));
    // A busy channel is stopped before a new voice is read into it.
    m_player.play2DOn(3, voice(1000));
    m_player.update(0.0f);
    m_player.play2DOn(3, voice(1002));
    EXPECT_EQ(calls("vxslTrackPlayerStop"), 2u);
    EXPECT_EQ(m_player.getVoice(3), 1002);
}

TEST_F(VoicePlayerTest, AVoiceThatEndsFreesItsChannelAtTheNextUpdate) {
    m_player.play2DOn(1, voice(1000));
    m_player.update(0.0f);
    ASSERT_TRUE(finishTrack(1));
    EXPECT_EQ(m_player.getVoice(1), 1000);
    m_player.update(0.0f);
    EXPECT_EQ(m_player.getVoice(1), -1);
    EXPECT_FALSE(m_player.getChannel(1)->state & AXVoicePlayer::kStatePlaying);
}

TEST_F(VoicePlayerTest, PauseAndResumeAreAppliedByTheUpdate) {
    m_player.setPaused(0, true); // a free channel takes no request
    EXPECT_EQ(m_player.getChannel(0)->state, 0u);
    m_player.play2DOn(0, voice(1000));
    m_player.setPaused(0, true);
    m_player.update(0.0f); // starts, then pauses
    EXPECT_EQ(lastArgs("vxslTrackPlayerPause"), (std::vector<double>{1.0, 1.0, 0.0}));
    EXPECT_TRUE(settle([&] { return m_player.isFlag3Set(0); })) << "the pause reaches the track at a step";
    EXPECT_TRUE(m_player.isAnyFlag3Set());
    EXPECT_TRUE(m_player.getChannel(0)->state & AXVoicePlayer::kStatePaused);
    m_player.setPaused(0, true);
    m_player.update(0.0f); // already paused: nothing more is sent
    EXPECT_EQ(calls("vxslTrackPlayerPause"), 1u);

    m_player.setPaused(0, false);
    m_player.update(0.0f);
    EXPECT_EQ(lastArgs("vxslTrackPlayerPause"), (std::vector<double>{1.0, 0.0, 0.0}));
    EXPECT_TRUE(settle([&] { return !m_player.isFlag3Set(0); }));
    EXPECT_EQ(m_player.getChannel(0)->state &
                  (AXVoicePlayer::kStatePaused | AXVoicePlayer::kStateResumeRequested),
              0);
}

TEST_F(VoicePlayerTest, VolumesPitchPanAndPositionAsTheTracksReceiveThem) {
    m_player.play2DOn(0, voice(1000));
    VoicePlayRequest3D placed;
    placed.voice = 1002;
    m_player.play3DOn(1, placed);
    m_player.update(0.0f);

    m_player.setVolume(0, 0.5f);
    EXPECT_EQ(lastArgs("vxslTrackPlayerFadeVolume")[0], 1.0);
    EXPECT_FLOAT_EQ(float(lastArgs("vxslTrackPlayerFadeVolume")[1]), 0.5f * 0.495f);
    m_player.setVolume(1, 0.5f);
    EXPECT_EQ(lastArgs("vxslTrackPlayerFadeVolume"), (std::vector<double>{2.0, 1.0, 0.0}));

    vxsl::clearSoundCalls();
    m_player.setMasterVolume(0.6f);
    // Only the playing plain voice is sent its new level.
    ASSERT_EQ(calls("vxslTrackPlayerFadeVolume"), 1u);
    EXPECT_EQ(lastArgs("vxslTrackPlayerFadeVolume")[0], 1.0);
    EXPECT_FLOAT_EQ(float(lastArgs("vxslTrackPlayerFadeVolume")[1]), 0.5f * 0.6f * 0.495f);

    m_player.setPitch(0, -7.0f);
    EXPECT_EQ(lastArgs("vxslTrackPlayerSetPitch"), (std::vector<double>{1.0, -2.0, 0.0}));
    m_player.setPan(0, 0.25f);
    EXPECT_EQ(lastArgs("vxslTrackPlayerSetPan"), (std::vector<double>{1.0, 0.25}));

    // Positions go only to a channel playing a placed voice.
    m_player.setPosition(0, Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    EXPECT_EQ(calls("vxslTrackPlayerSet3d"), 0u);
    m_player.setPosition(1, Vector4(1.0f, 2.0f, 3.0f, 1.0f));
    EXPECT_EQ(lastArgs("vxslTrackPlayerSet3d"), (std::vector<double>{2.0, 1.0, 1.0, 2.0, 3.0}));
    EXPECT_FLOAT_EQ(m_player.getChannel(1)->position[2], 3.0f);
}

TEST_F(VoicePlayerTest, ReleaseGivesEverythingBackAndAnUninitialisedPlayerDoesNothing) {
    writeNumberedSeries(2);
    m_player.play2DOn(0, voice(2000));
    m_player.update(0.0f);
    m_player.release();
    EXPECT_FALSE(m_player.isInitialized());
    EXPECT_EQ(m_player.getOpenSeriesCount(), 0);
    EXPECT_EQ(FrameworkProbe::seriesList(m_player, 2)->capacity(), 0u);
    EXPECT_STREQ(FrameworkProbe::seriesPath(m_player, 2), "");
    EXPECT_EQ(m_heap.liveBlocks(), 2u); // the device and its track player
    m_player.registerSeries(2, "ROOT:/n2.fp", "ROOT:/n2.fpl");
    EXPECT_STREQ(FrameworkProbe::seriesPath(m_player, 2), "");
    EXPECT_EQ(m_player.play2D(voice(2000)), -1);
    m_player.update(0.0f);
    EXPECT_FALSE(m_player.isAnyPlaying());
    m_player.release();

    // A heap that gives nothing leaves every channel unusable.
    soundtest::CountingHeap empty;
    empty.failAll(true);
    m_player.initialize(m_device, m_tracks, &empty);
    EXPECT_EQ(m_player.play2D(voice(1000)), -1);
    EXPECT_EQ(empty.liveBlocks(), 0u);
    m_player.release();
}

// The one player is set up by the sound front end over its device and released by its shut-down.
TEST_F(VoicePlayerTest, TheSoundFrontEndSetsUpStepsAndReleasesTheProcessPlayer) {
    m_player.release();
    m_tracks->release();
    m_tracks = nullptr;
    m_device->release();
    m_device = nullptr;
    ASSERT_TRUE(ambrix::initSound(&m_heap));
    AXVoicePlayer& player = AXVoicePlayer::getInstance();
    ASSERT_TRUE(player.isInitialized());
    player.registerSeries(1, "ROOT:/s1.fp", "ROOT:/s1.fpl");
    player.play2DOn(0, voice(1000));
    ambrix::updateSound(0.0f);
    EXPECT_TRUE(player.isPlaying(0));

    ambrix::terminateSound();
    EXPECT_FALSE(player.isInitialized());
    EXPECT_EQ(player.getVoice(0), -1);
    EXPECT_EQ(FrameworkProbe::seriesList(player, 1)->capacity(), 0u);
}
