// Per-pass device times: the pass marks a frame records become timestamps, read back frameCount - 1
// frames late, each named pass timed from its mark to the next. On the recorder the test drives
// the GPU clock; on the Vulkan executor the device's own clock answers.
#include "ConsoleTestSupport.h"
#include "Dx11TestSupport.h"

#include "vxgl/dx11/DebugConsole.h"

#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "platform/system/Clock.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using PassTime = vxgl::CDX11GraphicsContext::S_PASS_TIME;

class PassTimingTest : public ::testing::Test {
protected:
    void TearDown() override {
        m_gpu.reset();
        if (m_device != nullptr)
            m_device->release();
        platform::setClockSource(nullptr);
        EXPECT_EQ(vxgl::getGraphicsDevice(), nullptr);
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        platform::gpu::resetDisplayControls();
        if (m_executor)
            setenv("NERITH_GPU", m_executor->c_str(), 1);
        else
            unsetenv("NERITH_GPU");
    }

    void start(const char* executor) {
        if (const char* old = std::getenv("NERITH_GPU"))
            m_executor = old;
        setenv("NERITH_GPU", executor, 1);
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        platform::setClockSource(&m_clock);
        m_clock.ticks = 1'000'000;
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_gpu = std::make_unique<platform::gpu::GpuTest>(m_device->getGpuDevice());
        m_device->setPassTimingEnabled(true);
    }

    // One mark whose stamp the recorder's GPU reaches at `ticks`.
    void stamp(const char* name, uint64_t ticks) {
        EXPECT_TRUE(m_device->markPass(name)) << (name != nullptr ? name : "end");
        // The stamp's slot and the lists before it reach the device now.
        m_device->executeCommandLists(m_device->getUsedSlots(), false, nullptr);
        m_gpu->setGpuClock(ticks);
        m_gpu->completeGpuWork();
    }

    // A frame on the recorder: the timer around two passes and their end, then the read-back.
    void recorderFrame(uint64_t at) {
        m_gpu->setGpuClock(at);
        m_device->startGpuTimer();
        stamp("Shadow", at + 100);
        stamp("Lighting", at + 600);
        stamp(nullptr, at + 2600);
        m_device->readGpuTimer();
        m_gpu->completeGpuWork();
    }

    std::vector<PassTime> passes() const {
        std::vector<PassTime> out;
        for (uint32_t index = 0; index < m_device->getPassTimeCount(); ++index)
            out.push_back(*m_device->getPassTime(index));
        return out;
    }

    platform::ManualClock m_clock;
    dx11test::CountingAllocator m_allocator;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> m_gpu;
    std::optional<std::string> m_executor;
};

