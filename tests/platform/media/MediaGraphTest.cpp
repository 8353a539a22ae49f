// The media graph on a scripted source and manual time: rendering results, the audio decoder's
// connection and its high-resolution output, states with their intermediate answers, seeking in
// media time only, the end of the stream, and the shared surface aliased into a GPU texture.
#include "media/ScriptedMovies.h"
#include "platform/media/MediaGraphTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "../TempFolder.h"

namespace {

using namespace platform;
using namespace platform::media;

// Builds a movie of 2 x 2 pixels whose three frames follow each other without gaps: 0 to 1000,
// 1000 to 2000 and 2000 to 3000, the full duration.
ScriptedMovie threeFrames(bool audio) {
    ScriptedMovie movie;
    movie.width = 2;
    movie.height = 2;
    movie.audio = audio;
    movie.duration = 3000;
    for (int f = 0; f < 3; ++f) {
        DecodedFrame frame;
        frame.start = f * 1000;
        frame.end = frame.start + 1000;
        frame.width = frame.height = 2;
        // 2 x 2 pixels of 4 bytes make 16 bytes, filled with the frame's number so that frames can
        // be told apart.
        frame.pixels.assign(16, uint8_t(f));
        movie.frames.push_back(frame);
    }
    return movie;
}

// Gives each test a graph over two scripted movies, with time that moves when the test advances
// it, and fails a test that leaves media objects alive. A test therefore has to release each
// filter, pin, bag or surface it was handed; the fixture releases the graph, control and seeking.
class MediaGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the graph is created; TearDown compares with this count and not with zero,
        // so objects that were alive before the test do not matter.
        m_baseline = liveMediaObjects();
        resetMediaTestControls();
        // Has to come after the reset, which would otherwise undo it.
        mediaTestControls().manualTime = true;
        installMediaSource(&openScriptedMovie);
        setScriptedMovie("a.wmv", threeFrames(true));
        ScriptedMovie broken = threeFrames(false);
        // Makes b.wmv a file that opens but cannot be decoded in full, the case that RenderFile
        // answers with kPartialRender.
        broken.allDecodable = false;
        setScriptedMovie("b.wmv", broken);
        ASSERT_EQ(CreateFilterGraph(&m_graph), S_OK);
    }
    void TearDown() override {
        // Both stay null in tests that do not call renderA. The graph goes before the source and
        // its movies are removed, and the count is compared last, when the fixture holds nothing
        // any more.
        if (m_control != nullptr)
            m_control->Release();
        if (m_seeking != nullptr)
            m_seeking->Release();
        m_graph->Release();
        installMediaSource(nullptr);
        clearScriptedMovies();
        resetMediaTestControls();
        EXPECT_EQ(liveMediaObjects(), m_baseline);
    }
    // For one call per test: a second would overwrite the two pointers and lose their references.
    // A failed ASSERT leaves just this helper, not the test that called it.
    void renderA() {
        ASSERT_EQ(m_graph->RenderFile(u"a.wmv"), S_OK);
        ASSERT_EQ(m_graph->QueryMediaControl(&m_control), S_OK);
        ASSERT_EQ(m_graph->QueryMediaSeeking(&m_seeking), S_OK);
    }

    int64_t m_baseline = 0;
    GraphBuilder* m_graph = nullptr;
    MediaControl* m_control = nullptr;
    MediaSeeking* m_seeking = nullptr;
};

TEST_F(MediaGraphTest, RenderFileAnswersByWhatItCouldConnect) {
    // b.wmv has no audio and missing.wmv fails, so the two filters listed below come from a.wmv
    // alone, though three files were rendered on this graph.
    EXPECT_EQ(m_graph->RenderFile(u"b.wmv"), kPartialRender);
    EXPECT_TRUE(FAILED(m_graph->RenderFile(u"missing.wmv")));
    renderA();
    // An audio stream brings the default audio renderer and the decoder feeding it.
    BaseFilter* filters[4] = {};
    uint32_t count = 0;
    EXPECT_EQ(m_graph->EnumFilters(filters, 4, &count), S_OK);
    ASSERT_EQ(count, 2u);
    // The renderer is listed before the decoder that feeds it; the next test picks its filters by
    // this order.
    EXPECT_EQ(filters[0]->name(), u"Default DirectSound Device");
    EXPECT_TRUE(filters[1]->isDmoWrapper());
    for (uint32_t i = 0; i < count; ++i)
        filters[i]->Release();
}

