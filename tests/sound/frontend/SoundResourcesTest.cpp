// The engine front end's resources over fixtures from the writers: wave bank files, the
// sound-effect manager resource replacing a playing bank, stream sets from every source, the
// engine stream file's device reads, the players' release, and the flat families' size queries.
#include <cstring>
#include <vector>

#include "sound/SoundProbe.h"
#include "../SoundTestSupport.h"
#include "../StreamTestSupport.h"
#include "WaveBankWriter.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/frontend/SoundBank.h"
#include "vxgl/frontend/SoundDevice.h"
#include "vxgl/frontend/SoundStreamPlayer.h"
#include "vxgl/frontend/SoundStreamset.h"
#include "vxsl/soundeffects/CVxslSeManager.h"
#include "vxsl/streams/CVxslStreamChannel.h"
#include "vxsl/calls/SoundCalls.h"
#include "sound/SoundCallRecorder.h"

namespace {

using streamtest::waitUntil;

// Exercises the engine's sound resources from file bytes to release: banks, stream sets, stream
// files, players and the creation calls that work in caller memory. Fixtures are built as byte
// vectors and loaded through a short-lived input stream, and the objects made from them are then
// driven by device steps and rendered audio passes. Ownership is followed through reference counts
// and the live blocks of the counting heap, where the device alone counts as one. Recorded calls
// show the order in which the players and the device reach the lower library. Each test must give
// back all it creates, because teardown expects an empty heap.
std::vector<uint8_t> fileWithTotal(const char* magic, uint32_t total, size_t payloadBytes) {
    std::vector<uint8_t> bytes(12 + payloadBytes, 0x33);
    std::memcpy(bytes.data(), magic, 4);
    std::memcpy(bytes.data() + 4, "0000", 4);
    std::memcpy(bytes.data() + 8, &total, 4);
    return bytes;
}

class SoundResourcesTest : public soundtest::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        m_device = createDevice();
        ASSERT_NE(m_device, nullptr);
    }
    void TearDown() override {
        // This gives back the fixture's own reference, so a test must balance any further one it
        // takes.
        m_device->release();
        EXPECT_EQ(m_heap.liveBlocks(), 0u);
        SoundTest::TearDown();
    }
    template <class Load> auto loadFrom(const std::vector<uint8_t>& bytes, Load load) {
        // The stream exists only for this call, and callers often pass a temporary vector. What
        // the loader returns must therefore not refer to the stream, and the banks have to hold
        // their own copy of the bytes.
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        return load(&stream);
    }
    vxgl::CSoundBankHeaderData* header(const std::vector<uint8_t>& bytes) {
        return loadFrom(bytes, [&](vxgl::IInputStream* s) { return m_device->loadBankHeader(s, nullptr); });
    }
    vxgl::CSoundBankData* data(const std::vector<uint8_t>& bytes) {
        return loadFrom(bytes, [&](vxgl::IInputStream* s) { return m_device->loadBankData(s, nullptr); });
    }

    vxgl::CSoundDevice* m_device = nullptr;
};

TEST_F(SoundResourcesTest, BankFilesAreCheckedAndTheirPayloadsAligned) {
    // A well-formed file here has 12 bytes of head and a total that includes them. The first total
    // exceeds the 32 bytes present and the second is below 12. The third has the right total of 12
    // + 20 but carries the magic that the data loader accepts.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } refused[] = {
        {"size field beyond the file", fileWithTotal("_HBW", 5000, 20)},
        {"size field below the fixed head", fileWithTotal("_HBW", 4, 20)},
        {"wrong magic", fileWithTotal("_DBW", 32, 20)},
        {"short head", std::vector<uint8_t>(8, 0)},
    };
    for (const Case& c : refused)
        EXPECT_EQ(header(c.bytes), nullptr) << c.what;
    EXPECT_EQ(m_heap.liveBlocks(), 1u) << "nothing kept but the device";

    // The total is 25 bytes, of which 12 are head, so 13 remain as payload. The odd size shows
    // that the payload size is not rounded up.
    vxgl::CSoundBankData* bank = data(fileWithTotal("_DBW", 12 + 13, 13));
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->getRefCount(), 1);
    EXPECT_EQ(bank->getPayloadSize(), 13u);
    const auto at = reinterpret_cast<uintptr_t>(bank->getPayload());
    const auto start = reinterpret_cast<uintptr_t>(bank);
    EXPECT_EQ(at % 16, 0u);
    // Object and payload share one block, with the payload at the first 16-byte boundary at or
    // after the object's end. With an object of 40 bytes at 0x100, for example, the end is 0x128
    // and the payload starts at 0x130.
    EXPECT_EQ(at, (start + sizeof(vxgl::CSoundBankData) + 15) & ~uintptr_t(15)) << "the first boundary behind";
    EXPECT_EQ(m_heap.lastCategory(), 15);
    bank->release();
}

