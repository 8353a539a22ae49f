// The framework's sound front end over sound device 0.
#include "ambrix/sound/SoundFrontEnd.h"

#include <algorithm>
#include <vector>

#include "StreamWriters.h"
#include "ambrix/sound/AXSoundEffectPool.h"
#include "../sound/SoundTestSupport.h"
#include "platform/system/Debug.h"
#include "vxsl/calls/SoundCalls.h"
#include "sound/SoundCallRecorder.h"

namespace {

// Runs the sound front end over a real device object on the fixture's heap: SetUp opens it, and
// TearDown closes it and checks that the device is gone and the heap empty. The tests drive the
// free functions in ambrix, then read the values back from the device core or from the recorder's
// call log. Where the front end holds its own copy of a setting, that copy is compared as well,
// because the two can differ. The last test skips this fixture so that it can make the opening
// fail.
class SoundFrontEndTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        // The base fixture goes first because the front end allocates from its m_heap.
        SoundTest::SetUp();
        ASSERT_TRUE(ambrix::initSound(&m_heap));
    }
    void TearDown() override {
        // Terminated while the base fixture is still up, so the block count can be read; zero
        // means that whatever the front end took from the heap came back.
        ambrix::terminateSound();
        EXPECT_EQ(ambrix::getSoundDevice(), nullptr);
        EXPECT_EQ(m_heap.liveBlocks(), 0u);
        SoundTest::TearDown();
    }
    // Looks the device up on each call. There is none after terminateSound, so use this only
    // between SetUp and TearDown.
    CVxslDeviceCore* core() { return ambrix::getSoundDevice()->getCore(); }
};

TEST_F(SoundFrontEndTest, StartsWithTheDefaultListenerReverbAndMasterEffect) {
    S_LISTENER listener;
    ASSERT_EQ(vxslDeviceGetListener(core(), &listener), 0);
    EXPECT_EQ(listener.position[2], 0.0f);
    EXPECT_EQ(listener.front[2], 1.0f);
    EXPECT_EQ(listener.up[1], 1.0f);
    EXPECT_FLOAT_EQ(listener.distanceScale, 0.01f);
    EXPECT_EQ(listener.dopplerFactor, 1.0f);
    EXPECT_EQ(listener.rolloffFactor, 1.0f);
    S_I3DL2_PARAMS reverb;
    float level = 0.0f;
    ASSERT_EQ(vxslDeviceGetReverb(core(), &reverb, &level), 0);
    // I3DL2 levels are in hundredths of a decibel, so -10000 is -100 dB: the default preset is
    // silent even though its level is 1.
    EXPECT_EQ(reverb.room, -10000.0f) << "the default preset";
    EXPECT_EQ(reverb.reverb, -10000.0f);
    EXPECT_EQ(level, 1.0f);
    float v[6];
    // The first argument goes into the last slot, so expected[5] is its value and expected[0] to
    // expected[4] follow the remaining arguments in order.
    ambrix::getMasterEffect(&v[5], &v[0], &v[1], &v[2], &v[3], &v[4]);
    const float expected[6] = {1.0f, -30.0f, 0.3f, 6.0f, 2.0f, 1.0f};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(v[i], expected[i]) << i;
    EXPECT_NE(ambrix::getInMemoryStreamPlayer(), nullptr);
    EXPECT_NE(ambrix::getBgmStreamPlayer()->getChannel(0)->getVoice(), nullptr);
    EXPECT_EQ(ambrix::getSoundHeap(), &m_heap);
}

TEST_F(SoundFrontEndTest, ReverbPresetsOutsideTheFiveAreIgnoredSilently) {
    platform::DebugOutputCapture capture;
    ambrix::setReverbPreset(3);
    EXPECT_EQ(capture.text(), "Set Reverb Preset : 3\n");
    S_I3DL2_PARAMS params;
    float level = 0.0f;
    vxslDeviceGetReverb(core(), &params, &level);
    EXPECT_EQ(params.room, -1000.0f);
    EXPECT_EQ(params.density, 60.0f); // the bathroom
    EXPECT_EQ(level, 1.0f);
    capture.clear();
    // One past the last preset and one below the first. The empty log shows that they are turned
    // away before the message is printed.
    ambrix::setReverbPreset(5);
    ambrix::setReverbPreset(-1);
    EXPECT_EQ(capture.text(), "");
    // Cleared so that values left from the first read cannot satisfy the checks below.
    params = S_I3DL2_PARAMS{};
    level = 0.0f;
    vxslDeviceGetReverb(core(), &params, &level);
    EXPECT_EQ(params.room, -1000.0f) << "the bathroom stays";
    EXPECT_EQ(params.density, 60.0f);
    EXPECT_EQ(params.roomHF, -1200.0f);
    EXPECT_EQ(level, 1.0f);
}

