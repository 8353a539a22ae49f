// The field's height fog drawn for real on the Vulkan executor: the height-fog pass with the demo
// set's fog file and its starting layer (white, from height 150 down to -1, no fade-in) over a
// scene of one colour whose depth lies at one distance, seen from an eye at height 150 looking
// level. The pixels above the horizon look at surfaces higher than the layer's start and keep the
// scene's colour; those below are fogged by how far below the start their surface lies, fully
// once it is below the layer's end.
#include "DemoDataSet.h"
#include "PackArchiveTestSupport.h"

#include "ambrix/shader/HeightFogRenderer.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/model/Scene.h"
#include "vxgl/model/SceneContext.h"
#include "vxgl/posteffect/HeightFogShader.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSize = 64;
// The device's colour code 1 (four bytes a texel), the scene colour's code (packed 11-11-10
// float) and its depth-stencil code.
constexpr int32_t kColourCode = 1;
constexpr int32_t kSceneColourCode = 107;
constexpr int32_t kDepthCode = 108;
// Clear flags of a pushed set: the colours, and the depth with the stencil.
constexpr uint32_t kClearColour = 15;
constexpr uint32_t kClearDepthStencil = 48;
// A square 90-degree view (tan 1) from height 150, level, near 1 and far 10,000; every surface
// lies 1,000 away, so a pixel row of clip height y sees height 150 + 1,000 y.
constexpr float kNear = 1.0f, kFar = 10000.0f, kDistance = 1000.0f;
// The scene: one channel at 64 of 255 (0.25 in its packing), the third byte of each fogged texel,
// and an alpha the packed scene does not keep; the fog is white.
constexpr uint32_t kSceneColour = 0x80000040u;

class FieldHeightFogDrawTest : public packtest::FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        std::string why;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device: " << why;
        platform::gpu::resetDisplayControls();
        platform::gpu::displayControls().noPacing = true;
        vxgl::IMemoryAllocator* allocator = vxgl::getSystem()->getAllocator();
        m_device = vxgl::createGraphicsDevice(nullptr, allocator);
        ASSERT_NE(m_device, nullptr);
        ASSERT_TRUE(m_device->createDevice(vxgl::S_DISPLAY_MODE(64, 32, 2, 1, 5, 1, 8, 0, 64, 32, false, 0)));
        ASSERT_EQ(platform::gpu::deviceExecutor(*m_device->getGpuDevice()), platform::gpu::Executor::Vulkan);
        m_stateManager = vxgl::CShaderStateManager::create(m_device, nullptr);
        m_scene = vxgl::CScene::create(m_device, nullptr);
        m_context = vxgl::CSceneContext::create(vxgl::CSceneContext::descriptor(2, 4, 0, 1, true), nullptr);
        ASSERT_NE(m_scene, nullptr);
        ASSERT_NE(m_context, nullptr);

        // The demo set's fog file where the pass opens it.
        demodata::DemoDataSet set;
        demodata::writeDemoShaderFiles(set);
        std::vector<uint8_t> bytes;
        const std::string file = "heightfog.g1s";
        for (const demodata::DemoDataSet::Entry& entry : set.entries()) {
            std::string name = entry.input.name;
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            if (name.size() >= file.size() && name.compare(name.size() - file.size(), file.size(), file) == 0)
                bytes = entry.input.data;
        }
        ASSERT_FALSE(bytes.empty()) << "the demo set writes the fog file";
        m_fogFile = bytes;
        writeFile("Data/x64/Shader/HeightFog.g1s", bytes);
    }
    void TearDown() override {
        for (vxgl::CDX11Texture* texture : m_textures)
            texture->release();
        if (m_context != nullptr)
            m_context->release();
        if (m_scene != nullptr)
            m_scene->release();
        if (m_stateManager != nullptr)
            m_stateManager->release();
        if (m_device != nullptr)
            m_device->release();
        vxgl::setGraphicsDevice(nullptr);
        FileSystemTest::TearDown();
    }
    vxgl::CDX11Texture* texture(int32_t code, bool unorderedAccess = false) {
        vxgl::CDX11Texture* made = m_device->createRenderTargetEx(kSize, kSize, 1, code, 0, 0, unorderedAccess, 0, false);
        EXPECT_NE(made, nullptr) << "code " << code;
        if (made != nullptr)
            m_textures.push_back(made);
        return made;
    }
    vxgl::S_CAMERA levelView() {
        vxgl::CCamera camera;
        camera.setLookAt(Vector4(0.0f, 150.0f, 0.0f, 1.0f), Vector3(0.0f, 150.0f, -1.0f),
                         Vector3(0.0f, 1.0f, 0.0f), 0.0f, 1.5707964f, kNear, kFar, 1.0f, 0.0f);
        return camera.getBlock();
    }
    // The scene as the frame's scene colour targets are made: packed float, for unordered access
    // (the fog loads its texels as a storage image); its depth; and the fog's four-byte target.
    bool makeTargets() {
        m_sceneTarget = texture(kSceneColourCode, true);
        m_depthTarget = texture(kDepthCode);
        m_fogged = texture(kColourCode);
        return m_sceneTarget != nullptr && m_depthTarget != nullptr && m_fogged != nullptr;
    }
    // In a begun frame: the scene cleared to its colour and its depth to the one distance. The
    // depth's readable copy, which the fog reads, is refreshed by the pop.
    bool clearScene() { return clearScene(kFar / (kFar - kNear) - kFar * kNear / ((kFar - kNear) * kDistance)); }
    bool clearScene(float depthValue) {
        vxgl::CDX11Surface* sceneSurface = m_sceneTarget->getSurface(0);
        if (!m_device->pushRenderTargets(&sceneSurface, m_depthTarget->getSurface(0), 1, true,
                                         kClearColour | kClearDepthStencil, kSceneColour, depthValue, 0))
            return false;
        m_device->popRenderTargets(vxgl::kPopCopyDepth);
        return true;
    }
    void finishFrame() {
        m_device->endFrame();
        m_device->present();
        m_device->waitDispatcherFinished();
    }
    // In a begun frame: the fog drawn into its target over the scene, then the frame finished.
    bool drawFogAndFinish(ambrix::HeightFogRenderer& fog, vxgl::S_CAMERA& view) {
        if (!m_scene->beginScene(&view, nullptr, m_context))
            return false;
        EXPECT_TRUE(fog.draw(m_fogged, m_sceneTarget, m_depthTarget));
        m_scene->endScene();
        finishFrame();
        return true;
    }
    // The four bytes of each texel, row by row.
    std::vector<uint8_t> bytesOf(vxgl::CDX11Texture* target) {
        platform::gpu::GpuTest gpu(m_device->getGpuDevice());
        return gpu.subresourceBytes(target->getSurface(0)->m_texture, 0);
    }

    vxgl::CDX11GraphicsDevice* m_device = nullptr;
    vxgl::CShaderStateManager* m_stateManager = nullptr;
    vxgl::CScene* m_scene = nullptr;
    vxgl::CSceneContext* m_context = nullptr;
    std::vector<vxgl::CDX11Texture*> m_textures;
    vxgl::CDX11Texture* m_sceneTarget = nullptr;
    vxgl::CDX11Texture* m_depthTarget = nullptr;
    vxgl::CDX11Texture* m_fogged = nullptr;
    std::vector<uint8_t> m_fogFile;
    ScopedVariable m_executor{"NERITH_GPU", "vulkan"};
    ScopedVariable m_frames{"NERITH_GPU_RENDER_FRAMES", nullptr};
};

