// The effect renderer: what drawing a display-list frame records (read back through the
// disassembler) and what it asks of the effect shader, with a shader that only records its calls.
#include "DisplayListText.h"
#include "../dx11/RecorderTestSupport.h"
#include "../shader/ShaderTestSupport.h"
#include "EffectTestBody.h"

#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/effect/EffectDisplayList.h"
#include "vxgl/effect/TrailGeometry.h"
#include "vxgl/effect/EffectCamera.h"
#include "vxgl/effect/CubicSpline.h"
#include "vxgl/effect/EffectRenderer.h"
#include "vxgl/effect/EffectWords.h"
#include "vxgl/effect/ElementKinds.h"
#include "vxgl/effect/TrailDraw.h"
#include "vxgl/effect/TrailHistory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// A command as "NAME" or "NAME(high operand)".
Lines commands(const std::vector<uint32_t>& words) {
    // The words are passed as a begin and end pointer, so an empty vector gives empty text and an
    // empty list of lines.
    std::istringstream text(testsupport::disassembleDisplayList(words.data(), words.data() + words.size()));
    Lines lines;
    // The line is cut at its first blank, so any later operand is dropped. Where there is no
    // blank, find gives npos and substr keeps the whole line. A test that cares about a dropped
    // operand has to look at the recorder's cache instead.
    for (std::string line; std::getline(text, line);)
        lines.push_back(line.substr(0, line.find(' ')));
    return lines;
}

// Records every call; a wide program binds a mesh declaration, culls the other way and turns the
// alpha test on, as the indexed draws do.
class RecordingShader : public vxgl::IEffectShader {
public:
    // draw is a static function reached through the base's m_draw pointer, not a virtual override,
    // so the constructor has to set the pointer before the shader is used.
    RecordingShader() { m_draw = &RecordingShader::draw; }
    bool begin(vxgl::CEffectRenderer* renderer, const vxgl::S_CAMERA* camera, const vxgl::S_FOG_RECORD*,
               const vxgl::S_EFFECT_LIGHT_SET*, void*, uint32_t value) override {
        // The frame's value ends up in the text: a frame with hasValue set and value 7 gives
        // "begin 7", while the tests that leave both alone expect "begin 0".
        calls.push_back("begin " + std::to_string(value));
        lastCamera = camera;
        // The user data has to be sampled during the call, because the renderer gives null again
        // once drawFrame has returned.
        userDataAtBegin = renderer->getUserData();
        return beginResult;
    }
    void end(vxgl::CEffectRenderer*, void*, uint32_t) override { calls.push_back("end"); }
    bool beginProgram(vxgl::CEffectRenderer* renderer, uint32_t program, uint32_t stride) override {
        // The text is program number, slash, vertex stride: a narrow program reads "program 3/32"
        // and a wide one "program 58/64".
        calls.push_back("program " + std::to_string(program) + "/" + std::to_string(stride));
        // These calls go straight to the context, behind the renderer's back. A narrow program
        // that follows must therefore get its own declaration and culling again, which the test
        // with programs 58 and 3 checks.
        if (program >= vxgl::kFirstWideProgram) {
            renderer->getContext()->setVertexDeclaration(meshDeclaration);
            renderer->getContext()->setCullMode(2);
        }
        // Off by default, so that the other tests see only the renderer's own state commands. When
        // on, it leaves alpha test and blend mode changed, and the renderer has to put them back
        // at the end of the frame.
        if (changeStates) {
            renderer->getContext()->setAlphaTestEnable(true);
            renderer->getContext()->setAlphaTestFunc(6, 0x40);
            renderer->getContext()->setBlendMode(0x114422);
        }
        return true;
    }
    void endProgram(vxgl::CEffectRenderer*) override { calls.push_back("end program"); }
    void flush() override { calls.push_back("flush"); }

    // There is no this pointer here, so self is cast back to the recording class. That holds
    // because only this class's constructor installs the function.
    static void draw(vxgl::IEffectShader* self, vxgl::CEffectRenderer*, const vxgl::S_EFFECT_DRAW_RECORD& record) {
        static_cast<RecordingShader*>(self)->calls.push_back("draw " + std::to_string(record.start));
        // The record is stored by value, so a test can still read it after the frame's record
        // array is refilled.
        static_cast<RecordingShader*>(self)->drawn.push_back(record);
    }

