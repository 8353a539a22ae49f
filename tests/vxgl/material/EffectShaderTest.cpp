// The effect shader: depth decoding, the texture viewports, the program sets and draw routines,
// scene copies per mode, the white texture for missing packet textures, the stencil forms (read
// back through the disassembler) and the packing of lights into the light arrays.
#include "DisplayListText.h"
#include "../dx11/Dx11TestSupport.h"
#include "../dx11/RecorderTestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/GraphicsDevice.h"
#include "vxgl/dx11/Texture.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/effect/EffectMesh.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/material/EffectShader.h"
#include "vxgl/shader/ShaderParamBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

Lines commands(const uint32_t* from, const uint32_t* to) {
    std::istringstream text(testsupport::disassembleDisplayList(from, to));
    Lines lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.substr(0, line.find(' ')));
    return lines;
}

void expectVector(const Vector4& v, float x, float y, float z, float w) {
    EXPECT_FLOAT_EQ(v[0], x);
    EXPECT_FLOAT_EQ(v[1], y);
    EXPECT_FLOAT_EQ(v[2], z);
    EXPECT_FLOAT_EQ(v[3], w);
}

TEST(EffectShaderTerms, DepthDecodingByFormat) {
    // n = 1, f = 100: F = 0.01, G = 1, H = -0.99, D = 99.
    for (int32_t format : {0, 9, -1, 12})
        expectVector(vxgl::effectDepthDecoding(format, 1.0f, 100.0f, false), 0, 0, 0, 0);
    expectVector(vxgl::effectDepthDecoding(3, 1.0f, 100.0f, false), -0.99f, 0, 0, 1.0f);
    expectVector(vxgl::effectDepthDecoding(4, 1.0f, 100.0f, false), -0.99f, 0, 0, 1.0f);
    expectVector(vxgl::effectDepthDecoding(7, 1.0f, 100.0f, false), 99.0f, 0, 0, 0.01f);
    expectVector(vxgl::effectDepthDecoding(5, 1.0f, 100.0f, false), 99.0f * 255 / 256, 99.0f * 255 / 65536,
                 99.0f * 256 / 16777216, 0.01f);
    expectVector(vxgl::effectDepthDecoding(1, 1.0f, 100.0f, false), -0.99f * 255 / 256, -0.99f * 255 / 65536,
                 -0.99f * 256 / 16777216, 1.0f);
    // Reversed depth exchanges near and far.
    expectVector(vxgl::effectDepthDecoding(7, 1.0f, 100.0f, true), -99.0f, 0, 0, 1.0f);
    // A depth range [0.25, 0.75] doubles D and H and moves G by z0 x D x F.
    const float range[2] = {0.25f, 0.75f};
    expectVector(vxgl::effectDepthDecoding(3, 1.0f, 100.0f, false, range), -1.98f, 0, 0, 1.0f + 0.25f * 198.0f * 0.01f);
    EXPECT_FLOAT_EQ(vxgl::effectZBias(2, 1.0f, 101.0f), 1.01f);
    EXPECT_FLOAT_EQ(vxgl::effectZBias(0, 1.0f, 101.0f), 1.02f);
}

TEST(EffectShaderTerms, TexturePortMapsTheViewportOntoTheTexture) {
    vxgl::S_EFFECT_PORT port;
    port.targetWidth = 200;
    port.targetHeight = 100;
    const float viewport[4] = {100, 50, 100, 0};
    std::memcpy(port.viewport, viewport, sizeof(viewport));
    port.textureWidth = 400;
    port.textureHeight = 200;
    port.offset[0] = 40;
    port.offset[1] = 20;
    port.size[0] = 200;
    port.size[1] = 100;
    // m = 0.25, o = -0.25, t = 50, v = 0.75.
    expectVector(vxgl::effectTexturePort(port), 0.5f * 0.25f, (40 + 200 * 0.75f) / 400, 0.5f * -0.25f,
                 (20 + 100 * 0.25f) / 200);
    port.whole = true;
    expectVector(vxgl::effectTexturePort(port), 0.5f * 0.5f, (40 + 100.0f) / 400, 0.5f * -0.5f, (20 + 50.0f) / 200);
}

