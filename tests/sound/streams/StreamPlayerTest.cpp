// Stream players: fade curves and ramps on the sound clock, stop fades and their limits, fades
// that stop the stream or finish, glides while paused, busy posts, termination with a play
// pending, and many start/stop cycles across the player's threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../StreamTestSupport.h"
#include "vxsl/streams/CVxslStrPlayer.h"
#include "vxsl/device/PacedMix.h"
#include "vxsl/streams/StreamRamps.h"

namespace {

using namespace streamtest;

// Each curve is checked at a quarter and at half of its time. For the quarter, the square gives
// 0.25 * 0.25 = 0.0625 and the S shape (1 - cos(45 degrees)) / 2 = 0.1464.
TEST(StreamRampTest, FadeCurvesRisingAndFalling) {
    const struct {
        uint32_t curve;
        float quarter, half;
    } cases[] = {
        {VXSL_FADE_LINEAR, 0.25f, 0.5f},
        {VXSL_FADE_SINE, std::sin(0.25f * 3.14159265f / 2), 0.70710677f},
        {VXSL_FADE_SQUARE, 0.0625f, 0.25f},
        {VXSL_FADE_S_SHAPE, 0.14644661f, 0.5f},
        {9, 0.25f, 0.5f}, // an unknown curve is linear
    };
    for (const auto& c : cases) {
        S_FADE fade;
        fadeSet(&fade, 1000.0f, 0.0f, 1.0f, c.curve);
        EXPECT_EQ(fade.current, 0.0f);
        // A fade that has been set stands still until it is released, and its time counts from the
        // clock value given here. Clock 350 is thus 250 into the 1000, and 600 is half way.
        fadeRelease(&fade, 100);
        fadeStep(&fade, 350);
        EXPECT_NEAR(fade.current, c.quarter, 1e-5f) << c.curve;
        fadeStep(&fade, 600);
        EXPECT_NEAR(fade.current, c.half, 1e-5f) << c.curve;
        // Falling fades run the same shape backwards from the top.
        S_FADE down;
        fadeSet(&down, 1000.0f, 1.0f, 0.0f, c.curve);
        fadeRelease(&down, 0);
        // At 750 a quarter of the time is left, so the value is that of the rising curve at a
        // quarter. For the square this is 0.0625, not 1 - 0.75 * 0.75 = 0.4375.
        fadeStep(&down, 750);
        EXPECT_NEAR(down.current, c.quarter, 1e-5f) << c.curve;
        fadeStep(&down, 1000);
        EXPECT_EQ(down.current, 0.0f);
        EXPECT_FALSE(fadeRunning(down));
    }
}

TEST(StreamRampTest, FrozenRampsAndHeldFadesResumeWhereTheyStopped) {
    S_RAMP ramp;
    rampReset(&ramp, 1.0f);
    rampSet(&ramp, 0.0f, 1000, 0);
    rampStep(&ramp, 400);
    // The freeze keeps 600 of the 1000 for later. The clock's jump to 10000 does not count; from
    // there, 300 brings the value to 0.3 and 600 brings it to the target.
    rampFreeze(&ramp, 400);
    EXPECT_NEAR(ramp.current, 0.6f, 1e-6f);
    EXPECT_FALSE(rampStep(&ramp, 5000)) << "held";
    rampRelease(&ramp, 10000);
    rampStep(&ramp, 10300);
    EXPECT_NEAR(ramp.current, 0.3f, 1e-6f);
    rampStep(&ramp, 10600);
    EXPECT_EQ(ramp.current, 0.0f);
    EXPECT_FALSE(rampMoving(ramp));
    // The sound clock wraps; elapsed times are differences.
    rampSet(&ramp, 1.0f, 100, 0xFFFFFFF0u);
    // From 0xFFFFFFF0 it is 16 to the wrap and 0x22 = 34 beyond it, so 50 of the 100 have passed.
    rampStep(&ramp, 0x00000022u);
    EXPECT_NEAR(ramp.current, 0.5f, 1e-6f);

    S_FADE fade;
    fadeSet(&fade, 1000.0f, 1.0f, 0.0f, VXSL_FADE_LINEAR);
    fadeRelease(&fade, 0);
    fadeStep(&fade, 200);
    fadeHold(&fade, 200);
    // While a fade is held, the clock passed in has no say: 200 of 1000 were used, so 800 remain
    // even at 9999.
    EXPECT_NEAR(fadeRemaining(fade, 9999), 800.0f, 1e-3f);
    fadeRelease(&fade, 5000);
    // The 200 before the hold and the 300 since the release make half of the fade.
    fadeStep(&fade, 5300);
    EXPECT_NEAR(fade.current, 0.5f, 1e-5f);
}

// Collects what the player reports from its control thread. Bits are only added and never cleared,
// so has() tells whether a notification has come at any time since the start of the test.
struct Notifications {
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t bits = 0;
    bool block = false; // the next callback waits until released
    bool blocked = false;
    std::vector<uint32_t> log;