    Lines calls;
    std::vector<vxgl::S_EFFECT_DRAW_RECORD> drawn;
    // Set to false to play a shader that refuses the frame.
    bool beginResult = true;
    bool changeStates = false;
    const void* meshDeclaration = nullptr;
    const vxgl::S_CAMERA* lastCamera = nullptr;
    void* userDataAtBegin = nullptr;
};

class EffectRendererTest : public dx11test::RecorderFixture {
protected:
    // A failed ASSERT leaves SetUp at once. The test body is then skipped but TearDown still runs,
    // so members that were not reached have to be harmless when null, as the unique_ptrs are.
    void SetUp() override {
        RecorderFixture::SetUp();
        ASSERT_TRUE(startRecorder());
        m_graphics = std::make_unique<shadertest::ScopedGraphicsDevice>(&m_allocator);
        ASSERT_NE(m_graphics->get(), nullptr);
        m_renderer = std::make_unique<vxgl::CEffectRenderer>();
        ASSERT_TRUE(m_renderer->createResources(m_recorder));

        platform::gpu::BufferDesc desc;
        // Room for 64 vertices of the narrow stride, 32 bytes. The tests record draws but never
        // read vertices, so the buffer is created without initial data.
        desc.ByteWidth = 32 * 64;
        desc.BindFlags = platform::gpu::kBindVertexBuffer;
        platform::gpu::Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
        m_stream = keep(new vxgl::CDX11VertexStream(buffer));
        m_stream->addRef();
        // Gives up the reference that CreateBuffer returned, now that the stream is built around
        // the buffer. The local pointer must not be used after this.
        buffer->Release();
        auto* mesh = new vxgl::CDX11VertexDeclaration(nullptr, dx11test::kBasicElements, 2,
                                                       vxgl::hashVertexElements(dx11test::kBasicElements, 2));
        mesh->addRef();
        // Only wide programs bind this declaration, so it must be set before a test draws a record
        // with such a program.
        m_shader.meshDeclaration = keep(mesh);

        // The frame holds plain pointers to the fixture's stream, record array and camera.
        // Changing m_records after setRecords therefore changes what the next draw sees.
        m_frame.vertexBuffer = m_stream;
        m_frame.records = m_records;
        m_frame.camera = &m_frameCamera;
    }
    // Takes things down in the reverse of SetUp: the renderer first, then the graphics device,
    // then the base fixture's recorder and device.
    void TearDown() override {
        m_renderer.reset();
        m_graphics.reset();
        RecorderFixture::TearDown();
    }
    // Back records at the end of the array, front records at its start.
    void setRecords(const std::vector<uint16_t>& front, const std::vector<uint16_t>& back) {
        // Both groups share the 16 slots, so front and back together must not exceed 16. Four back
        // records, for example, take slots 12 to 15 and firstBack is 12.
        const uint32_t capacity = sizeof m_records / sizeof m_records[0];
        for (size_t i = 0; i < front.size(); ++i)
            m_records[i] = record(front[i], uint32_t(i));
        m_frame.frontCount = uint32_t(front.size());
        m_frame.firstBack = capacity - uint32_t(back.size());
        m_frame.backCount = uint32_t(back.size());
        // Starts from zero, since a test may call setRecords more than once on the same frame.
        m_frame.backSeparateCount = 0;
        for (size_t i = 0; i < back.size(); ++i) {
            // Back records get start values from 100 and front records from 0, so a line such as
            // "draw 101" names the second back record without doubt.
            m_records[m_frame.firstBack + i] = record(back[i], uint32_t(100 + i));
            // The frame's count has to agree with the programs stored: {3, 53, 58, 55} gives 2,
            // for 53 and 55, and {3, 4, 58} gives 0.
            m_frame.backSeparateCount += vxgl::isSeparateBackProgram(back[i]) ? 1 : 0;
        }
    }
    // Fields other than program and start are zero, so no record asks for a flush unless a test
    // sets the flag afterwards.
    static vxgl::S_EFFECT_DRAW_RECORD record(uint16_t program, uint32_t start) {
        vxgl::S_EFFECT_DRAW_RECORD r{};
        r.program = program;
        r.start = start;
        return r;
    }
    Lines draw(bool back, bool front, int32_t filter = vxgl::EFFECT_BACK_ALL) {
        // The cursor is taken before drawing, so the result holds only the commands of this one
        // frame and not those of the set-up or an earlier draw.
        const uint32_t* from = m_recorder->getCursor();
        // The camera is passed as null, which makes the renderer fall back to the frame's own. The
        // helper also expects true, so cases in which drawFrame returns false have to call it
        // directly.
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
    // The user data belongs to one drawFrame call and is cleared when it ends.
    EXPECT_EQ(m_renderer->getUserData(), nullptr);
    // The buffer is bound and unbound again; no render state changes.
    EXPECT_EQ(recorded, (Lines{"VERTEX_DECLARATION", "VERTEX_STREAM(0x2000)", "VERTEX_STREAM"}));
}

TEST_F(EffectRendererTest, TheSeparateFilterWithoutSuchRecordsLeavesTheStatesAlone) {
    setRecords({}, {3, 4, 58});
    const Lines recorded = draw(true, false, vxgl::EFFECT_BACK_SEPARATE);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 0", "end"}));
    // rfind with position 0 can match only at the start of the line, so this is a prefix test:
    // nothing but vertex declaration and stream commands may be recorded.
    for (const std::string& line : recorded)
        EXPECT_EQ(line.rfind("VERTEX_", 0), 0u) << line;

    m_shader.calls.clear();
    // The separate programs are at indices 1 and 3, so this filter draws 101 and 103. The opposite
    // filter below draws 100 and 102, and together the two passes cover the four records once
    // each.
    setRecords({}, {3, 53, 58, 55});
    draw(true, false, vxgl::EFFECT_BACK_SEPARATE);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 0", "program 53/32", "draw 101", "end program", "program 55/32",
                                     "draw 103", "end program", "end"}));
    m_shader.calls.clear();
    // The records are not set again: the same frame is drawn a second time, which relies on the
    // first pass having left them and their counts unchanged.
    draw(true, false, vxgl::EFFECT_BACK_OTHERS);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 0", "program 3/32", "draw 100", "end program", "program 58/64",
                                     "draw 102", "end program", "end"}));
}

