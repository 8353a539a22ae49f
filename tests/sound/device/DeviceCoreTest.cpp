// The device core over the software engine under manual pacing: its voice graph seen through
// voice snapshots, creation failures, the downmix tables, levels, buses and ducking, reverb,
// listener and operation sets.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/Com.h"
#include "platform/system/Cpu.h"
#include "platform/threads/Threads.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/effects/CVxslFXSimpleLimiter.h"
#include "vxsl/calls/SoundCalls.h"

namespace {

using namespace platform;

// With all three flags the main submix carries four effects, since the meters flag puts one meter
// before the limiter and one after it.
constexpr uint32_t kAllEffects = VXSL_DEVICE_LIMITER | VXSL_DEVICE_EQUALIZER | VXSL_DEVICE_METERS;

S_DEVICE_CORE_DESC coreDesc(uint32_t flags, uint32_t channels, uint8_t buses) {
    S_DEVICE_CORE_DESC d;
    d.flags = flags;
    d.channelCount = channels;
    d.busCount = buses;
    return d;
}

// Caller memory for one device core.
class CoreBlock {
public:
    // The block alone creates no core. Creation is a separate step, so a test can check its status
    // and the state left after a failure.
    CoreBlock() : m_size(vxslDeviceGetMemorySize(nullptr)), m_memory(std::aligned_alloc(64, m_size)) {}
    ~CoreBlock() {
        // A failed create() leaves core null, and then there is only memory to free.
        if (core != nullptr)
            vxslDeviceRelease(core);
        std::free(m_memory);
    }
    int32_t create(const S_DEVICE_CORE_DESC& d) { return vxslDeviceCreate(&core, &d, m_memory, m_size); }
    void release() {
        vxslDeviceRelease(core);
        // Cleared so that the destructor does not release the core a second time.
        core = nullptr;
    }
    CVxslDeviceCore* core = nullptr;

private:
    // Must stay declared before m_memory: members are initialised in declaration order, and the
    // allocation reads this size.
    size_t m_size;
    void* m_memory;
};

// The snapshot is a copy of the voice's state at this moment, so it has to be taken again after a
// change or a rendered pass.
AudioVoiceSnapshot snap(IXAudio2Voice* voice) {
    AudioVoiceSnapshot s;
    EXPECT_TRUE(snapshotAudioVoice(voice, &s));
    return s;
}

// Owns the core, the source voices and their sample data for one test, and checks on the way out
// that no voice, engine or COM object is left.
class DeviceCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetAudioFaults();
        unsetenv("NERITH_AUDIO");
        setAudioPacing(AudioPacing::manual);
        // The usual output is plain stereo: 0x3 is the front left and front right speaker bits.
        // Tests that need another shape set it before creating the core.
        setShape(2, 0x3);
        // The test thread is a COM client too (the source voices it makes go through the engine).
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    }
    void TearDown() override {
        // Sources go before the core, because XAudio2 will not destroy a voice that another voice
        // still sends to.
        for (IXAudio2SourceVoice* voice : m_voices)
            voice->DestroyVoice();
        m_voices.clear();
        m_block.reset();
        // These counts mean something only once the sources and the core block are gone.
        EXPECT_EQ(liveAudioVoices(), 0);
        EXPECT_EQ(liveAudioEngines(), 0);
        EXPECT_EQ(liveComObjects(), 0);
        CoUninitialize();
        // Faults, pacing and the device shape are global to the process, so what is left set here
        // would reach the next test.
        resetAudioFaults();
        setAudioPacing(AudioPacing::clock);
    }
    void setShape(uint32_t channels, uint32_t mask) {
        const AudioDeviceShape shape{channels, mask};
        setAudioDeviceShape(&shape);
    }
    CVxslDeviceCore* create(const S_DEVICE_CORE_DESC& d) {
        // The assignment releases any earlier core before the new one is created, so two never
        // exist side by side in this fixture.
        m_block = std::make_unique<CoreBlock>();
        const int32_t status = m_block->create(d);
        EXPECT_EQ(status, 0);
        return m_block->core;
    }
    // A started mono source on the sends of a routing kind, playing `level` until stopped.
    IXAudio2SourceVoice* play(CVxslDeviceCore* core, uint32_t kind, float level) {
        // Three is the largest number of sends a routing kind gives: main mix, reverb and
        // detector.
        XAUDIO2_SEND_DESCRIPTOR sends[3];
        const XAUDIO2_VOICE_SENDS list{core->getOutputSends(kind, sends), sends};
        IXAudio2* engine = core->getEngine();
        WAVEFORMATEXTENSIBLE mono = makeFloatFormat(1, 48000, 0);
        IXAudio2SourceVoice* voice = nullptr;
        EXPECT_EQ(engine->CreateSourceVoice(&voice, &mono.Format, 0, 2.0f, nullptr, &list, nullptr), S_OK);
        // getEngine() hands out a counted reference; without this release the COM object count in
        // TearDown would not reach zero.
        engine->Release();
        // XAudio2 plays from the caller's memory without copying it, so the samples live in the
        // fixture until the voices are destroyed. Growing the outer vector moves the inner ones
        // but not their data, so earlier voices keep valid pointers.
        m_samples.push_back(std::vector<float>(4800, level));
        XAUDIO2_BUFFER b{};
        b.Flags = XAUDIO2_END_OF_STREAM;
        // 4800 mono float frames of 4 bytes are 100 ms at 48 kHz; the endless loop makes the level
        // last for as many passes as a test renders.
        b.AudioBytes = 4800 * 4;
        b.pAudioData = reinterpret_cast<const uint8_t*>(m_samples.back().data());
        b.LoopCount = XAUDIO2_LOOP_INFINITE;
        voice->SubmitSourceBuffer(&b);
        voice->Start();
        // Kept for TearDown, which destroys every voice made here; a test may stop a voice but
        // must not destroy it.
        m_voices.push_back(voice);
        return voice;
    }

    std::unique_ptr<CoreBlock> m_block;
    std::vector<IXAudio2SourceVoice*> m_voices;
    std::vector<std::vector<float>> m_samples;
};

