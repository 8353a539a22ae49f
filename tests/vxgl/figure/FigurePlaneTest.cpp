// The figure plane on a graphics device: both ways of filling its buffer give the same six
// vertices, its draws as recorded, and creation failures that leave nothing behind.
#include "DisplayListText.h"
#include "../dx11/Dx11TestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/figure/FigurePlane.h"

#include "platform/display/GpuDisplay.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test runs on its own small device, built on a counting allocator, and ends with a leak
// check. SetUp takes the GPU object count before the device exists and the block count after it,
// and TearDown compares the totals once the device is gone. A plane that a test forgets to release
// therefore shows up as a failure here, even if the test body passed.
class FigurePlaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_baseline = platform::gpu::liveObjectsTotal();
        m_device = vxgl::createGraphicsDevice(nullptr, &m_allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        m_deviceBlocks = m_allocator.liveBlocks();
    }
    void TearDown() override {
        // The queue can only be drained while the device still exists, and the counts below mean
        // something only after both the drain and the release.
        m_device->processReleaseQueue();
        m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        EXPECT_EQ(platform::gpu::liveObjectsTotal(), m_baseline) << "GPU objects left alive";
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        EXPECT_EQ(m_staging.liveBlocks(), 0u) << "the staging block is given back";
        platform::gpu::resetDisplayControls();
    }
    // Reads the six vertices back through a read lock and copies them out, so the result stays
    // valid after unlock. The return value of lock is not used: a pointer still null means failure
    // and gives an empty vector, which callers must rule out by size before indexing.
    std::vector<vxgl::S_FIGURE_VERTEX> bufferOf(vxgl::CFigurePlane* plane) {
        std::vector<vxgl::S_FIGURE_VERTEX> vertices(6);
        void* mapped = nullptr;
        plane->getStream()->lock(&mapped, vxgl::GPU_LOCK_READ);
        if (mapped == nullptr)
            return {};
        std::memcpy(vertices.data(), mapped, 6 * sizeof(vxgl::S_FIGURE_VERTEX));
        plane->getStream()->unlock();
        return vertices;
    }

    dx11test::CountingAllocator m_allocator;
    dx11test::CountingAllocator m_staging;
    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    int64_t m_baseline = 0;
    // What the device itself holds of the allocator.
    size_t m_deviceBlocks = 0;
};

TEST_F(FigurePlaneTest, StagedAndMappedBuffersHoldTheSameQuad) {
    vxgl::CFigurePlane* mapped = vxgl::CFigurePlane::create(m_device, &m_allocator, uint32_t(-1), 4.0f, 2.0f);
    vxgl::CFigurePlane* staged =
        vxgl::CFigurePlane::create(m_device, &m_allocator, uint32_t(-1), 4.0f, 2.0f, &m_staging);
    ASSERT_NE(mapped, nullptr);
    ASSERT_NE(staged, nullptr);
    const std::vector<vxgl::S_FIGURE_VERTEX> a = bufferOf(mapped);
    const std::vector<vxgl::S_FIGURE_VERTEX> b = bufferOf(staged);
    ASSERT_EQ(a.size(), 6u);
    ASSERT_EQ(b.size(), 6u);
    // This compares raw bytes, so it is stricter than comparing floats: 0.0 and -0.0 would differ.
    // While it holds, checking the values of the first buffer below covers the second too.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), 6 * sizeof(vxgl::S_FIGURE_VERTEX)), 0);
    // Buffer order: top-left, bottom-left, bottom-right, top-right, top-left, bottom-right.
    const float expected[6][4] = {{-2, 1, 0, 0}, {-2, -1, 0, 1}, {2, -1, 1, 1},
                                  {2, 1, 1, 0},  {-2, 1, 0, 0},  {2, -1, 1, 1}};
    // The plane is centred on the origin: width 4 gives x of -2 and 2, height 2 gives y of -1 and
    // 1. The v coordinate runs downwards, so y = 1 has v = 0. Rows 4 and 5 repeat rows 0 and 2,
    // giving two groups of three that share a diagonal.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(a[i].position[0], expected[i][0]) << i;
        EXPECT_EQ(a[i].position[1], expected[i][1]) << i;
        EXPECT_EQ(a[i].position[2], 0.0f) << i;
        EXPECT_EQ(a[i].normal[2], 1.0f) << i;
        EXPECT_EQ(a[i].uv[0], expected[i][2]) << i;
        EXPECT_EQ(a[i].uv[1], expected[i][3]) << i;
        EXPECT_EQ(a[i].color, 0xFFFFFFFFu) << "colour -1 on every vertex";
    }
    EXPECT_EQ(mapped->getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(mapped->getTopology(), 3u);
    EXPECT_EQ(mapped->getDeclaration(), staged->getDeclaration()) << "one declaration from the device's cache";
    mapped->release();
    staged->release();
}

