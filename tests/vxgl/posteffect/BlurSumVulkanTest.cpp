// The multi-level blur's sum drawn for real on the Vulkan executor: over an 8-bit output with all
// five blurred images made, one draw of the level-sum program must leave the bytes the five
// additive fills leave, in the gathered glow and in the picture the chain ends with, where the
// sum runs past white as well as below it.
#include "PostEffectRuntime.h"
#include "PostEffectWriter.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectFunctorMGF.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "vxgl/posteffect/PostEffectTechnique.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Large enough for the blur's four smaller levels: the glow's half-size output is 64 x 40.
constexpr uint32_t kWidth = 128, kHeight = 80;
constexpr int32_t kColourFormat = 1;
// The glow chain's gathered glow (texBloom).
constexpr int32_t kBloomTexture = 6;

// A run that finds no blur functor answers this struct empty, and one that finds no glow texture
// leaves glow empty. The test body asserts that the first run's glow is not empty before it
// compares bytes, so two failed runs cannot pass as equal.
struct ChainRun {
    std::vector<uint8_t> picture, glow;
    uint64_t draws = 0;
};

class BlurSumVulkanTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device: " << why;
        // Both variables are set before the runtime is made and put back after it is gone, so the
        // device is created, used and destroyed under the same settings.
        m_frames = std::make_unique<ScopedVariable>("NERITH_GPU_RENDER_FRAMES", nullptr);
        m_executor = std::make_unique<ScopedVariable>("NERITH_GPU", "vulkan");
        m_runtime = std::make_unique<testsupport::PostEffectRuntime>(kWidth, kHeight);
        ASSERT_NE(m_runtime->system, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a skip in SetUp, when there is no runtime and m_made is empty.
        // Otherwise the dispatcher must finish before the textures go, since its replay may still
        // use them.
        if (m_runtime != nullptr && m_runtime->device != nullptr)
            m_runtime->device->waitDispatcherFinished();
        for (vxgl::CDX11Texture* texture : m_made)
            texture->release();
        m_runtime.reset();
        m_executor.reset();
        m_frames.reset();
    }

    // Bytes, when given, must hold kWidth x kHeight x 4 = 40960 bytes, in rows of 512. With an
    // empty vector nothing is uploaded and the contents are left as created, which suits a target
    // that is cleared when it is pushed.
    vxgl::CDX11Texture* picture(const std::vector<uint8_t>& bytes) {
        vxgl::CDX11Texture* made = m_runtime->device->createRenderTarget(kWidth, kHeight, 1, kColourFormat, 0, 0);
        if (made == nullptr)
            return nullptr;
        m_made.push_back(made);
        if (!bytes.empty()) {
            platform::gpu::DeviceContext* immediate = nullptr;
            m_runtime->device->getGpuDevice()->GetImmediateContext(&immediate);
            immediate->UpdateSubresource(made->getData().resource, 0, nullptr, bytes.data(), kWidth * 4, 0);
            immediate->Release();
        }
        return made;
    }

    // One run of the glow chain with its blur summing by fills or in one draw.
    ChainRun run(vxgl::CPostEffect* effect, vxgl::CDX11Texture* scene, vxgl::CPostEffectParamContainer* container,
            bool oneDraw) {
        auto* blur = dynamic_cast<vxgl::CPostEffectFunctorMGF*>(effect->getFunctor(0, 1));
        EXPECT_NE(blur, nullptr);
        if (blur == nullptr)
            return {};
        // Both runs use the same effect and so the same functor. The choice is set on each run, so
        // nothing carries over from the run before.
        blur->setSumInOneDraw(oneDraw);
        vxgl::CDX11GraphicsDevice* device = m_runtime->device;
        vxgl::CDX11Texture* target = picture({});
        vxgl::CDX11Surface* surface = target->getSurface(0);
        const uint64_t before = platform::gpu::executorCounters(*device->getGpuDevice()).drawsExecuted;
        EXPECT_TRUE(device->beginFrame());
        EXPECT_TRUE(device->pushColorTargets(&surface, 1, true, vxgl::CLEAR_COLOR, 0));
        EXPECT_TRUE(effect->render(scene, 0, container));
        device->popRenderTargets(0);
        device->endFrame();
        device->present();
        // The draws are replayed by the dispatcher. The counter, the validation errors and the
        // texture bytes are read after this wait, or they could miss work still under way.
        device->waitDispatcherFinished();
        platform::gpu::GpuTest gpu(device->getGpuDevice());
        EXPECT_EQ(gpu.validationErrorCount(), 0u)
            << (gpu.validationErrors().empty() ? std::string() : gpu.validationErrors().front());
        ChainRun result;
        result.draws = platform::gpu::executorCounters(*device->getGpuDevice()).drawsExecuted - before;
        result.picture = gpu.subresourceBytes(target->getData().resource, 0);
        // The glow belongs to the effect and is written again by the next run, so its bytes are
        // copied out here, before that run starts.
        vxgl::CDX11Texture* glow = effect->getTextureList()->findTexture(kBloomTexture);
        EXPECT_NE(glow, nullptr);
        if (glow != nullptr)
            result.glow = gpu.subresourceBytes(glow->getData().resource, 0);
        return result;
    }

    std::unique_ptr<ScopedVariable> m_frames, m_executor;
    std::unique_ptr<testsupport::PostEffectRuntime> m_runtime;
    std::vector<vxgl::CDX11Texture*> m_made;
};