TEST_F(DeviceCoreTest, BuildsTheVoiceGraph) {
    // 0x63F is the 7.1 layout with side speakers: its outputs run front left, front right, centre,
    // low frequency, back pair, side pair.
    setShape(8, 0x63F);
    CVxslDeviceCore* core = create(coreDesc(kAllEffects, 8, 2));
    const AudioVoiceSnapshot master = snap(core->mastering);
    EXPECT_EQ(master.inputChannels, 8u);
    EXPECT_EQ(master.volume, 1.0f);

    const AudioVoiceSnapshot main = snap(core->mainSubmix);
    EXPECT_EQ(main.inputChannels, 8u);
    // XAudio2 runs lower stages first and lets a voice send only to a higher one. Detector 0x08,
    // buses 0x0A and main mix 0x0F therefore put each source of a signal ahead of its destination.
    EXPECT_EQ(main.processingStage, 0x0F000000u);
    ASSERT_EQ(main.effects.size(), 4u); // equaliser, meter, limiter, meter
    EXPECT_EQ(core->eqIndex, 0);
    EXPECT_EQ(core->preMeterIndex, 1);
    EXPECT_EQ(core->limiterIndex, 2);
    EXPECT_EQ(core->postMeterIndex, 3);
    EXPECT_EQ(main.effects[0].parameters.size(), 96u);
    EXPECT_EQ(main.effects[2].parameters.size(), 20u);
    ASSERT_EQ(main.sends.size(), 1u);
    EXPECT_EQ(main.sends[0].destination, core->mastering);
    // The back pair (sources 6, 7) goes to outputs 4, 5 and the side pair (4, 5) to 6, 7.
    const std::vector<float>& m = main.sends[0].matrix;
    // The matrix is indexed destination * 8 + source, so this entry, number 38, is source 6 into
    // output 4.
    EXPECT_EQ(m[4 * 8 + 6], 1.0f);
    EXPECT_EQ(m[5 * 8 + 7], 1.0f);
    EXPECT_EQ(m[6 * 8 + 4], 1.0f);
    EXPECT_EQ(m[7 * 8 + 5], 1.0f);
    EXPECT_EQ(m[4 * 8 + 4], 0.0f);

    for (int j = 0; j < 2; ++j) {
        const AudioVoiceSnapshot bus = snap(core->buses[j]);
        EXPECT_EQ(bus.processingStage, 0x0A000000u);
        EXPECT_EQ(bus.effects.size(), 2u);
        ASSERT_EQ(bus.sends.size(), 1u);
        // Buses feed the main submix rather than the mastering voice, so their sound also passes
        // the main effects.
        EXPECT_EQ(bus.sends[0].destination, core->mainSubmix);
    }
    EXPECT_EQ(core->buses[2], nullptr);
    const AudioVoiceSnapshot detector = snap(core->detectorSubmix);
    EXPECT_EQ(detector.inputChannels, 1u);
    EXPECT_EQ(detector.processingStage, 0x08000000u);
    // The detector sends nowhere: it measures the sound routed to it and is never heard itself.
    EXPECT_TRUE(detector.sends.empty());

    const AudioVoiceSnapshot reverbA = snap(core->reverbUnit.voiceA);
    EXPECT_EQ(reverbA.inputChannels, 2u);
    EXPECT_EQ(reverbA.outputChannels, 6u);
    EXPECT_EQ(reverbA.sends[0].destination, core->mainSubmix);
    EXPECT_EQ(reverbA.channelVolumes, std::vector<float>(6, 0.8f));
    // The second reverb returns into bus 0, so it is turned down along with that bus, while the
    // first returns straight into the main mix.
    EXPECT_EQ(snap(core->reverbUnit.voiceB).sends[0].destination, core->buses[0]);
    const AudioVoiceSnapshot pump = snap(core->reverbUnit.pump);
    EXPECT_TRUE(pump.started);
    EXPECT_EQ(pump.sends.size(), 2u);

    // getOutputSends() fills the array and returns how many entries are valid; entries beyond that
    // count may be left over from the previous call.
    XAUDIO2_SEND_DESCRIPTOR sends[3];
    EXPECT_EQ(core->getOutputSends(2, sends), 3u);
    EXPECT_EQ(sends[2].pOutputVoice, core->detectorSubmix);
    EXPECT_EQ(core->getOutputSends(3, sends), 2u);
    EXPECT_EQ(sends[1].pOutputVoice, core->reverbUnit.voiceB);
    EXPECT_EQ(core->getOutputSends(4, sends), 1u);
    EXPECT_EQ(sends[0].pOutputVoice, core->buses[1]);
    // Only buses 0 and 1 were asked for, so the kind meant for bus 2 falls back to a route
    // starting at the main submix instead of leaving a source without output.
    EXPECT_EQ(core->getOutputSends(5, sends), 2u) << "bus 2 does not exist";
    EXPECT_EQ(sends[0].pOutputVoice, core->mainSubmix);

    float front = 0.0f, rear = 0.0f;
    core->getSpeakerAngles(&front, &rear);
    // The angles come back in radians, hence the conversion. The eight-channel layout places the
    // front pair at 30 degrees and the rear pair at 110.
    EXPECT_NEAR(front * 180.0f / 3.14159265f, 30.0f, 1e-4);
    EXPECT_NEAR(rear * 180.0f / 3.14159265f, 110.0f, 1e-4);
}

