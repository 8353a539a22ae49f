// Video stream sets and the video player over the media graph: the set reader's checks, player
// states and refusals on a scripted movie in manual time, the volume levels, the presenter's
// surface count, ring and first fetch, texels of a fetched frame, and a real movie decoded by the
// built-in backend, named by its host path or by its drive path.
#include "Dx11TestSupport.h"
#include "vxgl/VxglProbe.h"
#include "VideoStreamsetWriter.h"

#include "../EngineSystemSupport.h"

#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VMRAllocator.h"
#include "vxgl/dx11/VideoPlayer.h"
#include "vxgl/file/ByteArrayInputStream.h"

#include "platform/display/GpuDisplay.h"
#include "media/ScriptedMovies.h"
#include "platform/media/MediaGraphTest.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

using platform::media::DecodedFrame;
using platform::media::ScriptedMovie;

// The stream is a local, and many callers pass a temporary byte vector, so both are gone by the
// time a test looks at the result. The tests therefore count on the set keeping its own copy of
// the table, data and name. The caller owns the returned set and must release it; refused bytes
// give null.
vxgl::CVideoStreamset* readSetFrom(const std::vector<uint8_t>& bytes, vxgl::IMemoryAllocator* allocator,
                                   const char* fileName = nullptr) {
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    return fileName != nullptr ? vxgl::createVideoStreamsetForFile(&stream, fileName, allocator)
                               : vxgl::readVideoStreamset(&stream, allocator);
}

// Frame f of the scripted movie: every texel holds f in its blue byte.
ScriptedMovie scriptedMovie(uint32_t frames, bool audio = false) {
    // Frame f covers media time f * 1000 up to (f + 1) * 1000 and the duration ends with the last
    // frame, so eight frames make a movie of 8000. The tests work out ring slots, frame times and
    // the stop position from this spacing, so a change here moves their expected numbers too.
    ScriptedMovie movie;
    movie.width = 4;
    movie.height = 2;
    movie.audio = audio;
    movie.duration = int64_t(frames) * 1000;
    for (uint32_t f = 0; f < frames; ++f) {
        DecodedFrame frame;
        frame.start = int64_t(f) * 1000;
        frame.end = frame.start + 1000;
        frame.width = 4;
        frame.height = 2;
        frame.pixels.assign(4 * 2 * 4, 0);
        // The second byte holds the texel's own index, counted row by row, so a copy that mixes up
        // rows or columns shows up. With the frame number in the first byte, a stale frame and a
        // misplaced texel can be told apart. Frame numbers are cut to a byte and repeat after 255.
        for (size_t texel = 0; texel < 8; ++texel) {
            frame.pixels[texel * 4 + 0] = uint8_t(f);
            frame.pixels[texel * 4 + 1] = uint8_t(texel);
            frame.pixels[texel * 4 + 2] = 0x80;
            frame.pixels[texel * 4 + 3] = 0xFF;
        }
        movie.frames.push_back(frame);
    }
    return movie;
}

// Stands in for the sound device with an answer each test sets through the two public fields. It
// starts on the default output, where no name is needed; a test that wants a chosen device clears
// the flag and fills in the name.
class FixedSoundDevice final : public vxgl::IVideoSoundDevice {
public:
    bool usesDefaultOutputDevice() override { return defaultOutput; }
    // The details are zeroed first, so the units copied into DisplayName are followed by zeros
    // that end the string.
    platform::HRESULT getOutputDeviceDetails(platform::XAUDIO2_DEVICE_DETAILS* details) override {
        *details = {};
        for (size_t i = 0; i < name.size(); ++i)
            details->DisplayName[i] = name[i];
        return platform::S_OK;
    }
    bool defaultOutput = true;
    std::u16string name;
};

