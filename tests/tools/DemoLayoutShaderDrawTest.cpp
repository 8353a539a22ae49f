// The demo set's layout shader file drawn by the layout renderer on the Vulkan executor into a
// small back buffer, with instanced and with plain vertices: picture quads where their world
// matrices place them, textured and tinted by their vertex colours, elements with shader
// parameters mapped between their interpolation colours or blended with a second texture looked up
// at scaled coordinates, and a text element whose glyph texture's transparent texels leave the
// clear colour; the two blend textures mixed in by each of their colour and alpha modes, and the
// pane's alpha test.
#include "DemoTables.h"
#include "ScopedVariable.h"

#include "../vxgl/screenlayout/LayoutDeviceTestSupport.h"
#include "screenlayout/DrawInfo.h"
#include "screenlayout/LayoutDisplayList.h"
#include "screenlayout/LayoutRenderer.h"
#include "screenlayout/LayoutShader.h"
#include "screenlayout/LayoutSystem.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/file/ByteArrayInputStream.h"
#include "vxgl/shader/ShaderFile.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/shader/ShaderStateTable.h"

#include "platform/gpu/GpuExecutor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using vxgl::scl::CLayoutDisplayList;
using vxgl::scl::CLayoutDisplayListMaster;
using vxgl::scl::CLayoutRenderer;
using vxgl::scl::CLayoutShader;
using vxgl::scl::prvt::CSpriteDrawInfo;
using vxgl::scl::prvt::CSpriteTextDrawInfo;

constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 32;
// The clear colour (0xAABBGGRR): red 0x30, green 0x20, blue 0x10.
constexpr uint32_t kClear = 0xFF102030u;

struct Rgb {
    int r, g, b;
};

