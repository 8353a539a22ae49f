// The track player and its slot group over short generated streams under manual pacing: track
// choice, stale ids, the id and mask forms, argument checks, and the request merge of a step.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "../SoundTestSupport.h"
#include "../StreamTestSupport.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/frontend/SoundStreamPlayer.h"
#include "vxsl/streams/CVxslStrGroup.h"
#include "vxsl/streams/CVxslTrackPlayer.h"
#include "vxsl/calls/SoundCalls.h"

namespace {

using streamtest::waitUntil;

// Fixture for a device whose in-memory player has two tracks, numbered 0 and 1. In the mask forms
// bit n stands for track n, so mask 1 is track 0, mask 2 is track 1, and 0 leaves the choice to
// the player or addresses both tracks. Playback moves only when a test renders passes, and
// requests are handed over by m_device->step().
class TrackPlayerTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        m_device = createDevice();
        ASSERT_NE(m_device, nullptr);
        m_tracks = m_device->createInMemoryStreamPlayer(2, nullptr);
        ASSERT_NE(m_tracks, nullptr);
        // A second of tone, so a track keeps playing while a test looks at it.
        soundstream::WavSpec spec;
        spec.channels = 1;
        spec.data = soundstream::pcmBytes(soundstream::makeTone(48000, 1, 48000));
        m_bytes = soundstream::buildWav(spec);
        ASSERT_EQ(m_memoryFile.openMemory(m_bytes.data(), uint32_t(m_bytes.size())), 0);
    }
    void TearDown() override {
        // The player goes before the device it was created from. The reference count is read only
        // after both releases, so a count of 0 shows that no track still holds m_memoryFile.
        m_tracks->release();
        m_device->release();
        EXPECT_EQ(m_memoryFile.getRefCount(), 0);
        SoundTest::TearDown();
    }
    CVxslTrackPlayer* player() { return m_tracks->getPlayer(); }
    // Requests m_memoryFile and steps the device once, so the play has been handed over when the
    // id is returned. The id carries the track index in its low byte and a per-request number
    // above it.
    uint32_t play(uint32_t mask) {
        S_TRACK_PLAY request;
        uint32_t id = 0;
        EXPECT_EQ(vxslTrackPlayerPlay(player(), mask, &m_memoryFile, 0, &request, &id), 0);
        m_device->step();
        return id;
    }
    // Also false when the status call itself fails, so an index outside the player reads as not
    // playing.
    bool playing(uint32_t track) {
        S_STREAM_STATUS status;
        return vxslTrackPlayerGetTrackStatusByIndex(player(), track, &status, nullptr) == 0 &&
               (status.status & VXSL_STREAM_PLAYING) != 0;
    }
    // The return code is dropped here, so pass only 0 or 1.
    S_STREAM_STATUS status(uint32_t track) {
        S_STREAM_STATUS s;
        vxslTrackPlayerGetTrackStatusByIndex(player(), track, &s, nullptr);
        return s;
    }
    // Steps the device and renders passes until the condition holds.
    bool runUntil(const std::function<bool()>& condition) {
        // The condition is tested after a step and a pass, never before. Both are needed: the step
        // applies requests, and the pass lets sound time advance.
        return waitUntil([&] {
            m_device->step();
            platform::renderAudioPasses(1);
            return condition();
        });
    }

    vxgl::CSoundDevice* m_device = nullptr;
    vxgl::CSoundInMemoryStreamPlayer* m_tracks = nullptr;
    std::vector<uint8_t> m_bytes;
    CVxslStrFile m_memoryFile;
};