TEST_F(SoundResourcesTest, ReplacingAPlayingBankStopsItsSoundsBeforeItsMemoryGoes) {
    soundbank::BankSpec spec;
    soundbank::SoundSpec sound;
    soundbank::WaveSpec wave;
    // The wave is long enough to be still sounding after the three passes below. If it had ended,
    // replacing the bank would stop nothing.
    wave.samples.assign(48000, 4000);
    sound.waves.push_back(wave);
    spec.sounds.push_back(sound);
    soundbank::BuiltBank built;
    std::string error;
    ASSERT_TRUE(soundbank::buildWaveBank(spec, &built, &error)) << error;

    vxsl::impl::se::S_SE_MANAGER_DESC desc;
    // With one group and one slot, the second bank can only go where the first one is.
    desc.groupCount = 1;
    desc.slotsPerGroup = 1;
    desc.voiceCount = 4;
    desc.handles2D = 4;
    vxgl::CSoundEffectManager* manager = m_device->createSoundEffectManager(desc, nullptr);
    ASSERT_NE(manager, nullptr);
    vxgl::CSoundBankHeaderData* firstHeader = header(soundbank::wrapHeaderFile(built.header));
    vxgl::CSoundBankData* firstData = data(soundbank::wrapDataFile(built.data));
    ASSERT_NE(firstHeader, nullptr);
    ASSERT_NE(firstData, nullptr);
    ASSERT_TRUE(manager->loadBank(0, 0, firstHeader, firstData));
    // The manager took its own references in loadBank, so the bank survives these releases and
    // goes when the manager lets it go.
    firstHeader->release(); // the manager now holds the only references
    firstData->release();

    S_SE_PLAY_REQUEST request{};
    request.volume = 1.0f;
    request.note = 60;
    uint32_t id = 0;
    ASSERT_EQ(vxslSeManagerPlay(manager->getManager(), 0, &request, &id), 0);
    for (int i = 0; i < 3; ++i) {
        m_device->step();
        platform::renderAudioPasses(1);
    }
    uint32_t state = 0;
    ASSERT_EQ(vxslSeManagerGetHandleState(manager->getManager(), id, &state), 0);
    // Asserted rather than expected, since the rest of the test means nothing unless the sound is
    // playing.
    ASSERT_EQ(state, 1u) << "playing";
    // At this point the first header and data are held by the manager alone, so replacing them
    // should leave the count unchanged.
    const size_t blocksWhilePlaying = m_heap.liveBlocks();

    vxgl::CSoundBankHeaderData* secondHeader = header(soundbank::wrapHeaderFile(built.header));
    vxgl::CSoundBankData* secondData = data(soundbank::wrapDataFile(built.data));
    ASSERT_TRUE(manager->loadBank(0, 0, secondHeader, secondData));
    m_device->step();
    // Set to a value that is no expected state, so a call that succeeds without writing it cannot
    // pass for a stopped sound.
    state = 99;
    const int32_t after = vxslSeManagerGetHandleState(manager->getManager(), id, &state);
    // Either answer will do: the handle may already be unknown, or it may still be known with
    // state 0.
    EXPECT_TRUE(after == VXSL_E_HANDLE || (after == 0 && state == 0)) << "the old sound was stopped: " << after;
    // Two new blocks replaced two old ones. The test still holds references to the new pair, but
    // references add no blocks.
    EXPECT_EQ(m_heap.liveBlocks(), blocksWhilePlaying) << "the old payloads went, the new ones came";
    secondHeader->release();
    secondData->release();
    EXPECT_FALSE(manager->loadBank(0, 0, nullptr, nullptr));
    // The manager still holds the second bank here, and its release has to free that too for
    // teardown to find the heap empty.
    manager->release();
}

