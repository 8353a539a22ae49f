// The demo set's effect shader file drawn by the effect renderer on the Vulkan executor into a
// small back buffer: a quad of effect vertices at a known world place lands where the camera's
// world-to-projection puts it, in its vertex colour, and lands elsewhere once the camera has moved.
#include "DemoTables.h"
#include "ScopedVariable.h"

#include "../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "ambrix/shader/FrameworkShaders.h"
#include "vxgl/camera/ViewBlock.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectVertexWriter.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/material/EffectShader.h"
#include "vxgl/shader/ShaderCreation.h"
#include "vxgl/shader/ShaderFile.h"

#include "platform/gpu/GpuExecutor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Named: the unity build puts the other device fixtures of this folder beside it.
namespace effectdraw {

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 32;
// The clear colour (0xAABBGGRR): red 0x30, green 0x20, blue 0x10.
constexpr uint32_t kClear = 0xFF102030u;

struct Rgb {
    int r, g, b;
};

// A camera whose world-to-projection (rows for row vectors) maps world x and y linearly onto the
// screen, 32 world units across its width and 16 across its height, at depth 0.5; its view is
// the identity.
vxgl::S_CAMERA screenCamera(float shiftX) {
    vxgl::S_CAMERA camera{};
    camera.eye = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
    camera.target = Vector4(0.0f, 0.0f, -1.0f, 1.0f);
    camera.nearPlane = 1.0f;
    camera.farPlane = 100.0f;
    camera.fov = 1.0f;
    camera.view = Matrix4::identity();
    camera.viewProjection = Matrix4(Vector4(1.0f / 32.0f, 0.0f, 0.0f, 0.0f), Vector4(0.0f, 1.0f / 16.0f, 0.0f, 0.0f),
                                    Vector4(0.0f, 0.0f, 0.0f, 0.0f), Vector4(shiftX / 32.0f, 0.0f, 0.5f, 1.0f));
    return camera;
}

class EffectShaderOnVulkan : public scldraw::LayoutDeviceFixture {
protected:
    void SetUp() override {
        std::string why;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device: " << why;
        m_environment.push_back(std::make_unique<ScopedVariable>("NERITH_GPU", "vulkan"));
        m_environment.push_back(std::make_unique<ScopedVariable>("NERITH_GPU_VALIDATION", "1"));
        m_environment.push_back(std::make_unique<ScopedVariable>("NERITH_GPU_RENDER_FRAMES", nullptr));
        scldraw::LayoutDeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(platform::gpu::deviceExecutor(*m_device->getGpuDevice()), platform::gpu::Executor::Vulkan);
        m_fileBytes = demodata::writeDemoEffectShaderFile();
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(m_fileBytes.data(), 0, m_fileBytes.size());
        vxgl::CShaderFile* file = vxgl::CShaderFile::load(&stream, &m_allocator, nullptr);
        ASSERT_NE(file, nullptr);
        // The class the game makes for this file.
        m_shader = vxgl::createShader<ambrix::AXEffectShader>(m_device, file, 0, nullptr, &m_allocator, true, nullptr);
        ASSERT_NE(m_shader, nullptr);
        m_effect = dynamic_cast<vxgl::CVXGLEffectShader*>(m_shader);
        ASSERT_NE(m_effect, nullptr);
        m_renderer = std::make_unique<vxgl::CEffectRenderer>();
        ASSERT_TRUE(m_renderer->createResources(m_device));
    }
    void TearDown() override {
        if (m_renderer != nullptr)
            m_renderer->releaseResources();
        m_renderer.reset();
        if (m_vertices != nullptr)
            m_vertices->release();
        if (m_shader != nullptr)
            m_shader->release();
        scldraw::LayoutDeviceFixture::TearDown();
        m_environment.clear();
    }

