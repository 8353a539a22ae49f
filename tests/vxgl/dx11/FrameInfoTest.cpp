// The device's frame timing and information overlay: GPU frame time read frameCount - 1 frames
// late on a GPU timeline the test drives, a disjoint frame, the contexts' timestamps of the same
// read-back, the overlay's printed lines by level, its state changes and their restoration, and
// the head-up display drawn into it.
#include "ConsoleTestSupport.h"
#include "Dx11TestSupport.h"

#include "vxgl/dx11/DebugConsole.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/HeadUpDisplay.h"
#include "vxgl/input/InputSource.h"

#include "platform/system/Clock.h"
#include "platform/display/GpuDisplay.h"

#include <string>

namespace {

// Runs a graphics device with both clocks in the test's hands: a manual CPU clock feeds the
// overlay's figures and a GpuTest sets the tick at which queued GPU work completes, so expected
// times are exact. The timer tests move the GPU clock around a frame's begin and end, then check
// what the late read-back returns. The overlay tests let the device record a frame, cut out the
// commands between two cursor positions and turn them back into text, and the head-up display
// tests hang pages on that overlay. The GpuTest must go before the device, and the device before
// the clock and allocator it uses.
class FrameInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        // The manual clock goes in before the device is made, so no tick of the real clock can
        // enter the device's first frame difference.
        platform::setClockSource(&m_clock);
        m_clock.ticks = 1'000'000;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        // The GPU device exists only after createDevice, so the test controls cannot be made any
        // earlier.
        m_gpu = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
        // At 1 MHz, 1,000 ticks are one millisecond: a frame from tick 1000 to tick 3000 reads as
        // 2.0.
        m_gpu->setTimestampFrequency(1'000'000);
    }

    void TearDown() override {
        m_gpu.reset();
        // TearDown also runs after a failed assertion in SetUp, when there may be no device to
        // release.
        if (m_device != nullptr)
            m_device->release();
        // The clock is a member of the fixture, so the global source must stop pointing at it
        // before the fixture is destroyed.
        platform::setClockSource(nullptr);
        EXPECT_EQ(vxgl::getGraphicsDevice(), nullptr);
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
    }

    // One frame of the timer on a GPU clock: its begin completes at `begin`, its end at `end`.
    void timedFrame(uint64_t begin, uint64_t end, bool disjoint = false) {
        // Completing the work right after startGpuTimer gives the begin query the tick `begin`.
        // The timestamp and the end query are issued next but stay pending through readGpuTimer,
        // so a read-back cannot see its own frame; they complete at `end`, which is also what
        // timestamp 0 of this frame will read.
        m_gpu->setGpuClock(begin);
        m_device->startGpuTimer();
        m_gpu->completeGpuWork();
        m_device->issueTimestamp(0);
        m_device->readGpuTimer();
        if (disjoint)
            m_gpu->markNextFrameDisjoint();
        m_gpu->setGpuClock(end);
        m_gpu->completeGpuWork();
    }

    // The text the overlay printed in one frame (beginFrame to endFrame).
    std::string overlayFrame() {
        // The mark is taken after beginFrame, so the range holds what endFrame records, the
        // overlay included. The text is decoded before present, while the frame's list is still as
        // it was recorded.
        EXPECT_TRUE(m_device->beginFrame());
        const uint32_t* mark = m_device->getCursor();
        m_device->endFrame();
        m_lastCommands = dx11test::commandsBetween(mark, m_device->getCursor());
        const std::string text = dx11test::consoleText(m_lastCommands);
        m_device->present();
        return text;
    }

    // The printer is the fixture's own console, which outlives the device released in TearDown. A
    // failed assertion in here only leaves this helper; the calling test goes on.
    void installConsole(int32_t level) {
        ASSERT_TRUE(m_console.initFixedFont(m_device, 0, 0, 80, 16, nullptr, 0));
        m_device->setInfoPrinter(&m_console, level);
    }

    platform::ManualClock m_clock;
    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_gpu;
    vxgl::S_DEBUG_CONSOLE m_console;
    std::vector<dx11test::RecordedCommand> m_lastCommands;
};

