// 2D primitives of the executing context: batching by kind and state, appends and wrap-around of
// the 2D buffers, the pixel transform, the mode's save and restore, and caller vertex streams
// drawn as quads, fans and strips through shared index lists.
#include "TargetTestSupport.h"
#include "vxgl/VxglProbe.h"

#include "vxgl/dx11/GpuBuffers.h"

#include <gtest/gtest.h>

namespace {

using platform::gpu::Call;

using GpuFixtureForPrimitives = dx11test::GpuFixture;

// Every test starts with one target set pushed and the 2D mode open, and TearDown undoes both. A
// test that leaves the mode, pops the set or replaces the context must therefore push and enter
// again before it ends.
class Primitive2DTest : public dx11test::TargetFixture {
protected:
    void SetUp() override {
        TargetFixture::SetUp();
        pushA();
        ASSERT_TRUE(m_context->beginPrimitive2D());
        m_test->clearDraws();
    }

    void TearDown() override {
        // The mode was entered on top of the pushed set, so it is left first; ending it also draws
        // a batch that is still pending, which needs its targets bound.
        if (m_context != nullptr) {
            m_context->endPrimitive2D();
            m_context->popRenderTargets();
        }
        TargetFixture::TearDown();
    }

    void rect(float left, float top, float right, float bottom, uint32_t color = 0xFF00FF00u) {
        // The texture coordinates run from 0 to 1 over the rectangle, so a vertex's u and v tell
        // which corner it is.
        const float r[4] = {left, top, right, bottom};
        const float uv[4] = {0, 0, 1, 1};
        m_context->fillRect(r, uv, color, 0);
    }

    // A dynamic caller stream of `count` 2D vertices.
    vxgl::CDX11VertexStream* makeStream(uint32_t count) {
        platform::gpu::BufferDesc desc;
        desc.ByteWidth = count * 24;
        desc.Usage = platform::gpu::kUsageDynamic;
        desc.BindFlags = platform::gpu::kBindVertexBuffer;
        desc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
        platform::gpu::Buffer* buffer = nullptr;
        // The fatal ASSERT macros of gtest return without a value and cannot stand in a function
        // that returns a pointer, hence EXPECT.
        EXPECT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
        auto* stream = new vxgl::CDX11VertexStream(buffer);
        // The reference added here belongs to the caller, who must release the stream. The
        // creation reference to the buffer is given up just below, leaving the stream to keep the
        // buffer alive.
        stream->addRef();
        buffer->Release();
        return stream;
    }
};

TEST_F(Primitive2DTest, RectanglesWithOneStateBecomeOneIndexedDraw) {
    rect(0, 0, 2, 2);
    rect(4, 4, 6, 6);
    EXPECT_TRUE(m_test->draws().empty()) << "nothing is drawn while the batch grows";
    m_context->flushPrimitives();
    ASSERT_EQ(m_test->draws().size(), 1u);
    EXPECT_EQ(m_test->draws()[0].call, Call::DrawIndexed);
    EXPECT_EQ(m_test->draws()[0].counts[0], 12u);
    EXPECT_EQ(m_test->draws()[0].programs[0], idOf(m_services->get2DVertexShader()));
    EXPECT_EQ(m_test->draws()[0].programs[4], idOf(m_services->get2DUntestedPixelShader(4)))
        << "with the alpha test off, the role's twin without it";
    const std::vector<uint32_t> indices = dx11test::boundIndices(*m_test, m_gpuContext);
    ASSERT_GE(indices.size(), 12u);
    // Each rectangle adds four vertices and two triangles, 0-1-2 and 0-2-3 counted from its first
    // vertex; the second starts at vertex 4, which makes 4-5-6 and 4-6-7, 12 indices together. The
    // buffer may hold more, so just the first 12 are compared.
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.begin() + 12),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const auto vertices = dx11test::boundPrimitiveVertices(*m_test, m_gpuContext);
    // Second rectangle: top-left, bottom-left, bottom-right, top-right.
    EXPECT_EQ(vertices[4].x, 4.0f);
    EXPECT_EQ(vertices[5].y, 6.0f);
    EXPECT_EQ(vertices[6].u, 1.0f);
    EXPECT_EQ(vertices[7].v, 0.0f);
    EXPECT_EQ(m_context->getBatchDrawCount(), 1u);
    EXPECT_EQ(m_context->getDrawCount(), 0u) << "batches are counted apart from draw calls";
}

