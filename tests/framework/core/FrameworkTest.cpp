// The framework object's life with recording services: initialisation and finalisation on the
// calling thread, and whole runs through WinMain (instance lock, game thread, loading thread,
// message pump, shut-down) including a second instance, a device that fails at every level and a
// close request from outside.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "ambrix/core/FrameLocks.h"
#include "ambrix/core/WinMain.h"
#include "platform/system/Environment.h"
#include "platform/system/InstanceLock.h"
#include "platform/window/Signals.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/System.h"

#include <cstring>

using namespace frameworktest;

namespace {

// Calls made by startup(), after the device and shader globals are ready. The file system comes
// first and the application's own initialize last, when the services it may use are up.
const std::vector<std::string> kStartupOrder = {
    "startFileSystem(heap1)", "startResourceLoader(5,64)", "startInput", "startSound(heap6)", "startShaderTables",
    "startTaskLists", "startSharedRenderResources", "startSceneRenderer", "createSpatialContext(32768)", "start2D", "startPostEffectRegistry",
    "startEffectSystem", "steamSetup", "createCpuInfo", "app.initialize"};

// This is not the start-up order reversed: the task lists end before app.finalize, and the shared
// render resources before the scene renderer. The file system outlives the resource loader, and
// the device is released last.
const std::vector<std::string> kShutdownOrder = {
    "clearGlobalShaderResources", "endTaskLists", "app.finalize", "endPostEffectRegistry", "endEffectSystem",
    "end2D", "endSharedRenderResources", "endSceneRenderer", "endShaderTables", "endSound", "endInput", "endResourceLoader",
    "releaseSpatialContext", "endFileSystem", "destroyCpuInfo", "releaseShaderGlobals", "device.release"};

std::vector<std::string> tail(const std::vector<std::string>& calls, size_t count) {
    // The count is capped at the log's size, so a log that is too short gives a failed comparison
    // and not an iterator before the beginning.
    return std::vector<std::string>(calls.end() - std::min(count, calls.size()), calls.end());
}

// Unlike a fixture that initialises the framework in SetUp, this one only prepares the
// surroundings; each test initialises the framework itself or lets WinMain do it.
class FrameworkTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        platform::setClockSource(nullptr); // whole runs use the machine's clock
        // The instance lock lives in the fixture's own folder under a test name. Both settings are
        // process-wide, so TearDown clears them before the next test.
        platform::SetEnvironmentVariableA(platform::kLockDirectoryVariable, folder.path().c_str());
        ambrix::setInstanceLockName(kLockName);
    }
    void TearDown() override {
        ambrix::setInstanceLockName(nullptr);
        platform::SetEnvironmentVariableA(platform::kLockDirectoryVariable, nullptr);
        FrameworkFixture::TearDown();
    }
    // No application is passed in, so the test has to construct and prepare one first and keep it
    // alive until WinMain returns.
    int runWinMain() { return ambrix::WinMain(platform::GetModuleHandleA(nullptr), nullptr, "", 1); }

    static constexpr const char* kLockName = "nerith-framework-test";
};