    // One quad of effect vertices from world (x0, y0) to (x1, y1) in the colour word (0xAARRGGBB)
    // with no added colour, as one strip of program 0 (white texture: the record has no list),
    // drawn in one frame through the camera; answers the back buffer's bytes (B, G, R, A).
    std::vector<uint8_t> drawQuad(const vxgl::S_CAMERA& camera, float x0, float y0, float x1, float y1,
                                  uint32_t colour) {
        const vxgl::S_EFFECT_VERTEX quad[4] = {{x0, y0, 0.0f, 1.0f, colour, 0u, 0.0f, 1.0f},
                                               {x0, y1, 0.0f, 1.0f, colour, 0u, 0.0f, 0.0f},
                                               {x1, y0, 0.0f, 1.0f, colour, 0u, 1.0f, 1.0f},
                                               {x1, y1, 0.0f, 1.0f, colour, 0u, 1.0f, 0.0f}};
        if (m_vertices != nullptr)
            m_vertices->release();
        m_vertices = m_device->createVertexStream(quad, sizeof quad, 0);
        EXPECT_NE(m_vertices, nullptr);
        if (m_vertices == nullptr)
            return {};
        vxgl::S_EFFECT_DRAW_RECORD record{};
        record.packed = vxgl::kTopologyStrip | 4u << 20;
        record.program = 0;
        vxgl::S_EFFECT_DISPLAY_FRAME frame;
        frame.vertexBuffer = m_vertices;
        frame.records = &record;
        frame.frontCount = 1;
        EXPECT_TRUE(m_device->beginFrame(vxgl::CLEAR_COLOR | vxgl::CLEAR_DEPTH, kClear));
        EXPECT_TRUE(m_renderer->drawFrame(&frame, m_effect, nullptr, nullptr, nullptr, &camera, false, true, 0));
        m_device->endFrame();
        m_device->present();
        platform::gpu::GpuTest test(m_device->getGpuDevice());
        return test.subresourceBytes(m_device->getBackBuffer()->getTexture(), 0);
    }

    static Rgb pixel(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) {
        const size_t at = (size_t(y) * kWidth + x) * 4;
        if (bytes.size() < at + 4)
            return {-1, -1, -1};
        return {bytes[at + 2], bytes[at + 1], bytes[at]};
    }

    static void expectNear(const Rgb& actual, const Rgb& expected, const std::string& what) {
        EXPECT_NEAR(actual.r, expected.r, 2) << what;
        EXPECT_NEAR(actual.g, expected.g, 2) << what;
        EXPECT_NEAR(actual.b, expected.b, 2) << what;
    }

    std::vector<std::unique_ptr<ScopedVariable>> m_environment;
    std::vector<uint8_t> m_fileBytes;
    vxgl::CShader* m_shader = nullptr;
    vxgl::CVXGLEffectShader* m_effect = nullptr;
    std::unique_ptr<vxgl::CEffectRenderer> m_renderer;
    vxgl::CDX11VertexStream* m_vertices = nullptr;
};

TEST_F(EffectShaderOnVulkan, AQuadLandsWhereTheCameraPutsItsWorldPlaceAndFollowsTheCamera) {
    const Rgb clear{0x30, 0x20, 0x10};
    const Rgb tint{0x40, 0xC0, 0x80};
    // World x 8 to 24 and y -4 to 4: clip x 0.25 to 0.75 and y -0.25 to 0.25, so pixels x 40 to 56
    // and y 12 to 20 of the 64 x 32 buffer.
    const std::vector<uint8_t> first = drawQuad(screenCamera(0.0f), 8.0f, -4.0f, 24.0f, 4.0f, 0xFF40C080u);
    ASSERT_EQ(first.size(), size_t(kWidth) * kHeight * 4);
    const struct {
        uint32_t x, y;
        bool inside;
    } probes[] = {{41, 13, true}, {55, 19, true}, {48, 16, true}, {38, 16, false}, {58, 16, false},
                  {48, 10, false}, {48, 22, false}, {32, 16, false}, {8, 16, false}};
    for (const auto& p : probes)
        expectNear(pixel(first, p.x, p.y), p.inside ? tint : clear,
                   "first camera at " + std::to_string(p.x) + ", " + std::to_string(p.y));
    // The camera moved 32 world units to the left: the same quad lands 32 pixels further left, at
    // x 8 to 24.
    const std::vector<uint8_t> moved = drawQuad(screenCamera(-32.0f), 8.0f, -4.0f, 24.0f, 4.0f, 0xFF40C080u);
    ASSERT_EQ(moved.size(), size_t(kWidth) * kHeight * 4);
    expectNear(pixel(moved, 16, 16), tint, "moved camera, the quad's new place");
    expectNear(pixel(moved, 48, 16), clear, "moved camera, the quad's old place");
}

} // namespace effectdraw
