// The stream sound player over the sound library's stand-in: channel mapping and swaps, automatic
// choice, play descriptors, volumes, retirement of finished streams.
#include <cstring>

#include "../sound/SoundTestSupport.h"
#include "ambrix/sound/BgmStreamPlayer.h"
#include "ambrix/core/Framework.h"
#include "vxsl/SoundCalls.h"
#include "vxsl/SoundStandIn.h"

namespace {

using ambrix::BgmStreamChannel;
using ambrix::BgmStreamPlayer;
using ambrix::BgmStreamRequest;

class BgmStreamPlayerTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        m_device = createDevice();
        ASSERT_NE(m_device, nullptr);
        m_player.initialize(m_device);
        vxsl::clearSoundCalls();
    }
    void TearDown() override {
        m_player.release();
        m_device->release();
        EXPECT_EQ(m_heap.liveBlocks(), 0u);
        SoundTest::TearDown();
    }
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
    BgmStreamRequest request(int32_t channel) {
        BgmStreamRequest r;
        r.name = "RES:sound/bgm/field01.ogg";
        r.channel = channel;
        return r;
    }

    vxgl::CSoundDevice* m_device = nullptr;
    BgmStreamPlayer m_player;
};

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
    EXPECT_EQ(m_player.play(request(0)), 0);
    EXPECT_TRUE(physical(1).isLoaded());
    EXPECT_FALSE(physical(0).isLoaded());
    EXPECT_TRUE(m_player.isStarted(1));
    m_player.toggleSwapA();
    EXPECT_EQ(m_player.play(request(0)), 0);
    EXPECT_TRUE(physical(0).isLoaded());
    m_player.toggleSwapB();
    EXPECT_EQ(m_player.resolveChannel(4), 5);
    EXPECT_EQ(m_player.resolveChannel(6), 6);
}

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
    EXPECT_FLOAT_EQ(physical(7).getFactor(BgmStreamChannel::kFactorCategory), 0.0225f);
    const size_t plays = vxsl::countSoundCalls("vxslStreamChannelPlaySimple");
    EXPECT_EQ(m_player.play(request(-1)), -1);
    EXPECT_EQ(vxsl::countSoundCalls("vxslStreamChannelPlaySimple"), plays);
    physical(7).setReserved(1);
    vxslStandInFinishStream(voiceOf(7));
    EXPECT_EQ(m_player.play(request(-1)), -1);
}

TEST_F(BgmStreamPlayerTest, ChannelsBeyondTheEightAreRefused) {
    for (int32_t channel : {8, 9, 1000}) {
        EXPECT_EQ(m_player.play(request(channel)), -1) << channel;
        EXPECT_EQ(m_player.getChannel(channel), nullptr) << channel;
    }
    EXPECT_EQ(vxsl::countSoundCalls("vxslStreamChannelPlaySimple"), 0u);
}

TEST_F(BgmStreamPlayerTest, PlayHandsTheVoiceTheRequestsDescriptor) {
    struct Case {
        uint32_t flagWord;
        uint8_t loop;
        float pitch;
        double flags, loopCount, pitchSent;
    };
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

TEST_F(BgmStreamPlayerTest, LoadIntoALoadedChannelIsRefused) {
    EXPECT_TRUE(m_player.load("RES:a.ogg", 3));
    EXPECT_FALSE(m_player.load("RES:b.ogg", 3));
    EXPECT_EQ(physical(3).getStreamList()->getFile()->getPath(), "RES:a.ogg");
}

TEST_F(BgmStreamPlayerTest, VolumeChangesSendTheProductOfTheFactors) {
    m_player.play(request(0));
    m_player.setCallerVolume(0, 0.5f);
    m_player.setVolumeFaded(1.2345f, 0.8f, 0);
    auto call = vxsl::lastSoundCall("vxslStreamChannelSetVolume", voiceOf(0));
    ASSERT_TRUE(call.has_value());
    EXPECT_FLOAT_EQ(float(call->args[0]), 0.8f * 0.5f * 0.4275f);
    EXPECT_EQ(call->args[1], 1234.0);
    EXPECT_FLOAT_EQ(m_player.getMixingVolume(0), 0.8f * 0.5f * 0.4275f);
    m_player.fadeIn(2.0f, 0);
    call = vxsl::lastSoundCall("vxslStreamChannelSetVolume", voiceOf(0));
    EXPECT_FLOAT_EQ(float(call->args[0]), 0.5f * 0.4275f);
    EXPECT_EQ(call->args[1], 2000.0);
    m_player.setOptionVolume(0.3f);
    EXPECT_EQ(vxsl::countSoundCalls("vxslStreamChannelFadeGain"), 5u); // channels 0, 1, 4, 5, 6
    m_player.stop(0, -1.0f);
    call = vxsl::lastSoundCall("vxslStreamChannelStop", voiceOf(0));
    EXPECT_EQ(call->args[1], 0.0);
    EXPECT_FALSE(m_player.isStarted(0));
}

TEST_F(BgmStreamPlayerTest, UpdateRetiresFinishedStreamsUnlessPaused) {
    m_player.play(request(0));
    m_player.play(request(2));
    m_player.pause(true, 2, 0.0f);
    vxslStandInFinishStream(voiceOf(0));
    vxslStandInFinishStream(voiceOf(2));
    m_player.update(1.0f / 60.0f);
    EXPECT_FALSE(physical(0).isLoaded());
    EXPECT_EQ(physical(0).getCurrentIndex(), -1);
    EXPECT_TRUE(physical(2).isLoaded());
}

TEST_F(BgmStreamPlayerTest, ProgressIsTheStreamLengthTimesTheFractionPlayed) {
    m_player.play(request(1));
    vxslStandInSetStreamPosition(voiceOf(1), 0.25f, 48000);
    EXPECT_EQ(m_player.getProgress(1), 12000);
    EXPECT_FLOAT_EQ(m_player.getVolume(1), 0.25f);
    m_player.setPitch(9.0f, 1);
    EXPECT_EQ(vxsl::lastSoundCall("vxslStreamChannelSetPitch", voiceOf(1))->args[0], 1.0);
}

TEST_F(BgmStreamPlayerTest, NothingLoadsOrPlaysWhileTheFrameworkQuits) {
    ambrix::AXFramework framework;
    framework.requestQuit();
    EXPECT_FALSE(m_player.load("RES:a.ogg", 3));
    EXPECT_EQ(m_player.play(request(2)), 2);
    EXPECT_FALSE(physical(2).isLoaded());
    EXPECT_EQ(vxsl::countSoundCalls("vxslStreamChannelPlaySimple"), 0u);
}

} // namespace