    static void record(void* user, uint32_t bits) {
        auto* self = static_cast<Notifications*>(user);
        std::unique_lock<std::mutex> lock(self->mutex);
        // The bits are stored before the callback may block, so a test can already see this
        // notification while the control thread is held in it.
        self->bits |= bits;
        self->log.push_back(bits);
        self->changed.notify_all();
        if (self->block) {
            self->blocked = true;
            self->changed.notify_all();
            self->changed.wait(lock, [self] { return !self->block; });
        }
    }
    bool has(uint32_t bit) {
        std::lock_guard<std::mutex> lock(mutex);
        return (bits & bit) != 0;
    }
    // Also lets later callbacks through, because block stays false until a test sets it again.
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        block = false;
        changed.notify_all();
    }
};

class StreamPlayerTest : public StreamFixture {
protected:
    void SetUp() override {
        StreamFixture::SetUp();
        // A one-second loop; endless plays keep it going for as long as a test renders.
        soundstream::WavSpec spec;
        spec.channels = 2;
        spec.data = soundstream::pcmBytes(soundstream::makeTone(48000, 2, 48000));
        spec.hasLoop = true;
        spec.loopStart = 0;
        // The loop end names the last frame of the loop, so 0 to 47999 covers all 48000 frames.
        spec.loopEnd = 47999;
        m_bytes = soundstream::buildWav(spec);
        ASSERT_EQ(m_file.openMemory(m_bytes.data(), uint32_t(m_bytes.size())), 0);
        m_work.assign(1u << 20, 0);
        m_player = std::make_unique<CVxslStrPlayer>(core);
        S_STREAM_START start;
        start.workMemory = m_work.data();
        start.workSize = uint32_t(m_work.size());
        ASSERT_EQ(m_player->start(start), 0);
        m_player->setCallback(&Notifications::record, &m_notes, 0xFF);
    }
    void TearDown() override {
        // A test that stops early may leave the control thread held in the callback. It is
        // released before the player is destroyed, and the player goes before the file count is
        // checked.
        m_notes.release();
        m_player.reset();
        EXPECT_EQ(m_file.getRefCount(), 0);
        StreamFixture::TearDown();
    }