TEST_F(DeviceCoreTest, DownmixesTheEightMixChannelsForEachDeviceShape) {
    struct Case {
        uint32_t channels, mask;
        // {destination, source, level} entries that must be set; every other one is 0.
        std::vector<std::array<float, 3>> levels;
    };
    // The matrices are compared for exact equality, so this must be the same rounded constant the
    // tables use; a more precise square root of one half would fail.
    const float h = 0.707f;
    // Centre (source 2) is shared by both outputs, and sources 4 and 6 fold left, 5 and 7 right.
    // Source 3, the low-frequency channel, has no entry and is dropped in stereo.
    const std::vector<std::array<float, 3>> stereo = {{0, 0, 1}, {0, 2, h}, {0, 4, h}, {0, 6, h},
                                                      {1, 1, 1}, {1, 2, h}, {1, 5, h}, {1, 7, h}};
    auto plus = [](std::vector<std::array<float, 3>> a, std::vector<std::array<float, 3>> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The mask decides, not the channel count alone. With three outputs, 0x0B has a low-frequency
    // speaker and routes source 3 to output 2, while 0x07 leaves output 2 silent. In the 0x70F
    // case output 4, the back centre, gets nothing.
    const Case cases[] = {
        {2, 0x3, stereo},
        {3, 0x0B, plus(stereo, {{2, 3, 1}})},
        {3, 0x07, stereo}, // a mask the table does not know: the stereo downmix
        {4, 0x33, {{0, 0, 1}, {0, 2, h}, {1, 1, 1}, {1, 2, h}, {2, 4, 1}, {2, 6, 1}, {3, 5, 1}, {3, 7, 1}}},
        {5, 0x607, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 4, 1}, {3, 6, 1}, {4, 5, 1}, {4, 7, 1}}},
        {6, 0x60F, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {4, 6, 1}, {5, 5, 1}, {5, 7, 1}}},
        {7, 0x70F, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {5, 4, 1}, {5, 6, 1}, {6, 5, 1}, {6, 7, 1}}},
        {8, 0x63F, {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 6, 1}, {5, 7, 1}, {6, 4, 1}, {7, 5, 1}}},
    };
    for (const Case& c : cases) {
        // The shape has to be set before the core is created, since the downmix is chosen for the
        // output found then.
        setShape(c.channels, c.mask);
        CVxslDeviceCore* core = create(coreDesc(0, 8, 0));
        ASSERT_NE(core, nullptr);
        const AudioVoiceSnapshot main = snap(core->mainSubmix);
        // Entries not listed stay 0 and are compared too, so a stray route fails the case as much
        // as a missing one.
        std::vector<float> expected(size_t(c.channels) * 8, 0.0f);
        for (const auto& e : c.levels)
            expected[size_t(e[0]) * 8 + size_t(e[1])] = e[2];
        EXPECT_EQ(main.sends[0].matrix, expected) << c.channels << " channels, mask " << c.mask;
        // Releases this core before the next shape is set.
        m_block.reset();
    }
    // A stereo layout asked of a surround device uses the first two outputs only.
    setShape(6, 0x60F);
    CVxslDeviceCore* core = create(coreDesc(0, 2, 0));
    const std::vector<float> m = snap(core->mainSubmix).sends[0].matrix;
    // Source 4 lands on output 0 at 0.707 as in the stereo table. The six-channel table would send
    // it to output 4 at full level, which the next check rules out.
    EXPECT_EQ(m[0 * 8 + 4], h);
    EXPECT_EQ(m[4 * 8 + 4], 0.0f);
    float front = 0.0f, rear = 0.0f;
    core->getSpeakerAngles(&front, &rear);
    // The two-channel layout widens the front pair from 30 to 45 degrees.
    EXPECT_NEAR(front * 180.0f / 3.14159265f, 45.0f, 1e-4);
}