TEST_F(EffectRendererTest, EqualProgramsShareOneBeginUnlessARecordAsksForAFlush) {
    setRecords({}, {3, 3, 5, 5});
    // With four back records, slot 15 is the last one, start 103. The flag has to be set after
    // setRecords, which would zero it. The flush comes before the flagged record: 102 is drawn,
    // the program is flushed and ended, and program 5 begins again for 103.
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
    // After the wide stream command come the declaration and culling 2 that the shader itself
    // sets. The next declaration and culling 1 are the renderer restoring the narrow set-up before
    // program 3 draws.
    EXPECT_EQ(recorded, (Lines{"VERTEX_DECLARATION", "VERTEX_STREAM(0x2000)", "CULL_MODE(0x1)",
                               "VERTEX_STREAM(0x4001)", "VERTEX_DECLARATION", "CULL_MODE(0x2)",
                               "VERTEX_DECLARATION", "CULL_MODE(0x1)", "VERTEX_STREAM(0x1)", "VERTEX_STREAM",
                               "CULL_MODE(0x2)"}));
    // The wide binding lasts no longer than the frame.
    EXPECT_EQ(m_frame.wideBinding, 0);
}

TEST_F(EffectRendererTest, FrontRecordsBlendWithoutDepthWritesAndTheStatesComeBackInOrder) {
    setRecords({7}, {});
    m_shader.changeStates = true;
    // A copy of the word is kept, because the cache entry changes during the draw.
    const uint32_t blendWord = m_recorder->getRecordCache().blendWords[0];
    // If the old word equalled the one the shader sets, the final comparison would pass even with
    // nothing restored.
    ASSERT_NE(blendWord, 0x114422u);
    const Lines recorded = draw(false, true);
    EXPECT_EQ(m_shader.calls, (Lines{"begin 0", "program 7/32", "draw 0", "end program", "end"}));
    // The first eight commands set up and draw, and those after the bare VERTEX_STREAM restore. A
    // name without an operand has a zero there, so DEPTH_WRITE_ENABLE alone turns depth writes
    // off. BLEND_MODE(0xFF) reads the same both times because the blend word is not in the text.
    EXPECT_EQ(recorded, (Lines{"VERTEX_DECLARATION", "VERTEX_STREAM(0x2000)", "CULL_MODE(0x1)",
                               "BLEND_ENABLE(0x100)", "DEPTH_WRITE_ENABLE", "ALPHA_TEST_ENABLE(0x1)",
                               "ALPHA_TEST_FUNC(0x4006)", "BLEND_MODE(0xFF)", "VERTEX_STREAM",
                               "DEPTH_WRITE_ENABLE(0x1)", "BLEND_ENABLE", "ALPHA_TEST_ENABLE", "ALPHA_TEST_FUNC(0x7)",
                               "BLEND_MODE(0xFF)", "CULL_MODE(0x2)"}));
    // The cache shows what the text cannot: that the blend word itself, and not just some blend
    // mode, is back.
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
    // Each refused call lacks exactly one thing, first the buffer, then the shader, then the
    // frame, so a false result can be traced to that one input.
    EXPECT_FALSE(m_renderer->drawFrame(&m_frame, &m_shader, nullptr, nullptr, nullptr, nullptr, true, true, 0));
    m_frame.vertexBuffer = m_stream;
    EXPECT_FALSE(m_renderer->drawFrame(&m_frame, nullptr, nullptr, nullptr, nullptr, nullptr, true, true, 0))
        << "no default shader";
    EXPECT_FALSE(m_renderer->drawFrame(nullptr, &m_shader, nullptr, nullptr, nullptr, nullptr, true, true, 0));
    // None of the three refused calls got as far as the shader's begin.
    EXPECT_TRUE(m_shader.calls.empty());

    m_shader.beginResult = false;
    // The helper expects true here, so a shader that refuses to begin is not an error of
    // drawFrame. Only "begin 0" is logged: a refused begin is not matched by an end, and no
    // command is recorded.
    const Lines recorded = draw(true, true);
    EXPECT_EQ(m_shader.calls, Lines{"begin 0"});
    EXPECT_TRUE(recorded.empty());

    // The default shader takes a reference and draws when the caller gives none.
    m_shader.beginResult = true;
    m_shader.calls.clear();
    m_renderer->setDefaultShader(&m_shader);
    EXPECT_TRUE(m_renderer->drawFrame(&m_frame, nullptr, nullptr, nullptr, nullptr, nullptr, false, true, 0));
    EXPECT_EQ(m_shader.calls.front(), "begin 0");
    // The fixture owns the shader as a plain member, so the renderer has to let go of it before
    // the fixture is destroyed.
    m_renderer->setDefaultShader(nullptr);
}

