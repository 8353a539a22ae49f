// The engine sound device: slot table, reference counts, creation failures, stream sets and the
// device core's checks of listener, limiter and equaliser settings.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "../SoundTestSupport.h"
#include "vxgl/memory/AllocCategory.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/frontend/SoundStreamPlayer.h"
#include "vxgl/frontend/SoundStreamset.h"
#include "vxsl/calls/SoundCalls.h"
#include "sound/SoundCallRecorder.h"

namespace {

using soundtest::SoundTest;

// Tests the engine sound device and the core behind it through a fixture that creates the device
// in slot 0 and releases it after each test. Settings go straight to the core with the vxslDevice
// calls and are read back to see what was kept. Stream sets are loaded from heads that setHead()
// assembles, either over a file or over a memory block. The counting heap ties the tests together:
// one live block is the device alone, more means a resource is still held, and none may remain
// after teardown.
vxgl::S_SOUND_DEVICE_DESC gameDesc() {
    vxgl::S_SOUND_DEVICE_DESC desc;
    desc.coreFlags =
        VXSL_DEVICE_LIMITER | VXSL_DEVICE_EQUALIZER | VXSL_DEVICE_METERS | VXSL_DEVICE_EIGHT_STREAM_SLOTS;
    desc.channelCount = 8;
    return desc;
}

// A stream set head: magic, version, total size, head size, a word, count, offsets.
std::vector<uint8_t> setHead(uint32_t totalSize, uint32_t headSize, uint32_t count,
                             std::vector<uint32_t> offsets, const char* magic = "_L1G") {
    // The fixed part is 8 bytes of text and four words, 24 bytes in all, followed by 4 bytes for
    // each offset. A head with one offset is thus 28 bytes long and one with two is 32, the sizes
    // the tests pass as headSize.
    std::vector<uint8_t> bytes(8);
    std::memcpy(bytes.data(), magic, 4);
    std::memcpy(bytes.data() + 4, "0000", 4);
    // The words are appended in the byte order of the machine. Nothing here checks them against
    // the real length, so a test can make a head that contradicts itself.
    for (uint32_t word : std::vector<uint32_t>{totalSize, headSize, 0, count}) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
        bytes.insert(bytes.end(), p, p + 4);
    }
    for (uint32_t word : offsets) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&word);
        bytes.insert(bytes.end(), p, p + 4);
    }
    return bytes;
}

class SoundDeviceTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        m_device = vxgl::createSoundDevice(0, gameDesc(), &m_heap);
        ASSERT_NE(m_device, nullptr);
    }
    void TearDown() override {
        // A test that releases the device itself sets the pointer to null, and this check then
        // prevents a second release.
        if (m_device != nullptr)
            m_device->release();
        // Counted after the device is gone, so a block left by any resource a test created shows
        // up here.
        EXPECT_EQ(m_heap.liveBlocks(), 0u);
        SoundTest::TearDown();
    }
    CVxslDeviceCore* core() { return m_device->getCore(); }

    // The set over its head, its streams read from the file "ROOT:bgm.g1l" (written here).
    vxgl::CSoundStreamset* loadSet(const std::vector<uint8_t>& head, uint64_t sizeHint = 0) {
        std::vector<uint8_t> file = head;
        // Padding with 0x5A up to 4096 bytes gives reads behind the head a recognisable value. The
        // max keeps a longer head from being cut.
        file.resize(std::max<size_t>(file.size(), 4096), 0x5A);
        m_system.writeRootFile("bgm.g1l", file);
        vxgl::CByteArrayInputStream stream;
        // The stream holds only the head while the file holds the padded copy, so a loader that
        // wants more head bytes than were built runs out. The stream ends with this call, so the
        // set must take what it needs from it before returning.
        stream.setBuffer(head.data(), 0, head.size());
        return m_device->createStreamSetFromPath(&stream, "ROOT:bgm.g1l", sizeHint, nullptr);
    }

    vxgl::CSoundDevice* m_device = nullptr;
};