TEST(EffectShaderTerms, ProgramSetsAndRoutines) {
    struct Case {
        uint32_t program;
        vxgl::EffectDrawWord word;
        uint8_t textures;
        bool depth;
        bool scene;
        bool copies;
    };
    const Case cases[] = {
        {0, vxgl::EFFECT_DRAW_PLAIN, 0, false, false, false},
        {17, vxgl::EFFECT_DRAW_PLAIN, 0, true, false, false},
        {32, vxgl::EFFECT_DRAW_PLAIN, 0, false, true, false},
        {33, vxgl::EFFECT_DRAW_PLAIN, 0, false, false, true},
        {44, vxgl::EFFECT_DRAW_PLAIN, vxgl::EFFECT_TEXTURE_EXTRA, true, true, true},
        {53, vxgl::EFFECT_DRAW_PLAIN, vxgl::EFFECT_TEXTURE_SECOND | vxgl::EFFECT_TEXTURE_THIRD, false, false, false},
        {62, vxgl::EFFECT_DRAW_NONE, 0, false, false, false},
        {72, vxgl::EFFECT_DRAW_INDEXED, vxgl::EFFECT_TEXTURE_SECOND, false, false, false},
        {88, vxgl::EFFECT_DRAW_INDEXED, vxgl::EFFECT_TEXTURE_SECOND, false, true, true},
        {97, vxgl::EFFECT_DRAW_INDEXED, vxgl::EFFECT_TEXTURE_EXTRA, true, true, true},
        {98, vxgl::EFFECT_DRAW_NONE, 0, false, false, false},
        {200, vxgl::EFFECT_DRAW_NONE, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const vxgl::S_EFFECT_DRAW_ROUTINE routine = vxgl::effectDrawRoutine(c.program);
        EXPECT_EQ(routine.word, c.word);
        EXPECT_EQ(routine.textures, c.textures);
        EXPECT_EQ(vxgl::isEffectDepthProgram(c.program), c.depth);
        EXPECT_EQ(vxgl::isEffectSceneProgram(c.program), c.scene);
        EXPECT_EQ(vxgl::effectProgramCopiesScene(c.program), c.copies);
    }
    EXPECT_TRUE(vxgl::effectDrawRoutine(33).twoPasses);
    EXPECT_TRUE(vxgl::effectDrawRoutine(5).stencilForm);
    EXPECT_FALSE(vxgl::effectDrawRoutine(9).stencilForm);
}

TEST(EffectShaderTerms, LightsPackIntoTheArraysWithDefaults) {
    // One directional light (words 0-7 = 1..8), one point light (words 0-15 = 11..26) and the
    // ambient record; capacity two of each kind.
    std::vector<float> records;
    for (int i = 0; i < 8; ++i)
        records.push_back(float(1 + i));
    for (int i = 0; i < 16; ++i)
        records.push_back(float(11 + i));
    for (float a : {0.1f, 0.2f, 0.3f, 0.4f})
        records.push_back(a);
    vxgl::S_EFFECT_LIGHT_SET set;
    set.records = reinterpret_cast<const uint8_t*>(records.data());
    set.content = 1u | (1u << 4) | vxgl::kLightSetAmbient;
    set.counts = set.content;
    const vxgl::S_EFFECT_LIGHT_CAPACITY capacity{2, 2, 2, 2};
    vxgl::S_EFFECT_LIGHT_ARRAYS arrays;
    vxgl::packEffectLights(&set, capacity, Vector4(0.5f, 0.5f, 0.5f, 1.0f), &arrays);
    expectVector(arrays.arrays[0][0], 0.1f, 0.2f, 0.3f, 0.4f);
    // Array 3: directional words 0-3 then its default, spot and fourth-kind defaults.
    ASSERT_EQ(arrays.arrays[3].size(), 6u);
    expectVector(arrays.arrays[3][0], 1, 2, 3, 4);
    expectVector(arrays.arrays[3][1], 0, 1, 0, 0);
    expectVector(arrays.arrays[3][5], 0, 1, 0, 0);
    // Array 4: point colour words, then the default colour.
    ASSERT_EQ(arrays.arrays[4].size(), 4u);
    expectVector(arrays.arrays[4][0], 11, 12, 13, 14);
    expectVector(arrays.arrays[4][1], 0.5f, 0.5f, 0.5f, 1.0f);
    // Array 5: directional words 4-7, point words 4-7.
    ASSERT_EQ(arrays.arrays[5].size(), 8u);
    expectVector(arrays.arrays[5][0], 5, 6, 7, 8);
    expectVector(arrays.arrays[5][2], 15, 16, 17, 18);
    // Array 7: point words 12-15, then (1, 0, 0, 0).
    expectVector(arrays.arrays[7][0], 23, 24, 25, 26);
    expectVector(arrays.arrays[7][1], 1, 0, 0, 0);
    ASSERT_EQ(arrays.arrays[8].size(), 2u);
    // Six scalars (two per kind), all 1.0 without extension blocks: two vectors.
    ASSERT_EQ(arrays.arrays[9].size(), 2u);
    expectVector(arrays.arrays[9][1], 1, 1, 1, 1);
    EXPECT_EQ(arrays.dirty, 8u | 16u | 32u | 64u | 128u | 256u | 512u);

    // A count word asking for more lights than the set holds packs only those present.
    set.counts = 3u | (1u << 4) | vxgl::kLightSetAmbient;
    vxgl::packEffectLights(&set, capacity, Vector4(0.5f, 0.5f, 0.5f, 1.0f), &arrays);
    expectVector(arrays.arrays[3][1], 0, 1, 0, 0);
}

TEST(EffectShaderSlots, UnnamedSlotsAreMarkedUnused) {
    dx11test::CountingAllocator allocator;
    vxgl::CShaderParamBlock* table =
        vxgl::CShaderParamBlock::create(&allocator, vxgl::CVXGLEffectShader::getParameterDescription(), 0);
    ASSERT_NE(table, nullptr);
    {
        vxgl::CVXGLEffectShader shader;
        static const char* const kNames[] = {"vDDot", "missing", "zbias"};
        // Texture slots: a found name, no name, an unknown name, an index past the names.
        static const int32_t kTextures[] = {0, -1, 1, 7};
        static const int32_t kParameters[] = {2, 1};
        vxgl::CVXGLEffectShaderBase::S_SLOT_NAMES names;
        names.names = kNames;
        names.nameCount = 3;
        names.textures = kTextures;
        names.textureCount = 4;
        names.parameters = kParameters;
        names.parameterCount = 2;
        shader.setSlotNames(names);
        shader.setSlotLayoutEnabled(true);
        EXPECT_EQ(shader.unusedTextureMask()[0], 0u) << "no parameter tables: nothing computed";
        shader.setParameterTable(table);
        shader.setSlotNames(names);
        EXPECT_EQ(shader.unusedTextureMask()[0], 0b1110u);
        EXPECT_EQ(shader.unusedParameterMask()[0], 0b10u);
        shader.setSlotLayoutEnabled(false);
        EXPECT_EQ(shader.unusedTextureMask()[0], 0u) << "cleared with the layout";
        shader.setParameterTable(nullptr);
    }
    vxgl::CShaderParamBlock::destroy(table);
}

TEST(EffectShaderSlots, BeginTermsGoIntoTheRowsOfTheirNames) {
    dx11test::CountingAllocator allocator;
    vxgl::CShaderParamBlock* table =
        vxgl::CShaderParamBlock::create(&allocator, vxgl::CVXGLEffectShader::getParameterDescription(), 0);
    ASSERT_NE(table, nullptr);
    {
        vxgl::CVXGLEffectShader shader;
        shader.writeTermRows(); // no tables: nothing to write, nothing breaks
        shader.setParameterTable(table);
        shader.setColourScale(Vector4(0.5f, 0.25f, 2.0f, 1.0f));
        shader.setShadingCorrection(true);
        shader.writeTermRows();
        auto row = [&](const char* name) { return table->row(uint32_t(table->findRow(name))).elements(); };
        float scale[4];
        std::memcpy(scale, row("vColorScale"), sizeof scale);
        EXPECT_EQ(scale[0], 0.5f);
        EXPECT_EQ(scale[2], 2.0f);
        uint32_t correction = 0;
        std::memcpy(&correction, row("bShadingCorrection"), 4);
        EXPECT_NE(correction, 0u);
        float bias = -1.0f;
        std::memcpy(&bias, row("zbias"), 4);
        EXPECT_EQ(bias, shader.getZBias());
        float viewToWorld[16];
        std::memcpy(viewToWorld, row("mV2W"), sizeof viewToWorld);
        EXPECT_EQ(viewToWorld[0], 1.0f) << "the view-to-world matrix is written too";
        EXPECT_EQ(viewToWorld[15], 1.0f);

        // The environment texture's reflection scale (attribute 0: flag word, then the float).
        float envscale = 0.0f;
        uint8_t attributes[12] = {0, 0, 2, 1, 1, 0, 0, 0};
        const float reflection = 2.5f;
        std::memcpy(attributes + 8, &reflection, 4);
        vxgl::S_TEXTURE_DATA scaled{};
        scaled.attributes = attributes;
        shader.setTextureImpl(6, &scaled, nullptr);
        std::memcpy(&envscale, row("envscale"), 4);
        EXPECT_EQ(envscale, 2.5f);
        EXPECT_EQ(shader.getEnvironmentTexture(), &scaled);
        attributes[4] = 0; // flag clear: no scale carried
        shader.setTextureImpl(6, &scaled, nullptr);
        std::memcpy(&envscale, row("envscale"), 4);
        EXPECT_EQ(envscale, 1.0f);
        shader.setTextureImpl(7, nullptr, nullptr);
        EXPECT_EQ(shader.getEnvironmentTexture(), &scaled) << "another usage leaves the environment texture";
        shader.setTextureImpl(6, nullptr, nullptr);
        EXPECT_EQ(shader.getEnvironmentTexture(), nullptr);

        // Depth of field: h = 300 x 2 / (2 tan(45 deg)) = 300, at a distance of 10.
        vxgl::S_CAMERA camera{};
        camera.eye = Vector4(0.0f, 0.0f, 0.0f, 1.0f);
        camera.target = Vector4(0.0f, 6.0f, 8.0f, 1.0f);
        camera.fov = 1.5707964f;
        shader.setDepthOfFieldParameters(camera, 300.0f, 2.0f);
        float dof[2];
        std::memcpy(dof, row("fxdof"), sizeof dof);
        EXPECT_NEAR(dof[0], 30.0f, 1e-3f);
        EXPECT_NEAR(dof[1], 300.0f, 1e-2f);
        camera.target = camera.eye;
        EXPECT_EQ(vxgl::effectDepthOfField(camera, 300.0f, 1.0f)[0], 0.0f) << "no distance, no ratio";
        shader.setParameterTable(nullptr);
    }
    vxgl::CShaderParamBlock::destroy(table);
}

// An effect shader whose every program has a pass, counting its scene copies.
class TestEffectShader : public vxgl::CVXGLEffectShader {
public:
    uint32_t copies = 0;
    uint32_t passesEnded = 0;
    // A batch begins without a shader file behind it: the effect shader's own begin stops at the
    // base set-up; the stencil mode it takes from its value is all these tests read of it.
    bool begin(vxgl::CEffectRenderer* renderer, const vxgl::S_CAMERA* camera, const vxgl::S_FOG_RECORD* parameters,
               const vxgl::S_EFFECT_LIGHT_SET* lights, void* user, uint32_t value) override {
        EXPECT_FALSE(CVXGLEffectShader::begin(renderer, camera, parameters, lights, user, value)) << "no shader file";
        return true;
    }
    void clearPass() override {
        ++passesEnded;
        CVXGLEffectShader::clearPass();
    }
    // Register codes given pixel slots by the next mapSlots.
    std::vector<std::pair<uint32_t, int32_t>> slots;
    void mapSlots() { rebuildTextureRegisterMap(); }
    void registerTextureSlots(vxgl::S_TEXTURE_REGISTER_MAP& map) override {
        for (const auto& [code, slot] : slots)
            map.tables[0][vxgl::textureRegisterIndex(code)].slot = slot;
    }

protected:
    bool selectProgramPass(uint32_t program) override { return program != 70; }
    void copyScene(vxgl::CEffectRenderer* renderer) override {
        ++copies;
        CVXGLEffectShader::copyScene(renderer);
    }
};

class EffectShaderTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        // Draws are recorded only with programs and a stream bound.
        bindDrawables();
        m_graphics = std::make_unique<shadertest::ScopedGraphicsDevice>(&m_allocator);
        ASSERT_NE(m_graphics->get(), nullptr);
        m_renderer = std::make_unique<vxgl::CEffectRenderer>();
        ASSERT_TRUE(m_renderer->createResources(m_recorder));
    }
    void TearDown() override {
        m_shader.setSecondTexture(nullptr, 0, nullptr, true);
        m_renderer->releaseResources();
        m_renderer.reset();
        m_graphics.reset();
        RecorderFixture::TearDown();
    }
    Lines draw(uint32_t program, const vxgl::S_EFFECT_DRAW_RECORD& record) {
        const uint32_t* from = static_cast<const uint32_t*>(m_recorder->getCursor());
        m_shader.beginProgram(m_renderer.get(), program, 32);
        m_shader.drawRecord(m_renderer.get(), record);
        m_shader.endProgram(m_renderer.get());
        return commands(from, static_cast<const uint32_t*>(m_recorder->getCursor()));
    }
    static vxgl::S_EFFECT_DRAW_RECORD plainRecord(uint32_t texture, uint32_t count, uint32_t stencil = 0) {
        vxgl::S_EFFECT_DRAW_RECORD record{};
        record.packed = 4 | (stencil << 6) | (texture << 8) | (count << 20);
        return record;
    }
    // A command with or without its high operand ("DRAW" matches "DRAW(0x4)", not "DRAW_INDEXED").
    static bool named(const std::string& line, const std::string& name) {
        return line == name || line.rfind(name + "(", 0) == 0;
    }
    static bool contains(const Lines& lines, const std::string& name) { return countOf(lines, name) != 0; }
    static size_t countOf(const Lines& lines, const std::string& name) {
        return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return named(l, name); }));
    }

    std::unique_ptr<shadertest::ScopedGraphicsDevice> m_graphics;
    std::unique_ptr<vxgl::CEffectRenderer> m_renderer;
    TestEffectShader m_shader;
};