TEST_F(DeviceCoreTest, FailedCreationsLeaveNothingBehind) {
    struct Case {
        const char* what;
        S_DEVICE_CORE_DESC desc;
        int32_t status;
        void (*inject)();
    };
    // The first two cases are refused for their arguments and need no fault. The others fail at
    // different points of the build, such as the fourth voice, when part of the graph already
    // exists and has to be taken down again.
    const Case cases[] = {
        {"layout 4", coreDesc(kAllEffects, 4, 0), VXSL_E_ARGUMENT, [] {}},
        {"five buses", coreDesc(kAllEffects, 8, 5), VXSL_E_ARGUMENT, [] {}},
        {"no SSE2", coreDesc(kAllEffects, 8, 0), VXSL_E_FAILED,
         [] { setCpuidSource([](uint32_t) { return CpuidResult{}; }); }},
        {"engine class", coreDesc(kAllEffects, 8, 2), VXSL_E_FAILED, [] { setComClassFailure(&CLSID_XAudio2); }},
        {"reverb class", coreDesc(kAllEffects, 8, 2), VXSL_E_FAILED, [] { setComClassFailure(&CLSID_AudioReverb); }},
        {"fourth voice", coreDesc(kAllEffects, 8, 2), VXSL_E_FAILED, [] { failAudioVoiceCreation(4); }},
        {"pump buffer", coreDesc(kAllEffects, 8, 2), VXSL_E_FAILED, [] { setAudioSubmissionFailure(true); }},
        {"engine start", coreDesc(kAllEffects, 8, 2), VXSL_E_FAILED, [] { setAudioEngineFailure(true); }},
        {"no output", coreDesc(kAllEffects, 8, 2), VXSL_E_FAILED, [] { setAudioOutputFailure(true); }},
    };
    for (const Case& c : cases) {
        // The fault must be in place before create() runs and is cleared right after it, ahead of
        // the next case.
        c.inject();
        CoreBlock block;
        EXPECT_EQ(block.create(c.desc), c.status) << c.what;
        // With core null, the block's destructor releases nothing. The counts below are read while
        // the block still exists, so it is create() itself that must have cleaned up.
        EXPECT_EQ(block.core, nullptr);
        setCpuidSource(nullptr);
        resetAudioFaults();
        setShape(2, 0x3);
        EXPECT_EQ(liveAudioVoices(), 0) << c.what;
        EXPECT_EQ(liveAudioEngines(), 0) << c.what;
        EXPECT_EQ(liveComObjects(), 0) << c.what;
    }
    CVxslDeviceCore* core = create(coreDesc(kAllEffects, 2, 0));
    // A second create on a live core is refused as taken, and the first core stays usable for
    // TearDown to release.
    EXPECT_EQ(core->create(coreDesc(kAllEffects, 2, 0), vxslDeviceGetMemorySize(nullptr)), VXSL_E_TAKEN);
}