TEST_F(FigurePlaneTest, DrawsAndInstancedDrawsAsRecorded) {
    vxgl::CFigurePlane* plane = vxgl::CFigurePlane::create(m_device, &m_allocator, 0xFF000000u, 2.0f, 2.0f);
    ASSERT_NE(plane, nullptr);
    m_device->resetDisplayList();
    // Taken after the reset, so the range up to the later cursor holds just the three draws and
    // what they bind.
    const uint32_t* from = m_device->getCursor();
    EXPECT_TRUE(plane->draw());
    EXPECT_TRUE(plane->draw());
    EXPECT_TRUE(plane->drawInstanced(7));
    const std::string text = testsupport::disassembleDisplayList(from, m_device->getCursor());
    const uint32_t* to = m_device->getCursor();
    const std::vector<uint32_t> words(from, to);
    const std::vector<std::string> names = shadertest::commandNames(words);
    EXPECT_EQ(names, (std::vector<std::string>{"VERTEX_DECLARATION", "VERTEX_STREAM", "DRAW", "DRAW", "DRAW_INSTANCED"}))
        << "the declaration and stream are bound once while they stay\n" << text;
    // The bracket after DRAW keeps this from matching DRAW_INSTANCED, and the newline keeps 0x6
    // from matching a longer number such as 0x60.
    EXPECT_NE(text.find("DRAW(0x3) 0x0 0x6\n"), std::string::npos) << text;
    // Here the vertex count 6 comes first, then the 7 instances passed to drawInstanced.
    EXPECT_NE(text.find("DRAW_INSTANCED(0x3) 0x6 0x7 0x0 0x0\n"), std::string::npos) << text;
    plane->release();
}

// The cases fail at successively later stages of creation, so each has more to undo than a null
// device does. Every refusal is armed just before the call meant to meet it.
TEST_F(FigurePlaneTest, FailedCreationsLeaveNothing) {
    EXPECT_EQ(vxgl::CFigurePlane::create(nullptr, &m_allocator, 0, 2.0f, 2.0f), nullptr);
    m_allocator.refuseNext(1);
    EXPECT_EQ(vxgl::CFigurePlane::create(m_device, &m_allocator, 0, 2.0f, 2.0f), nullptr) << "no object memory";
    m_staging.refuseNext(1);
    EXPECT_EQ(vxgl::CFigurePlane::create(m_device, &m_allocator, 0, 2.0f, 2.0f, &m_staging), nullptr)
        << "no staging memory";
    platform::gpu::GpuTest gpu(m_device->getGpuDevice());
    gpu.failNext(platform::gpu::Call::CreateBuffer);
    EXPECT_EQ(vxgl::CFigurePlane::create(m_device, &m_allocator, 0, 2.0f, 2.0f, &m_staging), nullptr)
        << "the buffer is refused";
    // No staging allocator is passed this time, so the buffer is filled through a mapping and the
    // refused Map is reached after the buffer exists.
    gpu.failNext(platform::gpu::Call::Map);
    EXPECT_EQ(vxgl::CFigurePlane::create(m_device, &m_allocator, 0, 2.0f, 2.0f), nullptr) << "the buffer cannot be filled";
    // Drained first so that blocks waiting on deferred releases are not counted. The device is
    // still alive, hence the comparison with its own block count and not with zero.
    m_device->processReleaseQueue();
    EXPECT_EQ(m_allocator.liveBlocks(), m_deviceBlocks);
}

} // namespace
