// The effect renderer: what drawing a display-list frame records (read back through the
// disassembler) and what it asks of the effect shader, with a shader that only records its calls.
#include "../dx11/RecorderTestSupport.h"
#include "../shader/ShaderTestSupport.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/effect/EffectRenderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A command as "NAME" or "NAME(high operand)".
Lines commands(const std::vector<uint32_t>& words) {
    std::istringstream text(vxgl::disassembleDisplayList(words.data(), words.data() + words.size()));
    Lines lines;
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.substr(0, line.find(' ')));
    return lines;
}

// Records every call; a wide program binds a mesh declaration, culls the other way and turns the
// alpha test on, as the indexed draws do.
class RecordingShader : public vxgl::IEffectShader {
public:
    RecordingShader() { m_draw = &RecordingShader::draw; }
    bool begin(vxgl::CEffectRenderer* renderer, const vxgl::S_CAMERA* camera, const vxgl::S_FOG_RECORD*,
               const vxgl::S_EFFECT_LIGHT_SET*, void*, uint32_t value) override {
        calls.push_back("begin " + std::to_string(value));
        lastCamera = camera;
        userDataAtBegin = renderer->getUserData();
        return beginResult;
    }
    void end(vxgl::CEffectRenderer*, void*, uint32_t) override { calls.push_back("end"); }
    bool beginProgram(vxgl::CEffectRenderer* renderer, uint32_t program, uint32_t stride) override {
        calls.push_back("program " + std::to_string(program) + "/" + std::to_string(stride));
        if (program >= vxgl::kFirstWideProgram) {
            renderer->getContext()->setVertexDeclaration(meshDeclaration);
            renderer->getContext()->setCullMode(2);
        }
        if (changeStates) {
            renderer->getContext()->setAlphaTestEnable(true);
            renderer->getContext()->setAlphaTestFunc(6, 0x40);
            renderer->getContext()->setBlendMode(0x114422);
        }
        return true;
    }
    void endProgram(vxgl::CEffectRenderer*) override { calls.push_back("end program"); }
    void flush() override { calls.push_back("flush"); }

    static void draw(vxgl::IEffectShader* self, vxgl::CEffectRenderer*, const vxgl::S_EFFECT_DRAW_RECORD& record) {
        static_cast<RecordingShader*>(self)->calls.push_back("draw " + std::to_string(record.start));
    }

    Lines calls;
    bool beginResult = true;
    bool changeStates = false;
    const void* meshDeclaration = nullptr;
    const vxgl::S_CAMERA* lastCamera = nullptr;
    void* userDataAtBegin = nullptr;
};

class EffectRendererTest : public dx11test::RecorderFixture {
protected:
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_graphics = std::make_unique<shadertest::ScopedGraphicsDevice>(&m_allocator);
        ASSERT_NE(m_graphics->get(), nullptr);
        m_renderer = std::make_unique<vxgl::CEffectRenderer>();
        ASSERT_TRUE(m_renderer->createResources(m_recorder));

        platform::gpu::BufferDesc desc;
        desc.ByteWidth = 32 * 64;
        desc.BindFlags = platform::gpu::kBindVertexBuffer;
        platform::gpu::Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
        m_stream = keep(new vxgl::CDX11VertexStream(buffer));
        m_stream->addRef();
        buffer->Release();
        auto* mesh = new vxgl::CDX11VertexDeclaration(nullptr, dx11test::kBasicElements, 2,
                                                       vxgl::hashVertexElements(dx11test::kBasicElements, 2));
        mesh->addRef();
        m_shader.meshDeclaration = keep(mesh);

