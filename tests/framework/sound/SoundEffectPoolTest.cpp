// The sound-effect pool over the sound library's effect manager on sound device 0: the play
// records the library receives, the per-frame repeat rule (by bank and cue), delays, stops and
// fades, the freeing of ended voices, the bank slots, and what reaches the mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "../sound/SoundTestSupport.h"
#include "PackArchiveTestSupport.h"
#include "WaveBankSupport.h"
#include "ambrix/sound/AXSoundEffectPool.h"
#include "ambrix/sound/SoundFrontEnd.h"
#include "platform/audio/Audio.h"
#include "vxgl/frontend/SoundBank.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/calls/SoundCalls.h"
#include "sound/SoundCallRecorder.h"

using ambrix::AXSoundBuffer;
using ambrix::AXSoundBuffer3D;
using ambrix::AXSoundEffectPool;
using ambrix::SoundRequest;
using ambrix::SoundRequest3D;

namespace {

// Makes a plain request whose other fields keep their defaults: no delay, and repeats within a
// frame not allowed.
SoundRequest effect(uint8_t cue, uint8_t bank = 0) {
    SoundRequest r;
    r.cue = cue;
    r.bank = bank;
    return r;
}

// A positioned effect at the origin the library takes (it refuses a minimum distance of 0).
SoundRequest3D placedEffect(uint8_t cue = 0) {
    SoundRequest3D r;
    r.cue = cue;
    r.distanceA = 1.0f;
    r.distanceB = 50.0f;
    return r;
}

// Frames of one audio pass and channels of the main mix.
constexpr size_t kPassFrames = 480;
constexpr size_t kMixChannels = 8;

// The pool of the process over sound device 0 (made by the sound front end), with files under
// ROOT: for its banks.
class SoundEffectPoolTest : public packtest::FileSystemTest {
protected:
    // Manual pacing is chosen before the sound system starts, so no audio pass runs that a test
    // did not ask for. The pool is a single instance shared by the whole process, so it is reset
    // to drop what an earlier test left in it.
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        platform::setAudioPacing(platform::AudioPacing::manual);
        ASSERT_TRUE(ambrix::initSound(&m_soundHeap));
        ASSERT_NE(pool().getManager(), nullptr);
        pool().reset();
    }
    // The pool is emptied while its manager still exists, and the sound system is shut down after
    // that. The heap is checked once both are gone. Call recording and pacing are process-wide
    // settings, so they are put back for the tests that follow.
    void TearDown() override {
        pool().reset();
        ambrix::terminateSound();
        EXPECT_EQ(pool().getManager(), nullptr);
        EXPECT_EQ(m_soundHeap.liveBlocks(), 0u);
        vxsl::setSoundCallRecording(false);
        platform::setAudioPacing(platform::AudioPacing::clock);
        packtest::FileSystemTest::TearDown();
    }
    static AXSoundEffectPool& pool() { return AXSoundEffectPool::getInstance(); }
    static CVxslSeManager* library() { return pool().getManager()->getManager(); }
    static CVxslDeviceCore* core() { return ambrix::getSoundDevice()->getCore(); }

