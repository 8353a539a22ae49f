// The framework object: one per process, made by the game (its application class derives from it
// and overrides the application slots). It initialises every service on the main thread, starts
// the rest on the game thread, runs one frame per doFrame call with the loading thread and the
// loading screen beside it, and takes everything down again in reverse order.
#pragma once

#include <atomic>
#include <cstdint>

#include "ambrix/system/AppProfile.h"
#include "ambrix/core/FrameworkDX11.h"
#include "ambrix/memory/Heap.h"
#include "vxgl/system/SimpleThread.h"

namespace vxgl {
class CHeadUpDisplay;
} // namespace vxgl

namespace ambrix {

class AXNowLoading;

class AXFramework : public AXFrameworkDX11 {
public:
    static constexpr const char* kProfileName = "NRsetting";
    // Ceiling of the frame delta, about three frames at 59.94 Hz (bits 0x3D4D0148).
    static constexpr float kMaxFrameDelta = 0.05005005f;
    // How long a reproducible run's frame waits for the background work before going on anyway.
    static constexpr uint32_t kBackgroundRestLimitMs = 30000;
    static constexpr uint32_t kDefaultClearColor = 0xFFFFFFFFu;
    // Answer of initializeFramework when no device level works.
    static constexpr int kInitDeviceFailed = 5;
    // Answers when the engine system or the heap objects cannot be made.
    static constexpr int kInitSystemFailed = 2;
    static constexpr int kInitHeapsFailed = 3;
    static constexpr uint32_t kLoadingThreadStackSize = 0x40000;
    static constexpr int32_t kLoadingThreadPriority = 2;
    static constexpr const char* kLoadingThreadName = "m_pLoadingThread";
    static constexpr uint32_t kNowLoadingThreadStackSize = 0x10000;
    static constexpr int32_t kNowLoadingThreadPriority = 4;
    static constexpr const char* kNowLoadingThreadName = "m_pNowLoadingThread";
    // Pauses of the shut-down that let threads still leaving their loops finish.
    static constexpr uint32_t kShutdownSettleMilliseconds = 100;

    // Publishes the object as the process's framework.
    AXFramework();
    ~AXFramework() override;

    // The process's framework object, or null.
    static AXFramework* getInstance();

    int initializeFramework() override;
    int finalizeFramework() override;

    // Application slots; the framework's own answer 0 and do nothing.
    virtual int initialize() { return 0; }
    virtual int loadResources() { return 0; }
    virtual int finalize() { return 0; }
    virtual int beginFrame(float delta) { return 0; }
    virtual int animate(float delta) { return 0; }
    virtual int renderFrame(AXGraphicsDevice* device) { return 0; }
    virtual void preRender() {}

    // Game thread: the services in order, the application's initialisation, the loading thread.
    int startup();
    // Main thread, from finalizeFramework: the services in reverse order.
    void terminateSubsystems();
    // Tries the device levels in order; true at the first that works.
    bool createDevice();
    // Stops the loading screen and sets the quit flag.
    void requestQuit();

    // One frame; answers 0.
    int doFrame();
    int drawFrame(AXGraphicsDevice* device);
    static void lockFrame();
    static void unlockFrame();
    // Replaces the loading screen by `nowLoading` (owned from now on; deleted when replaced or at
    // shut-down) and starts its thread.
    void startNowLoading(AXNowLoading* nowLoading);
    AXNowLoading* getNowLoading() const { return m_nowLoading; }

    AXHeap* getHeap(int kind) const;
    AXHeap* getHeap1() const { return getHeap(HEAP_KIND_VXGL_SYSTEM); }
    AXHeap* getHeap2() const { return getHeap(HEAP_KIND_SYSTEM); }
    AXHeap* getHeap3() const { return getHeap(HEAP_KIND_USER); }
    AXHeap* getHeap4() const { return getHeap(HEAP_KIND_SCREEN_LAYOUT); }
    AXHeap* getHeap5() const { return getHeap(HEAP_KIND_MOVIE); }
    AXHeap* getHeap6() const { return getHeap(HEAP_KIND_SOUND); }
    AppProfile& getProfile() { return m_profile; }
    // The engine's head-up display, or null while none exists.
    vxgl::CHeadUpDisplay* getHeadUpDisplay() const;

