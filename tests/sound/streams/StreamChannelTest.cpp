// Stream channels: how requests made between two device steps merge into one staged block, what
// the step hands the player, and a short stream played to its end under manual pacing.
#include <atomic>
#include <condition_variable>
#include <thread>
#include <mutex>
#include <vector>

#include "sound/SoundProbe.h"
#include "../StreamTestSupport.h"
#include "vxsl/streams/CVxslStreamChannel.h"
#include "vxsl/calls/SoundCalls.h"

namespace {

using streamtest::waitUntil;

// Gives each test a channel and a short mono file, both on memory the fixture owns. Requests on
// the channel change only its staged block, which staged() reads, until vxslDeviceUpdate hands the
// block to the player. The file and the channel are given pointers into the vectors, so these must
// not be resized before TearDown has released the channel.
class StreamChannelTest : public streamtest::StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        // A tenth of a second, so a play ends within a few passes.
        soundstream::WavSpec spec;
        spec.channels = 1;
        spec.data = soundstream::pcmBytes(soundstream::makeTone(4800, 1, 48000));
        m_bytes = soundstream::buildWav(spec);
        ASSERT_EQ(m_file.openMemory(m_bytes.data(), uint32_t(m_bytes.size())), 0);
        m_work.assign(1u << 18, 0);
        // The size is in bytes and the vector counts 8-byte words. The division may round down,
        // and the two extra words more than cover the lost rest; uint64_t also gives the block
        // 8-byte alignment.
        m_memory.resize(vxslStreamChannelGetMemorySize(nullptr) / sizeof(uint64_t) + 2);
        S_STREAM_START start;
        start.workMemory = m_work.data();
        start.workSize = uint32_t(m_work.size());
        ASSERT_EQ(vxslStreamChannelCreate(&m_channel, core, &start, m_memory.data(),
                                          m_memory.size() * sizeof(uint64_t)),
                  0);
    }
    void TearDown() override {
        // Some tests end with a play still staged or running. The release has to drop that play's
        // hold on the file, which the reference count then confirms, all before the base fixture
        // is taken down.
        EXPECT_EQ(vxslStreamChannelRelease(m_channel), m_channel);
        EXPECT_EQ(m_file.getRefCount(), 0);
        StreamFixture::TearDown();
    }

    S_STREAM_COMMAND staged() { return SoundProbe::stagedCommand(*m_channel); }
    bool playing() { return (vxslStreamChannelGetState(m_channel) & VXSL_STREAM_PLAYING) != 0; }

    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_work;
    std::vector<uint64_t> m_memory;
    CVxslStrFile m_file;
    CVxslStreamChannel* m_channel = nullptr;
};

TEST_F(StreamChannelTest, StopBeforeTheStepCancelsThePlayAndCarriesItsSettingsOver) {
    S_STREAM_PLAY play;
    // The options say which of the play's fields count. The track volumes have no option here and
    // go by their count.
    play.playOptions = VXSL_PLAY_VOLUME_B | VXSL_PLAY_PITCH | VXSL_PLAY_SEND_LEVEL;
    play.volumeB = 0.5f;
    play.pitch = -0.25f;
    play.sendLevel = 0.3f;
    const S_STREAM_TRACK_VOLUME pairs[2] = {{1, 0.2f}, {4, 0.7f}};
    play.trackVolumeCount = 2;
    play.trackVolumes = pairs;
    play.fadeInTime = 500;
    ASSERT_EQ(vxslStreamChannelPlay(m_channel, &m_file, 0, &play), 0);
    EXPECT_EQ(m_file.getRefCount(), 1);
    S_STREAM_STOP stop;
    stop.mode = 1;
    stop.fadeOutTime = 2000;
    ASSERT_EQ(vxslStreamChannelStop(m_channel, &stop), 0);
    EXPECT_EQ(m_file.getRefCount(), 0) << "the staged play lets its file go at once";

    const S_STREAM_COMMAND s = staged();
    // The play flag is gone, and what would have been the play's starting values have become
    // requests of their own, so the channel ends up with the settings although nothing was ever
    // heard.
    EXPECT_EQ(s.commandFlags, VXSL_CMD_STOP | VXSL_CMD_VOLUME_B | VXSL_CMD_PITCH | VXSL_CMD_SEND_LEVEL |
                                  VXSL_CMD_TRACK_VOLUMES);
    EXPECT_EQ(s.fadeOutTime, 0u) << "the stop becomes immediate";
    EXPECT_EQ(s.volumeB, 0.5f);
    EXPECT_EQ(s.volumeBGlide, 0u);
    EXPECT_EQ(s.pitch, -0.25f);
    EXPECT_EQ(s.sendLevel, 0.3f);
    // The mask has one bit per track named by the play: 1 << 1 for track 1 and 1 << 4 for track 4
    // make 0x12.
    EXPECT_EQ(s.trackMask, 0x12u);
    EXPECT_EQ(s.trackTargets[1], 0.2f);
    EXPECT_EQ(s.trackTargets[4], 0.7f);
    vxslDeviceUpdate(core, 0);
    EXPECT_EQ(staged().commandFlags, 0u) << "the step handed the block over";
    EXPECT_FALSE(playing());
}