TEST_F(FrameworkTest, InitialisationAndFinalisationCallTheServicesInOrder) {
    RecordingApp app{&log};
    prepare(app);
    // Bit n refuses quality level n. With 8 and 7 refused, the third attempt, level 6, is the
    // first to succeed and is the level stored in the device parameters.
    subsystems.refusedLevels = (1u << 8) | (1u << 7);
    ASSERT_EQ(app.initializeFramework(), 0);
    EXPECT_EQ(log.calls(), (std::vector<std::string>{"createGraphicsDevice", "device.create(8)", "device.create(7)",
                                                      "device.create(6)", "device.resetRenderStates",
                                                      "initShaderGlobals"}));
    const ambrix::AXDeviceParams& params = ambrix::getDeviceParams();
    EXPECT_EQ(params.displayMode.qualityLevel, 6);
    EXPECT_EQ(params.displayMode.width, 1280u);
    EXPECT_EQ(params.displayMode.height, 720u);
    EXPECT_EQ(params.deviceSettings.windowed, 1);
    EXPECT_EQ(params.deviceSettings.options & 1u, 1u);
    EXPECT_EQ(params.deviceSettings.multithreadProtected, 1);
    EXPECT_EQ(params.deviceSettings.lockImmediateContext, 1);
    EXPECT_EQ(params.deviceSettings.window, ambrix::AXFrameworkDX11::getMainWindow());
    EXPECT_EQ(params.systemDesc.fileDevice.flags, 0x20002);
    EXPECT_EQ(params.systemDesc.fileDevice.requestSlots, 12);
    EXPECT_EQ(params.systemDesc.fileDevice.mountSlots, 7);
    EXPECT_EQ(app.getMainThreadId(), platform::GetCurrentThreadId());
    EXPECT_EQ(vxgl::getLogFlags(), vxgl::kLogFlagsStartup);
    // Each kind in this range needs a heap and a critical section of its own. The inner loop
    // compares a kind with the lower ones, so each pair is checked once.
    for (int kind = ambrix::HEAP_KIND_VXGL_SYSTEM; kind < ambrix::HEAP_KIND_COUNT; ++kind) {
        EXPECT_NE(app.getHeap(kind), nullptr) << kind;
        EXPECT_NE(app.getHeapCriticalSection(kind), nullptr) << kind;
        for (int other = ambrix::HEAP_KIND_VXGL_SYSTEM; other < kind; ++other)
            EXPECT_NE(app.getHeapCriticalSection(kind), app.getHeapCriticalSection(other)) << kind << " " << other;
    }
    EXPECT_EQ(app.getHeapCriticalSection(ambrix::HEAP_KIND_VXGL_GLOBAL), nullptr);
    EXPECT_EQ(getContainerHeap(), app.getHeap2());
    EXPECT_TRUE(ambrix::hasRenderLock());
    EXPECT_TRUE(ambrix::hasGpuWaitLock());

    log.clear();
    EXPECT_EQ(app.finalizeFramework(), 0);
    // startup() was never called here, yet the full list of end steps runs, so finalisation does
    // not depend on which services were started.
    EXPECT_EQ(log.calls(), kShutdownOrder);
    EXPECT_EQ(getHeapByKind(ambrix::HEAP_KIND_USER), nullptr);
    for (int kind = ambrix::HEAP_KIND_VXGL_SYSTEM; kind < ambrix::HEAP_KIND_COUNT; ++kind)
        EXPECT_EQ(app.getHeapCriticalSection(kind), nullptr) << kind;
    EXPECT_EQ(getDefaultHeap(), nullptr);
    EXPECT_EQ(vxgl::getSystem(), nullptr);
    EXPECT_FALSE(ambrix::hasRenderLock());
    EXPECT_EQ(ambrix::AXFrameworkDX11::getMainWindow(), nullptr);
    // With the heaps, system, locks, window and device gone, the process is ready for another
    // initialisation by a later test.
    EXPECT_EQ(app.getGraphicsDevice(), nullptr);
    // A first run writes back every display key it read.
    EXPECT_EQ(settingsText(), "[Graphics]\nScreenWidth=1280\nScreenHeight=720\nAntiQuality=0\nDepthOfField=1\n"
                              "[Window]\nFullScreen=0\n");
}

TEST_F(FrameworkTest, ADeviceFailingAtEveryLevelFailsInitialisationAndFinalisesCleanly) {
    RecordingApp app{&log};
    prepare(app);
    subsystems.refusedLevels = ~0u;
    EXPECT_EQ(app.initializeFramework(), ambrix::AXFramework::kInitDeviceFailed);
    // Levels are tried from high to low, 8, 7, 6, 3, 2 and 0, and the device object is released
    // once the last one fails. The render states and shader globals are not touched.
    EXPECT_EQ(log.calls(), (std::vector<std::string>{"createGraphicsDevice", "device.create(8)", "device.create(7)",
                                                      "device.create(6)", "device.create(3)", "device.create(2)",
                                                      "device.create(0)", "device.release"}));
    EXPECT_EQ(app.getGraphicsDevice(), nullptr);
    EXPECT_FALSE(ambrix::hasRenderLock());

    log.clear();
    // Finalising is allowed after a failed initialisation and still answers 0. It makes the same
    // calls as usual except for the device's release, which has already happened.
    EXPECT_EQ(app.finalizeFramework(), 0); // no loading thread to wait for
    std::vector<std::string> expected = kShutdownOrder;
    expected.pop_back(); // the device is already gone
    EXPECT_EQ(log.calls(), expected);
    EXPECT_EQ(vxgl::getSystem(), nullptr);
}