TEST(VideoStreamset, ReaderKeepsTableAndDataAndRefusesBadSizes) {
    dx11test::CountingAllocator allocator;
    const std::vector<uint8_t> data = {1, 2, 3};
    // An entry of 1 << 40 does not fit in 32 bits, so it comes back whole only if entries are read
    // and kept as 64-bit values.
    vxgl::CVideoStreamset* set = readSetFrom(videoset::writeVideoStreamset({0x1234, int64_t(1) << 40}, data), &allocator);
    ASSERT_NE(set, nullptr);
    EXPECT_TRUE(set->holdsData());
    EXPECT_EQ(set->getCount(), 2u);
    EXPECT_EQ(set->getEntry(1), int64_t(1) << 40);
    EXPECT_EQ(set->getEntry(2), 0) << "outside the table";
    ASSERT_EQ(set->getDataSize(), 3u);
    EXPECT_EQ(std::memcmp(set->getData(), data.data(), 3), 0);
    set->release();

    // No entries and no data is still a valid set: the reader must return an object with both
    // sizes zero, not null.
    set = readSetFrom(videoset::writeVideoStreamset({}, {}), &allocator);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->getCount(), 0u);
    EXPECT_EQ(set->getDataSize(), 0u);
    set->release();

    // Each case pairs broken bytes with a name, which SCOPED_TRACE prints if the reader accepts
    // them.
    struct Refused {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> wrongMagic = videoset::writeVideoStreamset({0}, {});
    wrongMagic[0] = 'X';
    std::vector<uint8_t> shortTable = videoset::writeVideoStreamset({0, 1}, {});
    // With no data behind the table, the last byte of the file belongs to the last entry, so
    // dropping it leaves the table one byte short. In the next case the last byte is data, which
    // leaves the table whole.
    shortTable.resize(shortTable.size() - 1);
    std::vector<uint8_t> shortData = videoset::writeVideoStreamset({0}, {1, 2, 3, 4});
    shortData.pop_back();
    // The sizes are picked to sit just outside what the reader takes. Three 8-byte entries behind
    // a 24-byte head need 48 bytes, so a total of 40 is too small. A total of 0xFFFFFFF0 lies 16
    // below 2^32, where a 32-bit sum with 16 or more wraps round to a small number.
    const Refused refused[] = {
        {"version 0001", videoset::writeVideoStreamset({0}, {}, {24, -1, 0x31303030})},
        {"wrong magic", wrongMagic},
        {"shorter than the head", std::vector<uint8_t>(wrongMagic.begin(), wrongMagic.begin() + 23)},
        {"head size below 24", videoset::writeVideoStreamset({0}, {}, {16, -1})},
        {"total below head and table", videoset::writeVideoStreamset({0, 0, 0}, {}, {24, 40})},
        {"total near 4 GB with a short file", videoset::writeVideoStreamset({0}, {}, {24, 0xFFFFFFF0})},
        {"table cut short", shortTable},
        {"data cut short", shortData},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readSetFrom(c.bytes, &allocator), nullptr);
    }
    // Counts the refused sets as well as the two released ones: a reader that allocates before it
    // finds the fault must give the block back.
    EXPECT_EQ(allocator.liveBlocks(), 0u);
}

// The name goes in as UTF-8 and comes out as UTF-16: the two bytes C3 A9 become the single unit
// 00E9, so the lengths of the two forms differ. A set made this way refers to a movie by name and
// reports that it holds no data.
TEST(VideoStreamset, FileNameFormHoldsTheNameInUtf16) {
    dx11test::CountingAllocator allocator;
    vxgl::CVideoStreamset* set =
        readSetFrom(videoset::writeVideoStreamset({7}, {}), &allocator, "Movie/caf\xC3\xA9.wmv");
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->holdsData());
    EXPECT_EQ(std::u16string(set->getFileName()), u"Movie/caf\u00E9.wmv");
    EXPECT_EQ(set->getEntry(0), 7);
    set->release();
    EXPECT_EQ(allocator.liveBlocks(), 0u);
}

TEST(VideoStreamset, FileNameStaysAlignedBehindAnOddHeadSize) {
    // One byte more of head moves the entry table to an odd offset; the name behind it must still
    // start where its UTF-16 units can be read in place.
    std::vector<uint8_t> bytes = videoset::writeVideoStreamset({7}, {});
    // The head is copied out and back with memcpy, since a byte vector is not an object of the
    // head's type.
    vxgl::S_VIDEO_STREAMSET_HEAD head;
    std::memcpy(&head, bytes.data(), sizeof head);
    // The insertion uses the old head size, so it must come before the increment. With a head of
    // 24 bytes the table moves from offset 24 to 25 and its one 8-byte entry ends at 33. Both
    // sizes in the head grow by one to keep the file consistent; otherwise the reader would look
    // for the table in the wrong place.
    bytes.insert(bytes.begin() + head.headSize, uint8_t(0));
    ++head.headSize;
    ++head.totalSize;
    std::memcpy(bytes.data(), &head, sizeof head);
    dx11test::CountingAllocator allocator;
    vxgl::CVideoStreamset* set = readSetFrom(bytes, &allocator, "Movie/a.wmv");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(set->getFileName()) % alignof(char16_t), 0u);
    EXPECT_EQ(std::u16string(set->getFileName()), u"Movie/a.wmv");
    EXPECT_EQ(set->getEntry(0), 7);
    set->release();
    EXPECT_EQ(allocator.liveBlocks(), 0u);
}

