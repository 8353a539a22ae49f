// The demo packages' passes drawn for real on the Vulkan executor: a known picture goes in as the
// scene, each technique runs through its compiled programs into a small target, and the target's
// pixels are read back. The copy, the colour correction with neutral values and the whole scene
// chains over a scene at the focus distance must hand the scene on unchanged; a contrast setting
// must show as the scale and offset its functor derives, one run later; the depth of field blurs
// what lies off the focus, and the bloom spreads a bright pixel. The high-dynamic-range chain takes
// the effect layer its owner binds every frame (one nothing drew into holds its clear, black with
// alpha 1) and lays it over the scene.
#include "PostEffectRuntime.h"
#include "PostEffectWriter.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/posteffect/PostEffectParamContainer.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 64, kHeight = 32;
// The colour format of the targets (four 8-bit channels, blue first).
constexpr int32_t kColourFormat = 1;
// One 32-bit float channel: the scene depth the depth-of-field merge reads.
constexpr int32_t kDepthFormat = 2;
// The lens chain's default camera (focus 10, near 0.1, far 1000): the depth-buffer value of a point
// at the focus distance.
constexpr float kFocusDepth = (1.0f / 0.1f - 1.0f / 10.0f) / (1.0f / 0.1f - 1.0f / 1000.0f);
enum Channel { BLUE, GREEN, RED, ALPHA };

// Every pixel differs from its neighbours in each channel, and no channel sits at 0 or 255, so a
// shifted, darkened, tinted or clamped copy shows.
std::vector<uint8_t> scenePicture() {
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint8_t* texel = &bytes[(size_t(y) * kWidth + x) * 4];
            texel[RED] = uint8_t(20 + 3 * x);
            texel[GREEN] = uint8_t(30 + 5 * y);
            texel[BLUE] = uint8_t(220 - 2 * x - y);
            texel[ALPHA] = uint8_t(200 - y);
        }
    }
    return bytes;
}

class PostEffectVulkanTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device: " << why;
        // Every present is rasterized.
        m_frames = std::make_unique<ScopedVariable>("NERITH_GPU_RENDER_FRAMES", nullptr);
        m_executor = std::make_unique<ScopedVariable>("NERITH_GPU", "vulkan");
        m_runtime = std::make_unique<testsupport::PostEffectRuntime>();
        ASSERT_NE(m_runtime->system, nullptr);
        ASSERT_EQ(platform::gpu::deviceExecutor(*m_runtime->device->getGpuDevice()),
                  platform::gpu::Executor::Vulkan);
        m_scene = makeTarget();
        ASSERT_NE(m_scene, nullptr);
        platform::gpu::DeviceContext* immediate = nullptr;
        m_runtime->device->getGpuDevice()->GetImmediateContext(&immediate);
        ASSERT_NE(immediate, nullptr);
        const std::vector<uint8_t> picture = scenePicture();
        immediate->UpdateSubresource(m_scene->getData().resource, 0, nullptr, picture.data(), kWidth * 4, 0);
        immediate->Release();
    }
    void TearDown() override {
        if (m_runtime != nullptr && m_runtime->device != nullptr)
            m_runtime->device->waitDispatcherFinished();
        for (vxgl::CDX11Texture* texture : m_made)
            texture->release();
        m_runtime.reset();
        m_executor.reset();
        m_frames.reset();
    }

    vxgl::CDX11Texture* makeTarget(int32_t format = kColourFormat) {
        vxgl::CDX11Texture* made = m_runtime->device->createRenderTarget(kWidth, kHeight, 1, format, 0, 0);
        if (made != nullptr)
            m_made.push_back(made);
        return made;
    }

    void upload(vxgl::CDX11Texture* texture, const void* bytes, uint32_t rowBytes) {
        platform::gpu::DeviceContext* immediate = nullptr;
        m_runtime->device->getGpuDevice()->GetImmediateContext(&immediate);
        ASSERT_NE(immediate, nullptr);
        immediate->UpdateSubresource(texture->getData().resource, 0, nullptr, bytes, rowBytes, 0);
        immediate->Release();
    }

    // A scene depth of depth(x, y) at each pixel.
    template <class F>
    vxgl::CDX11Texture* makeDepth(F depth) {
        vxgl::CDX11Texture* made = makeTarget(kDepthFormat);
        EXPECT_NE(made, nullptr);
        if (made == nullptr)
            return nullptr;
        std::vector<float> values(size_t(kWidth) * kHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                values[size_t(y) * kWidth + x] = depth(x, y);
        upload(made, values.data(), kWidth * 4);
        return made;
    }

    // The lens chain's container with the whole scene at the focus distance.
    vxgl::CPostEffectParamContainer* focusedContainer(vxgl::CPostEffect* effect) {
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        vxgl::CDX11Texture* depth = makeDepth([](uint32_t, uint32_t) { return kFocusDepth; });
        EXPECT_NE(container, nullptr);
        if (container != nullptr && depth != nullptr) {
            EXPECT_TRUE(container->setTexture("texZ", depth));
        }
        return container;
    }

    // Runs technique on the scene picture into a fresh target, presents, and answers the target's
    // pixels (empty when the run or the read-back failed).
    std::vector<uint8_t> run(vxgl::CPostEffect* effect, int32_t technique = 0,
                             vxgl::CPostEffectParamContainer* container = nullptr) {
        vxgl::CDX11Texture* target = makeTarget();
        vxgl::CDX11GraphicsDevice* device = m_runtime->device;
        vxgl::CDX11Surface* surface = target != nullptr ? target->getSurface(0) : nullptr;
        // One frame of its own, as the game draws them: the frame's end forgets the bindings the
        // replay context drops.
        if (surface == nullptr || !device->beginFrame())
            return {};
        if (!device->pushColorTargets(&surface, 1, true, vxgl::CLEAR_COLOR, 0)) {
            device->endFrame();
            return {};
        }
        const bool rendered = effect->render(m_scene, technique, container);
        device->popRenderTargets(0);
        device->endFrame();
        device->present();
        device->waitDispatcherFinished();
        EXPECT_TRUE(rendered);
        // Every draw ran on the device with its compiled code, and nothing was refused.
        const platform::gpu::ExecutorCounters counters =
            platform::gpu::executorCounters(*device->getGpuDevice());
        EXPECT_GT(counters.drawsExecuted, m_executed);
        EXPECT_EQ(counters.drawsWithoutCode, 0u);
        EXPECT_EQ(counters.drawsSkipped, 0u);
        m_executed = counters.drawsExecuted;
        platform::gpu::GpuTest gpu(device->getGpuDevice());
        EXPECT_EQ(gpu.validationErrorCount(), 0u)
            << (gpu.validationErrors().empty() ? std::string() : gpu.validationErrors().front());
        return gpu.subresourceBytes(target->getData().resource, 0);
    }

    vxgl::CPostEffect* load(const posteffectfile::PackageDesc& desc) { return m_runtime->keep(desc); }

    // An effect layer of the scene's size holding the picture (B, G, R, A per pixel); without one,
    // the layer as the effects' pass leaves it when nothing was drawn: its clear colour 0xff000000.
    vxgl::CDX11Texture* effectLayer(std::vector<uint8_t> picture = {}) {
        if (picture.empty())
            for (uint32_t i = 0; i < kWidth * kHeight; ++i)
                picture.insert(picture.end(), {0, 0, 0, 255});
        vxgl::CDX11Texture* layer = makeTarget();
        if (layer == nullptr)
            return nullptr;
        platform::gpu::DeviceContext* immediate = nullptr;
        m_runtime->device->getGpuDevice()->GetImmediateContext(&immediate);
        if (immediate == nullptr)
            return nullptr;
        immediate->UpdateSubresource(layer->getData().resource, 0, nullptr, picture.data(), kWidth * 4, 0);
        immediate->Release();
        return layer;
    }

    std::unique_ptr<ScopedVariable> m_frames, m_executor;
    std::unique_ptr<testsupport::PostEffectRuntime> m_runtime;
    std::vector<vxgl::CDX11Texture*> m_made;
    vxgl::CDX11Texture* m_scene = nullptr;
    uint64_t m_executed = 0;
};