TEST_F(SoundDeviceTest, SlotHoldsOneDeviceThatLivesUntilItsLastRelease) {
    EXPECT_EQ(m_device->getRefCount(), 1);
    EXPECT_EQ(m_heap.lastCategory(), vxgl::ALLOC_CATEGORY_SOUND_DEVICE);
    // Creating in an occupied slot returns the device already there and adds a reference, so each
    // successful create needs its own release.
    vxgl::CSoundDevice* again = vxgl::createSoundDevice(0, gameDesc(), &m_heap);
    EXPECT_EQ(again, m_device);
    EXPECT_EQ(m_device->getRefCount(), 2);
    EXPECT_EQ(vxgl::getSoundDevice(0), m_device);
    again->release();
    m_device->release();
    // Both references are given back, so teardown must not release again.
    m_device = nullptr;
    EXPECT_EQ(vxgl::getSoundDevice(0), nullptr);
    // Two releases of the device lead to one release of the core, made by the last of them.
    EXPECT_EQ(vxsl::countSoundCalls("vxslDeviceRelease"), 1u);
}

using SoundDeviceCreationTest = SoundTest;

TEST_F(SoundDeviceCreationTest, FailsCleanly) {
    // Each attempt differs from a working creation in one point: the heap, the slot, the channel
    // count, or an output that fails to open.
    soundtest::CountingHeap unsafeHeap(false);
    EXPECT_EQ(vxgl::createSoundDevice(0, gameDesc(), &unsafeHeap), nullptr);
    EXPECT_EQ(vxgl::createSoundDevice(3, gameDesc(), &m_heap), nullptr);
    vxgl::S_SOUND_DEVICE_DESC fourChannels = gameDesc();
    fourChannels.channelCount = 4;
    EXPECT_EQ(vxgl::createSoundDevice(0, fourChannels, &m_heap), nullptr);
    platform::setAudioOutputFailure(true);
    EXPECT_EQ(vxgl::createSoundDevice(0, gameDesc(), &m_heap), nullptr);
    // An attempt that fails after allocating has to return its memory as well.
    EXPECT_EQ(m_heap.liveBlocks(), 0u);
    EXPECT_EQ(vxgl::getSoundDevice(0), nullptr);
}

TEST_F(SoundDeviceTest, ListenerTakesTheSelectedPartsOnlyWhenAllAreValid) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        uint32_t mask;
        void (*spoil)(S_LISTENER&);
    };
    // Each mask includes the Doppler part, so a valid Doppler factor travels with a spoiled value.
    // In the last case the factor itself is the spoiled value.
    const Case cases[] = {
        {"non-finite position", VXSL_LISTENER_POSITION | VXSL_LISTENER_DOPPLER,
         [](S_LISTENER& l) { l.position[1] = std::numeric_limits<float>::infinity(); }},
        {"distance scale 0", VXSL_LISTENER_DISTANCE_SCALE | VXSL_LISTENER_DOPPLER,
         [](S_LISTENER& l) { l.distanceScale = 0.0f; }},
        {"roll-off above 10", VXSL_LISTENER_ROLLOFF | VXSL_LISTENER_DOPPLER,
         [](S_LISTENER& l) { l.rolloffFactor = 10.5f; }},
        {"negative Doppler", VXSL_LISTENER_DOPPLER, [](S_LISTENER& l) { l.dopplerFactor = -1.0f; }},
    };
    for (const Case& c : cases) {
        S_LISTENER wanted;
        wanted.dopplerFactor = 5.0f;
        c.spoil(wanted);
        EXPECT_EQ(vxslDeviceSetListener(core(), &wanted, c.mask), VXSL_E_ARGUMENT) << c.what;
        S_LISTENER stored;
        ASSERT_EQ(vxslDeviceGetListener(core(), &stored), 0);
        // The stored factor is still 1 rather than the wanted 5, which shows that a refused call
        // takes none of the selected parts.
        EXPECT_EQ(stored.dopplerFactor, 1.0f) << c.what;
    }
    // A part outside the mask is not checked and not taken.
    S_LISTENER partial;
    // The NaN lies outside the roll-off mask, so it neither fails the call nor reaches the stored
    // position.
    partial.position[0] = nan;
    partial.rolloffFactor = 2.0f;
    EXPECT_EQ(vxslDeviceSetListener(core(), &partial, VXSL_LISTENER_ROLLOFF), 0);
    S_LISTENER stored;
    vxslDeviceGetListener(core(), &stored);
    EXPECT_EQ(stored.rolloffFactor, 2.0f);
    EXPECT_EQ(stored.position[0], 0.0f);
}

