// An outlined demo block drawn on the Vulkan executor as the game draws one: its faces as
// the demo models give them (their corners, normals, winding and draw ranges' primitive code),
// first with the material's vertex program under the main pass's culling, then with the outline
// file's vertex program under the culling the outline group leaves (front faces culled), both
// placed by the same local-to-world block and camera. The outline shows as a ring a few pixels wide
// round the block's silhouette, nowhere else, and the block's own faces keep their colour; an
// outline of no thickness, the demo outlines' own, draws nothing over the model, a sheet drawn from
// both sides included.
#include "DemoBlocks.h"

#include "ShaderFileWriter.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/StateKeys.h"

#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// A namespace of its own: the unity build puts this file beside others with the same short names.
namespace outlinedraw {

using namespace platform::gpu;

constexpr int kSize = 64;
// The coordinators' depth comparison (less or equal) and the cull codes of the two passes: the
// main pass culls nothing, the outline group culls front faces, and the outline's items keep it.
constexpr uint32_t kLessEqual = 3;
constexpr uint32_t kCullNoneCode = 1;
constexpr uint32_t kCullFrontCode = 3;
constexpr uint32_t kClear = 0xFF402010u; // 0xAABBGGRR
constexpr uint32_t kBody = 0xFFFFFFFFu;
using Values = std::map<std::string, std::vector<float>>;

class DemoOutlineDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!executorAvailable(Executor::Vulkan, &why))
            GTEST_SKIP() << "no Vulkan device here: " << why;
        const char* old = std::getenv("NERITH_GPU_VALIDATION");
        const std::string saved = old != nullptr ? old : "";
        setenv("NERITH_GPU_VALIDATION", "1", 1);
        if (!executorAvailable(Executor::Vulkan))
            unsetenv("NERITH_GPU_VALIDATION");
        const Result made = CreateDevice(&m_device, Executor::Vulkan);
        if (old != nullptr)
            setenv("NERITH_GPU_VALIDATION", saved.c_str(), 1);
        else
            unsetenv("NERITH_GPU_VALIDATION");
        ASSERT_EQ(made, kOk);
        m_device->GetImmediateContext(&m_context);
    }
    void TearDown() override {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it)
            (*it)->Release();
        if (m_context != nullptr)
            m_context->Release();
        if (m_device != nullptr)
            m_device->Release();
    }
    template <class T> T* own(T* object) {
        if (object != nullptr)
            m_objects.push_back(object);
        return object;
    }
    Shader* program(int stage, const std::string& name) {
        const std::vector<uint8_t> bytes = shaderfile::compiledProgram(name);
        EXPECT_FALSE(bytes.empty()) << name;
        Shader* shader = nullptr;
        EXPECT_EQ(m_device->CreateShader(stage, bytes.data(), bytes.size(), &shader), kOk) << name;
        return own(shader);
    }
    Buffer* buffer(uint32_t flags, const void* data, size_t bytes) {
        BufferDesc desc;
        desc.ByteWidth = uint32_t(bytes);
        desc.BindFlags = flags;
        SubresourceData initial;
        initial.pSysMem = data;
        Buffer* made = nullptr;
        EXPECT_EQ(m_device->CreateBuffer(&desc, &initial, &made), kOk);
        return own(made);
    }
    // Binds every constant block of the program, filled from the values by its variables' names.
    void bindConstants(int stage, const std::string& name, const Values& values) {
        const std::vector<uint8_t> bytes = shaderfile::compiledProgram(name);
        ProgramImage image;
        ASSERT_TRUE(readProgram(bytes.data(), bytes.size(), image)) << name;
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> data((block.size + 15) / 16 * 16);
            for (const ProgramVariable& variable : block.variables)
                if (const auto value = values.find(variable.name); value != values.end())
                    std::memcpy(data.data() + variable.offset, value->second.data(),
                                std::min<size_t>(value->second.size() * 4, variable.size));
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == block.name) {
                    Buffer* constants = buffer(kBindConstantBuffer, data.data(), data.size());
                    m_context->SetConstantBuffers(stage, resource.bindPoint, 1, &constants);
                }
        }
    }
    // Draws the block's faces with the vertex program, the outline's pixel program in the colour
    // and the rasterizer state of the cull code.
    void drawBlock(const std::string& vertex, const Values& constants, const float colour[4], uint32_t cull) {
        Shader* vs = program(0, vertex);
        Shader* ps = program(4, "demo_outline_pixel");
        ASSERT_TRUE(vs != nullptr && ps != nullptr);
        Values pixel = {{"cvColor", {colour[0], colour[1], colour[2], colour[3]}},
                        {"cDiff", {1, 1, 1, 1}},
                        {"vOLColorScaler", {1, 1, 1}},
                        {"vOLAmbEfScaler", {1, 1, 1}}};
        bindConstants(0, vertex, constants);
        bindConstants(4, "demo_outline_pixel", pixel);
        // The demo models' vertex: position, normal, texture coordinate, bone indices, weights.
        const InputElementDesc elements[] = {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
                                             {"NORMAL", 0, kFormatR32G32B32Float, 0, 12, 0, 0},
                                             {"TEXCOORD", 0, kFormatR32G32Float, 0, 24, 0, 0},
                                             {"BLENDINDICES", 0, kFormatR8G8B8A8Uint, 0, 32, 0, 0},
                                             {"BLENDWEIGHT", 0, kFormatR8G8B8A8Unorm, 0, 36, 0, 0}};
        const std::vector<uint8_t> code = shaderfile::compiledProgram(vertex);
        InputLayout* layout = nullptr;
        ASSERT_EQ(m_device->CreateInputLayout(elements, 5, code.data(), code.size(), &layout), kOk);
        own(layout);
        RasterizerState* raster = nullptr;
        // The rasterizer key keeps the cull code in bits 1 and 2.
        const RasterizerDesc desc = vxgl::describeRasterizerState(uint64_t(cull) << 1);
        ASSERT_EQ(m_device->CreateRasterizerState(&desc, &raster), kOk);
        own(raster);
        m_context->RSSetState(raster);
        m_context->IASetInputLayout(layout);
        // The models' ranges name their primitive code in the engine's numbering.
        EXPECT_EQ(demodata::kTriangleList, uint32_t(vxgl::PRIMITIVE_TRIANGLE_LIST))
            << "the models' ranges draw their indices as a list";
        m_context->IASetPrimitiveTopology(demodata::kTriangleList == vxgl::PRIMITIVE_TRIANGLE_STRIP
                                              ? kTopologyTriangleStrip
                                              : kTopologyTriangleList);
        const uint32_t stride = 40, offset = 0;
        m_context->IASetVertexBuffers(0, 1, &m_vertices, &stride, &offset);
        m_context->IASetIndexBuffer(m_indices, kFormatR32Uint, 0);
        m_context->VSSetShader(vs);
        m_context->PSSetShader(ps);
        m_context->DrawIndexed(m_indexCount, 0, 0);
    }
    std::vector<uint32_t> picture() {
        const std::vector<uint8_t> bytes = GpuTest(m_device).subresourceBytes(m_colour, 0);
        std::vector<uint32_t> pixels(kSize * kSize);
        EXPECT_EQ(bytes.size(), pixels.size() * 4);
        std::memcpy(pixels.data(), bytes.data(), std::min(bytes.size(), pixels.size() * 4));
        return pixels;
    }

    // The model's faces (vertices of the demo models' layout and their list of indices).
    void setModel(const std::vector<demodata::DemoBlockVertex>& faces, const std::vector<uint32_t>& indices) {
        const modelfile::Bytes bytes = demodata::blockVertexBytes(faces);
        m_vertices = buffer(kBindVertexBuffer, bytes.data().data(), bytes.data().size());
        m_indices = buffer(kBindIndexBuffer, indices.data(), indices.size() * 4);
        m_indexCount = uint32_t(indices.size());
    }
    // The model in white through the material's vertex program into cleared colour and depth
    // targets, read back, then its outline in black over it, read back.
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>>
    drawOutlined(const char* material, const Values& body, const char* outline, const Values& outlineValues) {
        Texture2DDesc colourDesc;
        colourDesc.Width = colourDesc.Height = kSize;
        colourDesc.Format = kFormatR8G8B8A8Unorm;
        colourDesc.BindFlags = kBindRenderTarget;
        m_colour = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&colourDesc, nullptr, &m_colour), kOk);
        own(m_colour);
        View* colourView = nullptr;
        EXPECT_EQ(m_device->CreateRenderTargetView(m_colour, nullptr, &colourView), kOk);
        own(colourView);
        Texture2DDesc depthDesc = colourDesc;
        depthDesc.Format = kFormatD32Float;
        depthDesc.BindFlags = kBindDepthStencil;
        Texture2D* depth = nullptr;
        EXPECT_EQ(m_device->CreateTexture2D(&depthDesc, nullptr, &depth), kOk);
        own(depth);
        ViewDesc depthViewDesc;
        depthViewDesc.Format = kFormatD32Float;
        depthViewDesc.Dimension = kDsvTexture2D;
        View* depthView = nullptr;
        EXPECT_EQ(m_device->CreateDepthStencilView(depth, &depthViewDesc, &depthView), kOk);
        own(depthView);
        DepthStencilDesc depthState;
        depthState.DepthFunc = vxgl::getComparisonValue(kLessEqual);
        DepthStencilState* depthTest = nullptr;
        EXPECT_EQ(m_device->CreateDepthStencilState(&depthState, &depthTest), kOk);
        own(depthTest);
        if (colourView == nullptr || depthView == nullptr || depthTest == nullptr)
            return {};
        const float clear[4] = {0x10 / 255.0f, 0x20 / 255.0f, 0x40 / 255.0f, 1.0f};
        m_context->ClearRenderTargetView(colourView, clear);
        m_context->ClearDepthStencilView(depthView, kClearDepth, 1.0f, 0);
        m_context->OMSetRenderTargets(1, &colourView, depthView);
        m_context->OMSetDepthStencilState(depthTest, 0);
        const Viewport whole{0, 0, float(kSize), float(kSize), 0, 1};
        m_context->RSSetViewports(1, &whole);
        const float white[4] = {1, 1, 1, 1};
        drawBlock(material, body, white, kCullNoneCode);
        std::vector<uint32_t> alone = picture();
        const float black[4] = {0, 0, 0, 1};
        drawBlock(outline, outlineValues, black, kCullFrontCode);
        return {std::move(alone), picture()};
    }

    Device* m_device = nullptr;
    DeviceContext* m_context = nullptr;
    std::vector<Object*> m_objects;
    Texture2D* m_colour = nullptr;
    Buffer* m_vertices = nullptr;
    Buffer* m_indices = nullptr;
    uint32_t m_indexCount = 0;
};

