// The screen's 2D programs run on the Vulkan executor with the constants, vertices and textures
// their callers bind: the full-screen picture placed by its camera's world-to-projection and faded
// by its alpha rate, the layouts' 2D primitive programs (texture times vertex colour times the
// material colour, the mask and ignore-vertex-colour flags, the alpha test) and the built-in 2D
// roles. Each draws into a 64 x 64 target whose pixels are read back. Constants are placed by
// the names the compiled program's reflection gives, as the engine places them.
#include "ProgramDrawFixture.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kSize = 64;
using Pixel = std::vector<uint8_t>;
const Pixel kCleared = {0, 0, 0, 0};

float word(int32_t value) {
    return std::bit_cast<float>(value);
}

// Values of a program's constants by name (ints as their bits).
using ConstantValues = std::map<std::string, std::vector<float>>;

class ScreenProgramsTest : public vulkantest::ProgramDrawFixture {
protected:
    void SetUp() override { setUpDevice(true, kSize); }

    Shader* program(int stage, const char* name) {
        return programFrom(stage, name, shaderprograms::findProgram(name));
    }
    // Binds one constant buffer a block of the program declares, each filled from the values by
    // its variables' names; every value must name a variable of the program.
    void bindConstants(int stage, const char* name, const ConstantValues& values) {
        size_t placed = 0;
        bindBlocks(stage, name, shaderprograms::findProgram(name), values,
                   [&](const std::string&) { ++placed; });
        EXPECT_EQ(placed, values.size()) << name << " lacks one of the constants its caller writes";
    }
    View* texture(uint32_t width, uint32_t height, uint32_t slices, const std::vector<uint8_t>& rgba) {
        Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.ArraySize = slices;
        desc.Format = kFormatR8G8B8A8Unorm;
        desc.BindFlags = kBindShaderResource;
        std::vector<SubresourceData> initial(slices);
        for (uint32_t s = 0; s < slices; ++s) {
            initial[s].pSysMem = rgba.data() + size_t(s) * width * height * 4;
            initial[s].SysMemPitch = width * 4;
        }
        Texture2D* made = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&desc, initial.data(), &made), kOk);
        own(made);
        ViewDesc view;
        view.Dimension = slices > 1 ? kViewTexture2DArray : kViewTexture2D;
        view.ArraySize = slices;
        View* out = nullptr;
        EXPECT_EQ(m_device->CreateShaderResourceView(made, &view, &out), kOk);
        return own(out);
    }
    // Clears the target, then draws a four-vertex strip with the programs, the layout and the
    // textures at pixel slots 0 and 1 (none for null).
    void drawStrip(Shader* vertex, Shader* pixel, const std::vector<InputElementDesc>& elements,
                   const char* vertexName, const void* vertices, uint32_t stride, View* stage0,
                   View* stage1 = nullptr) {
        const std::span<const uint8_t> vs = shaderprograms::findProgram(vertexName);
        InputLayout* layout = nullptr;
        ASSERT_EQ(m_device->CreateInputLayout(elements.data(), uint32_t(elements.size()), vs.data(),
                                              vs.size(), &layout),
                  kOk);
        own(layout);
        BufferDesc desc;
        desc.ByteWidth = stride * 4;
        desc.BindFlags = kBindVertexBuffer;
        SubresourceData initial;
        initial.pSysMem = vertices;
        Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, &initial, &buffer), kOk);
        own(buffer);
        const float clear[4] = {0, 0, 0, 0};
        m_context->ClearRenderTargetView(m_targetView, clear);
        m_context->OMSetRenderTargets(1, &m_targetView, nullptr);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        m_context->RSSetState(m_rasterizer);
        m_context->IASetInputLayout(layout);
        m_context->IASetPrimitiveTopology(kTopologyTriangleStrip);
        const uint32_t offset = 0;
        m_context->IASetVertexBuffers(0, 1, &buffer, &stride, &offset);
        m_context->VSSetShader(vertex);
        m_context->PSSetShader(pixel);
        View* const stages[2] = {stage0, stage1};
        m_context->PSSetShaderResources(0, 2, stages);
        m_context->PSSetSamplers(0, 1, &m_sampler);
        m_context->Draw(4, 0);
    }
    Pixel pixel(uint32_t x, uint32_t y) { return GpuTest(m_device).texel(m_target, 0, x, y); }
    void expectNear(const Pixel& actual, const Pixel& expected, const std::string& where) {
        ASSERT_EQ(actual.size(), 4u) << where;
        for (size_t c = 0; c < 4; ++c)
            EXPECT_NEAR(int(actual[c]), int(expected[c]), 2) << where << ", channel " << c;
    }
    void expectNoValidationErrors() {
        const std::vector<std::string>& errors = GpuTest(m_device).validationErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
};

// The picture's vertex and the 2D primitives' vertex of the layouts: position (four floats), the
// colour word, texture coordinates.
struct PictureVertex {
    float x, y, z, w;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(PictureVertex) == 28);

// Row vectors as the engine stores its matrices: a camera at (32, 32, -d) looking at the plane
// z = 0 with up -y, a vertical field of view of pi/4 and the screen's aspect, so that the 64 x 64
// rectangle at depth 0 fills the screen.
std::vector<float> pictureCamera() {
    const float s = 1.0f / std::tan(0.3926991f), d = 32.0f * s, n = 1.0f, f = 10000.0f;
    const float q = f / (f - n);
    return {s, 0, 0, 0, 0, -s, 0, 0, 0, 0, q, 1, -32.0f * s, 32.0f * s, d * q - n * q, d};
}