TEST(VideoVolume, LevelsInHundredthsOfADecibel) {
    // The expected levels follow 2000 * log10(volume), held between -10000 and 0. For 0.5 that is
    // -602.06, giving -602; 2.0 would give +602 and is held at 0; 0.000001 would give -12000 and
    // is held at -10000. Zero and negative volumes have no logarithm and take the lowest level.
    const struct {
        float volume;
        int32_t level;
    } cases[] = {{0.5f, -602}, {0.0f, -10000}, {2.0f, 0}, {1.0f, 0}, {0.000001f, -10000}, {-1.0f, -10000}};
    for (const auto& c : cases)
        EXPECT_EQ(vxgl::getVideoVolumeLevel(c.volume), c.level) << c.volume;
}

// Builds a system, a device, two scripted movies and a set naming one of them, then checks on the
// way out that nothing was left alive. Tests make the player themselves, since its sound device
// differs from test to test.
class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // Taken before anything is created, so TearDown compares against what was already alive in
        // the process and does not need the count to be zero.
        m_mediaBaseline = platform::media::liveMediaObjects();
        m_system = vxgl::createSystemWithAllocator(&m_heap, &enginetest::kNoDeviceDesc);
        ASSERT_NE(m_system, nullptr);
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        platform::media::resetMediaTestControls();
        // In manual time the graphs move when a test calls advanceMediaTime, which makes frame
        // numbers and positions exact however slowly the test runs.
        platform::media::mediaTestControls().manualTime = true;
        platform::media::installMediaSource(&platform::media::openScriptedMovie);
        platform::media::setScriptedMovie("movie.wmv", scriptedMovie(8, true));
        ScriptedMovie partial = scriptedMovie(2);
        // Marks the movie as one with a stream that cannot be decoded, for the test that open
        // refuses such a file.
        partial.allDecodable = false;
        platform::media::setScriptedMovie("partial.wmv", partial);
        // Entry 0 starts at the beginning and entry 1 at 300 microseconds, which is 3000 in media
        // time units of 100 ns, the start of the fourth frame.
        m_set = readSetFrom(videoset::writeVideoStreamset({0, 300}, {}), &m_allocator, "movie.wmv");
        ASSERT_NE(m_set, nullptr);
    }

    // Runs even when an assertion in SetUp failed, hence the null checks. The player goes first,
    // then the set and the device, and the leak counts are read only after that. The scripted
    // movies are cleared before the media count too. The system was created first and is released
    // last.
    void TearDown() override {
        if (m_player != nullptr)
            m_player->release();
        if (m_set != nullptr)
            m_set->release();
        if (m_device != nullptr)
            m_device->release();
        platform::media::installMediaSource(nullptr);
        platform::media::clearScriptedMovies();
        platform::media::resetMediaTestControls();
        EXPECT_EQ(platform::media::liveMediaObjects(), m_mediaBaseline) << "media objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        if (m_system != nullptr)
            m_system->release();
        platform::gpu::resetDisplayControls();
    }

    // Keeps the player in m_player, where state() and TearDown find it. Call it once in a test: a
    // second call would overwrite the pointer that TearDown releases. A test that needs another
    // player creates and releases it itself.
    vxgl::CDX11VideoPlayer* makePlayer(vxgl::IVideoSoundDevice* sound = nullptr) {
        m_player = vxgl::createVideoPlayer(m_device, sound, &m_allocator);
        return m_player;
    }

    // The allocation a 4 x 2 movie asks of the presenter.
    static platform::media::AllocationInfo smallMovie() {
        platform::media::AllocationInfo info;
        info.Width = 4;
        info.Height = 2;
        return info;
    }

    // Asking can change the next answer: while intermediateAnswers is set, one call may report a
    // state in passing and the next the settled one. Store the value if it is needed twice.
    int32_t state() {
        int32_t value = -1;
        EXPECT_TRUE(m_player->getState(&value));
        return value;
    }

    // The first argument says whether the heap counts as thread safe; player creation refuses an
    // allocator that does not.
    enginetest::TestHeap m_heap{true, 4u << 20};
    vxgl::CDX11System* m_system = nullptr;
    // Separate from the system's heap, so its live block count covers just what the tests, the
    // device and the players take from it.
    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CDX11VideoPlayer* m_player = nullptr;
    vxgl::CVideoStreamset* m_set = nullptr;
    int64_t m_mediaBaseline = 0;
};

