// The stream sound player over the sound library's stream channels, with short generated streams
// under manual pacing: channel mapping and swaps, automatic choice, play descriptors, volumes,
// retirement of finished streams, and a tune heard in the mix with its fades.
#include <cmath>
#include <cstring>

#include "../sound/SoundTestSupport.h"
#include "ambrix/sound/BgmStreamPlayer.h"
#include "ambrix/core/Framework.h"
#include "vxsl/calls/SoundCalls.h"
#include "StreamWriters.h"
#include "platform/audio/Audio.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "sound/SoundCallRecorder.h"

namespace {

using ambrix::BgmStreamChannel;
using ambrix::BgmStreamPlayer;
using ambrix::BgmStreamRequest;

// Runs the player on a device whose audio advances only when a test asks for it. Tests read
// results in two ways: from the state of the channels and from the recorded calls to the sound
// library.
class BgmStreamPlayerTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        m_device = createDevice();
        ASSERT_NE(m_device, nullptr);
        m_player.initialize(m_device);
        // A second of tone as the stream every request plays.
        soundstream::WavSpec spec;
        spec.channels = 1;
        spec.data = soundstream::pcmBytes(soundstream::makeTone(48000, 1, 48000));
        m_system.writeRootFile("field01.wav", soundstream::buildWav(spec));
        // Setting up the device and player may already have made library calls. Clearing the
        // record here lets the tests count their own calls from zero.
        vxsl::clearSoundCalls();
    }
    // The player goes first because its channels hold voices of the device. The heap is checked
    // after both are released, so a block left behind by either one fails the test.
    void TearDown() override {
        m_player.release();
        m_device->release();
        EXPECT_EQ(m_heap.liveBlocks(), 0u);
        SoundTest::TearDown();
    }
    // Answers the channel by physical index whatever swaps a test has set. It undoes the active
    // swaps, looks the channel up and toggles the same swaps again, so the caller's mapping is
    // unchanged afterwards. The result of getChannel is dereferenced unchecked, so i must be 0 to
    // 7.
    BgmStreamChannel& physical(int i) {
        // With no swap set, logical and physical channels are the same.
        const bool a = m_player.isSwapA(), b = m_player.isSwapB();
        if (a)
            m_player.toggleSwapA();
        if (b)
            m_player.toggleSwapB();
        BgmStreamChannel& channel = *m_player.getChannel(i);
        if (a)
            m_player.toggleSwapA();
        if (b)
            m_player.toggleSwapB();
        return channel;
    }
    CVxslStreamChannel* voiceOf(int i) { return physical(i).getVoice()->getChannel(); }
    // Fields other than the name and channel keep their defaults. A channel of -1 asks the player
    // to choose one itself.
    BgmStreamRequest request(int32_t channel) {
        BgmStreamRequest r;
        r.name = "ROOT:field01.wav";
        r.channel = channel;
        return r;
    }
    // One device step and one audio pass of 10 ms.
    void tick() {
        m_device->step();
        platform::renderAudioPasses(1);
    }
    // Runs the channel's stream to its end.
    bool finishStream(int i) {
        // The limit of 400 passes is 4 s of audio, well beyond the one-second tone, so a stream
        // that never ends gives false and does not hang the test.
        for (int pass = 0; pass < 400; ++pass) {
            // The voice starts a few passes after the step, and until then its playing bit may be
            // clear. Skipping the first three checks keeps a stream that has not begun from being
            // taken for one that has ended.
            if (pass > 2 && (vxslStreamChannelGetState(voiceOf(i)) & VXSL_STREAM_PLAYING) == 0)
                return true;
            tick();
            // The stream is filled by a reader that runs in real time, so the loop gives it a
            // moment between passes.
            platform::Sleep(1);
        }
        return false;
    }

    vxgl::CSoundDevice* m_device = nullptr;
    BgmStreamPlayer m_player;
};

