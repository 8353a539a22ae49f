// One frame through AXFramework::doFrame on the test thread, with the test's clock: the order of
// the services' steps and the application's slots, what a quitting frame skips, the frame-time
// clamp, the loading thread's join, and waiting for the device to go idle.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

#include "FrameworkTestSupport.h"
#include "ambrix/core/FrameLocks.h"
#include "ambrix/render/RenderManager.h"

using namespace frameworktest;

namespace {

// Each test starts with an initialised framework and an empty log. Initialisation does not run
// startup(), so the services and the loading thread exist only in the tests that call it.
class FrameTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        prepare(app);
        ASSERT_EQ(app.initializeFramework(), 0);
        log.clear();
    }
    void TearDown() override {
        // The gate opens before finalisation, so a test that stopped early cannot leave the
        // loading thread blocked on it while finalizeFramework waits for that thread.
        loadGate.open();
        app.finalizeFramework();
        FrameworkFixture::TearDown();
    }

    RecordingApp app{&log};
    Gate loadGate;
};

// These eight calls are the drawing half of a full frame, kept apart because a quitting frame
// still makes all of them except app.renderFrame.
const std::vector<std::string> kDrawAndPresent = {
    "app.preRender",   "device.beginFrame(15)", "inputRenderHook", "app.renderFrame", "device.endFrame(1)",
    "device.releaseBoundObjects", "stepSoundDevice", "device.present"};

TEST_F(FrameTest, RunsTheServicesThenTheApplicationThenDrawsAndPresents) {
    app.doFrame();
    std::vector<std::string> expected = {"steamRunCallbacks", "stepFileObjects", "updateInput",
                                         "updatePadVibration", "stepSound",       "stepTaskLists",
                                         "app.beginFrame",    "app.animate"};
    expected.insert(expected.end(), kDrawAndPresent.begin(), kDrawAndPresent.end());
    // The whole log is compared, eight update calls and then eight drawing calls, so a step that
    // is added, lost or moved fails here.
    EXPECT_EQ(log.calls(), expected);
    EXPECT_EQ(app.getFrameCount(), 1);
    EXPECT_TRUE(app.wasFrameDrawn());
    // Nothing of the frame is still held.
    EXPECT_FALSE(app.getFrameLock().isLocked());
}

TEST_F(FrameTest, AQuittingFrameSkipsTheUpdateButStillDrawsAndPresents) {
    app.requestQuit();
    app.doFrame();
    std::vector<std::string> expected = kDrawAndPresent;
    expected.erase(std::find(expected.begin(), expected.end(), "app.renderFrame"));
    EXPECT_EQ(log.calls(), expected);
    EXPECT_EQ(app.getFrameCount(), 1);
}

TEST_F(FrameTest, QuittingDuringBeginFrameSkipsAnimateAndRenderFrame) {
    // The quit request is raised inside the application's own slot, after the services have
    // stepped. The frame therefore has to look at the request again after beginFrame, not just
    // once at its start.
    app.quitInBeginFrame = true;
    app.doFrame();
    EXPECT_EQ(log.count("app.beginFrame"), 1);
    EXPECT_EQ(log.count("app.animate"), 0);
    EXPECT_EQ(log.count("app.renderFrame"), 0);
    EXPECT_EQ(log.count("device.present"), 1);
}

TEST_F(FrameTest, AFrameTheDeviceRefusesIsStillPresentedAndCounted) {
    // When the device refuses the frame there is nothing to end, so both renderFrame and endFrame
    // drop out, while present and the frame counter go on.
    subsystems.device->acceptFrames = false;
    app.doFrame();
    EXPECT_EQ(log.count("app.renderFrame"), 0);
    EXPECT_EQ(log.count("device.endFrame(1)"), 0);
    EXPECT_EQ(log.count("device.present"), 1);
    EXPECT_EQ(app.getFrameCount(), 1);
}

