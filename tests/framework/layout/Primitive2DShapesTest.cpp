// The 2D primitives over the vertex pool: the base's colours, alphas, bounds and bold passes;
// sprite, quad-list, line and fan vertex tables; nine-slice cells in wrap and stretch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../../vxgl/shader/ShaderTestSupport.h"
#include "HeapTestSupport.h"
#include "TestTextures.h"
#include "ambrix/layout/AXPrim9Slice2D.h"
#include "ambrix/layout/AXPrimBufferManager2D.h"
#include "ambrix/layout/AXPrimShaders2D.h"
#include "ambrix/core/GraphicsSettings.h"
#include "ambrix/core/Subsystems.h"
#include "ambrix/layout/AXPrimShapes2D.h"
#include "ambrix/system/IAppProfile.h"
#include "vxgl/shader/ShaderStateManager.h"
#include "vxgl/dx11/GraphicsDevice.h"

#include "platform/gpu/GpuTest.h"

using namespace ambrix;

namespace {

class PrimitiveShapesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(heaps.ok());
        ASSERT_NE(device.get(), nullptr);
        ASSERT_TRUE(init2DDrawing());
    }
    void TearDown() override { shutdown2DDrawing(); }

    static std::vector<float> xy(const AXPrimBase2D& prim, uint32_t i) {
        const Vector4 p = prim.getVertexPosition(i);
        return {p[0], p[1]};
    }
    static std::vector<float> uv(const AXPrimBase2D& prim, uint32_t i) {
        const AXPrimVertex2D* v = prim.getVertex(i);
        return {v->texCoord[0], v->texCoord[1]};
    }

    testsupport::SmallFrameworkHeaps heaps;
    testsupport::TestGraphicsDevice device;
};

using F = std::vector<float>;

// A settings profile that answers only the screen height.
class ScreenHeightProfile final : public IAppProfile {
public:
    explicit ScreenHeightProfile(int32_t height) : m_height(height), m_text(std::to_string(height)) {}
    int load() override { return 1; }
    void save() override {}
    void clear() override {}
    int32_t getInt(const char*, const char* key, int32_t defaultValue) override {
        return std::string(key) == "ScreenHeight" ? m_height : defaultValue;
    }
    const char* getString(const char*, const char* key, const char* defaultValue) override {
        return std::string(key) == "ScreenHeight" ? m_text.c_str() : defaultValue;
    }
    void setInt(const char*, const char*, int32_t) override {}
    void setString(const char*, const char*, const char*) override {}

private:
    int32_t m_height;
    std::string m_text;
};

TEST_F(PrimitiveShapesTest, SetColorAndSetAlphaSkipWhenVertexZeroAlreadyHasThem) {
    AXPrimQuads2D quads(1, nullptr);
    EXPECT_EQ(quads.getVertexColor(5), 0xFFFFFFFFu) << "made white";
    quads.setVertexColor(3, 0x11223344u);
    quads.setColor(0xFFFFFFFFu);
    EXPECT_EQ(quads.getVertexColor(3), 0x11223344u) << "vertex 0 had the colour: nothing changed";
    quads.setColor(0x80402010u);
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(quads.getVertexColor(i), 0x80402010u) << i;
    quads.setVertexColor(2, 0x01020304u);
    quads.setAlpha(0x80);
    EXPECT_EQ(quads.getVertexColor(2), 0x01020304u) << "vertex 0's alpha already matched";
    quads.setAlpha(0x20);
    EXPECT_EQ(quads.getVertexColor(2), 0x20020304u) << "alpha replaced, colour kept";
    EXPECT_EQ(quads.getVertexAlpha(5), 0x20u);
    // Outside the block: ignored, and reads answer zero.
    quads.setVertexColor(6, 0x12345678u);
    EXPECT_EQ(quads.getVertexColor(6), 0u);

    AXPrimBase2D empty;
    empty.setColor(0x12345678u);
    Vector3 position(9.0f, 9.0f, 9.0f);
    Vector2 size(9.0f, 9.0f);
    empty.getBounds(&position, &size);
    EXPECT_EQ(F({position[0], position[1], position[2], size.x(), size.y()}), F({0, 0, 0, 0, 0}));
    EXPECT_EQ(empty.getPrimitiveType(), AXPrimBase2D::kPrimitiveNone);
    EXPECT_EQ(empty.draw(device.get()), 0) << "no vertices: nothing drawn";
}