TEST_F(TrackPlayerTest, PlayTakesAnIdleTrackThenTheOldestStartedAndItsOldIdGoesStale) {
    const uint32_t first = play(0);
    const uint32_t second = play(0);
    EXPECT_EQ(first & 0xFF, 0u);
    EXPECT_EQ(second & 0xFF, 1u);
    const uint32_t third = play(0); // both busy: track 0 started first
    EXPECT_EQ(third & 0xFF, 0u);
    // Both ids have 0 in the low byte, so only the upper bits tell the new play from the one it
    // replaced. That difference is what makes the first id stale below.
    EXPECT_NE(third, first);
    EXPECT_EQ(play(0) & 0xFF, 1u) << "then track 1, now the oldest";

    EXPECT_EQ(vxslTrackPlayerSetVolumeById(player(), first, 0.5f), VXSL_E_ARGUMENT) << "stale id";
    EXPECT_EQ(vxslTrackPlayerStopById(player(), first, 0, 0), VXSL_E_ARGUMENT);
    S_STREAM_STATUS s;
    EXPECT_EQ(vxslTrackPlayerGetTrackStatus(player(), first, &s, nullptr), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslTrackPlayerGetTrackStatus(player(), third, &s, nullptr), 0);
    EXPECT_EQ(vxslTrackPlayerSetVolume(player(), 1, 0.5f), 0) << "the mask form never minds ids";
}

TEST_F(TrackPlayerTest, AFinishedTrackIsChosenBeforeTheOldestAndAnIdOnItChangesNothing) {
    // A short sound on track 0, the long one on track 1.
    soundstream::WavSpec spec;
    spec.channels = 1;
    // 960 frames at 48000 Hz last 20 ms against a full second on track 1, so track 0 ends while
    // track 1 is still playing.
    spec.data = soundstream::pcmBytes(soundstream::makeTone(960, 1, 48000));
    const std::vector<uint8_t> shortBytes = soundstream::buildWav(spec);
    CVxslStrFile shortFile;
    ASSERT_EQ(shortFile.openMemory(shortBytes.data(), uint32_t(shortBytes.size())), 0);
    S_TRACK_PLAY request;
    uint32_t shortId = 0;
    // No step follows this call; the one inside play(2) hands over both requests.
    ASSERT_EQ(vxslTrackPlayerPlay(player(), 1, &shortFile, 0, &request, &shortId), 0);
    play(2);
    ASSERT_TRUE(runUntil([&] { return !playing(0); }));
    EXPECT_TRUE(playing(1));
    // No later play has taken track 0, so this id is finished rather than stale and gets 0 instead
    // of VXSL_E_ARGUMENT.
    EXPECT_EQ(vxslTrackPlayerSetVolumeById(player(), shortId, 0.5f), 0) << "ended: 0 and no change";
    EXPECT_EQ(play(0) & 0xFF, 0u) << "the idle track goes first";
    // shortFile and its bytes are locals, so the player must let go of them before the test
    // returns.
    EXPECT_TRUE(waitUntil([&] { return shortFile.getRefCount() == 0; }));
}

TEST_F(TrackPlayerTest, PlayRefusesDiskFilesAndValuesOutOfRange) {
    const std::string path = streamtest::tempFile("track_player_disk.wav", m_bytes);
    CVxslStrFile diskFile;
    ASSERT_EQ(diskFile.openFileA(path.c_str()), 0);
    ASSERT_FALSE(diskFile.isMemory());
    const uint32_t id = play(1);
    S_TRACK_PLAY request;
    EXPECT_EQ(vxslTrackPlayerPlay(player(), 0, &diskFile, 0, &request, nullptr), VXSL_E_ARGUMENT);
    S_STREAM_STATUS s;
    EXPECT_EQ(vxslTrackPlayerGetTrackStatus(player(), id, &s, nullptr), 0) << "no track changed";
    EXPECT_FALSE(playing(1));
    EXPECT_EQ(diskFile.getRefCount(), 0);
    // Each case spoils one field of an otherwise default request, so a refusal can only come from
    // that field.
    struct Case {
        const char* what;
        void (*spoil)(S_TRACK_PLAY&);
    };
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
        // Mask 2 names the idle track 1, which rules out a busy track as the cause of the refusal.
        EXPECT_EQ(vxslTrackPlayerPlay(player(), 2, &m_memoryFile, 0, &spoiled, nullptr), VXSL_E_ARGUMENT)
            << c.what;
    }
    EXPECT_FALSE(playing(1));
    S_TRACK_PLAY_3D far;
    far.minDistance = 10.0f;
    far.maxDistance = 5.0f;
    EXPECT_EQ(vxslTrackPlayerPlay3d(player(), 0, &m_memoryFile, 0, &far, nullptr), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslTrackPlayerFadeVolume(player(), 0, 0.5f, 30001), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslTrackPlayerSetLowPass(player(), 0, 24001), VXSL_E_ARGUMENT);
    // The id still belongs to track 0's current play, as checked above, so the error comes from
    // the pan value and not from a stale id.
    EXPECT_EQ(vxslTrackPlayerSetPanById(player(), id, 1.5f), VXSL_E_ARGUMENT);
}