TEST_F(DeviceCoreTest, WithoutBusesThereIsNoDetectorAndNoSecondReverb) {
    CVxslDeviceCore* core = create(coreDesc(kAllEffects, 2, 0));
    EXPECT_EQ(core->detectorSubmix, nullptr);
    EXPECT_EQ(core->reverbUnit.voiceB, nullptr);
    const S_DUCKING_PARAMS ducking{-20.0f, 0.5f, {}};
    EXPECT_EQ(core->setDucking(&ducking), VXSL_E_MISSING);
    S_BUS_PARAMS bus{};
    // Index 0 is a legal bus number that this core lacks, so it is missing; 4 is past the four
    // buses a core can have, so it is a bad argument.
    EXPECT_EQ(core->setBus(0, &bus), VXSL_E_MISSING);
    EXPECT_EQ(core->setBus(4, &bus), VXSL_E_ARGUMENT);
    XAUDIO2_SEND_DESCRIPTOR sends[3];
    // The same kind gives three sends when there is a detector; without one the list is shortened
    // rather than holding a null voice.
    EXPECT_EQ(core->getOutputSends(2, sends), 2u);
}

TEST_F(DeviceCoreTest, MuteKeepsTheMasterVolume) {
    CVxslDeviceCore* core = create(coreDesc(0, 2, 0));
    EXPECT_EQ(core->setMasterVolume(0.6f), 0);
    EXPECT_EQ(core->setMasterVolume(1.5f), VXSL_E_ARGUMENT);
    // Mute silences the mastering voice but leaves the stored volume alone. Setting 0.4 while
    // muted changes only the stored value; the voice stays at 0 until the mute is lifted and then
    // takes 0.4, not the earlier 0.6.
    EXPECT_EQ(core->setMute(true), 0);
    EXPECT_EQ(snap(core->mastering).volume, 0.0f);
    EXPECT_EQ(core->setMasterVolume(0.4f), 0);
    EXPECT_EQ(snap(core->mastering).volume, 0.0f);
    float volume = 0.0f;
    core->getMasterVolume(&volume);
    EXPECT_EQ(volume, 0.4f);
    core->setMute(false);
    EXPECT_EQ(snap(core->mastering).volume, 0.4f);
}

TEST_F(DeviceCoreTest, OutputDeviceQueriesOfTheMoviePlayer) {
    CVxslDeviceCore* core = create(coreDesc(0, 2, 0));
    EXPECT_TRUE(core->usesDefaultOutputDevice());
    XAUDIO2_DEVICE_DETAILS details{};
    ASSERT_EQ(core->getOutputDeviceDetails(&details), S_OK);
    EXPECT_EQ(details.DisplayName[0], u'S') << "the software mix";
    // Both queries read the index from the core's desc when called, so changing it here is enough
    // and no new core is needed.
    core->desc.deviceIndex = 3;
    EXPECT_FALSE(core->usesDefaultOutputDevice());
    EXPECT_EQ(core->getOutputDeviceDetails(&details), E_INVALIDARG) << "no such output";
}