TEST_F(Primitive2DTest, AKindChangeDrawsThePendingBatchAndLinesUseTheColourProgram) {
    m_context->drawLine(1, 2, 3, 4, 0xFFFFFFFFu, 0);
    // The rectangle is another kind than the line, so the line is drawn at this call, before any
    // flush; the rectangle itself stays pending.
    rect(0, 0, 1, 1);
    ASSERT_EQ(m_test->draws().size(), 1u);
    const platform::gpu::DrawRecord& line = m_test->draws()[0];
    EXPECT_EQ(line.call, Call::Draw);
    EXPECT_EQ(line.counts[0], 2u);
    EXPECT_EQ(line.topology, platform::gpu::kTopologyLineList);
    EXPECT_EQ(line.programs[4], idOf(m_services->get2DPixelShader(0)));
    vxgl::S_PRIMITIVE_VERTEX first;
    std::memcpy(&first, line.slot0Vertices.data(), sizeof first);
    // The line's start (1, 2) arrives as (1.5, 2.5): half a pixel is added so that the end lies on
    // a pixel centre.
    EXPECT_EQ(first.x, 1.5f);
    EXPECT_EQ(first.y, 2.5f);
    m_context->flushPrimitives();
    ASSERT_EQ(m_test->draws().size(), 2u);
    EXPECT_EQ(m_test->draws()[1].call, Call::DrawIndexed);
    EXPECT_EQ(m_test->draws()[1].programs[4], idOf(m_services->get2DUntestedPixelShader(4))) << "selection restored";
    EXPECT_EQ(m_test->draws()[1].counts[2], 0u) << "no indices before the rectangle";
}

// A role's program can discard by the alpha test, which makes the device test depth and stencil
// after it runs; while the test lets every pixel pass, the role draws with its twin that cannot.
TEST_F(Primitive2DTest, ARoleDrawsWithItsTwinWithoutTheAlphaTestWhileTheTestPassesEveryPixel) {
    // The enable flag decides first: the row with the test off keeps function 4 and reference 100,
    // which could fail pixels, and still gets the twin. With the test on, of these functions only
    // 7 does.
    const struct {
        bool enabled;
        uint32_t function, reference;
        bool twin;
        const char* what;
    } cases[] = {{false, 4, 100, true, "test off"},
                 {true, 4, 100, false, "greater than 100"},
                 {true, 7, 0, true, "always"},
                 {true, 0, 0, false, "never"}};
    for (const int role : {0, 1, 4}) {
        m_context->setPrimitivePixelShader(uint32_t(role), nullptr);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", role " + std::to_string(role));
            // The state is changed in the mode, between rectangles of one kind.
            m_context->setAlphaFunc(c.function, c.reference);
            m_context->setAlphaTestEnable(c.enabled);
            m_test->clearDraws();
            rect(0, 0, 2, 2);
            m_context->flushPrimitives();
            ASSERT_EQ(m_test->draws().size(), 1u);
            vxgl::CDX11HLPixelShader* expected =
                c.twin ? m_services->get2DUntestedPixelShader(role) : m_services->get2DPixelShader(role);
            ASSERT_NE(expected, nullptr);
            EXPECT_EQ(m_test->draws()[0].programs[4], idOf(expected));
        }
        m_context->setAlphaTestEnable(false);
    }
    EXPECT_EQ(m_services->get2DUntestedPixelShader(5), nullptr) << "the caller's own program has no twin";
    EXPECT_EQ(m_services->get2DUntestedPixelShader(6), nullptr) << "nor has the array copy, which tests nothing";
    // The caller's own program stays bound whatever the test.
    vxgl::CDX11HLPixelShader* own = m_services->get2DPixelShader(3);
    // Role 3's built-in program merely plays the caller's own. Role 5 draws with the pointer it is
    // given, and switching the alpha test on and off again runs the selection both ways, which
    // must not replace it.
    m_context->setPrimitivePixelShader(5, own);
    m_context->setAlphaTestEnable(true);
    m_context->setAlphaTestEnable(false);
    m_test->clearDraws();
    rect(0, 0, 2, 2);
    m_context->flushPrimitives();
    ASSERT_EQ(m_test->draws().size(), 1u);
    EXPECT_EQ(m_test->draws()[0].programs[4], idOf(own));
    m_context->setPrimitivePixelShader(4, nullptr);
}