TEST_F(VideoPlayerTest, StatesFollowTheGraphAndRefuseOutOfTurnCalls) {
    ASSERT_NE(makePlayer(), nullptr);
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_CLOSED);
    EXPECT_FALSE(m_player->play(0, -1)) << "nothing open";
    // Index 1 picks the second entry, so the stream base is 300 and not 0, which lets the start
    // position below show that the base is applied.
    ASSERT_TRUE(m_player->open(m_set, 1, 0));
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_STOPPED);
    EXPECT_EQ(m_player->getStreamBase(), 300);
    EXPECT_FALSE(m_player->open(m_set, 0, 0)) << "a movie is open";
    EXPECT_EQ(m_player->getFrame(), nullptr) << "stopped";

    // With one intermediate answer, the first question after a change gets the state in passing
    // and the second the settled one. The count holds for each change: play uses one answer up,
    // and pause below gets its own.
    platform::media::mediaTestControls().intermediateAnswers = 1;
    ASSERT_TRUE(m_player->play(0, -1));
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_STARTING);
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_PLAYING);
    // The base (300 us) is a media time of 3000: frames from the fourth on.
    EXPECT_EQ(m_player->getPlayStartPosition(), 3000);
    // An end of -1 plays to the end of the movie: eight frames of 1000 give 8000.
    EXPECT_EQ(m_player->getStopPosition(), 8000);

    ASSERT_TRUE(m_player->pause());
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_PAUSING);
    // The state() call above has already taken the one intermediate answer; waiting must return
    // true and leave the player paused.
    EXPECT_TRUE(m_player->waitUntilSettled());
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_PAUSED);
    EXPECT_FALSE(m_player->pause()) << "already paused";
    EXPECT_FALSE(m_player->close()) << "not stopped";
    // Without intermediate answers, resume and stop show their final state at the first question.
    platform::media::mediaTestControls().intermediateAnswers = 0;
    ASSERT_TRUE(m_player->resume());
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_PLAYING);
    EXPECT_FALSE(m_player->resume());
    ASSERT_TRUE(m_player->stop());
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_STOPPED);
    EXPECT_FALSE(m_player->stop());
    ASSERT_TRUE(m_player->close());
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_CLOSED);
    EXPECT_TRUE(m_player->open(m_set, 0, 0)) << "open again after close";
}

// Every refusal must leave the player closed, which the last line checks after all of them. The
// sets made here are released on the spot, as the fixture releases only m_set.
TEST_F(VideoPlayerTest, OpenRefusesDataSetsOutsideIndicesAndPartlyRenderableFiles) {
    ASSERT_NE(makePlayer(), nullptr);
    vxgl::CVideoStreamset* withData = readSetFrom(videoset::writeVideoStreamset({0}, {1, 2}), &m_allocator);
    ASSERT_NE(withData, nullptr);
    EXPECT_FALSE(m_player->open(withData, 0, 0));
    withData->release();
    // The set has two entries, so 2 is the first index past the table; -1 checks the lower side.
    EXPECT_FALSE(m_player->open(m_set, 2, 0));
    EXPECT_FALSE(m_player->open(m_set, -1, 0));
    vxgl::CVideoStreamset* partial = readSetFrom(videoset::writeVideoStreamset({0}, {}), &m_allocator, "partial.wmv");
    EXPECT_FALSE(m_player->open(partial, 0, 0));
    partial->release();
    // No scripted movie is registered under this name, so the media source cannot open it.
    vxgl::CVideoStreamset* missing = readSetFrom(videoset::writeVideoStreamset({0}, {}), &m_allocator, "none.wmv");
    EXPECT_FALSE(m_player->open(missing, 0, 0));
    missing->release();
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_CLOSED);
}