class LayoutShaderOnVulkan : public scldraw::LayoutDeviceFixture {
protected:
    void SetUp() override {
        std::string why;
        if (!platform::gpu::executorAvailable(platform::gpu::Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device: " << why;
        m_executor.push_back(std::make_unique<ScopedVariable>("NERITH_GPU", "vulkan"));
        m_executor.push_back(std::make_unique<ScopedVariable>("NERITH_GPU_VALIDATION", "1"));
        m_executor.push_back(std::make_unique<ScopedVariable>("NERITH_GPU_RENDER_FRAMES", nullptr));
        scldraw::LayoutDeviceFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(platform::gpu::deviceExecutor(*m_device->getGpuDevice()), platform::gpu::Executor::Vulkan);
        m_savedSettings = vxgl::scl::getLayoutRenderSettings();
        m_fileBytes = demodata::writeDemoLayoutShaderFile();
        vxgl::CByteArrayInputStream stream;
        stream.setBuffer(m_fileBytes.data(), 0, m_fileBytes.size());
        m_file = vxgl::CShaderFile::load(&stream, &m_allocator, nullptr);
        ASSERT_NE(m_file, nullptr);
        m_shader = CLayoutShader::create(&m_allocator);
        ASSERT_NE(m_shader, nullptr);
        ASSERT_TRUE(m_shader->initialize(m_device, m_file, nullptr));
        m_table.ambient = Vector4(1.0f, 1.0f, 1.0f, 1.0f);
    }
    // The renderer and a display list for instanced vertices (a batch's packets each with their
    // matrix) or plain ones (one matrix a draw), over the layout system's own declaration.
    void makeRenderer(bool instanced) {
        vxgl::scl::S_LAYOUT_RENDER_SETTINGS settings = m_savedSettings;
        settings.instancedVertex = instanced ? 1 : 0;
        settings.instancingBoneCount = 64;
        vxgl::scl::setLayoutRenderSettings(settings);
        uint32_t elementCount = 0;
        const vxgl::S_VERTEX_ELEMENT* elements = vxgl::scl::getLayoutVertexElements(&elementCount);
        // Only instanced vertices carry the last element, the batch place.
        m_declaration = m_device->getVertexDeclaration(elements, instanced ? elementCount : elementCount - 1);
        ASSERT_NE(m_declaration, nullptr);
        m_renderer = CLayoutRenderer::create(&m_allocator);
        m_renderer->addRef();
        ASSERT_TRUE(m_renderer->initialize(m_device, m_shader, nullptr, &m_table, m_declaration, int32_t(kWidth),
                                           int32_t(kHeight), 0, 0));
        m_list = CLayoutDisplayList::create(&m_allocator);
        m_list->addRef();
        ASSERT_TRUE(m_list->initialize(m_device, 2, 16 * 1024, 8 * 1024, 16, 0, 8, nullptr, nullptr, nullptr));
    }
    void TearDown() override {
        if (m_list != nullptr) {
            m_list->clearAllMasters();
            m_list->release();
        }
        for (vxgl::CDX11Texture* texture : m_textures)
            texture->release();
        if (m_renderer != nullptr)
            m_renderer->release();
        if (m_declaration != nullptr)
            m_declaration->release();
        if (m_shader != nullptr)
            m_shader->release();
        if (m_file != nullptr)
            m_file->release();
        if (m_device != nullptr)
            vxgl::scl::setLayoutRenderSettings(m_savedSettings);
        scldraw::LayoutDeviceFixture::TearDown();
        m_executor.clear();
    }

    // A dynamic texture of 8 x 8 texels; the left half (x < 4) takes `left`, the rest `right`
    // (each 0xAABBGGRR).
    vxgl::CDX11Texture* makeTexture(uint32_t left, uint32_t right) {
        vxgl::CDX11Texture* texture = m_device->createTexture(8, 8, 1, 0, 1);
        EXPECT_NE(texture, nullptr);
        if (texture == nullptr)
            return nullptr;
        m_textures.push_back(texture);
        void* memory = nullptr;
        const uint32_t pitch = texture->lock(&memory, 0, vxgl::GPU_LOCK_DISCARD);
        EXPECT_NE(pitch, 0u);
        if (memory == nullptr)
            return texture;
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 8; ++x) {
                const uint32_t texel = x < 4 ? left : right;
                std::memcpy(static_cast<uint8_t*>(memory) + y * pitch + 4 * x, &texel, 4);
            }
        texture->unlock(0);
        return texture;
    }

    // Records the packets (each with its own quad), draws them in one frame and presents it;
    // answers the back buffer's bytes (B, G, R, A per pixel).
    std::vector<uint8_t> drawFrame(const std::vector<std::pair<vxgl::scl::IDrawInfo*, scldraw::FixedQuadResource*>>& packets) {
        CLayoutDisplayListMaster* master = m_list->acquireForRecording();
        EXPECT_NE(master, nullptr);
        if (master == nullptr)
            return {};
        EXPECT_TRUE(master->beginRecording());
        for (const auto& [info, quad] : packets)
            EXPECT_TRUE(master->addDrawInfo(quad, info, false));
        master->endRecording();
        m_list->releaseRecording(true);
        master = m_list->acquireForDrawing(true);
        EXPECT_NE(master, nullptr);
        EXPECT_TRUE(m_device->beginFrame(vxgl::CLEAR_COLOR | vxgl::CLEAR_DEPTH, kClear));
        EXPECT_TRUE(m_renderer->render(master, nullptr));
        m_device->endFrame();
        m_device->present();
        m_list->releaseDrawing();
        platform::gpu::GpuTest test(m_device->getGpuDevice());
        return test.subresourceBytes(m_device->getBackBuffer()->getTexture(), 0);
    }

    static Rgb pixel(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) {
        const size_t at = (size_t(y) * kWidth + x) * 4;
        if (bytes.size() < at + 4)
            return {-1, -1, -1};
        return {bytes[at + 2], bytes[at + 1], bytes[at]};
    }

    static void expectNear(const Rgb& actual, const Rgb& expected, const char* what) {
        EXPECT_NEAR(actual.r, expected.r, 2) << what;
        EXPECT_NEAR(actual.g, expected.g, 2) << what;
        EXPECT_NEAR(actual.b, expected.b, 2) << what;
    }

    // A quad of the given size centred on the pane's origin, every corner of the colour.
    static scldraw::FixedQuadResource quadOf(float width, float height, uint32_t colour) {
        scldraw::FixedQuadResource quad;
        quad.size[0] = width;
        quad.size[1] = height;
        quad.anchor = 0x11;
        for (uint32_t& corner : quad.colours)
            corner = colour;
        for (auto& set : quad.coords) {
            set[0] = {0, 0};
            set[1] = {1, 0};
            set[2] = {0, 1};
            set[3] = {1, 1};
        }
        return quad;
    }

    void drawsTheScene(bool instanced);

    std::vector<std::unique_ptr<ScopedVariable>> m_executor;
    std::vector<uint8_t> m_fileBytes;
    vxgl::CShaderFile* m_file = nullptr;
    CLayoutShader* m_shader = nullptr;
    vxgl::CDX11VertexDeclaration* m_declaration = nullptr;
    vxgl::S_SHADER_STATE_TABLE m_table{};
    CLayoutRenderer* m_renderer = nullptr;
    CLayoutDisplayList* m_list = nullptr;
    std::vector<vxgl::CDX11Texture*> m_textures;
    vxgl::scl::S_LAYOUT_RENDER_SETTINGS m_savedSettings;
};

// Two pictures of one texture in the upper half (with instanced vertices one batch, each vertex
// finding its packet's matrix by its place), two pictures with shader parameters in the lower half
// (one between its interpolation colours, one with a blend texture) and a text element on the
// right, drawn in one frame.
void LayoutShaderOnVulkan::drawsTheScene(bool instanced) {
    makeRenderer(instanced);
    if (HasFatalFailure())
        return;
    // Texel (200, 100, 50) times the vertex colour (255, 128, 255).
    vxgl::CDX11Texture* picture = makeTexture(0xFF3264C8u, 0xFF3264C8u);
    CSpriteDrawInfo plain;
    plain.kind = vxgl::scl::kDrawKindSprite;
    plain.shaderParameters = 0;
    plain.textureCount = 1;
    plain.textures[0].texture = picture;
    plain.matrix().at(3, 0) = -20.0f;
    plain.matrix().at(3, 1) = 8.0f;
    scldraw::FixedQuadResource plainQuad = quadOf(12.0f, 12.0f, 0xFFFF80FFu);
    CSpriteDrawInfo second = plain;
    second.matrix().at(3, 0) = 0.0f;
    scldraw::FixedQuadResource secondQuad = quadOf(8.0f, 8.0f, 0xFFFF80FFu);

    // A grey picture with shader parameters: black (0, 0, 255), white (255, 0, 0).
    vxgl::CDX11Texture* grey = makeTexture(0xFF808080u, 0xFF808080u);
    CSpriteDrawInfo tinted = plain;
    tinted.shaderParameters = 1;
    tinted.textures[0].texture = grey;
    tinted.interpolationColours[0] = 0xFFFF0000u;
    tinted.interpolationColours[1] = 0xFF0000FFu;
    tinted.matrix().at(3, 1) = -8.0f;
    scldraw::FixedQuadResource tintedQuad = quadOf(12.0f, 12.0f, 0xFFFFFFFFu);

    // The grey texel times a blend texture (multiply) that is blue on its left half and red on its
    // right, looked up at half its coordinates: blue over the whole picture.
    vxgl::CDX11Texture* halves = makeTexture(0xFFFF0000u, 0xFF0000FFu);
    CSpriteDrawInfo blended = tinted;
    blended.textureCount = 2;
    blended.textures[1].texture = halves;
    blended.textures[1].settings.colourBlendMode = 0;
    blended.interpolationColours[0] = 0x00000000u;
    blended.interpolationColours[1] = 0xFFFFFFFFu;
    blended.shaderVector[0] = 0.5f;
    blended.shaderVector[1] = 1.0f;
    blended.matrix().at(3, 0) = -3.0f;
    scldraw::FixedQuadResource blendedQuad = quadOf(12.0f, 12.0f, 0xFFFFFFFFu);

    // White glyph texels on the texture's left half, transparent ones on its right half.
    vxgl::CDX11Texture* glyphs = makeTexture(0xFFFFFFFFu, 0x00FFFFFFu);
    CSpriteTextDrawInfo text;
    text.kind = vxgl::scl::kDrawKindText;
    text.shaderParameters = 0;
    text.textureCount = 1;
    text.texture.texture = glyphs;
    text.textTexture = glyphs;
    text.shadowTexture = glyphs;
    text.outlineTexture = glyphs;
    text.matrix().at(3, 0) = 16.0f;
    scldraw::FixedQuadResource textQuad = quadOf(16.0f, 16.0f, 0xFFFFFFFFu);

    const std::vector<uint8_t> bytes =
        drawFrame({{&plain, &plainQuad}, {&second, &secondQuad}, {&tinted, &tintedQuad}, {&blended, &blendedQuad},
                   {&text, &textQuad}});
    ASSERT_EQ(bytes.size(), size_t(kWidth) * kHeight * 4);
    const Rgb clear{0x30, 0x20, 0x10};
    // Layout units are pixels, the origin at the centre and y upwards: the pictures cover x 6-18
    // and y 2-14 (the first), x 28-36 and y 4-12 (the second), x 6-18 and y 18-30 (the tinted one),
    // x 23-35 and y 18-30 (the blended one), the text x 40-56 and y 8-24.
    expectNear(pixel(bytes, 12, 8), {200, 50, 50}, "the picture's texel times its vertex colour");
    expectNear(pixel(bytes, 32, 8), {200, 50, 50}, "the second picture at its own matrix");
    expectNear(pixel(bytes, 12, 24), {128, 0, 127}, "the grey texel between the black and white colours");
    expectNear(pixel(bytes, 26, 24), {0, 0, 128}, "the blend texture's left half multiplied in");
    expectNear(pixel(bytes, 32, 24), {0, 0, 128}, "its left half again, at the scaled coordinates");
    expectNear(pixel(bytes, 43, 16), {255, 255, 255}, "an opaque glyph texel");
    expectNear(pixel(bytes, 53, 16), clear, "a transparent glyph texel");
    for (const auto& [x, y] : {std::pair{2u, 8u}, {24u, 8u}, {21u, 24u}, {12u, 16u}, {48u, 4u}, {48u, 28u}, {62u, 16u}})
        expectNear(pixel(bytes, x, y), clear, ("outside every quad at " + std::to_string(x) + ", " +
                                               std::to_string(y)).c_str());
}

TEST_F(LayoutShaderOnVulkan, InstancedPacketsLandWhereTheirMatricesPlaceThemInTheirColours) { drawsTheScene(true); }

// Eight pictures of one texel (128, 64, 192, alpha 128) with blend textures of one texel each,
// drawn without blending so that the back buffer holds the program's colour and alpha: stage 1's
// texel (64, 128, 64, alpha 96) through every colour mode (multiply, add, subtract, replace, mix by
// its alpha, none) and alpha mode (multiply, add, subtract, replace, none), stage 2's texel
// (32, 32, 128, alpha 255) alone and after stage 1.
TEST_F(LayoutShaderOnVulkan, BlendTexturesMixInByTheirColourAndAlphaModesStageOneThenStageTwo) {
    makeRenderer(false);
    if (HasFatalFailure())
        return;
    vxgl::CDX11Texture* base = makeTexture(0x80C04080u, 0x80C04080u);
    vxgl::CDX11Texture* first = makeTexture(0x60408040u, 0x60408040u);
    vxgl::CDX11Texture* second = makeTexture(0xFF802020u, 0xFF802020u);
    struct Modes {
        uint8_t colour, alpha;
    };
    constexpr Modes kNone{4, 0};
    const struct {
        const char* what;
        Modes stage1, stage2;
        uint32_t textures;
        int expected[4];
    } cases[] = {
        {"multiply, multiply", {0, 1}, kNone, 2, {32, 32, 48, 48}},
        {"add, add", {1, 2}, kNone, 2, {192, 192, 255, 224}},
        {"subtract, subtract", {2, 3}, kNone, 2, {64, 0, 128, 32}},
        {"replace, replace", {3, 4}, kNone, 2, {64, 128, 64, 96}},
        {"mixed by the blend texel's alpha, alpha kept", {5, 0}, kNone, 2, {104, 88, 144, 128}},
        {"neither mode", kNone, kNone, 2, {128, 64, 192, 128}},
        {"stage 2 alone multiplies", kNone, {0, 1}, 3, {16, 8, 96, 128}},
        {"stage 2 subtracts from stage 1's sum", {1, 2}, {2, 3}, 3, {160, 160, 128, 0}},
    };
    std::vector<CSpriteDrawInfo> infos(std::size(cases));
    std::vector<scldraw::FixedQuadResource> quads(std::size(cases));
    std::vector<std::pair<vxgl::scl::IDrawInfo*, scldraw::FixedQuadResource*>> packets;
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSpriteDrawInfo& info = infos[i];
        info.kind = vxgl::scl::kDrawKindSprite;
        info.shaderParameters = 1;
        info.blendInfo.blendOff = 1;
        info.textureCount = cases[i].textures;
        info.textures[0].texture = base;
        info.textures[1].texture = first;
        info.textures[1].settings.colourBlendMode = cases[i].stage1.colour;
        info.textures[1].settings.alphaBlendMode = cases[i].stage1.alpha;
        info.textures[2].texture = second;
        info.textures[2].settings.colourBlendMode = cases[i].stage2.colour;
        info.textures[2].settings.alphaBlendMode = cases[i].stage2.alpha;
        info.interpolationColours[0] = 0x00000000u;
        info.interpolationColours[1] = 0xFFFFFFFFu;
        info.shaderVector[0] = 1.0f;
        info.shaderVector[1] = 1.0f;
        // Four a row, 16 units apart, the first row above the middle.
        info.matrix().at(3, 0) = -24.0f + 16.0f * float(i % 4);
        info.matrix().at(3, 1) = i < 4 ? 8.0f : -8.0f;
        quads[i] = quadOf(8.0f, 8.0f, 0xFFFFFFFFu);
        packets.push_back({&info, &quads[i]});
    }
    const std::vector<uint8_t> bytes = drawFrame(packets);
    ASSERT_EQ(bytes.size(), size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const uint32_t x = uint32_t(8 + 16 * (i % 4)), y = i < 4 ? 8u : 24u;
        const size_t at = (size_t(y) * kWidth + x) * 4;
        const int got[4] = {bytes[at + 2], bytes[at + 1], bytes[at], bytes[at + 3]};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got[c], cases[i].expected[c], 2) << cases[i].what << ", channel " << "RGBA"[c];
    }
}