// The category decides the starting factor: 0.4275 for category 1 and 0.2925 for the others. The
// volume tests below multiply by these numbers. An index of -1 marks a channel with no current
// stream.
TEST_F(BgmStreamPlayerTest, InitialiseGivesEachChannelAVoiceItsCategoryAndCategoryVolume) {
    const int32_t categories[8] = {1, 1, 2, 3, 1, 1, 1, 0};
    for (int i = 0; i < 8; ++i) {
        BgmStreamChannel& channel = physical(i);
        EXPECT_NE(channel.getVoice(), nullptr) << i;
        EXPECT_EQ(channel.getCategory(), categories[i]) << i;
        EXPECT_FLOAT_EQ(channel.getFactor(BgmStreamChannel::kFactorCategory),
                        categories[i] == 1 ? 0.4275f : 0.2925f);
        EXPECT_EQ(channel.getCurrentIndex(), -1);
    }
}

TEST_F(BgmStreamPlayerTest, SwapARoutesLogicalZeroToPhysicalOneAndBack) {
    m_player.toggleSwapA();
    // The answer is the logical channel of the request, 0, although the stream was loaded into
    // physical channel 1.
    EXPECT_EQ(m_player.play(request(0)), 0);
    EXPECT_TRUE(physical(1).isLoaded());
    EXPECT_FALSE(physical(0).isLoaded());
    EXPECT_TRUE(m_player.isStarted(1));
    m_player.toggleSwapA();
    EXPECT_EQ(m_player.play(request(0)), 0);
    EXPECT_TRUE(physical(0).isLoaded());
    // Swap B exchanges the route of channel 4 to 5 and leaves channel 6 alone.
    m_player.toggleSwapB();
    EXPECT_EQ(m_player.resolveChannel(4), 5);
    EXPECT_EQ(m_player.resolveChannel(6), 6);
}

// With nothing playing, -1 resolves to channel 0. A stream on 6 makes it 6, and one on 5 then
// makes it 4, because the pair 4 and 5 comes before 6 and is answered by its first logical number.
// Once 5 is stopped, the answer falls back to 6.
TEST_F(BgmStreamPlayerTest, NegativeLogicalChannelPicksTheFirstPlayingGroup) {
    EXPECT_EQ(m_player.resolveChannel(-1), 0);
    m_player.play(request(6));
    EXPECT_EQ(m_player.resolveChannel(-1), 6);
    m_player.play(request(5));
    EXPECT_EQ(m_player.resolveChannel(-1), 4);
    m_player.stop(5, 0.0f);
    EXPECT_EQ(m_player.resolveChannel(-1), 6);
}

TEST_F(BgmStreamPlayerTest, AutomaticChoiceUsesOnlyAnIdleChannelSeven) {
    BgmStreamRequest effect = request(-1);
    effect.category = 3;
    EXPECT_EQ(m_player.play(effect), 7);
    EXPECT_EQ(physical(7).getCategory(), 3);
    // The factor depends on more than the category number: category 3 gives 0.0225 here, while
    // channel 3 starts with 0.2925 for the same category.
    EXPECT_FLOAT_EQ(physical(7).getFactor(BgmStreamChannel::kFactorCategory), 0.0225f);
    const size_t plays = vxsl::countSoundCalls("vxslStreamChannelPlaySimple");
    // A busy channel 7 means refusal. The request does not replace the running stream or move to
    // another idle channel, and the unchanged call count shows that nothing was sent to the
    // library.
    EXPECT_EQ(m_player.play(request(-1)), -1);
    EXPECT_EQ(vxsl::countSoundCalls("vxslStreamChannelPlaySimple"), plays);
    // The channel is marked reserved and its stream then runs out with no player update in
    // between. An automatic request must still be refused in that state.
    physical(7).setReserved(1);
    ASSERT_TRUE(finishStream(7));
    EXPECT_EQ(m_player.play(request(-1)), -1);
}

TEST_F(BgmStreamPlayerTest, ChannelsBeyondTheEightAreRefused) {
    // 8 is the first index past the end, so it catches an off-by-one in the range check, and the
    // later numbers lie well beyond it.
    for (int32_t channel : {8, 9, 1000}) {
        EXPECT_EQ(m_player.play(request(channel)), -1) << channel;
        EXPECT_EQ(m_player.getChannel(channel), nullptr) << channel;
    }
    EXPECT_EQ(vxsl::countSoundCalls("vxslStreamChannelPlaySimple"), 0u);
}