    // What the library holds for a buffer's voice.
    static S_SE_HANDLE_INFO info(const AXSoundBuffer& buffer) {
        // The structure starts zeroed and the call's result is checked as well, so a handle the
        // library does not know fails here and not as a puzzling field value later.
        S_SE_HANDLE_INFO out{};
        EXPECT_EQ(vxslSeManagerGetHandleInfo(library(), buffer.getHandle(), &out), 0);
        return out;
    }
    // Writes a bank of the given sounds as ROOT:/name.wh2 and .wb2 and loads it; its slot.
    int32_t loadBank(const char* name, const soundbank::BankSpec& spec) {
        soundbank::BuiltBank bank;
        std::string error;
        EXPECT_TRUE(soundbank::buildWaveBank(spec, &bank, &error)) << error;
        writeFile(std::string(name) + ".wh2", soundbank::wrapHeaderFile(bank.header));
        writeFile(std::string(name) + ".wb2", soundbank::wrapDataFile(bank.data));
        // The slot starts at -1, so a load that fails cannot look like a bank in slot 0.
        int32_t slot = -1;
        EXPECT_EQ(pool().loadBank(("ROOT:/" + std::string(name) + ".wh2").c_str(),
                                  ("ROOT:/" + std::string(name) + ".wb2").c_str(), &slot),
                  AXSoundEffectPool::kLoadOk);
        return slot;
    }
    // A bank of one sound: a 16-bit tone of constant peak level, frames long.
    int32_t loadTone(uint32_t frames) {
        // The samples form a square wave that changes sign every 12 frames. Its peak is the same
        // in each pass, so a change of the measured peak comes from the gain and not from the
        // waveform. The bank has one sound, which is played as cue 0.
        soundbank::BankSpec spec;
        spec.sounds.resize(1);
        soundbank::WaveSpec wave;
        for (uint32_t n = 0; n < frames; ++n)
            wave.samples.push_back(int16_t((n / 12) % 2 == 0 ? 12000 : -12000));
        spec.sounds[0].waves.push_back(wave);
        return loadBank("tone", spec);
    }
    // One game frame: the pool's update, the device step, then one 10 ms audio pass.
    static void frame(float dt) {
        // The update comes first so that an effect whose delay runs out in this frame is already
        // started when the step and the audio pass run. It is then heard in the pass of the same
        // frame.
        pool().update(dt);
        ASSERT_EQ(ambrix::getSoundDevice()->step(), 0);
        ASSERT_EQ(platform::renderAudioPasses(1), 1u);
    }
    // The peak of each pass of the tapped main mix.
    static std::vector<float> passPeaks(const std::vector<float>& mix) {
        // One pass is 480 * 8 = 3840 floats, and the peak is taken over all 8 channels. An
        // incomplete pass at the end is left out.
        std::vector<float> peaks;
        for (size_t at = 0; at + kPassFrames * kMixChannels <= mix.size(); at += kPassFrames * kMixChannels) {
            float peak = 0.0f;
            for (size_t i = at; i < at + kPassFrames * kMixChannels; ++i)
                peak = std::max(peak, std::fabs(mix[i]));
            peaks.push_back(peak);
        }
        return peaks;
    }

    soundtest::CountingHeap m_soundHeap;
};

} // namespace

// Sends one plain and one positioned effect with values out of range, then reads from the library
// what arrived.
TEST_F(SoundEffectPoolTest, PlayRecordsReachTheLibraryScaledClampedAndOrdered) {
    pool().setMasterSeVolume(0.5f);
    SoundRequest plain = effect(7, 2);
    plain.group = 255;
    plain.pitch = 3.0f;
    plain.pan = -0.5f;
    const S_SE_HANDLE_INFO sent = info(*pool().getBuffer(pool().playSe(plain)));
    EXPECT_EQ(sent.kind, 1u);
    EXPECT_EQ(sent.group, 0) << "group 255 goes as 0";
    EXPECT_EQ(sent.slot, 2);
    EXPECT_EQ(sent.sound, 7);
    EXPECT_EQ(sent.note, 60);
    // The master volume of 0.5 is multiplied by the plain effects' fixed factor, which gives
    // 0.07875.
    EXPECT_FLOAT_EQ(sent.volume, 0.5f * 0.1575f);
    // The upper limit of the pitch is 1, so 3 arrives as 1. The positioned effect below shows the
    // lower limit, where -5 arrives as -2.
    EXPECT_FLOAT_EQ(sent.pitch, 1.0f);
    EXPECT_FLOAT_EQ(sent.pan, -0.5f);
    EXPECT_EQ(sent.routing, 0);

    pool().setMasterSeVolume(1.0f);
    SoundRequest3D placed;
    placed.cue = 2;
    placed.group = 4;
    placed.pitch = -5.0f;
    placed.position[0] = 30.0f;
    placed.velocity[2] = 2.0f;
    // The two distances are given in descending order on purpose. The smaller one must reach the
    // library as the minimum, whichever field holds it, so 10 and 2 arrive as 2 and 10.
    placed.distanceA = 10.0f;
    placed.distanceB = 2.0f;
    const int32_t index = pool().play3DSe(placed);
    // Positioned effects have buffers of their own, so the first one gets index 0 although a plain
    // effect already holds plain buffer 0.
    ASSERT_EQ(index, 0);
    const AXSoundBuffer3D& buffer = *pool().get3DBuffer(index);
    const S_SE_HANDLE_INFO sent3D = info(buffer);
    EXPECT_EQ(sent3D.kind, 2u);
    EXPECT_EQ(sent3D.group, 4);
    // Positioned effects are scaled by 0.18, where plain ones use 0.1575.
    EXPECT_FLOAT_EQ(sent3D.volume, 0.18f);
    EXPECT_FLOAT_EQ(sent3D.pitch, -2.0f);
    EXPECT_EQ(sent3D.routing, 1);
    EXPECT_FLOAT_EQ(sent3D.position[0], 30.0f);
    EXPECT_FLOAT_EQ(sent3D.velocity[2], 2.0f);
    EXPECT_FLOAT_EQ(sent3D.minDistance, 2.0f);
    EXPECT_FLOAT_EQ(sent3D.maxDistance, 10.0f);

    // A stop resets the kept request and gives the handle back.
    pool().stop3DSe(index);
    EXPECT_EQ(buffer.getHandle(), 0u);
    EXPECT_EQ(buffer.getRequest3D().cue, 0);
    EXPECT_FLOAT_EQ(buffer.getRequest3D().distanceA, 1.0f);
    EXPECT_FLOAT_EQ(buffer.getRequest3D().position[3], 0.0f);

    // The request's first distances (1 and 0) have no positive minimum: the library refuses them,
    // and the buffer the pool answers stays idle.
    pool().update(0.0f);
    const int32_t refused = pool().play3DSe(SoundRequest3D{});
    // A refused play still answers a buffer index, so an index of 0 or more does not prove that a
    // voice is sounding. The buffer's state does.
    ASSERT_EQ(refused, 0);
    EXPECT_EQ(pool().get3DBuffer(refused)->getState(), AXSoundBuffer::kIdle);
}