TEST_F(Primitive2DTest, BatchesAppendWithoutOverwriteAndWrapWithADiscard) {
    m_context->endPrimitive2D();
    m_context->release();
    vxgl::S_CONTEXT_RESOURCE_CONFIG resources;
    // Eight vertices hold two rectangles. The third would need vertices 8 to 11, so it goes back
    // to the start.
    resources.vertexCapacity2D = 8;
    m_context = makeContext(3, {}, resources);
    pushA();
    ASSERT_TRUE(m_context->beginPrimitive2D());
    m_test->setLogging(true);
    m_test->clearCalls();
    m_test->clearDraws();
    rect(0, 0, 1, 1);
    m_context->flushPrimitives();
    rect(1, 1, 2, 2);
    m_context->flushPrimitives();
    rect(2, 2, 3, 3); // would overflow: starts again at 0
    m_context->flushPrimitives();
    std::vector<int64_t> mapTypes;
    for (const platform::gpu::CallRecord& call : m_test->calls())
        if (call.call == Call::Map)
            mapTypes.push_back(call.a);
    // Discard hands out fresh memory, while no-overwrite promises to leave the data of earlier
    // draws alone. Restarting at 0 without a discard would write over vertices that a queued draw
    // may still read.
    const int64_t discard = platform::gpu::kMapWriteDiscard;
    const int64_t append = platform::gpu::kMapWriteNoOverwrite;
    // Vertices and indices of each batch; the first draw also uploads the pixel transform (the
    // program drawn with the alpha test off has no alpha test to upload).
    EXPECT_EQ(mapTypes, (std::vector<int64_t>{discard, discard, discard, append, append, discard, discard}));
    ASSERT_EQ(m_test->draws().size(), 3u);
    // The third count of an indexed draw is its first index: 6, right after the first rectangle's
    // six.
    EXPECT_EQ(m_test->draws()[1].counts[2], 6u) << "second batch starts behind the first";
    EXPECT_EQ(m_test->draws()[2].counts[2], 0u);
}

TEST_F(Primitive2DTest, TheModeRestoresWhatItChangedAndLeavesNoProgramsBound) {
    m_context->endPrimitive2D();
    // These values differ from what the mode sets, depth test off and cull mode 1, so the checks
    // below see both the change and its reversal.
    m_context->setDepthEnable(true);
    m_context->setCullMode(3);
    m_context->setClipPlaneMask(0x1);
    ASSERT_TRUE(m_context->beginPrimitive2D());
    EXPECT_EQ(m_context->getDepthStencilKey().depth & 1u, 0u);
    // The shift binds tighter than the mask, so this reads bits 1 and 2, the cull mode; bit 0 of
    // the depth word is the depth test.
    EXPECT_EQ(m_context->getRasterizerKey().bits >> 1 & 3u, 1u);
    rect(0, 0, 1, 1);
    m_context->endPrimitive2D();
    EXPECT_EQ(m_test->draws().size(), 1u) << "leaving the mode draws the batch";
    EXPECT_FALSE(m_gpuContext->state().shaders[0]);
    EXPECT_FALSE(m_gpuContext->state().shaders[4]);
    EXPECT_NE(m_context->getDepthStencilKey().depth & 1u, 0u);
    EXPECT_EQ(m_context->getRasterizerKey().bits >> 1 & 3u, 3u);
    ASSERT_TRUE(m_context->beginPrimitive2D());
}