TEST_F(ScreenProgramsTest, APictureIsPlacedByItsCameraTexturedAndFadedByItsAlphaRate) {
    // A 32 x 32 picture at the screen's top-left; its 2 x 2 texture red, green over blue, white.
    const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const PictureVertex quad[4] = {{0, 0, 0, 1, 0xFFFFFFFFu, 0, 0},
                                   {0, 32, 0, 1, 0xFFFFFFFFu, 0, 1},
                                   {32, 0, 0, 1, 0xFFFFFFFFu, 1, 0},
                                   {32, 32, 0, 1, 0xFFFFFFFFu, 1, 1}};
    const std::vector<InputElementDesc> elements = {
        {"POSITION", 0, kFormatR32G32B32A32Float, 0, 0, kInputPerVertex, 0},
        {"COLOR", 0, kFormatB8G8R8A8Unorm, 0, 16, kInputPerVertex, 0},
        {"TEXCOORD", 0, kFormatR32G32Float, 0, 20, kInputPerVertex, 0},
    };
    const std::vector<float> identityColumns = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    const struct {
        const char* vertex;
        const char* pixel;
        ConstantValues vertexValues;
    } cases[] = {
        {"demo_picture_vertex", "demo_picture_pixel", {{"mL2W", identityColumns}, {"mW2P", pictureCamera()}}},
        {"demo_picture_rate_vertex",
         "demo_picture_rate_pixel",
         {{"mL2W", identityColumns},
          {"mW2P", pictureCamera()},
          {"rate", {1.0f}},
          {"widthRate", {1.0f / kSize}},
          {"heightRate", {1.0f / kSize}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vertex);
        View* stage0 = texture(2, 2, 1, texels);
        bindConstants(0, c.vertex, c.vertexValues);
        bindConstants(4, c.pixel, {{"fAlphaRate", {0.5f}}});
        drawStrip(program(0, c.vertex), program(4, c.pixel), elements, c.vertex, quad, sizeof(PictureVertex),
                  stage0);
        expectNear(pixel(8, 8), {255, 0, 0, 128}, "top left");
        expectNear(pixel(24, 8), {0, 255, 0, 128}, "top right");
        expectNear(pixel(8, 24), {0, 0, 255, 128}, "bottom left");
        expectNear(pixel(24, 24), {255, 255, 255, 128}, "bottom right");
        EXPECT_EQ(pixel(40, 8), kCleared) << "right of the picture";
        EXPECT_EQ(pixel(8, 40), kCleared) << "below the picture";
        EXPECT_EQ(pixel(33, 33), kCleared);
    }
    expectNoValidationErrors();
}

TEST_F(ScreenProgramsTest, TheLayoutPrimitivesDrawTextureTimesVertexColourTimesTheMaterialColour) {
    // A 16 x 16 primitive moved by its world matrix to (16, 16), through a pixel camera.
    const uint32_t vertexColour = 0xFF80FFFFu; // red 1, green 1, blue 0.5, alpha 1 (red in bits 0-7)
    const PictureVertex quad[4] = {{0, 0, 0, 1, vertexColour, 0, 0},
                                   {0, 16, 0, 1, vertexColour, 0, 1},
                                   {16, 0, 0, 1, vertexColour, 1, 0},
                                   {16, 16, 0, 1, vertexColour, 1, 1}};
    const std::vector<InputElementDesc> elements = {
        {"POSITION", 0, kFormatR32G32B32A32Float, 0, 0, kInputPerVertex, 0},
        {"COLOR", 0, kFormatR8G8B8A8Unorm, 0, 16, kInputPerVertex, 0},
        {"TEXCOORD", 0, kFormatR32G32Float, 0, 20, kInputPerVertex, 0},
    };
    const ConstantValues placement = {
        {"mL2W", {1, 0, 0, 16, 0, 1, 0, 16, 0, 0, 1, 0}},
        {"mW2P", {2.0f / kSize, 0, 0, 0, 0, -2.0f / kSize, 0, 0, 0, 0, 1, 0, -1, 1, 0.5f, 1}}};
    const std::vector<float> material = {0.5f, 1.0f, 1.0f, 1.0f};
    const std::vector<float> noAlphaTest = {-3.4e38f};
    // The texel: red 1, green 0.5, blue 1, alpha 0.5.
    const std::vector<uint8_t> texel = {255, 128, 255, 128};
    const struct {
        const char* what;
        const char* pixel;
        int32_t mask, ignoreVertexColour;
        float alphaTest;
        Pixel expected;
    } cases[] = {
        {"texture x vertex colour x material",
         "demo_layout_2d_texture_pixel",
         0,
         0,
         -3.4e38f,
         {128, 128, 128, 128}},
        {"the vertex colour ignored", "demo_layout_2d_texture_pixel", 0, 1, -3.4e38f, {128, 128, 255, 128}},
        {"the texture as a mask", "demo_layout_2d_texture_pixel", 1, 0, -3.4e38f, {128, 255, 128, 128}},
        {"an alpha below the alpha test", "demo_layout_2d_texture_pixel", 0, 0, 0.6f, kCleared},
        {"an alpha passing the alpha test", "demo_layout_2d_texture_pixel", 0, 0, 0.4f, {128, 128, 128, 128}},
        {"colour only", "demo_layout_2d_colour_pixel", 0, 0, -3.4e38f, {128, 255, 128, 255}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        View* stage0 = texture(1, 1, 1, texel);
        bindConstants(0, "demo_layout_2d_vertex", placement);
        bindConstants(4, c.pixel,
                      {{"materialColor", material},
                       {"maskFlag", {word(c.mask)}},
                       {"ignoreVtxColorFlag", {word(c.ignoreVertexColour)}},
                       {"vATest", {c.alphaTest}}});
        drawStrip(program(0, "demo_layout_2d_vertex"), program(4, c.pixel), elements, "demo_layout_2d_vertex",
                  quad, sizeof(PictureVertex), stage0);
        expectNear(pixel(24, 24), c.expected, "inside");
        EXPECT_EQ(pixel(8, 8), kCleared) << "where the world matrix moved it from";
        EXPECT_EQ(pixel(40, 24), kCleared) << "right of it";
    }
    expectNoValidationErrors();
}

TEST_F(ScreenProgramsTest, TheContrastOverlayCoversTheWholeScreenInItsMixedColour) {
    // The overlay's strip: its corners in clip space, four floats and four unused bytes a vertex.
    struct ContrastVertex {
        float x, y, z, w;
        uint32_t unused;
    };
    static_assert(sizeof(ContrastVertex) == 20);
    const ContrastVertex strip[4] = {{-1, -1, 0, 1, 0}, {-1, 1, 0, 1, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 0}};
    const std::vector<InputElementDesc> elements = {{"POSITION", 0, kFormatR32G32B32A32Float, 0, 0, kInputPerVertex, 0}};
    const struct {
        const char* what;
        std::vector<float> start, end;
        float rate;
        Pixel expected;
    } cases[] = {
        {"a black-out halfway", {0, 0, 0, 0}, {0, 0, 0, 1}, 0.5f, {0, 0, 0, 128}},
        {"a black-out at its end", {0, 0, 0, 0}, {0, 0, 0, 1}, 1.0f, {0, 0, 0, 255}},
        {"a white-in at its start", {1, 1, 1, 1}, {1, 1, 1, 0}, 0.0f, {255, 255, 255, 255}},
        {"the siren a quarter in", {0, 0, 0, 0}, {1, 0, 0, 0.4f}, 0.25f, {64, 0, 0, 26}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bindConstants(4, "demo_contrast_pixel", {{"rate", {c.rate}}, {"sColor", c.start}, {"eColor", c.end}});
        drawStrip(program(0, "demo_contrast_vertex"), program(4, "demo_contrast_pixel"), elements,
                  "demo_contrast_vertex", strip, sizeof(ContrastVertex), nullptr);
        // Every corner and the middle: the overlay is no dot at the screen's centre.
        for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{kSize - 1, 0u}, std::pair{0u, kSize - 1},
                                   std::pair{kSize - 1, kSize - 1}, std::pair{kSize / 2, kSize / 2}})
            expectNear(pixel(x, y), c.expected, std::to_string(x) + ", " + std::to_string(y));
    }
    expectNoValidationErrors();
}

// The 2D batch's vertex: position (three floats), the colour word (red in bits 0-7), texture
// coordinates.
struct BatchVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(BatchVertex) == 24);
// The batch's layout of BatchVertex.
const std::vector<InputElementDesc>& batchElements() {
    static const std::vector<InputElementDesc> elements = {
        {"POSITION", 0, kFormatR32G32B32Float, 0, 0, kInputPerVertex, 0},
        {"COLOR", 0, kFormatR8G8B8A8Unorm, 0, 12, kInputPerVertex, 0},
        {"TEXCOORD", 0, kFormatR32G32Float, 0, 16, kInputPerVertex, 0},
    };
    return elements;
}
// A white rectangle from (16, 16) to (48, 48) over the texture from (0, 0) to (1, 1).
const BatchVertex kWhiteQuad[4] = {{16, 16, 0.5f, 0xFFFFFFFFu, 0, 0},
                                   {16, 48, 0.5f, 0xFFFFFFFFu, 0, 1},
                                   {48, 16, 0.5f, 0xFFFFFFFFu, 1, 0},
                                   {48, 48, 0.5f, 0xFFFFFFFFu, 1, 1}};

// The copies' cases: a white rectangle over the whole target (the texture at its own size) drawn
// with one 2D pixel program, and the target's bytes it leaves.
class ScreenCopyTest : public ScreenProgramsTest {
protected:
    std::vector<uint8_t> drawWholeTarget(const char* pixelProgram, View* texture) {
        const float size = float(kSize);
        const BatchVertex whole[4] = {{0, 0, 0.5f, 0xFFFFFFFFu, 0, 0},
                                      {0, size, 0.5f, 0xFFFFFFFFu, 0, 1},
                                      {size, 0, 0.5f, 0xFFFFFFFFu, 1, 0},
                                      {size, size, 0.5f, 0xFFFFFFFFu, 1, 1}};
        bindConstants(0, "primitive2d_vertex", {{"vxglViewport", {2.0f / kSize, -2.0f / kSize, -1.0f, 1.0f}}});
        drawStrip(program(0, "primitive2d_vertex"), program(4, pixelProgram), batchElements(), "primitive2d_vertex",
                  whole, sizeof(BatchVertex), texture);
        return GpuTest(m_device).subresourceBytes(m_target, 0);
    }
};

TEST_F(ScreenProgramsTest, EachBuiltIn2DRoleComputesItsColourAndAlphaTest) {
    // Vertex colour red 1, green 0.5, blue 0.5, alpha 0.5; texel red 0.5, green 1, blue 0.25,
    // alpha 0.5 (slice 1 of the array texture is black).
    const uint32_t colour = 0x808080FFu;
    const BatchVertex quad[4] = {{16, 16, 0.5f, colour, 0, 0},
                                 {16, 48, 0.5f, colour, 0, 1},
                                 {48, 16, 0.5f, colour, 1, 0},
                                 {48, 48, 0.5f, colour, 1, 1}};
    const std::vector<InputElementDesc>& elements = batchElements();
    const std::vector<uint8_t> texel = {128, 255, 64, 128, 0, 0, 0, 255};
    const struct {
        const char* program;
        float alphaTest;
        Pixel expected;
    } cases[] = {
        {"primitive2d_colour", -3.4e38f, {255, 128, 128, 128}},
        {"primitive2d_colour", 0.6f, kCleared},
        {"primitive2d_modulate", -3.4e38f, {128, 128, 32, 128}},
        {"primitive2d_modulate_double", -3.4e38f, {255, 255, 64, 128}},
        {"primitive2d_copy", -3.4e38f, {128, 128, 32, 64}},
        // The copy tests the texel's alpha (0.25), the default textured role twice it.
        {"primitive2d_copy", 0.4f, kCleared},
        {"primitive2d_textured", -3.4e38f, {255, 255, 64, 128}},
        {"primitive2d_textured", 0.4f, {255, 255, 64, 128}},
        {"primitive2d_copy_array", 0.0f, {128, 255, 64, 128}},
        // The twins without the alpha test draw what their roles draw with the test off.
        {"primitive2d_colour_untested", 0.0f, {255, 128, 128, 128}},
        {"primitive2d_modulate_untested", 0.0f, {128, 128, 32, 128}},
        {"primitive2d_modulate_double_untested", 0.0f, {255, 255, 64, 128}},
        {"primitive2d_copy_untested", 0.0f, {128, 128, 32, 64}},
        {"primitive2d_textured_untested", 0.0f, {255, 255, 64, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " with alpha test " + std::to_string(c.alphaTest));
        const bool array = std::string(c.program) == "primitive2d_copy_array";
        View* stage0 = texture(1, 1, array ? 2 : 1, texel);
        bindConstants(0, "primitive2d_vertex",
                      {{"vxglViewport", {2.0f / kSize, -2.0f / kSize, -1.0f, 1.0f}}});
        const bool untested = std::string(c.program).ends_with("_untested");
        bindConstants(4, c.program,
                      array || untested ? ConstantValues{} : ConstantValues{{"vATest", {c.alphaTest}}});
        drawStrip(program(0, "primitive2d_vertex"), program(4, c.program), elements, "primitive2d_vertex",
                  quad, sizeof(BatchVertex), stage0);
        expectNear(pixel(32, 32), c.expected, "inside");
        EXPECT_EQ(pixel(8, 32), kCleared) << "left of the quad";
        EXPECT_EQ(pixel(32, 56), kCleared) << "below the quad";
    }
    expectNoValidationErrors();
}

// The packed-float copy writes what role 1 (without its alpha test) writes under a white vertex
// colour for a rectangle at its source's size: every texel of a packed 11-11-10 float source as it
// is, byte for byte, the source read as a storage image (made for unordered access). A source the
// copy read wrongly (another texel, channels or format) fails the byte comparison.
TEST_F(ScreenCopyTest, ThePackedFloatCopyWritesTheTexelsRoleOneWrites) {
    // Every channel's exponent (1 to 30: neither denormal nor infinite) and mantissa bits varied
    // from texel to texel; red and green have six mantissa bits, blue five.
    std::vector<uint32_t> packed(kSize * kSize);
    uint32_t state = 11;
    const auto channel = [&state](uint32_t mantissaBits) {
        state = 1664525u * state + 1013904223u;
        return (1u + (state >> 24) % 30u) << mantissaBits | ((state >> 8) & ((1u << mantissaBits) - 1u));
    };
    for (uint32_t& texel : packed)
        texel = channel(6) | channel(6) << 11 | channel(5) << 22;
    Texture2DDesc desc;
    desc.Width = desc.Height = kSize;
    desc.Format = kFormatR11G11B10Float;
    desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
    SubresourceData initial;
    initial.pSysMem = packed.data();
    initial.SysMemPitch = kSize * 4;
    Texture2D* source = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &initial, &source), kOk);
    own(source);
    View* sourceView = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(source, nullptr, &sourceView), kOk);
    own(sourceView);
    // The copies draw into a packed-float target of the source's size.
    desc.BindFlags = kBindRenderTarget;
    Texture2D* written = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &written), kOk);
    own(written);
    View* writtenView = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(written, nullptr, &writtenView), kOk);
    own(writtenView);
    Texture2D* const frame = m_target;
    View* const frameView = m_targetView;
    m_target = written;
    m_targetView = writtenView;
    std::vector<std::vector<uint8_t>> bytes;
    for (const char* name : {"primitive2d_modulate_untested", "primitive2d_texel_copy_packed_float"})
        bytes.push_back(drawWholeTarget(name, sourceView));
    m_target = frame;
    m_targetView = frameView;
    const std::vector<uint8_t> expected(reinterpret_cast<const uint8_t*>(packed.data()),
                                        reinterpret_cast<const uint8_t*>(packed.data() + packed.size()));
    EXPECT_EQ(bytes[0], expected) << "role 1 writes the source's texels";
    EXPECT_EQ(bytes[1], expected) << "and so does the packed-float copy";
    expectNoValidationErrors();
}