TEST_F(SoundFrontEndTest, MasterEffectKeepsValuesOutsideTheirRanges) {
    float gain = -1.0f;
    // Each value is judged on its own: 0.5, 0.6 and 1 are taken, while -1, -120 and 11 leave the
    // defaults 1, -30 and 6 in force. The call still returns 0 and writes the gain in force back
    // through the pointer.
    EXPECT_EQ(ambrix::setMasterEffect(&gain, 0.5f, -120.0f, 0.6f, 11.0f, 1.0f), 0);
    EXPECT_EQ(gain, 1.0f);
    float v[6];
    ambrix::getMasterEffect(&v[5], &v[0], &v[1], &v[2], &v[3], &v[4]);
    EXPECT_EQ(v[0], 0.5f);
    EXPECT_EQ(v[1], -30.0f);
    EXPECT_FLOAT_EQ(v[2], 0.6f);
    EXPECT_EQ(v[3], 6.0f);
    EXPECT_EQ(v[4], 1.0f);
}

TEST_F(SoundFrontEndTest, EqualiserBandZeroSwapsItsSecondAndThirdFloats) {
    // The second float ends up as the band's gain and the third as its q, so 2 and 1.5 change
    // places in the device record. getEqualizerBand undoes this and returns them in the caller's
    // order.
    ambrix::setEqualizerBand(1000.0f, 2.0f, 1.5f, 8);
    S_FILTER_DESC bands[4];
    ASSERT_EQ(vxslDeviceGetEqBands(core(), bands), 0);
    EXPECT_EQ(bands[0].type, 8u);
    EXPECT_EQ(bands[0].frequency, 1000.0f);
    EXPECT_EQ(bands[0].q, 1.5f);
    EXPECT_EQ(bands[0].gain, 2.0f);
    EXPECT_EQ(bands[3].type, 0u);
    float a = 0, b = 0, c = 0;
    int32_t kind = 0;
    ambrix::getEqualizerBand(&a, &b, &c, &kind);
    EXPECT_EQ(a, 1000.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(c, 1.5f);
    EXPECT_EQ(kind, 8);
}

TEST_F(SoundFrontEndTest, ListenerFactorsReachTheDeviceByName) {
    ambrix::setDopplerFactor(3.0f);
    ambrix::setRolloffFactor(4.0f);
    ambrix::setRolloffFactor(12.0f); // rejected by the device; the record keeps it
    S_LISTENER listener;
    vxslDeviceGetListener(core(), &listener);
    EXPECT_EQ(listener.dopplerFactor, 3.0f);
    EXPECT_EQ(listener.rolloffFactor, 4.0f);
    EXPECT_EQ(ambrix::getSoundListener().rolloffFactor, 12.0f);
    const float position[4] = {1, 2, 3, 1}, velocity[4] = {}, front[4] = {1, 0, 0, 0}, top[4] = {0, 1, 0, 0};
    // The record still holds the refused rolloff of 12 here, and the new position and front must
    // reach the device all the same.
    ambrix::setListener(position, velocity, front, top);
    vxslDeviceGetListener(core(), &listener);
    EXPECT_EQ(listener.position[2], 3.0f);
    EXPECT_EQ(listener.front[0], 1.0f);
}

TEST_F(SoundFrontEndTest, ListenerRangeEndsThreeHundredUnitsBehind) {
    struct Case {
        float x, y, z;
        bool inRange;
    };
    // The default listener faces +z from z = 0, so only depth behind it counts, and -300 itself is
    // already outside. The last case lies about 392 units away, which rules out a test on plain
    // distance.
    const Case cases[] = {{0, 0, -299, true},
                          {0, 0, -300, false},
                          {0, 0, -1000, false},
                          {0, 0, 5000, true},
                          {250, 40, -299.5f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ambrix::isInListenerRange(c.x, c.y, c.z), c.inRange) << c.z;
}

TEST_F(SoundFrontEndTest, UpdateStepsTheStreamPlayer) {
    ambrix::BgmStreamRequest request;
    request.name = "RES:sound/env.ogg";
    request.channel = 4;
    ASSERT_EQ(ambrix::getBgmStreamPlayer()->play(request), 4);
    ambrix::BgmStreamChannel* channel = ambrix::getBgmStreamPlayer()->getChannel(4);
    vxsl::clearSoundCalls();
    S_STREAM_STOP stop;
    // Stops the library channel directly, going round BgmStreamChannel, so it is the update that
    // has to notice and unload.
    vxslStreamChannelStop(channel->getVoice()->getChannel(), &stop);
    ambrix::updateSound(1.0f / 60.0f);
    EXPECT_FALSE(channel->isLoaded());
}

TEST_F(SoundFrontEndTest, UpdateStepsTheEffectPoolBeforeTheStreamPlayer) {
    // A stream loaded but not playing is retired by the stream player's step; an effect whose
    // delay runs out starts in the pool's step.
    soundstream::WavSpec spec;
    spec.channels = 1;
    spec.data = soundstream::pcmBytes(soundstream::makeTone(48000, 1, 4800));
    m_system.writeRootFile("idle.wav", soundstream::buildWav(spec));
    ASSERT_TRUE(ambrix::getBgmStreamPlayer()->load("ROOT:idle.wav", 2));
    ambrix::BgmStreamChannel* channel = ambrix::getBgmStreamPlayer()->getChannel(2);
    ASSERT_TRUE(channel->isLoaded());
    ambrix::SoundRequest effect;
    effect.cue = 3;
    // Shorter than the 1/60 s step below, so a single update uses it up.
    effect.delay = 0.001f;
    ASSERT_GE(ambrix::AXSoundEffectPool::getInstance().playSe(effect), 0);
    // Cleared after load and playSe, so the calls found later come from the update alone.
    vxsl::clearSoundCalls();

    ambrix::updateSound(1.0f / 60.0f);
    const std::vector<vxsl::SoundCall> calls = vxsl::getSoundCalls();
    const auto named = [&](const char* function) {
        return std::find_if(calls.begin(), calls.end(),
                            [&](const vxsl::SoundCall& call) { return call.function == function; });
    };
    const auto played = named("vxslSeManagerPlay");
    const auto stopped = named("vxslStreamChannelStop");
    // Both calls must be present before their positions are compared: a missing stop would sit at
    // end() and pass the order check.
    ASSERT_NE(played, calls.end());
    ASSERT_NE(stopped, calls.end());
    EXPECT_LT(played - calls.begin(), stopped - calls.begin());
    EXPECT_FALSE(channel->isLoaded());
    // The pool is a single shared instance, so its effect is cleared before the device goes away.
    ambrix::AXSoundEffectPool::getInstance().reset();
}

using SoundFrontEndWithoutDeviceTest = soundtest::SoundTest;

TEST_F(SoundFrontEndWithoutDeviceTest, EveryOperationDoesNothing) {
    platform::setAudioOutputFailure(true);
    EXPECT_FALSE(ambrix::initSound(&m_heap));
    // Opened after the failed init, so only output from the calls below is counted.
    platform::DebugOutputCapture capture;
    ambrix::setReverbPreset(2);
    ambrix::setDistanceFactor(5.0f);
    ambrix::updateSound(0.1f);
    float gain = 0.0f;
    EXPECT_NE(ambrix::setMasterEffect(&gain, 1, 1, 1, 1, 1), 0);
    // With a device this point would be in range, so false comes from the device being absent.
    EXPECT_FALSE(ambrix::isInListenerRange(0, 0, 0));
    EXPECT_EQ(capture.text(), "");
    // Without a device the record is left alone too, unlike the refused rolloff above, which it
    // kept.
    EXPECT_EQ(ambrix::getSoundListener().distanceFactor, 0.01f);
    ambrix::terminateSound();
    EXPECT_EQ(m_heap.liveBlocks(), 0u);
}

} // namespace