TEST_F(EffectShaderTest, TermsFollowTheViewAndTheViewportDepthRange) {
    vxgl::CDX11Texture* depth = m_graphics->get()->createRenderTarget(16, 8, 1, 1, 0, 0);
    ASSERT_NE(depth, nullptr);
    vxgl::S_VIEWPORT viewport{32, 16, 0, 0, 0.25f, 0.75f};
    m_recorder->setViewport(viewport);
    vxgl::S_CAMERA camera{};
    camera.nearPlane = 1.0f;
    camera.farPlane = 101.0f;
    camera.view = Matrix4::identity();
    camera.view.at(3, 0) = 5.0f;
    camera.view.at(3, 2) = -2.0f;
    const float range[2] = {0.25f, 0.75f};
    struct Case {
        bool depthRange;
        const float* expected;
    };
    for (const Case c : {Case{false, nullptr}, Case{true, range}}) {
        SCOPED_TRACE(c.depthRange);
        m_shader.setDepthTexture(depth, 3, nullptr, false, c.depthRange);
        m_shader.computeTerms(m_renderer.get(), &camera);
        const Vector4 want = vxgl::effectDepthDecoding(3, 1.0f, 101.0f, false, c.expected);
        expectVector(m_shader.getDepthDecoding(), want[0], want[1], want[2], want[3]);
    }
    EXPECT_NE(m_shader.getDepthDecoding()[0], vxgl::effectDepthDecoding(3, 1.0f, 101.0f, false)[0])
        << "the range changes the decoding";
    EXPECT_EQ(m_shader.getViewToWorld().at(3, 0), -5.0f);
    EXPECT_EQ(m_shader.getViewToWorld().at(3, 2), 2.0f);
    // Without the depth texture its port is zero again.
    m_shader.setDepthTexture(nullptr, 3, nullptr, false, true);
    m_shader.computeTerms(m_renderer.get(), &camera);
    expectVector(m_shader.getDepthPort(), 0.0f, 0.0f, 0.0f, 0.0f);
    expectVector(m_shader.getDepthDecoding(), 0.0f, 0.0f, 0.0f, 0.0f);
    depth->release();
}