// The indices show the order of the buffers: each accepted effect takes the lowest free one, and a
// refused one takes none.
TEST_F(SoundEffectPoolTest, AnEffectPlaysOncePerFrameByBankAndCue) {
    EXPECT_EQ(pool().playSe(effect(5)), 0);
    EXPECT_EQ(pool().playSe(effect(5)), -1) << "the same cue in the same frame";
    SoundRequest repeat = effect(5);
    repeat.allowRepeat = true;
    EXPECT_EQ(pool().playSe(repeat), 1);
    SoundRequest delayed = effect(5);
    delayed.delay = 0.1f;
    // A delayed plain effect is not held to this frame's rule, because it will start in a later
    // frame. It occupies buffer 2 while it waits.
    EXPECT_EQ(pool().playSe(delayed), 2);
    EXPECT_EQ(pool().playSe(effect(5, 1)), 3) << "cue 5 of another bank";
    // A positioned effect is tested against this frame's effects even when it waits.
    SoundRequest3D placed;
    placed.cue = 5;
    placed.delay = 1.0f;
    EXPECT_EQ(pool().play3DSe(placed), -1);
    // The update forgets the effects of the finished frame, which is what lets cue 5 play again
    // below.
    pool().update(0.016f);
    EXPECT_EQ(pool().playSe(effect(5)), 4) << "the next frame";
    // The count includes the effect in buffer 2, which is still waiting: 0.016 s of its 0.1 s have
    // passed.
    EXPECT_EQ(pool().countPlayingSe(), 5);

    // Stops and look-ups by cue keep to their bank.
    pool().stopSeByCue(5, 1);
    EXPECT_EQ(pool().getBuffer(3)->getState(), AXSoundBuffer::kIdle);
    EXPECT_EQ(pool().findSeBuffer(5, 1), nullptr);
    // Several buffers hold cue 5 of bank 0 at this point, and the look-up answers the first of
    // them.
    EXPECT_EQ(pool().findSeBuffer(5, 0), pool().getBuffer(0));
    // For a look-up, -1 matches nothing, whereas stopSeByCue takes it as a request to stop every
    // effect.
    EXPECT_EQ(pool().findSeBuffer(-1, 0), nullptr);
}

TEST_F(SoundEffectPoolTest, OnlyThreeEffectsAreRememberedPerFrame) {
    for (uint8_t cue : {1, 2, 3, 4})
        EXPECT_GE(pool().playSe(effect(cue)), 0);
    // Cue 3 was the third effect of the frame and took the last remembered place, so its repeat is
    // still caught.
    EXPECT_EQ(pool().playSe(effect(3)), -1);
    EXPECT_GE(pool().playSe(effect(4)), 0) << "the fourth was not recorded";
    pool().update(0.016f);
    EXPECT_GE(pool().playSe(effect(3)), 0);
}