TEST_F(MediaGraphTest, TheAudioDecoderKeepsItsConnectionFormatUntilReconnected) {
    ScriptedMovie surround = threeFrames(true);
    // Six channels, 96000 samples a second, 24 bits. The plain output keeps the rate but goes down
    // to two channels and 16 bits, so the two kinds of connection can be told apart.
    surround.audioFormat = AudioFormat{6, 96000, 24};
    setScriptedMovie("c.wmv", surround);
    ASSERT_EQ(m_graph->RenderFile(u"c.wmv"), S_OK);
    BaseFilter* filters[4] = {};
    uint32_t count = 0;
    m_graph->EnumFilters(filters, 4, &count);
    ASSERT_EQ(count, 2u);
    BaseFilter* renderer = filters[0];
    BaseFilter* decoder = filters[1];
    ASSERT_TRUE(decoder->isDmoWrapper());
    Pin* output = nullptr;
    Pin* input = nullptr;
    // The first argument chooses the direction: true asks for the output pin, false for the input
    // pin.
    ASSERT_EQ(decoder->FindPin(true, &output), S_OK);
    ASSERT_EQ(renderer->FindPin(false, &input), S_OK);
    Pin* none = nullptr;
    EXPECT_EQ(renderer->FindPin(true, &none), kErrorNotFound) << "a renderer has no output";
    PropertyBag* bag = nullptr;
    EXPECT_EQ(renderer->QueryPropertyBag(&bag), E_NOINTERFACE);
    ASSERT_EQ(decoder->QueryPropertyBag(&bag), S_OK);

    MediaType type;
    ASSERT_EQ(input->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(type.majorType, uint32_t(kMajorTypeAudio));
    EXPECT_EQ(type.audio, (AudioFormat{2, 96000, 16})) << "the plain output: 16-bit stereo";
    // The write is accepted at once but shows in the next connection made. The two refused writes
    // after it, a wrong name and a wrong value type, must not undo it: the reconnection below
    // still gets 24 bits.
    EXPECT_EQ(bag->Write(u"_HIRESOUTPUT", Variant{kVariantBool, 1}), S_OK);
    EXPECT_EQ(bag->Write(u"_OTHER", Variant{kVariantBool, 1}), E_INVALIDARG);
    EXPECT_EQ(bag->Write(u"_HIRESOUTPUT", Variant{kVariantEmpty, 1}), E_INVALIDARG);
    ASSERT_EQ(input->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(type.audio.bitsPerSample, 16) << "a connection keeps the type it was made with";
    EXPECT_EQ(m_graph->ConnectDirect(output, input, nullptr), kErrorAlreadyConnected);

    // Both ends must go before the pins connect again.
    EXPECT_EQ(m_graph->Disconnect(output), S_OK);
    // S_FALSE is a success code that says there was nothing left to disconnect on this pin.
    EXPECT_EQ(m_graph->Disconnect(output), S_FALSE);
    // The input still holds its side of the old connection, which is enough to refuse a new one.
    EXPECT_EQ(m_graph->ConnectDirect(output, input, nullptr), kErrorAlreadyConnected);
    EXPECT_EQ(m_graph->Disconnect(input), S_OK);
    EXPECT_EQ(m_graph->ConnectDirect(input, output, nullptr), E_INVALIDARG) << "directions swapped";
    ASSERT_EQ(m_graph->ConnectDirect(output, input, nullptr), S_OK);
    ASSERT_EQ(input->ConnectionMediaType(&type), S_OK);
    EXPECT_EQ(type.audio, (AudioFormat{6, 96000, 24})) << "the stream's own format";
    Pin* peer = nullptr;
    // ConnectedTo hands out a reference of its own, hence the release of `peer` besides that of
    // `output`.
    ASSERT_EQ(input->ConnectedTo(&peer), S_OK);
    EXPECT_EQ(peer, output);
    peer->Release();

    // A filter leaves the graph disconnected.
    ASSERT_EQ(m_graph->RemoveFilter(decoder), S_OK);
    EXPECT_EQ(input->ConnectedTo(&peer), kErrorNotConnected);
    // The filters were removed or disconnected but are still referenced from here; without these
    // releases the count in TearDown would be too high.
    bag->Release();
    output->Release();
    input->Release();
    for (uint32_t i = 0; i < count; ++i)
        filters[i]->Release();
}

TEST_F(MediaGraphTest, StatesSettleAfterTheirIntermediateAnswersAndTheStreamEndsAtItsStop) {
    renderA();
    int32_t state = -1;
    EXPECT_EQ(m_control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, kStateStopped);
    EXPECT_EQ(m_seeking->SetTimeFormat(kTimeFormatByte), E_NOTIMPL);
    EXPECT_EQ(m_seeking->SetTimeFormat(kTimeFormatMediaTime), S_OK);
    int64_t current = 1000;
    int64_t stop = 2500;
    // Starts at the second frame and stops in the middle of the third, so a stream that ignored
    // the stop position would end at 3000 and not at 2500.
    ASSERT_EQ(m_seeking->SetPositions(&current, kSeekAbsolute, &stop, kSeekAbsolute), S_OK);

    // Set before Run: the next two GetState calls answer "intermediate" and the third reports the
    // settled state.
    mediaTestControls().intermediateAnswers = 2;
    ASSERT_EQ(m_control->Run(), S_OK);
    EXPECT_EQ(m_control->GetState(0, &state), kStateIntermediate);
    EXPECT_EQ(m_control->GetState(0, &state), kStateIntermediate);
    EXPECT_EQ(m_control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, kStateRunning);

    advanceMediaTime(m_graph, 700);
    m_seeking->GetPositions(&current, &stop);
    // 1000 from the seek plus 700 of advanced time.
    EXPECT_EQ(current, 1700);
    // With no intermediate answers left, the state changes below settle at once.
    mediaTestControls().intermediateAnswers = 0;
    m_control->Pause();
    advanceMediaTime(m_graph, 5000);
    m_seeking->GetPositions(&current, nullptr);
    EXPECT_EQ(current, 1700) << "paused time stands";
    m_control->Run();
    // 1700 + 5000 would be 6700; the position is held at the stop, 2500.
    advanceMediaTime(m_graph, 5000);
    m_seeking->GetPositions(&current, &stop);
    EXPECT_EQ(current, 2500);
    EXPECT_EQ(stop, 2500);
    m_control->GetState(0, &state);
    EXPECT_EQ(state, kStateRunning) << "a finished stream keeps running at its stop position";
}

// Uses no fixture because manual time has to stay off: here the graph's own clock moves the
// position. It therefore installs and removes its source and movie itself.
TEST(MediaGraphClock, StreamingThreadPlaysToTheEndInRealTime) {
    installMediaSource(&openScriptedMovie);
    setScriptedMovie("real.wmv", threeFrames(false));
    GraphBuilder* graph = nullptr;
    ASSERT_EQ(CreateFilterGraph(&graph), S_OK);
    ASSERT_EQ(graph->RenderFile(u"real.wmv"), S_OK);
    MediaControl* control = nullptr;
    MediaSeeking* seeking = nullptr;
    graph->QueryMediaControl(&control);
    graph->QueryMediaSeeking(&seeking);
    ASSERT_EQ(control->Run(), S_OK);
    int64_t current = 0;
    int64_t stop = 1;
    // `stop` begins at 1 and `current` at 0 so that the loop is entered. The limit of 2000 tries,
    // each with a sleep of at least a millisecond, turns a stream that stands still into a failed
    // comparison, not an endless test.
    for (int tries = 0; tries < 2000 && current != stop; ++tries) {
        seeking->GetPositions(&current, &stop);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(current, stop);
    control->Stop();
    control->Release();
    seeking->Release();
    graph->Release();
    installMediaSource(nullptr);
    clearScriptedMovies();
}

TEST_F(MediaGraphTest, SharedRenderTargetIsTheGpuTexturesBytes) {
    gpu::Device* gpuDevice = nullptr;
    ASSERT_EQ(gpu::CreateDevice(&gpuDevice), gpu::kOk);
    SurfaceDevice* device = nullptr;
    ASSERT_EQ(CreateSurfaceDevice(gpuDevice, &device), S_OK);
    Surface* shared = nullptr;
    SharedHandle handle = 0;
    ASSERT_EQ(device->CreateRenderTarget(4, 4, kFormatA8R8G8B8, true, &shared, &handle), S_OK);
    Surface* source = nullptr;
    ASSERT_EQ(device->CreateOffscreenSurface(2, 2, kFormatA8R8G8B8, &source), S_OK);
    // Fills the four source texels with 10, 20, 30 and 40 in each byte, row by row.
    for (uint32_t i = 0; i < 4; ++i)
        std::memset(source->bits() + i * 4, int(10 * (i + 1)), 4);
    ASSERT_EQ(device->StretchRect(source, shared), S_OK);
    gpu::Texture2D* texture = nullptr;
    ASSERT_EQ(OpenSharedTexture(gpuDevice, handle, &texture), S_OK);
    // Nearest texel: the 4 x 4 target repeats each source texel twice each way.
    EXPECT_EQ(texture->bytes(0)[0], 10);
    // Row 1, column 3 of the target, at byte 28, comes from source row 0, column 1, hence 20. Row
    // 3, column 0, at byte 48, comes from source row 1, column 0, hence 30.
    EXPECT_EQ(texture->bytes(0)[(1 * 4 + 3) * 4], 20);
    EXPECT_EQ(texture->bytes(0)[(3 * 4 + 0) * 4], 30);
    gpu::Texture2D* other = nullptr;
    // A handle that names no surface is refused; the neighbouring number stands for such a one.
    EXPECT_EQ(OpenSharedTexture(gpuDevice, handle + 1, &other), E_INVALIDARG);
    // The texture shares the surface's bytes, so it is released as well before the handle is
    // expected to be dead.
    texture->Release();
    source->Release();
    shared->Release();
    EXPECT_EQ(OpenSharedTexture(gpuDevice, handle, &texture), E_INVALIDARG) << "the surface is gone";
    device->Release();
    gpuDevice->Release();
}

// The built-in backend refuses a named pipe at once, with one line, where opening it would wait
// for a writer for ever.
TEST(MediaGraphFiles, ANamedPipeIsNotOpened) {
    nerith_test::TempFolder folder;
    const std::string pipe = folder.file("movie.wmv");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // No scripted source: the graph falls back on the built-in backend, which looks at real files.
    installMediaSource(nullptr);
    GraphBuilder* graph = nullptr;
    ASSERT_EQ(CreateFilterGraph(&graph), S_OK);
    // Widens byte by byte, which is right for a path of plain ASCII characters.
    const std::u16string wide(pipe.begin(), pipe.end());
    testing::internal::CaptureStderr();
    EXPECT_TRUE(FAILED(graph->RenderFile(wide.c_str())));
    const std::string said = testing::internal::GetCapturedStderr();
    // Without a built-in backend the file still has to fail, but there is nobody to print the
    // line.
    if (builtInMediaSource() != nullptr) {
        EXPECT_EQ(said, "nerith: the file " + pipe + " is not opened (it is a named pipe, not a regular file)\n");
    }
    graph->Release();
}

} // namespace