TEST_F(FrameInfoTest, GpuTimeIsReadFrameCountMinusOneFramesLateAndKeptOverADisjointFrame) {
    // Default frame count 4: the read-back of frame 3 reads frame 0's set.
    timedFrame(1000, 3000);
    timedFrame(10000, 10500);
    timedFrame(10000, 10800);
    EXPECT_EQ(m_device->getGpuFrameTime(), 0.0f) << "the first three read-backs read sets never issued";
    // The disjoint mark falls on this frame, the fourth, while its read-back is of the first. The
    // time therefore still comes out, and the mark shows up three read-backs later.
    timedFrame(20000, 20100, true);
    // Frame 0's set: (3000 - 1000) ticks at 1 MHz.
    EXPECT_FLOAT_EQ(m_device->getGpuFrameTime(), 2.0f);
    EXPECT_EQ(m_device->getTimestamp(0), 3000u);
    timedFrame(30000, 30400);
    // Second frame's set: 10500 - 10000 = 500 ticks, 0.5 ms. The next read-back gives 10800 -
    // 10000 = 800 ticks, 0.8 ms, with timestamp 0 at that frame's end tick, 10800.
    EXPECT_FLOAT_EQ(m_device->getGpuFrameTime(), 0.5f);
    timedFrame(30000, 30400);
    EXPECT_FLOAT_EQ(m_device->getGpuFrameTime(), 0.8f);
    EXPECT_EQ(m_device->getTimestamp(0), 10800u);
    // Frame 3 was disjoint: the time stays and its timestamp reads 0.
    timedFrame(30000, 30400);
    EXPECT_FLOAT_EQ(m_device->getGpuFrameTime(), 0.8f);
    EXPECT_EQ(m_device->getTimestamp(0), 0u);
    // Seven timed frames over four sets leave the index at 7 mod 4 = 3.
    EXPECT_EQ(m_device->getTimerSetIndex(), 3u);
}

// A context drawing straight on the immediate context brackets its frames with the device's GPU
// timer: begun by its beginFrame, ended and read back by its endFrame.
TEST_F(FrameInfoTest, AnImmediateContextsFramesBracketTheDeviceTimer) {
    platform::gpu::DeviceContext* immediate = nullptr;
    m_device->getGpuDevice()->GetImmediateContext(&immediate);
    // The reference from GetImmediateContext passes to the new context, so the test does not
    // release `immediate` itself.
    auto* context = new vxgl::CDX11GraphicsContext(immediate);
    context->addRef();
    ASSERT_TRUE(context->initialize(vxgl::S_CONTEXT_CONFIG{}, &m_allocator, nullptr));
    // The device itself serves as the device services here, which is what ties this context's
    // frames to the device's GPU timer.
    ASSERT_TRUE(context->createResources({}, m_device, 4));
    ASSERT_TRUE(context->isImmediate());
    context->setFrameTargets(m_device->getBackBuffer(), m_device->getDepthSurface());
    // Four frames of 2,000 ticks at 1 MHz: the fourth read-back reads the first frame's set.
    for (uint64_t frame = 1; frame <= 4; ++frame) {
        // The begin has to complete before the clock moves on. If both ends completed together at
        // frame * 10000 + 2000, the difference would be 0 instead of 2,000 ticks.
        m_gpu->setGpuClock(frame * 10000);
        ASSERT_TRUE(context->beginFrame(0, 0, 1.0f, 0));
        m_gpu->completeGpuWork();
        m_gpu->setGpuClock(frame * 10000 + 2000);
        context->endFrame(0);
        m_gpu->completeGpuWork();
    }
    EXPECT_FLOAT_EQ(m_device->getGpuFrameTime(), 2.0f);
    context->release();
}