TEST_F(FieldHeightFogDrawTest, TheStartingLayerFogsWhatLiesBelowItsStartAndLeavesWhatLiesAbove) {
    ambrix::HeightFogRenderer fog;
    fog.create(m_device);
    ASSERT_NE(fog.getShader(), nullptr) << "the demo fog file loads";
    const ambrix::EnvDataHeightFogLayer& first = fog.getLayers().layers[0];
    ASSERT_EQ(first.start, 150.0f);
    ASSERT_EQ(first.end, -1.0f);
    ASSERT_EQ(first.fadeInMode, 0);

    vxgl::S_CAMERA view = levelView();
    ASSERT_TRUE(makeTargets());
    ASSERT_TRUE(m_device->beginFrame());
    ASSERT_TRUE(clearScene());
    ASSERT_TRUE(drawFogAndFinish(fog, view));

    const std::vector<uint8_t> bytes = bytesOf(m_fogged);
    ASSERT_GE(bytes.size(), size_t(kSize) * kSize * 4);
    const size_t pitch = bytes.size() / kSize;
    // Rows above the middle look upwards; row 33 sees height about 103, row 40 about -115.
    for (uint32_t y : {2u, 20u, 31u, 33u, 36u, 40u, 63u}) {
        const float clipY = 1.0f - (float(y) + 0.5f) / float(kSize / 2);
        const float height = 150.0f + clipY * kDistance;
        const float density = std::clamp((height - 150.0f) / (-1.0f - 150.0f), 0.0f, 1.0f);
        const float want[3] = {255.0f * density, 255.0f * density, 64.0f + (255.0f - 64.0f) * density};
        for (uint32_t x : {5u, 47u}) {
            const uint8_t* texel = bytes.data() + y * pitch + x * 4;
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(texel[c], want[c], 3.0f) << "row " << y << " column " << x << " byte " << c;
            EXPECT_EQ(texel[3], 255) << "the packed scene's alpha reads as 1, row " << y;
        }
    }
}