// Plays the same file three times on channel 2 and reads back what the library call received,
// including the limits the player puts on the pitch.
TEST_F(BgmStreamPlayerTest, PlayHandsTheVoiceTheRequestsDescriptor) {
    struct Case {
        uint32_t flagWord;
        uint8_t loop;
        float pitch;
        double flags, loopCount, pitchSent;
    };
    // The pitch is held between -2 and 1, so -3 is sent as -2 and 4 as 1, while 0.5 passes
    // unchanged. A loop byte of 1 becomes a loop count of -1, and 0 stays 0.
    const Case cases[] = {
        {0, 1, 0.5f, 0x8018, -1, 0.5}, {3, 0, -3.0f, 0x18, 0, -2.0}, {0, 1, 4.0f, 0x8018, -1, 1.0}};
    for (const Case& c : cases) {
        BgmStreamRequest r = request(2);
        r.volume = 0.5f;
        r.flagWord = c.flagWord;
        r.loop = c.loop;
        r.pitch = c.pitch;
        r.fadeInMs = 1500;
        ASSERT_EQ(m_player.play(r), 2);
        const auto call = vxsl::lastSoundCall("vxslStreamChannelPlaySimple", voiceOf(2));
        ASSERT_TRUE(call.has_value());
        // offset, options, volume, pitch, start, loop count, fade-in, curve, bus
        EXPECT_EQ(call->args[1], c.flags);
        // Channel 2 has the category factor 0.2925, so a request volume of 0.5 is sent as 0.14625.
        EXPECT_FLOAT_EQ(float(call->args[2]), 0.5f * 0.2925f);
        EXPECT_EQ(call->args[3], c.pitchSent);
        EXPECT_EQ(call->args[5], c.loopCount);
        EXPECT_EQ(call->args[6], 1500.0);
        EXPECT_EQ(call->args[8], 1.0);
        EXPECT_EQ(physical(2).getCurrentIndex(), 0);
    }
    // Each new play stopped and unloaded the previous stream first.
    EXPECT_EQ(vxsl::countSoundCalls("vxslStreamChannelStop", voiceOf(2)), 2u);
}

// The two files differ in length, so the size of the file held by the channel tells which one was
// kept. A caller must unload a channel before loading another file into it.
TEST_F(BgmStreamPlayerTest, LoadIntoALoadedChannelIsRefused) {
    soundstream::WavSpec spec;
    spec.channels = 1;
    spec.data = soundstream::pcmBytes(soundstream::makeTone(1000, 1, 48000));
    const std::vector<uint8_t> a = soundstream::buildWav(spec);
    spec.data = soundstream::pcmBytes(soundstream::makeTone(2000, 1, 48000));
    m_system.writeRootFile("a.wav", a);
    m_system.writeRootFile("b.wav", soundstream::buildWav(spec));
    EXPECT_TRUE(m_player.load("ROOT:a.wav", 3));
    EXPECT_FALSE(m_player.load("ROOT:b.wav", 3));
    EXPECT_EQ(physical(3).getStreamList()->getFile()->getSize(), a.size());
}

// A music file that is missing, or whose head no stream reader takes, is named by one line for
// each file, however often it is asked for; a good file says nothing. The process remembers the
// files it named, so each run of the test asks for files of names of its own.
TEST_F(BgmStreamPlayerTest, AMissingOrDamagedFileIsNamedOnce) {
    static int s_run = 0;
    const std::string run = std::to_string(++s_run);
    const std::string gone = "ROOT:gone" + run + ".wav";
    const std::string junk = "ROOT:junk" + run + ".wav";
    // A run of equal bytes matches no header, so the file opens but every stream reader turns it
    // down.
    m_system.writeRootFile("junk" + run + ".wav", std::vector<uint8_t>(300, 1));
    testing::internal::CaptureStderr();
    // The second round repeats each request, and the exact comparison at the end fails if it adds
    // even one more line.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(m_player.load(gone.c_str(), 3));
        EXPECT_FALSE(physical(3).isLoaded());
        // The result is left unchecked because this test is about the message. The unload that
        // follows empties the channel in either case, which the next load needs.
        m_player.load(junk.c_str(), 3);
        physical(3).unload();
        EXPECT_TRUE(m_player.load("ROOT:field01.wav", 3));
        physical(3).unload();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nerith: the sound file " + gone + " cannot be opened; it stays silent\n"
              "nerith: the sound file " + junk + " is damaged (no stream reader takes its head); it stays silent\n");
}