TEST_F(EffectShaderTest, ProgramsWithoutARoutineDrawNothing) {
    for (uint32_t program : {62u, 98u, 70u}) {
        SCOPED_TRACE(program);
        const Lines lines = draw(program, plainRecord(0, 4));
        EXPECT_FALSE(contains(lines, "DRAW")) << "program 70 has no pass in this shader";
        EXPECT_FALSE(contains(lines, "DRAW_INDEXED"));
    }
    EXPECT_TRUE(contains(draw(0, plainRecord(0, 4)), "DRAW"));
}

TEST_F(EffectShaderTest, ScenesAreCopiedAsTheModeAllows) {
    vxgl::CDX11Texture* second = m_graphics->get()->createRenderTarget(16, 16, 1, 1, 0, 0);
    ASSERT_NE(second, nullptr);
    struct Case {
        int32_t mode;
        bool texture;
        uint32_t copies;
    };
    for (const Case& c : {Case{1, true, 1}, Case{3, true, 2}, Case{0, true, 0}, Case{2, true, 1}, Case{3, false, 0}}) {
        SCOPED_TRACE(c.mode);
        m_shader.setSecondTexture(c.texture ? second : nullptr, 0, nullptr, true);
        m_shader.setSceneCopyMode(c.mode);
        m_shader.allowSceneCopy();
        m_shader.copies = 0;
        // Two packets of program 88 in one batch.
        draw(88, vxgl::S_EFFECT_DRAW_RECORD{});
        draw(88, vxgl::S_EFFECT_DRAW_RECORD{});
        EXPECT_EQ(m_shader.copies, c.copies);
    }
    // Mode 2 copies again once allowed.
    m_shader.setSecondTexture(second, 0, nullptr, true);
    m_shader.copies = 0;
    m_shader.allowSceneCopy();
    draw(88, vxgl::S_EFFECT_DRAW_RECORD{});
    m_shader.allowSceneCopy();
    draw(88, vxgl::S_EFFECT_DRAW_RECORD{});
    EXPECT_EQ(m_shader.copies, 2u);
    second->release();
}