// An effect starts when its remaining time falls below zero, so a delay that is used up exactly
// waits for one more update.
TEST_F(SoundEffectPoolTest, DelaysStartOnTheFirstUpdatePastThemAndNegativeOnesAtOnce) {
    SoundRequest delayed = effect(9);
    delayed.delay = 0.5f;
    const AXSoundBuffer& buffer = *pool().getBuffer(pool().playSe(delayed));
    // 0.25 and 0.5 have exact binary values, so the two updates leave exactly 0 and test the
    // boundary itself, free of rounding.
    pool().update(0.25f);
    pool().update(0.25f);
    EXPECT_EQ(buffer.getState(), AXSoundBuffer::kWaiting) << "exactly 0.5 s";
    // A waiting buffer holds no library handle, so code that reads a voice has to check the state
    // or the handle first.
    EXPECT_EQ(buffer.getHandle(), 0u);
    pool().update(0.01f);
    EXPECT_EQ(buffer.getState(), AXSoundBuffer::kPlaying);
    EXPECT_NE(buffer.getHandle(), 0u);

    // A negative delay would never count down: it starts with the call, for both kinds.
    SoundRequest early = effect(10);
    early.delay = -1.0f;
    const AXSoundBuffer& plain = *pool().getBuffer(pool().playSe(early));
    EXPECT_EQ(plain.getState(), AXSoundBuffer::kPlaying);
    SoundRequest3D placed = placedEffect();
    placed.delay = -0.5f;
    EXPECT_EQ(pool().get3DBuffer(pool().play3DSe(placed))->getState(), AXSoundBuffer::kPlaying);
    // Queued directly with a negative delay, a buffer starts at its next update.
    AXSoundBuffer3D& queued = *pool().get3DBuffer(5);
    queued.queue3D(placed);
    EXPECT_EQ(queued.getState(), AXSoundBuffer::kWaiting);
    pool().update(0.0f);
    EXPECT_EQ(queued.getState(), AXSoundBuffer::kPlaying);
}

// Follows a voice that ends by itself through its three stages: the library reports the end, the
// pool gives the handle back at its next update, and the library frees it at the device step after
// that.
TEST_F(SoundEffectPoolTest, AnEndedVoiceIsGivenBackAtTheNextUpdate) {
    const int32_t slot = loadTone(kPassFrames); // one pass long
    ASSERT_EQ(slot, 0);
    const AXSoundBuffer& buffer = *pool().getBuffer(pool().playSe(effect(0)));
    // The handle is saved so that the check below can show the buffer still holds this very one
    // after the voice has ended.
    const uint32_t handle = buffer.getHandle();
    EXPECT_EQ(library()->activeHandles(), 1u);
    // The tone lasts one pass, and the remaining passes leave room for the voice to start and to
    // report its end. The pool is not updated in the meantime.
    for (int pass = 0; pass < 4; ++pass) {
        ASSERT_EQ(ambrix::getSoundDevice()->step(), 0);
        ASSERT_EQ(platform::renderAudioPasses(1), 1u);
    }
    ASSERT_EQ(ambrix::getSoundDevice()->step(), 0);
    EXPECT_EQ(buffer.getState(), AXSoundBuffer::kIdle) << "the library reports it ended";
    EXPECT_EQ(buffer.getHandle(), handle) << "held until the pool's update";
    EXPECT_EQ(library()->activeHandles(), 1u);
    pool().update(0.016f);
    EXPECT_EQ(buffer.getHandle(), 0u);
    ASSERT_EQ(ambrix::getSoundDevice()->step(), 0);
    EXPECT_EQ(library()->activeHandles(), 0u) << "the library took the handle back";
}

