// The sound-player resource calls and the stream file and chunk request records.
#include <algorithm>
#include <cstring>

#include "../sound/SoundTestSupport.h"
#include "ambrix/sound/SoundStreamSupport.h"
#include "vxgl/frontend/SoundDevice.h"
#include "sound/SoundCallRecorder.h"

namespace {

// Exercises the voice helpers on an in-memory player created straight from a sound device, without
// the front end, and uses the call recorder to see which arguments reach the library. SetUp builds
// the device, the player and a three-cue source over a memory bank, and TearDown releases the
// player before the device that made it. A separate test without the fixture covers the reset of
// the stream file and chunk request records.
class SoundStreamSupportTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        m_device = createDevice(0);
        ASSERT_NE(m_device, nullptr);
        m_player = m_device->createInMemoryStreamPlayer(4, nullptr);
        ASSERT_NE(m_player, nullptr);
        ASSERT_EQ(m_bank.openMemory(m_bytes, sizeof m_bytes), 0);
        m_source.bank = &m_bank;
        m_source.cueOffsets = m_offsets;
        // Makes slots 0 to 2 valid; slot 3 is used below as the first bad one.
        m_source.cueCount = 3;
    }
    void TearDown() override {
        m_player->release();
        m_device->release();
        SoundTest::TearDown();
    }
    // The recorder's result is dereferenced unchecked, so the named function must have been called
    // already.
    double forwardedMask(const char* function) { return vxsl::lastSoundCall(function)->args[0]; }

    vxgl::CSoundDevice* m_device = nullptr;
    vxgl::CSoundInMemoryStreamPlayer* m_player = nullptr;
    uint8_t m_bytes[256] = {};
    const uint32_t m_offsets[3] = {0, 64, 128};
    CVxslStrFile m_bank;
    ambrix::SoundSource m_source;
};

TEST_F(SoundStreamSupportTest, StartVoicePlaysTheCueOfTheSlot) {
    uint32_t id = 0;
    // 0x12 keeps only its low four bits, 2, which selects voice 1. Slot 2 gives the third offset,
    // 128.
    ASSERT_TRUE(ambrix::startVoice(m_player, 0x12, m_source, 2, S_TRACK_PLAY{}, &id));
    const auto call = vxsl::lastSoundCall("vxslTrackPlayerPlay");
    EXPECT_EQ(call->args[0], 2.0); // mask cut to its low four bits
    EXPECT_EQ(call->args[1], 128.0);
    // The low byte of the id is the voice index, the same 1 that getVoiceStatus takes below.
    EXPECT_EQ(id & 0xFF, 1u);
    S_STREAM_STATUS status;
    ASSERT_TRUE(ambrix::getVoiceStatus(m_player, 1, &status));
    EXPECT_EQ(status.status & 1u, 1u);
    EXPECT_FALSE(ambrix::getVoiceStatus(m_player, 4, &status));

    const size_t plays = vxsl::countSoundCalls("vxslTrackPlayerPlay");
    EXPECT_FALSE(ambrix::startVoice(m_player, 0, m_source, 3, S_TRACK_PLAY{}));
    // An unchanged count shows that the bad slot is refused before the library is called.
    EXPECT_EQ(vxsl::countSoundCalls("vxslTrackPlayerPlay"), plays);
    S_TRACK_PLAY loud;
    loud.volumeB = 2.0f;
    EXPECT_FALSE(ambrix::startVoice(m_player, 0, m_source, 0, loud)); // the library refuses it
}

TEST_F(SoundStreamSupportTest, MasksAreCutExceptForPause) {
    // Each mask has a bit above the low four that must be dropped: 0xF1 becomes 1, 0x32 becomes 2,
    // 0x104 becomes 4 and 0x18 becomes 8.
    EXPECT_TRUE(ambrix::setVoicePan(m_player, 0xF1, -0.5f));
    EXPECT_EQ(forwardedMask("vxslTrackPlayerSetPan"), 1.0);
    EXPECT_TRUE(ambrix::setVoicePitch(m_player, 0x32, 0.5f, 100));
    EXPECT_EQ(forwardedMask("vxslTrackPlayerSetPitch"), 2.0);
    EXPECT_TRUE(ambrix::setVoiceVolume(m_player, 0x104, 0.5f, 100));
    EXPECT_EQ(forwardedMask("vxslTrackPlayerFadeVolume"), 4.0);
    EXPECT_TRUE(ambrix::stopVoices(m_player, 0x18, 0, 0));
    EXPECT_EQ(forwardedMask("vxslTrackPlayerStop"), 8.0);
    const float record[12] = {1, 2, 3, 0, 0, 0, 0, 0};
    EXPECT_TRUE(ambrix::setVoice3D(m_player, 0x21, record, 1));
    EXPECT_EQ(forwardedMask("vxslTrackPlayerSet3d"), 1.0);
    // Pause forwards the mask whole, so 0x12 arrives as 18 and not as 2.
    EXPECT_TRUE(ambrix::pauseVoices(m_player, 0x12, 1, 0));
    EXPECT_EQ(forwardedMask("vxslTrackPlayerPause"), 18.0);
    EXPECT_FALSE(ambrix::setVoiceVolume(m_player, 0, 0.5f, 30001));
    // A null player gives false and is not dereferenced.
    EXPECT_FALSE(ambrix::setVoicePan(nullptr, 0, 0.0f));
}

TEST(StreamRecordTest, ResetsClearEveryField) {
    ambrix::StreamFileRecord record;
    // Filled with a nonzero pattern so that a field the reset misses would show.
    std::memset(&record, 0xAB, sizeof record);
    ambrix::resetStreamFileRecord(&record);
    EXPECT_EQ(record.handle, 0u);
    EXPECT_EQ(record.reserved, 0u);
    EXPECT_TRUE(std::all_of(record.name, record.name + sizeof record.name, [](char c) { return c == 0; }));
    ambrix::ChunkReadRequest request{7, &record, 10, 20, 1, 1};
    // Pending beforehand, so the false at the end is the work of the reset.
    EXPECT_TRUE(ambrix::isChunkRequestPending(request));
    ambrix::resetChunkRequest(&request);
    EXPECT_EQ(request.streamFileIndex, 0);
    EXPECT_EQ(request.destination, nullptr);
    EXPECT_EQ(request.size, 0u);
    EXPECT_FALSE(ambrix::isChunkRequestPending(request));
}

} // namespace