    float getFrameDelta() const { return m_frameDelta; }
    void setFrameDelta(float delta) { m_frameDelta = delta; }
    // The next frame's delta time is 0 (its previous tick is taken afresh).
    void setFirstFrame() { m_firstFrame = true; }
    // The frame's time before the ceiling cuts it (the clock's, or the fixed step).
    float getRawFrameDelta() const { return m_rawFrameDelta; }
    // For a caller that drives the frames itself (a test): the time the next reader takes as the frame's.
    void setRawFrameDelta(float seconds) { m_rawFrameDelta = seconds; }
    float getMaxFrameDelta() const { return m_maxFrameDelta; }
    // Puts the ceiling back to kMaxFrameDelta.
    void setMaxFrameDelta() { m_maxFrameDelta = kMaxFrameDelta; }
    // The largest frame time the loop passes on (a battle raises it to 1 s while it runs).
    void setFrameDeltaCeiling(float seconds) { m_maxFrameDelta = seconds; }
    // When above 0, every frame lasts this long whatever the clock says (reproducible runs);
    // 0 goes back to the clock.
    void setFixedFrameDelta(float seconds) { m_fixedFrameDelta = seconds; }
    float getFixedFrameDelta() const { return m_fixedFrameDelta; }
    // On: each frame starts only once the background work (loading thread, file reads, resource
    // loads) has come to rest, so loads finish in the same frame on every run (reproducible runs).
    void setRestBeforeFrame(bool on) { m_restBeforeFrame = on; }
    bool getRestBeforeFrame() const { return m_restBeforeFrame; }
    // The loading thread marks the spans in which it waits for the game thread: it is at rest
    // while `stillWaiting(context)` holds (asked on the game thread), and a frame that waited for
    // it would wait for itself. Once the condition turns, the thread counts as busy until it
    // marks the span's end (nullptr), so the frame after the turn waits for its next step.
    using LoadingWaitCondition = bool (*)(void* context);
    void setLoadingWaitsForGame(LoadingWaitCondition stillWaiting, void* context);
    uint32_t getClearColor() const { return m_clearColor; }
    void setClearColor(uint32_t color) { m_clearColor = color; }
    bool isLoadingFinished() const { return m_loadingFinished.load(std::memory_order_acquire); }
    bool isQuitRequested() const { return m_quitRequested.load(std::memory_order_acquire); }
    uint32_t getApplicationValue() const { return m_applicationValue; }
    void setApplicationValue(uint32_t value) { m_applicationValue = value; }
    uint32_t getMainThreadId() const { return m_mainThreadId; }
    int32_t getFrameCount() const { return m_frameCount.load(); }
    bool hasLoadingThread() const { return m_loadingThread != nullptr; }

private:
    static uint32_t loadingThreadMain(vxgl::CDX11SimpleThread* thread, void* framework);
    static bool loadingAtRest(void* framework);
    static uint32_t nowLoadingThreadMain(vxgl::CDX11SimpleThread* thread, void* nowLoading);
    void stopNowLoading();
    void joinLoadingThread();

    std::atomic<bool> m_quitRequested{false};
    std::atomic<bool> m_loadingFinished{false};
    std::atomic<LoadingWaitCondition> m_loadingWait{nullptr};
    std::atomic<void*> m_loadingWaitContext{nullptr};
    bool m_restBeforeFrame = false;
    uint8_t m_spareFlag = 0;
    bool m_firstFrame = true;
    float m_frameDelta = 0.0f;
    float m_rawFrameDelta = 0.0f;
    float m_maxFrameDelta = kMaxFrameDelta;
    float m_fixedFrameDelta = 0.0f;
    int64_t m_previousTick = 0;
    uint32_t m_clearColor = kDefaultClearColor;
    AXNowLoading* m_nowLoading = nullptr;
    // Guards m_nowLoading between its replacement (game thread) and requestQuit (any thread).
    SpinLock m_nowLoadingLock{-1, 0};
    vxgl::CDX11SimpleThread* m_loadingThread = nullptr;
    vxgl::CDX11SimpleThread* m_nowLoadingThread = nullptr;
    bool m_loadingThreadStarted = false;
    AppProfile m_profile{kProfileName};
    uint32_t m_applicationValue = 0;
    uint8_t m_applicationFlag = 0;
    uint32_t m_mainThreadId = 0;
    std::atomic<int32_t> m_frameCount{0};
};

// Steps sound device 0 when it exists, then has the graphics device execute and present.
void presentFrame();

} // namespace ambrix