TEST_F(DeviceCoreTest, BusesDuckOnlyWhileTheDetectorIsTriggered) {
    CVxslDeviceCore* core = create(coreDesc(kAllEffects, 2, 1));
    const S_BUS_PARAMS duckedBus{{0.0f, -12.0f, 0.0f, 0.0f, 1.0f, 0.0f}};
    ASSERT_EQ(core->setBus(0, &duckedBus), 0);
    // A threshold of -20 dB and a hold of 0.05 s.
    const S_DUCKING_PARAMS ducking{-20.0f, 0.05f, {}};
    ASSERT_EQ(core->setDucking(&ducking), 0);
    // Reads back the parameters actually sent to the bus limiter: 1 means no reduction and 0 means
    // full ducking. They are copied out because the snapshot keeps them as raw bytes.
    auto busRatio = [&] {
        const AudioVoiceSnapshot bus = snap(core->buses[0]);
        S_LIMITER_FX_PARAMS p;
        std::memcpy(&p, bus.effects[uint32_t(core->busLimiterIndex)].parameters.data(), sizeof p);
        return p.ratioShare;
    };
    // A pass has to come before the update, which acts on what the detector measured in the passes
    // already rendered; the same pairing is repeated after each change below.
    renderAudioPasses(1);
    ASSERT_EQ(vxslDeviceUpdate(core, 0), 0);
    EXPECT_EQ(busRatio(), 1.0f) << "no ducking while the detector is quiet";
    S_DUCKING_STATUS status;
    ASSERT_EQ(core->getDucking(&status), 0);
    EXPECT_EQ(status.triggered, 0u);

    IXAudio2SourceVoice* voice = play(core, 2, 0.5f); // main mix, reverb and the detector
    renderAudioPasses(1);
    vxslDeviceUpdate(core, 0);
    EXPECT_EQ(busRatio(), 0.0f);
    core->getDucking(&status);
    EXPECT_EQ(status.triggered, 1u);
    // A constant 0.5 is 20 * log10(0.5) = -6.02 dB, well above the -20 dB threshold.
    EXPECT_NEAR(status.levelDb, -6.02f, 0.01f);

    voice->Stop();
    // Six passes of 10 ms make 60 ms of silence.
    renderAudioPasses(6); // past the 50 ms hold
    vxslDeviceUpdate(core, 0);
    EXPECT_EQ(busRatio(), 1.0f);
    S_BUS_PARAMS read;
    ASSERT_EQ(core->getBus(0, &read, nullptr), 0);
    EXPECT_EQ(read.values[1], -12.0f);
    EXPECT_EQ(read.values[5], 1.0f) << "the sixth value is the bus limiter's gain";
}

TEST_F(DeviceCoreTest, LevelsHoldTheirPeaksInDecibelsUntilReset) {
    CVxslDeviceCore* core = create(coreDesc(kAllEffects, 2, 0));
    IXAudio2SourceVoice* voice = play(core, 1, 0.5f);
    renderAudioPasses(1);
    // The second pass is silent, so the peak read below can only have been kept from the first.
    voice->Stop();
    renderAudioPasses(1);
    S_LEVEL_RECORD rms, peaks;
    ASSERT_EQ(core->getLevels(&rms, &peaks, true, false), 0);
    // The meter holds its peaks until read, so the first read still sees the loud pass.
    EXPECT_NEAR(peaks.values[0], -6.02f, 0.01f);
    EXPECT_EQ(peaks.zero, 0u);
    // Silence reads as a floor of -100 dB instead of minus infinity.
    EXPECT_EQ(peaks.values[2], -100.0f) << "nothing on the centre channel";
    renderAudioPasses(1);
    ASSERT_EQ(core->getLevels(nullptr, &peaks, true, false), 0);
    EXPECT_NEAR(peaks.values[0], -6.02f, 0.01f) << "held by the device";
    // The third argument selects decibels and the fourth clears the hold after the read. This call
    // therefore still returns the old peak, as the plain 0.5, and only the read after the next
    // pass falls to the floor.
    ASSERT_EQ(core->getLevels(nullptr, &peaks, false, true), 0);
    EXPECT_NEAR(peaks.values[0], 0.5f, 1e-5) << "linear, then the hold clears";
    renderAudioPasses(1);
    ASSERT_EQ(core->getLevels(nullptr, &peaks, true, false), 0);
    EXPECT_EQ(peaks.values[0], -100.0f);

    S_LIMITER_PARAMS limiter;
    float gain = 0.0f;
    S_LEVEL_RECORD pre;
    ASSERT_EQ(core->getLimiter(&limiter, &gain, &pre, nullptr), 0);
    // A gain of 1 means the limiter is not reducing anything.
    EXPECT_EQ(gain, 1.0f);
}