// Each channel of out is f(channel of the scene) within one step; alpha is compared only when
// asked. The first few mismatches are named.
template <class F>
void expectPixels(const std::vector<uint8_t>& out, F expected, bool withAlpha, const std::string& what) {
    ASSERT_EQ(out.size(), size_t(kWidth) * kHeight * 4) << what;
    const std::vector<uint8_t> scene = scenePicture();
    int wrong = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const int channel = int(i % 4);
        if (channel == ALPHA && !withAlpha)
            continue;
        const int want = expected(channel, scene[i]);
        if (std::abs(int(out[i]) - want) > 1 && ++wrong <= 4)
            ADD_FAILURE() << what << ": pixel (" << (i / 4) % kWidth << ", " << (i / 4) / kWidth
                          << ") channel " << channel << " is " << int(out[i]) << ", expected " << want;
    }
    EXPECT_EQ(wrong, 0) << what;
}

int same(int, int value) {
    return value;
}

TEST_F(PostEffectVulkanTest, TheBaseCopyAndTheNeutralColourCorrectionHandTheSceneOnUnchanged) {
    vxgl::CPostEffect* base = load(posteffectfile::basePackage());
    vxgl::CPostEffect* colour = load(posteffectfile::colorCorrectionPackage());
    ASSERT_NE(base, nullptr);
    ASSERT_NE(colour, nullptr);
    expectPixels(run(base), same, true, "base copy");
    // The stored scale and offset, then the ones the functor derives from the neutral defaults.
    vxgl::CPostEffectParamContainer* container = colour->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    for (int pass = 0; pass < 2; ++pass)
        expectPixels(run(colour, 0, container), same, true,
                     "neutral colour correction, run " + std::to_string(pass));
    container->release();
}

TEST_F(PostEffectVulkanTest, TheBaseCopyLoadingEachPixelsTexelDrawsTheFilteredCopysBytes) {
    // A picture whose every texel differs from its neighbours in each channel, alpha included, and
    // reaches 0 and 255: the base package's texel copy (technique 1) must draw technique 0's bytes
    // into a target of the picture's size.
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4);
    for (uint32_t i = 0; i < kWidth * kHeight; ++i)
        for (uint32_t channel = 0; channel < 4; ++channel)
            picture[size_t(i) * 4 + channel] = uint8_t((i * (37 + 22 * channel) + channel * 91 + i / kWidth * 13) % 256);
    upload(m_scene, picture.data(), kWidth * 4);
    vxgl::CPostEffect* base = load(posteffectfile::presentPackage());
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->getTechniqueCount(), 2u);
    const std::vector<uint8_t> filtered = run(base, 0);
    const std::vector<uint8_t> loaded = run(base, 1);
    ASSERT_EQ(filtered, picture) << "the filtered copy hands the picture on";
    ASSERT_EQ(loaded.size(), filtered.size());
    const auto first = std::mismatch(filtered.begin(), filtered.end(), loaded.begin()).first;
    EXPECT_TRUE(first == filtered.end()) << "pixel " << (first - filtered.begin()) / 4 << " channel "
                                         << (first - filtered.begin()) % 4 << " differs";
}