// Re-issuing the shadow (after a command list) inside the 2D mode leaves the geometry program off
// the pipeline, where the mode keeps it; leaving the mode puts it back.
TEST_F(Primitive2DTest, ReapplyingTheStateInTheModeKeepsTheGeometryProgramOff) {
    m_context->endPrimitive2D();
    const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(3).build();
    vxgl::CDX11HLGeometryShader* geometry = vxgl::createGeometryShader(m_services.get(), bytes.data(), bytes.size());
    ASSERT_NE(geometry, nullptr);
    m_context->setGeometryShader(geometry);
    ASSERT_TRUE(m_context->beginPrimitive2D());
    EXPECT_FALSE(m_gpuContext->state().shaders[3]);
    m_context->reapplyState();
    EXPECT_FALSE(m_gpuContext->state().shaders[3]) << "2D draws must not pass through it";
    m_context->endPrimitive2D();
    EXPECT_EQ(m_gpuContext->state().shaders[3].get(), geometry->getShader());
    m_context->reapplyState();
    EXPECT_EQ(m_gpuContext->state().shaders[3].get(), geometry->getShader()) << "outside the mode";
    m_context->setGeometryShader(nullptr);
    geometry->release();
    ASSERT_TRUE(m_context->beginPrimitive2D());
}

TEST_F(Primitive2DTest, UnbindingAllWaitsForAnEmptyTargetStackAndDropsTheOverrides) {
    const std::vector<uint8_t> program = dx11test::basicVertexProgram();
    vxgl::CDX11HLVertexShader* custom = vxgl::createVertexShader(m_services.get(), program.data(), program.size());
    ASSERT_NE(custom, nullptr);
    // Leaving the mode forces the pending rectangle out, the last draw then names the vertex
    // program, and the mode is entered again for the next call. The mode must be open on entry.
    // The result 0 means that nothing was drawn.
    const auto drawnVertexProgram = [this] {
        rect(0, 0, 1, 1);
        m_context->endPrimitive2D();
        const auto id = m_test->draws().empty() ? 0 : m_test->draws().back().programs[0];
        m_context->beginPrimitive2D();
        return id;
    };
    m_context->setPrimitiveVertexShader(custom);
    EXPECT_EQ(drawnVertexProgram(), custom->getShader()->id());
    // With a set pushed, nothing is let go: the override still draws.
    m_context->endPrimitive2D();
    m_context->unbindAll();
    m_context->beginPrimitive2D();
    EXPECT_EQ(drawnVertexProgram(), custom->getShader()->id());
    // Outside every set the override goes, and the built-in 2D program draws again.
    m_context->endPrimitive2D();
    // The override is dropped only when no set is left, so the pop has to come before unbindAll. A
    // set is pushed again afterwards for the 2D mode and for TearDown's pop.
    m_context->popRenderTargets();
    m_context->unbindAll();
    pushA();
    m_context->beginPrimitive2D();
    const auto builtIn = drawnVertexProgram();
    EXPECT_NE(builtIn, custom->getShader()->id());
    // A zero would mean that no draw happened, which the comparison with the custom program alone
    // would let pass.
    EXPECT_NE(builtIn, decltype(builtIn){});
    custom->release();
}

TEST_F(Primitive2DTest, ScaleAndViewportsRewriteThePixelTransform) {
    m_context->setPrimitiveScale(2.0f, 2.0f);
    // The handle packs a place: the top four bits choose the buffer and the low 16 give the byte
    // offset in it. Zero stands for no such constant.
    const uint32_t location = m_services->get2DVertexShader()->getConstantHandle(vxgl::kPrimitiveViewportName);
    ASSERT_NE(location, 0u);
    auto transform = [&] {
        float values[4];
        std::memcpy(values, VxglProbe::constantShadow(*m_context, 0, int(location >> 28)) + (location & 0xFFFF), 16);
        return std::vector<float>(values, values + 4);
    };
    // The factor is 2 * scale / viewport size: with scale 2 and a viewport of 8 it is 4 / 8 = 0.5,
    // so x = 4 lands on 0.5 * 4 - 1 = 1, the right edge. The y factor is negative because pixels
    // count downwards.
    EXPECT_EQ(transform(), (std::vector<float>{4.0f / 8, -4.0f / 8, -1.0f, 1.0f}));
    m_context->setViewport({4, 2, 0, 0, 0.0f, 1.0f});
    EXPECT_EQ(transform(), (std::vector<float>{4.0f / 4, -4.0f / 2, -1.0f, 1.0f}));
}