TEST_F(SoundDeviceTest, OneInvalidEqualiserBandRefusesTheWholeSet) {
    S_FILTER_DESC bands[4] = {
        {8, 100.0f, 1.0f, 2.0f}, {0, 0, 0, 0}, {1, 5000.0f, 0.7071f, 0.0f}, {0, 0, 0, 0}};
    ASSERT_EQ(vxslDeviceSetEqBands(core(), bands), 0);
    // Only the second band is wrong, its frequency of 10 being too low. The first is valid, so
    // reading back 100 instead of 800 shows that nothing was stored before the refusal.
    S_FILTER_DESC invalid[4] = {{8, 800.0f, 1.0f, 2.0f}, {1, 10.0f, 1.0f, 1.0f}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(vxslDeviceSetEqBands(core(), invalid), VXSL_E_ARGUMENT);
    S_FILTER_DESC stored[4];
    ASSERT_EQ(vxslDeviceGetEqBands(core(), stored), 0);
    EXPECT_EQ(stored[0].frequency, 100.0f);
    EXPECT_EQ(stored[2].type, 1u);
}

TEST(FilterDescTest, UsesOnlyTheFieldsOfItsType) {
    // Type 0 uses no field, so even negative values pass. An unused band can therefore be all
    // zeros.
    EXPECT_TRUE(isValidFilterDesc({0, -1.0f, -1.0f, -1.0f}));
    EXPECT_TRUE(isValidFilterDesc({9, 20.0f, 0.0f, 0.0f}));     // frequency only
    EXPECT_FALSE(isValidFilterDesc({1, 20.0f, 0.4f, 0.0f}));    // Q below 0.5
    EXPECT_FALSE(isValidFilterDesc({6, 1000.0f, 1.0f, 11.0f})); // gain above 10
    // The same frequency, Q and gain suit other types, so the refusal is for the type number.
    EXPECT_FALSE(isValidFilterDesc({16, 1000.0f, 1.0f, 1.0f}));
}

TEST_F(SoundDeviceTest, LimiterRefusesAValueOutOfRange) {
    const S_LIMITER_PARAMS good = {{1.0f, -30.0f, 0.3f, 6.0f, 2.0f}};
    ASSERT_EQ(vxslDeviceSetLimiter(core(), &good), 0);
    const S_LIMITER_PARAMS bad = {{1.0f, -120.0f, 0.3f, 6.0f, 2.0f}};
    EXPECT_EQ(vxslDeviceSetLimiter(core(), &bad), VXSL_E_ARGUMENT);
    S_LIMITER_PARAMS stored;
    float gain = 0.0f;
    ASSERT_EQ(vxslDeviceGetLimiter(core(), &stored, &gain, nullptr), 0);
    // The second value is the only one that differs between the two sets, and the accepted -30
    // survives the refused -120.
    EXPECT_EQ(stored.values[1], -30.0f);
    EXPECT_EQ(gain, 1.0f);
}

TEST_F(SoundDeviceTest, StreamSetKeepsItsHeadAndLivesWhileItsFileIsRead) {
    // The head is 24 + 2 * 4 = 32 bytes and the total of 4096 matches the padded file.
    vxgl::CSoundStreamset* set = loadSet(setHead(4096, 32, 2, {32, 2048}));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getStreamCount(), 2u);
    EXPECT_EQ(set->getStreamOffset(1), 2048u);
    // An index past the last stream gives 0, which is also a possible real offset, so callers must
    // check the index against the count.
    EXPECT_EQ(set->getStreamOffset(2), 0u);
    EXPECT_EQ(set->getKeptSize(), 32u) << "only the head is kept";
    EXPECT_FALSE(set->getFile()->isMemory());
    EXPECT_EQ(set->getFile()->getSize(), 4096u);
    uint8_t bytes[4] = {};
    ASSERT_EQ(set->getFile()->read(bytes, 4, 2048), 0) << "read through the file device";
    EXPECT_EQ(bytes[0], 0x5A);
    // Eight bytes from 4092 would end at 4100, past the 4096 of the file, and the read is refused
    // although four bytes are there.
    EXPECT_EQ(set->getFile()->read(bytes, 8, 4092), CVxslStrFile::kReadFailed) << "beyond the end";

    set->getFile()->addRef(); // a player reading the file
    // The file and the set share one count. The set's own release leaves the reference taken
    // through the file, so the set stays alive and its file may still be used below.
    EXPECT_EQ(set->release(), 1u);
    EXPECT_EQ(m_heap.liveBlocks(), 2u); // the device and the set
    set->getFile()->release();
    EXPECT_EQ(m_heap.liveBlocks(), 1u);
}