TEST_F(LayoutShaderOnVulkan, PlainPacketsLandWhereTheirMatricesPlaceThemInTheirColours) { drawsTheScene(false); }

// A grey picture at alpha 128 under its pane's alpha test "greater or equal" (function 6): with
// references up to its alpha it is blended over the clear colour by that alpha, above it no pixel is
// drawn.
TEST_F(LayoutShaderOnVulkan, ThePanesAlphaTestDiscardsPicturesBelowItsReference) {
    makeRenderer(false);
    if (HasFatalFailure())
        return;
    vxgl::CDX11Texture* grey = makeTexture(0x80808080u, 0x80808080u);
    const Rgb clear{0x30, 0x20, 0x10}, blended{88, 80, 72};
    const struct {
        uint8_t reference;
        Rgb expected;
    } cases[] = {{0, blended}, {127, blended}, {129, clear}, {255, clear}};
    std::vector<CSpriteDrawInfo> infos(std::size(cases));
    std::vector<scldraw::FixedQuadResource> quads(std::size(cases));
    std::vector<std::pair<vxgl::scl::IDrawInfo*, scldraw::FixedQuadResource*>> packets;
    for (size_t i = 0; i < std::size(cases); ++i) {
        CSpriteDrawInfo& info = infos[i];
        info.kind = vxgl::scl::kDrawKindSprite;
        info.shaderParameters = 0;
        info.textureCount = 1;
        info.textures[0].texture = grey;
        info.blendInfo.alphaTestFunction = 6;
        info.blendInfo.alphaTestReference = cases[i].reference;
        info.matrix().at(3, 0) = -24.0f + 16.0f * float(i);
        quads[i] = quadOf(8.0f, 8.0f, 0xFFFFFFFFu);
        packets.push_back({&info, &quads[i]});
    }
    const std::vector<uint8_t> bytes = drawFrame(packets);
    ASSERT_EQ(bytes.size(), size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < std::size(cases); ++i)
        expectNear(pixel(bytes, uint32_t(8 + 16 * i), 16), cases[i].expected,
                   ("reference " + std::to_string(cases[i].reference)).c_str());
}

} // namespace
