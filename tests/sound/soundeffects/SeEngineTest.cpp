// The sound-effect engine driven through its manager over the device core in manual pacing:
// what reaches the main mix, limits and stealing, variations, offsets and delays, loops, pauses
// during fades, the master fade and unloading.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "../SeTestSupport.h"

namespace {

using namespace setest;
using vxsl::impl::se::CSeEngine;
using vxsl::impl::se::CSeInstance;

constexpr float kSeFrontGain = 0.70710677f; // a mono sound panned to the front centre
constexpr uint32_t kSeMain = 8;

class SeEngineTest : public SeFixture {
protected:
    const CSeInstance* firstInstance() { return manager->engine().firstActive(); }
    platform::IXAudio2SourceVoice* firstVoice() {
        const CSeInstance* i = firstInstance();
        return i != nullptr && i->voices != nullptr ? i->voices->output.voice() : nullptr;
    }
    uint32_t state(uint32_t id) {
        uint32_t value = 99;
        EXPECT_EQ(manager->getHandleState(id, &value), 0);
        return value;
    }
    uint8_t lastVariation(uint8_t sound) { return manager->engine().group(0)->slots[0].lastVariation[sound]; }
};

// The main mix holds the source times every gain on the way: request, group, wave, bank and pan.
TEST_F(SeEngineTest, OutputIsTheSourceTimesItsGains) {
    ASSERT_EQ(createManager(), 0);
    for (bool adpcm : {false, true}) {
        SCOPED_TRACE(adpcm ? "adpcm" : "pcm16");
        soundbank::BankSpec spec;
        spec.volume = 0.5f;
        const std::vector<int16_t> source = seTone(6000, 1, 20000);
        soundbank::WaveSpec wave = sePcmWave(source);
        wave.volume = 0.8f;
        wave.lfeLevel = 50;
        wave.adpcm = adpcm;
        spec.sounds.push_back(seSoundOf(wave));
        const BankMemory bank = BankMemory::build(spec);
        ASSERT_EQ(load(0, 0, bank), 0);
        ASSERT_EQ(manager->setGroupParams(0, {0, 0, 0.5f}, 4), 0);

        std::vector<int16_t> expected = source;
        if (adpcm) {
            soundbank::AdpcmStream stream;
            std::string error;
            ASSERT_TRUE(soundbank::encodeAdpcm(source, 1, 48000, &stream, &error));
            ASSERT_TRUE(soundbank::decodeAdpcmReference(stream, 1, 48000, &expected, &error));
        }
        S_SE_PLAY_REQUEST r = request(0);
        r.volume = 0.5f;
        tapMain();
        play(0, 0, r);
        tick(3);
        const std::vector<float> mix = takeMain();
        ASSERT_EQ(mix.size(), 1440u * kSeMain);
        const float gain = 0.5f * 0.5f * 0.8f * 0.5f * kSeFrontGain;
        for (uint32_t n = 0; n < 1440; ++n) {
            const float want = float(expected[n]) / 32768.0f * gain;
            ASSERT_NEAR(mix[n * kSeMain + 0], want, 2e-6f) << n;
            ASSERT_NEAR(mix[n * kSeMain + 1], want, 2e-6f) << n;
            // The low-frequency channel takes the wave's LFE level; nothing reaches centre or surround.
            ASSERT_NEAR(mix[n * kSeMain + 3], want / kSeFrontGain * 0.5f, 2e-6f) << n;
            for (uint32_t c : {2u, 4u, 5u, 6u, 7u})
                ASSERT_EQ(mix[n * kSeMain + c], 0.0f) << n << " " << c;
        }
        manager->stopAll(1, 0);
        tick(1);
        ASSERT_EQ(manager->unloadBank(0, 0), 0);
    }
}

// A play of a sound its bank does not hold, or of a slot with no bank, stays silent and is
// counted by the engine and in the process total; a sound the bank holds is not counted.
TEST_F(SeEngineTest, PlaysOfSoundsNotInTheirBankAreCounted) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(4800))));
    spec.sounds.push_back(spec.sounds[0]);
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    const uint64_t processBefore = CSeEngine::soundsNotFoundInProcess();

    struct Case {
        uint8_t sound, slot;
        bool found;
    } cases[] = {{0, 0, true}, {1, 0, true}, {2, 0, false}, {255, 0, false}, {0, 1, false}};
    uint64_t missed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.sound) + " in slot " + std::to_string(c.slot));
        const uint32_t id = play(c.sound, 0, request(0, 0, c.slot));
        tick(1);
        missed += c.found ? 0 : 1;
        EXPECT_EQ(state(id), c.found ? 1u : 0u);
        EXPECT_EQ(manager->engine().soundsNotFound(), missed);
        manager->stopAll(1, 0);
        manager->releaseAll();
        tick(1);
    }
    EXPECT_EQ(CSeEngine::soundsNotFoundInProcess() - processBefore, missed);
}