TEST_F(SoundDeviceTest, StreamSetHeadIsCheckedBeforeUse) {
    struct Case {
        const char* what;
        std::vector<uint8_t> head;
    };
    // The second head would need 24 + 1000 * 4 = 4024 bytes for its table but claims 28. The third
    // claims a total of 20, less than its own head, and the last ends before the 24 fixed bytes
    // are complete.
    const Case cases[] = {
        {"wrong magic", setHead(28, 28, 1, {0}, "_HBW")},
        {"head too small for its offset table", setHead(4096, 28, 1000, {0})},
        {"head larger than the file", setHead(20, 28, 1, {0})},
        {"short read", std::vector<uint8_t>(16, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(loadSet(c.head), nullptr) << c.what;
    // A head that claims more bytes than the stream holds.
    std::vector<uint8_t> truncated = setHead(4096, 64, 2, {64, 128});
    // The head claims 64 bytes but only 24 + 2 * 4 = 32 were built, so reading the rest of it
    // fails.
    EXPECT_EQ(loadSet(truncated), nullptr);
    EXPECT_EQ(m_heap.liveBlocks(), 1u);
}

TEST_F(SoundDeviceTest, StreamSetOverMemoryServesTheCallersBlock) {
    const std::vector<uint8_t> head = setHead(28, 28, 1, {0});
    std::vector<uint8_t> block(1000, 7);
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(head.data(), 0, head.size());
    vxgl::CSoundStreamset* set = m_device->createStreamSetOverMemory(&stream, block.data(), block.size(), nullptr);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->getFile()->isMemory());
    // The same address shows that the block is not copied, so the caller must keep it alive as
    // long as the set. Its size comes from the call, 1000, and not from the 28 in the head.
    EXPECT_EQ(set->getFile()->getPointer(0), block.data());
    EXPECT_EQ(set->getFile()->getSize(), 1000u);
    EXPECT_EQ(set->getStreamOffset(0), 0u);
    set->release();
    EXPECT_EQ(m_heap.liveBlocks(), 1u);

    // No block, or a head that fails its checks, makes no set and leaves nothing behind.
    stream.setBuffer(head.data(), 0, head.size());
    // The stream was rewound first, because the earlier load had consumed it. Otherwise the
    // missing block would not be the reason for the refusal.
    EXPECT_EQ(m_device->createStreamSetOverMemory(&stream, nullptr, 10, nullptr), nullptr);
    const std::vector<uint8_t> bad = setHead(28, 28, 1, {0}, "_HBW");
    stream.setBuffer(bad.data(), 0, bad.size());
    EXPECT_EQ(m_device->createStreamSetOverMemory(&stream, block.data(), block.size(), nullptr), nullptr);
    EXPECT_EQ(m_heap.liveBlocks(), 1u);
}

TEST_F(SoundDeviceTest, PlayersRegisterInTheDeviceAndFreeEverythingOnRelease) {
    std::vector<vxgl::CSoundStreamPlayer*> players;
    for (int i = 0; i < 8; ++i) {
        players.push_back(m_device->createStreamPlayer(nullptr));
        ASSERT_NE(players.back(), nullptr);
        // Slots are handed out in order from 0. The eight that fit come from the eight-slot flag
        // in gameDesc().
        EXPECT_EQ(vxslStreamChannelGetSlot(players.back()->getChannel()), i);
    }
    EXPECT_EQ(m_device->createStreamPlayer(nullptr), nullptr); // every stream slot taken
    vxgl::CSoundInMemoryStreamPlayer* tracks = m_device->createInMemoryStreamPlayer(4, nullptr);
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(m_device->createInMemoryStreamPlayer(4, nullptr), nullptr); // one track-player slot
    EXPECT_EQ(m_device->createInMemoryStreamPlayer(0, nullptr), nullptr);
    EXPECT_EQ(m_device->createInMemoryStreamPlayer(5, nullptr), nullptr);
    for (vxgl::CSoundStreamPlayer* player : players)
        player->release();
    tracks->release();
    EXPECT_EQ(m_heap.liveBlocks(), 1u);
}

TEST_F(SoundDeviceTest, StepRunsTheCoreOnceWithEveryPart) {
    EXPECT_EQ(m_device->step(), 0);
    const auto call = vxsl::lastSoundCall("vxslDeviceUpdate", core());
    // Stops the test here if no update was recorded, since reading an empty optional is undefined.
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->args, std::vector<double>{0.0});
}

} // namespace