// Where the fade-in starts beyond a pixel's surface the fog changes nothing there, and the draw
// runs no program for it: the plane's depth test at the start leaves the target's texel as it was
// (the caller fills it with the scene). A fade-in that is off, or whose start is not below its end
// (which fades in within a unit of the eye), draws every pixel.
TEST_F(FieldHeightFogDrawTest, AFadeInFromBeyondTheSurfaceLeavesTheTargetAsItWas) {
    ambrix::HeightFogRenderer fog;
    fog.create(m_device);
    ASSERT_NE(fog.getShader(), nullptr) << "the demo fog file loads";
    vxgl::S_CAMERA view = levelView();
    ASSERT_TRUE(makeTargets());
    // What the target holds before the draw: a colour neither the scene nor the fog gives.
    const uint32_t marker = 0xFF123456u;

    struct Case {
        int32_t mode;
        float start, end;
        bool bounded; // drawn with the start's depth test
        bool skipped;
    };
    const Case cases[] = {
        {1, 1500.0f, 3000.0f, true, true},   // the surface lies before the fade's start
        {1, 200.0f, 800.0f, true, false},    // beyond the fade's end: fogged in full
        {1, 3000.0f, 1500.0f, false, false}, // start past end: fades in from the eye
        {0, 1500.0f, 3000.0f, false, false}, // off
    };
    for (const Case& c : cases) {
        ambrix::EnvDataHeightFog block = fog.getLayers();
        block.layers[0].fadeInMode = c.mode;
        block.layers[0].fadeInStart = c.start;
        block.layers[0].fadeInEnd = c.end;
        fog.setEnvironment(block);
        EXPECT_EQ(fog.fadesInFromStart(), c.bounded) << "fade-in " << c.start << " to " << c.end;

        ASSERT_TRUE(m_device->beginFrame());
        ASSERT_TRUE(clearScene());
        vxgl::CDX11Surface* foggedSurface = m_fogged->getSurface(0);
        ASSERT_TRUE(m_device->pushColorTargets(&foggedSurface, 1, true, kClearColour, marker));
        m_device->popRenderTargets(0);
        finishFrame();
        const std::vector<uint8_t> before = bytesOf(m_fogged);
        ASSERT_TRUE(m_device->beginFrame());
        ASSERT_TRUE(drawFogAndFinish(fog, view));

        const std::vector<uint8_t> bytes = bytesOf(m_fogged);
        ASSERT_GE(bytes.size(), size_t(kSize) * kSize * 4);
        const size_t pitch = bytes.size() / kSize;
        // Row 2 looks up at a surface above the layer (no fog: the scene's colour), row 40 below
        // its end (fogged in full: white).
        for (uint32_t y : {2u, 40u}) {
            const size_t at = y * pitch + 20 * 4;
            const uint8_t* texel = bytes.data() + at;
            if (c.skipped) {
                EXPECT_TRUE(std::equal(texel, texel + 4, before.data() + at))
                    << "row " << y << " of fade-in " << c.start << " to " << c.end;
                continue;
            }
            const int want[3] = {y == 2 ? 0 : 255, y == 2 ? 0 : 255, y == 2 ? 64 : 255};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(texel[k], want[k], 3) << "row " << y << " byte " << k << " of fade-in " << c.start
                                                  << " to " << c.end;
        }
    }
}

// The background's pixels are the ones no G-buffer draw reached: their depth is the clear value, at
// one end of the depth range or the other. The scene set (which a background key without a set of
// its own falls back to) leaves each of them exactly as the colour source has it, which is why the
// sky's step may skip that draw; a depth between the ends is fogged.
TEST_F(FieldHeightFogDrawTest, TheSceneSetLeavesPixelsAtEitherEndOfTheDepthRangeAsTheyAre) {
    ambrix::HeightFogRenderer fog;
    fog.create(m_device);
    ASSERT_NE(fog.getShader(), nullptr) << "the demo fog file loads";
    vxgl::S_CAMERA view = levelView();
    ASSERT_TRUE(makeTargets());
    struct Case {
        float depth;
        bool fogged;
    };
    for (const Case c : {Case{1.0f, false}, Case{0.0f, false}, Case{0.999f, true}}) {
        fog.setBackgroundVariant(0);
        ASSERT_TRUE(m_device->beginFrame());
        ASSERT_TRUE(clearScene(c.depth));
        ASSERT_TRUE(drawFogAndFinish(fog, view));
        const std::vector<uint8_t> bytes = bytesOf(m_fogged);
        ASSERT_GE(bytes.size(), size_t(kSize) * kSize * 4);
        const size_t pitch = bytes.size() / kSize;
        // Row 63 looks far below the layer's end: white where fogged, the scene's colour where not.
        for (uint32_t y : {2u, 40u, 63u}) {
            const uint8_t* texel = bytes.data() + y * pitch + 20 * 4;
            const bool white = c.fogged && y != 2;
            const int want[3] = {white ? 255 : 0, white ? 255 : 0, white ? 255 : 64};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(texel[k], want[k], 3) << "depth " << c.depth << ", row " << y << ", byte " << k;
        }
    }
}

