// The stand-in application's slots and its summary.
#include "NerithApp.h"

#include <cstdio>

#include "ambrix/AppLockTable.h"
#include "ambrix/Memory.h"
#include "platform/Threads.h"
#include "vxgl/Log.h"

// Runs the application's slots and gathers the figures printed at the end. The loading screen
// counts its draws, starts and stops in atomics of its own, and its destructor copies them into
// the app's summary. Until the screen is destroyed, the summary therefore shows zeros for it. The
// frame slots add to the same summary, finalize puts in the heap figures, and printSummary reads
// only these stored values.
NerithLoadingScreen::~NerithLoadingScreen() {
    if (m_sink != nullptr)
        *m_sink = LoadingScreenFigures{draws.load(), starts.load(), stops.load()};
}

int NerithLoadingScreen::render(ambrix::AXGraphicsDevice*) {
    draws.fetch_add(1);
    return 0;
}

void NerithLoadingScreen::onStart() {
    starts.fetch_add(1);
    debugPrintf("app: loading screen starts drawing\n");
}

void NerithLoadingScreen::onStop() {
    stops.fetch_add(1);
    debugPrintf("app: loading screen stops drawing\n");
}

int NerithApp::initialize() {
    ambrix::initAppLockTable();
    m_summary.initialized = true;
    // The screen keeps a pointer into m_summary and writes through it when destroyed, so the app
    // must outlive the screen.
    m_loadingScreen = new NerithLoadingScreen(&m_summary.loadingScreen);
    startNowLoading(m_loadingScreen);
    debugPrintf("app: initialised; loading screen on its thread; quitting after %d frames\n", m_frameLimit);
    return 0;
}

int NerithApp::loadResources() {
    debugPrintf("app: loading resources (%u ms)\n", m_loadMilliseconds);
    // Sleeping in short steps lets a quit request end the load after the current step. The time
    // rounds up to whole steps: 25 ms sleeps three times, 30 ms in all, and 0 does not sleep.
    for (uint32_t waited = 0; waited < m_loadMilliseconds && !isQuitRequested(); waited += kLoadStepMilliseconds)
        platform::Sleep(kLoadStepMilliseconds);
    debugPrintf("app: resources loaded\n");
    return 0;
}

int NerithApp::beginFrame(float) {
    // The initial -1 means not seen yet, so only the first frame that finds loading finished is
    // stored.
    if (m_summary.loadingFinishedFrame < 0 && isLoadingFinished())
        m_summary.loadingFinishedFrame = getFrameCount();
    m_summary.totalSeconds += getRawFrameDelta();
    if (getRawFrameDelta() > m_summary.longestFrame)
        m_summary.longestFrame = getRawFrameDelta();
    return 0;
}

int NerithApp::animate(float) {
    ++m_summary.frames;
    // The counter was just raised, so frames count from 1 and this matches on the 30th call alone.
    if (m_summary.frames == kMapBuildFrame && m_loadingScreen != nullptr) {
        debugPrintf("app: frame %d builds a map; waiting for the loading screen\n", m_summary.frames);
        m_loadingScreen->showAndWait();
    }
    // A limit of 0 or less never quits. Frames may still run after the request, and the last test
    // keeps them from asking again.
    if (m_frameLimit > 0 && m_summary.frames >= m_frameLimit && !isQuitRequested()) {
        debugPrintf("app: %d frames done; asking to quit\n", m_summary.frames);
        requestQuit();
    }
    return 0;
}

int NerithApp::renderFrame(ambrix::AXGraphicsDevice*) {
    ++m_summary.renderedFrames;
    return 0;
}

int NerithApp::finalize() {
    // The loading screen was destroyed just before this; its counts were kept by the screen.
    m_loadingScreen = nullptr;
    // A kind without a heap keeps its zero figures.
    for (int kind = ambrix::HEAP_KIND_VXGL_GLOBAL; kind < ambrix::HEAP_KIND_COUNT; ++kind) {
        if (vxgl::IMemoryAllocator* heap = getHeapByKind(kind)) {
            m_summary.heaps[kind].peakUsed = uint64_t(heap->getPeakUsedSize());
            m_summary.heaps[kind].total = heap->getTotalSize();
        }
    }
    ambrix::releaseAppLockTable();
    debugPrintf("app: finalised after %d frames\n", m_summary.frames);
    return 0;
}

void NerithApp::printSummary(const char* settingsPath) const {
    const Summary& s = m_summary;
    // With 61 frames in 1.2 s, 60 are timed and the average is 20 ms; with one frame or none it
    // prints 0 instead of dividing by zero.
    const int32_t timed = s.frames > 1 ? s.frames - 1 : 0; // the first frame has no time
    std::printf("nerith: %d frames (%d rendered) in %.2f s; frame time %.2f ms average, %.2f ms longest\n",
                s.frames, s.renderedFrames, s.totalSeconds, timed > 0 ? s.totalSeconds * 1000.0 / timed : 0.0,
                double(s.longestFrame) * 1000.0);
    std::printf("nerith: resources loaded by frame %d; loading screen: %u frames drawn, started %u, stopped %u\n",
                s.loadingFinishedFrame, s.loadingScreen.draws, s.loadingScreen.starts, s.loadingScreen.stops);
    std::printf("nerith: heaps, peak used of size:");
    for (int kind = ambrix::HEAP_KIND_VXGL_GLOBAL; kind < ambrix::HEAP_KIND_COUNT; ++kind)
        std::printf("%s %s %.1f KiB of %llu MiB", kind == 0 ? "" : ",", ambrix::kHeapInfo[kind].shortName,
                    double(s.heaps[kind].peakUsed) / 1024.0, (unsigned long long)(s.heaps[kind].total >> 20));
    std::printf("\nnerith: settings written to %s\n", settingsPath);
}