TEST_F(SeEngineTest, InstanceLimitKeepsTheNewestOrDropsTheNewRequest) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000))));
    spec.sounds[0].instanceLimit = 2;
    spec.sounds.push_back(spec.sounds[0]);
    spec.sounds[1].flags = kSoundNoSteal;
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);

    for (uint8_t sound : {0, 1}) {
        SCOPED_TRACE(sound);
        uint32_t ids[3];
        for (uint32_t& id : ids) {
            id = play(sound);
            tick(1);
        }
        tick(1);
        if (sound == 0) {
            EXPECT_EQ(state(ids[0]), 0u);
            EXPECT_EQ(state(ids[1]), 1u);
            EXPECT_EQ(state(ids[2]), 1u);
        } else {
            EXPECT_EQ(state(ids[0]), 1u);
            EXPECT_EQ(state(ids[1]), 1u);
            EXPECT_EQ(state(ids[2]), 0u);
        }
        EXPECT_EQ(manager->engine().activeInstances(), 2u);
        manager->stopAll(1, 0);
        manager->releaseAll();
        tick(1);
    }
}

TEST_F(SeEngineTest, ClassAndGroupLimitsStealByPriority) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    for (uint8_t priority : {10, 20, 15, 5}) {
        spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000))));
        spec.sounds.back().priority = priority;
    }
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000)))); // 4: class 3, one at a time
    spec.sounds.back().limitClass = 3;
    spec.sounds.back().classLimit = 1;
    spec.sounds.push_back(spec.sounds.back()); // 5: same class
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    ASSERT_EQ(load(1, 0, bank), 0);

    // Group 0 holds two instances: 15 steals the 10, 5 is below everything left and is dropped.
    ASSERT_EQ(manager->setGroupParams(0, {0, 2, 1.0f}, 2), 0);
    const uint32_t low = play(0), high = play(1);
    tick(1);
    const uint32_t middle = play(2);
    tick(1);
    const uint32_t lowest = play(3);
    tick(1);
    EXPECT_EQ(state(low), 0u);
    EXPECT_EQ(state(high), 1u);
    EXPECT_EQ(state(middle), 1u);
    EXPECT_EQ(state(lowest), 0u);

    // Group 1: the class limit stops the older instance of the class.
    const uint32_t first = play(4, 0, request(4, 1)), second = play(5, 0, request(5, 1));
    tick(2);
    EXPECT_EQ(state(first), 0u);
    EXPECT_EQ(state(second), 1u);
}

// The waves chosen for a play are a set of up to 255: a sound of 40 waves starts 40 voices.
TEST_F(SeEngineTest, EveryWaveOfALargeSoundPlays) {
    ASSERT_EQ(createManager(64), 0);
    soundbank::BankSpec spec;
    soundbank::SoundSpec sound;
    for (int w = 0; w < 40; ++w)
        sound.waves.push_back(sePcmWave(seTone(4800)));
    spec.sounds.push_back(sound);
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    play(0);
    tick(1);
    EXPECT_EQ(manager->engine().freeVoices(), 24u);
    uint32_t started = 0;
    for (const vxsl::impl::se::CSeVoice* v = firstInstance()->voices; v != nullptr; v = v->nextInInstance)
        started += v->state == vxsl::impl::se::kSeVoicePlaying ? 1 : 0;
    EXPECT_EQ(started, 40u);
}