// The draw's block turns the model 35 degrees about y and then 25 about x (three faces of a block
// towards the camera) and moves it 0.3 right and 0.1 up; the camera looks down -z without
// perspective, depth 0.5 - z / 2, its eye far out on +z.
Values placement() {
    const float a = 35.0f * float(M_PI) / 180.0f, b = 25.0f * float(M_PI) / 180.0f;
    const float ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // Rows of R = Rx(b) Ry(a), each with the move in w.
    return {{"mL2W", {ca, 0, sa, 0.3f, sb * sa, cb, -sb * ca, 0.1f, -cb * sa, sb, cb * ca, 0.0f}},
            {"mW2P", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0.5f, 1}},
            {"vEye", {0, 0, 1000, 1}}};
}

// The outline's constants over the placement: the thickness at full intensity (in clip space; no
// fade with depth) and its scale.
Values outlineConstants(float thickness, float scale) {
    Values values = placement();
    values.insert({{"vOLIntensity", {thickness, thickness}},
                   {"fOLZDecayRatio", {0.0f}},
                   {"fOLThicknessConstantRatio", {0.0f}},
                   {"fAdjByAspect", {1.0f}},
                   {"fOLSSTexScaler", {1.0f}},
                   {"vScreenSizeInverse", {1.0f, 1.0f}},
                   {"vOLAParams", {scale, 350.0f}}});
    return values;
}