TEST_F(PassTimingTest, TheRecorderTimesEachPassFromItsMarkToTheNextFrameCountMinusOneFramesLate) {
    start("record");
    m_gpu->setTimestampFrequency(1'000'000);
    // Default frame count 4: the first three read-backs read sets no frame marked.
    for (int frame = 0; frame < 3; ++frame) {
        recorderFrame(10'000 * uint64_t(frame + 1));
        EXPECT_TRUE(passes().empty()) << "frame " << frame;
    }
    recorderFrame(40'000);
    const std::vector<PassTime> read = passes();
    ASSERT_EQ(read.size(), 2u);
    EXPECT_STREQ(read[0].name, "Shadow");
    EXPECT_STREQ(read[1].name, "Lighting");
    // Frame 0's stamps: 10100, 10600, 12600 ticks at 1 MHz.
    EXPECT_TRUE(read[0].readable && read[1].readable);
    EXPECT_FLOAT_EQ(read[0].ms, 0.5f);
    EXPECT_FLOAT_EQ(read[1].ms, 2.0f);

    // The overlay's level 2 lists them under the GPU time.
    vxgl::S_DEBUG_CONSOLE console;
    ASSERT_TRUE(console.initFixedFont(m_device, 0, 0, 80, 24, nullptr, 0));
    m_device->setInfoPrinter(&console, 2);
    ASSERT_TRUE(m_device->beginFrame());
    const uint32_t* mark = m_device->getCursor();
    m_device->endFrame();
    const std::string text = dx11test::consoleText(dx11test::commandsBetween(mark, m_device->getCursor()));
    EXPECT_NE(text.find("ms\n Shadow             0.500ms\n Lighting           2.000ms\n"), std::string::npos) << text;
    m_device->setInfoPrinter(nullptr, 0);
}

TEST_F(PassTimingTest, AReadBackNamesTheFrameItsPassesWereMarkedIn) {
    start("record");
    m_gpu->setTimestampFrequency(1'000'000);
    // Frames 101 to 103 mark passes, frame 104 marks none (a loading screen's frame), frames 105
    // to 108 mark passes again: each read-back comes three frames late and names its frame.
    std::vector<uint64_t> named;
    for (uint64_t frame = 101; frame <= 108; ++frame) {
        m_device->setPassFrame(frame);
        if (frame == 104) {
            m_device->startGpuTimer();
            m_device->readGpuTimer();
            m_gpu->completeGpuWork();
        } else {
            recorderFrame(10'000 * frame);
        }
        named.push_back(m_device->getPassTimeFrame());
        EXPECT_EQ(passes().empty(), named.back() == 0) << "frame " << frame;
    }
    EXPECT_EQ(named, (std::vector<uint64_t>{0, 0, 0, 101, 102, 103, 0, 105}));
}

TEST_F(PassTimingTest, MarksPastTheSetAreRefusedAndTheLastStampIsKeptForTheEnd) {
    start("record");
    m_device->setPassTimingEnabled(false);
    EXPECT_FALSE(m_device->markPass("Off")) << "timing switched off records nothing";
    m_device->setPassTimingEnabled(true);
    const uint32_t set = m_device->getTimestampSetSize();
    ASSERT_GT(set, 1u);
    for (uint32_t mark = 0; mark + 1 < set; ++mark)
        EXPECT_TRUE(m_device->markPass("P")) << mark;
    EXPECT_FALSE(m_device->markPass("Late")) << "the last stamp belongs to the end";
    EXPECT_TRUE(m_device->markPass(nullptr));
    EXPECT_FALSE(m_device->markPass(nullptr)) << "the set is full";
}

TEST_F(PassTimingTest, ADisjointFrameNamesItsPassesUnreadable) {
    start("record");
    // Frames 0 to 2 are disjoint: their stamps read as no time.
    for (int frame = 0; frame < 4; ++frame) {
        m_device->startGpuTimer();
        EXPECT_TRUE(m_device->markPass("Shadow"));
        EXPECT_TRUE(m_device->markPass(nullptr));
        m_device->executeCommandLists(m_device->getUsedSlots(), false, nullptr);
        m_gpu->completeGpuWork();
        if (frame < 3)
            m_gpu->markNextFrameDisjoint();
        m_device->readGpuTimer();
    }
    const std::vector<PassTime> read = passes();
    ASSERT_EQ(read.size(), 1u);
    EXPECT_STREQ(read[0].name, "Shadow");
    EXPECT_FALSE(read[0].readable) << "a disjoint frame's stamps are not times";
    EXPECT_EQ(read[0].ms, 0.0f);
}

TEST_F(PassTimingTest, TheVulkanExecutorTimesTwoPassesInTheirOrderOnTheDeviceClock) {
    std::string why;
    if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
        GTEST_SKIP() << "no Vulkan device: " << why;
    start("vulkan");
    // Whole frames: the two passes clear their own target between the marks, so the device works
    // in each; the read-back comes frameCount - 1 frames later without waiting.
    vxgl::CDX11Texture* target = m_device->createRenderTarget(256, 256, 1, 1, 0, 0);
    ASSERT_NE(target, nullptr);
    std::vector<PassTime> read;
    for (int frame = 0; frame < 8 && read.empty(); ++frame) {
        ASSERT_TRUE(m_device->beginFrame());
        vxgl::CDX11Surface* colour = target->getSurface(0);
        EXPECT_TRUE(m_device->markPass("First"));
        if (m_device->pushRenderTargets(&colour, nullptr, 1, true, 1, 0xff2040ffu, 1.0f, 0))
            m_device->popRenderTargets(0);
        EXPECT_TRUE(m_device->markPass("Second"));
        if (m_device->pushRenderTargets(&colour, nullptr, 1, true, 1, 0xff40ff20u, 1.0f, 0))
            m_device->popRenderTargets(0);
        EXPECT_TRUE(m_device->markPass(nullptr));
        m_device->endFrame();
        m_device->present();
        read = passes();
    }
    ASSERT_EQ(read.size(), 2u);
    EXPECT_STREQ(read[0].name, "First");
    EXPECT_STREQ(read[1].name, "Second");
    for (const PassTime& pass : read) {
        EXPECT_TRUE(pass.readable) << pass.name;
        EXPECT_GE(pass.ms, 0.0f) << pass.name;
    }
    target->release();
}

} // namespace