// A ribbon and a blade element as a file gives them (primitive class 0), reset and spawned, their
// trails grown over three samples: each instance's drawable is drawn by its kind's callback into
// one strip of 2 x entries + 2 vertices, which the frame's draw hands to the shader with the
// list's vertex buffer bound.
TEST_F(EffectRendererTest, TrailDrawablesDrawTheirStripsThroughTheirKindsCallbacks) {
    struct Case {
        int32_t kind;
        // The same offset serves twice: for the colour in the element's parameters and for the
        // copy in a spawned instance.
        uint32_t colourAt;
        vxgl::TrailDrawCallback callback;
    };
    const Case cases[] = {{4, 84, &vxgl::drawRibbonStrip}, {6, 132, &vxgl::drawBladeStrip}};
    vxgl::installEffectElementKinds();
    // The kind table is shared by the whole process. Clearing it in a destructor covers a failed
    // ASSERT too, which returns from the middle of the test.
    struct Uninstall {
        ~Uninstall() {
            for (int32_t kind = 0; kind < vxgl::kEffectElementKinds; ++kind)
                vxgl::setEffectElementOps(kind, nullptr);
        }
    } uninstall;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        effecttest::TestHeap heap;
        particlefile::TrailDesc trail;
        trail.capacity = 4;
        // The updates below advance by 0.11, just over this interval.
        trail.interval = 0.1f;
        particlefile::ParticleBlock block;
        block.nodes = {particlefile::makeTrailNode(c.kind, vxgl::kElementFlagUpdated, trail)};
        effecttest::Body body(block, &heap);
        ASSERT_TRUE(body.ok());
        uint8_t* element = body.node(0);
        const vxgl::S_EFFECT_ELEMENT_OPS& row = vxgl::effectElementOps(c.kind);
        // The calls have an order: resources, reset, parameters, then spawn. The colour must be in
        // the parameters before the spawn, because the instance takes it from there.
        ASSERT_TRUE(row.createResources(element, &heap));
        row.resetState(element, 0, 0, 0);
        uint8_t* parameters = vxgl::elementParameters(element);
        vxgl::effectwords::store32(parameters + c.colourAt, int32_t(0xFFFFFFFFu));
        // Both offsets lie 8 bytes past the colour of their kind: 84 + 8 = 92 and 132 + 8 = 140.
        vxgl::effectwords::storeFloat(parameters + (c.kind == 4 ? 92u : 140u), 0.5f);

        uint8_t* instance = vxgl::spawnInstance(element, 0, 0, 0, 0, 0.0f);
        ASSERT_NE(instance, nullptr);
        // The drawable is part of the instance's own memory, so the instance has to stay alive
        // until the list has finished with it.
        uint8_t* drawable = instance + vxgl::kTrailDrawRecord;
        EXPECT_EQ(vxgl::effectwords::loadU32(instance + c.colourAt), 0xFFFFFFFFu) << "the element's colour";
        int16_t drawClass;
        // The bytes are copied out, which needs no assumption about the alignment or type of the
        // raw memory.
        std::memcpy(&drawClass, drawable, 2);
        EXPECT_EQ(drawClass, vxgl::kEffectTrailClass);
        EXPECT_EQ(vxgl::loadPointer(drawable + vxgl::kTrailDrawCallback), reinterpret_cast<void*>(c.callback));
        EXPECT_EQ(vxgl::loadPointer(drawable + vxgl::kTrailDrawContext), element);

        const uint32_t position = c.kind == 4 ? vxgl::kStripCurrent : vxgl::kBladeBase;
        // The blade has a matrix of its own, set to identity before its history is cleared. The
        // ribbon needs only the clearing.
        if (c.kind == 6) {
            const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
            std::memcpy(instance + vxgl::kBladeMatrix, matrix, sizeof matrix);
            vxgl::clearBladeHistory(instance);
        } else {
            vxgl::clearStripHistory(instance);
        }
        for (int step = 1; step <= 3; ++step) {
            // The first coordinate moves through 1, 2 and 3 while the fourth stays 1, so the
            // samples lie at different points and the strip has a length.
            vxgl::effectwords::storeFloat(instance + position, float(step));
            vxgl::effectwords::storeFloat(instance + position + 12, 1.0f);
            if (c.kind == 4)
                vxgl::updateStripHistory(element, instance, 0.11f);
            else
                vxgl::updateBladeHistory(element, instance, 0.11f);
        }
        const uint8_t head = instance[c.kind == 4 ? vxgl::kStripHead : vxgl::kBladeHead];
        const uint8_t tail = instance[c.kind == 4 ? vxgl::kStripTail : vxgl::kBladeTail];
        // Head and tail index a ring of four slots. The test does not fix the count but derives
        // its expectations from it: three entries, for instance, mean 2 x 3 + 2 = 8 vertices.
        const uint32_t entries = vxgl::ringEntries(head, tail, trail.capacity);
        ASSERT_GE(entries, 2u);

        vxgl::CDX11EffectDisplayList* list = vxgl::CDX11EffectDisplayList::CreateEffectDisplayList(
            m_graphics->get(), 64, 8, 64, 2, &m_allocator, nullptr);
        ASSERT_NE(list, nullptr);
        vxgl::S_CAMERA view{};
        view.view = Matrix4::identity();
        view.nearPlane = 1.0f;
        view.farPlane = 1000.0f;
        view.fov = 1.0f;
        view.aspect = 1.0f;
        ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
        // Drawables are registered between begin and end. Once end has returned, the frame shows
        // the vertices written and one front record, which is why draw is later asked for front
        // records only.
        list->registerDrawable(drawable, 0.5f);
        ASSERT_TRUE(list->end(m_renderer.get()));
        const vxgl::S_EFFECT_LIST_FRAME& frame = list->currentFrame();
        EXPECT_EQ(frame.verticesWritten, 2 * entries + 2);
        ASSERT_EQ(frame.display.frontCount, 1u);

        // Both kinds use the same shader, so the calls and records of the first pass must not
        // count in the second.
        m_shader.calls.clear();
        m_shader.drawn.clear();
        const uint32_t* from = m_recorder->getCursor();
        EXPECT_TRUE(list->draw(m_renderer.get(), &m_shader, nullptr, nullptr, nullptr, false, true, 0));
        const Lines recorded = commands(wordsSince(from));
        ASSERT_EQ(m_shader.drawn.size(), 1u);
        // The low three bits of packed hold the topology and the bits from 20 upwards the vertex
        // count, so a strip of 8 vertices has 8 << 20 in its upper part.
        EXPECT_EQ(m_shader.drawn[0].packed & 7, vxgl::kTopologyStrip);
        EXPECT_EQ(m_shader.drawn[0].packed >> 20, 2 * entries + 2);
        EXPECT_NE(std::find(recorded.begin(), recorded.end(), "VERTEX_STREAM(0x2000)"), recorded.end())
            << "the list's vertices are bound for the draw";
        // The list goes first, then the element's resources, while the heap they came from still
        // exists.
        list->release();
        row.releaseResources(element, &heap);
    }
}