// A played request opens the file by the device's path, but the line names it as the request did
// (a name of each run's own, since a file is named once a process).
TEST_F(BgmStreamPlayerTest, APlayedFileThatCannotBeOpenedIsNamedAsTheRequestWroteIt) {
    static int s_run = 0;
    BgmStreamRequest missing = request(0);
    missing.name = "ROOT:Sound/Gone" + std::to_string(++s_run) + ".wav";
    testing::internal::CaptureStderr();
    m_player.play(missing);
    // The comparison covers the whole output, so a second line or the path used for opening would
    // both fail it.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nerith: the sound file " + missing.name + " cannot be opened; it stays silent\n");
}

// The volume sent is the product of the fade volume, the caller's volume and the category factor:
// 0.8 * 0.5 * 0.4275 = 0.171. Seconds become whole milliseconds by truncation, so 1.2345 s is sent
// as 1234.
TEST_F(BgmStreamPlayerTest, VolumeChangesSendTheProductOfTheFactors) {
    m_player.play(request(0));
    m_player.setCallerVolume(0, 0.5f);
    m_player.setVolumeFaded(1.2345f, 0.8f, 0);
    auto call = vxsl::lastSoundCall("vxslStreamChannelSetVolume", voiceOf(0));
    ASSERT_TRUE(call.has_value());
    EXPECT_FLOAT_EQ(float(call->args[0]), 0.8f * 0.5f * 0.4275f);
    EXPECT_EQ(call->args[1], 1234.0);
    EXPECT_FLOAT_EQ(m_player.getMixingVolume(0), 0.8f * 0.5f * 0.4275f);
    // A fade-in takes the fade volume back to 1, so the target becomes 0.5 * 0.4275 = 0.21375. The
    // caller's volume survives it.
    m_player.fadeIn(2.0f, 0);
    call = vxsl::lastSoundCall("vxslStreamChannelSetVolume", voiceOf(0));
    EXPECT_FLOAT_EQ(float(call->args[0]), 0.5f * 0.4275f);
    EXPECT_EQ(call->args[1], 2000.0);
    m_player.setOptionVolume(0.3f);
    EXPECT_EQ(vxsl::countSoundCalls("vxslStreamChannelFadeGain"), 5u); // channels 0, 1, 4, 5, 6
    // A negative fade time is sent as 0, which makes this an immediate stop.
    m_player.stop(0, -1.0f);
    call = vxsl::lastSoundCall("vxslStreamChannelStop", voiceOf(0));
    EXPECT_EQ(call->args[1], 0.0);
    EXPECT_FALSE(m_player.isStarted(0));
}

TEST_F(BgmStreamPlayerTest, UpdateRetiresFinishedStreamsUnlessPaused) {
    m_player.play(request(0));
    m_player.play(request(2));
    m_player.pause(true, 2, 0.0f); // a paused stream never reaches its end
    ASSERT_TRUE(finishStream(0));
    // The end of a stream does not empty its channel by itself. The update does that, and it also
    // sets the current index back to -1.
    m_player.update(1.0f / 60.0f);
    EXPECT_FALSE(physical(0).isLoaded());
    EXPECT_EQ(physical(0).getCurrentIndex(), -1);
    EXPECT_TRUE(physical(2).isLoaded());
}

TEST_F(BgmStreamPlayerTest, ProgressIsTheStreamLengthTimesTheFractionPlayed) {
    m_player.play(request(1));
    for (int pass = 0; pass < 30; ++pass) {
        tick();
        platform::Sleep(2);
    }
    // Despite its name, getVolume answers the fraction of the stream already played. Thirty passes
    // are 300 ms of a one-second tone, so about 0.3 is expected, less the passes before the voice
    // starts.
    const float fraction = m_player.getVolume(1);
    EXPECT_GT(fraction, 0.05f);
    EXPECT_LT(fraction, 0.5f);
    // The progress is counted in frames: a fraction of 0.25 would give 48000 * 0.25 = 12000. The
    // tolerance of one frame allows for rounding.
    EXPECT_NEAR(m_player.getProgress(1), 48000.0f * fraction, 1.0f);
    m_player.setPitch(9.0f, 1);
    EXPECT_EQ(vxsl::lastSoundCall("vxslStreamChannelSetPitch", voiceOf(1))->args[0], 1.0);
}