TEST_F(SoundResourcesTest, StreamSetsKeepTheHeadWithASourceAndTheWholeFileWithout) {
    // One stream in a set of 28 + 4800 bytes: the head, then a short WAV.
    soundstream::WavSpec spec;
    spec.channels = 1;
    spec.data = soundstream::pcmBytes(soundstream::makeTone(2400, 1, 48000));
    const std::vector<uint8_t> wav = soundstream::buildWav(spec);
    std::vector<uint8_t> set(28);
    // The words are the total size, the head size, a zero, the stream count and the single offset.
    // With the 8 bytes of text they make 8 + 5 * 4 = 28, so the stream starts right behind the
    // head.
    const uint32_t words[5] = {uint32_t(28 + wav.size()), 28, 0, 1, 28};
    std::memcpy(set.data(), "_L1G0000", 8);
    std::memcpy(set.data() + 8, words, sizeof words);
    set.insert(set.end(), wav.begin(), wav.end());
    m_system.writeRootFile("sse.g1l", set);

    vxgl::CSoundStreamset* byPath =
        loadFrom(set, [&](vxgl::IInputStream* s) { return m_device->createStreamSetFromPath(s, "ROOT:sse.g1l", 0, nullptr); });
    ASSERT_NE(byPath, nullptr);
    // Only the head stays in memory, as the stream data can be read again from the path.
    EXPECT_EQ(byPath->getKeptSize(), 28u);
    vxgl::CSoundStreamset* inMemory =
        loadFrom(set, [&](vxgl::IInputStream* s) { return m_device->createStreamSetInMemory(s, nullptr); });
    ASSERT_NE(inMemory, nullptr);
    // Without a path there is nothing to read from later, so the whole file is kept.
    EXPECT_EQ(inMemory->getKeptSize(), set.size());
    EXPECT_TRUE(inMemory->getFile()->isMemory());
    for (vxgl::CSoundStreamset* each : {byPath, inMemory}) {
        S_STREAM_INFO info;
        int32_t result = -1;
        // Both sets give the same answer through the same call, one reading from the file device
        // and the other from memory.
        EXPECT_EQ(vxslStreamGetInfo(each->getFile(), each->getStreamOffset(0), &info, &result), 0);
        EXPECT_EQ(info.totalFrames, 2400u);
    }

    // A set released while its stream plays lives until the player lets its file go.
    vxgl::CSoundStreamPlayer* player = m_device->createStreamPlayer(nullptr);
    ASSERT_NE(player, nullptr);
    S_STREAM_PLAY_SHORT play;
    ASSERT_EQ(vxslStreamChannelPlaySimple(player->getChannel(), byPath->getFile(), byPath->getStreamOffset(0), &play), 0);
    m_device->step();
    // From here on only the player keeps the set alive, so the test must not touch byPath again.
    EXPECT_EQ(byPath->release(), 1u) << "the playing file still holds the set";
    // The wait has to drive playback itself: each round steps the device and renders one pass.
    // Without both, the stream would not play to its end and the playing bit would stay set.
    ASSERT_TRUE(waitUntil([&] {
        m_device->step();
        platform::renderAudioPasses(1);
        return (vxslStreamChannelGetState(player->getChannel()) & VXSL_STREAM_PLAYING) == 0;
    }));
    player->release();
    // The set read by path needs no release here, since the player's side held its last reference.
    inMemory->release();
}

TEST_F(SoundResourcesTest, EngineStreamFileRefusesWhatItCannotDoAndMapsDeviceErrors) {
    vxgl::CSoundStreamFile file;
    int32_t error = -1;
    EXPECT_EQ(file.openFileW(nullptr, &error), CVxslStrFile::kNotSupported);
    EXPECT_EQ(file.reservedOperation(), CVxslStrFile::kNotSupported);
    // A failed open reports twice: the return value gives the stream file's own code and the
    // second argument receives the system error.
    EXPECT_EQ(file.openFileA("ROOT:missing.g1l", &error), CVxslStrFile::kOpenFailed);
    EXPECT_EQ(error, 2) << "file not found";
    EXPECT_FALSE(file.isOpen());
    m_system.writeRootFile("present.bin", std::vector<uint8_t>(100, 1));
    ASSERT_EQ(file.openFileA("ROOT:present.bin", &error), 0);
    EXPECT_EQ(file.getSize(), 100u);
    EXPECT_EQ(file.getMediaKind(), CVxslStrFile::kMediaFixedDisk);
    uint8_t byte = 0;
    // The offset of 200 lies beyond the 100-byte file, yet an empty read succeeds.
    EXPECT_EQ(file.read(&byte, 0, 200), 0) << "reading 0 bytes never reaches the device";
    EXPECT_EQ(file.setReadPriority(5), CVxslStrFile::kBadArgument);
    EXPECT_EQ(file.setReadPriority(2), 0);
    EXPECT_EQ(file.close(), 0);
    // Priority 2 was accepted while the file was open, so the error comes from the closed handle
    // and not from the value.
    EXPECT_EQ(file.setReadPriority(2), -6) << "no handle";
    struct Mapping {
        int32_t device, system;
    } mappings[] = {{0, 0}, {-34, 183}, {-26, 2}, {-24, 18}, {-5, 4}, {-1, 160}, {-17, 1359}};
    // The device's negative codes are translated to system error numbers and 0 stays 0. For
    // instance, -26 becomes 2, the number that opening the missing file produced above.
    for (const Mapping& m : mappings)
        EXPECT_EQ(vxgl::CSoundStreamFile::systemErrorOf(m.device), m.system) << m.device;
}