TEST_F(FrameTest, FirstDeltaIsZeroAndLongStallsAreClampedWithTheRawDeltaKept) {
    // The ceiling is compared by its bits, so even a change in the last place fails. It is about
    // 0.05005 seconds, which is why 0.04 passes below and 0.06 is cut.
    EXPECT_EQ(std::bit_cast<uint32_t>(ambrix::AXFramework::kMaxFrameDelta), 0x3D4D0148u);
    clock.advanceSeconds(5.0); // time before the first frame does not count
    app.doFrame();
    EXPECT_EQ(app.getFrameDelta(), 0.0f);
    EXPECT_EQ(app.getRawFrameDelta(), 0.0f);

    struct Step {
        double seconds;
        float delta;
        float raw;
    };
    // Each step starts from the frame before it. The 0.04 after the 2-second stall shows that the
    // time cut off by the clamp is dropped, not carried into the next frame.
    const Step steps[] = {
        {0.010, 0.010f, 0.010f},
        {2.0, ambrix::AXFramework::kMaxFrameDelta, 2.0f},
        {0.04, 0.04f, 0.04f},
        {0.06, ambrix::AXFramework::kMaxFrameDelta, 0.06f},
        {0.0, 0.0f, 0.0f},
    };
    for (const Step& step : steps) {
        clock.advanceSeconds(step.seconds);
        app.doFrame();
        EXPECT_FLOAT_EQ(app.getFrameDelta(), step.delta) << step.seconds;
        EXPECT_FLOAT_EQ(app.getRawFrameDelta(), step.raw) << step.seconds;
        // The services see the clamped delta; the pad vibration the raw one.
        EXPECT_FLOAT_EQ(subsystems.lastDelta.load(), step.delta);
        EXPECT_FLOAT_EQ(subsystems.lastRawDelta.load(), step.raw);
    }
}

TEST_F(FrameTest, ARaisedCeilingPassesLongerFramesAndAFixedDeltaIgnoresTheClock) {
    // The first frame has a delta of zero, so it is spent here to give the next one a time to
    // measure from.
    app.doFrame();
    app.setFrameDeltaCeiling(1.0f);
    clock.advanceSeconds(0.8);
    app.doFrame();
    EXPECT_FLOAT_EQ(app.getFrameDelta(), 0.8f);
    clock.advanceSeconds(3.0);
    app.doFrame();
    EXPECT_FLOAT_EQ(app.getFrameDelta(), 1.0f);
    // Called without a value, this puts the default ceiling back: the same 0.8 seconds that passed
    // above now comes out as kMaxFrameDelta.
    app.setMaxFrameDelta();
    clock.advanceSeconds(0.8);
    app.doFrame();
    EXPECT_FLOAT_EQ(app.getFrameDelta(), ambrix::AXFramework::kMaxFrameDelta);

    app.setFixedFrameDelta(1.0f / 60.0f);
    for (double seconds : {0.0, 0.5, 0.001}) {
        clock.advanceSeconds(seconds);
        app.doFrame();
        EXPECT_FLOAT_EQ(app.getFrameDelta(), 1.0f / 60.0f) << seconds;
        EXPECT_FLOAT_EQ(subsystems.lastDelta.load(), 1.0f / 60.0f);
    }
    // Zero turns the fixed delta off. The next frame measures 0.02 and not the 0.5 seconds before
    // it, so the fixed frames must have kept the clock's last time up to date.
    app.setFixedFrameDelta(0.0f);
    clock.advanceSeconds(0.02);
    app.doFrame();
    EXPECT_FLOAT_EQ(app.getFrameDelta(), 0.02f);
}