TEST_F(PostEffectVulkanTest, ContrastAndBrightnessScaleAndOffsetEachChannelFromTheNextRunOn) {
    vxgl::CPostEffect* colour = load(posteffectfile::colorCorrectionPackage());
    ASSERT_NE(colour, nullptr);
    vxgl::CPostEffectParamContainer* container = colour->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    // Contrast 0.5 about 0.5 with brightness 0.1: scale 2, offset -0.3; red is brightened more
    // (brightness 0.2: offset -0.1).
    const float brightness[3] = {0.2f, 0.1f, 0.1f}, contrast[3] = {0.5f, 0.5f, 0.5f};
    ASSERT_TRUE(container->setValue("cBrightness", brightness, sizeof brightness));
    ASSERT_TRUE(container->setValue("cContrast", contrast, sizeof contrast));
    expectPixels(run(colour, 0, container), same, true, "the first run still applies the stored values");
    auto graded = [](int channel, int value) {
        const float offset = channel == RED ? -0.1f : -0.3f;
        const float scaled =
            channel == ALPHA ? float(value) : (2.0f * float(value) / 255.0f + offset) * 255.0f;
        return std::clamp(int(scaled + 0.5f), 0, 255);
    };
    expectPixels(run(colour, 0, container), graded, true, "graded");
    container->release();
}

TEST_F(PostEffectVulkanTest, TheScenePackagesWithNeutralValuesLeaveTheSceneColoursAsTheyAre) {
    // The glow's chain and the lens chain (whose depth-of-field merge writes the blur weights into
    // the scene's alpha) end in the colour correction into the target.
    for (bool lens : {false, true}) {
        vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(lens));
        ASSERT_NE(effect, nullptr) << lens;
        vxgl::CPostEffectParamContainer* container =
            lens ? focusedContainer(effect) : effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        // Both chains take the effect layer, bound at its clear as the game binds it every frame.
        EXPECT_TRUE(container->setTexture("texEffectScene", effectLayer()));
        for (int pass = 0; pass < 2; ++pass)
            expectPixels(run(effect, 0, container), same, !lens,
                         std::string(lens ? "lens" : "glow") + " run " + std::to_string(pass));
        container->release();
    }
}

TEST_F(PostEffectVulkanTest, TheHighDynamicRangeChainToneMapsTheSceneToTheWhiteValueAndEncodesItsGamma) {
    // The values the scene pass's owner writes from an environment: white 4.2, gamma 2.2, no bloom,
    // no tint. Each channel c becomes (F(c) / F(4.2)) ^ (1 / 2.2), F the filmic curve; a full
    // channel stays below white, the darkest ones are lifted by the gamma.
    auto curve = [](float x) {
        return (x * (0.22f * x + 0.03f) + 0.002f) / (x * (0.22f * x + 0.3f) + 0.06f) - 0.0333f;
    };
    const float white = curve(4.2f);
    const float simHdr[2] = {1.0f / white, white};
    const float gamma = 1.0f / 2.2f, bloom = 0.0f;
    vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(true));
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = focusedContainer(effect);
    ASSERT_NE(container, nullptr);
    ASSERT_TRUE(container->setValueBySemantic("SIMHDR_PARAMS", simHdr, sizeof simHdr));
    ASSERT_TRUE(container->setValue("fGamma", &gamma, sizeof gamma));
    ASSERT_TRUE(container->setValue("fBloomWeight", &bloom, sizeof bloom));
    ASSERT_TRUE(container->setTexture("texEffectScene", effectLayer()));
    auto mapped = [&](int channel, int value) {
        if (channel == ALPHA)
            return value;
        const float c = std::clamp(curve(float(value) / 255.0f) / white, 0.0f, 1.0f);
        return int(std::pow(c, gamma) * 255.0f + 0.5f);
    };
    EXPECT_EQ(mapped(RED, 255), 193) << "white is 4.2, so a full channel is not clipped";
    expectPixels(run(effect, 0, container), mapped, false, "tone-mapped");
    container->release();
}

