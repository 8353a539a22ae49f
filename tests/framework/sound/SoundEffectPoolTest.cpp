// The sound-effect pool: the per-frame repeat rule (by bank and cue), delays, stops, the output
// scaling and the bank slots.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "PackArchiveTestSupport.h"
#include "WaveBankSupport.h"
#include "ambrix/sound/AXSoundEffectPool.h"
#include "ambrix/file/PathAlias.h"

using ambrix::AXSoundBuffer;
using ambrix::AXSoundEffectPool;
using ambrix::SoundRequest;
using ambrix::SoundRequest3D;

namespace {

SoundRequest effect(uint8_t cue, uint8_t bank = 0) {
    SoundRequest r;
    r.cue = cue;
    r.bank = bank;
    return r;
}

class SoundEffectPoolTest : public ::testing::Test {
protected:
    void SetUp() override { m_pool.reset(); }
    AXSoundEffectPool m_pool;
};

} // namespace

TEST_F(SoundEffectPoolTest, AnEffectPlaysOncePerFrameUnlessItRepeatsOrWaits) {
    EXPECT_EQ(m_pool.playSe(effect(5)), 0);
    EXPECT_EQ(m_pool.playSe(effect(5)), -1);
    SoundRequest repeat = effect(5);
    repeat.allowRepeat = true;
    EXPECT_EQ(m_pool.playSe(repeat), 1);
    SoundRequest delayed = effect(5);
    delayed.delay = 0.1f;
    EXPECT_EQ(m_pool.playSe(delayed), 2);
    m_pool.update(0.016f);
    EXPECT_EQ(m_pool.playSe(effect(5)), 3);
    EXPECT_EQ(m_pool.countPlayingSe(), 4);
}

TEST_F(SoundEffectPoolTest, EqualCuesOfDifferentBanksNeitherBlockNorStopEachOther) {
    EXPECT_EQ(m_pool.playSe(effect(5, 0)), 0);
    EXPECT_EQ(m_pool.playSe(effect(5, 1)), 1);
    m_pool.stopSeByCue(5, 1);
    EXPECT_EQ(m_pool.getBuffer(0)->getState(), AXSoundBuffer::kPlaying);
    EXPECT_EQ(m_pool.getBuffer(1)->getState(), AXSoundBuffer::kIdle);
    EXPECT_FLOAT_EQ(m_pool.getBuffer(1)->getLastStopFade(), 1.0f);
    EXPECT_EQ(m_pool.findSeBuffer(5, 0), m_pool.getBuffer(0));
    EXPECT_EQ(m_pool.findSeBuffer(5, 1), nullptr);
}

TEST_F(SoundEffectPoolTest, OnlyThreeEffectsAreRememberedPerFrame) {
    for (uint8_t cue : {1, 2, 3, 4})
        EXPECT_GE(m_pool.playSe(effect(cue)), 0);
    EXPECT_EQ(m_pool.playSe(effect(3)), -1);
    EXPECT_GE(m_pool.playSe(effect(4)), 0); // the fourth was not recorded
}

TEST_F(SoundEffectPoolTest, ADelayedEffectStartsOnceTheDelayHasPassed) {
    SoundRequest delayed = effect(9);
    delayed.delay = 0.5f;
    const int32_t index = m_pool.playSe(delayed);
    ASSERT_EQ(index, 0);
    const AXSoundBuffer& buffer = *m_pool.getBuffer(index);
    m_pool.update(0.25f);
    m_pool.update(0.25f); // exactly 0.5: still waiting
    EXPECT_EQ(buffer.getState(), AXSoundBuffer::kWaiting);
    m_pool.update(0.01f);
    EXPECT_EQ(buffer.getState(), AXSoundBuffer::kPlaying);
}

TEST_F(SoundEffectPoolTest, OutputScalingGroupAndPitchClamp) {
    m_pool.setMasterSeVolume(0.5f);
    SoundRequest plain = effect(1);
    plain.group = 255;
    plain.pitch = 3.0f;
    const AXSoundBuffer& buffer = *m_pool.getBuffer(m_pool.playSe(plain));
    EXPECT_EQ(buffer.getRequest().group, 0);
    EXPECT_FLOAT_EQ(buffer.getOutputVolume(), 0.5f * 0.1575f);
    EXPECT_FLOAT_EQ(buffer.getOutputPitch(), 1.0f);

    SoundRequest3D placed;
    placed.cue = 2;
    placed.pitch = -5.0f;
    placed.distanceA = 10.0f;
    placed.distanceB = 2.0f;
    const int32_t index = m_pool.play3DSe(placed);
    ASSERT_EQ(index, 0);
    const ambrix::AXSoundBuffer3D& buffer3D = *m_pool.get3DBuffer(index);
    EXPECT_FLOAT_EQ(buffer3D.getOutputVolume(), 0.5f * 0.18f);
    EXPECT_FLOAT_EQ(buffer3D.getOutputPitch(), -2.0f);
    EXPECT_FLOAT_EQ(buffer3D.getMinDistance(), 2.0f);
    EXPECT_FLOAT_EQ(buffer3D.getMaxDistance(), 10.0f);
    // A placed effect is tested against this frame's effects even when it waits.
    placed.delay = 1.0f;
    EXPECT_EQ(m_pool.play3DSe(placed), -1);
    m_pool.stop3DSe(index);
    EXPECT_EQ(buffer3D.getRequest3D().cue, 0);
    EXPECT_FLOAT_EQ(buffer3D.getRequest3D().distanceA, 1.0f);
    EXPECT_FLOAT_EQ(buffer3D.getRequest3D().position[3], 0.0f);
}