// The alpha mark keeps exactly the pixels the default textured role keeps under a white vertex
// colour and the alpha test "greater than 0": a texture magnified eight times through a linear
// sampler with every mip level reachable, as the stencil marks draw it, with alphas at the test's
// edge (0 to 3 of 255, filtered between texels) and a second mip level that the mark must not read.
TEST_F(ScreenProgramsTest, TheAlphaMarkKeepsThePixelsTheTexturedRoleKeeps) {
    const BatchVertex (&quad)[4] = kWhiteQuad;
    const std::vector<InputElementDesc>& elements = batchElements();
    const uint8_t alphas[16] = {0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 3, 0, 255, 0, 0, 1};
    std::vector<uint8_t> level0, level1(2 * 2 * 4, 255);
    for (uint8_t alpha : alphas)
        level0.insert(level0.end(), {255, 255, 255, alpha});
    Texture2DDesc desc;
    desc.Width = desc.Height = 4;
    desc.MipLevels = 2;
    desc.Format = kFormatR8G8B8A8Unorm;
    desc.BindFlags = kBindShaderResource;
    const SubresourceData initial[2] = {{level0.data(), 16, 0}, {level1.data(), 8, 0}};
    Texture2D* made = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, initial, &made), kOk);
    own(made);
    View* view = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(made, nullptr, &view), kOk);
    own(view);
    SamplerDesc linear;
    linear.MinLOD = -3.4e38f;
    SamplerState* sampler = nullptr;
    ASSERT_EQ(m_device->CreateSamplerState(&linear, &sampler), kOk);
    own(sampler);
    m_sampler = sampler;
    // The alpha test "greater than 0" as the context writes it.
    const float greaterThanZero = 0.1f / 255.0f;
    std::vector<bool> kept[2];
    const char* programs[2] = {"primitive2d_textured", "primitive2d_alpha_mark"};
    for (int p = 0; p < 2; ++p) {
        bindConstants(0, "primitive2d_vertex", {{"vxglViewport", {2.0f / kSize, -2.0f / kSize, -1.0f, 1.0f}}});
        bindConstants(4, programs[p], {{"vATest", {greaterThanZero}}});
        drawStrip(program(0, "primitive2d_vertex"), program(4, programs[p]), elements, "primitive2d_vertex", quad,
                  sizeof(BatchVertex), view);
        const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(m_target, 0);
        ASSERT_EQ(bytes.size(), size_t(kSize) * kSize * 4);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            kept[p].push_back(bytes[i * 4] != 0);
    }
    EXPECT_EQ(kept[1], kept[0]);
    const auto count = std::count(kept[1].begin(), kept[1].end(), true);
    EXPECT_GT(count, 0);
    EXPECT_LT(count, 32 * 32) << "some of the quad left out";
    EXPECT_FALSE(kept[1][32 * kSize + 8]) << "left of the quad";
    expectNoValidationErrors();
}