TEST_F(SoundResourcesTest, PlayersStopBeforeTheyAreDestroyedAndDeviceZeroIsShared) {
    vxgl::CSoundStreamPlayer* stream = m_device->createStreamPlayer(nullptr);
    vxgl::CSoundInMemoryStreamPlayer* tracks = m_device->createInMemoryStreamPlayer(4, nullptr);
    ASSERT_NE(stream, nullptr);
    ASSERT_NE(tracks, nullptr);
    // Drops the calls made while creating the players, so the list below starts with the releases.
    vxsl::clearSoundCalls();
    stream->release();
    tracks->release();
    std::vector<std::string> order;
    for (const vxsl::SoundCall& call : vxsl::getSoundCalls())
        order.push_back(call.function);
    // The whole list is compared, so an extra call fails the test as well as a wrong order. Each
    // player has to stop before it is destroyed.
    EXPECT_EQ(order, (std::vector<std::string>{"vxslStreamChannelStop", "vxslStreamChannelDestroy",
                                                "vxslTrackPlayerStop", "vxslTrackPlayerDestroy"}));
    // Entry 2 is the track player's stop. Its mask of 15 is binary 1111, one bit for each of the
    // four tracks.
    EXPECT_EQ(vxsl::getSoundCalls()[2].args[0], 15.0) << "every track";

    vxgl::CSoundDevice* again = createDevice();
    // Slot 0 is occupied, so the same device comes back with a second reference, which has to be
    // returned before teardown.
    EXPECT_EQ(again, m_device);
    EXPECT_EQ(m_device->getRefCount(), 2);
    again->release();
    vxgl::S_SOUND_DEVICE_DESC desc;
    EXPECT_EQ(vxgl::createSoundDevice(3, desc, &m_heap), nullptr);

    vxsl::clearSoundCalls();
    vxgl::presentFrame(m_device, nullptr);
    // Presenting a frame steps the device, with the same single argument of 0 that a direct step
    // passes.
    const auto step = vxsl::lastSoundCall("vxslDeviceUpdate", m_device->getCore());
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(step->args, std::vector<double>{0.0});
}