TEST_F(DeviceCoreTest, EqualiserBandsAreDesignedSentAndAnsweredUnchanged) {
    CVxslDeviceCore* core = create(coreDesc(kAllEffects, 2, 0));
    const S_FILTER_DESC bands[4] = {{1, 8000.0f, 0.7f, 1.0f}, {0, 0, 0, 0}, {8, 500.0f, 2.0f, 3.0f}, {9, 100.0f, 0, 0}};
    ASSERT_EQ(vxslDeviceSetEqBands(core, bands), 0);
    S_FILTER_DESC read[4];
    ASSERT_EQ(vxslDeviceGetEqBands(core, read), 0);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(read[b].type, bands[b].type);
        EXPECT_EQ(read[b].frequency, bands[b].frequency);
    }
    S_BIQUAD_COEFFS expected;
    // The expected values come from the same design function as the core's, so the comparison can
    // be exact.
    designBiquad(&expected, bands[2]);
    const AudioVoiceSnapshot main = snap(core->mainSubmix);
    S_BIQUAD_COEFFS sent[4];
    // Effect 0 is the equaliser, and its parameters begin with the four bands' coefficients in
    // band order.
    std::memcpy(sent, main.effects[0].parameters.data(), sizeof sent);
    EXPECT_EQ(sent[2].b0, expected.b0);
    EXPECT_EQ(sent[2].na2, expected.na2);

    // From centre, gain and bandwidth: a peaking band with Q = 1 / (2 sqrt(gain) bandwidth).
    const S_EQ_PARAMS eq = {{{100.0f, 4.0f, 0.5f}, {800.0f, 1.0f, 1.0f}, {2000.0f, 1.0f, 1.0f}, {50000.0f, 1.0f, 1.0f}}};
    ASSERT_EQ(core->setEqualizer(&eq, true), 0);
    S_BIQUAD_COEFFS peak;
    // Band 0 has gain 4 and bandwidth 0.5, so Q = 1 / (2 * 2 * 0.5) = 0.5. The frequency is passed
    // as a fraction of the 48 kHz sample rate.
    designPeaking(&peak, 100.0f / 48000.0f, 0.5f, 4.0f);
    std::memcpy(sent, snap(core->mainSubmix).effects[0].parameters.data(), sizeof sent);
    EXPECT_EQ(sent[0].b0, peak.b0);
    S_EQ_PARAMS back;
    bool enabled = false;
    core->getEqualizer(&back, &enabled);
    // 50000 Hz lies above half the sample rate, where no filter can be designed. The caller still
    // reads back the value it gave, not the clamped one.
    EXPECT_EQ(back.bands[3].frequency, 50000.0f) << "stored as given, designed clamped";
    EXPECT_TRUE(enabled);
}

TEST_F(DeviceCoreTest, ReverbChangesGoOutAsOneOperationSet) {
    CVxslDeviceCore* core = create(coreDesc(kAllEffects, 2, 1));
    S_I3DL2_PARAMS hall = {-1000.0f, -500.0f, 2.0f, 0.8f, -2000.0f, 0.03f, 200.0f, 0.05f, 100.0f, 100.0f, 5000.0f};
    const uint32_t before = core->operationSet.load();
    ASSERT_EQ(vxslDeviceSetReverb(core, &hall, 0.5f), 0);
    // Both reverb voices get new volumes and parameters, but the counter moves by one: the changes
    // share a single set and take effect together.
    EXPECT_EQ(core->operationSet.load(), before + 1);
    for (IXAudio2Voice* voice : {core->reverbUnit.voiceA, core->reverbUnit.voiceB}) {
        const AudioVoiceSnapshot s = snap(voice);
        // The wet level scales the default channel volume of 0.8: 0.8 * 0.5 = 0.4.
        EXPECT_EQ(s.channelVolumes, std::vector<float>(6, 0.4f));
        XAUDIO2FX_REVERB_PARAMETERS native;
        std::memcpy(&native, s.effects[0].parameters.data(), sizeof native);
        // The input is in millibels and seconds, XAudio2 wants decibels and milliseconds: -1000
        // becomes -10 and 0.03 becomes 30.
        EXPECT_EQ(native.RoomFilterMain, -10.0f);
        EXPECT_EQ(native.ReflectionsDelay, 30u);
    }
    EXPECT_EQ(vxslDeviceSetReverb(core, &hall, 1.5f), VXSL_E_ARGUMENT);
    ASSERT_EQ(core->enableReverb(false), 0);
    XAUDIO2FX_REVERB_PARAMETERS off;
    std::memcpy(&off, snap(core->reverbUnit.voiceA).effects[0].parameters.data(), sizeof off);
    // Switching off leaves the voices and the effect in place and only turns the reverb gain down
    // to -100 dB.
    EXPECT_EQ(off.ReverbGain, -100.0f);
    EXPECT_FALSE(core->isReverbEnabled());
}