        m_frame.vertexBuffer = m_stream;
        m_frame.records = m_records;
        m_frame.camera = &m_frameCamera;
    }
    void TearDown() override {
        m_renderer.reset();
        m_graphics.reset();
        RecorderFixture::TearDown();
    }
    // Back records at the end of the array, front records at its start.
    void setRecords(const std::vector<uint16_t>& front, const std::vector<uint16_t>& back) {
        const uint32_t capacity = sizeof m_records / sizeof m_records[0];
        for (size_t i = 0; i < front.size(); ++i)
            m_records[i] = record(front[i], uint32_t(i));
        m_frame.frontCount = uint32_t(front.size());
        m_frame.firstBack = capacity - uint32_t(back.size());
        m_frame.backCount = uint32_t(back.size());
        m_frame.backSeparateCount = 0;
        for (size_t i = 0; i < back.size(); ++i) {
            m_records[m_frame.firstBack + i] = record(back[i], uint32_t(100 + i));
            m_frame.backSeparateCount += vxgl::isSeparateBackProgram(back[i]) ? 1 : 0;
        }
    }
    static vxgl::S_EFFECT_DRAW_RECORD record(uint16_t program, uint32_t start) {
        vxgl::S_EFFECT_DRAW_RECORD r{};
        r.program = program;
        r.start = start;
        return r;
    }
    Lines draw(bool back, bool front, int32_t filter = vxgl::EFFECT_BACK_ALL) {
        const uint32_t* from = m_recorder->getCursor();
        EXPECT_TRUE(m_renderer->drawFrame(&m_frame, &m_shader, nullptr, nullptr, &m_userData, nullptr, back, front,
                                          filter));
        return commands(wordsSince(from));
    }

    std::unique_ptr<shadertest::ScopedGraphicsDevice> m_graphics;
    std::unique_ptr<vxgl::CEffectRenderer> m_renderer;
    vxgl::CDX11VertexStream* m_stream = nullptr;
    RecordingShader m_shader;
    vxgl::S_EFFECT_DRAW_RECORD m_records[16] = {};
    vxgl::S_EFFECT_DISPLAY_FRAME m_frame;
    vxgl::S_CAMERA m_frameCamera{};
    int m_userData = 0;
};

TEST_F(EffectRendererTest, AFrameWithNothingToDrawStillBeginsAndEndsTheShader) {
    setRecords({}, {});
    m_frame.hasValue = true;
    m_frame.value = 7;
    const Lines recorded = draw(true, false);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 7", "end"}));
    EXPECT_EQ(m_shader.lastCamera, &m_frameCamera) << "no camera given: the frame's";
    EXPECT_EQ(m_shader.userDataAtBegin, &m_userData);
    EXPECT_EQ(m_renderer->getUserData(), nullptr);
    // The buffer is bound and unbound again; no render state changes.
    EXPECT_EQ(recorded, (Lines{"VERTEX_DECLARATION", "VERTEX_STREAM(0x2000)", "VERTEX_STREAM"}));
}

TEST_F(EffectRendererTest, TheSeparateFilterWithoutSuchRecordsLeavesTheStatesAlone) {
    setRecords({}, {3, 4, 58});
    const Lines recorded = draw(true, false, vxgl::EFFECT_BACK_SEPARATE);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 0", "end"}));
    for (const std::string& line : recorded)
        EXPECT_EQ(line.rfind("VERTEX_", 0), 0u) << line;

    m_shader.calls.clear();
    setRecords({}, {3, 53, 58, 55});
    draw(true, false, vxgl::EFFECT_BACK_SEPARATE);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 0", "program 53/32", "draw 101", "end program", "program 55/32",
                                     "draw 103", "end program", "end"}));
    m_shader.calls.clear();
    draw(true, false, vxgl::EFFECT_BACK_OTHERS);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 0", "program 3/32", "draw 100", "end program", "program 58/64",
                                     "draw 102", "end program", "end"}));
}

TEST_F(EffectRendererTest, EqualProgramsShareOneBeginUnlessARecordAsksForAFlush) {
    setRecords({}, {3, 3, 5, 5});
    m_records[15].flags = vxgl::kDrawRecordFlush;
    const Lines recorded = draw(true, false);
    EXPECT_EQ(m_shader.calls,
              (Lines{"begin 0", "program 3/32", "draw 100", "draw 101", "end program", "program 5/32", "draw 102",
                     "flush", "end program", "program 5/32", "draw 103", "end program", "end"}));
    // Back records: culling 1, no blending, depth writes on (already so), then all restored.
    EXPECT_EQ(recorded, (Lines{"VERTEX_DECLARATION", "VERTEX_STREAM(0x2000)", "CULL_MODE(0x1)", "VERTEX_STREAM",
                               "CULL_MODE(0x2)"}));
}

