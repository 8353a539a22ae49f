// The loading screen against the frame loop, with the test's clock: it starts drawing only after
// more than a second without a submitted frame, stops at the next frame with onStart and onStop
// paired, and a stress run of both threads keeps the graphics device to one of them at a time.
// Waits below look at state the threads publish; none of them measures time.
#include <gtest/gtest.h>

#include <thread>

#include "FrameworkTestSupport.h"
#include "ambrix/core/FrameLocks.h"
#include "platform/system/Crt.h"

using namespace frameworktest;

namespace {

class CountingScreen final : public ambrix::AXNowLoading {
public:
    int update(float) override {
        updates.fetch_add(1);
        return 0;
    }
    int render(ambrix::AXGraphicsDevice*) override {
        renders.fetch_add(1);
        return 0;
    }
    void onStart() override {
        EXPECT_EQ(starts.load(), stops.load()) << "onStart twice without onStop";
        starts.fetch_add(1);
    }
    void onStop() override {
        EXPECT_EQ(starts.load(), stops.load() + 1) << "onStop without onStart";
        stops.fetch_add(1);
    }
    std::atomic<int> updates{0};
    std::atomic<int> renders{0};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
};

// Waits (1 ms steps) until `done` holds; the bound only keeps a broken build from hanging.
template <class Done>
bool waitUntil(Done done) {
    for (int tries = 0; tries < 200000; ++tries) {
        if (done())
            return true;
        platform::Sleep(1);
    }
    return done();
}

class LoadingScreenTest : public FrameworkFixture {
protected:
    void SetUp() override {
        FrameworkFixture::SetUp();
        prepare(app);
        ASSERT_EQ(app.initializeFramework(), 0);
        subsystems.quietFrames = true;
        app.quietFrames = true;
        subsystems.device->quiet = true;
        app.doFrame(); // the first frame, whose delta is 0
        screen = new CountingScreen();
        app.startNowLoading(screen);
        // The screen's thread reads the clock when it starts; once its elapsed time grows, it
        // runs and measures from a known tick.
        ASSERT_TRUE(waitUntil([&] {
            clock.advanceSeconds(0.001);
            return screen->getElapsed() > 0.0f;
        }));
        app.doFrame();
    }
    void TearDown() override {
        app.finalizeFramework(); // stops the screen, joins its thread, deletes it
        FrameworkFixture::TearDown();
    }