TEST_F(PostEffectVulkanTest, BothSceneChainsLayTheEffectLayerOverTheSceneByTheLayersAlpha) {
    // Neutral values (no curve yet, gamma 1, no bloom or glow, the scene at the focus): each
    // channel is scene x alpha + layer. The left half of the layer is still at its clear (the scene
    // as it is), the right half holds an effect of colour (40, 80, 20) that lets a quarter of the
    // scene through. The high-dynamic-range chain (the field's) and the glow chain (the battle's).
    for (bool lens : {true, false}) {
        SCOPED_TRACE(lens ? "lens" : "glow");
        vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(lens));
        ASSERT_NE(effect, nullptr);
        vxgl::CPostEffectParamContainer* container =
            lens ? focusedContainer(effect) : effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        std::vector<uint8_t> picture;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                if (x < kWidth / 2)
                    picture.insert(picture.end(), {0, 0, 0, 255});
                else
                    picture.insert(picture.end(), {20, 80, 40, 64});
            }
        ASSERT_TRUE(container->setTexture("texEffectScene", effectLayer(picture)));
        const std::vector<uint8_t> out = run(effect, 0, container);
        ASSERT_EQ(out.size(), size_t(kWidth) * kHeight * 4);
        const std::vector<uint8_t> scene = scenePicture();
        int wrong = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const int channel = int(i % 4);
            if (channel == ALPHA)
                continue;
            const size_t pixel = i / 4;
            const bool covered = pixel % kWidth >= kWidth / 2;
            const float layer = covered ? float(picture[pixel * 4 + size_t(channel)]) : 0.0f;
            const float alpha = covered ? 64.0f / 255.0f : 1.0f;
            const int want = std::clamp(int(float(scene[i]) * alpha + layer + 0.5f), 0, 255);
            if (std::abs(int(out[i]) - want) > 1 && ++wrong <= 4)
                ADD_FAILURE() << "pixel (" << pixel % kWidth << ", " << pixel / kWidth << ") channel "
                              << channel << " is " << int(out[i]) << ", expected " << want;
        }
        EXPECT_EQ(wrong, 0);
        container->release();
    }
}

// Vertical stripes two pixels wide, dark and light alike in every channel: a blur pulls each pixel
// towards their mean, 120.
std::vector<uint8_t> stripePicture() {
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (i / 4) % kWidth % 4 < 2 ? 40 : 200;
    return bytes;
}

TEST_F(PostEffectVulkanTest, TheDepthOfFieldKeepsWhatLiesAtTheFocusSharpAndBlursWhatLiesInFrontOrBehind) {
    const std::vector<uint8_t> stripes = stripePicture();
    upload(m_scene, stripes.data(), kWidth * 4);
    vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(true));
    ASSERT_NE(effect, nullptr);
    // Near 1 and far 101; the aperture scales with the screen height the weights are made for, so
    // a point at 101 seen with focus 10 is blurred over most of the widest disc.
    const float aperture = 144.0f / float(m_runtime->device->getBackBufferHeight());
    const float nearPlane = 1.0f, farPlane = 101.0f;
    auto depthOf = [&](float distance) {
        return (1.0f / nearPlane - 1.0f / distance) / (1.0f / nearPlane - 1.0f / farPlane);
    };
    // side: where the pixel lies from the focus (-1 in front, 0 at it, 1 behind).
    struct Case {
        const char* what;
        float focus, distance;
        bool blurred;
        int side;
    } cases[] = {
        {"at the focus", 10.0f, 10.0f, false, 0},
        {"far behind the focus", 10.0f, 101.0f, true, 1},
        {"in front of the focus", 10.0f, 1.5f, true, -1},
        {"the focus moved to the far point", 101.0f, 101.0f, false, 0},
        {"the focus moved away from the pixel", 101.0f, 10.0f, true, -1},
    };
    for (const Case& c : cases) {
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        vxgl::CDX11Texture* depth = makeDepth([&](uint32_t, uint32_t) { return depthOf(c.distance); });
        ASSERT_NE(depth, nullptr);
        ASSERT_TRUE(container->setTexture("texZ", depth));
        // The effect layer at its clear, as the game binds it every frame.
        ASSERT_TRUE(container->setTexture("texEffectScene", effectLayer()));
        ASSERT_TRUE(container->setValue("fEyeToAtLength", &c.focus, 4));
        ASSERT_TRUE(container->setValue("fAperture", &aperture, 4));
        ASSERT_TRUE(container->setValue("fNear", &nearPlane, 4));
        ASSERT_TRUE(container->setValue("fFar", &farPlane, 4));
        const std::vector<uint8_t> out = run(effect, 0, container);
        ASSERT_EQ(out.size(), stripes.size()) << c.what;
        // Away from the picture's sides, the largest distance of a colour channel from the stripe
        // it was and from the stripes' mean.
        int fromScene = 0, fromMean = 0;
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 8; x < kWidth - 8; ++x) {
                for (int channel : {BLUE, GREEN, RED}) {
                    const size_t i = (size_t(y) * kWidth + x) * 4 + channel;
                    fromScene = std::max(fromScene, std::abs(int(out[i]) - int(stripes[i])));
                    fromMean = std::max(fromMean, std::abs(int(out[i]) - 120));
                }
            }
        }
        if (c.blurred) {
            EXPECT_LT(fromMean, 40) << c.what << ": the stripes keep more than half their contrast";
        } else {
            EXPECT_LE(fromScene, 1) << c.what << ": the stripes are not sharp";
        }
        // The merge has written the weights into the scene's alpha: 127 at the focus, below it in
        // front and above it behind.
        const std::vector<uint8_t> scene = platform::gpu::GpuTest(m_runtime->device->getGpuDevice())
                                               .subresourceBytes(m_scene->getData().resource, 0);
        ASSERT_EQ(scene.size(), stripes.size()) << c.what;
        for (size_t i = ALPHA; i < scene.size(); i += 4) {
            const int alpha = scene[i];
            const bool right = c.side == 0 ? std::abs(alpha - 127) <= 1 : c.side > 0 ? alpha > 160 : alpha < 95;
            if (!right) {
                ADD_FAILURE() << c.what << ": the merge wrote " << alpha << " at pixel " << i / 4;
                break;
            }
        }
        container->release();
    }
}