TEST_F(VideoPlayerTest, VolumeReachesTheGraphOnlyWithASoundDevice) {
    FixedSoundDevice sound;
    ASSERT_NE(makePlayer(&sound), nullptr);
    ASSERT_TRUE(m_player->open(m_set, 0, 0));
    ASSERT_NE(m_player->getAudio(), nullptr);
    // The player keeps the volume held to at most 1, while the graph receives the level in
    // hundredths of a decibel. For 2.0 the kept volume is therefore 1.0 and the level 0.
    const struct {
        float volume;
        float kept;
        int32_t level;
    } cases[] = {{0.5f, 0.5f, -602}, {0.0f, 0.0f, -10000}, {2.0f, 1.0f, 0}};
    for (const auto& c : cases) {
        EXPECT_TRUE(m_player->setVolume(c.volume));
        EXPECT_EQ(m_player->getVolume(), c.kept);
        // Starts at 1, which is no expected level, so a call that leaves the value alone fails the
        // comparison.
        int32_t level = 1;
        m_player->getAudio()->get_Volume(&level);
        EXPECT_EQ(level, c.level) << c.volume;
    }
}

TEST_F(VideoPlayerTest, ChosenOutputDeviceAddsItsNamedRenderer) {
    FixedSoundDevice sound;
    // With the default output switched off, the player has to ask for the device details and look
    // for a renderer called "DirectSound: " followed by the display name.
    sound.defaultOutput = false;
    sound.name = u"Software mix (null)";
    ASSERT_NE(makePlayer(&sound), nullptr);
    ASSERT_TRUE(m_player->open(m_set, 0, -1));
    EXPECT_EQ(m_player->getAudio(), nullptr) << "a negative audio option leaves the volume alone";
    // EnumFilters writes at most eight pointers and hands over a reference with each, so the loop
    // at the end releases every one. The order counts here: the named renderer comes before the
    // video renderer, and the decoder comes last.
    platform::media::BaseFilter* filters[8] = {};
    uint32_t count = 0;
    m_player->getGraph()->EnumFilters(filters, 8, &count);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(filters[0]->name(), u"DirectSound: Software mix (null)");
    EXPECT_EQ(filters[1]->name(), u"VXGL_VMR9");
    EXPECT_TRUE(filters[2]->isDmoWrapper()) << "the audio decoder feeding the chosen renderer";
    for (uint32_t i = 0; i < count; ++i)
        filters[i]->Release();
}

TEST_F(VideoPlayerTest, OpenReconnectsTheAudioDecoderWithItsHighResolutionOutput) {
    ScriptedMovie surround = scriptedMovie(2, true);
    surround.audioFormat = platform::media::AudioFormat{6, 96000, 24};
    // Registered before open, since the player finds the movie by the name stored in the set.
    platform::media::setScriptedMovie("surround.wmv", surround);
    vxgl::CVideoStreamset* set = readSetFrom(videoset::writeVideoStreamset({0}, {}), &m_allocator, "surround.wmv");
    ASSERT_NE(set, nullptr);
    FixedSoundDevice sound;
    ASSERT_NE(makePlayer(&sound), nullptr);
    ASSERT_TRUE(m_player->open(set, 0, 0));
    platform::media::BaseFilter* filters[8] = {};
    uint32_t count = 0;
    m_player->getGraph()->EnumFilters(filters, 8, &count);
    // Filled inside the loop from the decoder's output pin and read after it. The check that there
    // is exactly one decoder makes sure the type was set, and by a single filter.
    platform::media::MediaType type;
    int32_t decoders = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (filters[i]->isDmoWrapper()) {
            ++decoders;
            platform::media::Pin* output = nullptr;
            ASSERT_EQ(filters[i]->FindPin(true, &output), platform::S_OK);
            // A connected pin has a media type to report, so S_OK shows that the output was joined
            // up again after the property was set.
            EXPECT_EQ(output->ConnectionMediaType(&type), platform::S_OK) << "connected again";
            output->Release();
            platform::media::PropertyBag* bag = nullptr;
            ASSERT_EQ(filters[i]->QueryPropertyBag(&bag), platform::S_OK);
            platform::media::Variant hiRes;
            EXPECT_EQ(bag->Read(u"_HIRESOUTPUT", &hiRes), platform::S_OK);
            EXPECT_EQ(hiRes.value, 1);
            bag->Release();
        }
        filters[i]->Release();
    }
    EXPECT_EQ(decoders, 1);
    EXPECT_EQ(type.majorType, uint32_t(platform::media::kMajorTypeAudio));
    EXPECT_EQ(type.audio, (platform::media::AudioFormat{6, 96000, 24})) << "six channels of 24-bit, not 16-bit stereo";
    m_player->close();
    set->release();
}

