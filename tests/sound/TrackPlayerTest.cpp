// The track player and the stream channel behind the stand-in: track choice, id and mask forms,
// argument checks, status.
#include <cstdint>
#include <cstdio>
#include <string>

#include "SoundTestSupport.h"
#include "vxgl/SoundDevice.h"
#include "vxgl/SoundStreamPlayer.h"
#include "vxsl/SoundCalls.h"
#include "vxsl/SoundStandIn.h"

namespace {

// Every test starts with an idle two-track player and one memory file shared by all plays, so the
// file's reference count shows how many plays still hold it.
class TrackPlayerTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        m_device = createDevice();
        ASSERT_NE(m_device, nullptr);
        // Two tracks: indices 0 and 1 are valid, and the mask bits for them are 1 and 2.
        m_tracks = m_device->createInMemoryStreamPlayer(2, nullptr);
        ASSERT_NE(m_tracks, nullptr);
        ASSERT_EQ(m_memoryFile.openMemory(m_bytes, sizeof m_bytes), 0);
    }
    void TearDown() override {
        // The track player is released before the device that made it. The file's count is read
        // after both, which shows that no track kept its reference.
        m_tracks->release();
        m_device->release();
        EXPECT_EQ(m_memoryFile.getRefCount(), 0);
        SoundTest::TearDown();
    }
    CVxslTrackPlayer* player() { return m_tracks->getPlayer(); }
    // Mask 0 leaves the choice of track to the player. The returned id carries the track index in
    // its low byte.
    uint32_t play(uint32_t mask) {
        S_TRACK_PLAY request;
        uint32_t id = 0;
        EXPECT_EQ(vxslTrackPlayerPlay(player(), mask, &m_memoryFile, 0, &request, &id), 0);
        return id;
    }
    // A failing status query also counts as not playing.
    bool playing(uint32_t track) {
        S_STREAM_STATUS status;
        return vxslTrackPlayerGetTrackStatusByIndex(player(), track, &status, nullptr) == 0 &&
               (status.status & VXSL_STREAM_PLAYING) != 0;
    }

    vxgl::CSoundDevice* m_device = nullptr;
    vxgl::CSoundInMemoryStreamPlayer* m_tracks = nullptr;
    // The memory file is opened over this array, so it is declared first and therefore destroyed
    // after the file.
    uint8_t m_bytes[64] = {};
    CVxslStrFile m_memoryFile;
};

TEST_F(TrackPlayerTest, PlayTakesAnIdleTrackThenTheOldestStarted) {
    const uint32_t first = play(0);
    const uint32_t second = play(0);
    EXPECT_EQ(first & 0xFF, 0u);
    EXPECT_EQ(second & 0xFF, 1u);
    const uint32_t third = play(0); // both busy: track 0 started first
    EXPECT_EQ(third & 0xFF, 0u);
    // Same track, different id: the bits above the low byte tell one play from the next, so an old
    // id does not name the new sound.
    EXPECT_NE(third, first);
    // Three plays but two references: taking over track 0 dropped the one held by its first play.
    EXPECT_EQ(m_memoryFile.getRefCount(), 2);
    vxslStandInFinishTrack(player(), 1);
    EXPECT_FALSE(playing(1));
    EXPECT_EQ(play(0) & 0xFF, 1u);
}

TEST_F(TrackPlayerTest, PlayRefusesDiskFilesAndValuesOutOfRange) {
    // The file only has to open as a disk file. Its four bytes are no playable stream, and the
    // play is refused before that could matter.
    const std::string path = ::testing::TempDir() + "track_player_disk.ogg";
    std::FILE* host = std::fopen(path.c_str(), "wb");
    ASSERT_NE(host, nullptr);
    std::fputs("OggS", host);
    std::fclose(host);
    CVxslStrFile diskFile;
    ASSERT_EQ(diskFile.openFileA(path.c_str()), 0);
    // Pins the cause of the refusal below: the request holds only defaults, so the file being on
    // disk is what is wrong.
    ASSERT_FALSE(diskFile.isMemory());
    S_TRACK_PLAY request;
    EXPECT_EQ(vxslTrackPlayerPlay(player(), 0, &diskFile, 0, &request, nullptr), VXSL_E_ARGUMENT);
    struct Case {
        const char* what;
        void (*spoil)(S_TRACK_PLAY&);
    };
    // Each entry spoils a single field of a fresh default request, so a refusal can be put down to
    // that field alone. Several values lie just past the limit, such as 24001 for the cutoff and
    // 30001 for the fade-in.
    const Case cases[] = {
        {"volume", [](S_TRACK_PLAY& p) { p.volumeB = 1.5f; }},
        {"pitch", [](S_TRACK_PLAY& p) { p.pitch = -2.5f; }},
        {"send level", [](S_TRACK_PLAY& p) { p.sendLevel = -0.1f; }},
        {"pan", [](S_TRACK_PLAY& p) { p.pan = 1.01f; }},
        {"cutoff", [](S_TRACK_PLAY& p) { p.cutoff = 24001; }},
        {"fade-in", [](S_TRACK_PLAY& p) { p.fadeInTime = 30001; }},
    };
    for (const Case& c : cases) {
        S_TRACK_PLAY spoiled;
        c.spoil(spoiled);
        EXPECT_EQ(vxslTrackPlayerPlay(player(), 0, &m_memoryFile, 0, &spoiled, nullptr), VXSL_E_ARGUMENT)
            << c.what;
    }
    // Mask 0 on an idle player would have started track 0, so this shows the refused requests had
    // no effect.
    EXPECT_FALSE(playing(0));
    S_TRACK_PLAY_3D far;
    far.minDistance = 10.0f;
    far.maxDistance = 5.0f;
    EXPECT_EQ(vxslTrackPlayerPlay3d(player(), 0, &m_memoryFile, 0, &far, nullptr), VXSL_E_ARGUMENT);
}