    S_STREAM_COMMAND playCommand(int32_t loops = -1) {
        S_STREAM_COMMAND c;
        c.commandFlags = VXSL_CMD_PLAY;
        c.file = &m_file;
        c.playLoopCount = loops;
        return c;
    }
    // The wait looks for a bit that is never cleared, so it has meaning only for the first play of
    // a test; for a second one it would return at once.
    void playAndWait(S_STREAM_COMMAND c) {
        ASSERT_EQ(m_player->post(c, nullptr, true), 0);
        ASSERT_TRUE(waitUntil([&] { return m_notes.has(VXSL_NOTIFY_STARTED); }));
    }
    // Renders passes, letting the control thread step its glides on the clock they advance.
    void advance(uint32_t passes) {
        for (uint32_t i = 0; i < passes; ++i) {
            // A pass is 480 frames, 10 ms at 48 kHz, so advance(40) moves the sound clock by 400
            // ms.
            vxslDeviceUpdate(core, 0);
            platform::renderAudioPasses(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    // The volume changes when the control thread next steps its fades, not in the render call
    // itself, so the value is polled.
    bool volumeNear(float value) {
        return waitUntil([&] { return std::fabs(m_player->getVolume() - value) < 0.01f; });
    }
    S_STREAM_STATUS status() {
        S_STREAM_STATUS s;
        EXPECT_EQ(m_player->getStatus(&s, nullptr), 0);
        return s;
    }

    std::vector<uint8_t> m_bytes;
    std::vector<uint8_t> m_work;
    CVxslStrFile m_file;
    Notifications m_notes;
    // Declared last and so destroyed first, ahead of the file and the notifications that the
    // player points to.
    std::unique_ptr<CVxslStrPlayer> m_player;
};

TEST_F(StreamPlayerTest, PlayReportsStartAndStatus) {
    playAndWait(playCommand());
    const S_STREAM_STATUS s = status();
    EXPECT_EQ(s.status & (VXSL_STREAM_PLAYING | VXSL_STREAM_LOOPS), VXSL_STREAM_PLAYING | VXSL_STREAM_LOOPS);
    EXPECT_EQ(s.info.totalFrames, 48000u);
    EXPECT_EQ(s.loopCount, -1);
    EXPECT_EQ(m_file.getRefCount(), 1) << "the reader holds the file while it plays";
    EXPECT_TRUE(m_player->isVoiceActive());
    EXPECT_EQ(m_player->getStatus(nullptr, nullptr), -5);
}

TEST_F(StreamPlayerTest, LongStopFadeIsCutToThirtySecondsAndEndsTheStream) {
    playAndWait(playCommand());
    S_STREAM_COMMAND stop;
    stop.commandFlags = VXSL_CMD_STOP;
    // The 45 seconds become 30, so 1500 passes, or 15 seconds, bring the volume to one half. An
    // uncut fade would stand at two thirds.
    stop.fadeOutTime = 45000;
    stop.fadeOutCurve = VXSL_FADE_LINEAR;
    ASSERT_EQ(m_player->post(stop, nullptr, true), 0);
    ASSERT_TRUE(waitUntil([&] { return (m_player->getStateBits() & VXSL_STREAM_FADING_OUT) != 0; }));
    advance(1500);
    EXPECT_TRUE(volumeNear(0.5f)) << m_player->getVolume();
    // A second stop that may only shorten the fade leaves it alone when it asks for longer.
    stop.stopMode = 2;
    stop.fadeOutTime = 20000;
    ASSERT_EQ(m_player->post(stop, nullptr, true), 0);
    advance(500);
    EXPECT_TRUE(volumeNear(1.0f / 3.0f)) << m_player->getVolume();
    EXPECT_TRUE((m_player->getStateBits() & VXSL_STREAM_FADING_OUT) != 0);
    // The remaining 10 seconds are 1000 passes; the ten extra carry the clock past the end of the
    // fade.
    advance(1010);
    EXPECT_TRUE(waitUntil([&] { return m_notes.has(VXSL_NOTIFY_STOPPED); }));
    EXPECT_TRUE(waitUntil([&] { return (m_player->getStateBits() & VXSL_STREAM_PLAYING) == 0; }));
    EXPECT_TRUE(waitUntil([&] { return m_file.getRefCount() == 0; }));
}

TEST_F(StreamPlayerTest, FadeInReportsWhenItReachesFullVolume) {
    S_STREAM_COMMAND play = playCommand();
    play.fadeInTime = 200;
    play.fadeInCurve = VXSL_FADE_SQUARE;
    playAndWait(play);
    EXPECT_TRUE((m_player->getStateBits() & VXSL_STREAM_FADING_IN) != 0);
    // Ten passes are half of the 200 ms, where the square curve stands at 0.25. The twelve that
    // follow go 20 ms past the end.
    advance(10);
    EXPECT_TRUE(volumeNear(0.25f)) << m_player->getVolume();
    EXPECT_FALSE(m_notes.has(VXSL_NOTIFY_FADE_DONE));
    advance(12);
    EXPECT_TRUE(waitUntil([&] { return m_notes.has(VXSL_NOTIFY_FADE_DONE); }));
    EXPECT_EQ(m_player->getStateBits() & VXSL_STREAM_FADING_IN, 0u);
    EXPECT_TRUE(m_player->isVoiceActive());
}

TEST_F(StreamPlayerTest, VolumeAGlidesWhilePausedAndTheOthersResumeWhereTheyFroze) {
    playAndWait(playCommand());
    S_STREAM_COMMAND glide;
    glide.commandFlags = VXSL_CMD_VOLUME_B | VXSL_CMD_PITCH;
    glide.volumeB = 0.0f;
    glide.volumeBGlide = 1000;
    glide.pitch = -1.0f;
    glide.pitchGlide = 1000;
    ASSERT_EQ(m_player->post(glide, nullptr, true), 0);
    // A post only hands the block over; the glides start on the clock when the control thread
    // takes it, so the passes wait for that.
    const uint32_t glides = VXSL_STREAM_VOLUME_B_GLIDE | VXSL_STREAM_PITCH_GLIDE;
    ASSERT_TRUE(waitUntil([&] { return (m_player->getStateBits() & glides) == glides; }));
    // 400 of the 1000 ms take volume B from 1 to 0.6. Pitch is on its way to -1 at the same time.
    advance(40);
    ASSERT_TRUE(waitUntil([&] { return std::fabs(status().volumeB - 0.6f) < 0.02f; })) << status().volumeB;

    S_STREAM_COMMAND pause;
    // The pause and the volume A glide travel in one block, so the glide runs entirely while the
    // stream is paused.
    pause.commandFlags = VXSL_CMD_PAUSE | VXSL_CMD_VOLUME_A;
    pause.volumeA = 0.0f;
    pause.volumeAGlide = 1000;
    ASSERT_EQ(m_player->post(pause, nullptr, true), 0);
    ASSERT_TRUE(waitUntil([&] { return m_notes.has(VXSL_NOTIFY_PAUSED); }));
    // Read only after the pause has been reported, when volume B and pitch no longer move. That
    // allows the exact comparisons below.
    const S_STREAM_STATUS frozen = status();
    advance(50);
    EXPECT_TRUE(waitUntil([&] { return std::fabs(status().volumeA - 0.5f) < 0.02f; })) << status().volumeA;
    EXPECT_EQ(status().volumeB, frozen.volumeB);
    EXPECT_EQ(status().pitch, frozen.pitch);
    EXPECT_TRUE((status().status & VXSL_STREAM_PAUSED) != 0);

    S_STREAM_COMMAND resume;
    resume.commandFlags = VXSL_CMD_RESUME;
    ASSERT_EQ(m_player->post(resume, nullptr, true), 0);
    ASSERT_TRUE(waitUntil([&] { return m_notes.has(VXSL_NOTIFY_RESUMED); }));
    advance(30);
    // Volume B still falls at its old rate: 300 ms take 0.3 off the frozen value. Had the paused
    // 500 ms counted, it would have reached zero.
    EXPECT_TRUE(waitUntil([&] { return std::fabs(status().volumeB - (frozen.volumeB - 0.3f)) < 0.02f; }))
        << status().volumeB << " from " << frozen.volumeB;
    EXPECT_LT(status().pitch, frozen.pitch);
}

TEST_F(StreamPlayerTest, SecondPostIsBusyUnlessItWaits) {
    m_notes.block = true; // the control thread stays in the callback of the first play
    ASSERT_EQ(m_player->post(playCommand(), nullptr, false), 0);
    {
        std::unique_lock<std::mutex> lock(m_notes.mutex);
        ASSERT_TRUE(m_notes.changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_notes.blocked; }));
    }
    S_STREAM_COMMAND volume;
    volume.commandFlags = VXSL_CMD_VOLUME_A;
    volume.volumeA = 0.5f;
    // The control thread is held, so this block stays pending. The next post finds the place taken
    // and answers 1, as it was told not to wait.
    ASSERT_EQ(m_player->post(volume, nullptr, false), 0);
    EXPECT_EQ(m_player->post(volume, nullptr, false), 1) << "one block is already pending";
    // The 99 stands for "not answered yet", since post gives none of its results that value here.
    std::atomic<int32_t> waited{99};
    std::thread poster([&] { waited.store(m_player->post(volume, nullptr, true)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(waited.load(), 99) << "a waiting post waits for the pending block to be taken";
    // The release has to come before the join: the poster returns only once the held control
    // thread has moved on and taken the pending block.
    m_notes.release();
    poster.join();
    EXPECT_EQ(waited.load(), 0);
    EXPECT_TRUE(volumeNear(0.5f));
    // A block without any command flag is answered with 0.
    S_STREAM_COMMAND nothing;
    EXPECT_EQ(m_player->post(nothing, nullptr, false), 0);
}

TEST_F(StreamPlayerTest, TerminatingWithAPlayPendingReleasesItsFile) {
    m_notes.block = true;
    ASSERT_EQ(m_player->post(playCommand(), nullptr, false), 0);
    {
        std::unique_lock<std::mutex> lock(m_notes.mutex);
        ASSERT_TRUE(m_notes.changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_notes.blocked; }));
    }
    ASSERT_EQ(m_player->post(playCommand(), nullptr, false), 0);
    EXPECT_EQ(m_file.getRefCount(), 2) << "the reader's and the pending block's";
    // Termination has to get past the held control thread, so it runs on a thread of its own while
    // this one opens the gate.
    std::thread terminator([&] { m_player->terminate(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    m_notes.release();
    terminator.join();
    EXPECT_EQ(m_file.getRefCount(), 0);
    // The post asks to wait, yet nothing would ever take the block. It returns -4 and leaves no
    // reference on the file.
    EXPECT_EQ(m_player->post(playCommand(), nullptr, true), -4) << "a terminated player answers at once";
    EXPECT_EQ(m_file.getRefCount(), 0);
}

TEST_F(StreamPlayerTest, CommandsCountInFlightUntilTheControlThreadHasCarriedThemOut) {
    // The count is shared by all players, so the test compares with this starting value and not
    // with zero.
    const uint32_t before = CVxslStrPlayer::commandsInFlight();
    m_notes.block = true;
    ASSERT_EQ(m_player->post(playCommand(), nullptr, false), 0);
    {
        std::unique_lock<std::mutex> lock(m_notes.mutex);
        ASSERT_TRUE(m_notes.changed.wait_for(lock, std::chrono::seconds(2), [&] { return m_notes.blocked; }));
    }
    // The play is carried out before its notification: the stream has started.
    EXPECT_EQ(CVxslStrPlayer::commandsInFlight(), before);
    EXPECT_TRUE(m_player->isVoiceActive());
    // The control thread is held in the notification: a new command waits there.
    S_STREAM_COMMAND volume;
    volume.commandFlags = VXSL_CMD_VOLUME_A;
    volume.volumeA = 0.5f;
    ASSERT_EQ(m_player->post(volume, nullptr, false), 0);
    // The command counts from the moment it is posted, and it is dropped only when the released
    // control thread has carried it out.
    EXPECT_EQ(CVxslStrPlayer::commandsInFlight(), before + 1);
    m_notes.release();
    EXPECT_TRUE(waitUntil([&] { return CVxslStrPlayer::commandsInFlight() == before; }));
    // Terminating with nothing pending counts its own command once.
    m_player->terminate();
    EXPECT_EQ(CVxslStrPlayer::commandsInFlight(), before);
}

TEST_F(StreamPlayerTest, FailedStartSetsTheErrorBitAndKeepsNoFile) {
    // 64 bytes of plain text carry no RIFF header, so the reader can't make a stream of them.
    const std::vector<uint8_t> text(64, 'x');
    CVxslStrFile notAStream;
    ASSERT_EQ(notAStream.openMemory(text.data(), uint32_t(text.size())), 0);
    S_STREAM_COMMAND play = playCommand();
    play.file = &notAStream;
    // The post succeeds because it only hands the block over. The failure comes later on the
    // control thread and shows in the state bits.
    ASSERT_EQ(m_player->post(play, nullptr, true), 0);
    EXPECT_TRUE(waitUntil([&] { return (m_player->getStateBits() & VXSL_STREAM_FAILED) != 0; }));
    EXPECT_EQ(m_player->getStateBits() & VXSL_STREAM_PLAYING, 0u);
    EXPECT_EQ(notAStream.getRefCount(), 0);
}

// Constant samples of half scale: a pass's tapped output is half the voice's volume throughout.
std::vector<uint8_t> halfScaleWav(uint32_t frames) {
    // Two interleaved channels need frames * 2 samples, and 16384 of 32768 is one half.
    return wavOf(std::vector<int16_t>(size_t(frames) * 2, int16_t(16384)), 2, 48000);
}

// Passes run in one call, each once the players are at rest: a 200 ms fade-in rises by a
// twentieth every pass, as the sound clock says, however late the control thread is scheduled.
TEST_F(StreamPlayerTest, PacedPassesEachFollowTheFadeOnTheSoundClock) {
    const std::vector<uint8_t> bytes = halfScaleWav(48000);
    CVxslStrFile file;
    ASSERT_EQ(file.openMemory(bytes.data(), uint32_t(bytes.size())), 0);
    S_STREAM_COMMAND play = playCommand(0);
    play.file = &file;
    play.fadeInTime = 200;
    play.fadeInCurve = VXSL_FADE_LINEAR;
    ASSERT_EQ(m_player->post(play, nullptr, true), 0);
    // Waits until the play has been carried out, so that the voice exists and the fade is in place
    // before the first pass.
    ASSERT_TRUE(vxslWaitForSoundRest(2000));
    platform::IXAudio2SourceVoice* voice = m_player->voice()->sourceVoice();
    ASSERT_NE(voice, nullptr);
    // The tap collects from here on, so it has to be set before the passes for pass 0 to be the
    // first in the buffer.
    platform::tapAudioVoice(voice);
    uint32_t late = 0;
    ASSERT_EQ(vxslRenderPacedPasses(30, 2000, &late), 30u);
    EXPECT_EQ(late, 0u);
    const std::vector<float> out = platform::takeAudioVoiceTap(voice);
    constexpr size_t kPassSamples = 480 * 2;
    ASSERT_EQ(out.size(), 30 * kPassSamples);
    for (size_t pass = 0; pass < 30; ++pass) {
        // A pass is played with the volume of the clock at its start: pass 0 is silent, pass 10
        // has volume 0.5 and a sample of 0.25, and from pass 20 on the volume is 1.
        const float volume = std::min(float(pass) / 20.0f, 1.0f);
        EXPECT_NEAR(out[pass * kPassSamples], 0.5f * volume, 1e-4f) << "pass " << pass;
        // The first and the last sample are equal because the volume holds still within a pass.
        EXPECT_EQ(out[pass * kPassSamples], out[pass * kPassSamples + kPassSamples - 1]) << "pass " << pass;
    }
    EXPECT_TRUE(m_notes.has(VXSL_NOTIFY_FADE_DONE)) << "reported before the pass after the fade's end";
    // The player must let go of the file here, since the file and its bytes are locals that are
    // gone before TearDown runs.
    m_player->terminate();
}

// A stream's end is seen in the pass that plays its last frame: the player reports it stopped
// before the next paced pass, never some passes later.
TEST_F(StreamPlayerTest, PacedPassesSeeTheStreamEndInThePassOfItsLastFrame) {
    const std::vector<uint8_t> bytes = halfScaleWav(4800 * 3 + 240); // 30.5 passes
    CVxslStrFile file;
    ASSERT_EQ(file.openMemory(bytes.data(), uint32_t(bytes.size())), 0);
    S_STREAM_COMMAND play = playCommand(0);
    play.file = &file;
    ASSERT_EQ(m_player->post(play, nullptr, true), 0);
    ASSERT_TRUE(vxslWaitForSoundRest(2000));
    ASSERT_EQ(vxslRenderPacedPasses(30, 2000, nullptr), 30u);
    ASSERT_TRUE(vxslWaitForSoundRest(2000));
    EXPECT_NE(m_player->getStateBits() & VXSL_STREAM_PLAYING, 0u) << "half a pass is left";
    EXPECT_FALSE(m_notes.has(VXSL_NOTIFY_STOPPED));
    // Thirty passes have used 14400 of the 14640 frames. This one plays the last 240, and the end
    // must be known once the players are at rest again.
    ASSERT_EQ(vxslRenderPacedPasses(1, 2000, nullptr), 1u);
    ASSERT_TRUE(vxslWaitForSoundRest(2000));
    EXPECT_EQ(m_player->getStateBits() & VXSL_STREAM_PLAYING, 0u);
    EXPECT_TRUE(m_notes.has(VXSL_NOTIFY_STOPPED));
    m_player->terminate();
}

TEST_F(StreamPlayerTest, ManyStartStopCycles) {
    const int32_t deviceVoices = platform::liveAudioVoices();
    for (int i = 0; i < 100; ++i) {
        S_STREAM_START start;
        start.workMemory = m_work.data();
        start.workSize = uint32_t(m_work.size());
        // The first round starts a player that the fixture has already started, and this succeeds
        // too; later rounds start it again after a terminate.
        ASSERT_EQ(m_player->start(start), 0);
        // Every third round plays once and the others loop, while every second stop has a 50 ms
        // fade. Together they run through all four pairings.
        ASSERT_EQ(m_player->post(playCommand(i % 3 == 0 ? 0 : -1), nullptr, true), 0);
        platform::renderAudioPasses(1);
        S_STREAM_COMMAND stop;
        stop.commandFlags = VXSL_CMD_STOP;
        stop.fadeOutTime = i % 2 == 0 ? 0 : 50;
        m_player->post(stop, nullptr, true);
        platform::renderAudioPasses(1);
        // One pass is 10 ms, too short for the 50 ms fade, so in those rounds the termination
        // comes in the middle of it.
        m_player->terminate();
        // Read without waiting: terminate must have given the file back by the time it returns.
        ASSERT_EQ(m_file.getRefCount(), 0) << "cycle " << i;
    }
    // After a hundred rounds the number of live voices is the same as before, so no round has left
    // one behind.
    EXPECT_EQ(platform::liveAudioVoices(), deviceVoices);
}

} // namespace
