// The demo set's textured and colour-only 2D primitive shader files, made by the shader table's
// class for their rows and installed as the 2D primitives' shaders, drawn by sprites on the Vulkan
// executor: the material colour, the mask flag and the vertex-colour flag a primitive writes reach
// the pixel program, in every combination the primitives use.
#include "DemoTables.h"

#include "../framework/HeapTestSupport.h"
#include "TestTextures.h"
#include "ambrix/layout/AXPrimBufferManager2D.h"
#include "ambrix/layout/AXPrimShaders2D.h"
#include "ambrix/layout/AXPrimShapes2D.h"
#include "ambrix/shader/ShaderCreateArgs.h"
#include "ambrix/shader/ShaderTypes.h"
#include "vxgl/camera/Camera.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shader/Shader.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuTest.h"
#include "ScopedVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Named: the unity batches join this file with others that have their own sizes and colours.
namespace primitive2ddraw {

constexpr uint32_t kWidth = 64, kHeight = 32;

struct Rgb {
    int r, g, b;
};

class Primitive2DShaderOnVulkan : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device: " << why;
        m_executor.emplace("NERITH_GPU", "vulkan");
        m_validation.emplace("NERITH_GPU_VALIDATION", "1");
        m_frames.emplace("NERITH_GPU_RENDER_FRAMES", nullptr);
        m_heaps.emplace();
        ASSERT_TRUE(m_heaps->ok());
        m_device.emplace();
        ASSERT_NE(m_device->get(), nullptr);
        ASSERT_EQ(platform::gpu::deviceExecutor(*(*m_device)->getGpuDevice()), platform::gpu::Executor::Vulkan);
        ASSERT_TRUE(ambrix::init2DDrawing());
        // The rows of the shader table: Type 7, made by that Type's class from the files' bytes.
        m_shader = makeShader("demo_2d_tex.g1s", true);
        ASSERT_NE(m_shader, nullptr);
        m_colourShader = makeShader("demo_2d_color.g1s", false);
        ASSERT_NE(m_colourShader, nullptr);
        ambrix::setPrimShaders2D(m_shader, m_shader, m_colourShader);
        // The screen's camera as the game's 2D scenes place it: one unit a pixel, y down.
        const float fov = 0.7853982f, distance = (kHeight * 0.5f) / std::tan(fov * 0.5f);
        m_camera.setProjectionMode(true);
        m_camera.setLookAt(Vector4(kWidth * 0.5f, kHeight * 0.5f, -distance, 1.0f),
                           Vector3(kWidth * 0.5f, kHeight * 0.5f, 0.0f), Vector3(0.0f, -1.0f, 0.0f), 0.0f, fov, 1.0f,
                           1000.0f, float(kWidth) / float(kHeight), 0.0f);
        m_camera.updateMatrices(true, true);
        m_table.ambient = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        m_table.camera = &m_camera;
    }
    void TearDown() override {
        ambrix::setPrimShaders2D(nullptr, nullptr, nullptr);
        if (vxgl::CShaderStateManager* states = vxgl::CShaderStateManager::getInstance()) {
            states->setStateTable(nullptr);
            states->bindShader(nullptr);
        }
        for (vxgl::CShader* shader : {m_shader, m_colourShader})
            if (shader != nullptr)
                shader->release();
        for (vxgl::CDX11Texture* texture : m_textures)
            texture->release();
        if (m_heaps)
            ambrix::shutdown2DDrawing();
        m_device.reset();
        m_heaps.reset();
    }

    vxgl::CShader* makeShader(const char* name, bool textured) {
        const std::vector<uint8_t> bytes = demodata::writeDemo2DPrimitiveShaderFile(name, textured);
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, bytes.size());
        ambrix::ShaderCreateArgs args;
        EXPECT_TRUE(args.build(m_device->get(), nullptr, nullptr, nullptr, 0, nullptr, true));
        const ambrix::ShaderTypeClass* type = ambrix::getShaderTypeClass(ambrix::kShaderTypeFormatVariant);
        return type != nullptr ? type->create(&stream, args) : nullptr;
    }

    // An 8 x 8 texture of one texel (0xAABBGGRR).
    vxgl::CDX11Texture* makeTexture(uint32_t texel) {
        vxgl::CDX11Texture* texture = (*m_device)->createTexture(8, 8, 1, 0, 1);
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr)
            return nullptr;
        m_textures.push_back(texture);
        void* memory = nullptr;
        const uint32_t pitch = texture->lock(&memory, 0, vxgl::GPU_LOCK_DISCARD);
        EXPECT_NE(pitch, 0u);
        if (memory != nullptr)
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 8; ++x)
                    std::memcpy(static_cast<uint8_t*>(memory) + y * pitch + 4 * x, &texel, 4);
        texture->unlock(0);
        return texture;
    }

    // Draws the sprites in one frame over black with the screen's state table installed, as a 2D
    // scene draws its tree; answers the back buffer (B, G, R, A a pixel).
    std::vector<uint8_t> drawFrame(const std::vector<ambrix::AXPrimSprite2D*>& sprites) {
        vxgl::CDX11GraphicsDevice* device = m_device->get();
        EXPECT_TRUE(device->beginFrame(vxgl::CLEAR_COLOR | vxgl::CLEAR_DEPTH, 0xFF000000u));
        vxgl::CShaderStateManager* states = getShaderStateManager(device);
        EXPECT_NE(states, nullptr);
        if (states != nullptr) {
            states->setSceneSwitches();
            states->setStateTable(&m_table);
        }
        device->setDepthTestEnable(false);
        device->setDepthWriteEnable(false);
        for (ambrix::AXPrimSprite2D* sprite : sprites)
            EXPECT_EQ(sprite->draw(device), 1);
        device->endFrame();
        device->present();
        platform::gpu::GpuTest gpu(device->getGpuDevice());
        EXPECT_EQ(gpu.validationErrorCount(), 0u)
            << (gpu.validationErrors().empty() ? std::string() : gpu.validationErrors().front());
        return gpu.subresourceBytes(device->getBackBuffer()->getTexture(), 0);
    }

    static Rgb pixel(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) {
        const size_t at = (size_t(y) * kWidth + x) * 4;
        if (bytes.size() < at + 4)
            return {-1, -1, -1};
        return {bytes[at + 2], bytes[at + 1], bytes[at]};
    }

    std::optional<ScopedVariable> m_executor, m_validation, m_frames;
    std::optional<testsupport::SmallFrameworkHeaps> m_heaps;
    std::optional<testsupport::TestGraphicsDevice> m_device;
    vxgl::CShader* m_shader = nullptr;
    vxgl::CShader* m_colourShader = nullptr;
    vxgl::CCamera m_camera;
    vxgl::S_SHADER_STATE_TABLE m_table{};
    std::vector<vxgl::CDX11Texture*> m_textures;
};