TEST_F(FrameTest, StartupRunsTheServicesInOrderAndTheNextFrameAfterLoadingJoinsTheLoader) {
    // The gate is set before startup, so the loader cannot slip past it and finish before the
    // first frame is checked.
    app.loadGate = &loadGate;
    app.startup();
    EXPECT_EQ(log.calls().front(), "startFileSystem(heap1)");
    EXPECT_TRUE(inOrder(log.calls(), {"startFileSystem(heap1)", "startResourceLoader(5,64)", "startInput",
                                      "startSound(heap6)", "startShaderTables", "startTaskLists", "startSharedRenderResources",
                                      "startSceneRenderer", "createSpatialContext(32768)", "start2D",
                                      "startPostEffectRegistry", "startEffectSystem", "steamSetup",
                                      "createCpuInfo", "app.initialize"}));

    // This frame returns while the gate is still shut, so an ordinary frame does not wait for
    // loading.
    app.doFrame();
    EXPECT_TRUE(app.hasLoadingThread());
    EXPECT_FALSE(app.isLoadingFinished());

    loadGate.open();
    while (!app.isLoadingFinished())
        platform::Sleep(1);
    EXPECT_TRUE(app.hasLoadingThread()); // joined by the next frame, not by the flag
    app.doFrame();
    EXPECT_FALSE(app.hasLoadingThread());
    EXPECT_EQ(log.count("app.loadResources"), 1);
}

TEST_F(FrameTest, AFrameThatRestsFirstStartsOnlyOnceTheLoadingThreadHasFinished) {
    // The same start-up with rest before each frame: the gate opens 50 ms into the first frame,
    // and that frame goes on only after loading, so it already joins the loader.
    app.loadGate = &loadGate;
    app.setRestBeforeFrame(true);
    app.startup();
    // doFrame blocks the test thread until loading ends, so the gate has to be opened from another
    // thread.
    std::thread opener([this] {
        platform::Sleep(50);
        loadGate.open();
    });
    app.doFrame();
    opener.join();
    EXPECT_TRUE(app.isLoadingFinished());
    EXPECT_FALSE(app.hasLoadingThread());
    EXPECT_EQ(log.count("app.loadResources"), 1);
}

TEST_F(FrameTest, WaitGpuIdleAnswersWhetherTheFencePassedWithinTheLimit) {
    RecordingDevice& device = *subsystems.device;
    device.pollsBeforeIdle = 0;
    EXPECT_TRUE(ambrix::waitGpuIdle(1));

    device.fencePolls = 0;
    // The first three polls answer "not yet". A limit of 2 gives up before the fence passes, while
    // the unlimited wait below needs three failures and one success, four polls in all.
    device.pollsBeforeIdle = 3;
    EXPECT_FALSE(ambrix::waitGpuIdle(2)); // two polls, both before the fence
    EXPECT_EQ(device.fencePolls.load(), 2);

    device.fencePolls = 0;
    EXPECT_TRUE(ambrix::waitGpuIdle(-1)); // no limit
    EXPECT_EQ(device.fencePolls.load(), 4);
}

TEST(FrameLocksTest, WithoutLocksEnteringDoesNothingAndWaitingAnswersFalse) {
    // This test has no fixture, so no framework has made the locks. The unlimited wait at the end
    // must then answer false by itself instead of polling forever.
    ASSERT_FALSE(ambrix::hasRenderLock());
    ASSERT_FALSE(ambrix::hasGpuWaitLock());
    ambrix::enterRenderLock();
    ambrix::leaveRenderLock();
    EXPECT_FALSE(ambrix::waitGpuIdle(-1));
}

// A render manager makes its scene under the frame lock: while another thread draws (holding the
// lock), initialize waits for it.
TEST_F(FrameTest, ARenderManagerMakesItsSceneOnlyOnceTheFrameLockIsFree) {
    ambrix::RenderManager manager;
    std::atomic<bool> done{false};
    // The lock is taken before the starter thread exists, so initialize cannot get in first.
    ambrix::AXFramework::lockFrame();
    std::thread starter([&] {
        manager.initialize(nullptr, ambrix::RenderManager::kObjectCapacity);
        done.store(true);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // This is an EXPECT because an ASSERT would leave the test with the lock held and the thread
    // unjoined, and destroying a joinable std::thread ends the process.
    EXPECT_FALSE(done.load()) << "initialize went on while the frame lock was held";
    ambrix::AXFramework::unlockFrame();
    starter.join();
    EXPECT_TRUE(done.load());
    EXPECT_TRUE(manager.isInitialized());
    EXPECT_FALSE(app.getFrameLock().isLocked()) << "and it let the lock go";
}

} // namespace
