// The application object until the game's own exists: it fills the framework's application slots
// with small stand-ins that say what they do, simulates a resource load and one map build (which
// shows the loading screen), asks to quit after a given number of frames and keeps the figures
// for the summary the executable prints at exit.
#pragma once

#include <atomic>
#include <cstdint>

#include "ambrix/Framework.h"
#include "ambrix/Heap.h"
#include "ambrix/NowLoading.h"

struct LoadingScreenFigures {
    uint32_t draws = 0;
    uint32_t starts = 0;
    uint32_t stops = 0;
};

class NerithLoadingScreen final : public ambrix::AXNowLoading {
public:
    // The figures are handed to `sink` when the framework destroys the screen.
    explicit NerithLoadingScreen(LoadingScreenFigures* sink) : m_sink(sink) {}
    ~NerithLoadingScreen() override;

    int render(ambrix::AXGraphicsDevice* device) override;
    void onStart() override;
    void onStop() override;

    std::atomic<uint32_t> draws{0};
    std::atomic<uint32_t> starts{0};
    std::atomic<uint32_t> stops{0};

private:
    LoadingScreenFigures* m_sink;
};

class NerithApp final : public ambrix::AXFramework {
public:
    // The frame whose update stands in for building a field map, a stall that shows the loading
    // screen.
    static constexpr int32_t kMapBuildFrame = 30;
    static constexpr uint32_t kLoadStepMilliseconds = 10;

    // 0 runs until the window is closed.
    void setFrameLimit(int32_t frames) { m_frameLimit = frames; }
    void setLoadMilliseconds(uint32_t milliseconds) { m_loadMilliseconds = milliseconds; }

    int initialize() override;
    int loadResources() override;
    int finalize() override;
    int beginFrame(float delta) override;
    int animate(float delta) override;
    int renderFrame(ambrix::AXGraphicsDevice* device) override;

    struct HeapFigures {
        uint64_t peakUsed = 0;
        uint64_t total = 0;
    };
    struct Summary {
        bool initialized = false;
        int32_t frames = 0;
        int32_t renderedFrames = 0;
        double totalSeconds = 0.0;
        float longestFrame = 0.0f;
        int32_t loadingFinishedFrame = -1;
        LoadingScreenFigures loadingScreen;
        HeapFigures heaps[ambrix::HEAP_KIND_COUNT];
    };
    const Summary& summary() const { return m_summary; }
    // Writes the summary to standard output.
    void printSummary(const char* settingsPath) const;

private:
    int32_t m_frameLimit = 0;
    uint32_t m_loadMilliseconds = 0;
    NerithLoadingScreen* m_loadingScreen = nullptr;
    Summary m_summary;
};