TEST_F(SeEngineTest, VariationChoices) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    auto variations = [&](uint16_t choice, int waves) {
        soundbank::SoundSpec s;
        s.flags = uint16_t(kSoundVariations | choice);
        for (int w = 0; w < waves; ++w)
            s.waves.push_back(sePcmWave(seTone(480)));
        spec.sounds.push_back(s);
    };
    variations(kSoundChoiceNotPrevious, 2);
    variations(kSoundChoiceInTurn, 3);
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);

    std::vector<int> notPrevious, inTurn;
    for (int n = 0; n < 6; ++n) {
        manager->play2D(0, request(0), nullptr);
        manager->play2D(0, request(1), nullptr);
        tick(0);
        notPrevious.push_back(lastVariation(0));
        inTurn.push_back(lastVariation(1));
    }
    for (int n = 1; n < 6; ++n)
        EXPECT_NE(notPrevious[n], notPrevious[n - 1]);
    EXPECT_EQ(inTurn, (std::vector<int>{0, 1, 2, 0, 1, 2}));
}

// Never the previous one over three variations: a fresh slot's first choice takes a single draw
// of the generator (0..2), each later one a single draw of the step (0..1) past the last choice.
TEST_F(SeEngineTest, NotPreviousDrawsOncePerChoice) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    soundbank::SoundSpec s;
    s.flags = uint16_t(kSoundVariations | kSoundChoiceNotPrevious);
    for (int w = 0; w < 3; ++w)
        s.waves.push_back(sePcmWave(seTone(480)));
    spec.sounds.push_back(s);
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);

    uint32_t x = 1; // the engine's generator from its first state
    auto draw = [&x](uint32_t count) {
        x = x * 214013u + 2531011u;
        return uint32_t(double((x >> 16) & 0x7FFF) / 32768.0 * count);
    };
    std::vector<int> expected, seen;
    int last = -1;
    for (int n = 0; n < 6; ++n) {
        last = last < 0 ? int(draw(3)) : (last + 1 + int(draw(2))) % 3;
        expected.push_back(last);
        manager->play2D(0, request(0), nullptr);
        tick(0);
        seen.push_back(lastVariation(0));
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(SeEngineTest, StartOffsetEatsTheDelayAndLoopsWrap) {
    ASSERT_EQ(createManager(), 0);
    const std::vector<int16_t> source = seRamp(48000);
    soundbank::BankSpec spec;
    soundbank::WaveSpec delayed = sePcmWave(source);
    delayed.delay = 200;
    spec.sounds.push_back(seSoundOf(delayed));
    soundbank::WaveSpec looped = sePcmWave(std::vector<int16_t>(source.begin(), source.begin() + 4800));
    looped.flags = kWaveLoops;
    looped.loopStart = 1200;
    spec.sounds.push_back(seSoundOf(looped));
    soundbank::WaveSpec once = looped;
    once.flags = 0;
    spec.sounds.push_back(seSoundOf(once));
    soundbank::WaveSpec loopPastEnd = looped;
    loopPastEnd.loopStart = 4800; // a loop that cannot run: played once, without a loop
    spec.sounds.push_back(seSoundOf(loopPastEnd));
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);

    auto firstSample = [&](uint8_t sound, int32_t offsetMs, uint32_t* id) {
        S_SE_PLAY_REQUEST r = request(sound);
        r.startOffset = offsetMs;
        tapMain();
        *id = play(sound, 0, r);
        tick(1);
        const std::vector<float> mix = takeMain();
        return mix.empty() ? -1.0f : mix[0] / kSeFrontGain * 32768.0f;
    };
    uint32_t id;
    // 500 ms in with a 200 ms delay: no delay, 300 ms (14,400 frames) into the wave.
    EXPECT_NEAR(firstSample(0, 500, &id), float(source[14400]), 0.02f);
    manager->stopHandle(id, 1, 0);
    // 150 ms (7,200 frames) into a looping 4,800-frame wave with its loop at 1,200: frame 3,600.
    EXPECT_NEAR(firstSample(1, 150, &id), float(source[3600]), 0.02f);
    EXPECT_EQ(state(id), 1u);
    manager->stopHandle(id, 1, 0);
    // The same without a loop plays nothing and ends.
    EXPECT_EQ(firstSample(2, 150, &id), 0.0f);
    tick(1);
    EXPECT_EQ(state(id), 0u);
    // A loop start at the end: plays once from the start, then ends.
    EXPECT_NEAR(firstSample(3, 0, &id), float(source[0]), 0.02f);
    tick(12);
    tick(1);
    EXPECT_EQ(state(id), 0u);
}

