// Shared by the sound-effect tests: a device core under manual pacing with a sound-effect manager
// registered in it, banks built by the writer, and a tap on the main submix so what the sounds
// put into the 8-channel main mix can be compared with their sources.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "WaveBankWriter.h"
#include "platform/audio/Audio.h"
#include "platform/audio/Com.h"
#include "platform/system/Debug.h"
#include "vxsl/device/CVxslDeviceCore.h"
#include "vxsl/soundeffects/CVxslSeManager.h"
#include "vxsl/calls/SoundCalls.h"

namespace setest {

using vxsl::impl::se::S_SE_MANAGER_DESC;

// Channel c runs c radians ahead of channel 0, so swapped or merged channels give different
// samples. One cycle takes about 126 frames (2 pi / 0.05), and the peak never exceeds level.
inline std::vector<int16_t> seTone(uint32_t frames, uint32_t channels = 1, int16_t level = 8000) {
    std::vector<int16_t> out(size_t(frames) * channels);
    for (uint32_t n = 0; n < frames; ++n)
        for (uint32_t c = 0; c < channels; ++c)
            out[size_t(n) * channels + c] = int16_t(level * std::sin(0.05 * n + c));
    return out;
}

// Values climb by one per frame from -15000 to 14999 and start over at frame 30000, so within that
// span a sample's value tells which source frame it came from.
inline std::vector<int16_t> seRamp(uint32_t frames) {
    std::vector<int16_t> out(frames);
    for (uint32_t n = 0; n < frames; ++n)
        out[n] = int16_t(int32_t(n % 30000) - 15000);
    return out;
}

inline soundbank::WaveSpec sePcmWave(std::vector<int16_t> samples, uint32_t channels = 1) {
    soundbank::WaveSpec w;
    w.channels = channels;
    w.samples = std::move(samples);
    return w;
}

inline soundbank::SoundSpec seSoundOf(soundbank::WaveSpec wave) {
    soundbank::SoundSpec s;
    s.waves.push_back(std::move(wave));
    return s;
}

// Header and data payloads kept alive for as long as a manager reads them.
struct BankMemory {
    // load() hands the manager raw pointers into these vectors, so the object has to stay alive
    // and unchanged while the bank is in use.
    soundbank::BuiltBank built;
    // A failed build is recorded as a test failure but still returns, because a fatal assertion
    // cannot be used in a function that returns a value.
    static BankMemory build(const soundbank::BankSpec& spec) {
        BankMemory m;
        std::string error;
        EXPECT_TRUE(soundbank::buildWaveBank(spec, &m.built, &error)) << error;
        return m;
    }
};

// Each test gets its own device core; the manager is made on request by createManager(), so a test
// can choose the pool sizes or check a failing initialisation.
class SeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetAudioFaults();
        // A value inherited from the shell that runs the tests must not reach them.
        unsetenv("NERITH_AUDIO");
        platform::setAudioPacing(platform::AudioPacing::manual);
        platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED);
        m_coreSize = vxslDeviceGetMemorySize(nullptr);
        // aligned_alloc wants a size that is a multiple of the alignment, hence the rounding up:
        // 100 bytes would become 128.
        m_coreMemory = std::aligned_alloc(64, (m_coreSize + 63) & ~size_t(63));
        S_DEVICE_CORE_DESC d;
        ASSERT_EQ(vxslDeviceCreate(&core, &d, m_coreMemory, m_coreSize), 0);
    }
    void TearDown() override {
        // The order matters: the manager goes before the memory it was initialised in and before
        // the core it was built on, and the core before its own block. Only then can the voice
        // count below be expected to be zero.
        manager.reset();
        std::free(m_managerMemory);
        // TearDown also runs when SetUp stopped at a failed creation, in which case there is no
        // core to release.
        if (core != nullptr)
            vxslDeviceRelease(core);
        std::free(m_coreMemory);
        EXPECT_EQ(platform::liveAudioVoices(), 0);
        platform::CoUninitialize();
        platform::resetAudioFaults();
        platform::setAudioPacing(platform::AudioPacing::clock);
    }

    // Returns the status of initialize() unchecked, so tests can expect errors. It may be called
    // again in one test: assigning the new manager destroys the old one first, and only then is
    // the old one's memory freed.
    int32_t createManager(uint32_t voices = 16, uint32_t handles2D = 32, uint32_t handles3D = 8,
                          uint32_t groups = 2, uint32_t slots = 2) {
        desc = S_SE_MANAGER_DESC{0, groups, slots, voices, handles2D, handles3D};
        manager = std::make_unique<CVxslSeManager>(core);
        std::free(m_managerMemory);
        m_managerMemory = std::aligned_alloc(64, (CVxslSeManager::getMemorySize(desc) + 63) & ~size_t(63));
        return manager->initialize(desc, m_managerMemory);
    }

    // Expects createManager() to have run; the status is left to the caller.
    int32_t load(uint32_t group, uint32_t slot, const BankMemory& bank) {
        return manager->loadBank(group, slot, bank.built.header.data(), bank.built.header.size(),
                                 bank.built.data.data(), bank.built.data.size());
    }

    // One device step, then `passes` audio passes of 10 ms.
    void tick(uint32_t passes = 1) {
        // The device step comes first, so what it changes is in place when the passes render. With
        // passes 0 only the step runs.
        ASSERT_EQ(vxslDeviceUpdate(core, 0), 0);
        if (passes != 0) {
            ASSERT_EQ(platform::renderAudioPasses(passes), passes);
        }
    }

    static S_SE_PLAY_REQUEST request(uint8_t sound, uint8_t group = 0, uint8_t slot = 0) {
        S_SE_PLAY_REQUEST r{};
        r.group = group;
        r.slot = slot;
        r.sound = sound;
        r.note = 60;
        r.volume = 1.0f;
        return r;
    }

    // The sound argument overrides r.sound; group, slot, note and volume come from r. If play2D
    // fails, the failure is recorded and the returned id is whatever the call left in it, 0 if
    // untouched.
    uint32_t play(uint8_t sound, uint32_t flags = 0, S_SE_PLAY_REQUEST r = request(0)) {
        r.sound = sound;
        uint32_t id = 0;
        EXPECT_EQ(manager->play2D(flags, r, &id), 0);
        return id;
    }

    // The main submix's output (8 channels, interleaved) from now on.
    void tapMain() { platform::tapAudioVoice(core->mainSubmix); }
    // Needs tapMain() first; dividing the length by 8 gives the number of frames.
    std::vector<float> takeMain() { return platform::takeAudioVoiceTap(core->mainSubmix); }

    CVxslDeviceCore* core = nullptr;
    S_SE_MANAGER_DESC desc;
    std::unique_ptr<CVxslSeManager> manager;

private:
    size_t m_coreSize = 0;
    void* m_coreMemory = nullptr;
    void* m_managerMemory = nullptr;
};

} // namespace setest