TEST_F(SoundEffectPoolTest, SetVolumeRefusesValuesOutsideTheUnitRange) {
    AXSoundBuffer& buffer = *m_pool.getBuffer(m_pool.playSe(effect(1)));
    EXPECT_TRUE(buffer.setVolume(0.25f));
    EXPECT_FALSE(buffer.setVolume(1.5f));
    EXPECT_FALSE(buffer.setVolume(-0.1f));
    EXPECT_FLOAT_EQ(buffer.getOutputVolume(), 0.25f);
}

TEST_F(SoundEffectPoolTest, StopsAndFullPools) {
    for (int32_t i = 0; i < AXSoundEffectPool::kBufferCount; ++i) {
        SoundRequest r = effect(uint8_t(i));
        r.allowRepeat = true;
        ASSERT_EQ(m_pool.playSe(r), i);
    }
    SoundRequest extra = effect(200);
    EXPECT_EQ(m_pool.playSe(extra), -1);
    m_pool.stopSeByCue(-1, 0);
    EXPECT_EQ(m_pool.countPlayingSe(), 0);

    SoundRequest3D placed;
    placed.allowRepeat = true;
    for (int32_t i = 0; i < AXSoundEffectPool::kBuffer3DCount; ++i)
        ASSERT_EQ(m_pool.play3DSe(placed), i);
    EXPECT_EQ(m_pool.play3DSe(placed), -1);
    m_pool.stop3DSe(4);
    EXPECT_EQ(m_pool.countPlaying3DSe(), 31);
    m_pool.stop3DSe(32);
    EXPECT_EQ(m_pool.countPlaying3DSe(), 0);
}

class SoundBankTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        packtest::FileSystemTest::SetUp();
        m_pool.reset();
    }
    AXSoundEffectPool m_pool;
};

TEST_F(SoundBankTest, BanksTakeFreeSlotsAndMissingOrDamagedFilesAreRefusedWithALine) {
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
         "nerith: the sound bank file ROOT:/missing.wb2 cannot be opened; the sound effects of its bank are silent\n"},
        {"ROOT:/empty.wb2", AXSoundEffectPool::kLoadRefused,
         "nerith: the sound bank file ROOT:/empty.wb2 is damaged (it is empty); the sound effects of its bank are silent\n"},
        {"ROOT:/junk.wb2", AXSoundEffectPool::kLoadRefused, "nerith: the sound bank file ROOT:/junk.wb2 is damaged ("},
        {"ROOT:/short.wb2", AXSoundEffectPool::kLoadRefused, "nerith: the sound bank ROOT:/a.wh2 is damaged ("},
    };
    int32_t slot = -1;
    for (const auto& c : refused) {
        SCOPED_TRACE(c.data);
        testing::internal::CaptureStderr();
        EXPECT_EQ(m_pool.loadBank("ROOT:/a.wh2", c.data, &slot), c.result);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind(c.line, 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
    EXPECT_EQ(slot, -1);
    for (int32_t i = 0; i < AXSoundEffectPool::kBankSlotCount; ++i) {
        ASSERT_EQ(m_pool.loadBank("ROOT:/a.wh2", "ROOT:/a.wb2", &slot), AXSoundEffectPool::kLoadOk);
        EXPECT_EQ(slot, i);
    }
    slot = 99;
    EXPECT_EQ(m_pool.loadBank("ROOT:/a.wh2", "ROOT:/a.wb2", &slot), AXSoundEffectPool::kLoadOk);
    EXPECT_EQ(slot, 99); // no slot left: nothing written
    slot = 3;
    m_pool.releaseBank(&slot);
    EXPECT_EQ(slot, -1);
    EXPECT_FALSE(m_pool.isBankLoaded(3));
    EXPECT_EQ(m_pool.loadBank("ROOT:/a.wh2", "ROOT:/a.wb2", &slot), AXSoundEffectPool::kLoadOk);
    EXPECT_EQ(slot, 3);
}

TEST_F(SoundEffectPoolTest, EffectsPlayedFromTwoThreadsNeverShareABuffer) {
    for (int round = 0; round < 200; ++round) {
        m_pool.reset();
        std::vector<int32_t> taken[2];
        std::atomic<int> ready{0};
        auto play = [&](int side) {
            ++ready;
            while (ready.load() < 2) {
            }
            for (int i = 0; i < AXSoundEffectPool::kBufferCount / 2; ++i) {
                SoundRequest request = effect(uint8_t(i), uint8_t(side));
                request.allowRepeat = true;
                taken[side].push_back(m_pool.playSe(request));
            }
        };
        std::thread other(play, 1);
        play(0);
        other.join();
        std::set<int32_t> buffers(taken[0].begin(), taken[0].end());
        buffers.insert(taken[1].begin(), taken[1].end());
        ASSERT_EQ(buffers.size(), size_t(AXSoundEffectPool::kBufferCount)) << "round " << round;
        ASSERT_EQ(m_pool.countPlayingSe(), AXSoundEffectPool::kBufferCount) << "round " << round;
    }
}