// The copy fills the whole second texture, or without the whole-texture flag the viewport's place
// scaled by the texture's size over the target's.
TEST_F(EffectShaderTest, TheSceneCopyLandsInTheWholeTextureOrTheScaledViewport) {
    vxgl::CDX11Texture* scene = m_graphics->get()->createRenderTarget(64, 32, 1, 1, 0, 0);
    vxgl::CDX11Texture* second = m_graphics->get()->createRenderTarget(16, 16, 1, 1, 0, 0);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(second, nullptr);
    vxgl::CDX11Surface* targets[1] = {scene->getSurface(0)};
    ASSERT_TRUE(m_recorder->pushColorTargets(targets, 1, true, 0, 0));
    m_recorder->setViewport(vxgl::S_VIEWPORT{32, 16, 8, 4, 0.0f, 1.0f});
    m_shader.setSceneCopyMode(3);
    const int32_t rect[4] = {1, 2, 3, 4};
    struct Case {
        bool whole;
        std::vector<uint32_t> to;
    };
    for (const Case& c : {Case{true, {0, 0, 16, 16}}, Case{false, {2, 2, 10, 10}}}) {
        SCOPED_TRACE(c.whole);
        m_shader.setSecondTexture(second, 0, rect, c.whole);
        const uint32_t* from = static_cast<const uint32_t*>(m_recorder->getCursor());
        draw(88, vxgl::S_EFFECT_DRAW_RECORD{});
        const uint32_t* end = static_cast<const uint32_t*>(m_recorder->getCursor());
        std::vector<std::vector<uint32_t>> copies;
        for (const uint32_t* at = from; at < end; at += vxgl::getDisplayListCommandSize(at, end))
            if ((at[0] & 0xFFFF) == vxgl::DLCMD_COPY_RENDER_TARGET)
                copies.push_back({at + 1, at + 9});
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(std::vector<uint32_t>(copies[0].begin(), copies[0].begin() + 4),
                  (std::vector<uint32_t>{8, 4, 40, 20}))
            << "the viewport of the target";
        EXPECT_EQ(std::vector<uint32_t>(copies[0].begin() + 4, copies[0].end()), c.to);
    }
    m_shader.setSecondTexture(nullptr, 0, nullptr, true);
    m_recorder->popRenderTargets(0);
    second->release();
    scene->release();
}

// Programs that read the scene bind the second texture and its second view at the scene slots
// (usages 34 and 35); other programs leave those slots alone, and a shader without the slots binds
// nothing. The second view's owner is held while it is set.
TEST_F(EffectShaderTest, SceneProgramsBindTheSecondTextureAndItsSecondView) {
    vxgl::CDX11Texture* second = m_graphics->get()->createRenderTarget(16, 16, 1, 1, 0, 0);
    vxgl::CDX11Texture* view = m_graphics->get()->createTexture(4, 4, 1, 1, 0);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(view, nullptr);
    m_shader.slots = {{34, 5}, {35, 6}};
    m_shader.mapSlots();
    m_shader.setSecondTexture(second, 0, nullptr, true);
    const int32_t held = view->getRefCount();
    m_shader.setSecondView(&view->getData(), view);
    EXPECT_EQ(view->getRefCount(), held + 1);
    struct Case {
        uint32_t program;
        bool scene;
    };
    for (const Case& c : {Case{0, false}, Case{88, true}, Case{29, true}, Case{33, false}, Case{97, true}}) {
        SCOPED_TRACE(c.program);
        m_shader.setPixelTextureEntry(5, nullptr);
        m_shader.setPixelTextureEntry(6, nullptr);
        draw(c.program, plainRecord(0, 4));
        EXPECT_EQ(m_shader.getPixelTexture(5), c.scene ? &second->getData() : nullptr);
        EXPECT_EQ(m_shader.getPixelTexture(6), c.scene ? &view->getData() : nullptr);
    }
    m_shader.setSecondView(nullptr, nullptr);
    EXPECT_EQ(view->getRefCount(), held);
    // Without the slots nothing is bound at them.
    m_shader.slots.clear();
    m_shader.mapSlots();
    m_shader.setPixelTextureEntry(5, nullptr);
    draw(88, plainRecord(0, 4));
    EXPECT_EQ(m_shader.getPixelTexture(5), nullptr);
    view->release();
    second->release();
}