// The toon characters' file (placed by the vertex's bone) and the physically based one (placed by
// the draw's block), each over the material program it outlines.
struct Case {
    const char* material;
    const char* outline;
};
constexpr Case kCases[] = {{"demo_toon_skinned_vertex", "demo_outline_vertex"},
                           {"demo_pb_map_vertex", "demo_outline_c_vertex"}};

TEST_F(DemoOutlineDrawTest, AnOutlinedBlockGetsARingRoundItsSilhouetteAndKeepsItsOwnFaces) {
    // One block on bone 0, half a unit across, drawn as the demo models' faces.
    const demodata::DemoBlock block[] = {{{-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, 0}};
    std::vector<demodata::DemoBlockVertex> faces;
    std::vector<uint32_t> indices;
    demodata::appendBlockFaces(block, faces, indices);
    setModel(faces, indices);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.outline);
        // 0.125 of clip space: 4 pixels.
        const auto [alone, outlined] =
            drawOutlined(c.material, placement(), c.outline, outlineConstants(0.125f, 1.0f));
        ASSERT_EQ(outlined.size(), size_t(kSize * kSize));
        auto at = [](const std::vector<uint32_t>& p, int x, int y) {
            return x < 0 || y < 0 || x >= kSize || y >= kSize ? kClear : p[size_t(y * kSize + x)];
        };
        auto isBody = [&](int x, int y) { return at(alone, x, y) == kBody; };
        int bodyPixels = 0, ring = 0, stray = 0, facesCovered = 0;
        int bodyBox[4] = {kSize, kSize, -1, -1}, ringBox[4] = {kSize, kSize, -1, -1};
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const uint32_t before = at(alone, x, y);
                ASSERT_TRUE(before == kBody || before == kClear)
                    << x << ", " << y << ": " << std::hex << before;
                if (before == kBody) {
                    ++bodyPixels;
                    bodyBox[0] = std::min(bodyBox[0], x), bodyBox[1] = std::min(bodyBox[1], y);
                    bodyBox[2] = std::max(bodyBox[2], x), bodyBox[3] = std::max(bodyBox[3], y);
                    // Inside the silhouette (its edge pixels aside) the block's faces are untouched.
                    const bool inner =
                        isBody(x - 1, y) && isBody(x + 1, y) && isBody(x, y - 1) && isBody(x, y + 1);
                    if (inner && at(outlined, x, y) != kBody)
                        ++facesCovered;
                    continue;
                }
                if (at(outlined, x, y) == kClear)
                    continue;
                // A pixel the outline drew: a ring pixel when the silhouette is at most 5 pixels off.
                bool near = false;
                for (int dy = -5; dy <= 5 && !near; ++dy)
                    for (int dx = -5; dx <= 5 && !near; ++dx)
                        near = isBody(x + dx, y + dy);
                if (!near) {
                    ++stray;
                    continue;
                }
                ++ring;
                ringBox[0] = std::min(ringBox[0], x), ringBox[1] = std::min(ringBox[1], y);
                ringBox[2] = std::max(ringBox[2], x), ringBox[3] = std::max(ringBox[3], y);
            }
        }
        ASSERT_GT(bodyPixels, 300) << "the block stands in the picture";
        EXPECT_EQ(facesCovered, 0) << "the outline drew over the block's own faces";
        EXPECT_EQ(stray, 0) << "the outline drew away from the block";
        EXPECT_GT(ring, 100);
        // The ring reaches 2 to 5 pixels beyond the silhouette on every side.
        for (int side = 0; side < 4; ++side) {
            const int beyond = side < 2 ? bodyBox[side] - ringBox[side] : ringBox[side] - bodyBox[side];
            EXPECT_GE(beyond, 2) << "side " << side;
            EXPECT_LE(beyond, 5) << "side " << side;
        }
        const std::vector<std::string>& errors = GpuTest(m_device).validationErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST_F(DemoOutlineDrawTest, AnOutlineOfNoThicknessLeavesABlockAndASheetDrawnFromBothSidesAsTheyWere) {
    // The block, and beside it a sheet drawn from both sides as the demo cape and ribbon are (each
    // triangle twice, once either way round, over shared corners facing -z): the faces of such a
    // hull lie on the model's own.
    const demodata::DemoBlock block[] = {{{-0.25f, -0.25f, -0.25f}, {0.25f, 0.25f, 0.25f}, 0}};
    std::vector<demodata::DemoBlockVertex> faces;
    std::vector<uint32_t> indices;
    demodata::appendBlockFaces(block, faces, indices);
    const auto first = uint32_t(faces.size());
    for (int corner = 0; corner < 4; ++corner) {
        demodata::DemoBlockVertex vertex{};
        vertex.position[0] = -0.75f + 0.3f * float(corner & 1);
        vertex.position[1] = -0.2f + 0.4f * float(corner >> 1);
        vertex.normal[2] = -1.0f;
        faces.push_back(vertex);
    }
    const uint32_t a = first, b = first + 1, c = first + 2, d = first + 3;
    indices.insert(indices.end(), {a, b, c, b, d, c, a, c, b, b, c, d});
    setModel(faces, indices);
    for (const Case& k : kCases) {
        SCOPED_TRACE(k.outline);
        const auto [alone, outlined] =
            drawOutlined(k.material, placement(), k.outline, outlineConstants(0.125f, 0.0f));
        ASSERT_EQ(alone.size(), size_t(kSize * kSize));
        EXPECT_GT(std::count(alone.begin(), alone.end(), kBody), 400)
            << "the block and the sheet stand there";
        int changed = 0;
        for (size_t i = 0; i < alone.size(); ++i)
            changed += alone[i] != outlined[i] ? 1 : 0;
        EXPECT_EQ(changed, 0) << "pixels the outline drew";
        const std::vector<std::string>& errors = GpuTest(m_device).validationErrors();
        EXPECT_TRUE(errors.empty()) << errors.front();
    }
}