TEST_F(BlurSumVulkanTest, OneDrawOfTheLevelSumLeavesTheBytesOfTheFiveAdditiveFills) {
    // Colours that change from pixel to pixel in every channel, with a white block whose glow adds
    // up past white and dark corners whose glow rounds to a step or two.
    std::vector<uint8_t> scene(size_t(kWidth) * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* texel = &scene[(size_t(y) * kWidth + x) * 4];
            // The block is 20 x 16 texels. Outside it the pixel at x = 10, y = 5 gets (70 + 15) %
            // 200 = 85, (50 + 55) % 230 = 105 and (30 + 65) % 170 + 40 = 135.
            const bool white = x >= 80 && x < 100 && y >= 20 && y < 36;
            texel[0] = white ? 255 : uint8_t((x * 7 + y * 3) % 200);
            texel[1] = white ? 255 : uint8_t((x * 5 + y * 11) % 230);
            texel[2] = white ? 255 : uint8_t((x * 3 + y * 13) % 170 + 40);
            texel[3] = 255;
        }
    vxgl::CDX11Texture* source = picture(scene);
    std::vector<uint8_t> clear;
    for (uint32_t i = 0; i < kWidth * kHeight; ++i)
        clear.insert(clear.end(), {0, 0, 0, 255});
    vxgl::CDX11Texture* layer = picture(clear);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(layer, nullptr);
    vxgl::CPostEffect* effect = m_runtime->keep(posteffectfile::scenePackage(false));
    ASSERT_NE(effect, nullptr);
    auto* blur = dynamic_cast<vxgl::CPostEffectFunctorMGF*>(effect->getFunctor(0, 1));
    ASSERT_NE(blur, nullptr);
    // The blurred copies sit at entries 3, 7, 11, 15 and 19. Were one missing, the runs would no
    // longer set five fills against one draw.
    for (int i = 3; i < vxgl::CPostEffectFunctorMGF::kEntries; i += 4)
        ASSERT_NE(blur->getEntry(i).output, nullptr) << "every blurred image is made: entry " << i;
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    const float threshold = 0.25f, rate = 1.0f;
    container->setTexture("texEffectScene", layer);
    container->setValue("fHdrThreshold", &threshold, 4);
    container->setValue("fGlowAddRate", &rate, 4);
    const ChainRun fills = run(effect, source, container, false);
    const ChainRun oneDraw = run(effect, source, container, true);
    container->release();
    ASSERT_FALSE(fills.glow.empty());
    ASSERT_EQ(fills.glow.size(), oneDraw.glow.size());
    ASSERT_EQ(fills.picture.size(), oneDraw.picture.size());
    // The rest of the chain draws the same in both runs, so the difference is 5 - 1 = 4. This also
    // shows that the switch took effect, which equal bytes alone would not.
    EXPECT_EQ(fills.draws, oneDraw.draws + 4) << "five fills in place of one draw";
    size_t saturated = 0, differing = 0;
    for (size_t i = 0; i < fills.glow.size(); ++i) {
        // Every fourth byte is alpha and is left out of the saturation count, where an opaque 255
        // would pass for a bright colour. The comparison below covers alpha too.
        saturated += fills.glow[i] == 255 && i % 4 != 3 ? 1 : 0;
        differing += fills.glow[i] != oneDraw.glow[i] ? 1 : 0;
    }
    EXPECT_GT(saturated, 0u) << "the glow adds up past white somewhere";
    EXPECT_EQ(differing, 0u) << "the gathered glow";
    EXPECT_TRUE(fills.picture == oneDraw.picture) << "the chain's picture";
}

} // namespace