TEST_F(SoundEffectPoolTest, StopsFadeOverOneSecondAndFullPoolsRefuse) {
    vxsl::setSoundCallRecording(true);
    for (int32_t i = 0; i < AXSoundEffectPool::kBufferCount; ++i) {
        SoundRequest r = effect(uint8_t(i));
        r.allowRepeat = true;
        ASSERT_EQ(pool().playSe(r), i);
    }
    // Cue 200 has not been played, so the repeat rule cannot be what refuses it. The cause is the
    // full pool.
    EXPECT_EQ(pool().playSe(effect(200)), -1);
    vxsl::clearSoundCalls();
    pool().stopSeByCue(-1, 0);
    // The buffers count as free at once, although the library goes on fading their voices for
    // another second.
    EXPECT_EQ(pool().countPlayingSe(), 0);
    int32_t stops = 0;
    for (const vxsl::SoundCall& call : vxsl::getSoundCalls()) {
        if (call.function != "vxslSeManagerStop")
            continue;
        ++stops;
        EXPECT_EQ(call.args[1], 2.0) << "faded";
        EXPECT_EQ(call.args[2], 1000.0) << "over one second";
    }
    // Each buffer sends exactly one stop.
    EXPECT_EQ(stops, AXSoundEffectPool::kBufferCount);

    SoundRequest3D placed = placedEffect();
    placed.allowRepeat = true;
    for (int32_t i = 0; i < AXSoundEffectPool::kBuffer3DCount; ++i)
        ASSERT_EQ(pool().play3DSe(placed), i);
    EXPECT_EQ(pool().play3DSe(placed), -1);
    pool().stop3DSe(4);
    EXPECT_EQ(pool().countPlaying3DSe(), 31);
    // There are 32 positioned buffers, 0 to 31. The index 32, one past the last, is accepted and
    // stops every one of them.
    pool().stop3DSe(32);
    EXPECT_EQ(pool().countPlaying3DSe(), 0);
}

// setVolume sends its value as given, without the master volume or the fixed factor, so the
// library holds 0.25 itself. A refused value leaves the earlier volume in place.
TEST_F(SoundEffectPoolTest, SetVolumeGoesToTheVoiceAndTheLibraryRefusesValuesOutsideTheUnitRange) {
    AXSoundBuffer& buffer = *pool().getBuffer(pool().playSe(effect(1)));
    EXPECT_TRUE(buffer.setVolume(0.25f));
    EXPECT_FALSE(buffer.setVolume(1.5f));
    EXPECT_FALSE(buffer.setVolume(-0.1f));
    EXPECT_FLOAT_EQ(info(buffer).volume, 0.25f);
    buffer.stop(0.0f);
    EXPECT_FALSE(buffer.setVolume(0.5f)) << "no voice";
}

// A fade is advanced by the pool's update. Each update moves the volume by the remaining
// difference times the elapsed time over the time left, and the result is sent multiplied by 0.18.
TEST_F(SoundEffectPoolTest, PositionedFadesStepTheVoiceVolumeAndEndWithoutDividingByNoTime) {
    AXSoundBuffer3D& buffer = *pool().get3DBuffer(pool().play3DSe(placedEffect()));
    buffer.startFadeIn(1.0f, 0.8f);
    buffer.startFadeIn(5.0f, 0.1f); // ignored while one runs
    pool().update(0.25f);
    EXPECT_FLOAT_EQ(info(buffer).volume, 0.2f * 0.18f) << "a quarter of the way";
    pool().update(0.25f);
    // The fade stands at 0.2 with 0.6 to go and 0.75 s left, so an update of 0.25 s covers a third
    // of it and reaches 0.4. This value is the bare fade volume, without the factor of 0.18.
    EXPECT_FLOAT_EQ(buffer.getFadeVolume(), 0.2f + 0.6f / 3.0f);
    // A frame longer than the time left lands on the target, not beyond it.
    pool().update(2.0f);
    EXPECT_FALSE(buffer.isFadingIn());
    EXPECT_FLOAT_EQ(info(buffer).volume, 0.8f * 0.18f);

    buffer.startFadeOut(0.5f, 0.8f);
    // The fade starts from the given volume of 0.8, and half of its 0.5 s leaves 0.4.
    pool().update(0.25f);
    EXPECT_FLOAT_EQ(info(buffer).volume, 0.4f * 0.18f);
    pool().update(0.25f);
    EXPECT_FALSE(buffer.isFadingOut());
    EXPECT_EQ(buffer.getState(), AXSoundBuffer::kIdle) << "a finished fade-out stops";

    // Fades of zero or negative length have no time to divide by. They must finish at the next
    // update: a fade-in at its target and a fade-out with a stop.
    const struct {
        bool in;
        float seconds;
    } noTime[] = {{true, 0.0f}, {true, -1.0f}, {false, 0.0f}, {false, -2.0f}};
    for (const auto& c : noTime) {
        SCOPED_TRACE(c.seconds);
        // Each round plays the same cue, so a new frame has to begin first. Otherwise the repeat
        // rule would answer -1, which is not a buffer index.
        pool().update(0.0f);
        AXSoundBuffer3D& again = *pool().get3DBuffer(pool().play3DSe(placedEffect()));
        if (c.in)
            again.startFadeIn(c.seconds, 0.5f);
        else
            again.startFadeOut(c.seconds, 0.5f);
        pool().update(0.016f);
        EXPECT_FALSE(again.isFadingIn());
        EXPECT_FALSE(again.isFadingOut());
        if (c.in) {
            EXPECT_FLOAT_EQ(info(again).volume, 0.5f * 0.18f) << "jumps to the target";
        } else {
            EXPECT_EQ(again.getState(), AXSoundBuffer::kIdle) << "stops";
        }
        // Stopping at once ends the fade-in voices here, so each round begins with no effect of
        // the previous one playing.
        again.stop(0.0f);
    }
}