TEST_F(VideoPlayerTest, PresenterCapsSurfacesAndFetchesSlotZeroBeforeAnyFrame) {
    ASSERT_NE(makePlayer(), nullptr);
    vxgl::CDX11VXGLVMRAllocator* presenter = m_player->getPresenter();
    platform::media::AllocationInfo info = smallMovie();
    uint32_t buffers = 20;
    // Counted before the surfaces exist: 16 surfaces and one shared target make the difference of
    // 17, and TerminateDevice must bring the count back to this value.
    const int64_t objects = platform::media::liveMediaObjects();
    ASSERT_EQ(presenter->InitializeDevice(0, &info, &buffers), platform::S_OK);
    EXPECT_EQ(platform::media::liveMediaObjects(), objects + 17) << "16 surfaces and the shared target";
    presenter->TerminateDevice(0);
    EXPECT_EQ(platform::media::liveMediaObjects(), objects);
    // The count is both input and output, so it is set to 20 again before the second call, which
    // cuts it to 16. That call also shows that the presenter can be set up again after it was
    // terminated.
    buffers = 20;
    ASSERT_EQ(presenter->InitializeDevice(0, &info, &buffers), platform::S_OK);
    EXPECT_EQ(buffers, 16u);
    EXPECT_EQ(presenter->getSurfaceCount(), 16u);
    EXPECT_EQ(presenter->InitializeDevice(0, &info, nullptr), platform::E_POINTER);
    // The refused calls must not disturb the surfaces already set up: the fetch further down still
    // gets a texture four texels wide.
    info.Format = 99;
    buffers = 1;
    EXPECT_EQ(presenter->InitializeDevice(0, &info, &buffers), platform::E_FAIL);

    platform::media::Surface* surface = nullptr;
    // Sixteen surfaces have indices 0 to 15, so 16 is the first one outside.
    EXPECT_EQ(presenter->GetSurface(0, 16, 0, &surface), platform::E_FAIL);
    EXPECT_EQ(presenter->GetSurface(0, 0, 0, nullptr), platform::E_POINTER);

    int64_t start = -1;
    // Nothing has been presented yet, so the fetch falls back to slot 0 and marks it as copied.
    // The end time is not wanted, and null is accepted for it.
    const vxgl::S_TEXTURE_DATA* frame = presenter->getFrameTexture(&start, nullptr);
    EXPECT_EQ(frame, VxglProbe::ringTexture(*presenter, 0));
    EXPECT_TRUE(presenter->isSlotCopied(0));
    EXPECT_EQ(frame->width, 4);
    EXPECT_EQ(frame->getFormatCode(), 1u);

    void* unknown = nullptr;
    EXPECT_EQ(presenter->QueryInterface(platform::IID_IClassFactory, &unknown), platform::E_NOINTERFACE);
    EXPECT_EQ(presenter->QueryInterface(platform::media::IID_IImagePresenter, &unknown), platform::S_OK);
    // A successful query adds a reference that has to be given back, or the presenter would
    // outlive its player.
    static_cast<platform::media::IImagePresenter*>(unknown)->Release();
}

// A movie stopped in the middle of a frame may still be drawn by display lists the dispatcher has
// yet to run: the presenter's ring textures and views go to the device's release queue, and go
// when the frame has been presented.
TEST_F(VideoPlayerTest, TerminatedPresenterTexturesWaitForThePresent) {
    ASSERT_NE(makePlayer(), nullptr);
    vxgl::CDX11VXGLVMRAllocator* presenter = m_player->getPresenter();
    platform::media::AllocationInfo info = smallMovie();
    uint32_t buffers = 4;
    ASSERT_EQ(presenter->InitializeDevice(0, &info, &buffers), platform::S_OK);
    // Compared as a difference, because the device may already have other things waiting. The
    // whole ring adds a single entry to the queue.
    const size_t queued = VxglProbe::releaseQueueLength(*m_device);
    presenter->TerminateDevice(0);
    EXPECT_EQ(VxglProbe::ringTexture(*presenter, 0), nullptr);
    EXPECT_EQ(VxglProbe::releaseQueueLength(*m_device), queued + 1);
    // Counted after TerminateDevice and before the present, so the drop measures what the queue
    // lets go: a texture and a view for each slot, eight objects for a ring of four.
    const int64_t objects = platform::gpu::liveObjectsTotal();
    m_device->beginFrame();
    m_device->endFrame();
    m_device->present();
    EXPECT_EQ(VxglProbe::releaseQueueLength(*m_device), 0u);
    EXPECT_EQ(platform::gpu::liveObjectsTotal(), objects - 2 * int64_t(vxgl::CDX11VXGLVMRAllocator::kRingSize))
        << "each ring slot's texture and view";
}