// The half-float alpha mark keeps exactly the pixels the sampled alpha mark keeps from a texture
// of four 16-bit floats made for unordered access, read through a linear, edge-clamped sampler:
// drawn at its size, magnified twice (as the reflection's mark is) and four times from an odd
// place, with alphas about the test's edge, a negative one beside them (the filter is a weighted
// sum, not a maximum) and a second level of full alpha the mark must not read. A texel off by one,
// an edge not clamped or weights swapped would move some pixel's filtered alpha across the edge.
TEST_F(ScreenProgramsTest, TheHalfFloatAlphaMarkKeepsThePixelsTheSampledMarkKeeps) {
    const std::vector<InputElementDesc>& elements = batchElements();
    const auto half = [](float value) {
        // Positive or negative normal values of the test only.
        uint32_t bits = std::bit_cast<uint32_t>(value);
        const uint32_t sign = bits >> 16 & 0x8000u;
        const int exponent = int(bits >> 23 & 255) - 127 + 15;
        return value == 0.0f ? uint16_t(0) : uint16_t(sign | uint32_t(exponent) << 10 | (bits & 0x7FFFFFu) >> 13);
    };
    const float edge = 0.1f / 255.0f / 2.0f;
    const float alphas[8] = {0.0f, 0.0f, edge * 0.5f, edge * 1.5f, edge * 3.0f, 0.25f, -edge, 1.0f};
    SamplerDesc linear;
    linear.Filter = kFilterMinMagMipLinear;
    linear.AddressU = linear.AddressV = kAddressClamp;
    linear.MipLODBias = -16.0f;
    SamplerState* sampler = nullptr;
    ASSERT_EQ(m_device->CreateSamplerState(&linear, &sampler), kOk);
    own(sampler);
    m_sampler = sampler;
    const struct {
        uint32_t size;
        float left, top, width;
    } cases[] = {{32, 16, 16, 32}, {16, 16, 16, 32}, {8, 13, 21, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<uint16_t> level0, level1(size_t(c.size / 2) * (c.size / 2) * 4, half(1.0f));
        uint32_t seed = 3 + c.size;
        for (uint32_t i = 0; i < c.size * c.size; ++i) {
            seed = 1664525u * seed + 1013904223u;
            level0.insert(level0.end(), {half(0.5f), half(0.25f), half(0.125f), half(alphas[seed >> 29])});
        }
        Texture2DDesc desc;
        desc.Width = desc.Height = c.size;
        desc.MipLevels = 2;
        desc.Format = kFormatR16G16B16A16Float;
        desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
        const SubresourceData initial[2] = {{level0.data(), c.size * 8, 0}, {level1.data(), c.size * 4, 0}};
        Texture2D* made = nullptr;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, initial, &made), kOk);
        own(made);
        View* view = nullptr;
        ASSERT_EQ(m_device->CreateShaderResourceView(made, nullptr, &view), kOk);
        own(view);
        const float right = c.left + c.width, bottom = c.top + c.width;
        const BatchVertex quad[4] = {{c.left, c.top, 0.5f, 0xFFFFFFFFu, 0, 0},
                                     {c.left, bottom, 0.5f, 0xFFFFFFFFu, 0, 1},
                                     {right, c.top, 0.5f, 0xFFFFFFFFu, 1, 0},
                                     {right, bottom, 0.5f, 0xFFFFFFFFu, 1, 1}};
        std::vector<bool> kept[2];
        const char* programs[2] = {"primitive2d_alpha_mark", "primitive2d_alpha_mark_half_float"};
        for (int p = 0; p < 2; ++p) {
            bindConstants(0, "primitive2d_vertex", {{"vxglViewport", {2.0f / kSize, -2.0f / kSize, -1.0f, 1.0f}}});
            bindConstants(4, programs[p], {{"vATest", {0.1f / 255.0f}}});
            drawStrip(program(0, "primitive2d_vertex"), program(4, programs[p]), elements, "primitive2d_vertex", quad,
                      sizeof(BatchVertex), view);
            const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(m_target, 0);
            ASSERT_EQ(bytes.size(), size_t(kSize) * kSize * 4);
            for (uint32_t i = 0; i < kSize * kSize; ++i)
                kept[p].push_back(bytes[i * 4] != 0);
        }
        EXPECT_EQ(kept[1], kept[0]);
        const auto count = std::count(kept[1].begin(), kept[1].end(), true);
        EXPECT_GT(count, 64);
        EXPECT_LT(count, 32 * 32 - 64) << "some of the quad left out";
        EXPECT_FALSE(kept[1][40 * kSize + 4]) << "left of the quad";
    }
    expectNoValidationErrors();
}