TEST_F(EffectShaderTest, MissingPacketTexturesUseTheWhiteTexture) {
    vxgl::CDX11Texture* own = m_graphics->get()->createTexture(4, 4, 1, 1, 0);
    ASSERT_NE(own, nullptr);
    const vxgl::S_TEXTURE_DATA* const textures[1] = {&own->getData()};
    const vxgl::S_EFFECT_TEXTURE_LIST list{1, textures};
    const vxgl::S_TEXTURE_DATA* white = &m_renderer->getWhiteTexture()->getData();
    struct Case {
        bool withList;
        uint32_t index;
        bool white;
    };
    for (const Case& c : {Case{true, 0, false}, Case{true, 1, true}, Case{true, 4095, true}, Case{false, 0, true}}) {
        SCOPED_TRACE(c.index);
        vxgl::S_EFFECT_DRAW_RECORD record = plainRecord(c.index, 4);
        record.material = c.withList ? uint64_t(reinterpret_cast<uintptr_t>(&list)) : 0;
        draw(0, record);
        EXPECT_EQ(m_shader.getTexture(0), c.white ? white : textures[0]);
    }
    // The second texture of programs 9 and 10 is the next index: past the list, white.
    draw(9, [&] {
        vxgl::S_EFFECT_DRAW_RECORD record = plainRecord(0, 4);
        record.material = uint64_t(reinterpret_cast<uintptr_t>(&list));
        return record;
    }());
    EXPECT_EQ(m_shader.getTexture(0), textures[0]);
    EXPECT_EQ(m_shader.getTexture(1), white);
    own->release();
}

// A plain record without a vertex count draws from its arguments buffer: the indirect draw reads
// them at the record's start (where a graphics-processor element keeps them, behind its
// instances); a record without a buffer draws nothing.
TEST_F(EffectShaderTest, ARecordWithoutAVertexCountDrawsIndirectlyAtItsStart) {
    vxgl::CDX11Buffer* arguments = m_graphics->get()->createRawBuffer(
        nullptr, 1024 + 20, 0, platform::gpu::kBindShaderResource | platform::gpu::kBindUnorderedAccess, true);
    ASSERT_NE(arguments, nullptr);
    vxgl::S_EFFECT_DRAW_RECORD record = plainRecord(0, 0);
    record.packed = 3;
    record.start = 1024;
    record.extra = uint64_t(reinterpret_cast<uintptr_t>(arguments));
    const uint32_t* from = static_cast<const uint32_t*>(m_recorder->getCursor());
    const Lines lines = draw(0, record);
    const uint32_t* to = static_cast<const uint32_t*>(m_recorder->getCursor());
    EXPECT_EQ(countOf(lines, "DRAW_INSTANCED_INDIRECT"), 1u);
    EXPECT_FALSE(contains(lines, "DRAW"));
    for (const uint32_t* at = from; at < to; at += vxgl::getDisplayListCommandSize(at, to)) {
        if ((at[0] & 0xFFFF) != vxgl::DLCMD_DRAW_INSTANCED_INDIRECT)
            continue;
        EXPECT_EQ(at[0] >> 16, 3u) << "triangle list";
        EXPECT_EQ(at[1], 1024u) << "the arguments lie at the record's start";
        EXPECT_EQ(uint64_t(at[2]) | uint64_t(at[3]) << 32, record.extra);
    }
    record.extra = 0;
    EXPECT_FALSE(contains(draw(0, record), "DRAW_INSTANCED_INDIRECT"));
    arguments->release();
}

// One mesh of 4 vertices of 24 bytes and 12 indices, its buffers made by the device.
struct TestMesh {
    vxgl::S_EFFECT_MESH mesh;
    vxgl::S_EFFECT_MESH_ENTRY entry;
    explicit TestMesh(vxgl::CDX11GraphicsDevice* device, const vxgl::CDX11VertexDeclaration* declaration) {
        mesh.declaration = const_cast<vxgl::CDX11VertexDeclaration*>(declaration);
        mesh.vertexBuffer = device->createVertexStream(nullptr, 1024, 0);
        mesh.indexBuffer = device->createIndexStream(nullptr, 256, 1, 0);
        mesh.vertexStride = 24;
        mesh.vertexOffset = 48;
        mesh.indexOffset = 100;
        entry.mesh = &mesh;
        entry.indexCount = 6;
        entry.firstIndex = 12;
        entry.baseVertex = 2;
    }
    ~TestMesh() {
        if (mesh.vertexBuffer != nullptr)
            mesh.vertexBuffer->release();
        if (mesh.indexBuffer != nullptr)
            mesh.indexBuffer->release();
    }
    vxgl::S_EFFECT_DRAW_RECORD record(uint32_t mode) const {
        vxgl::S_EFFECT_DRAW_RECORD r{};
        r.packed = mode << 4;
        r.extra = uint64_t(reinterpret_cast<uintptr_t>(&entry));
        return r;
    }
};