TEST_F(VideoPlayerTest, FetchedFrameHoldsTheDecodedTexelsOfTheNewestSlot) {
    ASSERT_NE(makePlayer(), nullptr);
    ASSERT_TRUE(m_player->open(m_set, 0, 0));
    ASSERT_TRUE(m_player->play(0, -1));
    // Frames 0-4 become due: five presents move the ring 0 -> 1 -> 2 -> 3 -> 0 -> 1.
    platform::media::advanceMediaTime(m_player->getGraph(), 4500);
    EXPECT_EQ(m_player->getPresenter()->getRingIndex(), 1);
    const vxgl::S_TEXTURE_DATA* frame = m_player->getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame, VxglProbe::ringTexture(*m_player->getPresenter(), 1));
    EXPECT_EQ(m_player->getFrameStart(), 4000);
    EXPECT_EQ(m_player->getFrameEnd(), 5000);
    platform::gpu::GpuTest gpu(m_device->getGpuDevice());
    auto* texture = static_cast<platform::gpu::Texture2D*>(frame->resource);
    for (uint32_t texel = 0; texel < 8; ++texel) {
        // The movie is four texels wide, so texel 5 lies at column 1, row 1. The first byte must
        // be 4, the number of the newest frame.
        const std::vector<uint8_t> bytes = gpu.texel(texture, 0, texel % 4, texel / 4);
        ASSERT_EQ(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], 4);
        EXPECT_EQ(bytes[1], texel);
        EXPECT_EQ(bytes[2], 0x80);
    }
    int32_t playerState = 0;
    int64_t position = 0;
    ASSERT_TRUE(m_player->getStatus(&playerState, &position));
    // The position is the start of frame 4 in microseconds, 4000 / 10 = 400; the clock itself
    // stands at 4500, which would be 450.
    EXPECT_EQ(position, 400);
    // Past the end the graph runs at its stop position: stopped or finished.
    platform::media::advanceMediaTime(m_player->getGraph(), 10000);
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_STOPPED);
    EXPECT_EQ(m_player->getFrame(), nullptr);
}

TEST_F(VideoPlayerTest, PlayersShareOneSurfaceDeviceAndGoWhilePlaying) {
    ASSERT_NE(makePlayer(), nullptr);
    vxgl::CDX11VideoPlayer* second = vxgl::createVideoPlayer(m_device, nullptr, &m_allocator);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getPresenter()->getSurfaceDevice(), m_player->getPresenter()->getSurfaceDevice());
    // A new player goes to the front of the device's list, so the older one follows it and is
    // itself the last.
    EXPECT_EQ(second->getNext(), m_player);
    ASSERT_TRUE(second->open(m_set, 0, 0));
    ASSERT_TRUE(second->play(0, -1));
    platform::media::advanceMediaTime(second->getGraph(), 1500);
    // Released without stop or close while its graph is running. The graph and its surfaces must
    // go with it, which the media object count in TearDown confirms.
    second->release();
    EXPECT_EQ(m_player->getNext(), nullptr);
}

TEST_F(VideoPlayerTest, AllocatorThatIsNotThreadSafeIsRefused) {
    enginetest::TestHeap unsafe(false);
    EXPECT_EQ(vxgl::createVideoPlayer(m_device, nullptr, &unsafe), nullptr);
}