// In direct mode there are no command lists to bracket: the replayed command 0 starts the timer,
// the present's execution step reads it, so the set spans the frame's replay.
TEST_F(FrameInfoTest, InDirectModeCommandZeroStartsTheTimerAndThePresentReadsIt) {
    // Direct mode is chosen in the configuration given at creation, so the fixture's device is
    // replaced by one made with it. The test controls belong to the old GPU device and go first.
    m_gpu.reset();
    m_device->release();
    vxgl::S_DEVICE_CONFIG config;
    config.multithreadProtected = true;
    config.windowParams.resources.directMode = 1;
    m_device = vxgl::createGraphicsDevice(&config, &m_allocator);
    ASSERT_NE(m_device, nullptr);
    ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
    ASSERT_TRUE(m_device->isDirectMode());
    m_gpu = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
    m_gpu->setTimestampFrequency(1'000'000);
    for (uint64_t frame = 1; frame <= 4; ++frame) {
        m_gpu->setGpuClock(frame * 10000);
        ASSERT_TRUE(m_device->beginFrame());
        m_device->endFrame();
        // The replay that starts the timer must be over before the GPU work is completed at frame
        // * 10000. Without the wait the begin could be issued late and take the end's tick, 2,000
        // higher.
        m_device->waitDispatcherFinished();
        m_gpu->completeGpuWork();
        m_gpu->setGpuClock(frame * 10000 + 2000);
        m_device->present();
        m_gpu->completeGpuWork();
    }
    EXPECT_FLOAT_EQ(m_device->getGpuFrameTime(), 2.0f);
}

TEST_F(FrameInfoTest, NoConsoleNoOverlayAndLevelZeroPrintsTheBannerOnly) {
    // With no printer set, endFrame records no text at all.
    EXPECT_EQ(overlayFrame(), "");
    installConsole(0);
    EXPECT_EQ(overlayFrame(), "-- VXGL For DX11(x64)[R2.5.0:RTL] CS[Linear] --");
    ASSERT_TRUE(m_device->setColorSpace(1));
    EXPECT_EQ(overlayFrame(), "-- VXGL For DX11(x64)[R2.5.0:RTL] CS[sRGB] --");
}