TEST_F(BgmStreamPlayerTest, NothingLoadsOrPlaysWhileTheFrameworkQuits) {
    ambrix::AXFramework framework;
    framework.requestQuit();
    EXPECT_FALSE(m_player.load("ROOT:field01.wav", 3));
    // play still answers the requested channel although nothing was loaded, so its result alone
    // does not prove that a stream is running.
    EXPECT_EQ(m_player.play(request(2)), 2);
    EXPECT_FALSE(physical(2).isLoaded());
    EXPECT_EQ(vxsl::countSoundCalls("vxslStreamChannelPlaySimple"), 0u);
}

// The RMS of each 10 ms pass of the main mix's first channel.
std::vector<float> passLevels(const std::vector<float>& mix) {
    // The mix is interleaved with 8 channels, so one pass of 480 frames takes 3840 floats and the
    // first channel is every eighth value. A partial pass at the end is dropped.
    std::vector<float> levels;
    const size_t frames = 480;
    for (size_t at = 0; at + frames * 8 <= mix.size(); at += frames * 8) {
        double sum = 0.0;
        for (size_t f = 0; f < frames; ++f)
            sum += double(mix[at + f * 8]) * mix[at + f * 8];
        levels.push_back(float(std::sqrt(sum / frames)));
    }
    return levels;
}

TEST_F(BgmStreamPlayerTest, AVovsTuneIsHeardInTheMixWithItsFadeInAndFadesOutOnStop) {
    std::vector<uint8_t> ogg;
    std::string error;
    soundstream::VorbisSpec vorbis;
    vorbis.channels = 2;
    ASSERT_TRUE(soundstream::encodeVorbis(vorbis, soundstream::makeTone(96000, 2, 48000, 0.5f), &ogg, &error)) << error;
    m_system.writeRootFile("tune.vvs", soundstream::buildVovs(soundstream::VovsSpec{}, ogg));
    CVxslDeviceCore* core = m_device->getCore();
    // The tap is set before the play call so that the first audible pass is captured too.
    platform::tapAudioVoice(core->mainSubmix);
    BgmStreamRequest tune = request(0);
    tune.name = "ROOT:tune.vvs";
    // 300 ms are 30 passes, and the pass numbers compared below are chosen around that length.
    // Looping keeps the tune going for as long as the test listens.
    tune.fadeInMs = 300;
    tune.loop = 1;
    ASSERT_EQ(m_player.play(tune), 0);
    std::vector<float> mix;
    auto run = [&](int passes) {
        for (int i = 0; i < passes; ++i) {
            tick();
            platform::Sleep(2); // the stream's reader keeps its buffers full at a device's pace
            const std::vector<float> part = platform::takeAudioVoiceTap(core->mainSubmix);
            mix.insert(mix.end(), part.begin(), part.end());
        }
    };
    // Until the tune is heard (the voice starts a few passes after the step), then 45 passes more.
    std::vector<float> levels;
    for (int i = 0; i < 100 && (levels.empty() || levels.back() < 1e-4f); ++i) {
        run(1);
        levels = passLevels(mix);
    }
    // The loop above stops at the first pass over the threshold, so the last level is where the
    // sound begins. Counting from there makes the checks independent of how long the voice took to
    // start.
    const size_t first = levels.size() - 1;
    run(45);
    levels = passLevels(mix);
    ASSERT_GT(levels[first], 1e-4f) << "the tune is heard";
    // Passes 5 and 25 both lie inside the 30-pass fade, so the earlier one must be clearly
    // quieter. Pass 40 lies after it and should match the last pass.
    EXPECT_LT(levels[first + 5], levels[first + 25] * 0.8f) << "still fading in";
    EXPECT_NEAR(levels[first + 40], levels[levels.size() - 1], levels[levels.size() - 1] * 0.3f) << "faded in";
    const float steady = levels.back();

    // The fade-out also lasts 30 passes. Pass 5 must still be loud, pass 15 is about half-way, and
    // pass 44 lies past the end with room for a late start.
    m_player.stop(0, 0.3f);
    mix.clear();
    run(50);
    levels = passLevels(mix);
    ASSERT_GE(levels.size(), 45u);
    EXPECT_LT(levels[15], steady * 0.9f) << "fading out";
    EXPECT_GT(levels[5], steady * 0.3f) << "not cut at once";
    EXPECT_LT(levels[44], 1e-4f) << "silent after the fade";
}

} // namespace