TEST_F(VideoPlayerTest, BuiltInBackendDecodesAWrittenMovie) {
    // The process id in the name keeps test processes that run at the same time from writing to
    // each other's movie.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("nerith-video-" + std::to_string(::getpid()) + ".wmv");
    std::string error;
    if (!videoset::writePatternMovie(file.string(), 32, 16, 10, 10, true, &error))
        GTEST_SKIP() << "no movie encoder: " << error;
    if (platform::media::builtInMediaSource() == nullptr)
        GTEST_SKIP() << "built without a decoding backend";
    // SetUp installed the scripted source; null puts the built-in one back in charge.
    platform::media::installMediaSource(nullptr);
    ASSERT_NE(makePlayer(), nullptr);
    vxgl::CVideoStreamset* set = readSetFrom(videoset::writeVideoStreamset({0}, {}), &m_allocator, file.string().c_str());
    ASSERT_TRUE(m_player->open(set, 0, 0));
    // The movie is played after this release, so the player must not depend on the caller's
    // reference to the set.
    set->release();
    ASSERT_TRUE(m_player->play(0, -1));
    // Ten frames at ten a second last one second, 10,000,000 units of 100 ns. The tolerance is one
    // frame, as a container may round its duration.
    EXPECT_NEAR(double(m_player->getStopPosition()), 10'000'000.0, 1'000'000.0);
    // Half way through frame 2, which runs from 2,000,000 to 3,000,000, so small timing
    // differences do not change which frame is shown.
    platform::media::advanceMediaTime(m_player->getGraph(), 2'500'000);
    const vxgl::S_TEXTURE_DATA* frame = m_player->getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 32);
    EXPECT_EQ(frame->height, 16);
    EXPECT_EQ(m_player->getFrameStart(), 2'000'000);
    // Frame 2: its bar covers columns 8-15; compression keeps the colours near.
    platform::gpu::GpuTest gpu(m_device->getGpuDevice());
    auto* texture = static_cast<platform::gpu::Texture2D*>(frame->resource);
    // Column 11 lies inside the bar, 2 and 25 on either side of it. The pattern gives red first
    // and the texture blue first, so the indices cross over in the comparisons.
    for (uint32_t x : {2u, 11u, 25u}) {
        uint8_t rgb[3];
        videoset::patternColor(2, x, 8, 32, rgb);
        const std::vector<uint8_t> bgra = gpu.texel(texture, 0, x, 8);
        EXPECT_NEAR(bgra[2], rgb[0], 40) << x;
        EXPECT_NEAR(bgra[1], rgb[1], 40) << x;
        EXPECT_NEAR(bgra[0], rgb[2], 40) << x;
    }
    platform::media::advanceMediaTime(m_player->getGraph(), 10'000'000);
    EXPECT_EQ(state(), vxgl::VIDEO_STATE_STOPPED);
    std::filesystem::remove(file);
}

// The game names a movie by its drive path, in the lower case it asks in, as DirectShow takes it:
// the built-in backend opens the host file that the file calls would open for that path.
TEST_F(VideoPlayerTest, BuiltInBackendOpensAMovieNamedByItsDrivePath) {
    // The folder and the file are written with capitals but asked for in lower case below, so the
    // movie opens only if both parts of the path are matched without regard to case.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("Nerith-Movies-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "Teaser.wmv";
    std::string error;
    if (!videoset::writePatternMovie(file.string(), 32, 16, 10, 10, true, &error)) {
        // GTEST_SKIP returns from the test at once, so the folder has to be removed before it.
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "no movie encoder: " << error;
    }
    if (platform::media::builtInMediaSource() == nullptr) {
        std::filesystem::remove_all(folder);
        GTEST_SKIP() << "built without a decoding backend";
    }
    platform::media::installMediaSource(nullptr);
    ASSERT_NE(makePlayer(), nullptr);
    // The host path is put behind the drive letter and its slashes are turned round:
    // /tmp/a/teaser.wmv would become Z:\tmp\a\teaser.wmv. This works only where drive Z stands for
    // the root of the host's file system.
    std::string drive = "Z:" + (std::filesystem::temp_directory_path() /
                                ("nerith-movies-" + std::to_string(::getpid())) / "teaser.wmv")
                                   .string();
    std::replace(drive.begin(), drive.end(), '/', '\\');
    vxgl::CVideoStreamset* set =
        readSetFrom(videoset::writeVideoStreamset({0}, {}), &m_allocator, drive.c_str());
    EXPECT_TRUE(m_player->open(set, 0, 0));
    set->release();
    EXPECT_TRUE(m_player->play(0, -1));
    platform::media::advanceMediaTime(m_player->getGraph(), 2'500'000);
    const vxgl::S_TEXTURE_DATA* frame = m_player->getFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 32);
    // Playback ends before the folder is deleted; the player itself is released later, in
    // TearDown.
    m_player->stop();
    std::filesystem::remove_all(folder);
}

} // namespace