TEST_F(SoundResourcesTest, EveryFamilyCreatesInCallerMemoryAndRefusesTooLittle) {
    // The device: 21,680 bytes and a fixed share for each effect its flags and buses ask for.
    struct SizeCase {
        uint32_t flags;
        uint8_t buses;
        size_t bytes;
    } sizes[] = {
        {0, 0, 21680},
        {VXSL_DEVICE_EQUALIZER, 0, 21680 + 1328},
        {VXSL_DEVICE_LIMITER, 0, 21680 + 208},
        {VXSL_DEVICE_LIMITER | VXSL_DEVICE_METERS, 0, 21680 + 208 + 1328 + 1328},
        {0x2380000, 0, 21680 + 1328 + 208 + 1328 + 1328}, // what the game asks for
        {VXSL_DEVICE_METERS, 2, 21680 + 1328 + 2 * 208 + 160 + 2 * 1328},
        {0, 7, 21680 + 4 * 208 + 160}, // at most four buses count
    };
    // Each bus adds a limiter of 208 bytes, and a meter of 1328 if meters are on, while 160 is
    // added once when there are buses. Meters with two buses give 21680 + 1328 + 416 + 160 + 2656
    // = 26240. Seven buses count as four and give 21680 + 832 + 160 = 22672.
    for (const SizeCase& c : sizes) {
        S_DEVICE_CORE_DESC desc;
        desc.flags = c.flags;
        desc.busCount = c.buses;
        EXPECT_EQ(vxslDeviceGetMemorySize(&desc), c.bytes) << std::hex << c.flags << " buses " << int(c.buses);
    }
    S_DEVICE_CORE_DESC plain;
    // Starts as a pointer that is not null and is not dereferenced, so finding null afterwards
    // shows that the failed create cleared it.
    CVxslDeviceCore* deviceOut = reinterpret_cast<CVxslDeviceCore*>(this);
    std::vector<uint64_t> memory(1 << 16);
    EXPECT_EQ(vxslDeviceCreate(&deviceOut, nullptr, memory.data(), memory.size() * 8), VXSL_E_ARGUMENT);
    EXPECT_EQ(deviceOut, nullptr);
    EXPECT_EQ(vxslDeviceCreate(nullptr, &plain, memory.data(), memory.size() * 8), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslDeviceRelease(nullptr), nullptr);

    vxsl::impl::se::S_SE_MANAGER_DESC se;
    se.groupCount = 1;
    se.slotsPerGroup = 2;
    se.voiceCount = 2;
    se.handles2D = 2;
    CVxslSeManager* seOut = reinterpret_cast<CVxslSeManager*>(this);
    EXPECT_EQ(vxslSeManagerCreate(&seOut, m_device->getCore(), &se, memory.data(), 64), VXSL_E_ARGUMENT);
    EXPECT_EQ(seOut, nullptr);
    // The object (in whole 16-byte units) and then its work area, nothing more.
    const size_t seSize = vxslSeManagerGetMemorySize(&se);
    // The object's size is rounded up to whole 16-byte units so that the work area behind it
    // starts aligned. A size of 100, for example, becomes 115 / 16 * 16 = 112.
    EXPECT_EQ(seSize - CVxslSeManager::getMemorySize(se), (sizeof(CVxslSeManager) + 15) / 16 * 16);
    // The extra 8 bytes cover the attempt below that starts one 64-bit word into the buffer, so
    // that it is refused for its alignment and not for lack of room.
    ASSERT_LE(seSize + 8, memory.size() * 8);
    // The next checks depend on this: only from a 16-byte boundary is one word further certain to
    // be misaligned.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(memory.data()) % 16, 0u);
    // One byte less than the reported size is refused, while exactly that size is accepted below.
    EXPECT_EQ(vxslSeManagerCreate(&seOut, m_device->getCore(), &se, memory.data(), seSize - 1), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslSeManagerCreate(&seOut, m_device->getCore(), &se, memory.data() + 1, seSize), VXSL_E_ARGUMENT)
        << "memory off a 16-byte boundary cannot hold the work area behind the object";
    EXPECT_EQ(seOut, nullptr);
    ASSERT_EQ(vxslSeManagerCreate(&seOut, m_device->getCore(), &se, memory.data(), seSize), 0);
    EXPECT_EQ(vxslSeManagerGetSlot(seOut), 0);
    EXPECT_EQ(vxslSeManagerStop(seOut, 0x12345, 0, 0), VXSL_E_HANDLE);
    // Release hands back the address because the memory belongs to the caller, who may reuse or
    // free it afterwards. It has to happen before the vector and the device go away.
    EXPECT_EQ(vxslSeManagerRelease(seOut), seOut);
    EXPECT_EQ(vxslSeManagerRelease(nullptr), nullptr);
    EXPECT_EQ(vxslStreamChannelRelease(nullptr), nullptr);
}

TEST_F(SoundResourcesTest, FadeAndCutoffLimitsChangeNothingWhenExceeded) {
    vxgl::CSoundStreamPlayer* stream = m_device->createStreamPlayer(nullptr);
    ASSERT_NE(stream, nullptr);
    CVxslStreamChannel* channel = stream->getChannel();
    EXPECT_EQ(vxslStreamChannelSetPitch(channel, 0.5f, 30001), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslStreamChannelSetHighPass(channel, 24001), VXSL_E_ARGUMENT);
    EXPECT_EQ(vxslStreamChannelResume(channel, 30001), VXSL_E_ARGUMENT);
    // A refused call must leave nothing staged, so the flags are still 0 after all three.
    EXPECT_EQ(SoundProbe::stagedCommand(*channel).commandFlags, 0u);
    // The limits themselves are allowed: 30000 passes where 30001 was refused, and so does a
    // cutoff of 24000.
    EXPECT_EQ(vxslStreamChannelSetPitch(channel, 0.5f, 30000), 0);
    EXPECT_EQ(vxslStreamChannelSetHighPass(channel, 24000), 0);
    // An accepted cutoff is still clamped: 24000 is staged as 20000 in the second filter.
    EXPECT_EQ(SoundProbe::stagedCommand(*channel).filters[1].frequency, 20000.0f);
    stream->release();
}

} // namespace