TEST_F(StreamChannelTest, SettingsStagedWithoutAGlideBecomeThePlaysStartingValues) {
    // A setting without a glide can be folded into the play as a starting value. One with a glide
    // has to run over time, so it stays a command next to the play.
    ASSERT_EQ(vxslStreamChannelSetVolume(m_channel, 0.4f, 0), 0);
    ASSERT_EQ(vxslStreamChannelSetPitch(m_channel, 0.5f, 300), 0); // glides: stays a request
    const S_STREAM_TRACK_VOLUME level{2, 0.6f};
    ASSERT_EQ(vxslStreamChannelSetLevels(m_channel, 1, &level, 0), 0);
    ASSERT_EQ(vxslStreamChannelSetSendLevel(m_channel, 0.25f), 0);
    S_STREAM_PLAY play; // gives no volume B, pitch or send level of its own
    play.playOptions = VXSL_PLAY_CUTOFF;
    play.lowPassCutoff = 10;
    ASSERT_EQ(vxslStreamChannelPlay(m_channel, &m_file, 64, &play), 0);

    const S_STREAM_COMMAND s = staged();
    // Volume B, send level and track level have left the command flags and turn up as play options
    // and initial values. Pitch keeps its flag because of its 300 ms glide, and the cutoff has
    // become a filter command.
    EXPECT_EQ(s.commandFlags, VXSL_CMD_PLAY | VXSL_CMD_PITCH | VXSL_CMD_FILTERS);
    EXPECT_EQ(s.playOptions, VXSL_PLAY_VOLUME_B | VXSL_PLAY_SEND_LEVEL);
    EXPECT_EQ(s.initialVolumeB, 0.4f);
    EXPECT_EQ(s.initialSendLevel, 0.25f);
    ASSERT_EQ(s.trackVolumeCount, 1u);
    EXPECT_EQ(s.trackVolumes[0].track, 2u);
    EXPECT_EQ(s.trackVolumes[0].volume, 0.6f);
    EXPECT_EQ(s.filters[0].type, 1u);
    EXPECT_EQ(s.filters[0].frequency, 20.0f) << "a 10 Hz low-pass is staged at the 20 Hz floor";
    EXPECT_EQ(s.offset, 64u);

    // The change reaches the block that already holds the play, so the filter the play brought
    // along is switched off before the player sees it.
    ASSERT_EQ(vxslStreamChannelSetLowPass(m_channel, 0), 0);
    EXPECT_EQ(staged().filters[0].type, 0u) << "0 switches the filter off";
    // 24001 Hz is one above half of a 48 kHz rate. A cutoff that is too high is refused, while one
    // that is too low is raised to the floor.
    EXPECT_EQ(vxslStreamChannelSetLowPass(m_channel, 24001), VXSL_E_ARGUMENT);
}