// Sprites side by side, each 16 x 12 over a texel (200, 100, 50) with a blue-violet vertex colour
// (128, 64, 255) unless white, each with its own material colour and flags; the last has no
// texture and draws with the colour-only shader.
TEST_F(Primitive2DShaderOnVulkan, TheMaterialColourAndBothFlagsReachThePixelProgram) {
    vxgl::CDX11Texture* white = makeTexture(0xFFFFFFFFu);
    vxgl::CDX11Texture* texel = makeTexture(0xFF3264C8u);
    ASSERT_TRUE(white != nullptr && texel != nullptr);
    const struct {
        const char* what;
        vxgl::CDX11Texture* texture;
        uint32_t vertexColour, material;
        bool mask, ignoreVertexColour;
        Rgb expected;
    } cases[] = {
        {"the material colour times a white texel and vertex", white, 0xFFFFFFFFu, 0xFF4080FFu, false, false,
         {255, 128, 64}},
        {"texel times vertex colour times a material that halves it", texel, 0xFFFF4080u, 0xFF808080u, false, false,
         {50, 13, 25}},
        {"the vertex colour ignored: texel times material", texel, 0xFFFF4080u, 0xFFFFFFFFu, false, true,
         {200, 100, 50}},
        {"masked and ignoring the vertex colour: the material colour alone", texel, 0xFFFF4080u, 0xFFFF8040u, true,
         true, {64, 128, 255}},
        {"no texture: the colour-only shader's vertex colour times material", nullptr, 0xFFFF4080u, 0xFF80FF80u,
         false, false, {64, 64, 128}},
    };
    std::vector<ambrix::AXPrimSprite2D> sprites(std::size(cases));
    std::vector<ambrix::AXPrimSprite2D*> drawn;
    for (size_t i = 0; i < std::size(cases); ++i) {
        ambrix::AXPrimSprite2D& sprite = sprites[i];
        sprite.setRect(Vector3(float(12 * i), 8.0f, 0.0f), Vector2(12.0f, 16.0f));
        sprite.setTexture(cases[i].texture);
        sprite.setColor(cases[i].vertexColour);
        sprite.setMaterialColorRGBA8(cases[i].material);
        sprite.setMaskFlag(cases[i].mask);
        sprite.setIgnoreVertexColor(cases[i].ignoreVertexColour);
        drawn.push_back(&sprite);
    }
    const std::vector<uint8_t> bytes = drawFrame(drawn);
    ASSERT_EQ(bytes.size(), size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Rgb got = pixel(bytes, uint32_t(12 * i + 6), 16);
        EXPECT_NEAR(got.r, cases[i].expected.r, 2) << cases[i].what;
        EXPECT_NEAR(got.g, cases[i].expected.g, 2) << cases[i].what;
        EXPECT_NEAR(got.b, cases[i].expected.b, 2) << cases[i].what;
    }
    const Rgb above = pixel(bytes, 8, 2);
    EXPECT_EQ(above.r + above.g + above.b, 0) << "nothing drawn above the sprites";
}

} // namespace primitive2ddraw