// The reflection's reach mask holds 1 for a 16 x 16 tile exactly where a reflection texel any of
// its pixels can filter (with a texel more on each side) has an alpha other than 0, and so for
// every tile in which the half-float alpha mark keeps a pixel: here a 64 x 64 screen over a
// 32 x 32 reflection (a 4 x 4 mask), one texel of alpha at a time, at tile borders and corners,
// of the half float's smallest alpha, a negative alpha and a NaN (which the mark keeps).
TEST_F(ScreenProgramsTest, TheReflectionsReachMaskHoldsEveryTileTheHalfFloatMarkKeepsAPixelIn) {
    constexpr uint32_t kReflection = kSize / 2, kTiles = kSize / 16;
    const std::vector<InputElementDesc>& elements = batchElements();
    const struct {
        uint32_t x, y;
        uint16_t alpha;
    } cases[] = {{0, 0, 0x3C00},  {7, 3, 0x3C00},  {8, 8, 0x3800}, {31, 31, 0x3C00},
                 {15, 16, 0x0001}, {20, 5, 0x7E00}, {3, 28, 0xBC00}, {24, 23, 0x2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " alpha bits " << c.alpha);
        std::vector<uint16_t> texels(size_t(kReflection) * kReflection * 4, 0);
        texels[(size_t(c.y) * kReflection + c.x) * 4 + 3] = c.alpha;
        Texture2DDesc desc;
        desc.Width = desc.Height = kReflection;
        desc.Format = kFormatR16G16B16A16Float;
        desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
        const SubresourceData initial{texels.data(), kReflection * 8, 0};
        Texture2D* made = nullptr;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, &initial, &made), kOk);
        own(made);
        View* view = nullptr;
        ASSERT_EQ(m_device->CreateShaderResourceView(made, nullptr, &view), kOk);
        own(view);
        const auto quad = [](float side) {
            return std::vector<BatchVertex>{{0, 0, 0.5f, 0xFFFFFFFFu, 0, 0},
                                            {0, side, 0.5f, 0xFFFFFFFFu, 0, 1},
                                            {side, 0, 0.5f, 0xFFFFFFFFu, 1, 0},
                                            {side, side, 0.5f, 0xFFFFFFFFu, 1, 1}};
        };
        const std::vector<BatchVertex> screen = quad(float(kSize)), mask = quad(float(kTiles));
        // The mark over the whole screen: the tiles it keeps a pixel in.
        bindConstants(0, "primitive2d_vertex", {{"vxglViewport", {2.0f / kSize, -2.0f / kSize, -1.0f, 1.0f}}});
        bindConstants(4, "primitive2d_alpha_mark_half_float", {{"vATest", {0.1f / 255.0f}}});
        drawStrip(program(0, "primitive2d_vertex"), program(4, "primitive2d_alpha_mark_half_float"), elements,
                  "primitive2d_vertex", screen.data(), sizeof(BatchVertex), view);
        std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(m_target, 0);
        ASSERT_EQ(bytes.size(), size_t(kSize) * kSize * 4);
        std::vector<bool> marked(kTiles * kTiles, false);
        for (uint32_t i = 0; i < kSize * kSize; ++i)
            if (bytes[i * 4] != 0)
                marked[(i / kSize / 16) * kTiles + i % kSize / 16] = true;
        // The mask, one pixel a tile at the target's corner.
        bindConstants(4, "reflection_reach_tiles", {{"reachScreen", {float(kSize), float(kSize)}}, {"reachMaskWidth", {word(kTiles)}}});
        drawStrip(program(0, "primitive2d_vertex"), program(4, "reflection_reach_tiles"), elements,
                  "primitive2d_vertex", mask.data(), sizeof(BatchVertex), view);
        bytes = GpuTest(m_device).subresourceBytes(m_target, 0);
        ASSERT_EQ(bytes.size(), size_t(kSize) * kSize * 4);
        // A tile's pixels filter texels 8t - 1 to 8t + 8 of each axis; the mask looks one further.
        const auto reaches = [](uint32_t texel, uint32_t tile) {
            return int(texel) >= int(8 * tile) - 2 && texel <= 8 * tile + 9;
        };
        for (uint32_t ty = 0; ty < kTiles; ++ty)
            for (uint32_t tx = 0; tx < kTiles; ++tx) {
                SCOPED_TRACE(testing::Message() << "tile " << tx << "," << ty);
                const bool reached = bytes[(ty * kSize + tx) * 4] != 0;
                EXPECT_EQ(reached, reaches(c.x, tx) && reaches(c.y, ty));
                if (marked[ty * kTiles + tx]) {
                    EXPECT_TRUE(reached) << "a tile with a marked pixel left out of the mask";
                }
            }
        // A negative alpha and the smallest one (doubled and weighed, below the test's edge) mark
        // nothing, though their tiles are in the mask.
        const bool marks = c.alpha != 0xBC00 && c.alpha != 0x0001;
        EXPECT_EQ(std::count(marked.begin(), marked.end(), true) > 0, marks);
    }
    expectNoValidationErrors();
}