TEST_F(EffectShaderTest, IndexedTopologyModesChooseTheCulledFaces) {
    TestMesh mesh(m_graphics->get(), m_renderer->getDeclaration(0));
    ASSERT_NE(mesh.mesh.vertexBuffer, nullptr);
    ASSERT_NE(mesh.mesh.indexBuffer, nullptr);
    struct Case {
        uint32_t mode;
        std::vector<uint32_t> culls;
    };
    // Mode 0 culls nothing, mode 1 one side, mode 2 draws twice: the far sides, then the near ones.
    for (const Case& c : {Case{0, {1}}, Case{1, {2}}, Case{2, {3, 2}}}) {
        SCOPED_TRACE(c.mode);
        m_recorder->setCullMode(1 + (c.mode + 2) % 3); // a different mode than the first one wanted
        const vxgl::S_EFFECT_DRAW_RECORD record = mesh.record(c.mode);
        const uint32_t* from = static_cast<const uint32_t*>(m_recorder->getCursor());
        m_shader.beginProgram(m_renderer.get(), 58, 64);
        m_shader.drawRecord(m_renderer.get(), record);
        m_shader.endProgram(m_renderer.get());
        const uint32_t* to = static_cast<const uint32_t*>(m_recorder->getCursor());
        std::vector<uint32_t> culls;
        size_t draws = 0;
        for (const uint32_t* at = from; at < to; at += vxgl::getDisplayListCommandSize(at, to)) {
            if ((at[0] & 0xFFFF) == vxgl::DLCMD_CULL_MODE) {
                culls.push_back(at[0] >> 16);
            } else if ((at[0] & 0xFFFF) == vxgl::DLCMD_DRAW_INDEXED) {
                ++draws;
                EXPECT_EQ(at[0] >> 16, 3u) << "triangle list";
                EXPECT_EQ(at[1], 112u) << "the entry's first index past the mesh's index offset";
                EXPECT_EQ(at[2], 6u);
            }
        }
        EXPECT_EQ(culls, c.culls);
        EXPECT_EQ(draws, c.culls.size());
    }
}

// An indexed record draws its mesh entry: the mesh's layout, indices and vertices (from the
// entry's base vertex) are bound once for a run of records of that entry, and the instance record
// is the frame's buffer as 64-byte elements at the offset bits 18-39 of the record's first two
// words give in 32-byte units. A record without an entry draws nothing.
TEST_F(EffectShaderTest, IndexedRecordsDrawTheirMeshEntryWithItsInstanceRecord) {
    TestMesh mesh(m_graphics->get(), m_renderer->getDeclaration(0));
    vxgl::CDX11VertexStream* frameBuffer = m_graphics->get()->createVertexStream(nullptr, 1 << 16, 0);
    ASSERT_NE(frameBuffer, nullptr);
    vxgl::S_EFFECT_DRAW_RECORD records[3] = {mesh.record(0), mesh.record(0), mesh.record(0)};
    // Instance units 5 (bits 18-31 of the word), 1 << 14 + 3 (bit 32 is bit 0 of the start).
    records[0].packed |= 5u << 18;
    records[1].packed |= 3u << 18;
    records[1].start = 1;
    records[2].extra = 0;
    for (vxgl::S_EFFECT_DRAW_RECORD& r : records)
        r.program = 58;
    vxgl::S_EFFECT_DISPLAY_FRAME frame{};
    frame.vertexBuffer = frameBuffer;
    frame.records = records;
    frame.frontCount = 3;
    const uint32_t* from = static_cast<const uint32_t*>(m_recorder->getCursor());
    ASSERT_TRUE(m_renderer->drawFrame(&frame, &m_shader, nullptr, nullptr, nullptr, nullptr, false, true, 0));
    const uint32_t* to = static_cast<const uint32_t*>(m_recorder->getCursor());

    const uint64_t frameHandle = uint64_t(reinterpret_cast<uintptr_t>(frameBuffer));
    const uint64_t meshHandle = uint64_t(reinterpret_cast<uintptr_t>(mesh.mesh.vertexBuffer));
    std::vector<uint32_t> instanceOffsets;
    size_t meshBinds = 0, indexBinds = 0, draws = 0;
    bool layoutBound = false;
    for (const uint32_t* at = from; at < to; at += vxgl::getDisplayListCommandSize(at, to)) {
        const uint32_t command = at[0] & 0xFFFF;
        const uint64_t handle = uint64_t(at[2]) | uint64_t(at[3]) << 32;
        if (command == vxgl::DLCMD_VERTEX_STREAM && handle == meshHandle) {
            ++meshBinds;
            EXPECT_EQ((at[0] >> 16) & 31, 0u);
            EXPECT_EQ(at[0] >> 24, 24u) << "the mesh's stride";
            EXPECT_EQ(at[1], 48u + 2u * 24u) << "the mesh's offset and the entry's base vertex";
        } else if (command == vxgl::DLCMD_VERTEX_STREAM && handle == frameHandle && ((at[0] >> 16) & 31) == 1 &&
                   at[1] != 0) {
            EXPECT_EQ(at[0] >> 24, 64u);
            instanceOffsets.push_back(at[1]);
        } else if (command == vxgl::DLCMD_INDEX_STREAM) {
            const uint64_t index = uint64_t(at[1]) | uint64_t(at[2]) << 32;
            if (index == uint64_t(reinterpret_cast<uintptr_t>(mesh.mesh.indexBuffer)))
                ++indexBinds;
        } else if (command == vxgl::DLCMD_VERTEX_DECLARATION) {
            layoutBound = true;
        } else if (command == vxgl::DLCMD_DRAW_INDEXED) {
            ++draws;
        }
    }
    EXPECT_EQ(meshBinds, 1u);
    EXPECT_EQ(indexBinds, 1u);
    EXPECT_TRUE(layoutBound);
    EXPECT_EQ(instanceOffsets, (std::vector<uint32_t>{5u * 32u, ((1u << 14) + 3u) * 32u}));
    EXPECT_EQ(draws, 2u) << "the record without an entry draws nothing";
    frameBuffer->release();
}

