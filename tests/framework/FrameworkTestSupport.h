// Recording stand-ins for the framework's services, graphics device and application, a clock the
// tests move by hand from any thread, and a fixture that brings a framework up on small memory
// with its settings file in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "../platform/TempFolder.h"
#include "ambrix/core/Framework.h"
#include "ambrix/core/GraphicsDevice.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/core/NowLoading.h"
#include "ambrix/core/Subsystems.h"
#include "platform/system/Clock.h"
#include "platform/threads/Threads.h"
#include "platform/window/Window.h"

namespace frameworktest {

// Calls in the order they were made, from any thread.
class CallLog {
public:
    void add(const std::string& call) {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(call);
    }
    std::vector<std::string> calls() const {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_calls.clear();
    }
    // Position of the first call named `call` at or after `from`; -1 when absent.
    int find(const std::string& call, int from = 0) const {
        std::lock_guard lock(m_mutex);
        for (size_t i = size_t(std::max(from, 0)); i < m_calls.size(); ++i)
            if (m_calls[i] == call)
                return int(i);
        return -1;
    }
    int count(const std::string& call) const {
        std::lock_guard lock(m_mutex);
        return int(std::count(m_calls.begin(), m_calls.end(), call));
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// True when `expected` occurs in `calls` in this order (other calls may lie between).
inline bool inOrder(const std::vector<std::string>& calls, const std::vector<std::string>& expected) {
    size_t at = 0;
    for (const std::string& call : calls)
        if (at < expected.size() && call == expected[at])
            ++at;
    return at == expected.size();
}

// A performance counter the test moves; safe to read and move from several threads.
class SharedClock final : public platform::ClockSource {
public:
    static constexpr int64_t kFrequency = 10'000'000;
    std::atomic<int64_t> ticks{1'000'000};

    bool counter(int64_t* count) override {
        *count = ticks.load();
        return true;
    }
    bool frequency(int64_t* frequency) override {
        *frequency = kFrequency;
        return true;
    }
    int32_t processClock() override { return int32_t(ticks.load() / (kFrequency / 1000)); }
    void advanceSeconds(double seconds) { ticks.fetch_add(int64_t(seconds * double(kFrequency))); }
};

class RecordingDevice final : public ambrix::AXGraphicsDevice {
public:
    RecordingDevice(CallLog* log, uint32_t refusedLevels) : m_log(log), m_refusedLevels(refusedLevels) {}

    bool createDevice(const ambrix::AXDeviceParams& params) override {
        const int32_t level = params.displayMode.qualityLevel;
        m_log->add("device.create(" + std::to_string(level) + ")");
        return (m_refusedLevels & (1u << level)) == 0;
    }
    void resetRenderStates() override { m_log->add("device.resetRenderStates"); }
    bool beginFrame(uint32_t clearFlags, uint32_t, float, uint8_t) override {
        if (quiet.load())
            return acceptFrames.load() && enter(clearFlags);
        m_log->add("device.beginFrame(" + std::to_string(clearFlags) + ")");
        return acceptFrames.load() && enter(clearFlags);
    }
    void clear(uint32_t flags, uint32_t, float, uint8_t) override {
        if (!quiet.load())
            m_log->add("device.clear(" + std::to_string(flags) + ")");
    }
    void endFrame(int32_t argument) override {
        if (!quiet.load())
            m_log->add("device.endFrame(" + std::to_string(argument) + ")");
    }
    void releaseBoundObjects() override {
        if (!quiet.load())
            m_log->add("device.releaseBoundObjects");
    }
    void present() override {
        if (!quiet.load())
            m_log->add("device.present");
        m_inFrame.store(false);
        presents.fetch_add(1);
    }
    uint64_t insertFence() override { return ++m_fence; }
    bool isFencePassed(uint64_t) override {
        fencePolls.fetch_add(1);
        return fencePolls.load() > pollsBeforeIdle.load();
    }
    void release() override {
        m_log->add("device.release");
        delete this;
    }

    // Frames begun while another frame of the device was still open.
    std::atomic<int> overlaps{0};
    std::atomic<int> gameFrames{0};
    std::atomic<int> loadingFrames{0};
    std::atomic<int> presents{0};
    std::atomic<bool> acceptFrames{true};
    std::atomic<bool> quiet{false};
    std::atomic<int> fencePolls{0};
    std::atomic<int> pollsBeforeIdle{0};

private:
    bool enter(uint32_t clearFlags) {
        if (m_inFrame.exchange(true))
            overlaps.fetch_add(1);
        (clearFlags == 0 ? loadingFrames : gameFrames).fetch_add(1);
        return true;
    }

    CallLog* m_log;
    uint32_t m_refusedLevels;
    std::atomic<bool> m_inFrame{false};
    uint64_t m_fence = 0;
};

// Every hook records its name; the graphics device is a RecordingDevice.
class RecordingSubsystems final : public ambrix::AXSubsystems {
public:
    explicit RecordingSubsystems(CallLog* log) : m_log(log) {}

    uint32_t refusedLevels = 0;
    RecordingDevice* device = nullptr;
    // While set, the per-frame hooks are not recorded (long runs).
    std::atomic<bool> quietFrames{false};

    bool steamInit() override { return add("steamInit"), true; }
    void steamShutdown() override { add("steamShutdown"); }
    ambrix::AXGraphicsDevice* createGraphicsDevice(const ambrix::AXDeviceParams&, vxgl::IMemoryAllocator*) override {
        add("createGraphicsDevice");
        device = new RecordingDevice(m_log, refusedLevels);
        return device;
    }
    void initShaderGlobals(vxgl::IMemoryAllocator*) override { add("initShaderGlobals"); }
    void clearGlobalShaderResources() override { add("clearGlobalShaderResources"); }
    void releaseShaderGlobals() override { add("releaseShaderGlobals"); }

    void startFileSystem(vxgl::IMemoryAllocator* heap) override {
        add(heap != nullptr && heap == getHeapByKind(ambrix::HEAP_KIND_VXGL_SYSTEM) ? "startFileSystem(heap1)"
                                                                                   : "startFileSystem(?)");
    }
    void startResourceLoader(vxgl::IMemoryAllocator*, int32_t basePriority, int32_t value) override {
        add("startResourceLoader(" + std::to_string(basePriority) + "," + std::to_string(value) + ")");
    }
    void startInput() override { add("startInput"); }
    void startSound(vxgl::IMemoryAllocator* heap) override {
        add(heap != nullptr && heap == getHeapByKind(ambrix::HEAP_KIND_SOUND) ? "startSound(heap6)" : "startSound(?)");
    }
    void startShaderTables() override { add("startShaderTables"); }
    void startTaskLists() override { add("startTaskLists"); }
    void startSharedRenderResources() override { add("startSharedRenderResources"); }
    void startSceneRenderer() override { add("startSceneRenderer"); }
    void createSpatialContext(vxgl::IMemoryAllocator*, uint32_t entries) override {
        add("createSpatialContext(" + std::to_string(entries) + ")");
    }
    void start2D() override { add("start2D"); }
    void startPostEffectRegistry() override { add("startPostEffectRegistry"); }
    void startEffectSystem() override { add("startEffectSystem"); }
    void steamSetup() override { add("steamSetup"); }
    void createCpuInfo() override { add("createCpuInfo"); }

    void steamRunCallbacks() override { frame("steamRunCallbacks"); }
    void stepFileObjects() override { frame("stepFileObjects"); }
    void updateInput() override { frame("updateInput"); }
    void updatePadVibration(float rawDelta) override {
        lastRawDelta = rawDelta;
        frame("updatePadVibration");
    }
    void stepSound(float delta) override {
        lastDelta = delta;
        frame("stepSound");
    }
    void stepTaskLists() override { frame("stepTaskLists"); }
    void inputRenderHook() override { frame("inputRenderHook"); }
    void drawLoadingOverlay(ambrix::AXGraphicsDevice*) override { frame("drawLoadingOverlay"); }
    void stepSoundDevice() override { frame("stepSoundDevice"); }

    void endTaskLists() override { add("endTaskLists"); }
    void endPostEffectRegistry() override { add("endPostEffectRegistry"); }
    void endEffectSystem() override { add("endEffectSystem"); }
    void endSharedRenderResources() override { add("endSharedRenderResources"); }
    void end2D() override { add("end2D"); }
    void endSceneRenderer() override { add("endSceneRenderer"); }
    void endShaderTables() override { add("endShaderTables"); }
    void endSound() override { add("endSound"); }
    void endInput() override { add("endInput"); }
    void endResourceLoader() override { add("endResourceLoader"); }
    void releaseSpatialContext() override { add("releaseSpatialContext"); }
    void endFileSystem() override { add("endFileSystem"); }
    void destroyCpuInfo() override { add("destroyCpuInfo"); }

    std::atomic<float> lastDelta{-1.0f};
    std::atomic<float> lastRawDelta{-1.0f};

private:
    void add(const std::string& call) { m_log->add(call); }
    void frame(const std::string& call) {
        if (!quietFrames.load())
            m_log->add(call);
    }
    CallLog* m_log;
};

// A gate a thread waits at until the test opens it (or the framework quits).
class Gate {
public:
    void open() { m_open.store(true); }
    bool isOpen() const { return m_open.load(); }
    void wait(const ambrix::AXFramework& framework) const {
        while (!m_open.load() && !framework.isQuitRequested())
            platform::Sleep(1);
    }

private:
    std::atomic<bool> m_open{false};
};

class RecordingApp : public ambrix::AXFramework {
public:
    explicit RecordingApp(CallLog* log) : m_log(log) {}

    // Quits from animate once this many frames have run (0: never).
    int32_t quitAfterFrames = 0;
    // loadResources waits for this gate when set.
    Gate* loadGate = nullptr;
    bool quitInBeginFrame = false;
    std::atomic<bool> quietFrames{false};
    std::atomic<int32_t> animatedFrames{0};

    int initialize() override {
        m_log->add("app.initialize");
        return 0;
    }
    int loadResources() override {
        m_log->add("app.loadResources");
        if (loadGate != nullptr)
            loadGate->wait(*this);
        return 0;
    }
    int finalize() override {
        m_log->add("app.finalize");
        return 0;
    }
    int beginFrame(float) override {
        frame("app.beginFrame");
        if (quitInBeginFrame)
            requestQuit();
        return 0;
    }
    int animate(float delta) override {
        frame("app.animate");
        const int32_t frames = animatedFrames.fetch_add(1) + 1;
        onAnimate(frames, delta);
        if (quitAfterFrames > 0 && frames >= quitAfterFrames)
            requestQuit();
        return 0;
    }
    int renderFrame(ambrix::AXGraphicsDevice*) override {
        frame("app.renderFrame");
        return 0;
    }
    void preRender() override { frame("app.preRender"); }

protected:
    virtual void onAnimate(int32_t frame, float delta) {}
    CallLog* log() const { return m_log; }

private:
    void frame(const std::string& call) {
        if (!quietFrames.load())
            m_log->add(call);
    }
    CallLog* m_log;
};

// Small heaps for framework objects under test.
inline constexpr ambrix::FrameworkHeapSizes kTestHeapSizes = {1 << 20, 1 << 20, 1 << 20, 1 << 19, 1 << 19, 1 << 19};
inline constexpr uint64_t kTestEngineBlockBytes = 8 << 20;

// Prepares an application for a run: small memory, its settings file in a temporary folder, the
// recording services installed, the test's clock in place.
class FrameworkFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setClockSource(&clock);
        ambrix::setSubsystems(&subsystems);
        ambrix::initDeviceParamsDefaults();
    }
    void TearDown() override {
        ambrix::setSubsystems(nullptr);
        platform::setClockSource(nullptr);
        // The window posts WM_QUIT as it is destroyed; nothing is left for the next test.
        platform::Msg message;
        while (platform::PeekMessageA(&message, nullptr, 0, 0, platform::kPmRemove)) {
        }
    }
    void prepare(ambrix::AXFramework& app) {
        app.setMemorySizes(kTestEngineBlockBytes, kTestHeapSizes);
        app.getProfile().setPath(folder.file("NRsetting.ini").c_str());
    }
    std::string settingsText() const { return nerith_test::readWholeFile(folder.file("NRsetting.ini")); }

    nerith_test::TempFolder folder;
    SharedClock clock;
    CallLog log;
    RecordingSubsystems subsystems{&log};
};

} // namespace frameworktest