TEST_F(StreamChannelTest, SecondStopCompetesWithTheFirstByItsMode) {
    struct Case {
        uint32_t firstMs, secondMs, mode, keptMs;
    } cases[] = {
        {1000, 500, 1, 1000}, // 1: the longer fade stays
        {500, 1000, 1, 1000},
        {1000, 500, 2, 500}, // 2: the shorter fade stays
        {500, 1000, 2, 500},
        {1000, 3000, 3, 1000}, // 3: the first stays
        {1000, 3000, 0, 3000}, // 0: replaces
        {0, 3000, 0, 0},       // an immediate stop always stays
    };
    // Both stops are made with no step between them, so they meet in the staged block. The second
    // stop's mode decides which fade time is kept.
    for (const Case& c : cases) {
        S_STREAM_STOP first;
        first.fadeOutTime = c.firstMs;
        S_STREAM_STOP second;
        second.fadeOutTime = c.secondMs;
        second.mode = c.mode;
        ASSERT_EQ(vxslStreamChannelStop(m_channel, &first), 0);
        ASSERT_EQ(vxslStreamChannelStop(m_channel, &second), 0);
        EXPECT_EQ(staged().fadeOutTime, c.keptMs) << c.firstMs << " then " << c.secondMs << " mode " << c.mode;
        // The step empties the block. Otherwise the next case's first stop would compete with the
        // one left over from this case.
        vxslDeviceUpdate(core, 0);
    }
    S_STREAM_STOP tooLong;
    // One millisecond over thirty seconds is refused here, whereas the player cuts a longer fade
    // in a block posted to it directly.
    tooLong.fadeOutTime = 30001;
    EXPECT_EQ(vxslStreamChannelStop(m_channel, &tooLong), VXSL_E_ARGUMENT);
}

TEST_F(StreamChannelTest, StatusOfAStagedPlayShowsItBeforeThePlayerSeesIt) {
    S_STREAM_PLAY_SHORT play;
    ASSERT_EQ(vxslStreamChannelPlaySimple(m_channel, &m_file, 0, &play), 0);
    S_STREAM_STATUS status;
    ASSERT_EQ(vxslStreamChannelGetStatus(m_channel, &status), 0);
    // The low four bits read 3 for a staged play. The pause below adds 8, which gives the 11. The
    // start frame stays -1 because no frame has been played.
    EXPECT_EQ(status.status & 0xFu, 3u);
    EXPECT_EQ(status.startFrame, -1);
    ASSERT_EQ(vxslStreamChannelPause(m_channel, 0), 0); // the play starts paused
    EXPECT_EQ(vxslStreamChannelGetState(m_channel) & 0xFu, 11u);
    EXPECT_EQ(vxslStreamChannelPause(m_channel, 30001), VXSL_E_ARGUMENT);
}

TEST_F(StreamChannelTest, SuspendCounts) {
    // With the count at zero a resume fails and does not take the count below zero.
    EXPECT_EQ(vxslStreamChannelResumeCount(m_channel, 0), VXSL_E_FAILED);
    ASSERT_EQ(vxslStreamChannelSuspend(m_channel), 0);
    ASSERT_EQ(vxslStreamChannelSuspend(m_channel), 0);
    EXPECT_EQ(m_channel->suspendCount(), 2u);
    ASSERT_EQ(vxslStreamChannelResumeCount(m_channel, 0), 0);
    EXPECT_EQ(m_channel->suspendCount(), 1u);
    ASSERT_EQ(vxslStreamChannelSuspend(m_channel), 0);
    // The count is 2 again at this point. The option 0x80 clears it in one call, where a plain
    // resume takes off just one.
    ASSERT_EQ(vxslStreamChannelResumeCount(m_channel, 0x80), 0);
    EXPECT_EQ(m_channel->suspendCount(), 0u);
}

