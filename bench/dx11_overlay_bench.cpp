// The information overlay and the video player against their peers over the same GPU seam:
// - a frame whose end prints the level-2 overlay through the debug console, against a frame that
//   records the same number of fill-rectangle commands directly (what the state saves, formatting
//   and glyph placement cost on top of the rectangles);
// - one movie frame decoded by the media graph, presented to the allocator-presenter and fetched
//   into an engine texture, against the FFmpeg source decoding and converting the frame alone.
#include <benchmark/benchmark.h>

#include "VideoStreamsetWriter.h"

#include "vxgl/dx11/DebugConsole.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/VideoPlayer.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/system/System.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"
#include "platform/media/MediaGraphTest.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Allocator the scene hands to the engine, built on the C heap. It declares itself thread safe,
// which holds because malloc-family calls are and the class keeps no state of its own.
class OverlayBenchHeap final : public vxgl::IMemoryAllocator {
public:
    void* allocate(uint64_t size, const vxgl::S_ALLOC_TAG& tag) override { return allocateAligned(size, 16, tag); }
    // std::aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
    // up and one more alignment unit is added. A request for 100 bytes at 16 becomes 112 + 16 =
    // 128, and a request for 0 still yields 16 bytes. The alignment must not be zero, because it
    // is a divisor here.
    void* allocateAligned(uint64_t size, uint64_t alignment, const vxgl::S_ALLOC_TAG&) override {
        return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment + alignment);
    }
    void free(void* pointer) override { std::free(pointer); }
    bool isThreadSafe() override { return true; }
};

constexpr uint32_t kMovieFrames = 30;
// Media time per frame, with 10,000,000 ticks to the second. The integer division truncates to
// 666,666, so thirty steps come to 19,999,980 ticks, just under the movie's two seconds.
constexpr int64_t kMovieFrameTicks = 10'000'000 / 15;

// The engine system, the one device with a 640x360 back buffer and a console on it.
struct OverlayBenchScene {
    // The heap is declared first so that it is destroyed last: the system and the device are both
    // created with its address and give memory back to it on release.
    OverlayBenchHeap heap;
    vxgl::CDX11System* system = nullptr;
    vxgl::CDX11GraphicsDevice* device = nullptr;
    vxgl::S_DEBUG_CONSOLE console;

    // Returns false on the first failure and leaves whatever was created in the members; the
    // destructor then releases just the pointers that are set, so callers simply return.
    bool open() {
        // Pacing is switched off before the device exists, so that present is not held to a
        // display rate and the loops measure work rather than waiting.
        platform::gpu::displayControls().noPacing = true;
        const vxgl::S_SYSTEM_DESC desc{vxgl::S_FILE_DEVICE_CONFIG(0, 0, 0, 0, 0, 0), nullptr};
        system = vxgl::createSystemWithAllocator(&heap, &desc);
        device = vxgl::createGraphicsDevice(nullptr, &heap);
        if (system == nullptr || device == nullptr ||
            !device->createDevice(vxgl::S_DISPLAY_MODE(640, 360, 2, 1, 5, 0, 8, 0, 640, 360, false, 0)))
            return false;
        platform::gpu::GpuTest(device->getGpuDevice()).setLogging(false);
        console.initFixedFont(device, 8, 8, 100, 16, nullptr, 0);
        return true;
    }
    ~OverlayBenchScene() {
        // The device goes before the system, the reverse of the order in open().
        if (device != nullptr)
            device->release();
        if (system != nullptr)
            system->release();
    }
};

// Rectangles one level-2 overlay records.
uint64_t overlayRectangles(OverlayBenchScene& scene) {
    // Runs one full frame outside the timed loop and counts by walking the display list. The count
    // is taken from the real overlay, so the peer benchmark follows the overlay's content if that
    // changes.
    scene.device->setInfoPrinter(&scene.console, 2);
    scene.device->beginFrame();
    // The cursor is marked after beginFrame and before endFrame, so the range up to the later
    // cursor holds just what endFrame recorded, the overlay included.
    const uint32_t* mark = scene.device->getCursor();
    scene.device->endFrame();
    uint64_t rectangles = 0;
    for (const uint32_t* at = mark; at < scene.device->getCursor();) {
        // Sizes are in 32-bit words, because they advance a uint32_t pointer. The low 16 bits of a
        // command's first word carry its identifier.
        const uint64_t size = vxgl::getDisplayListCommandSize(at, scene.device->getCursor());
        // A size of zero would leave the pointer where it is and loop forever, so the walk ends
        // there with the count reached so far.
        if (size == 0)
            break;
        rectangles += (at[0] & 0xFFFF) == vxgl::DLCMD_2D_RECT ? 1 : 0;
        at += size;
    }
    scene.device->present();
    // The printer is detached again, otherwise the caller's frames would draw the overlay on top
    // of their own rectangles.
    scene.device->setInfoPrinter(nullptr, 0);
    return rectangles;
}

void BM_OverlayLevelTwoFrame(benchmark::State& state) {
    OverlayBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError("no device");
        return;
    }
    // The loop records nothing itself: the time is that of an empty frame plus the overlay that
    // endFrame adds while the printer is attached. The peer pays for the same begin, end and
    // present.
    scene.device->setInfoPrinter(&scene.console, 2);
    for (auto _ : state) {
        scene.device->beginFrame();
        scene.device->endFrame();
        scene.device->present();
    }
    scene.device->setInfoPrinter(nullptr, 0);
}
BENCHMARK(BM_OverlayLevelTwoFrame);