TEST_F(FrameInfoTest, LevelOneFiguresUseDivisorOneWhenNoTimePassed) {
    installConsole(1);
    // This frame only sets the reference tick; the next one measures its difference d against it.
    overlayFrame();
    // The clock stands still: d is 0 and so is the present duration.
    const std::string text = overlayFrame();
    EXPECT_NE(text.find("PU CLCK      0(     0)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("V  WAIT      0\n"), std::string::npos) << text;
    // The rate is the 10 MHz clock divided by d, with 1 in place of a d of 0: 10,000,000 / 1.
    // Further down, 100,000 ticks give 10,000,000 / 100,000 = 100.00.
    EXPECT_NE(text.find("FPS     10000000.00(10000000.00)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DRAW CALL 2D["), std::string::npos) << text;
    EXPECT_NE(text.find("DISPATCH 0"), std::string::npos) << text;
    EXPECT_EQ(text.find("PLATFORM"), std::string::npos);

    m_clock.ticks += 100'000; // 10 ms at 10 MHz
    const std::string later = overlayFrame();
    EXPECT_NE(later.find("PU CLCK 100000(100000)\n"), std::string::npos) << later;
    EXPECT_NE(later.find("FPS     100.00(100.00)\n"), std::string::npos) << later;
}

TEST_F(FrameInfoTest, LevelTwoAddsThePlatformLinesAndListInfoFollowsItsFlag) {
    installConsole(2);
    m_clock.ticks += 50'000;
    overlayFrame();
    std::string text = overlayFrame();
    EXPECT_NE(text.find("-- VXGL PLATFORM INFO --\nCPU TIME "), std::string::npos) << text;
    // Two frames have run, and a timer with four sets has its first result at the fourth
    // read-back, so the GPU time is still 0.
    EXPECT_NE(text.find("GPU TIME 0.000ms"), std::string::npos) << text;
    EXPECT_NE(text.find("Synergistic List Info:\n Usage        : "), std::string::npos) << text;
    EXPECT_NE(text.find(" Command List : "), std::string::npos) << text;
    EXPECT_NE(text.find("Number of State Objects:\n Sampler      : "), std::string::npos) << text;
    m_device->setShowListInfo(false);
    text = overlayFrame();
    // Switching the list information off removes that section alone; the state object counts below
    // it are still printed.
    EXPECT_EQ(text.find("Synergistic"), std::string::npos);
    EXPECT_NE(text.find(" DepthStencil : "), std::string::npos);
}

TEST_F(FrameInfoTest, OverlayRecordsOnlyDifferingStatesAndRestoresThem) {
    installConsole(0);
    ASSERT_TRUE(m_device->beginFrame());
    // Alpha test and scissor are set opposite to what the overlay needs, blend mode and blend
    // enable to exactly what it needs, so the counts below tell a real change from a filtered one.
    m_device->setAlphaTestEnable(false);
    m_device->setScissorEnable(true);
    m_device->setBlendMode(0x00554400);
    m_device->setBlendEnable(0, true);
    // Copied by value, so that the overlay's own recording cannot change the state compared
    // against at the end.
    const auto before = m_device->getRecordCache();
    const uint32_t* mark = m_device->getCursor();
    m_device->endFrame();
    const auto recorded = dx11test::commandsBetween(mark, m_device->getCursor());
    // Alpha test and scissor change and come back; blend and stencil already matched.
    EXPECT_EQ(dx11test::onlyOf(recorded, vxgl::DLCMD_ALPHA_TEST_ENABLE).size(), 2u);
    EXPECT_EQ(dx11test::onlyOf(recorded, vxgl::DLCMD_SCISSOR_ENABLE).size(), 2u);
    EXPECT_EQ(dx11test::onlyOf(recorded, vxgl::DLCMD_BLEND_MODE).size(), 0u);
    EXPECT_EQ(dx11test::onlyOf(recorded, vxgl::DLCMD_BLEND_ENABLE).size(), 0u);
    EXPECT_EQ(dx11test::onlyOf(recorded, vxgl::DLCMD_STENCIL_ENABLE).size(), 0u);
    const auto& after = m_device->getRecordCache();
    EXPECT_EQ(after.alphaTest, before.alphaTest);
    EXPECT_EQ(after.scissorTest, before.scissorTest);
    EXPECT_EQ(after.alphaFunc, before.alphaFunc);
    EXPECT_EQ(after.alphaReference, before.alphaReference);
    m_device->present();
}

// With the 2D mode already on (a caller's), the overlay's own is refused: it prints nothing, puts
// its states back and leaves the caller's mode on.
TEST_F(FrameInfoTest, ARefusedTwoDimensionalModePrintsNothingAndKeepsTheCallersMode) {
    installConsole(1);
    ASSERT_TRUE(m_device->beginFrame());
    m_device->setScissorEnable(true);
    ASSERT_TRUE(m_device->pushRenderState());
    EXPECT_FALSE(m_device->pushRenderState()) << "once only";
    // The mark comes after the caller's push, so a pop found in the range could only be the
    // overlay's.
    const uint32_t* mark = m_device->getCursor();
    // The overlay is drawn directly, not through endFrame, because the caller's 2D mode has to be
    // on while it runs.
    m_device->drawInfo();
    const auto recorded = dx11test::commandsBetween(mark, m_device->getCursor());
    EXPECT_EQ(dx11test::consoleText(recorded), "");
    EXPECT_TRUE(dx11test::onlyOf(recorded, vxgl::DLCMD_POP_RENDER_STATE).empty());
    EXPECT_EQ(dx11test::onlyOf(recorded, vxgl::DLCMD_SCISSOR_ENABLE).size(), 2u) << "changed and put back";
    EXPECT_TRUE(m_device->getRecordCache().scissorTest);
    EXPECT_TRUE(m_device->getRecordCache().mode2D);
    // Ending the caller's mode first leaves the 2D mode free for the overlay that endFrame draws.
    m_device->popRenderState();
    m_device->endFrame();
    m_device->present();
}

// A page with a name and a callback chosen by the test. It borrows the device pointer and takes no
// reference.
class FrameInfoPage final : public vxgl::CHeadUpDisplayResource {
public:
    FrameInfoPage(vxgl::HeadUpPageCallback callback, vxgl::CDX11GraphicsDevice* device)
        : CHeadUpDisplayResource(callback), m_device(device) {}
    const char* getName(uint32_t) override { return "STATS"; }
    vxgl::CDX11GraphicsDevice* getPageDevice() override { return m_device; }

private:
    vxgl::CDX11GraphicsDevice* m_device;
};

void frameInfoPageDraw(vxgl::CHeadUpDisplayResource*, vxgl::S_DEBUG_CONSOLE* console, vxgl::CInputSource*,
                       vxgl::CInputSource*, vxgl::CInputSource*) {
    console->putsLine("PAGE");
}

// What the ready page's callback received last.
struct FrameInfoPageCall {
    int calls = 0;
    vxgl::CInputSource* input = nullptr;
    vxgl::CInputSource* sourceA = nullptr;
};
// The callback is a plain function, so it leaves what it received in this global; a test clears it
// before drawing.
FrameInfoPageCall g_frameInfoPageCall;

void frameInfoPageRecord(vxgl::CHeadUpDisplayResource*, vxgl::S_DEBUG_CONSOLE*, vxgl::CInputSource* input,
                         vxgl::CInputSource* sourceA, vxgl::CInputSource*) {
    ++g_frameInfoPageCall.calls;
    g_frameInfoPageCall.input = input;
    g_frameInfoPageCall.sourceA = sourceA;
}

// Asks for the input source only. Source A is not asked for, so the callback must get null for it
// even when the display has one.
class FrameInfoInputPage final : public vxgl::CHeadUpDisplayResource {
public:
    explicit FrameInfoInputPage(vxgl::CDX11GraphicsDevice* device)
        : CHeadUpDisplayResource(&frameInfoPageRecord), m_device(device) {}
    vxgl::CDX11GraphicsDevice* getPageDevice() override { return m_device; }
    bool wantsInput() override { return true; }

private:
    vxgl::CDX11GraphicsDevice* m_device;
};

TEST_F(FrameInfoTest, AttachedHeadUpDisplayDrawsItsReadyPageAfterTheFigures) {
    installConsole(0);
    vxgl::CHeadUpDisplay* display = vxgl::CHeadUpDisplay::create(&m_allocator);
    ASSERT_NE(display, nullptr);
    {
        FrameInfoPage page(&frameInfoPageDraw, m_device);
        display->addPage(&page);
        display->attachToDevice(m_device);
        // One reference from create and one taken by the device on attaching.
        EXPECT_EQ(display->getRefCount(), 2);
        // A display that is not enabled still prints its header with the page count, but neither
        // the page's name nor its content.
        EXPECT_EQ(overlayFrame(), "-- VXGL For DX11(x64)[R2.5.0:RTL] CS[Linear] --\n-- VXGL HUD( 1)[DISABLE] --");
        display->setEnabled(true);
        EXPECT_EQ(overlayFrame(),
                  "-- VXGL For DX11(x64)[R2.5.0:RTL] CS[Linear] --\n-- VXGL HUD( 1)[STATS] --\nPAGE");
    }
    // The display stays alive through the device's reference until it detaches.
    display->release();
    EXPECT_EQ(vxgl::getHeadUpDisplay(), display);
    display->attachToDevice(nullptr);
    EXPECT_EQ(vxgl::getHeadUpDisplay(), nullptr);
    EXPECT_EQ(m_device->getOverlay(), nullptr);
}

TEST_F(FrameInfoTest, ReadyPageGetsTheSourcesItWantsAndNoneWhileTheHotKeysAreDown) {
    installConsole(0);
    vxgl::CHeadUpDisplay* display = vxgl::CHeadUpDisplay::create(&m_allocator);
    ASSERT_NE(display, nullptr);
    auto* input = new vxgl::CInputSource();
    auto* sourceA = new vxgl::CInputSource();
    display->setInput(input);
    display->setSourceA(sourceA);
    {
        FrameInfoInputPage page(m_device);
        display->attachToDevice(m_device);
        display->setEnabled(true);
        g_frameInfoPageCall = {};
        overlayFrame();
        EXPECT_EQ(g_frameInfoPageCall.calls, 1);
        EXPECT_EQ(g_frameInfoPageCall.input, input);
        EXPECT_EQ(g_frameInfoPageCall.sourceA, nullptr) << "the page does not want source A";

        // Control and Alt held on a valid keyboard belong to the display. The page is still
        // called, so the count reaches 2, but it gets no input source.
        input->keyboard.valid = 1;
        input->keyboard.modifiers = vxgl::KEY_MODIFIER_CONTROL | vxgl::KEY_MODIFIER_ALT;
        overlayFrame();
        EXPECT_EQ(g_frameInfoPageCall.calls, 2);
        EXPECT_EQ(g_frameInfoPageCall.input, nullptr) << "the hot-key combination is the display's";
        // Detached while the page still exists; the test's own reference is then the last one, and
        // releasing it ends the display.
        display->attachToDevice(nullptr);
    }
    display->release();
    EXPECT_EQ(vxgl::getHeadUpDisplay(), nullptr);
}

} // namespace