TEST_F(SeEngineTest, PauseDuringFadeInContinuesWhereItStood) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000 * 5))));
    spec.sounds[0].fadeIn = 1000;
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    const uint32_t id = play(0);
    auto volume = [&] {
        platform::AudioVoiceSnapshot s;
        EXPECT_TRUE(platform::snapshotAudioVoice(firstVoice(), &s));
        return s.volume;
    };
    tick(1);
    EXPECT_EQ(volume(), 0.0f);
    for (int n = 0; n < 50; ++n)
        tick(1);
    manager->pauseHandle(id);
    tick(1);
    const float atPause = volume();
    EXPECT_NEAR(atPause, 0.5f, 0.02f);
    platform::renderAudioPasses(200); // two seconds paused
    for (int n = 0; n < 10; ++n)
        tick(1);
    EXPECT_EQ(volume(), atPause);
    EXPECT_EQ(state(id), 5u);
    manager->resumeHandle(id);
    tick(1);
    EXPECT_NEAR(volume(), atPause, 0.02f);
    for (int n = 0; n < 25; ++n)
        tick(1);
    EXPECT_NEAR(volume(), 0.75f, 0.03f);
    for (int n = 0; n < 30; ++n)
        tick(1);
    EXPECT_EQ(volume(), 1.0f);
}

TEST_F(SeEngineTest, MasterFadeToTheCurrentLevelEndsAtOnce) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000 * 5))));
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    play(0);
    tick(1);
    EXPECT_EQ(manager->setMasterFade(1.5f, 10), -5);
    EXPECT_EQ(manager->setMasterFade(0.5f, 30001), -5);
    ASSERT_EQ(manager->setMasterFade(0.0f, 1000), 0);
    tick(1);
    for (int n = 0; n < 50; ++n)
        tick(1);
    float level = 0.0f;
    ASSERT_EQ(manager->getMasterFadeLevel(&level), 0);
    EXPECT_NEAR(level, 0.5f, 0.02f);
    // A fade of no time reaches its level at once.
    ASSERT_EQ(manager->setMasterFade(0.25f, 0), 0);
    tick(1);
    ASSERT_EQ(manager->getMasterFadeLevel(&level), 0);
    EXPECT_EQ(level, 0.25f);
    ASSERT_EQ(manager->setMasterFade(0.0f, 1000), 0);
    for (int n = 0; n < 50; ++n)
        tick(1);
    ASSERT_EQ(manager->getMasterFadeLevel(&level), 0);
    EXPECT_NEAR(level, 0.125f, 0.01f);
    // Fading to the level it stands at ends the running fade.
    ASSERT_EQ(manager->setMasterFade(level, 3000), 0);
    for (int n = 0; n < 60; ++n)
        tick(1);
    float after = 0.0f;
    ASSERT_EQ(manager->getMasterFadeLevel(&after), 0);
    EXPECT_EQ(after, level);
    platform::AudioVoiceSnapshot s;
    ASSERT_TRUE(platform::snapshotAudioVoice(firstVoice(), &s));
    EXPECT_FLOAT_EQ(s.volume, level);
    // Mute silences at once, unmute restores the level.
    ASSERT_EQ(manager->setMute(true), 0);
    ASSERT_TRUE(platform::snapshotAudioVoice(firstVoice(), &s));
    EXPECT_EQ(s.volume, 0.0f);
    ASSERT_EQ(manager->setMute(false), 0);
    ASSERT_TRUE(platform::snapshotAudioVoice(firstVoice(), &s));
    EXPECT_FLOAT_EQ(s.volume, level);
}