TEST_F(TrackPlayerTest, MaskFormsReachOnlyPlayingTracksOfTheMaskAndZeroMeansAll) {
    play(1);
    play(2);
    EXPECT_EQ(vxslTrackPlayerFadeVolume(player(), 2, 0.25f, 0), 0);
    EXPECT_TRUE(runUntil([&] { return status(1).volumeB == 0.25f; }));
    // Mask 2 left track 0 at its starting volume.
    EXPECT_EQ(status(0).volumeB, 1.0f);
    EXPECT_EQ(vxslTrackPlayerSetPitch(player(), 0, 0.5f, 0), 0);
    EXPECT_TRUE(runUntil([&] { return status(0).pitch == 0.5f && status(1).pitch == 0.5f; }));
    EXPECT_EQ(vxslTrackPlayerStop(player(), 0, 0, 0), 0);
    EXPECT_TRUE(runUntil([&] { return !playing(0) && !playing(1); }));
    S_STREAM_STATUS s;
    // With two tracks, index 2 is the first one past the end.
    EXPECT_EQ(vxslTrackPlayerGetTrackStatusByIndex(player(), 2, &s, nullptr), VXSL_E_ARGUMENT);
}

TEST_F(TrackPlayerTest, TwoVolumeSetsBetweenStepsLeaveOnlyTheSecond) {
    const uint32_t id = play(1);
    ASSERT_EQ(vxslTrackPlayerFadeVolumeById(player(), id, 0.3f, 1000), 0);
    ASSERT_EQ(vxslTrackPlayerFadeVolumeById(player(), id, 0.6f, 0), 0);
    EXPECT_TRUE(runUntil([&] { return status(0).volumeB == 0.6f; }));
    // Twenty passes are 200 ms. Had the glide survived the merge, the volume would have drifted
    // from 0.6 towards 0.3 by then.
    for (int i = 0; i < 20; ++i) {
        m_device->step();
        platform::renderAudioPasses(1);
    }
    EXPECT_EQ(status(0).volumeB, 0.6f) << "the first set, a glide, never arrived";
}

TEST_F(TrackPlayerTest, CreationChecksTheTrackCountAndTheMemory) {
    for (uint32_t count : {0u, 5u}) {
        S_TRACK_PLAYER_DESC desc;
        desc.trackCount = count;
        // Dividing by 8 rounds down, so one more element keeps the buffer at least as large as the
        // size asked for.
        std::vector<uint64_t> memory(vxslTrackPlayerGetMemorySize(&desc) / 8 + 1);
        // Starts as a non-null pointer, so the null check below proves that a refused creation
        // clears it.
        CVxslTrackPlayer* out = reinterpret_cast<CVxslTrackPlayer*>(this);
        EXPECT_EQ(vxslTrackPlayerCreate(&out, m_device->getCore(), &desc, memory.data(), memory.size() * 8),
                  VXSL_E_ARGUMENT)
            << count;
        EXPECT_EQ(out, nullptr);
    }
    S_TRACK_PLAYER_DESC desc;
    desc.trackCount = 1;
    // The object (in whole 16-byte units) and then its work area, nothing more.
    EXPECT_EQ(vxslTrackPlayerGetMemorySize(&desc) - CVxslTrackPlayer::workSize(desc),
              (sizeof(CVxslTrackPlayer) + 15) / 16 * 16);
    std::vector<uint64_t> memory(vxslTrackPlayerGetMemorySize(&desc) / 8 + 1);
    CVxslTrackPlayer* out = nullptr;
    // One element further is 8 bytes off the boundary. The size shrinks by the same 8 bytes, so
    // the range stays inside the vector.
    EXPECT_EQ(vxslTrackPlayerCreate(&out, m_device->getCore(), &desc, memory.data() + 1, memory.size() * 8 - 8),
              VXSL_E_ARGUMENT)
        << "memory off a 16-byte boundary";
    EXPECT_EQ(vxslTrackPlayerCreate(&out, m_device->getCore(), &desc, memory.data(), 64), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslTrackPlayerCreate(nullptr, m_device->getCore(), &desc, memory.data(), memory.size() * 8),
              VXSL_E_ARGUMENT);
    // Every argument is valid this time; the fixture's own player holds the slot.
    EXPECT_EQ(vxslTrackPlayerCreate(&out, m_device->getCore(), &desc, memory.data(), memory.size() * 8),
              VXSL_E_TAKEN)
        << "the device's one track-player slot is taken";
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(vxslTrackPlayerRelease(nullptr), nullptr);
}