// Checks the timing and the level in the rendered mix itself, where the tests above read only the
// state of the buffers and the library.
TEST_F(SoundEffectPoolTest, ADelayedEffectReachesTheMixAtItsStartAndAFadeInRisesInLevel) {
    // 96000 frames last 200 passes, longer than this test runs, so the silence it finds is due to
    // a stop and not to the end of the tone.
    ASSERT_EQ(loadTone(96000), 0);
    platform::tapAudioVoice(core()->mainSubmix);
    SoundRequest delayed = effect(0);
    delayed.delay = 0.025f;
    ASSERT_EQ(pool().playSe(delayed), 0);
    for (int i = 0; i < 5; ++i)
        frame(0.01f);
    std::vector<float> mix = platform::takeAudioVoiceTap(core()->mainSubmix);
    ASSERT_EQ(mix.size(), 5 * kPassFrames * kMixChannels);
    // 0.015 and 0.005 s are left after the first two updates; the third starts it, in pass 3.
    const auto first = std::find_if(mix.begin(), mix.end(), [](float v) { return v != 0.0f; });
    ASSERT_NE(first, mix.end());
    const size_t firstFrame = size_t(first - mix.begin()) / kMixChannels;
    EXPECT_GE(firstFrame, 2 * kPassFrames);
    EXPECT_LT(firstFrame, 3 * kPassFrames);
    // The fifth pass lies well after the start, so its peak serves as the full level for the fade
    // checks below.
    const float playing = passPeaks(mix)[4];
    EXPECT_GT(playing, 0.05f);

    // Stopped by cue: a fade over one second, half the level half-way, silent after it.
    pool().stopSeByCue(-1, 0);
    for (int i = 0; i < 120; ++i)
        frame(0.01f);
    const std::vector<float> fading = passPeaks(platform::takeAudioVoiceTap(core()->mainSubmix));
    ASSERT_EQ(fading.size(), 120u);
    // The fade covers 100 passes. Pass 50 is near half the level, pass 90 near a tenth, and pass
    // 110 lies past the end, where the mix must be exactly zero.
    EXPECT_NEAR(fading[50], playing * 0.5f, playing * 0.08f);
    EXPECT_LT(fading[90], playing * 0.2f);
    EXPECT_EQ(fading[110], 0.0f);

    // A positioned voice at the listener fading in over 40 ms: each pass louder than the one
    // before, the first at about a quarter of the full level.
    SoundRequest3D placed;
    placed.position[2] = 1.0f;
    // The voice stands 1 unit from the origin, which equals the smaller distance.
    placed.distanceA = 100.0f;
    placed.distanceB = 1.0f;
    AXSoundBuffer3D& buffer = *pool().get3DBuffer(pool().play3DSe(placed));
    // 0.04 s are four frames, so the volume goes through 0.25, 0.5, 0.75 and 1.
    buffer.startFadeIn(0.04f, 1.0f);
    for (int i = 0; i < 6; ++i)
        frame(0.01f);
    const std::vector<float> peaks = passPeaks(platform::takeAudioVoiceTap(core()->mainSubmix));
    ASSERT_EQ(peaks.size(), 6u);
    const float full = peaks[5];
    ASSERT_GT(full, 0.01f);
    // Passes 4 and 5 both come after the end of the fade, so nearly equal peaks show that the
    // level has settled.
    EXPECT_NEAR(peaks[4], full, full * 0.05f);
    // The smallest rise is the last one, from 0.75 to 1, a factor of about 1.33. The limit of 1.2
    // leaves some room below that.
    for (int i = 1; i < 4; ++i)
        EXPECT_GT(peaks[i], peaks[i - 1] * 1.2f) << i;
    EXPECT_LT(peaks[0], full * 0.4f);
}