// Bit 3 of an indexed record turns the mesh's depth writes on or off; the command is recorded
// only when the value changes.
TEST_F(EffectShaderTest, BitThreeOfAnIndexedRecordSetsItsDepthWrites) {
    TestMesh mesh(m_graphics->get(), m_renderer->getDeclaration(0));
    ASSERT_NE(mesh.mesh.vertexBuffer, nullptr);
    vxgl::S_EFFECT_DRAW_RECORD records[4] = {mesh.record(0), mesh.record(0), mesh.record(0), mesh.record(0)};
    records[0].packed |= 8;
    records[1].packed |= 8;
    for (vxgl::S_EFFECT_DRAW_RECORD& r : records)
        r.program = 58;
    m_recorder->setDepthWriteEnable(false);
    std::vector<uint32_t> written;
    bool afterEach[4] = {};
    m_shader.beginProgram(m_renderer.get(), 58, 32);
    for (int i = 0; i < 4; ++i) {
        const uint32_t* from = static_cast<const uint32_t*>(m_recorder->getCursor());
        m_shader.drawRecord(m_renderer.get(), records[i]);
        const uint32_t* to = static_cast<const uint32_t*>(m_recorder->getCursor());
        for (const uint32_t* at = from; at < to; at += vxgl::getDisplayListCommandSize(at, to))
            if ((at[0] & 0xFFFF) == vxgl::DLCMD_DEPTH_WRITE_ENABLE)
                written.push_back(at[0] >> 16);
        afterEach[i] = m_recorder->getRecordCache().depthWrite;
    }
    m_shader.endProgram(m_renderer.get());
    EXPECT_EQ(written, (std::vector<uint32_t>{1, 0}));
    EXPECT_TRUE(afterEach[0]);
    EXPECT_TRUE(afterEach[1]);
    EXPECT_FALSE(afterEach[2]);
    EXPECT_FALSE(afterEach[3]);
}

// Programs 29-31 and 33-45 draw over the scene copy they read: depth writes go off (the fill mode
// stays), as does the alpha test; the later scene programs keep the depth writes.
TEST_F(EffectShaderTest, ProgramsOverTheSceneCopyStopDepthWrites) {
    struct Case {
        uint32_t program;
        bool depthWrite;
    };
    for (const Case& c : {Case{29, false}, Case{33, false}, Case{45, false}, Case{88, true}, Case{0, true}}) {
        SCOPED_TRACE(c.program);
        m_recorder->setDepthWriteEnable(true);
        m_recorder->setRenderState12(3);
        m_shader.beginProgram(m_renderer.get(), c.program, 32);
        EXPECT_EQ(m_recorder->getRecordCache().depthWrite, c.depthWrite);
        EXPECT_EQ(m_recorder->getRecordCache().fillMode, 3u);
        m_shader.endProgram(m_renderer.get());
    }
}

// The end of a program's batch ends its pass, and only then.
TEST_F(EffectShaderTest, EndingABatchEndsItsPass) {
    m_shader.passesEnded = 0;
    m_shader.beginProgram(m_renderer.get(), 0, 32);
    m_shader.drawRecord(m_renderer.get(), plainRecord(0, 4));
    EXPECT_EQ(m_shader.passesEnded, 0u);
    m_shader.endProgram(m_renderer.get());
    EXPECT_EQ(m_shader.passesEnded, 1u);
}

// The batch's stencil mode is begin's value; a batch without one leaves the stencil alone at its end.
TEST_F(EffectShaderTest, StencilFormsOfTheFirstRoutine) {
    m_shader.setStencilReference(0x10, 0xF0);
    m_shader.begin(m_renderer.get(), nullptr, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(m_shader.getStencilMode(), 1u);
    // Record stencil mode 0: stencil off and one draw; 1: stencil on, one draw; 2: two draws per
    // pair of vertices.
    const Lines off = draw(0, plainRecord(0, 4, 0));
    EXPECT_EQ(countOf(off, "DRAW"), 1u);
    const Lines one = draw(0, plainRecord(0, 4, 1));
    EXPECT_EQ(countOf(one, "DRAW"), 1u);
    const Lines two = draw(0, plainRecord(0, 4, 2));
    EXPECT_EQ(countOf(two, "DRAW"), 4u);
    EXPECT_EQ(countOf(one, "STENCIL_ENABLE"), 2u) << "on for the draw, off at the batch's end";
    // Without a batch stencil mode, the record's stencil bits are ignored and the end leaves the
    // stencil alone.
    m_shader.begin(m_renderer.get(), nullptr, nullptr, nullptr, nullptr, 0);
    const Lines none = draw(0, plainRecord(0, 4, 2));
    EXPECT_EQ(countOf(none, "DRAW"), 1u);
    EXPECT_EQ(countOf(none, "STENCIL_ENABLE"), 0u);
    // Routines without a stencil form draw once.
    m_shader.begin(m_renderer.get(), nullptr, nullptr, nullptr, nullptr, 1);
    EXPECT_EQ(countOf(draw(9, plainRecord(0, 4, 2)), "DRAW"), 1u);
}

} // namespace