// The texel copy writes what the copy role writes under a white vertex colour for a rectangle of
// the texture's own size over the whole target, read through a linear sampler: float texels,
// some above 1 (clamped by the 8-bit target) and neighbours far apart, so that any weight of a
// neighbour or a texel off by one would show.
TEST_F(ScreenCopyTest, TheTexelCopyWritesTheCopyRolesTexelsAtTheTexturesOwnSize) {
    std::vector<float> texels;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x)
            texels.insert(texels.end(), {float((x * 7 + y * 3) % 11) / 8.0f, (x + y) % 2 != 0 ? 1.0f : 0.0f,
                                         float(y) / float(kSize), float(x % 4) / 3.0f});
    Texture2DDesc desc;
    desc.Width = desc.Height = kSize;
    desc.Format = kFormatR32G32B32A32Float;
    desc.BindFlags = kBindShaderResource;
    const SubresourceData initial{texels.data(), kSize * 16, 0};
    Texture2D* made = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &initial, &made), kOk);
    own(made);
    View* view = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(made, nullptr, &view), kOk);
    own(view);
    SamplerDesc linear;
    SamplerState* sampler = nullptr;
    ASSERT_EQ(m_device->CreateSamplerState(&linear, &sampler), kOk);
    own(sampler);
    m_sampler = sampler;
    std::vector<uint8_t> written[2];
    const char* programs[2] = {"primitive2d_copy_untested", "primitive2d_texel_copy"};
    for (int p = 0; p < 2; ++p) {
        written[p] = drawWholeTarget(programs[p], view);
        ASSERT_EQ(written[p].size(), size_t(kSize) * kSize * 4) << programs[p];
    }
    EXPECT_EQ(written[1], written[0]);
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{5u, 9u}, std::pair{63u, 63u}, std::pair{31u, 0u}}) {
        const float* texel = &texels[(size_t(y) * kSize + x) * 4];
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(int(written[1][(size_t(y) * kSize + x) * 4 + c]),
                        int(std::lround(std::clamp(texel[c], 0.0f, 1.0f) * 255.0f)), 1)
                << "texel " << x << ", " << y << ", channel " << c;
    }
    expectNoValidationErrors();
}