TEST_F(SoundEffectPoolTest, BanksTakeFreeSlotsAndMissingDamagedOrUnplacedFilesAreRefused) {
    soundbank::BuiltBank bank = soundtest::smallWaveBank();
    writeFile("a.wh2", soundbank::wrapHeaderFile(bank.header));
    writeFile("a.wb2", soundbank::wrapDataFile(bank.data));
    writeFile("empty.wb2", {});
    writeFile("junk.wb2", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // A data file too short for the wave the header places in it.
    bank.data.resize(bank.data.size() / 2);
    writeFile("short.wb2", soundbank::wrapDataFile(bank.data));
    const struct {
        const char* data;
        int32_t result;
        const char* line;
    } refused[] = {
        {"ROOT:/missing.wb2", AXSoundEffectPool::kLoadCannotOpen,
         "nerith: the sound bank file ROOT:/missing.wb2 cannot be opened; the sound effects of its bank are "
         "silent\n"},
        {"ROOT:/empty.wb2", AXSoundEffectPool::kLoadRefused,
         "nerith: the sound bank file ROOT:/empty.wb2 is damaged (it is empty); the sound effects of its "
         "bank are silent\n"},
        {"ROOT:/junk.wb2", AXSoundEffectPool::kLoadRefused,
         "nerith: the sound bank file ROOT:/junk.wb2 is damaged ("},
        {"ROOT:/short.wb2", AXSoundEffectPool::kLoadRefused,
         "nerith: the sound bank ROOT:/a.wh2 is damaged ("},
    };
    int32_t slot = -1;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.data);
        testing::internal::CaptureStderr();
        EXPECT_EQ(pool().loadBank("ROOT:/a.wh2", c.data, &slot), c.result);
        const std::string said = testing::internal::GetCapturedStderr();
        // A search backwards from position 0 finds the text only at the very start, so this is a
        // prefix check. The lines that end with an open bracket leave the detailed reason
        // unchecked.
        EXPECT_EQ(said.rfind(c.line, 0), 0u) << said;
        // The first line break must also be the last character, so each refused load prints
        // exactly one line.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    // None of the refused loads wrote a slot. They did not use one up either, since the first good
    // load below gets slot 0.
    EXPECT_EQ(slot, -1);
    for (int32_t i = 0; i < AXSoundEffectPool::kBankSlotCount; ++i) {
        ASSERT_EQ(pool().loadBank("ROOT:/a.wh2", "ROOT:/a.wb2", &slot), AXSoundEffectPool::kLoadOk);
        EXPECT_EQ(slot, i);
        const void* header = nullptr;
        EXPECT_EQ(vxslSeManagerGetBankHeader(library(), 0, uint32_t(i), &header), 0);
        EXPECT_NE(header, nullptr) << "registered in the library";
    }
    // Every slot taken: a code of its own, nothing written.
    slot = 99;
    EXPECT_EQ(pool().loadBank("ROOT:/a.wh2", "ROOT:/a.wb2", &slot), AXSoundEffectPool::kLoadNoFreeSlot);
    EXPECT_EQ(slot, 99);
    slot = 3;
    EXPECT_EQ(pool().releaseBank(&slot), 0);
    // The caller's variable is set to -1 on release, so releasing twice by mistake does not name a
    // slot that may have been given out again.
    EXPECT_EQ(slot, -1);
    const void* header = nullptr;
    vxslSeManagerGetBankHeader(library(), 0, 3, &header);
    EXPECT_EQ(header, nullptr) << "unregistered";
    EXPECT_EQ(pool().loadBank("ROOT:/a.wh2", "ROOT:/a.wb2", &slot), AXSoundEffectPool::kLoadOk);
    // Slot 3 is the single free one, so the new bank has to land there.
    EXPECT_EQ(slot, 3);
    slot = 16;
    // The result is 0 here as well, so a return of 0 does not show that a bank was released. The
    // unchanged slot variable does.
    EXPECT_EQ(pool().releaseBank(&slot), 0);
    EXPECT_EQ(slot, 16) << "outside the slots: nothing happens";
    // Without a manager the library cannot take the bank: the refusal code, nothing written.
    pool().finalize();
    slot = 7;
    EXPECT_EQ(pool().loadBank("ROOT:/a.wh2", "ROOT:/a.wb2", &slot), AXSoundEffectPool::kLoadRefused);
    EXPECT_EQ(slot, 7);
}