TEST_F(PostEffectVulkanTest, TheDepthOfFieldsBlurStopsAtThePicturesEdges) {
    // White along the left and top edges on black, the whole picture far behind the focus: the
    // blur spreads the white inwards, and none of it reaches the right or the bottom edge, which
    // lie next to it only in a picture that wraps.
    constexpr uint32_t kBand = 2;
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4, 0);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            if (x < kBand || y < kBand)
                for (int channel : {BLUE, GREEN, RED})
                    picture[(size_t(y) * kWidth + x) * 4 + channel] = 255;
    upload(m_scene, picture.data(), kWidth * 4);
    vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(true));
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
    ASSERT_NE(container, nullptr);
    const float aperture = 144.0f / float(m_runtime->device->getBackBufferHeight());
    const float nearPlane = 1.0f, farPlane = 101.0f, focus = 10.0f;
    vxgl::CDX11Texture* depth = makeDepth([](uint32_t, uint32_t) { return 1.0f; });
    ASSERT_NE(depth, nullptr);
    ASSERT_TRUE(container->setTexture("texZ", depth));
    ASSERT_TRUE(container->setTexture("texEffectScene", effectLayer()));
    ASSERT_TRUE(container->setValue("fEyeToAtLength", &focus, 4));
    ASSERT_TRUE(container->setValue("fAperture", &aperture, 4));
    ASSERT_TRUE(container->setValue("fNear", &nearPlane, 4));
    ASSERT_TRUE(container->setValue("fFar", &farPlane, 4));
    const std::vector<uint8_t> out = run(effect, 0, container);
    container->release();
    ASSERT_EQ(out.size(), picture.size());
    const auto green = [&](uint32_t x, uint32_t y) { return int(out[(size_t(y) * kWidth + x) * 4 + GREEN]); };
    const uint32_t midX = kWidth / 2, midY = kHeight / 2;
    EXPECT_GT(green(kBand + 1, midY), 0) << "the blur spreads the left edge's white";
    EXPECT_GT(green(midX, kBand + 1), 0) << "the blur spreads the top edge's white";
    EXPECT_LT(green(kBand + 1, midY), 255) << "the left edge is not blurred";
    for (uint32_t y = kBand + 8; y < kHeight; ++y)
        EXPECT_EQ(green(kWidth - 1, y), 0) << "the left edge's white came round to the right edge at row " << y;
    for (uint32_t x = kBand + 8; x < kWidth; ++x)
        EXPECT_EQ(green(x, kHeight - 1), 0) << "the top edge's white came round to the bottom edge at column " << x;
}

TEST_F(PostEffectVulkanTest, TheInFocusChainsDrawWhatTheDepthOfFieldChainsDrawThroughAClosedAperture) {
    // Stripes over depths from the near plane to the far one, with bloom, star, curve and an effect
    // layer of its own: with the aperture closed, techniques 2 and 3 give techniques 0 and 1's bytes,
    // alpha included. The same depths through an open aperture are blurred, so the depth and the
    // weight table are not read for nothing.
    const std::vector<uint8_t> stripes = stripePicture();
    upload(m_scene, stripes.data(), kWidth * 4);
    std::vector<uint8_t> layer(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < layer.size(); ++i)
        layer[i] = uint8_t(i % 4 == ALPHA ? 160 + i % 64 : (i * 7) % 48);
    vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(true));
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->getTechniqueCount(), 6u);
    vxgl::CDX11Texture* depth = makeDepth([](uint32_t x, uint32_t y) { return float(x + y * kWidth) / float(kWidth * kHeight); });
    ASSERT_NE(depth, nullptr);
    vxgl::CDX11Texture* layerTexture = effectLayer(layer);
    const auto drawn = [&](int32_t technique, float aperture) {
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        EXPECT_NE(container, nullptr);
        if (container == nullptr)
            return std::vector<uint8_t>();
        const float bloom = 0.5f, star = 0.75f, gamma = 0.8f, curve[2] = {1.25f, 0.8f};
        EXPECT_TRUE(container->setTexture("texZ", depth));
        EXPECT_TRUE(container->setTexture("texEffectScene", layerTexture));
        EXPECT_TRUE(container->setValue("fAperture", &aperture, 4));
        EXPECT_TRUE(container->setValue("fBloomWeight", &bloom, 4));
        EXPECT_TRUE(container->setValue("fStarWeight", &star, 4));
        EXPECT_TRUE(container->setValue("fGamma", &gamma, 4));
        EXPECT_TRUE(container->setValue("g_vSimHDRParams", curve, 8));
        std::vector<uint8_t> out = run(effect, technique, container);
        container->release();
        return out;
    };
    for (int32_t technique : {0, 1}) {
        SCOPED_TRACE(technique);
        const std::vector<uint8_t> blurring = drawn(technique, 0.2f);
        const std::vector<uint8_t> closed = drawn(technique, 0.0f);
        ASSERT_EQ(closed.size(), size_t(kWidth) * kHeight * 4);
        EXPECT_NE(blurring, closed) << "an open aperture blurs these depths";
        const std::vector<uint8_t> inFocus = drawn(technique + 2, 0.0f);
        ASSERT_EQ(inFocus.size(), closed.size());
        const auto first = std::mismatch(closed.begin(), closed.end(), inFocus.begin()).first;
        EXPECT_TRUE(first == closed.end()) << "pixel " << (first - closed.begin()) / 4 << " channel "
                                           << (first - closed.begin()) % 4 << " differs";
    }
}

