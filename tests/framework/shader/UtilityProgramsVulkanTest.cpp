// The render resources' depth copies drawn for real on the Vulkan executor through the demo set's
// compiled utility programs: a depth target cleared to a known depth is copied into a one-channel
// colour target and into a second depth target, and both are read back over the whole target.
#include "ResourceTestSupport.h"
#include "ShaderFileWriter.h"

#include "ambrix/render/SharedRenderTargets.h"
#include "ambrix/shader/RenderResources.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/system/System.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace ambrix;

namespace {

constexpr uint32_t kWidth = 64, kHeight = 32;
constexpr int32_t kFormatR32Float = 2;
constexpr int32_t kFormatDepth = 108;
constexpr float kSceneDepth = 0.25f;

// The compiled programs the demo set writes to the utility program files, in the order of their
// paths.
constexpr const char* kDemoUtilityPrograms[3] = {"demo_copy_depth_to_color", "demo_copy_depth_to_depth",
                                                 "demo_alpha_channel"};

class UtilityProgramsVulkanTest : public restest::ResourceLoaderTest {
protected:
    void SetUp() override {
        ResourceLoaderTest::SetUp();
        std::string why;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device: " << why;
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        m_device = vxgl::createGraphicsDevice(nullptr, vxgl::getSystem()->getAllocator());
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(
            vxgl::S_DISPLAY_MODE(kWidth, kHeight, 2, 1, 5, 1, 8, 0, kWidth, kHeight, false, 0)));
        ASSERT_EQ(platform::gpu::deviceExecutor(*m_device->getGpuDevice()), platform::gpu::Executor::Vulkan);
        for (int i = 0; i < 3; ++i) {
            const std::vector<uint8_t> program = shaderfile::compiledProgram(kDemoUtilityPrograms[i]);
            ASSERT_FALSE(program.empty()) << kDemoUtilityPrograms[i];
            writeResource(std::string(kUtilityProgramPaths[i]).substr(4), program);
        }
    }
    void TearDown() override {
        setSceneRenderTargets(nullptr, 0, nullptr);
        releaseRenderResources();
        for (vxgl::CDX11Texture* texture : m_made)
            texture->release();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        ResourceLoaderTest::TearDown();
    }

    vxgl::CDX11Texture* make(int32_t format) {
        vxgl::CDX11Texture* made = m_device->createRenderTarget(kWidth, kHeight, 1, format, 0, 0);
        if (made != nullptr)
            m_made.push_back(made);
        return made;
    }
    // The float at the start of each texel of the target (the depth itself for a depth target,
    // not the copy its shader view reads).
    std::vector<float> firstFloats(vxgl::CDX11Texture* texture) {
        platform::gpu::GpuTest gpu(m_device->getGpuDevice());
        const std::vector<uint8_t> bytes = gpu.subresourceBytes(texture->getSurface(0)->m_texture, 0);
        std::vector<float> out;
        if (bytes.size() < size_t(kWidth) * kHeight * 4)
            return out;
        const size_t pitch = bytes.size() / kHeight, texel = pitch / kWidth;
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                float value = 0.0f;
                std::memcpy(&value, bytes.data() + y * pitch + x * texel, sizeof value);
                out.push_back(value);
            }
        }
        return out;
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    std::vector<vxgl::CDX11Texture*> m_made;
    ScopedVariable m_executor{"NERITH_GPU", "vulkan"};
    ScopedVariable m_frames{"NERITH_GPU_RENDER_FRAMES", nullptr};
};

void expectEverywhere(const std::vector<float>& values, float expected, const char* what) {
    ASSERT_EQ(values.size(), size_t(kWidth) * kHeight) << what;
    int wrong = 0;
    for (size_t i = 0; i < values.size(); ++i)
        if (std::abs(values[i] - expected) > 1e-6f && ++wrong <= 4)
            ADD_FAILURE() << what << ": (" << i % kWidth << ", " << i / kWidth << ") is " << values[i];
    EXPECT_EQ(wrong, 0) << what;
}

TEST_F(UtilityProgramsVulkanTest, TheSceneDepthReachesEveryPixelOfTheColourAndTheDepthCopies) {
    vxgl::CDX11Texture* depth = make(kFormatDepth);
    vxgl::CDX11Texture* colour = make(kFormatR32Float);
    vxgl::CDX11Texture* depthCopy = make(kFormatDepth);
    ASSERT_TRUE(depth != nullptr && colour != nullptr && depthCopy != nullptr);
    vxgl::CDX11Texture* sceneColour[1] = {make(1)};
    setSceneRenderTargets(sceneColour, 1, depth);
    ASSERT_TRUE(initRenderResources(m_device));
    ASSERT_EQ(getRenderResourceSummary().utilityPrograms, 3);
    ASSERT_EQ(getSceneDepthTarget(), depth);

    ASSERT_TRUE(m_device->beginFrame());
    // The scene depth (its pop refreshes the copy its shader view reads, as the scene pass's does),
    // and copies that start out far from it (0 and 1).
    ASSERT_TRUE(m_device->pushDepthTarget(depth->getSurface(0), true, vxgl::CLEAR_DEPTH, kSceneDepth, 0));
    m_device->popRenderTargets(vxgl::kPopCopyDepth);
    ASSERT_TRUE(m_device->pushDepthTarget(depthCopy->getSurface(0), true, vxgl::CLEAR_DEPTH, 1.0f, 0));
    m_device->popRenderTargets(0);
    copyDepthToColorFrom(depth, colour->getSurface(0));
    copyDepthToDepthSurface(depthCopy->getSurface(0));
    m_device->endFrame();
    m_device->present();
    m_device->waitDispatcherFinished();

    const platform::gpu::ExecutorCounters counters =
        platform::gpu::executorCounters(*m_device->getGpuDevice());
    EXPECT_EQ(counters.drawsExecuted, 2u) << "both copies drawn";
    EXPECT_EQ(counters.drawsWithoutCode, 0u);
    platform::gpu::GpuTest gpu(m_device->getGpuDevice());
    EXPECT_EQ(gpu.validationErrorCount(), 0u)
        << (gpu.validationErrors().empty() ? std::string() : gpu.validationErrors().front());
    expectEverywhere(firstFloats(colour), kSceneDepth, "depth to colour");
    expectEverywhere(firstFloats(depthCopy), kSceneDepth, "depth to depth");
}

} // namespace