TEST_F(SeEngineTest, UnloadingStopsWithoutFadesBeforeTheBankGoes) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000 * 5))));
    spec.sounds[0].fadeOut = 2000;
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    const uint32_t a = play(0), b = play(0);
    tick(2);
    platform::IXAudio2SourceVoice* voice = firstVoice();
    ASSERT_NE(voice, nullptr);
    ASSERT_EQ(manager->unloadBank(0, 0), 0);
    EXPECT_EQ(manager->engine().activeInstances(), 0u);
    EXPECT_EQ(manager->engine().freeVoices(), desc.voiceCount);
    platform::AudioVoiceSnapshot s;
    ASSERT_TRUE(platform::snapshotAudioVoice(voice, &s)); // the slot voice is kept for re-use
    EXPECT_FALSE(s.started);
    EXPECT_EQ(s.buffersQueued, 0u);
    EXPECT_EQ(state(a), 0u);
    EXPECT_EQ(state(b), 0u);
    const void* header = &bank;
    ASSERT_EQ(manager->getBankHeader(0, 0, &header), 0);
    EXPECT_EQ(header, nullptr);
}

// A sound already fading out still obeys a later stop: without a fade it ends at once, and an
// unload does not wait for the fade.
TEST_F(SeEngineTest, StopDuringAFadeOutEndsItAtOnce) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000 * 20))));
    spec.sounds[0].fadeOut = 10000;
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    const uint32_t a = play(0);
    tick(2);
    ASSERT_EQ(manager->stopHandle(a, 0, 0), 0); // the sound's own 10 s fade-out
    tick(5);
    ASSERT_EQ(manager->engine().activeInstances(), 1u);
    ASSERT_EQ(manager->stopHandle(a, 1, 0), 0); // no fade
    tick(1);
    tick(1);
    EXPECT_EQ(manager->engine().activeInstances(), 0u);
    EXPECT_EQ(state(a), 0u);

    const uint32_t b = play(0);
    tick(2);
    ASSERT_EQ(manager->stopHandle(b, 0, 0), 0);
    tick(5);
    ASSERT_EQ(manager->engine().activeInstances(), 1u);
    EXPECT_EQ(manager->unloadBank(0, 0), 0);
    EXPECT_EQ(manager->engine().activeInstances(), 0u);
}

// A sound stopped while its wave still waits for its start delay fades out like any other: its
// handle plays on, unheard, until the fade-out time has passed.
TEST_F(SeEngineTest, AStopDuringTheStartDelayFadesOutUnheard) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    soundbank::WaveSpec delayed = sePcmWave(seTone(48000));
    delayed.delay = 1000;
    spec.sounds.push_back(seSoundOf(delayed));
    spec.sounds[0].fadeOut = 200;
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    tapMain();
    const uint32_t a = play(0);
    tick(2);
    ASSERT_EQ(manager->stopHandle(a, 0, 0), 0); // the sound's own fade-out
    tick(5);
    EXPECT_EQ(manager->engine().activeInstances(), 1u);
    EXPECT_EQ(state(a), 1u);
    tick(30);
    tick(1);
    EXPECT_EQ(manager->engine().activeInstances(), 0u);
    EXPECT_EQ(state(a), 0u);
    for (float sample : takeMain())
        ASSERT_EQ(sample, 0.0f) << "the wave never started";
}