// The 16-bit float of a value of the normal range or 0 (the mantissa rounded to nearest).
uint16_t halfBits(float value) {
    if (value == 0.0f)
        return 0;
    int exponent = 0;
    const float mantissa = std::frexp(std::fabs(value), &exponent);
    const uint32_t fraction = uint32_t(std::lround((mantissa * 2.0f - 1.0f) * 1024.0f));
    const uint32_t bits = (uint32_t(exponent - 1 + 15) << 10) + fraction;
    return uint16_t((value < 0.0f ? 0x8000u : 0u) | bits);
}

TEST_F(PostEffectVulkanTest, TheLastStepsLoadingTheLayerAsAStorageImageDrawTheFilteredReadsBytes) {
    // An effect layer of four half floats made for unordered access, as the full-size effect
    // surface is, whose every texel differs from its neighbours in each channel (colours of up to
    // 1.5, alphas from 0.1 to 1), under the stripes, with bloom or glow, star, curve and gamma:
    // the in-focus tone maps' storage forms (techniques 4 and 5) load each pixel's texel of it and
    // must give techniques 2 and 3's bytes, alpha included, and the glow's (technique 1) technique
    // 0's. Over a plain layer the same chain draws other bytes, so the layer is read.
    constexpr int32_t kHalfFloatFormat = 12;
    vxgl::CDX11Texture* layer =
        m_runtime->device->createRenderTargetEx(kWidth, kHeight, 1, kHalfFloatFormat, 0, 0, true, 0, false);
    ASSERT_NE(layer, nullptr);
    m_made.push_back(layer);
    std::vector<uint16_t> texels(size_t(kWidth) * kHeight * 4);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            uint16_t* texel = &texels[(size_t(y) * kWidth + x) * 4];
            texel[0] = halfBits(float((x * 37 + y * 11) % 97) / 64.0f);
            texel[1] = halfBits(float((x * 13 + y * 29) % 89) / 80.0f);
            texel[2] = halfBits(float((x * 7 + y * 43) % 83) / 55.0f);
            texel[3] = halfBits(0.1f + float((x * 17 + y * 5) % 91) / 101.0f);
        }
    upload(layer, texels.data(), kWidth * 8);
    vxgl::CDX11Texture* plain = effectLayer();
    ASSERT_NE(plain, nullptr);
    const std::vector<uint8_t> stripes = stripePicture();
    upload(m_scene, stripes.data(), kWidth * 4);
    vxgl::CPostEffect* lens = load(posteffectfile::scenePackage(true));
    vxgl::CPostEffect* glow = load(posteffectfile::scenePackage(false));
    ASSERT_NE(lens, nullptr);
    ASSERT_NE(glow, nullptr);
    ASSERT_EQ(lens->getTechniqueCount(), 6u);
    ASSERT_EQ(glow->getTechniqueCount(), 2u);
    const auto drawn = [&](vxgl::CPostEffect* effect, int32_t technique, vxgl::CDX11Texture* over) {
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        EXPECT_NE(container, nullptr);
        if (container == nullptr)
            return std::vector<uint8_t>();
        const float aperture = 0.0f, bloom = 0.5f, star = 0.75f, gamma = 0.8f, curve[2] = {1.25f, 0.8f};
        const float threshold = 0.3f, rate = 0.6f;
        EXPECT_TRUE(container->setTexture("texEffectScene", over));
        if (effect == lens) {
            EXPECT_TRUE(container->setValue("fAperture", &aperture, 4));
            EXPECT_TRUE(container->setValue("fBloomWeight", &bloom, 4));
            EXPECT_TRUE(container->setValue("fStarWeight", &star, 4));
            EXPECT_TRUE(container->setValue("fGamma", &gamma, 4));
            EXPECT_TRUE(container->setValue("g_vSimHDRParams", curve, 8));
        } else {
            EXPECT_TRUE(container->setValue("fHdrThreshold", &threshold, 4));
            EXPECT_TRUE(container->setValue("fGlowAddRate", &rate, 4));
        }
        std::vector<uint8_t> out = run(effect, technique, container);
        container->release();
        return out;
    };
    const struct {
        vxgl::CPostEffect* effect;
        int32_t technique, storageTechnique;
    } cases[] = {{lens, 2, 4}, {lens, 3, 5}, {glow, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.effect == lens ? "tone map " : "glow ") << c.technique);
        const std::vector<uint8_t> filtered = drawn(c.effect, c.technique, layer);
        const std::vector<uint8_t> loaded = drawn(c.effect, c.storageTechnique, layer);
        ASSERT_EQ(filtered.size(), size_t(kWidth) * kHeight * 4);
        ASSERT_EQ(loaded.size(), filtered.size());
        const auto first = std::mismatch(filtered.begin(), filtered.end(), loaded.begin()).first;
        EXPECT_TRUE(first == filtered.end()) << "pixel " << (first - filtered.begin()) / 4 << " channel "
                                             << (first - filtered.begin()) % 4 << " differs";
        EXPECT_NE(drawn(c.effect, c.technique, plain), filtered) << "the layer reaches the picture";
    }
}