TEST_F(StreamChannelTest, ArgumentChecksStageNothing) {
    S_STREAM_PLAY play;
    play.playOptions = VXSL_PLAY_VOLUME_B;
    play.volumeB = 1.5f;
    EXPECT_EQ(vxslStreamChannelPlay(m_channel, &m_file, 0, &play), VXSL_E_ARGUMENT);
    const S_STREAM_TRACK_VOLUME twice[2] = {{3, 0.5f}, {3, 0.5f}};
    // The play is reset so that the bad volume from the check above can't be the reason for this
    // refusal.
    play = S_STREAM_PLAY{};
    play.trackVolumeCount = 2;
    play.trackVolumes = twice;
    EXPECT_EQ(vxslStreamChannelPlay(m_channel, &m_file, 0, &play), VXSL_E_ARGUMENT) << "a track named twice";
    const S_STREAM_PLAY plain;
    EXPECT_EQ(vxslStreamChannelPlay(m_channel, nullptr, 0, &plain), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslStreamChannelSetLevel(m_channel, 6, 0.5f, 0), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslStreamChannelSetVolume(m_channel, 0.5f, 30001), VXSL_E_ARGUMENT);
    // As a 2 by 2 matrix the last level of 1.5 is out of range. As 1 by 2 only the first two
    // levels are read, and both are in range, so that call is refused for its shape.
    const float levels[4] = {1.0f, 0.0f, 0.0f, 1.5f};
    EXPECT_EQ(vxslStreamChannelSetOutputMatrix(m_channel, 2, 2, levels), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslStreamChannelSetOutputMatrix(m_channel, 1, 2, levels), VXSL_E_ARGUMENT);
    // One look after all the refusals is enough: a single one that had staged something or kept
    // the file would show here.
    EXPECT_EQ(staged().commandFlags, 0u);
    EXPECT_EQ(m_file.getRefCount(), 0);
    const float matrix[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}; // 3 sources, 2 destinations
    ASSERT_EQ(vxslStreamChannelSetOutputMatrix(m_channel, 3, 2, matrix), 0);
    // The caller's matrix is packed, three sources to a destination, while the staged one has rows
    // of eight. The fourth value, 0.4, therefore moves from index 3 to index 8, and the places in
    // between and after are zero.
    const S_STREAM_COMMAND s = staged();
    EXPECT_EQ(s.outputMatrix[0 * 8 + 2], 0.3f);
    EXPECT_EQ(s.outputMatrix[1 * 8 + 0], 0.4f);
    EXPECT_EQ(s.outputMatrix[1 * 8 + 3], 0.0f);
    EXPECT_EQ(s.outputMatrix[2 * 8 + 0], 0.0f);
}