TEST_F(TrackPlayerTest, MaskFormsReachOnlyPlayingTracksOfTheMask) {
    // Masks are bits, not indices: 1 starts track 0 and 2 starts track 1, so the fade with mask 2
    // must leave track 0 at 1.0.
    play(1);
    play(2);
    EXPECT_EQ(vxslTrackPlayerFadeVolume(player(), 2, 0.25f, 100), 0);
    S_STREAM_STATUS status;
    vxslTrackPlayerGetTrackStatusByIndex(player(), 0, &status, nullptr);
    EXPECT_EQ(status.volumeB, 1.0f);
    // No time has passed since the 100 ms fade was asked for, yet 0.25 is reported: the status
    // gives the fade's target.
    vxslTrackPlayerGetTrackStatusByIndex(player(), 1, &status, nullptr);
    EXPECT_EQ(status.volumeB, 0.25f);
    EXPECT_EQ(vxslTrackPlayerStop(player(), 0, 0, 0), 0); // mask 0: every track
    EXPECT_FALSE(playing(0));
    EXPECT_FALSE(playing(1));
    EXPECT_EQ(vxslTrackPlayerGetTrackStatusByIndex(player(), 2, &status, nullptr), VXSL_E_ARGUMENT);
}

TEST_F(TrackPlayerTest, StreamChannelKeepsWhatItWasAskedAndLetsTheFileGoOnStop) {
    vxgl::CSoundStreamPlayer* voice = m_device->createStreamPlayer(nullptr);
    ASSERT_NE(voice, nullptr);
    CVxslStreamChannel* channel = voice->getChannel();
    S_STREAM_PLAY_SHORT play;
    play.playOptions = VXSL_PLAY_VOLUME_B | VXSL_PLAY_PITCH;
    play.volumeB = 0.5f;
    // A loop count of -1 is what makes the state below include VXSL_STREAM_LOOPS.
    play.loopCount = -1;
    ASSERT_EQ(vxslStreamChannelPlaySimple(channel, &m_memoryFile, 0, &play), 0);
    EXPECT_EQ(vxslStreamChannelGetState(channel), VXSL_STREAM_PLAYING | VXSL_STREAM_LOOPS);
    // The refused volume must leave the earlier one alone; the status further down still reads
    // 0.5.
    EXPECT_EQ(vxslStreamChannelSetVolume(channel, 1.5f, 0), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslStreamChannelPause(channel, 30001), VXSL_E_ARGUMENT);
    ASSERT_EQ(vxslStreamChannelPause(channel, 0), 0);
    S_STREAM_STATUS status;
    ASSERT_EQ(vxslStreamChannelGetStatus(channel, &status), 0);
    EXPECT_EQ(status.volumeB, 0.5f);
    EXPECT_NE(status.status & VXSL_STREAM_PAUSED, 0u);
    // A paused stream keeps its file; only the stop below lets it go.
    EXPECT_EQ(m_memoryFile.getRefCount(), 1);
    S_STREAM_STOP stop;
    ASSERT_EQ(vxslStreamChannelStop(channel, &stop), 0);
    EXPECT_EQ(vxslStreamChannelGetState(channel), 0u);
    EXPECT_EQ(m_memoryFile.getRefCount(), 0);
    // The channel belongs to this player, which has to go before TearDown releases the device.
    voice->release();
}

} // namespace