// A chain element that a spline container's reset gave its draw context, reset and spawned as the
// effect does it: its segment reaches the display list as its first instance's drawable, and the
// list draws it through the chain's callback, which takes the spline from the container reached
// through the element (three pieces, four vertices each).
TEST_F(EffectRendererTest, ChainSegmentsAreDrawnThroughTheirElementsCallback) {
    vxgl::installEffectElementKinds();
    struct Uninstall {
        ~Uninstall() {
            for (int32_t kind = 0; kind < vxgl::kEffectElementKinds; ++kind)
                vxgl::setEffectElementOps(kind, nullptr);
        }
    } uninstall;
    effecttest::TestHeap heap;
    particlefile::ParticleBlock block;
    particlefile::ParticleElement node = particlefile::makeNode(9, vxgl::kElementFlagUpdated);
    effecttest::putWord(node, vxgl::kindHeaderBytes(9), 224);
    // Three pieces a segment, along the container's spline.
    const uint16_t options = vxgl::kChainPieces | (3u << 8);
    // The constant counts from a point 8 bytes before the payload, hence the subtraction. The
    // options must be written before the node is copied into the block on the next line.
    std::memcpy(node.payload.data() + vxgl::kChainDrawOptions - 8, &options, 2);
    block.nodes = {node};
    effecttest::Body body(block, &heap);
    ASSERT_TRUE(body.ok());
    uint8_t* element = body.node(0);

    // The container: its parameter block keeps a spline through the two chain points.
    std::vector<uint8_t> memory(vxgl::getSplineSize(2) + 64);
    vxgl::S_CUBIC_SPLINE* spline = vxgl::initSpline(memory.data(), 2);
    vxgl::setSplinePoint(spline, 0, Vector4(0.0f, 0.0f, -10.0f, 1.0f));
    vxgl::setSplinePoint(spline, 1, Vector4(3.0f, 0.0f, -10.0f, 1.0f));
    // Solving comes after both points are set, since it works from them.
    vxgl::solveSpline(spline);
    alignas(8) uint8_t container[256] = {};
    // The field holds an offset from its own address: kElementParameters + (100 -
    // kElementParameters) = 100, so the parameter block starts at container + 100.
    vxgl::effectwords::store32(container + vxgl::kElementParameters, 100 - int32_t(vxgl::kElementParameters));
    // The pointer is copied bytewise, as an address counted from container + 100 need not be
    // aligned for a pointer.
    std::memcpy(container + 100 + vxgl::kSplineContainerSpline, &spline, sizeof spline);
    vxgl::storePointer(element + vxgl::kChainContext, container);

    const vxgl::S_EFFECT_ELEMENT_OPS& row = vxgl::effectElementOps(9);
    ASSERT_TRUE(row.createResources(element, &heap));
    row.resetState(element, 0, 0, 0);
    // The shape block the chain instances share: width 2, white.
    alignas(8) uint8_t shape[160] = {};
    // The instances store a pointer to this block and not its contents, so it has to live as long
    // as they are drawn.
    vxgl::effectwords::storeFloat(shape + vxgl::kShapeWidth, 2.0f);
    vxgl::effectwords::store32(shape + vxgl::kShapeColour, -1);
    uint8_t* instances[2];
    // Runs backwards, so that instances[0] is the last one spawned. Its drawable is the one
    // checked below. The positions, x = 0 and x = 3 at z = -10, are the two points of the spline.
    for (int i = 1; i >= 0; --i) {
        instances[i] = vxgl::spawnInstance(element, 0, 0, 0, 0, 0.0f);
        ASSERT_NE(instances[i], nullptr);
        uint8_t* q = instances[i];
        const float p[4] = {3.0f * float(i), 0.0f, -10.0f, 1.0f};
        std::memcpy(q + vxgl::kChainPosition, p, 16);
        vxgl::effectwords::storeFloat(q + vxgl::kChainStartWidth, 1.0f);
        vxgl::effectwords::storeFloat(q + 100, 1.0f); // side vector along y
        vxgl::effectwords::store32(q + vxgl::kChainStartColour, -1);
        vxgl::effectwords::store32(q + vxgl::kChainOrientationMode, 2);
        vxgl::storePointer(q + vxgl::kChainShapeBlock, shape);
        // The draw bit is added to the flags, keeping whatever the spawn has set.
        q[vxgl::kInstanceFlags] |= vxgl::kInstanceDraw;
    }
    uint8_t* drawable = instances[0] + vxgl::kTrailDrawRecord;
    int16_t drawClass;
    std::memcpy(&drawClass, drawable, 2);
    EXPECT_EQ(drawClass, vxgl::kEffectTrailClass);
    EXPECT_EQ(vxgl::loadPointer(drawable + vxgl::kTrailDrawCallback), reinterpret_cast<void*>(&vxgl::drawChainSegment));
    // The context is the element and not the container, so the callback has to go on through
    // kChainContext to find the spline.
    EXPECT_EQ(vxgl::loadPointer(drawable + vxgl::kTrailDrawContext), element) << "the owning element";

    vxgl::CDX11EffectDisplayList* list = vxgl::CDX11EffectDisplayList::CreateEffectDisplayList(
        m_graphics->get(), 64, 8, 64, 2, &m_allocator, nullptr);
    ASSERT_NE(list, nullptr);
    vxgl::S_CAMERA view{};
    view.view = Matrix4::identity();
    view.nearPlane = 1.0f;
    view.farPlane = 1000.0f;
    view.fov = 1.0f;
    view.aspect = 1.0f;
    // The list takes the plain view above, while culling takes this camera. It looks from the
    // origin along -z, with the chain ten units in front of it.
    vxgl::CEffectCameraVXGL camera;
    camera.setLookAt(Vector4(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, -1.0f), Vector3(0.0f, 1.0f, 0.0f), 0.0f,
                     1.5707964f, 1.0f, 1000.0f, 1.0f, 0.0f);
    camera.bind(&camera.getBlock());
    // The counter is compared with its earlier value, so segments drawn before this point do not
    // matter.
    const uint64_t before = vxgl::chainSegmentsDrawn();
    ASSERT_TRUE(list->begin(1, &view, nullptr, nullptr));
    // The element submits its own drawables here, where the trail test registers one by hand. This
    // too has to happen between begin and end.
    row.cullAndSubmit(element, list->getRegister(), &camera);
    ASSERT_TRUE(list->end(m_renderer.get()));
    // Two instances make one segment, since a segment joins two neighbouring points.
    EXPECT_EQ(vxgl::chainSegmentsDrawn(), before + 1);
    const vxgl::S_EFFECT_LIST_FRAME& frame = list->currentFrame();
    EXPECT_EQ(frame.verticesWritten, 12u) << "three pieces of one quad each";
    list->release();
    row.releaseResources(element, &heap);
}

} // namespace