// Blocks the player's control thread inside its notification callback until released.
struct ChannelCallbackGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool blocked = false;
    bool open = false;
    // Runs on the player's control thread. It reports that it is held before it waits, so a test
    // can tell when the thread is stuck. Since open is never set back to false, later callbacks
    // pass straight through after the release.
    static void hold(void* user, uint32_t) {
        auto* self = static_cast<ChannelCallbackGate*>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        self->blocked = true;
        self->changed.notify_all();
        self->changed.wait(lock, [self] { return self->open; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        changed.notify_all();
    }
};

TEST_F(StreamChannelTest, AStepThatFindsThePlayerBusyKeepsTheBlockForTheNextStep) {
    ChannelCallbackGate gate;
    m_channel->player()->setCallback(&ChannelCallbackGate::hold, &gate, 0xFF);
    S_STREAM_PLAY_SHORT play;
    // An endless play can't come to its end while the control thread is held.
    play.loopCount = -1;
    ASSERT_EQ(vxslStreamChannelPlaySimple(m_channel, &m_file, 0, &play), 0);
    vxslDeviceUpdate(core, 0);
    {
        // Without this wait the control thread might still be on its way to the callback and take
        // the next block as well, and the test would not find the player busy.
        std::unique_lock<std::mutex> lock(gate.mutex);
        ASSERT_TRUE(gate.changed.wait_for(lock, std::chrono::seconds(2), [&] { return gate.blocked; }));
    }
    ASSERT_EQ(vxslStreamChannelSetVolume(m_channel, 0.5f, 0), 0);
    vxslDeviceUpdate(core, 0); // taken by the player; its thread is still held
    ASSERT_EQ(vxslStreamChannelSetVolume(m_channel, 0.25f, 0), 0);
    vxslDeviceUpdate(core, 0); // the player still holds the first: ours stays
    EXPECT_EQ(staged().commandFlags, VXSL_CMD_VOLUME_B);
    gate.release();
    // After the release the control thread needs a moment to take the first block. A single step
    // could come too early, so steps are repeated until one hands the staged volume over.
    ASSERT_TRUE(waitUntil([&] {
        vxslDeviceUpdate(core, 0);
        return staged().commandFlags == 0;
    }));
    m_channel->player()->setCallback(nullptr, nullptr, 0); // the gate goes out of scope
}

TEST_F(StreamChannelTest, ShortStreamPlaysToItsEndAndLetsItsFileGo) {
    S_STREAM_PLAY_SHORT play;
    ASSERT_EQ(vxslStreamChannelPlaySimple(m_channel, &m_file, 0, &play), 0);
    EXPECT_FALSE(m_channel->player()->getStateBits() & VXSL_STREAM_PLAYING) << "nothing reaches the player before a step";
    vxslDeviceUpdate(core, 0);
    ASSERT_TRUE(waitUntil([&] { return (m_channel->player()->getStateBits() & VXSL_STREAM_PLAYING) != 0; }));
    // Both calls are needed in each round: the passes play the samples, and the step keeps the
    // channel's device work going.
    ASSERT_TRUE(waitUntil([&] {
        vxslDeviceUpdate(core, 0);
        platform::renderAudioPasses(1);
        return !playing();
    }));
    // The file may be let go a little after the playing bit is cleared, so the count is waited for
    // and not read just once.
    EXPECT_TRUE(waitUntil([&] { return m_file.getRefCount() == 0; }));
}

// The device step and a player starting its voice take the device lock and the player's lock in
// opposite orders unless the step leaves the device lock first; plays and steps from two threads
// must both keep going.
TEST_F(StreamChannelTest, StepsAndPlaysFromTwoThreadsNeverBlockEachOther) {
    std::atomic<bool> done{false};
    std::atomic<int> steps{0};
    std::thread stepper([&] {
        while (!done.load()) {
            vxslDeviceUpdate(core, 0);
            platform::renderAudioPasses(1);
            steps.fetch_add(1);
        }
    });
    S_STREAM_PLAY_SHORT play;
    S_STREAM_STOP stop;
    // With two sleeps of a millisecond a round, the 300 rounds take at least 600 ms, which leaves
    // the stepper plenty of chances to meet a play or a stop halfway.
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(vxslStreamChannelPlaySimple(m_channel, &m_file, 0, &play), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(vxslStreamChannelStop(m_channel, &stop), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(waitUntil([&] { return steps.load() > 50; }, 5000)) << "the steps went on";
    done.store(true);
    // The thread is joined first, so the last step runs alone and hands over a stop that may still
    // be staged.
    stepper.join();
    vxslDeviceUpdate(core, 0);
}

TEST_F(StreamChannelTest, CreationChecksItsArguments) {
    // Any non-null value will do here, since it is never followed. It proves that a failed
    // creation writes null to the result; it is set again below for the second check.
    CVxslStreamChannel* out = reinterpret_cast<CVxslStreamChannel*>(this);
    S_STREAM_START start;
    // The fixture's channel lives in m_memory, so these attempts get a block of their own.
    std::vector<uint64_t> memory(m_memory.size());
    EXPECT_EQ(vxslStreamChannelCreate(nullptr, core, &start, memory.data(), memory.size() * 8), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslStreamChannelCreate(&out, nullptr, &start, memory.data(), memory.size() * 8), VXSL_E_ARGUMENT);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<CVxslStreamChannel*>(this);
    EXPECT_EQ(vxslStreamChannelCreate(&out, core, &start, memory.data(), 16), VXSL_E_ARGUMENT);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(vxslStreamChannelRelease(nullptr), nullptr);
}

} // namespace