TEST_F(PrimitiveShapesTest, ColourConversionsAndTheBoldSizeCap) {
    AXPrimBase2D prim;
    prim.setMaterialColorRGBA8(0x80FF4000u);
    EXPECT_FLOAT_EQ(prim.getMaterialColor()[0], 0.0f);
    EXPECT_FLOAT_EQ(prim.getMaterialColor()[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(prim.getMaterialColor()[3], 128.0f / 255.0f);
    EXPECT_EQ(prim.getMaterialColorRGBA8(), 0x80FF4000u);
    prim.setBoldColorRGBA8(0x01020304u);
    EXPECT_EQ(prim.getBoldColorRGBA8(), 0x01020304u);
    prim.setBoldSize(100.0f);
    EXPECT_EQ(prim.getBoldSize(), AXPrimBase2D::kMaxBoldSize);
}

TEST_F(PrimitiveShapesTest, SpriteCornersAndBounds) {
    AXPrimSprite2D sprite;
    EXPECT_EQ(sprite.getPrimitiveType(), AXPrimBase2D::kPrimitiveTriangleStrip);
    sprite.setRect(Vector3(10.0f, 20.0f, 0.5f), Vector2(100.0f, 50.0f));
    sprite.setUVRect(Vector2(0.25f, 0.0f), Vector2(0.75f, 1.0f));
    const float expected[4][4] = {{10, 20, 0.25f, 0}, {110, 20, 0.75f, 0}, {10, 70, 0.25f, 1}, {110, 70, 0.75f, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(xy(sprite, i), F(expected[i], expected[i] + 2)) << i;
        EXPECT_EQ(uv(sprite, i), F(expected[i] + 2, expected[i] + 4)) << i;
        EXPECT_EQ(sprite.getVertexPosition(i)[3], 1.0f);
    }
    Vector3 position;
    Vector2 size;
    sprite.getBounds(&position, &size);
    EXPECT_EQ(F({position[0], position[1], position[2], size.x(), size.y()}), F({10, 20, 0.5f, 100, 50}));
    EXPECT_TRUE(sprite.areVerticesDirty());
}

TEST_F(PrimitiveShapesTest, QuadListsLinkTheirQuadsWithDegenerateVertices) {
    AXPrimQuads2D quads(2, nullptr);
    EXPECT_EQ(quads.getQuadCount(), 2u);
    quads.setQuad(0, Vector3(0, 0, 0), Vector3(10, 5, 0));
    quads.setQuad(1, Vector3(20, 0, 0), Vector3(10, 5, 0));
    quads.setQuadUV(1, Vector2(0.5f, 0.0f), Vector2(1.0f, 1.0f));
    const F positions[12] = {{0, 0},  {10, 0}, {0, 5},  {10, 5},  {10, 5},  {20, 0},
                             {20, 0}, {30, 0}, {20, 5}, {30, 5}, {30, 5}, {30, 5}};
    for (uint32_t i = 0; i < 12; ++i)
        EXPECT_EQ(xy(quads, i), positions[i]) << i;
    EXPECT_EQ(uv(quads, 5), F({0.5f, 0.0f})) << "the link vertex takes the next quad's top-left";
    EXPECT_EQ(uv(quads, 11), F({1.0f, 1.0f}));
    quads.setQuadCornerColor(1, 3, 0xFF00FF00u);
    EXPECT_EQ(quads.getVertexColor(9), 0xFF00FF00u);
    EXPECT_EQ(quads.getVertexColor(11), 0xFF00FF00u);
    EXPECT_EQ(quads.getVertexColor(8), 0xFFFFFFFFu);

    // Written out of order, quad 0's link vertex stays its own bottom-right.
    AXPrimQuads2D reversed(2, nullptr);
    reversed.setQuad(1, Vector3(20, 0, 0), Vector3(10, 5, 0));
    reversed.setQuad(0, Vector3(0, 0, 0), Vector3(10, 5, 0));
    EXPECT_EQ(xy(reversed, 5), F({10, 5}));

    AXPrimLines2D lines(2);
    EXPECT_EQ(lines.getPrimitiveType(), AXPrimBase2D::kPrimitiveLineList);
    lines.setLine(1, Vector3(1, 2, 0), Vector3(3, 4, 0));
    lines.setLineColor(1, 0x80000000u);
    EXPECT_EQ(xy(lines, 2), F({1, 2}));
    EXPECT_EQ(xy(lines, 3), F({3, 4}));
    EXPECT_EQ(lines.getVertexColor(3), 0x80000000u);
    EXPECT_EQ(lines.getVertexColor(1), 0xFFFFFFFFu);
    EXPECT_EQ(lines.getUsedVertexCount(), 4u);
}

TEST_F(PrimitiveShapesTest, FansStartUpwardsEndExactlyAtTheSweepAndReadScreenSizedTexels) {
    AXPrimFan2D fan;
    EXPECT_EQ(fan.getVertexCapacity(), 192u);
    const float pi = 3.14159265f;
    fan.setFan(Vector3(100, 100, 0), 10.0f, Vector2(0, 0), 64.0f, 64.0f, 4, 0.0f, pi);
    EXPECT_EQ(fan.getVertexCapacity(), 12u) << "a new block for another segment count";
    EXPECT_EQ(fan.getVertexColor(11), 0xFFFFFFFFu);
    const auto near = [](const F& a, const F& b) { return std::fabs(a[0] - b[0]) < 1e-4f && std::fabs(a[1] - b[1]) < 1e-4f; };
    EXPECT_EQ(xy(fan, 0), F({100, 100}));
    EXPECT_TRUE(near(xy(fan, 1), F({100, 90}))) << "angle 0 points up the screen";
    EXPECT_TRUE(near(xy(fan, 5), F({110, 100}))) << "a quarter turn is to the right";
    EXPECT_TRUE(near(xy(fan, 11), F({100, 110}))) << "the last rim point is start + sweep";
    // At the default height of 720 the texel radius is the radius: centre (10, 10) of 64.
    EXPECT_TRUE(near(uv(fan, 0), F({10.0f / 64, 10.0f / 64})));
    EXPECT_TRUE(near(uv(fan, 1), F({10.0f / 64, 0.0f})));
    const uint32_t capacity = uint32_t(fan.getVertexCapacity());
    fan.setVertexColor(2, 0x01010101u);
    fan.setFan(Vector3(0, 0, 0), 10.0f, Vector2(0, 0), 64.0f, 64.0f, 4, 0.0f, pi);
    EXPECT_EQ(fan.getVertexCapacity(), capacity) << "the same count keeps its block";
    fan.setFan(Vector3(0, 0, 0), 10.0f, Vector2(0, 0), 64.0f, 64.0f, 0, 0.0f, pi);
    EXPECT_EQ(fan.getVertexCapacity(), 0u) << "no segments, no vertices";
    EXPECT_EQ(fan.draw(device.get()), 0);
    fan.setFan(Vector3(0, 0, 0), 10.0f, Vector2(0, 0), 64.0f, 64.0f, -3, 0.0f, pi);
    EXPECT_EQ(fan.getVertexCapacity(), 0u);

    // At a screen height of 1080 the texels are read with r' = 1.5 x radius; positions keep it.
    ScreenHeightProfile tall(1080);
    setGraphicsSettingsProfile(&tall);
    fan.setFan(Vector3(100, 100, 0), 10.0f, Vector2(0, 0), 64.0f, 64.0f, 4, 0.0f, pi);
    setGraphicsSettingsProfile(nullptr);
    EXPECT_TRUE(near(uv(fan, 0), F({15.0f / 64, 15.0f / 64})));
    EXPECT_TRUE(near(uv(fan, 1), F({15.0f / 64, 0.0f})));
    EXPECT_TRUE(near(uv(fan, 5), F({30.0f / 64, 15.0f / 64})));
    EXPECT_TRUE(near(xy(fan, 5), F({110, 100})));
}

// Quad cell sizes of a panel: widths of the first row, heights of the first column.
struct Cells {
    std::vector<float> widths, heights;
    bool operator==(const Cells&) const = default;
};
Cells cellsOf(const AXPrim9Slice2D& panel, uint32_t columns) {
    Cells cells;
    const uint32_t quads = panel.getQuadCount();
    for (uint32_t q = 0; q < quads; ++q) {
        const Vector4 a = panel.getVertexPosition(6 * q), b = panel.getVertexPosition(6 * q + 3);
        if (q < columns)
            cells.widths.push_back(b[0] - a[0]);
        if (q % columns == 0)
            cells.heights.push_back(b[1] - a[1]);
    }
    return cells;
}

TEST_F(PrimitiveShapesTest, NineSliceCellsWrapOrStretchTheMiddle) {
    vxgl::CDX11Texture* texture = testsupport::makeTestTexture(64, 64);
    AXPrim9Wrap2D wrap;
    wrap.setNineSlice(Vector4(0, 0, 64, 64), Vector4(8, 8, 8, 8), texture);
    wrap.setWidth(100);
    wrap.setHeight(30);
    EXPECT_EQ(wrap.draw(device.get()), 0) << "changed but not built: skipped";
    wrap.build(device.get());
    ASSERT_EQ(wrap.getQuadCount(), 12u);
    EXPECT_EQ(cellsOf(wrap, 4), (Cells{{8, 48, 36, 8}, {8, 14, 8}}));
    // The third column shows texels 8 to 44, the middle row 8 to 22.
    const AXPrimVertex2D* third = wrap.getVertex(6 * 2);
    EXPECT_FLOAT_EQ(third->texCoord[0], 8.0f / 64);
    EXPECT_FLOAT_EQ(wrap.getVertex(6 * 2 + 3)->texCoord[0], 44.0f / 64);
    EXPECT_FLOAT_EQ(wrap.getVertex(6 * 4 + 3)->texCoord[1], 22.0f / 64);

    AXPrim9Stretch2D stretch;
    stretch.setNineSlice(Vector4(0, 0, 64, 64), Vector4(8, 8, 8, 8), texture);
    stretch.setWidth(100);
    stretch.setHeight(30);
    stretch.draw(device.get()); // rebuilds inside the draw
    EXPECT_FALSE(stretch.isGeometryDirty());
    ASSERT_EQ(stretch.getQuadCount(), 9u);
    EXPECT_EQ(cellsOf(stretch, 3), (Cells{{8, 84, 8}, {8, 14, 8}}));
    EXPECT_FLOAT_EQ(stretch.getVertex(6 * 4 + 3)->texCoord[0], 56.0f / 64) << "the middle shows texels 8 to 56";

    // A width below the margins is raised to them: no middle column either way.
    wrap.setWidth(10);
    EXPECT_EQ(wrap.getWidth(), 16.0f);
    wrap.build(device.get());
    EXPECT_EQ(cellsOf(wrap, 2).widths, (std::vector<float>{8, 8}));
    stretch.setWidth(10);
    stretch.build(device.get());
    EXPECT_EQ(stretch.getQuadCount(), 6u);

    // No margins: whole tiles of the source, the last cut; a stretch panel is one quad.
    wrap.setNineSlice(Vector4(0, 0, 64, 64), Vector4(0, 0, 0, 0), texture);
    wrap.setWidth(150);
    wrap.setHeight(64);
    wrap.build(device.get());
    EXPECT_EQ(cellsOf(wrap, 3), (Cells{{64, 64, 22}, {64}}));
    stretch.setNineSlice(Vector4(0, 0, 64, 64), Vector4(0, 0, 0, 0), texture);
    stretch.setWidth(150);
    stretch.setHeight(64);
    stretch.build(device.get());
    EXPECT_EQ(stretch.getQuadCount(), 1u);

    // A source narrower than its margins tiles by one texel; past the quad cap nothing is built.
    wrap.setNineSlice(Vector4(0, 0, 16, 64), Vector4(8, 0, 8, 0), texture);
    wrap.setWidth(16 + 5);
    wrap.setHeight(64);
    wrap.build(device.get());
    EXPECT_EQ(cellsOf(wrap, 7).widths, (std::vector<float>{8, 1, 1, 1, 1, 1, 8}));
    wrap.setWidth(16 + 5000);
    wrap.build(device.get());
    EXPECT_EQ(wrap.getQuadCount(), 0u);
    EXPECT_EQ(wrap.draw(device.get()), 0);

    // The panel colour reaches every vertex at the draw.
    stretch.setColor(0x80FF0000u);
    stretch.draw(device.get());
    EXPECT_EQ(stretch.getVertexColor(5), 0x80FF0000u);
    texture->release();
}

// A one-pass file shader that notes the world translation each pass applies with.
class TranslationNotingShader final : public shadertest::FileShader {
public:
    void apply() override {
        const float* rows = m_noted->getMatrixRegisters(0);
        translations.push_back({rows[3], rows[7]});
        FileShader::apply();
    }
    vxgl::CShaderStateManager* m_noted = nullptr;
    std::vector<std::pair<float, float>> translations;
};

// A one-pass shader installed as the three built-in 2D shaders, and the draws a primitive records.
class PrimitiveDrawTest : public PrimitiveShapesTest {
protected:
    void SetUp() override {
        PrimitiveShapesTest::SetUp();
        m_manager = vxgl::CShaderStateManager::create(device.get(), &m_heap);
        ASSERT_NE(m_manager, nullptr);
        shaderfile::ShaderFileDesc desc;
        desc.name = "prim2d";
        desc.parameterSetSize = 16;
        desc.parameterSets.push_back(std::vector<uint8_t>(16, 0));
        desc.programs[0].push_back(shaderfile::programContainer(0));
        desc.programs[1].push_back(shaderfile::programContainer(1));
        desc.techniques.push_back({0, 0, -1, -1, -1, -1, -1});
        vxgl::CShaderFile* file = shadertest::loadShaderFile(shaderfile::writeShaderFile(desc), &m_heap);
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(m_shader.setUp(device.get(), &m_heap, file, m_manager));
        m_shader.m_noted = m_manager;
        file->release();
        setPrimShaders2D(&m_shader, &m_shader, &m_shader);
    }
    void TearDown() override {
        setPrimShaders2D(nullptr, nullptr, nullptr);
        m_manager->bindShader(nullptr);
        if (m_manager != nullptr)
            m_manager->release();
        PrimitiveShapesTest::TearDown();
    }
    // The draw commands one primitive draw records, from the start of the display list, so that
    // a long run of bold passes is read whole.
    size_t draws(AXPrimBase2D& prim, int32_t* result = nullptr) {
        device->resetDisplayList();
        const uint32_t* from = device->getCursor();
        const int32_t drawn = prim.draw(device.get());
        if (result != nullptr)
            *result = drawn;
        size_t count = 0;
        const std::vector<std::string> names =
            shadertest::commandNames(std::vector<uint32_t>(from, static_cast<const uint32_t*>(device->getCursor())));
        for (const std::string& name : names)
            count += name == "DRAW" ? 1 : 0;
        return count;
    }

    testsupport::TestTextureHeap m_heap;
    vxgl::CShaderStateManager* m_manager = nullptr;
    TranslationNotingShader m_shader;
};

TEST_F(PrimitiveDrawTest, ShadowBoldAndMainPassesEachRecordOneDraw) {
    AXPrimSprite2D sprite;
    sprite.setRect(Vector3(0, 0, 0), Vector2(10, 10));
    int32_t result = 0;
    EXPECT_EQ(draws(sprite, &result), 1u);
    EXPECT_EQ(result, 1);
    sprite.setDropShadow(true);
    EXPECT_EQ(draws(sprite), 2u);
    sprite.setBoldSize(0.4f);
    EXPECT_EQ(draws(sprite), 2u + 9u);
    sprite.setBoldColorRGBA8(0x00FFFFFFu);
    EXPECT_EQ(draws(sprite), 2u) << "a bold colour without alpha draws no bold passes";
    sprite.setShaderKind(2);
    EXPECT_EQ(draws(sprite, &result), 0u) << "no shader for kind 2";
    EXPECT_EQ(result, 0);
    sprite.setShaderKind(0);
    sprite.setVisible(false);
    EXPECT_EQ(draws(sprite), 0u);
}

TEST_F(PrimitiveDrawTest, BoldPassesFollowTheSizeUpToItsCap) {
    struct Case {
        float size;
        size_t passes;
    };
    AXPrimSprite2D sprite;
    sprite.setRect(Vector3(0, 0, 0), Vector2(10, 10));
    for (const Case& c : {Case{0.4f, 9}, Case{1.0f, 9}, Case{1.5f, 25}, Case{0.0f, 0}, Case{-1.0f, 0},
                          Case{4.0f, 81}, Case{100.0f, 81}}) {
        sprite.setBoldSize(c.size);
        EXPECT_EQ(draws(sprite), c.passes + 1) << c.size << ": the bold passes, then the shape";
    }
}

TEST_F(PrimitiveDrawTest, TheShadowDrawsFirstThreeUnitsAwayThenTheBoldCopiesThenTheShape) {
    AXPrimSprite2D sprite;
    sprite.setRect(Vector3(0, 0, 0), Vector2(10, 10));
    Matrix4 world = Matrix4::identity();
    world.setTranslation(Vector3(100.0f, 50.0f, 0.0f));
    sprite.setMatrix(world);
    sprite.setDropShadow(true);
    sprite.setBoldSize(1.0f);
    ASSERT_EQ(draws(sprite), 1u + 9u + 1u);
    const auto& noted = m_shader.translations;
    ASSERT_EQ(noted.size(), 11u);
    EXPECT_EQ(noted[0], (std::pair<float, float>{103.0f, 53.0f})) << "the shadow, moved in the primitive's space";
    EXPECT_EQ(noted[1], (std::pair<float, float>{99.0f, 49.0f})) << "bold copies from (-1, -1)";
    EXPECT_EQ(noted[2], (std::pair<float, float>{99.0f, 50.0f}));
    EXPECT_EQ(noted[9], (std::pair<float, float>{101.0f, 51.0f}));
    EXPECT_EQ(noted[10], (std::pair<float, float>{100.0f, 50.0f})) << "the shape last, where it stands";
    EXPECT_EQ(sprite.getMatrix().at(3, 0), 100.0f) << "the world matrix is restored";
    EXPECT_EQ(sprite.getMaterialColorRGBA8(), 0xFFFFFFFFu) << "and the material colour";
}

TEST_F(PrimitiveDrawTest, TheFrameworksStartUpHookGivesPrimitivesTheirBuffersAndItsShutDownTakesThemBack) {
    // The application starts 2D drawing through the framework's hooks, not directly.
    shutdown2DDrawing();
    AXSubsystems hooks;
    hooks.start2D();
    ASSERT_NE(getPrimBufferManager2D(), nullptr);
    EXPECT_NE(getPrimBufferManager2D()->getVertexDeclaration(), nullptr);
    {
        AXPrimSprite2D sprite;
        sprite.setRect(Vector3(0, 0, 0), Vector2(10, 10));
        EXPECT_NE(sprite.getVertex(3), nullptr);
        EXPECT_EQ(draws(sprite), 1u) << "a primitive made after start-up has vertices to draw";
    }
    hooks.end2D();
    EXPECT_EQ(getPrimBufferManager2D(), nullptr);
    AXPrimSprite2D late;
    EXPECT_EQ(late.getVertex(0), nullptr);
    EXPECT_EQ(draws(late), 0u) << "after shut-down a new primitive has no buffer";
}

TEST_F(PrimitiveDrawTest, AStreamThatNeverLocksSkipsTheDrawAndRetriesNextTime) {
    AXPrimSprite2D sprite;
    sprite.setRect(Vector3(0, 0, 0), Vector2(10, 10));
    platform::gpu::GpuTest gpu(device->getGpuDevice());
    gpu.failNext(platform::gpu::Call::Map, 1000);
    int32_t result = -1;
    EXPECT_EQ(draws(sprite, &result), 0u);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(sprite.areVerticesDirty()) << "the upload is tried again";
    gpu.failNext(platform::gpu::Call::Map, 0);
    EXPECT_EQ(draws(sprite), 1u);
    EXPECT_FALSE(sprite.areVerticesDirty());
}

} // namespace