// Checks the Close item while loading runs, lets loading finish, then quits once the pump has
// made the Close item available.
class CloseItemApp final : public RecordingApp {
public:
    using RecordingApp::RecordingApp;
    Gate gate;
    // Written from the game thread during frames and read by the test thread once WinMain has
    // returned, hence atomic.
    std::atomic<bool> greyedWhileLoading{false};
    std::atomic<bool> availableAfterLoading{false};

protected:
    void onAnimate(int32_t frame, float) override {
        const uint32_t state = platform::GetMenuState(
            platform::GetSystemMenu(ambrix::AXFrameworkDX11::getMainWindow(), false), platform::kScClose, 0);
        // The menu state was read before the gate opens, so loading is still held when it is
        // judged. The gate opens whatever the answer, so a failed check cannot stall the run.
        if (frame == 1) {
            greyedWhileLoading = state == platform::kMfGrayed && !isLoadingFinished();
            gate.open();
        } else if (isLoadingFinished() && state == platform::kMfEnabled) {
            // Loading ends on one thread and the message pump enables the item on another, so the
            // two need not show in the same frame. The application keeps running frames until both
            // are seen.
            availableAfterLoading = true;
            requestQuit();
        } else if (frame > 5000000) {
            requestQuit(); // the Close item never came; the expectations below fail
        }
    }
};

TEST_F(FrameworkTest, WinMainRunsStartupFramesAndShutdownInOrder) {
    CloseItemApp app{&log};
    prepare(app);
    app.loadGate = &app.gate;
    app.quietFrames = true;
    subsystems.quietFrames = true;
    const uint32_t mainThread = platform::GetCurrentThreadId();

    EXPECT_EQ(runWinMain(), 0);

    const std::vector<std::string> calls = log.calls();
    EXPECT_EQ(calls.front(), "steamInit");
    std::vector<std::string> expected = {"steamInit", "createGraphicsDevice", "device.create(8)",
                                         "device.resetRenderStates", "initShaderGlobals"};
    expected.insert(expected.end(), kStartupOrder.begin(), kStartupOrder.end());
    expected.push_back("app.loadResources");
    expected.push_back("steamShutdown");
    // The number of frames depends on timing, so the start is checked for order only. The end is
    // compared exactly, from steamShutdown to the device's release.
    EXPECT_TRUE(inOrder(calls, expected));
    std::vector<std::string> shutdown = {"steamShutdown"};
    shutdown.insert(shutdown.end(), kShutdownOrder.begin(), kShutdownOrder.end());
    EXPECT_EQ(tail(calls, shutdown.size()), shutdown);

    EXPECT_TRUE(app.greyedWhileLoading);
    EXPECT_TRUE(app.availableAfterLoading);
    // One frame is needed to see the item greyed and a later one to see it available.
    EXPECT_GE(app.getFrameCount(), 2);
    EXPECT_TRUE(platform::isImeDisabled(mainThread));
    EXPECT_EQ(ambrix::AXFrameworkDX11::getMainWindow(), nullptr);
    EXPECT_FALSE(settingsText().empty());
    EXPECT_EQ(platform::getQueuedMessageCount(), 0);

    // The lock was given back.
    platform::InstanceLock* lock = platform::CreateInstanceLock(kLockName);
    // The lock can be created again only if WinMain closed its own; a lock still held would make
    // the next run act as a second instance.
    EXPECT_NE(lock, nullptr);
    platform::CloseInstanceLock(lock);
}