// Every parameter change of a step is deferred into the one operation set the step commits.
TEST_F(SeEngineTest, ChangesOfATickShareOneOperationSet) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000 * 5))));
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    const uint32_t a = play(0), b = play(0);
    tick(1);
    const uint32_t before = core->operationSet.load();
    manager->setHandleVolume(a, 0.25f);
    manager->setHandlePitch(b, 0.5f);
    manager->setHandlePan(b, 1.0f);
    tick(1);
    EXPECT_EQ(core->operationSet.load(), before + 1);
    std::vector<float> volumes;
    for (const CSeInstance* i = firstInstance(); i != nullptr; i = i->next) {
        platform::AudioVoiceSnapshot s;
        ASSERT_TRUE(platform::snapshotAudioVoice(i->voices->output.voice(), &s));
        volumes.push_back(s.volume);
        if (i->handleIndex == (b & 0xFFFF)) {
            EXPECT_FLOAT_EQ(s.frequencyRatio, std::exp2(0.5f));
        }
    }
    EXPECT_EQ(volumes, (std::vector<float>{0.25f, 1.0f}));
}

// A cut-off of 0 means none: the tighter of the wave's and the request's applies, and either
// alone applies when the other is 0.
TEST_F(SeEngineTest, CutoffsCombineWithZeroAsNone) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    soundbank::WaveSpec wave = sePcmWave(seTone(48000 * 5));
    wave.cutoff = 5000;
    spec.sounds.push_back(seSoundOf(wave));
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    auto filter = [&] {
        platform::AudioVoiceSnapshot s;
        EXPECT_TRUE(platform::snapshotAudioVoice(firstVoice(), &s));
        S_BIQUAD_COEFFS c{};
        if (!s.effects.empty() && s.effects[0].parameters.size() == sizeof c)
            std::memcpy(&c, s.effects[0].parameters.data(), sizeof c);
        return c;
    };
    auto lowPass = [](int32_t hz) {
        S_BIQUAD_COEFFS c;
        designLowPass(&c, float(hz) / 48000.0f, 0.70710677f);
        return c;
    };
    const uint32_t id = play(0);
    tick(1);
    EXPECT_EQ(filter().b0, lowPass(5000).b0);
    ASSERT_EQ(manager->setHandleCutoff(id, 2000), 0);
    tick(1);
    EXPECT_EQ(filter().b0, lowPass(2000).b0);
    ASSERT_EQ(manager->setHandleCutoff(id, 10000), 0);
    tick(1);
    EXPECT_EQ(filter().b0, lowPass(5000).b0);
    EXPECT_EQ(filter().valid, 1u);
}

TEST_F(SeEngineTest, ThreeDimensionalSoundsFollowTheListener) {
    ASSERT_EQ(createManager(), 0);
    soundbank::BankSpec spec;
    spec.sounds.push_back(seSoundOf(sePcmWave(seTone(48000 * 5))));
    spec.sounds[0].minDistance = 1.0f;
    spec.sounds[0].maxDistance = 100.0f;
    const BankMemory bank = BankMemory::build(spec);
    ASSERT_EQ(load(0, 0, bank), 0);
    S_SE_PLAY_REQUEST_3D r{};
    r.note = 60;
    r.volume = 1.0f;
    r.position[0] = 5.0f; // to the listener's right
    uint32_t id = 0;
    ASSERT_EQ(manager->play3D(0, r, &id), 0);
    tick(1);
    platform::AudioVoiceSnapshot s;
    ASSERT_TRUE(platform::snapshotAudioVoice(firstVoice(), &s));
    ASSERT_GE(s.sends.size(), 1u);
    const std::vector<float>& row = s.sends[0].matrix;
    ASSERT_EQ(row.size(), 8u);
    EXPECT_GT(row[1], row[0]);
    EXPECT_EQ(manager->setHandlePosition(id, -5.0f, 0.0f, 0.0f), 0);
    tick(1);
    ASSERT_TRUE(platform::snapshotAudioVoice(firstVoice(), &s));
    EXPECT_GT(s.sends[0].matrix[0], s.sends[0].matrix[1]);
}

} // namespace