TEST_F(EffectRendererTest, AWideProgramThenANarrowOneRebindsTheNarrowDeclarationAndCulling) {
    setRecords({}, {58, 3});
    const Lines recorded = draw(true, false);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 0", "program 58/64", "draw 100", "end program", "program 3/32",
                                     "draw 101", "end program", "end"}));
    EXPECT_EQ(recorded, (Lines{"VERTEX_DECLARATION", "VERTEX_STREAM(0x2000)", "CULL_MODE(0x1)",
                               "VERTEX_STREAM(0x4001)", "VERTEX_DECLARATION", "CULL_MODE(0x2)",
                               "VERTEX_DECLARATION", "CULL_MODE(0x1)", "VERTEX_STREAM(0x1)", "VERTEX_STREAM",
                               "CULL_MODE(0x2)"}));
    EXPECT_EQ(m_frame.wideBinding, 0);
}

TEST_F(EffectRendererTest, FrontRecordsBlendWithoutDepthWritesAndTheStatesComeBackInOrder) {
    setRecords({7}, {});
    m_shader.changeStates = true;
    const uint32_t blendWord = m_recorder->getRecordCache().blendWords[0];
    ASSERT_NE(blendWord, 0x114422u);
    const Lines recorded = draw(false, true);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 0", "program 7/32", "draw 0", "end program", "end"}));
    EXPECT_EQ(recorded, (Lines{"VERTEX_DECLARATION", "VERTEX_STREAM(0x2000)", "CULL_MODE(0x1)",
                               "BLEND_ENABLE(0x100)", "DEPTH_WRITE_ENABLE", "ALPHA_TEST_ENABLE(0x1)",
                               "ALPHA_TEST_FUNC(0x4006)", "BLEND_MODE(0xFF)", "VERTEX_STREAM",
                               "DEPTH_WRITE_ENABLE(0x1)", "BLEND_ENABLE", "ALPHA_TEST_ENABLE", "ALPHA_TEST_FUNC(0x7)",
                               "BLEND_MODE(0xFF)", "CULL_MODE(0x2)"}));
    const vxgl::CDX11SynergisticGraphicsContext::S_RECORD_CACHE& cache = m_recorder->getRecordCache();
    EXPECT_TRUE(cache.depthWrite);
    EXPECT_FALSE(cache.blendEnable[0]);
    EXPECT_FALSE(cache.alphaTest);
    EXPECT_EQ(cache.cullMode, 2u);
    EXPECT_EQ(cache.blendWords[0], blendWord);
}

TEST_F(EffectRendererTest, NothingIsDrawnWithoutABufferOrAShaderAndAFailedBeginDrawsNoRecords) {
    setRecords({1}, {2});
    m_frame.vertexBuffer = nullptr;
    EXPECT_FALSE(m_renderer->drawFrame(&m_frame, &m_shader, nullptr, nullptr, nullptr, nullptr, true, true, 0));
    m_frame.vertexBuffer = m_stream;
    EXPECT_FALSE(m_renderer->drawFrame(&m_frame, nullptr, nullptr, nullptr, nullptr, nullptr, true, true, 0))
        << "no default shader";
    EXPECT_FALSE(m_renderer->drawFrame(nullptr, &m_shader, nullptr, nullptr, nullptr, nullptr, true, true, 0));
    EXPECT_TRUE(m_shader.calls.empty());

    m_shader.beginResult = false;
    const Lines recorded = draw(true, true);
    EXPECT_EQ(m_shader.calls, Lines{"begin 0"});
    EXPECT_TRUE(recorded.empty());

    // The default shader takes a reference and draws when the caller gives none.
    m_shader.beginResult = true;
    m_shader.calls.clear();
    m_renderer->setDefaultShader(&m_shader);
    EXPECT_TRUE(m_renderer->drawFrame(&m_frame, nullptr, nullptr, nullptr, nullptr, nullptr, false, true, 0));
    EXPECT_EQ(m_shader.calls.front(), "begin 0");
    m_renderer->setDefaultShader(nullptr);
}

} // namespace