// The filtered depth copy writes the bits the copy role writes through a linear, edge-clamped
// sampler into a 32-bit float target, for a source twice the target's size (the half-size depth)
// and of its size: a float texture of depth-like values that differ in their
// low bits and jump between neighbours, so that a blend in another order or a rounding left out
// would show in the bits.
TEST_F(ScreenCopyTest, TheFilteredDepthCopyWritesTheCopyRolesLinearReadBitForBit) {
    makeTarget(kSize, kFormatR32Float);
    ASSERT_FALSE(HasFatalFailure());
    SamplerDesc linear;
    linear.AddressU = linear.AddressV = linear.AddressW = kAddressClamp;
    SamplerState* sampler = nullptr;
    ASSERT_EQ(m_device->CreateSamplerState(&linear, &sampler), kOk);
    own(sampler);
    m_sampler = sampler;
    for (const auto& [width, height] : {std::pair{2 * kSize, 2 * kSize}, std::pair{kSize, kSize}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        std::vector<float> texels;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                texels.push_back((x * 13 + y * 7) % 17 == 0 ? 1.0f
                                                            : 0.9f + float((x * 31 + y * 17) % 97) * 1.0e-3f +
                                                                  float(x % 5) * 3.0e-7f);
        Texture2DDesc desc;
        desc.Width = width;
        desc.Height = height;
        desc.Format = kFormatR32Float;
        desc.BindFlags = kBindShaderResource;
        const SubresourceData initial{texels.data(), width * 4, 0};
        Texture2D* made = nullptr;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, &initial, &made), kOk);
        own(made);
        View* view = nullptr;
        ASSERT_EQ(m_device->CreateShaderResourceView(made, nullptr, &view), kOk);
        own(view);
        std::vector<uint8_t> written[2];
        const char* programs[2] = {"primitive2d_copy_untested", "primitive2d_depth_filtered_copy"};
        for (int p = 0; p < 2; ++p) {
            written[p] = drawWholeTarget(programs[p], view);
            ASSERT_EQ(written[p].size(), size_t(kSize) * kSize * 4) << programs[p];
        }
        size_t differing = 0;
        for (size_t i = 0; i < written[0].size(); i += 4)
            differing += std::memcmp(&written[0][i], &written[1][i], 4) != 0 ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "pixels whose bits differ";
        // The filter did blend: at twice the size each pixel is the mean of its 2x2 block.
        if (width == 2 * kSize) {
            float value = 0.0f;
            std::memcpy(&value, &written[1][(size_t(5) * kSize + 9) * 4], 4);
            const auto at = [&](uint32_t x, uint32_t y) { return texels[size_t(y) * width + x]; };
            EXPECT_NEAR(value, (at(18, 10) + at(19, 10) + at(18, 11) + at(19, 11)) / 4.0f, 1.0e-6f);
        }
    }
    expectNoValidationErrors();
}