TEST_F(FrameworkTest, ASecondInstanceReturnsZeroAtOnce) {
    // The test holds the lock itself and so plays the first instance, within the same process.
    platform::InstanceLock* first = platform::CreateInstanceLock(kLockName);
    ASSERT_NE(first, nullptr);
    RecordingApp app{&log};
    prepare(app);
    EXPECT_EQ(runWinMain(), 0);
    platform::CloseInstanceLock(first);
    // Zero is also what a normal run returns, so the empty log, the missing window and the
    // unwritten settings are what show that nothing was started.
    EXPECT_TRUE(log.calls().empty());
    EXPECT_EQ(ambrix::AXFrameworkDX11::getMainWindow(), nullptr);
    EXPECT_TRUE(settingsText().empty());
}

TEST_F(FrameworkTest, WinMainAnswersOneWhenNoDeviceLevelWorks) {
    RecordingApp app{&log};
    prepare(app);
    subsystems.refusedLevels = ~0u;
    EXPECT_EQ(runWinMain(), 1);
    EXPECT_EQ(log.find("app.initialize"), -1);
    EXPECT_EQ(log.find("app.loadResources"), -1);
    EXPECT_EQ(log.find("startFileSystem(heap1)"), -1);
    // Every shut-down step ran and tolerated what never started.
    const int steam = log.find("steamShutdown");
    // This has to be an ASSERT, because the position is the starting point of the next search and
    // -1 would make no sense there.
    ASSERT_GE(steam, 0);
    EXPECT_GE(log.find("endFileSystem", steam), 0);
    EXPECT_EQ(vxgl::getSystem(), nullptr);
    // The failing path must give the instance lock back too, or the program could not be started
    // again.
    platform::InstanceLock* lock = platform::CreateInstanceLock(kLockName);
    EXPECT_NE(lock, nullptr);
    platform::CloseInstanceLock(lock);
}

// Asks, from inside a frame, for what a SIGINT handler asks.
class CloseRequestApp final : public RecordingApp {
public:
    using RecordingApp::RecordingApp;

protected:
    void onAnimate(int32_t frame, float) override {
        // The request is posted in one frame only, so the count checked after the run rises by
        // exactly one.
        if (frame == 3)
            platform::postCloseRequest();
    }
};

TEST_F(FrameworkTest, ACloseRequestFromOutsideShutsDownInOrder) {
    CloseRequestApp app{&log};
    prepare(app);
    app.quietFrames = true;
    subsystems.quietFrames = true;
    // The counter belongs to the process and may already have moved in earlier tests, so only the
    // difference is compared.
    const uint32_t requestsBefore = platform::getCloseRequestCount();
    EXPECT_EQ(runWinMain(), 0);
    EXPECT_EQ(platform::getCloseRequestCount(), requestsBefore + 1);
    EXPECT_TRUE(app.isQuitRequested());
    // A request from outside ends in the same sequence as the application's own quit, with no step
    // left out.
    EXPECT_EQ(tail(log.calls(), kShutdownOrder.size()), kShutdownOrder);
    EXPECT_FALSE(settingsText().empty());
}

TEST(RootPathTest, NamesWithAColonPassAndOthersGetTheRootPrefix) {
    ambrix::runStartupHooks();
    struct Case {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"Data/x", "ROOT:Data/x"},
        {"RES:Data/x", "RES:Data/x"},
        {"", "ROOT:"},
        {"Script/a.nut", "ROOT:Script/a.nut"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ambrix::makeRootPath(c.name), c.expected) << c.name;
    // The prefix and 600 letters make 605 characters, more than the buffer holds. The result is
    // cut to the buffer size less one for the terminator, and the name loses its end while the
    // prefix stays whole.
    const std::string longName(600, 'a');
    const char* cut = ambrix::makeRootPath(longName.c_str());
    EXPECT_EQ(std::strlen(cut), ambrix::kRootPathBufferSize - 1);
    EXPECT_EQ(std::string(cut, 5), "ROOT:");
}

} // namespace