// The sky's step draws the fog with the background variant. A fog file that holds no set for
// that key draws nothing there (the scene set the key would fall back to leaves the sky's pixels
// as they are), where the scene variant still draws whatever its key, falling back to the stored
// set; a file whose set is the background's draws it over the background's pixels.
TEST_F(FieldHeightFogDrawTest, TheBackgroundVariantIsDrawnOnlyByASetOfItsOwn) {
    // The demo file's one set, eight 32-bit words: layer 0 of kind 1 over the colour source.
    const int32_t sceneKey[8] = {1, 0, 0, 0, 0, 0, 1, 0};
    std::vector<uint8_t> backgroundFile = m_fogFile;
    const auto at = std::search(backgroundFile.begin(), backgroundFile.end(), reinterpret_cast<const uint8_t*>(sceneKey),
                                reinterpret_cast<const uint8_t*>(sceneKey) + sizeof(sceneKey));
    ASSERT_NE(at, backgroundFile.end()) << "the demo file stores the scene key";
    const int32_t background = 1;
    std::memcpy(&*at + 7 * 4, &background, 4);

    struct Case {
        const char* what;
        bool backgroundFileSet;
        int32_t variant;
        bool environmentKey; // a second layer and a fade-in: a key neither file stores
        bool drawn;
    };
    const Case cases[] = {
        {"scene variant, stored key", false, 0, false, true},
        {"scene variant, key not stored", false, 0, true, true},
        {"background variant, no set of its own", false, 1, false, false},
        {"background variant, no set for the environment's key", false, 1, true, false},
        {"background variant, its set stored", true, 1, false, true},
    };
    vxgl::S_CAMERA view = levelView();
    ASSERT_TRUE(makeTargets());
    const uint32_t marker = 0xFF123456u;
    for (const Case& c : cases) {
        writeFile("Data/x64/Shader/HeightFog.g1s", c.backgroundFileSet ? backgroundFile : m_fogFile);
        ambrix::HeightFogRenderer fog;
        fog.create(m_device);
        ASSERT_NE(fog.getShader(), nullptr) << c.what;
        if (c.environmentKey) {
            ambrix::EnvDataHeightFog block = fog.getLayers();
            block.layers[0].fadeInMode = 1;
            block.layers[0].fadeInStart = 3000.0f;
            block.layers[0].fadeInEnd = 1500.0f; // fades in from the eye: every pixel drawn
            block.layers[1].mode = 2;
            block.layers[1].start = 5000.0f;
            block.layers[1].end = 4000.0f;
            fog.setEnvironment(block);
        }
        fog.setBackgroundVariant(c.variant);

        ASSERT_TRUE(m_device->beginFrame());
        ASSERT_TRUE(clearScene());
        vxgl::CDX11Surface* foggedSurface = m_fogged->getSurface(0);
        ASSERT_TRUE(m_device->pushColorTargets(&foggedSurface, 1, true, kClearColour, marker));
        m_device->popRenderTargets(0);
        finishFrame();
        const std::vector<uint8_t> before = bytesOf(m_fogged);
        ASSERT_TRUE(m_device->beginFrame());
        ASSERT_TRUE(m_scene->beginScene(&view, nullptr, m_context));
        EXPECT_EQ(fog.draw(m_fogged, m_sceneTarget, m_depthTarget), c.drawn) << c.what;
        m_scene->endScene();
        finishFrame();

        const std::vector<uint8_t> bytes = bytesOf(m_fogged);
        ASSERT_GE(bytes.size(), size_t(kSize) * kSize * 4);
        const size_t pitch = bytes.size() / kSize;
        // Row 40 sees a surface below layer 0's end: fogged in full (white) when drawn, the
        // marker the target held when not.
        const uint8_t* texel = bytes.data() + 40 * pitch + 20 * 4;
        if (!c.drawn) {
            EXPECT_EQ(bytes, before) << c.what;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(texel[k], 255, 3) << c.what << ", byte " << k;
    }
}

} // namespace