TEST_F(PostEffectVulkanTest, TheBloomSpreadsABrightPixelOverItsNeighboursEvenlyAndFadesWithDistance) {
    // One white pixel on black, the whole scene at the focus; no curve, gamma 1, bloom weight 1.
    constexpr uint32_t kX = 32, kY = 16;
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4, 0);
    for (int channel : {BLUE, GREEN, RED})
        picture[(size_t(kY) * kWidth + kX) * 4 + channel] = 255;
    upload(m_scene, picture.data(), kWidth * 4);
    vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(true));
    ASSERT_NE(effect, nullptr);
    vxgl::CPostEffectParamContainer* container = focusedContainer(effect);
    ASSERT_NE(container, nullptr);
    // The effect layer at its clear, as the game binds it every frame.
    ASSERT_TRUE(container->setTexture("texEffectScene", effectLayer()));
    const float bloom = 1.0f;
    ASSERT_TRUE(container->setValue("fBloomWeight", &bloom, sizeof bloom));
    const std::vector<uint8_t> out = run(effect, 0, container);
    ASSERT_EQ(out.size(), picture.size());
    container->release();
    auto at = [&](int dx, int dy) { return int(out[(size_t(int(kY) + dy) * kWidth + size_t(int(kX) + dx)) * 4 + GREEN]); };
    EXPECT_EQ(at(0, 0), 255);
    // The blur's first level has half the picture's size, so the bloom centres on the corner the
    // pixel shares with (1, 1): the four pixels there get the same light. Each ring of pixels
    // about that corner is lit, the same on its four sides within two steps, and darker than the
    // ring inside it; the far corner of the picture gets less than the outermost ring.
    int inner = std::min({at(1, 0), at(0, 1), at(1, 1)});
    EXPECT_LE(std::max({at(1, 0), at(0, 1), at(1, 1)}) - inner, 1);
    for (int d : {2, 4, 8}) {
        const int ring[4] = {at(-d, 0), at(d + 1, 0), at(0, -d), at(0, d + 1)};
        const auto [least, most] = std::minmax_element(std::begin(ring), std::end(ring));
        EXPECT_GT(*least, 0) << "distance " << d;
        EXPECT_LE(*most - *least, 2) << "distance " << d << ": " << ring[0] << " " << ring[1] << " " << ring[2]
                                     << " " << ring[3];
        EXPECT_LT(*most, inner) << "distance " << d;
        inner = *least;
    }
    EXPECT_LT(int(out[GREEN]), inner);
}

TEST_F(PostEffectVulkanTest, TheGlowSpreadsWhatLiesAboveItsThresholdAtItsAddRate) {
    // A square of 4 x 4 pixels on black (the glow is gathered at half size, where a single pixel
    // would be halved): white, or grey (100 of 255, below the battle's threshold of 0.5).
    constexpr uint32_t kX = 16, kY = 16, kSide = 4;
    const auto square = [&](uint8_t value) {
        std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4, 0);
        for (uint32_t y = kY; y < kY + kSide; ++y)
            for (uint32_t x = kX; x < kX + kSide; ++x)
                for (int channel : {BLUE, GREEN, RED})
                    picture[(size_t(y) * kWidth + x) * 4 + channel] = value;
        return picture;
    };
    vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(false));
    ASSERT_NE(effect, nullptr);
    const auto glowWith = [&](const std::vector<uint8_t>& picture, float rate) {
        upload(m_scene, picture.data(), kWidth * 4);
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        EXPECT_NE(container, nullptr);
        EXPECT_TRUE(container->setTexture("texEffectScene", effectLayer()));
        const float threshold = 0.5f;
        EXPECT_TRUE(container->setValue("fHdrThreshold", &threshold, sizeof threshold));
        EXPECT_TRUE(container->setValue("fGlowAddRate", &rate, sizeof rate));
        std::vector<uint8_t> out = run(effect, 0, container);
        container->release();
        EXPECT_EQ(out.size(), picture.size());
        out.resize(picture.size());
        return out;
    };
    const std::vector<uint8_t> once = glowWith(square(255), 1.0f), twice = glowWith(square(255), 2.0f);
    const auto at = [&](const std::vector<uint8_t>& out, uint32_t x, uint32_t y) {
        return int(out[(size_t(y) * kWidth + x) * 4 + GREEN]);
    };
    // Beside the white square the glow lights the black, twice as much at twice the rate, less
    // further off.
    int nearer = 256;
    for (uint32_t d : {0u, 2u, 5u}) {
        const int lit = at(once, kX + kSide + d, kY + 1);
        EXPECT_GT(lit, 0) << "distance " << d;
        EXPECT_LT(lit, nearer) << "distance " << d;
        EXPECT_NEAR(at(twice, kX + kSide + d, kY + 1), 2 * lit, 2) << "distance " << d;
        nearer = lit;
    }
    // The grey square lies below the threshold: the picture stays as it is.
    const std::vector<uint8_t> grey = square(100);
    const std::vector<uint8_t> unglowing = glowWith(grey, 1.0f);
    int wrong = 0;
    for (size_t i = 0; i < grey.size(); ++i)
        if (i % 4 != ALPHA && std::abs(int(unglowing[i]) - int(grey[i])) > 1)
            ++wrong;
    EXPECT_EQ(wrong, 0) << "channels changed round the grey square";
}