void BM_SameRectanglesRecordedDirectly(benchmark::State& state) {
    OverlayBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError("no device");
        return;
    }
    // Measured once before timing starts and reported as a counter, so that the two results can be
    // compared per rectangle.
    const uint64_t rectangles = overlayRectangles(scene);
    state.counters["rectangles"] = double(rectangles);
    const float uv[4] = {0.0f, 0.25f, 0.0625f, 0.375f};
    for (auto _ : state) {
        scene.device->beginFrame();
        scene.device->pushRenderState();
        for (uint64_t i = 0; i < rectangles; ++i) {
            // Lays the rectangles out like text, in 8 x 16 cells with 100 to a row and a margin of
            // 8. Rectangle 205 is column 5 of row 2, which gives left 48, top 40, right 56 and
            // bottom 56.
            const int32_t cell[4] = {int32_t(8 + (i % 100) * 8), int32_t(8 + (i / 100) * 16),
                                     int32_t(16 + (i % 100) * 8), int32_t(24 + (i / 100) * 16)};
            scene.device->fillRectFromRect(cell, uv, 0xAFFFFFFFu, 0.0f);
        }
        scene.device->popRenderState();
        scene.device->endFrame();
        scene.device->present();
    }
}
BENCHMARK(BM_SameRectanglesRecordedDirectly);

std::string& benchMoviePath() {
    static std::string path;
    return path;
}

// Runs as an exit handler, so it uses the error_code overload: a file that is already gone must
// not raise an exception at that point.
void removeBenchMovie() {
    std::error_code ignored;
    std::filesystem::remove(benchMoviePath(), ignored);
}

// A 64 x 36 pattern movie of 2 seconds at 15 frames a second, written once and removed at exit.
const std::string& benchMovie() {
    // The static initialiser runs once per process, so both movie benchmarks share one file, and a
    // failed write is remembered rather than tried again. The process id in the name keeps
    // concurrent runs apart.
    static const bool written = [] {
        const std::string file =
            (std::filesystem::temp_directory_path() / ("nerith-bench-movie-" + std::to_string(::getpid()) + ".wmv"))
                .string();
        if (!videoset::writePatternMovie(file, 64, 36, 15, kMovieFrames, true))
            return false;
        // This call constructs the static path before the handler is registered. Exit handlers and
        // static destructors run in reverse order, so the file is removed while the string still
        // exists.
        benchMoviePath() = file;
        std::atexit(&removeBenchMovie);
        return true;
    }();
    static const std::string none;
    return written ? benchMoviePath() : none;
}

void BM_MovieFrameDecodedPresentedAndFetched(benchmark::State& state) {
    if (benchMovie().empty() || platform::media::builtInMediaSource() == nullptr) {
        state.SkipWithError("no movie codec in this build");
        return;
    }
    OverlayBenchScene scene;
    if (!scene.open()) {
        state.SkipWithError("no device");
        return;
    }
    // Time moves only through advanceMediaTime from here on, which makes each iteration ask for
    // the next frame whatever the machine's speed.
    platform::media::mediaTestControls().manualTime = true;
    vxgl::CDX11VideoPlayer* player = vxgl::createVideoPlayer(scene.device, nullptr, &scene.heap);
    const std::vector<uint8_t> bytes = videoset::writeVideoStreamset({0}, {});
    vxgl::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, bytes.size());
    vxgl::CVideoStreamset* set = vxgl::createVideoStreamsetForFile(&stream, benchMovie().c_str(), &scene.heap);
    // A failure on any step skips the timed loop but not the clean-up below, which therefore
    // checks both pointers.
    if (player == nullptr || set == nullptr || !player->open(set, 0, 0) || !player->play(0, -1)) {
        state.SkipWithError("the movie does not play");
    } else {
        uint32_t frame = 0;
        for (auto _ : state) {
            // Restarts before the movie can run out. After a restart, thirty advances follow
            // before the next one, 19,999,980 ticks in all against a length of 20,000,000. The
            // stop and play fall inside the timed region, spread over about thirty iterations.
            if (++frame >= kMovieFrames) {
                player->stop();
                player->play(0, -1);
                frame = 0;
            }
            platform::media::advanceMediaTime(player->getGraph(), kMovieFrameTicks);
            benchmark::DoNotOptimize(player->getFrame());
        }
    }
    if (set != nullptr)
        set->release();
    if (player != nullptr)
        player->release();
    // These controls are global, so they are put back for whichever benchmark runs next.
    platform::media::resetMediaTestControls();
}
BENCHMARK(BM_MovieFrameDecodedPresentedAndFetched);

void BM_MovieFrameDecodedAndConvertedAlone(benchmark::State& state) {
    platform::media::MediaSourceFactory open = platform::media::builtInMediaSource();
    if (benchMovie().empty() || open == nullptr) {
        state.SkipWithError("no movie codec in this build");
        return;
    }
    std::unique_ptr<platform::media::MediaSource> source = open(benchMovie());
    platform::media::DecodedFrame frame;
    for (auto _ : state) {
        // At the end of the movie the source is rewound and the first frame decoded instead, so
        // each iteration still asks for a frame; the seek is part of the measured time.
        if (!source->nextFrame(frame)) {
            source->seek(0);
            source->nextFrame(frame);
        }
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}
BENCHMARK(BM_MovieFrameDecodedAndConvertedAlone);

} // namespace

BENCHMARK_MAIN();