    RecordingApp app{&log};
    CountingScreen* screen = nullptr;
};

TEST_F(LoadingScreenTest, DrawsAfterASecondWithoutFramesAndStopsAtTheNextFrame) {
    ASSERT_TRUE(screen->isVisible());
    clock.advanceSeconds(1.5);
    ASSERT_TRUE(waitUntil([&] { return screen->renders.load() >= 2; }));
    EXPECT_EQ(screen->starts.load(), 1);
    EXPECT_GE(subsystems.device->loadingFrames.load(), 2);

    app.doFrame();
    EXPECT_EQ(screen->getElapsed(), 0.0f); // the frame's pause reset the clock
    ASSERT_TRUE(waitUntil([&] { return screen->stops.load() == 1; }));
    EXPECT_EQ(screen->starts.load(), 1);
    EXPECT_FALSE(screen->isDrawing());

    // A second stall starts it again, once.
    clock.advanceSeconds(3.0);
    ASSERT_TRUE(waitUntil([&] { return screen->starts.load() == 2; }));
    app.doFrame();
    ASSERT_TRUE(waitUntil([&] { return screen->stops.load() == 2; }));
}

TEST_F(LoadingScreenTest, NeverStartsWhileFramesComeAtLeastOnceASecond) {
    for (int frame = 0; frame < 10; ++frame) {
        clock.advanceSeconds(0.6);
        // Let the screen see the 0.6 s before the frame resets its clock.
        ASSERT_TRUE(waitUntil([&] { return screen->getElapsed() > 0.5f; }));
        app.doFrame();
    }
    EXPECT_EQ(screen->starts.load(), 0);
    EXPECT_EQ(screen->renders.load(), 0);
}

TEST_F(LoadingScreenTest, ShowAndWaitReturnsOnceTheScreenDraws) {
    const uint32_t passesBefore = screen->getDrawPasses();
    screen->showAndWait();
    // It returns once a drawing pass has begun; the pass's update follows on the screen's thread.
    EXPECT_GT(screen->getDrawPasses(), passesBefore);
    EXPECT_GE(screen->starts.load(), 1);
    ASSERT_TRUE(waitUntil([&] { return screen->updates.load() >= 1; }));
    app.doFrame();
    ASSERT_TRUE(waitUntil([&] { return screen->stops.load() == 1; }));
}

TEST_F(LoadingScreenTest, InASeededRunOnlyShowAndWaitMakesItDraw) {
    // A seeded run must repeat frame for frame, so a stall of the machine must not bring the
    // screen in: its clock stands still while the run's seed is locked.
    platform::lockSeed(7);
    struct Unlock {
        ~Unlock() { platform::unlockSeed(); }
    } unlock;
    const float before = screen->getElapsed();
    clock.advanceSeconds(3.0);
    platform::Sleep(100); // several of the screen thread's polls
    EXPECT_EQ(screen->getElapsed(), before);
    EXPECT_EQ(screen->starts.load(), 0);
    EXPECT_EQ(screen->renders.load(), 0);
    screen->showAndWait();
    EXPECT_GE(screen->starts.load(), 1);
    app.doFrame();
    ASSERT_TRUE(waitUntil([&] { return screen->stops.load() == 1; }));
}

TEST_F(LoadingScreenTest, HiddenScreenKeepsNoTimeAndRestartKeepsVisibility) {
    screen->setVisible(false, true);
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(screen->getElapsed(), 0.0f);
    screen->restart();
    EXPECT_FALSE(screen->isVisible());
    screen->setVisible(true, true);
    screen->restart();
    EXPECT_TRUE(screen->isVisible());
}

TEST_F(LoadingScreenTest, QuitStopsTheScreenThread) {
    app.requestQuit();
    EXPECT_TRUE(screen->isStopRequested());
    // A stopped screen never draws, so showing and waiting must not wait for it.
    screen->showAndWait();
}

TEST_F(LoadingScreenTest, StressKeepsTheDeviceToOneThreadAtATimeInTheLockOrder) {
    // The frame loop runs while the clock leaps two seconds before every frame, so the screen
    // draws between frames; two more threads take the locks in the common order. A wrong order
    // deadlocks; a missing lock shows as a frame begun inside another.
    std::atomic<bool> stop{false};
    std::thread drawLockUser([&] {
        while (!stop.load()) {
            ambrix::AXFramework::lockFrame();
            screen->lockDraw();
            ambrix::enterRenderLock();
            ambrix::enterGpuWaitLock();
            ambrix::leaveGpuWaitLock();
            ambrix::leaveRenderLock();
            screen->unlockDraw();
            ambrix::AXFramework::unlockFrame();
            platform::Sleep(0);
        }
    });
    std::thread gpuWaiter([&] {
        while (!stop.load()) {
            ambrix::waitGpuIdle(1);
            platform::Sleep(0);
        }
    });
    int frames = 0;
    for (int round = 0; round < 40; ++round) {
        // A stall: the screen draws at its next poll, while the frames below come in at once.
        const int drawn = subsystems.device->loadingFrames.load();
        clock.advanceSeconds(2.0);
        ASSERT_TRUE(waitUntil([&] { return subsystems.device->loadingFrames.load() > drawn; }));
        for (int frame = 0; frame < 25; ++frame, ++frames) {
            clock.advanceSeconds(0.01);
            app.doFrame();
        }
    }
    stop = true;
    drawLockUser.join();
    gpuWaiter.join();

    EXPECT_GE(subsystems.device->loadingFrames.load(), 40);
    EXPECT_GE(subsystems.device->gameFrames.load(), frames);
    EXPECT_EQ(subsystems.device->overlaps.load(), 0);
    EXPECT_EQ(screen->starts.load(), screen->stops.load() + (screen->isActive() ? 1 : 0));
}

} // namespace