// The packed-float texel copy loads a packed 11-11-10 float texture made for unordered access as a
// storage image and writes what the texel copy writes from it: channels of different values (so a
// swap of red and blue shows), a subnormal, values above 1 (clamped by the 8-bit target), and
// neighbours far apart, so that a texel off by one would show.
TEST_F(ScreenCopyTest, ThePackedFloatTexelCopyWritesTheTexelCopysTexels) {
    // An unsigned float channel: exponent (bias 15) above the mantissa.
    const auto channel = [](uint32_t exponent, uint32_t mantissa, uint32_t mantissaBits) {
        return exponent << mantissaBits | (mantissa & ((1u << mantissaBits) - 1));
    };
    std::vector<uint32_t> texels;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const uint32_t red = channel(10 + (x * 7 + y * 3) % 7, x * 5, 6);
            const uint32_t green = (x + y) % 5 == 0 ? channel(0, 40, 6) : channel(14, y, 6);
            const uint32_t blue = channel((x % 3) * 4, x + y, 5);
            texels.push_back(red | green << 11 | blue << 22);
        }
    Texture2DDesc desc;
    desc.Width = desc.Height = kSize;
    desc.Format = kFormatR11G11B10Float;
    desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
    const SubresourceData initial{texels.data(), kSize * 4, 0};
    Texture2D* made = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, &initial, &made), kOk);
    own(made);
    View* view = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(made, nullptr, &view), kOk);
    own(view);
    std::vector<uint8_t> written[2];
    const char* programs[2] = {"primitive2d_texel_copy", "primitive2d_texel_copy_packed_float"};
    for (int p = 0; p < 2; ++p) {
        written[p] = drawWholeTarget(programs[p], view);
        ASSERT_EQ(written[p].size(), size_t(kSize) * kSize * 4) << programs[p];
    }
    EXPECT_EQ(written[1], written[0]);
    // The values as the packing gives them: red 2^(e - 15) (1 + m / 64), blue likewise over 32.
    for (const auto& [x, y] : {std::pair{0u, 0u}, std::pair{5u, 9u}, std::pair{63u, 63u}, std::pair{31u, 2u}}) {
        const uint32_t bits = texels[size_t(y) * kSize + x];
        const auto value = [](uint32_t packed, uint32_t mantissaBits) {
            const uint32_t exponent = packed >> mantissaBits, mantissa = packed & ((1u << mantissaBits) - 1);
            const float fraction = float(mantissa) / float(1u << mantissaBits);
            return exponent == 0 ? std::ldexp(fraction, -14) : std::ldexp(1.0f + fraction, int(exponent) - 15);
        };
        const float want[4] = {value(bits & 0x7FF, 6), value(bits >> 11 & 0x7FF, 6), value(bits >> 22, 5), 1.0f};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(int(written[1][(size_t(y) * kSize + x) * 4 + c]),
                        int(std::lround(std::clamp(want[c], 0.0f, 1.0f) * 255.0f)), 1)
                << "texel " << x << ", " << y << ", channel " << c;
    }
    expectNoValidationErrors();
}

TEST_F(ScreenProgramsTest, TheOcclusionCompositeKeepsTheScenesColourAndScalesItsAlphaByTheOcclusion) {
    // The scene copy at slot 0, the one-channel occlusion at slot 1 (0.5 where it darkens), drawn
    // as the occlusion pass draws it: a white rectangle over the target.
    const BatchVertex (&quad)[4] = kWhiteQuad;
    const std::vector<InputElementDesc>& elements = batchElements();
    View* scene = texture(1, 1, 1, {120, 60, 30, 200});
    View* occlusion = texture(1, 1, 1, {128, 0, 0, 255});
    bindConstants(0, "primitive2d_vertex", {{"vxglViewport", {2.0f / kSize, -2.0f / kSize, -1.0f, 1.0f}}});
    bindConstants(4, "demo_l8_blend", {});
    drawStrip(program(0, "primitive2d_vertex"), program(4, "demo_l8_blend"), elements, "primitive2d_vertex", quad,
              sizeof(BatchVertex), scene, occlusion);
    expectNear(pixel(32, 32), {120, 60, 30, 100}, "inside");
    EXPECT_EQ(pixel(8, 32), kCleared) << "left of the rectangle";
    expectNoValidationErrors();
}

} // namespace