TEST_F(PostEffectVulkanTest, TheGlowSpreadsEachColourOfTheLightIntoItsOwnChannel) {
    // A square of one colour on black: the glow beside it has that colour's channels alone, through
    // every step of the chain (the bright pass, the levels, their row and column filters, the
    // gathering and the last step).
    constexpr uint32_t kX = 16, kY = 16, kSide = 4;
    vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(false));
    ASSERT_NE(effect, nullptr);
    const struct {
        const char* colour;
        Channel lit;
        Channel dark;
    } cases[] = {{"red", RED, BLUE}, {"blue", BLUE, RED}, {"green", GREEN, RED}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colour);
        std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4, 0);
        for (uint32_t y = kY; y < kY + kSide; ++y)
            for (uint32_t x = kX; x < kX + kSide; ++x)
                picture[(size_t(y) * kWidth + x) * 4 + c.lit] = 255;
        upload(m_scene, picture.data(), kWidth * 4);
        vxgl::CPostEffectParamContainer* container = effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        EXPECT_TRUE(container->setTexture("texEffectScene", effectLayer()));
        const float threshold = 0.5f, rate = 1.0f;
        EXPECT_TRUE(container->setValue("fHdrThreshold", &threshold, sizeof threshold));
        EXPECT_TRUE(container->setValue("fGlowAddRate", &rate, sizeof rate));
        const std::vector<uint8_t> out = run(effect, 0, container);
        container->release();
        ASSERT_EQ(out.size(), picture.size());
        for (uint32_t d : {0u, 2u}) {
            const size_t beside = (size_t(kY + 1) * kWidth + kX + kSide + d) * 4;
            EXPECT_GT(int(out[beside + c.lit]), 0) << "distance " << d;
            EXPECT_EQ(int(out[beside + c.dark]), 0) << "distance " << d;
        }
    }
}

TEST_F(PostEffectVulkanTest, TheBloomAndTheGlowStopAtThePicturesEdges) {
    // A white square against the right edge on black: the light it spreads fades towards the
    // left, and none comes round to the left edge, which lies next to it only in a picture that
    // wraps.
    constexpr uint32_t kSide = 4, kY = 14;
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4, 0);
    for (uint32_t y = kY; y < kY + kSide; ++y)
        for (uint32_t x = kWidth - kSide; x < kWidth; ++x)
            for (int channel : {BLUE, GREEN, RED})
                picture[(size_t(y) * kWidth + x) * 4 + channel] = 255;
    for (bool lens : {true, false}) {
        SCOPED_TRACE(lens ? "the bloom" : "the glow");
        upload(m_scene, picture.data(), kWidth * 4);
        vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(lens));
        ASSERT_NE(effect, nullptr);
        vxgl::CPostEffectParamContainer* container =
            lens ? focusedContainer(effect) : effect->createParamContainer(0);
        ASSERT_NE(container, nullptr);
        ASSERT_TRUE(container->setTexture("texEffectScene", effectLayer()));
        const float one = 1.0f, half = 0.5f;
        if (lens) {
            ASSERT_TRUE(container->setValue("fBloomWeight", &one, sizeof one));
        } else {
            ASSERT_TRUE(container->setValue("fHdrThreshold", &half, sizeof half));
            ASSERT_TRUE(container->setValue("fGlowAddRate", &one, sizeof one));
        }
        const std::vector<uint8_t> out = run(effect, 0, container);
        container->release();
        ASSERT_EQ(out.size(), picture.size());
        const auto at = [&](uint32_t x) { return int(out[(size_t(kY + 1) * kWidth + x) * 4 + GREEN]); };
        const int beside = at(kWidth - kSide - 2), middle = at(kWidth / 2), leftEdge = at(0);
        EXPECT_GT(beside, 0) << "the light spreads";
        EXPECT_GT(beside, middle);
        EXPECT_LE(leftEdge, middle) << "light came round to the left edge";
    }
}

TEST_F(PostEffectVulkanTest, TheToneMapAddsTheStarsStreaksByTheStarWeight) {
    // One white pixel on black, the whole scene at the focus, no curve and no bloom: the light off
    // the pixel is the star's, which its weight brings onto the screen.
    constexpr uint32_t kX = 32, kY = 16;
    std::vector<uint8_t> picture(size_t(kWidth) * kHeight * 4, 0);
    for (int channel : {BLUE, GREEN, RED})
        picture[(size_t(kY) * kWidth + kX) * 4 + channel] = 255;
    upload(m_scene, picture.data(), kWidth * 4);
    vxgl::CPostEffect* effect = load(posteffectfile::scenePackage(true));
    ASSERT_NE(effect, nullptr);
    const auto lightOffThePixel = [&](float weight) {
        vxgl::CPostEffectParamContainer* container = focusedContainer(effect);
        EXPECT_NE(container, nullptr);
        EXPECT_TRUE(container->setTexture("texEffectScene", effectLayer()));
        EXPECT_TRUE(container->setValue("fStarWeight", &weight, sizeof weight));
        const std::vector<uint8_t> out = run(effect, 0, container);
        container->release();
        long sum = 0;
        for (size_t i = 0; i < out.size() / 4; ++i)
            if (i != size_t(kY) * kWidth + kX)
                sum += out[i * 4 + GREEN];
        return sum;
    };
    EXPECT_EQ(lightOffThePixel(0.0f), 0);
    EXPECT_GT(lightOffThePixel(1.0f), 255);
}

} // namespace