TEST_F(DemoOutlineDrawTest, ASheetDrawnFromBothSidesKeepsItsFacesUnderItsOutlineWhicheverWayItsNormalLooks) {
    // A sheet drawn from both sides over shared corners, as the demo cape and ribbon are, turned by
    // the placement so that it runs away from the eye across the picture. Its corners' one normal
    // looks either away from the eye or at it; in the second case the far side's hull carries a
    // normal that looks at the eye, and pushed along it the hull slid over the sheet.
    for (const float facing : {-1.0f, 1.0f}) {
        std::vector<demodata::DemoBlockVertex> faces;
        for (int corner = 0; corner < 4; ++corner) {
            demodata::DemoBlockVertex vertex{};
            vertex.position[0] = -0.4f + 0.8f * float(corner & 1);
            vertex.position[1] = -0.3f + 0.6f * float(corner >> 1);
            vertex.normal[2] = facing;
            faces.push_back(vertex);
        }
        setModel(faces, {0, 1, 2, 1, 3, 2, 0, 2, 1, 1, 2, 3});
        for (const Case& k : kCases) {
            SCOPED_TRACE(std::string(k.outline) + (facing > 0.0f ? ", normal at the eye" : ", normal away"));
            const auto [alone, outlined] =
                drawOutlined(k.material, placement(), k.outline, outlineConstants(0.125f, 1.0f));
            ASSERT_EQ(alone.size(), size_t(kSize * kSize));
            auto at = [](const std::vector<uint32_t>& p, int x, int y) {
                return x < 0 || y < 0 || x >= kSize || y >= kSize ? kClear : p[size_t(y * kSize + x)];
            };
            int sheet = 0, covered = 0, line = 0;
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const bool inner = at(alone, x, y) == kBody && at(alone, x - 1, y) == kBody &&
                                       at(alone, x + 1, y) == kBody && at(alone, x, y - 1) == kBody &&
                                       at(alone, x, y + 1) == kBody;
                    sheet += inner ? 1 : 0;
                    covered += inner && at(outlined, x, y) != kBody ? 1 : 0;
                    line += at(alone, x, y) == kClear && at(outlined, x, y) != kClear ? 1 : 0;
                }
            ASSERT_GT(sheet, 200) << "the sheet stands in the picture";
            EXPECT_EQ(covered, 0) << "the outline drew over the sheet";
            EXPECT_GT(line, 20) << "the outline shows past the sheet's edge";
            const std::vector<std::string>& errors = GpuTest(m_device).validationErrors();
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
    }
}

} // namespace outlinedraw