TEST_F(DeviceCoreTest, OperationSetsSkipZeroAndAllOnes) {
    CVxslDeviceCore* core = create(coreDesc(0, 2, 0));
    EXPECT_EQ(core->nextOperationSet(), 1u);
    // From 0xFFFFFFFD the next value is 0xFFFFFFFE. After that come 0xFFFFFFFF, XAudio2's invalid
    // set, and 0, its commit-now value; both are passed over, so the counter continues at 1.
    core->operationSet.store(0xFFFFFFFDu);
    EXPECT_EQ(core->nextOperationSet(), 0xFFFFFFFEu);
    EXPECT_EQ(core->nextOperationSet(), 1u);
}

TEST_F(DeviceCoreTest, TheStepAppliesTheListenerAndTheCallbackCountsPasses) {
    CVxslDeviceCore* core = create(coreDesc(0, 2, 0));
    S_LISTENER listener;
    listener.position[0] = 3.0f;
    listener.distanceScale = 2.0f;
    ASSERT_EQ(vxslDeviceSetListener(core, &listener, VXSL_LISTENER_POSITION | VXSL_LISTENER_DISTANCE_SCALE), 0);
    EXPECT_EQ(vxslDeviceSetListener(core, &listener, 0x80), 0) << "no known bit: nothing to do";
    // Setting the listener only stores the values and marks them dirty. The context used for 3D
    // sound changes in the device step, which also clears the mask.
    EXPECT_EQ(core->listenerContext.position[0], 0.0f);
    ASSERT_EQ(vxslDeviceUpdate(core, 0), 0);
    EXPECT_EQ(core->listenerContext.position[0], 3.0f);
    // The distance scale of 2 divides the speed of sound, giving 171.75.
    EXPECT_EQ(core->listenerContext.speedOfSound, 343.5f / 2.0f);
    // The last row of the view matrix moves the world against the listener, hence the minus sign.
    EXPECT_EQ(core->listenerContext.view[3][0], -3.0f);
    EXPECT_EQ(core->listener.dirtyMask, 0u);

    ASSERT_EQ(core->setPanRadius(2.0f, 0.5f), 0);
    EXPECT_EQ(core->setPanRadius(2.0f, 1.5f), VXSL_E_ARGUMENT);
    vxslDeviceUpdate(core, 0);
    EXPECT_EQ(core->listenerContext.panOffsetWorld[2], 1.0f) << "-(2 x 0.5) along the front (0, 0, -1)";

    const uint32_t passes = core->callback.passes();
    renderAudioPasses(3);
    EXPECT_EQ(core->callback.passes(), passes + 3);
    EXPECT_EQ(core->callback.milliseconds(), (passes + 3) * 10);
    // With manual pacing nothing renders in the background, so this wait has to run into its 10 ms
    // timeout.
    EXPECT_FALSE(core->callback.waitForPass(10)) << "no pass runs without being asked";
    // The pass has to come from another thread, since this one is blocked in waitForPass(). The
    // short sleep lets the wait begin first.
    std::thread pacer([] {
        Sleep(20);
        renderAudioPasses(1);
    });
    EXPECT_TRUE(core->callback.waitForPass(2000));
    pacer.join();
    // Past 2^32 / 1000 passes the clock wraps instead of jumping back.
    core->callback.passCount.store(429496730u);
    // 429496730 passes of 10 ms are 4294967300 ms, four more than 2^32, so the 32-bit clock reads
    // 4.
    EXPECT_EQ(core->callback.milliseconds(), 4294967300u % 4294967296u);
}

} // namespace