TEST_F(SoundEffectPoolTest, StreamedEffectsGoToChannelsTwoAndThreeWithTheirFadeInMilliseconds) {
    ambrix::StreamSoundRecord record;
    pool().playEnvironmentSound(record); // no name: nothing
    // Both calls get a record without a name, and neither may load the channel it stands for.
    pool().playStreamSe(record);
    EXPECT_FALSE(ambrix::getBgmStreamPlayer()->getChannel(2)->isLoaded());
    EXPECT_FALSE(ambrix::getBgmStreamPlayer()->getChannel(3)->isLoaded());
    // The two settings go to separate channels, environment sounds to 2 and streamed effects to 3.
    // The two different values would reveal a mix-up.
    pool().setEnvironmentSoundOptionVolume(0.5f);
    pool().setStreamSeOptionVolume(0.25f);
    EXPECT_FLOAT_EQ(
        ambrix::getBgmStreamPlayer()->getChannel(2)->getFactor(ambrix::BgmStreamChannel::kFactorOption),
        0.5f);
    EXPECT_FLOAT_EQ(
        ambrix::getBgmStreamPlayer()->getChannel(3)->getFactor(ambrix::BgmStreamChannel::kFactorOption),
        0.25f);

    ambrix::BgmStreamRequest request;
    ambrix::setFadeInAndStart(request, 1.2345f, 0, 0.0f);
    // The seconds are cut to whole milliseconds, so 1.2345 becomes 1234, and a negative time gives
    // 0.
    EXPECT_EQ(request.fadeInMs, 1234);
    ambrix::BgmStreamRequest none;
    ambrix::setFadeInAndStart(none, -1.0f, 0, 0.0f);
    EXPECT_EQ(none.fadeInMs, 0);
}

// Two threads together ask for exactly as many effects as there are buffers while the main thread
// keeps updating the pool. If one buffer were handed out twice, fewer distinct indices would come
// back. The round is repeated 50 times because such a clash depends on timing.
TEST_F(SoundEffectPoolTest, EffectsPlayedFromTwoThreadsWhileTheGameThreadUpdatesNeverShareABuffer) {
    for (int round = 0; round < 50; ++round) {
        pool().reset();
        // The library takes the stopped voices' handles back at a device step.
        ASSERT_EQ(ambrix::getSoundDevice()->step(), 0);
        std::vector<int32_t> taken[2];
        std::atomic<int> ready{0};
        std::atomic<int> finished{0};
        auto play = [&](int side) {
            ++ready;
            // Both threads and the main thread count themselves in and the players spin until all
            // three are there, so the plays overlap as much as possible.
            while (ready.load() < 3) {
            }
            for (int i = 0; i < AXSoundEffectPool::kBufferCount / 2; ++i) {
                SoundRequest request = effect(uint8_t(i), uint8_t(side));
                // Repeats are allowed so that the rule of one effect per frame cannot refuse a
                // play, which would leave the pool short of full.
                request.allowRepeat = true;
                // Each thread appends to a vector of its own, so the test needs no lock for its
                // results. They are read after both joins.
                taken[side].push_back(pool().playSe(request));
            }
            ++finished;
        };
        std::thread first(play, 0);
        std::thread second(play, 1);
        ++ready;
        while (finished.load() < 2)
            pool().update(0.001f);
        first.join();
        second.join();
        std::set<int32_t> buffers(taken[0].begin(), taken[0].end());
        buffers.insert(taken[1].begin(), taken[1].end());
        ASSERT_EQ(buffers.size(), size_t(AXSoundEffectPool::kBufferCount)) << "round " << round;
        // This second check is needed because a single refusal would add -1 to the set and keep
        // its size right. The count of playing buffers would then be one short.
        ASSERT_EQ(pool().countPlayingSe(), AXSoundEffectPool::kBufferCount) << "round " << round;
    }
}