TEST_F(Primitive2DTest, CallerStreamsDrawQuadsFansAndStripsThroughSharedIndices) {
    vxgl::CDX11VertexStream* stream = makeStream(16);
    // Ten vertices hold two whole quads, 2 * 6 = 12 indices, and the two left over are ignored.
    // Five fan vertices give three triangles, 9 indices. The last two kinds draw without indices,
    // the strip 4 of its 7 vertices.
    struct Case {
        uint32_t kind;
        uint32_t count;
        Call call;
        uint32_t drawn;
    } cases[] = {
        {vxgl::PRIMITIVE_STREAM_QUADS, 10, Call::DrawIndexed, 12},
        {vxgl::PRIMITIVE_STREAM_FAN, 5, Call::DrawIndexed, 9},
        {vxgl::PRIMITIVE_STREAM_QUAD_STRIP, 7, Call::Draw, 4},
        {vxgl::PRIMITIVE_TRIANGLE_LIST, 6, Call::Draw, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        m_test->clearDraws();
        const vxgl::S_PRIMITIVE_STREAM primitives{stream, c.kind};
        m_context->drawUserPrimitives(&primitives, 0, c.count);
        ASSERT_EQ(m_test->draws().size(), 1u);
        EXPECT_EQ(m_test->draws()[0].call, c.call);
        EXPECT_EQ(m_test->draws()[0].counts[0], c.drawn);
    }
    // The fan list: (0, j + 1, j + 2).
    const vxgl::S_PRIMITIVE_STREAM fan{stream, vxgl::PRIMITIVE_STREAM_FAN};
    m_context->drawUserPrimitives(&fan, 0, 5);
    EXPECT_EQ(dx11test::boundIndices(*m_test, m_gpuContext), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    m_test->clearDraws();
    const vxgl::S_PRIMITIVE_STREAM nothing{stream, vxgl::PRIMITIVE_STREAM_NOTHING};
    const uint32_t batches = m_context->getBatchDrawCount();
    m_context->drawUserPrimitives(&nothing, 0, 8);
    EXPECT_TRUE(m_test->draws().empty());
    EXPECT_EQ(m_context->getBatchDrawCount(), batches);
    stream->release();
}

TEST_F(Primitive2DTest, SharedIndexListsPastSixteenBitsUseWideIndices) {
    const uint32_t count = 70000;
    vxgl::CDX11VertexStream* stream = makeStream(count);
    const vxgl::S_PRIMITIVE_STREAM fan{stream, vxgl::PRIMITIVE_STREAM_FAN};
    m_context->drawUserPrimitives(&fan, 0, count);
    ASSERT_EQ(m_test->draws().size(), 1u);
    // A fan of n vertices has n - 2 triangles: 69998 * 3 = 209994 indices.
    EXPECT_EQ(m_test->draws()[0].counts[0], count * 3 - 6);
    EXPECT_EQ(m_gpuContext->state().indexFormat, uint32_t(platform::gpu::kFormatR32Uint));
    const std::vector<uint32_t> indices = dx11test::boundIndices(*m_test, m_gpuContext);
    // In 16 bits 69999 would have turned into 4463, a vertex near the start.
    EXPECT_EQ(indices.back(), count - 1) << "the last vertex is reached, not wrapped";
    stream->release();
}

TEST_F(Primitive2DTest, ARefusedMapDropsThePrimitive) {
    // One Map is refused, just once. The rectangle of that moment is given up, and the next one
    // maps and draws normally.
    m_test->failNext(Call::Map);
    rect(0, 0, 1, 1);
    m_context->flushPrimitives();
    EXPECT_TRUE(m_test->draws().empty());
    rect(0, 0, 1, 1);
    m_context->flushPrimitives();
    EXPECT_EQ(m_test->draws().size(), 1u);
}

TEST_F(GpuFixtureForPrimitives, ARefused2DIndexBufferFailsCreationAndLeavesNothing) {
    m_test->failAfter(Call::CreateBuffer, 1);
    // The graphics context takes over one reference to the device context. Without this extra one,
    // releasing it would use up the fixture's.
    m_gpuContext->AddRef();
    auto* context = new vxgl::CDX11GraphicsContext(m_gpuContext);
    context->addRef();
    ASSERT_TRUE(context->initialize({}, &m_allocator, nullptr));
    EXPECT_FALSE(context->createResources({}, m_services.get(), 3));
    context->release();
    // Even a context whose resources were only partly created must take itself off the services'
    // list when it is released.
    EXPECT_TRUE(m_services->getContexts().empty());
}

} // namespace