TEST(StreamGroupTest, WorkSizeZeroGivesEachSlot128KilobytesAndCutoffsAreLimited) {
    EXPECT_EQ(CVxslStrGroup::memorySize(3, 0), CVxslStrGroup::memorySize(3, 131072));
    // A second slot costs exactly what a one-slot group costs, so there is no fixed overhead, and
    // a work size of 100 is rounded up to 112, the next multiple of 16.
    EXPECT_EQ(CVxslStrGroup::memorySize(2, 100) - CVxslStrGroup::memorySize(1, 100),
              CVxslStrGroup::memorySize(1, 112));
    struct Case {
        uint32_t hz;
        uint32_t type;
        float frequency;
    } cases[] = {{5, 1, 20.0f}, {30000, 1, 20000.0f}, {440, 1, 440.0f}, {0, 0, 0.0f}};
    // Cutoffs are held to 20 to 20000 Hz: 5 becomes 20 and 30000 becomes 20000, while 440 passes
    // unchanged. A cutoff of 0 turns the filter off, giving type 0 although type 1 was asked for.
    for (const Case& c : cases) {
        const S_FILTER_DESC desc = passFilter(1, c.hz);
        EXPECT_EQ(desc.type, c.type) << c.hz;
        EXPECT_EQ(desc.frequency, c.frequency) << c.hz;
    }
}

TEST(StreamGroupTest, RequestIdsNeverHaveZeroInTheirUpperBitsAcrossTheCounterWrap) {
    S_STREAM_REQUEST request;
    request.slotIndex = 3;
    bool zeroSeen = false;
    uint32_t previous = 0;
    // The upper 24 bits have 0x1000000 values and the loop runs once more than that, so the
    // counter wraps wherever it started. It must skip 0 when it does.
    for (uint32_t i = 0; i <= 0x1000000u; ++i) {
        request.setPlay(nullptr, 0, S_STREAM_REQUEST_PLAY{}, 0.0f);
        // The flag gathers three failures: zero upper bits, a low byte other than the slot index,
        // and an id equal to the previous one. With slot 3, an upper part of 1 gives 0x103.
        zeroSeen = zeroSeen || (request.requestId >> 8) == 0 || (request.requestId & 0xFF) != 3;
        zeroSeen = zeroSeen || request.requestId == previous;
        previous = request.requestId;
    }
    EXPECT_FALSE(zeroSeen);
}

TEST(StreamGroupTest, StopOfARequestWithoutAPlayClearsItAndAStopAfterAPlayKeepsOnlyTheStop) {
    CVxslStrFile file;
    uint8_t bytes[16] = {};
    ASSERT_EQ(file.openMemory(bytes, sizeof bytes), 0);
    S_STREAM_REQUEST request;
    request.setVolume(0.5f, 0);
    request.setStop(100, 0);
    // With no play pending, the stop discards the volume change and leaves no stop flag either.
    EXPECT_EQ(request.block.flags, 0u);
    request.setPlay(&file, 0, S_STREAM_REQUEST_PLAY{}, 0.0f);
    request.setVolume(0.5f, 0);
    EXPECT_EQ(file.getRefCount(), 1);
    request.setStop(100, 0);
    // The pending play held the only reference, and setStop gives it back at once, without waiting
    // for a step.
    EXPECT_EQ(file.getRefCount(), 0);
    EXPECT_EQ(request.block.flags & (VXSL_REQ_PLAY | VXSL_REQ_STOP), uint32_t(VXSL_REQ_STOP));
    EXPECT_EQ(request.block.fadeOutTime, 100u);
}

} // namespace
