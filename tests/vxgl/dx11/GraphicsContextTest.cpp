// The executing graphics context over the GPU seam: creation and release, constant shadows,
// draws, timestamps and debug events.
#include "Dx11TestSupport.h"
#include "vxgl/VxglProbe.h"

#include "ShaderFileWriter.h"
#include <cstdarg>

#include "vxgl/dx11/DX11Support.h"
#include "vxgl/dx11/GpuBuffers.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/dx11/GpuBuffers.h"

#include "platform/system/Debug.h"

#include <cstring>
#include <utility>
#include <vector>

namespace {

using dx11test::GpuFixture;
using platform::gpu::Call;

// A context with a vertex and a pixel program, a declaration and a dynamic vertex stream bound,
// ready to draw triangle lists.
class DrawingContextTest : public GpuFixture {
protected:
    // Builds on the base fixture in order: the render target and the context first, then programs
    // from the services, the declaration and the vertex stream. Nothing is bound to the context
    // yet; each test calls bindAll or binds what it needs, so that tests can also start from an
    // empty context.
    void SetUp() override {
        GpuFixture::SetUp();
        bindRenderTarget();
        m_context = makeContext();
        const std::vector<uint8_t> vertex = dx11test::basicVertexProgram();
        const std::vector<uint8_t> pixel = dx11test::basicPixelProgram();
        m_vertexShader = vxgl::createVertexShader(m_services.get(), vertex.data(), vertex.size());
        m_pixelShader = vxgl::createPixelShader(m_services.get(), pixel.data(), pixel.size());
        ASSERT_NE(m_vertexShader, nullptr);
        ASSERT_NE(m_pixelShader, nullptr);
        m_declaration = new vxgl::CDX11VertexDeclaration(nullptr, dx11test::kBasicElements, 2,
                                                         vxgl::hashVertexElements(dx11test::kBasicElements, 2));
        m_declaration->addRef();
        platform::gpu::BufferDesc desc;
        // Room for 64 vertices of 24 bytes, the size the declaration describes: a float4 position
        // of 16 bytes followed by float2 texture coordinates of 8.
        desc.ByteWidth = 24 * 64;
        desc.Usage = platform::gpu::kUsageDynamic;
        desc.BindFlags = platform::gpu::kBindVertexBuffer;
        desc.CPUAccessFlags = platform::gpu::kCpuAccessWrite;
        platform::gpu::Buffer* buffer = nullptr;
        ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
        m_stream = new vxgl::CDX11VertexStream(buffer);
        m_stream->addRef();
        // The stream holds its own reference to the buffer, so the creation reference can go at
        // once and the buffer dies with the stream.
        buffer->Release();
    }

    // The context goes first because the programs, declaration and stream may still be bound to
    // it. The pointer is cleared so that the base TearDown does not release it again, and the base
    // runs last because it counts the GPU objects and engine blocks left alive.
    void TearDown() override {
        m_context->release();
        m_context = nullptr;
        m_stream->release();
        m_declaration->release();
        m_pixelShader->release();
        m_vertexShader->release();
        GpuFixture::TearDown();
    }

    // Binds the full set a triangle-list draw needs. The stride of 24 matches the declaration, and
    // the stream's contents are never filled in, as tests using it look at sizes and bindings, not
    // at vertex values.
    void bindAll() {
        m_context->setVertexShader(m_vertexShader);
        m_context->setPixelShader(m_pixelShader);
        m_context->setVertexDeclaration(m_declaration);
        m_context->setVertexBuffer(0, m_stream, 24, 0, 1);
    }

    vxgl::CDX11HLVertexShader* m_vertexShader = nullptr;
    vxgl::CDX11HLPixelShader* m_pixelShader = nullptr;
    vxgl::CDX11VertexDeclaration* m_declaration = nullptr;
    vxgl::CDX11VertexStream* m_stream = nullptr;
};

TEST_F(DrawingContextTest, TwoIdenticalDrawsSetTopologyStatesAndConstantsOnce) {
    bindAll();
    const float color[4] = {1, 0, 0, 1};
    // Written before the calls are cleared: the write only changes the shadow and marks the slot,
    // and the upload is left to the first draw.
    m_context->writeConstant128(4, vxgl::makeConstantHandle(0, 0, 1), color);
    m_test->clearCalls();
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);

    // One call each for two draws: the second draw finds topology, layout and states unchanged and
    // issues none of them again.
    EXPECT_EQ(m_test->countCalls(Call::SetPrimitiveTopology), 1);
    EXPECT_EQ(m_test->countCalls(Call::SetInputLayout), 1);
    EXPECT_EQ(m_test->countCalls(Call::SetRasterizerState), 1);
    EXPECT_EQ(m_test->countCalls(Call::SetBlendState), 1);
    EXPECT_EQ(m_test->countCalls(Call::SetDepthStencilState), 1);
    // The two vertex slots are larger than anything bound (dirty by the size check) and the pixel
    // slot 0 was written: three uploads, all before the first draw.
    EXPECT_EQ(m_test->countCalls(Call::Map), 3);
    EXPECT_EQ(m_test->countCalls(Call::Draw), 2);
    // The first draw's preparation in order: topology, layout, the three state groups, then the
    // constants of the vertex stage before the pixel stage.
    std::vector<Call> order;
    // Walks the recorded calls up to the first draw, folding repeats of the same call into one
    // entry and remembering the stage of the last one. Records without a GPU context are object
    // creations, not bindings, and would disturb the order.
    int lastStage = -1;
    for (const platform::gpu::CallRecord& call : m_test->calls()) {
        if (call.call == Call::Draw)
            break;
        if (call.context == nullptr)
            continue; // state objects and layouts made on the way
        if (order.empty() || order.back() != call.call)
            order.push_back(call.call);
        lastStage = call.stage;
    }
    const std::vector<Call> expected = {Call::SetPrimitiveTopology, Call::SetInputLayout, Call::SetRasterizerState,
                                        Call::SetBlendState,        Call::SetDepthStencilState, Call::Map,
                                        Call::Unmap,                Call::SetConstantBuffers,   Call::Map,
                                        Call::Unmap,                Call::SetConstantBuffers,   Call::Map,
                                        Call::Unmap,                Call::SetConstantBuffers};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(lastStage, 4) << "pixel constants last";
    ASSERT_EQ(m_test->draws().size(), 2u);
    const platform::gpu::DrawRecord& first = m_test->draws()[0];
    EXPECT_EQ(first.topology, uint32_t(platform::gpu::kTopologyTriangleList));
    // Programs are indexed by stage: 0 is the vertex stage and 4 the pixel stage, the same numbers
    // writeConstant128 and setTexture take.
    EXPECT_EQ(first.programs[0], m_vertexShader->getShader()->id());
    EXPECT_EQ(first.programs[4], m_pixelShader->getShader()->id());
    EXPECT_TRUE(first.hasRasterizer && first.hasBlend && first.hasDepthStencil);
    // Defaults: cull code 2 culls clockwise triangles, depth test less, no blending.
    EXPECT_EQ(first.rasterizer.CullMode, uint32_t(platform::gpu::kCullBack));
    // Counter-clockwise triangles count as front faces, so culling back faces removes the
    // clockwise ones.
    EXPECT_EQ(first.rasterizer.FrontCounterClockwise, 1u);
    EXPECT_EQ(first.depthStencil.DepthFunc, uint32_t(platform::gpu::kComparisonLess));
    EXPECT_EQ(first.blend.RenderTarget[0].BlendEnable, 0u);
    EXPECT_EQ(first.blend.RenderTarget[0].SrcBlend, uint32_t(platform::gpu::kBlendOne));
    // Three vertices of 24 bytes.
    EXPECT_EQ(first.slot0Vertices.size(), 72u);
    // The pixel constant arrived in the program's own buffer.
    const auto bytes = m_test->subresourceBytes(m_pixelShader->getBlocks()[0].buffer, 0);
    float uploaded[4];
    std::memcpy(uploaded, bytes.data(), 16);
    EXPECT_EQ(uploaded[0], 1.0f);
    EXPECT_EQ(uploaded[3], 1.0f);
    expectNoValidationErrors();
}

TEST_F(DrawingContextTest, ConstantUploadsOnlyDirtySlotsOncePerDraw) {
    bindAll();
    // This draw uploads what is dirty after binding, so that the calls counted later come from the
    // two writes alone.
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    m_test->clearCalls();
    const float value[4] = {2, 3, 4, 5};
    // Two writes to one slot before a draw: one upload.
    m_context->writeConstant128(0, vxgl::makeConstantHandle(1, 0, 1), value);
    m_context->writeConstant128(0, vxgl::makeConstantHandle(1, 16, 1), value);
    // Bit n of the mask stands for slot n: both writes went to slot 1, at offsets 0 and 16, which
    // gives 1 << 1 = 2.
    EXPECT_EQ(VxglProbe::constantDirtyMask(*m_context, 0), 2u);
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    EXPECT_EQ(m_test->countCalls(Call::Map), 1);
    EXPECT_EQ(m_test->countCalls(Call::SetConstantBuffers), 0) << "the slot's buffer is already bound";
    EXPECT_EQ(VxglProbe::constantDirtyMask(*m_context, 0), 0u);
    expectNoValidationErrors();
}

TEST_F(DrawingContextTest, AProgramNeedingMoreAtASlotThanIsBoundThereGetsItsOwnBufferThoughItsFirstBlockIsNotSlot0) {
    // Two vertex programs whose only block is at b1: the first takes 32 bytes there, the second
    // 272. After a draw with the first, the second needs more than the buffer bound at b1 holds,
    // so that slot is uploaded into the second program's own buffer and bound, with no constant
    // written in between.
    const auto programAtSlot1 = [&](uint32_t size) {
        // The last variable starts 16 bytes before the end of the block, so for 272 bytes it sits
        // at offset 256, far beyond the 32 bytes of the small program's buffer.
        const std::vector<uint8_t> bytes = platform::gpu::ProgramBuilder(0)
                                               .constantBuffer("Draw", size, 1)
                                               .variable("vFirst", 0, 16)
                                               .variable("nLast", size - 16, 4)
                                               .input("POSITION", 0, 0)
                                               .input("TEXCOORD", 0, 1)
                                               .build();
        return vxgl::createVertexShader(m_services.get(), bytes.data(), bytes.size());
    };
    vxgl::CDX11HLVertexShader* small = programAtSlot1(32);
    vxgl::CDX11HLVertexShader* large = programAtSlot1(272);
    ASSERT_TRUE(small != nullptr && large != nullptr);
    ASSERT_EQ(large->getBlockCount(), 1u);
    bindAll();
    const uint32_t count = 48;
    // Slot 1, offset 256: the place of nLast in the large program's block.
    const uint32_t last = vxgl::makeConstantHandle(1, 256, 1);
    m_context->writeConstant32(0, last, count);
    m_context->setVertexShader(small);
    // Uploads slot 1 into the small program's 32-byte buffer and clears its dirty bit. When the
    // large program is bound, only the size comparison, 272 needed against 32 bound, can still
    // cause an upload.
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    m_context->setVertexShader(large);
    m_test->clearDraws();
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    ASSERT_EQ(m_test->draws().size(), 1u);
    // Stage 0, slot 1 must hold the large program's own buffer. Left with the small one, the
    // shader would read past its end and miss the value at 256.
    EXPECT_EQ(m_test->draws()[0].constantBuffers[0][1], large->getBlocks()[0].buffer->id());
    const auto bytes = m_test->subresourceBytes(large->getBlocks()[0].buffer, 0);
    // The four bytes of the value at offset 256 end at 260.
    ASSERT_GE(bytes.size(), 260u);
    uint32_t uploaded = 0;
    std::memcpy(&uploaded, bytes.data() + 256, 4);
    EXPECT_EQ(uploaded, count);
    EXPECT_EQ(VxglProbe::constantDirtyMask(*m_context, 0), 0u);
    // Binding the fixture's program again takes the large one off the context before both local
    // programs are released.
    m_context->setVertexShader(m_vertexShader);
    small->release();
    large->release();
    expectNoValidationErrors();
}

TEST_F(DrawingContextTest, ConstantWritesOutsideTheShadowAreDropped) {
    bindAll();
    // Leaves the dirty mask at 0, so any bit seen afterwards would come from a write that should
    // have been dropped.
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    const uint8_t before = VxglProbe::constantShadow(*m_context, 0, 0)[0];
    const uint32_t size = VxglProbe::constantShadowSize(*m_context, 0, 0);
    // The offsets below rely on this size: 1,024 bytes are 64 registers of 16 bytes.
    ASSERT_EQ(size, 1024u);
    const float value[4] = {7, 7, 7, 7};
    struct Case {
        const char* name;
        uint32_t location;
    } cases[] = {
        {"slot 14", 14u << 28},
        {"slot 15", 15u << 28},
        {"offset at the end", size - 8},
        {"slot without a block", 5u << 28},
    };
    for (const Case& c : cases) {
        m_context->writeConstant128(0, c.location, value);
        EXPECT_EQ(VxglProbe::constantDirtyMask(*m_context, 0), 0u) << c.name;
    }
    // Registers that run past the block are dropped whole.
    float registers[8][4] = {};
    // Registers 60 to 67 of a block with 64: the first four would fit, but nothing is written, so
    // a caller never gets half an array.
    m_context->writeConstantRegisters(0, vxgl::makeConstantHandle(0, 0, 1), 60, 8, registers);
    EXPECT_EQ(VxglProbe::constantDirtyMask(*m_context, 0), 0u);
    EXPECT_EQ(VxglProbe::constantShadow(*m_context, 0, 0)[0], before);
    EXPECT_TRUE(vxgl::wasIgnoredInputReported(vxgl::IgnoredInput::ConstantOutsideShadow));
    // An out-of-range stage is ignored as well.
    m_context->writeConstant128(6, 0, value);
    expectNoValidationErrors();
}

TEST_F(DrawingContextTest, ShaderBindingMarksDeclarationOnlyForAnotherSignature) {
    bindAll();
    // The draw clears the dirty bits, so that each check below shows the effect of one
    // setVertexShader call.
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    m_context->setVertexShader(m_vertexShader);
    // Binding the program that is already bound changes nothing and marks nothing.
    EXPECT_EQ(m_context->getStateDirty(), 0u);
    // Same inputs listed in another order: the same input-layout set, no new layout.
    const std::vector<uint8_t> reordered = platform::gpu::ProgramBuilder(0)
                                               .constantBuffer("Transform", 64, 0)
                                               .input("TEXCOORD", 0, 1)
                                               .input("POSITION", 0, 0)
                                               .build();
    vxgl::CDX11HLVertexShader* other = vxgl::createVertexShader(m_services.get(), reordered.data(), reordered.size());
    ASSERT_NE(other, nullptr);
    // Programs with the same inputs share one input-layout set whatever the order of their
    // signature, and it is this set, not the program, that decides whether the layout must be
    // looked up again.
    EXPECT_EQ(other->getInputLayoutSet(), m_vertexShader->getInputLayoutSet());
    m_context->setVertexShader(other);
    EXPECT_EQ(m_context->getStateDirty() & vxgl::STATE_DIRTY_VERTEX_DECLARATION, 0u);
    const std::vector<uint8_t> different =
        platform::gpu::ProgramBuilder(0).input("POSITION", 0, 0).input("COLOR", 0, 1).build();
    vxgl::CDX11HLVertexShader* third = vxgl::createVertexShader(m_services.get(), different.data(), different.size());
    ASSERT_NE(third, nullptr);
    m_context->setVertexShader(third);
    // COLOR in place of TEXCOORD is a different signature, so the declaration is marked and the
    // next draw has to find another layout.
    EXPECT_NE(m_context->getStateDirty() & vxgl::STATE_DIRTY_VERTEX_DECLARATION, 0u);
    // The fixture's program is bound again before the local ones are released, so the context is
    // not left with a released program.
    m_context->setVertexShader(m_vertexShader);
    third->release();
    other->release();
}

TEST_F(DrawingContextTest, PatchTopologyUsesTheHullProgramsInputControlPoints) {
    bindAll();
    // Three control points in, four out. The two counts differ on purpose: a topology taken from
    // the output count would be 36 here, not 35.
    const std::vector<uint8_t> hull = platform::gpu::ProgramBuilder(1).controlPoints(3, 4).build();
    vxgl::CDX11HLHullShader* hullShader = vxgl::createHullShader(m_services.get(), hull.data(), hull.size());
    ASSERT_NE(hullShader, nullptr);
    // Without control points a patch draw is skipped.
    m_context->draw(vxgl::PRIMITIVE_PATCH_LIST, 0, 3);
    EXPECT_TRUE(m_test->draws().empty());
    m_context->setHullShader(hullShader);
    m_context->draw(vxgl::PRIMITIVE_PATCH_LIST, 0, 3);
    ASSERT_EQ(m_test->draws().size(), 1u);
    // The patch topologies count up from 32, so three control points give 35 and four give 36.
    EXPECT_EQ(m_test->draws()[0].topology, 32u + 3u);
    // A hull program with another count makes the next patch draw set the topology again.
    const std::vector<uint8_t> hull4 = platform::gpu::ProgramBuilder(1).controlPoints(4, 4).build();
    vxgl::CDX11HLHullShader* hullShader4 = vxgl::createHullShader(m_services.get(), hull4.data(), hull4.size());
    m_context->setHullShader(hullShader4);
    // The primitive code is the same patch list for both programs, so a draw comparing codes alone
    // would keep the topology for three points. Changing the count therefore resets the code to
    // none, which forces the next draw to set it.
    EXPECT_EQ(m_context->getPrimitiveCode(), uint32_t(vxgl::PRIMITIVE_NONE));
    m_context->draw(vxgl::PRIMITIVE_PATCH_LIST, 0, 4);
    ASSERT_EQ(m_test->draws().size(), 2u);
    EXPECT_EQ(m_test->draws()[1].topology, 36u);
    // Unbound before the release, so the context does not keep a hull program that is gone.
    m_context->setHullShader(nullptr);
    hullShader4->release();
    hullShader->release();
    expectNoValidationErrors();
}

TEST_F(DrawingContextTest, DrawsWithoutTheirBuffersOrTopologyAreSkipped) {
    bindAll();
    // Each of these lacks one thing: the two indexed draws an index buffer, the indirect draw its
    // argument buffer, and the four codes after them a topology.
    m_context->drawIndexed(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    m_context->drawIndexedInstancedAll(vxgl::PRIMITIVE_TRIANGLE_LIST, 2);
    m_context->drawInstancedIndirect(vxgl::PRIMITIVE_TRIANGLE_LIST, nullptr, 0);
    for (uint32_t code : {5u, 6u, 7u, 10u})
        m_context->draw(code, 0, 3);
    EXPECT_TRUE(m_test->draws().empty());
    // The draw count follows the draws that reached the GPU, so skipped ones leave it at 0.
    EXPECT_EQ(m_context->getDrawCount(), 0u);
    // An index stream makes the indexed draws go through, with the stream's own count for "all".
    platform::gpu::BufferDesc desc;
    // Six indices of 16 bits take 12 bytes, the same count that is handed to the index stream.
    desc.ByteWidth = 12;
    desc.BindFlags = platform::gpu::kBindIndexBuffer;
    platform::gpu::Buffer* buffer = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
    auto* indices = new vxgl::CDX11IndexStream(buffer, platform::gpu::kFormatR16Uint, 6);
    buffer->Release();
    m_context->setIndexBuffer(indices);
    m_context->drawIndexedInstancedAll(vxgl::PRIMITIVE_TRIANGLE_LIST, 2);
    ASSERT_EQ(m_test->draws().size(), 1u);
    // counts[0] is the index count for each instance, taken from the stream, and counts[1] the
    // number of instances passed in.
    EXPECT_EQ(m_test->draws()[0].counts[0], 6u);
    EXPECT_EQ(m_test->draws()[0].counts[1], 2u);
    // The stream is deleted directly on the next line, so it must be off the context first or the
    // context would keep a dangling pointer.
    m_context->setIndexBuffer(nullptr);
    delete indices;
    expectNoValidationErrors();
}

TEST_F(DrawingContextTest, InlineVerticesGoThroughTheRingAndTooManyDrawNothing) {
    // No vertex stream is bound here: the vertices come from the caller's memory and reach the GPU
    // through the context's own ring buffer.
    m_context->setVertexShader(m_vertexShader);
    m_context->setPixelShader(m_pixelShader);
    m_context->setVertexDeclaration(m_declaration);
    // Six floats for each of three vertices, 24 bytes a vertex and 72 in all, with a different
    // value in each float so that a wrong offset shows in the comparison.
    std::vector<float> vertices(6 * 3);
    for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = float(i);
    m_context->drawInlineVertices(vxgl::PRIMITIVE_TRIANGLE_LIST, 3, vertices.data(), 24);
    m_context->drawInlineVertices(vxgl::PRIMITIVE_TRIANGLE_LIST, 3, vertices.data(), 24);
    ASSERT_EQ(m_test->draws().size(), 2u);
    // The second draw is compared because its vertices lie behind the first's in the ring; a wrong
    // start offset would show up here.
    EXPECT_EQ(std::memcmp(m_test->draws()[1].slot0Vertices.data(), vertices.data(), 72), 0);
    // The first map discards, the second appends without overwriting.
    std::vector<int64_t> mapTypes;
    for (const platform::gpu::CallRecord& call : m_test->calls())
        if (call.call == Call::Map)
            mapTypes.push_back(call.a);
    EXPECT_EQ(mapTypes.front(), int64_t(platform::gpu::kMapWriteDiscard));
    // By the second draw the constants are clean and need no Map, so the last Map recorded is the
    // ring's. Appending without overwriting leaves the first draw's vertices intact for a GPU that
    // may still be reading them.
    EXPECT_EQ(mapTypes.back(), int64_t(platform::gpu::kMapWriteNoOverwrite));
    // 1,025 units of 24 bytes do not fit a ring of 1,024.
    std::vector<uint8_t> tooMuch(1025 * 24);
    m_context->drawInlineVertices(vxgl::PRIMITIVE_TRIANGLE_LIST, 1025, tooMuch.data(), 24);
    // One unit too many drops the whole draw, so the count stays at 2 and no partial triangle list
    // goes out.
    EXPECT_EQ(m_test->draws().size(), 2u);
    expectNoValidationErrors();
}

// Full-screen strips whose vertex program reads nothing, or only the vertex id, draw with no
// input layout, whether or not a declaration is still bound from the draw before.
TEST_F(DrawingContextTest, InputFreeFullScreenStripDrawsWithNoInputLayout) {
    struct Case {
        shaderfile::VertexInputs inputs;
        bool keepDeclaration;
    };
    for (const Case& c :
         {Case{shaderfile::VertexInputs::None, false}, Case{shaderfile::VertexInputs::VertexId, false},
          Case{shaderfile::VertexInputs::VertexId, true}}) {
        // Gives each case its own number in a failure message: the inputs value times 2, plus 1
        // when the declaration is kept.
        SCOPED_TRACE(int(c.inputs) * 2 + int(c.keepDeclaration));
        const std::vector<uint8_t> program = shaderfile::programContainer(0, {"cDiff"}, c.inputs);
        vxgl::CDX11HLVertexShader* fullScreen =
            vxgl::createVertexShader(m_services.get(), program.data(), program.size());
        ASSERT_NE(fullScreen, nullptr);
        m_test->clearDraws();
        // A textured draw first binds a layout for the position and texture coordinates.
        bindAll();
        m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
        // The previous draw left a real layout bound. Taking it off for a program that reads no
        // vertex data must work both with the declaration removed and with it still set.
        m_context->setVertexShader(fullScreen);
        if (!c.keepDeclaration)
            m_context->setVertexDeclaration(nullptr);
        m_context->draw(vxgl::PRIMITIVE_TRIANGLE_STRIP, 0, 4);
        ASSERT_EQ(m_test->draws().size(), 2u);
        // An id of 0 in the draw record means no input layout was bound.
        EXPECT_NE(m_test->draws()[0].inputLayout, 0u);
        const platform::gpu::DrawRecord& strip = m_test->draws()[1];
        EXPECT_EQ(strip.inputLayout, 0u);
        EXPECT_EQ(strip.topology, uint32_t(platform::gpu::kTopologyTriangleStrip));
        EXPECT_EQ(strip.counts[0], 4u);
        // Having no layout is correct for these programs and must not be counted as a dropped
        // draw, unlike a program that reads a position and has no declaration.
        EXPECT_EQ(m_context->getDroppedDrawCount(vxgl::DroppedDraw::NoInputLayout), 0u);
        // Takes the program off the context before its release, and gives the next case a context
        // without leftovers.
        m_context->unbindAll();
        fullScreen->release();
        expectNoValidationErrors();
    }
}

// Each draw or dispatch that cannot be made is counted under its reason on the context and the
// services; only the first of a reason writes a line, naming the programs bound.
TEST_F(DrawingContextTest, DroppedDrawsAreCountedByReasonAndLoggedOnce) {
    platform::DebugOutputCapture capture;
    // Only the vertex program gets a name, so the logged line shows both forms: the name for one
    // and \"unnamed\" for the other.
    m_vertexShader->setDebugName("Lit vs 0");
    // Nothing is bound at this point, so the missing vertex program is the reason counted.
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    m_context->setVertexShader(m_vertexShader);
    m_context->setPixelShader(m_pixelShader);
    // The program reads a position and texture coordinates; without a declaration nothing feeds them.
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_STRIP, 0, 4);
    // There is still no declaration either, yet this draw is counted for its index buffer, and the
    // next two for their argument buffer and topology. Each dropped draw goes under one reason
    // only, and these are tested before the input layout.
    m_context->drawIndexed(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    m_context->drawInstancedIndirect(vxgl::PRIMITIVE_TRIANGLE_LIST, nullptr, 0);
    m_context->draw(10u, 0, 3);
    m_context->dispatch(1, 1, 1);
    m_context->dispatch(2, 1, 1);
    EXPECT_TRUE(m_test->draws().empty());
    EXPECT_EQ(m_context->getDrawCount(), 0u);
    using vxgl::DroppedDraw;
    const std::pair<DroppedDraw, uint64_t> expected[] = {
        {DroppedDraw::NoVertexProgram, 1},  {DroppedDraw::NoInputLayout, 2}, {DroppedDraw::NoIndexBuffer, 1},
        {DroppedDraw::NoArgumentBuffer, 1}, {DroppedDraw::NoTopology, 1},    {DroppedDraw::NoVertexData, 0},
        {DroppedDraw::NoComputeProgram, 2},
    };
    for (const auto& [reason, count] : expected) {
        SCOPED_TRACE(vxgl::getDroppedDrawName(reason));
        EXPECT_EQ(m_context->getDroppedDrawCount(reason), count);
        // This context is the only one drawing with these services, so their totals equal its own
        // counts.
        EXPECT_EQ(m_services->getDroppedDrawTotal(reason), count);
    }
    const std::string text = capture.text();
    EXPECT_NE(text.find("dx11: draw dropped (no vertex program): vertex program none, pixel program none\n"),
              std::string::npos)
        << text;
    EXPECT_NE(
        text.find("dx11: draw dropped (no input layout): vertex program Lit vs 0, pixel program unnamed\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("dx11: dispatch dropped (no compute program)\n"), std::string::npos) << text;
    // Counts the lines of draws and dispatches alike. Eight calls were dropped for six different
    // reasons, so six lines are expected; the reason with a count of 0 writes none.
    size_t lines = 0;
    for (size_t at = text.find(" dropped ("); at != std::string::npos; at = text.find(" dropped (", at + 1))
        ++lines;
    EXPECT_EQ(lines, 6u) << text;
    // A declaration feeding the program's inputs lets the same draw through.
    m_context->setVertexDeclaration(m_declaration);
    m_context->setVertexBuffer(0, m_stream, 24, 0, 1);
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    EXPECT_EQ(m_test->draws().size(), 1u);
    // The draw that went through leaves the count at 2: counters only grow on drops and are not
    // reset by success.
    EXPECT_EQ(m_context->getDroppedDrawCount(DroppedDraw::NoInputLayout), 2u);
    expectNoValidationErrors();
}

TEST_F(DrawingContextTest, ReapplyStateIssuesTheShadowAgainAfterACommandList) {
    bindAll();
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    // Executing a command list leaves the immediate GPU context in its default state.
    platform::gpu::DeviceContext* deferred = nullptr;
    // An empty command list is enough here, since executing any list without restoring the state
    // clears the immediate GPU context.
    ASSERT_EQ(m_device->CreateDeferredContext(0, &deferred), platform::gpu::kOk);
    platform::gpu::CommandList* list = nullptr;
    ASSERT_EQ(deferred->FinishCommandList(0, &list), platform::gpu::kOk);
    m_gpuContext->ExecuteCommandList(list, 0);
    list->Release();
    deferred->Release();
    // Confirms that the GPU context really lost the vertex program while the graphics context
    // still believes it bound; otherwise the checks after reapplyState would prove nothing.
    EXPECT_EQ(m_gpuContext->state().shaders[0].get(), nullptr);
    const float value[4] = {9, 9, 9, 9};
    // Written while the GPU context is bare, to show that reapplyState also uploads pending
    // constants and does not merely bind the old buffers.
    m_context->writeConstant128(0, vxgl::makeConstantHandle(0, 0, 1), value);
    m_context->reapplyState();
    EXPECT_EQ(m_gpuContext->state().shaders[0].get(), m_vertexShader->getShader());
    EXPECT_EQ(m_gpuContext->state().vertexBuffers[0].get(), m_stream->getBuffer());
    EXPECT_EQ(m_gpuContext->state().constantBuffers[0][0].get(), m_vertexShader->getBlocks()[0].buffer);
    // The upload belongs to reapplyState, so no slot is left dirty for the next draw.
    EXPECT_EQ(VxglProbe::constantDirtyMask(*m_context, 0), 0u);
    const auto bytes = m_test->subresourceBytes(m_vertexShader->getBlocks()[0].buffer, 0);
    float uploaded;
    std::memcpy(&uploaded, bytes.data(), 4);
    EXPECT_EQ(uploaded, 9.0f);
    // The next draw binds its states and layout again.
    m_gpuContext->OMSetRenderTargets(1, &m_renderTarget, nullptr);
    m_test->clearCalls();
    m_context->draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    // Topology, layout and rasterizer state are not issued by reapplyState but are marked as
    // unknown. The same draw as before therefore sets each of them once more.
    EXPECT_EQ(m_test->countCalls(Call::SetPrimitiveTopology), 1);
    EXPECT_EQ(m_test->countCalls(Call::SetInputLayout), 1);
    EXPECT_EQ(m_test->countCalls(Call::SetRasterizerState), 1);
    expectNoValidationErrors();
}

TEST_F(DrawingContextTest, SetTextureKeepsSlotForARecordWithoutItsViewAndEmptiesIt) {
    platform::gpu::Texture2DDesc desc;
    desc.Width = desc.Height = 2;
    desc.Format = platform::gpu::kFormatR8G8B8A8Unorm;
    desc.BindFlags = platform::gpu::kBindShaderResource;
    platform::gpu::Texture2D* texture = nullptr;
    platform::gpu::View* view = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &texture), platform::gpu::kOk);
    ASSERT_EQ(m_device->CreateShaderResourceView(texture, nullptr, &view), platform::gpu::kOk);
    // A record with a linear view only; its sRGB view stays null, which the next part of the test
    // depends on.
    vxgl::S_TEXTURE_DATA record{};
    record.resource = texture;
    record.linearView = view;
    record.samplerKey = vxgl::getDefaultTextureSamplerKey(1);
    // Stage 4, slot 3: the pixel stage's fourth texture. The record supplies both the view and the
    // sampler key for the slot.
    m_context->setTexture(4, 3, &record);
    EXPECT_EQ(m_gpuContext->state().resources[4][3].get(), view);
    EXPECT_EQ(VxglProbe::samplerKey(*m_context, 4, 3), 0x301415u);
    // sRGB selected but not made: nothing happens.
    vxgl::S_TEXTURE_DATA srgb = record;
    // The description now selects the sRGB view, which the record does not have. The slot keeps
    // the earlier view, as putting null there would take away a texture that still works.
    srgb.description = vxgl::kTextureSrgbSelected;
    m_test->clearCalls();
    m_context->setTexture(4, 3, &srgb);
    EXPECT_EQ(m_test->calls().size(), 0u);
    EXPECT_EQ(m_gpuContext->state().resources[4][3].get(), view);
    // Binding the same record again calls nothing; null empties the slot with the default sampler.
    m_context->setTexture(4, 3, &record);
    EXPECT_EQ(m_test->calls().size(), 0u);
    m_context->setTexture(4, 3, nullptr);
    EXPECT_EQ(m_gpuContext->state().resources[4][3].get(), nullptr);
    EXPECT_EQ(m_gpuContext->state().samplers[4][3].get(), m_services->getDefaultSampler());
    EXPECT_EQ(VxglProbe::samplerKey(*m_context, 4, 3), vxgl::kNoSamplerKey);
    // Out-of-range slots and stages are ignored.
    m_context->setTexture(4, 16, &record);
    m_context->setTexture(6, 0, &record);
    // The slot was emptied above, so these are ordinary releases of the creation references and
    // nothing stays bound.
    view->Release();
    texture->Release();
    expectNoValidationErrors();
}

TEST_F(GpuFixture, OutputViewCountFollowsTheHighestBoundSlot) {
    m_context = makeContext();
    platform::gpu::BufferDesc desc;
    desc.ByteWidth = 64;
    desc.BindFlags = platform::gpu::kBindUnorderedAccess;
    platform::gpu::Buffer* buffer = nullptr;
    platform::gpu::View* view = nullptr;
    ASSERT_EQ(m_device->CreateBuffer(&desc, nullptr, &buffer), platform::gpu::kOk);
    ASSERT_EQ(m_device->CreateUnorderedAccessView(buffer, nullptr, &view), platform::gpu::kOk);
    // Slots 1 and 5 are bound and 2 to 4 stay empty. The count is the highest bound slot plus one,
    // 6, since the views are handed over as one range from slot 0.
    m_context->setOutputUAV(1, view);
    m_context->setOutputUAV(5, view);
    EXPECT_EQ(m_context->getOutputUavCount(), 6u);
    m_context->setOutputUAV(5, nullptr);
    // Emptying slot 5 must search downwards past the empty slots 4, 3 and 2 to slot 1, which gives
    // 2. Simply taking one off would give 5.
    EXPECT_EQ(m_context->getOutputUavCount(), 2u);
    m_context->setOutputUAV(1, nullptr);
    EXPECT_EQ(m_context->getOutputUavCount(), 0u);
    view->Release();
    buffer->Release();
}

TEST_F(GpuFixture, AllocConstantDataKeepsTheOldBlockOnFailureAndCopiesWhatItKeeps) {
    m_context = makeContext();
    // The arguments are stage, slot, bytes to keep from the old block and new size. This is the
    // slot's first block, so there is nothing to keep and all 32 bytes start as zero.
    ASSERT_TRUE(m_context->allocConstantData(4, 2, 0, 32));
    EXPECT_EQ(VxglProbe::constantShadow(*m_context, 4, 2)[31], 0);
    const uint32_t word = 0xA5A5A5A5u;
    // A pattern at offset 4 of slot 2, used below to tell whether a block was kept, copied or
    // cleared.
    m_context->writeConstant32(4, vxgl::makeConstantHandle(2, 4, 1), word);
    m_allocator.refuseNext(1);
    // The new block is asked for before the old one is given up, so a refusal leaves the old size,
    // 32, and the old contents in place.
    EXPECT_FALSE(m_context->allocConstantData(4, 2, 32, 64));
    EXPECT_EQ(VxglProbe::constantShadowSize(*m_context, 4, 2), 32u);
    uint32_t kept;
    std::memcpy(&kept, VxglProbe::constantShadow(*m_context, 4, 2) + 4, 4);
    EXPECT_EQ(kept, word);
    ASSERT_TRUE(m_context->allocConstantData(4, 2, 32, 64));
    std::memcpy(&kept, VxglProbe::constantShadow(*m_context, 4, 2) + 4, 4);
    EXPECT_EQ(kept, word);
    // The first 32 bytes are copied and the added ones, 32 to 63, are zero, so a program never
    // reads leftover heap contents as constants.
    EXPECT_EQ(VxglProbe::constantShadow(*m_context, 4, 2)[63], 0);
    // copyLength 0 gives a zero-filled block.
    ASSERT_TRUE(m_context->allocConstantData(4, 2, 0, 64));
    std::memcpy(&kept, VxglProbe::constantShadow(*m_context, 4, 2) + 4, 4);
    EXPECT_EQ(kept, 0u);
}

// Every creation step that can fail, failed once: the context reports it and, once released,
// leaves no GPU object and no engine block behind.
TEST_F(GpuFixture, AFailureAtEveryCreationStepLeavesNothingBehind) {
    struct Step {
        const char* name;
        Call call;
        int allocationsBefore; // engine allocations that succeed before the refused one (call Count)
    } steps[] = {
        {"sampler cache storage", Call::Count, 0},
        {"blend cache storage", Call::Count, 2},
        {"blend extension pool", Call::Count, 3},
        {"depth-stencil cache storage", Call::Count, 4},
        {"timestamp block", Call::Count, 5},
        {"timestamp query", Call::CreateQuery, 0},
        {"default sampler", Call::CreateSamplerState, 0},
        {"inline-vertex ring", Call::CreateBuffer, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // The context gives back one GPU context reference when it is destroyed, so each round
        // adds one for it and the fixture keeps its own.
        m_gpuContext->AddRef();
        auto* context = new vxgl::CDX11GraphicsContext(m_gpuContext);
        context->addRef();
        if (step.call == Call::Count)
            m_allocator.refuseAfter(step.allocationsBefore);
        else
            m_test->failNext(step.call, 1);
        const bool initialized = context->initialize(vxgl::S_CONTEXT_CONFIG{}, &m_allocator, nullptr);
        // createResources is only tried after a successful initialize. A step may fail in either
        // of them, so the check is that they did not both succeed.
        const bool created = initialized && context->createResources({}, m_services.get(), 3);
        EXPECT_FALSE(initialized && created);
        // Clears both kinds of refusal in case the step did not use its own up; left armed, it
        // would hit the next round. For allocator steps CreateQuery merely stands in, as
        // Call::Count is no call that can fail.
        m_allocator.refuseNext(0);
        m_test->failNext(step.call == Call::Count ? Call::CreateQuery : step.call, 0);
        context->release();
        // The services' default sampler stays with the services.
        EXPECT_LE(platform::gpu::liveResourceObjects() - m_baseline, 1);
        EXPECT_EQ(m_allocator.liveBlocks(), 0u);
        // A context that failed half-way must also be gone from the services' list, or they would
        // later reach a destroyed object.
        EXPECT_TRUE(m_services->getContexts().empty());
    }
    // A refused debug name is no failure.
    m_test->failNext(Call::SetPrivateData, 1);
    // makeContext expects initialize and createResources to succeed, so the refused name is
    // checked in there. TearDown releases the context.
    m_context = makeContext();
}

TEST_F(GpuFixture, TimestampsArriveFrameCountMinusOneFramesLate) {
    const uint32_t frames = 3;
    m_context = makeContext(frames);
    EXPECT_TRUE(m_context->issueTimestamp(0));
    // An index can be issued once in a frame; a second issue would overwrite the tick the set
    // already has for it.
    EXPECT_FALSE(m_context->issueTimestamp(0)) << "second issue in one frame";
    // A set holds 16 queries, indices 0 to 15.
    EXPECT_FALSE(m_context->issueTimestamp(16)) << "index past the set";
    // Frame f issues at GPU tick 100 (f + 1); the GPU completes each frame before its read-back.
    std::vector<uint64_t> seen;
    for (uint32_t frame = 0; frame < 6; ++frame) {
        // Frame 0 already issued its timestamp above, and a second issue would be refused.
        if (frame > 0) {
            EXPECT_TRUE(m_context->issueTimestamp(0));
        }
        m_test->setGpuClock(100 * (frame + 1));
        m_test->completeGpuWork();
        // Reads the oldest set and moves on to the next one, which is why the same index can be
        // issued again in the following frame.
        m_context->readTimestamps(false, 1000);
        seen.push_back(m_context->getTimestamp(0));
    }
    // Read-back after frame f sees the set issued frames - 1 frames earlier.
    EXPECT_EQ(seen, (std::vector<uint64_t>{0, 0, 100, 200, 300, 400}));
    EXPECT_EQ(m_context->getTimestampFrequency(), 1000u);
    // A disjoint frame reads 0 ticks.
    m_context->readTimestamps(true, 1000);
    EXPECT_EQ(m_context->getTimestamp(0), 0u);
    // Three sets of 16 queries, all made with the context. Issuing and reading reuse them and
    // create none.
    EXPECT_EQ(m_test->countCalls(Call::CreateQuery), 3 * 16);
}

TEST_F(GpuFixture, AnIndexTheSetDidNotIssueReadsZeroNotAnOlderSetsValue) {
    const uint32_t frames = 2;
    m_context = makeContext(frames);
    // Frame 0 issues indices 0 and 1; frame 1 issues only index 0; frame 2 issues none.
    const std::vector<std::vector<uint32_t>> issued{{0, 1}, {0}, {}, {}};
    std::vector<std::pair<uint64_t, uint64_t>> seen;
    for (uint32_t frame = 0; frame < issued.size(); ++frame) {
        for (uint32_t index : issued[frame])
            EXPECT_TRUE(m_context->issueTimestamp(index));
        m_test->setGpuClock(100 * (frame + 1));
        m_test->completeGpuWork();
        m_context->readTimestamps(false, 1000);
        seen.emplace_back(m_context->getTimestamp(0), m_context->getTimestamp(1));
    }
    // With two sets, the read-back after frame f sees frame f - 1's set.
    EXPECT_EQ(seen, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 0}, {100, 100}, {200, 0}, {0, 0}}));
}

TEST_F(GpuFixture, NoTimestampQueriesAreMadeWhenTheConfigurationAsksForNone) {
    vxgl::S_CONTEXT_RESOURCE_CONFIG resources;
    resources.timestampQueries = 0;
    m_context = makeContext(3, vxgl::S_CONTEXT_CONFIG{}, resources);
    EXPECT_EQ(m_test->countCalls(Call::CreateQuery), 0);
    // Index 0 is refused as well, since there is no query behind it.
    EXPECT_FALSE(m_context->issueTimestamp(0));
}

// Turns its variable arguments into a va_list, the only way to reach beginEventv from a test. The
// result is kept in a local so that va_end runs before the return.
bool beginEventThroughList(vxgl::CDX11GraphicsContext& context, uint32_t color, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const bool begun = context.beginEventv(color, format, arguments);
    va_end(arguments);
    return begun;
}

TEST_F(GpuFixture, DebugEventsGoToTheAnnotationAsBoundedUtf16) {
    m_context = makeContext();
    m_test->clearCalls();
    // While events are off, both begin forms answer false and endEvent does nothing, so no call
    // may reach the GPU context.
    EXPECT_FALSE(m_context->beginEvent(0xFF0000FFu, "off"));
    EXPECT_FALSE(beginEventThroughList(*m_context, 0, "off %d", 1));
    m_context->endEvent();
    EXPECT_TRUE(m_test->calls().empty());
    ASSERT_TRUE(m_context->setEventsEnabled(true));
    // One character of three UTF-8 bytes and one of four. The second lies outside the 16-bit range
    // and must become a surrogate pair.
    EXPECT_TRUE(m_context->beginEvent(0, "Pass \xE2\x86\x92 \xF0\x9F\x8E\xAE"));
    m_context->endEvent();
    std::string longText(2000, 'x');
    EXPECT_TRUE(m_context->beginEventf(0, "%s", longText.c_str()));
    EXPECT_TRUE(beginEventThroughList(*m_context, 0, "Shadow %d/%d", 2, 4));
    const auto names = m_test->eventNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0], std::u16string(u"Pass \u2192 \U0001F3AE"));
    // beginEventf formats into 1,024 bytes.
    EXPECT_EQ(names[1].size(), 1023u);
    EXPECT_EQ(names[2], std::u16string(u"Shadow 2/4"));
    // Only the first event was ended after the switch went on; the endEvent made while events were
    // off was not passed on.
    EXPECT_EQ(m_test->countCalls(Call::EndEvent), 1);
}

TEST_F(GpuFixture, EventsCannotBeEnabledWithoutAnnotationOrMarkers) {
    // Armed before makeContext, because the context asks for the annotation interface while it is
    // being set up.
    m_test->failNext(Call::QueryAnnotation, 1);
    m_context = makeContext();
    EXPECT_FALSE(m_context->setEventsEnabled(true));
    EXPECT_FALSE(m_context->areEventsEnabled());
    // Switching off succeeds even when there is nothing to send events to; only switching on needs
    // a target.
    EXPECT_TRUE(m_context->setEventsEnabled(false));
}

// The marker library's functions, as a device's services would find them.
std::vector<std::pair<uint32_t, std::u16string>> g_markerBegins;
int g_markerEnds = 0;
// Copies the name into a string of its own, so the test can compare it after the caller's buffer
// is gone.
int recordMarkerBegin(uint32_t colour, const char16_t* name) {
    g_markerBegins.emplace_back(colour, name);
    return 0;
}
int recordMarkerEnd() {
    return ++g_markerEnds;
}
// Device services that hand out the two recording functions above in place of a real marker
// library, and count how often they are asked for them.
class MarkerServices : public vxgl::CDX11DeviceServices {
public:
    using CDX11DeviceServices::CDX11DeviceServices;
    bool loadEventMarkers(EventMarkerBegin& begin, EventMarkerEnd& end) override {
        ++loads;
        begin = &recordMarkerBegin;
        end = &recordMarkerEnd;
        return true;
    }
    int loads = 0;
};

TEST_F(GpuFixture, WithoutAnAnnotationEventsGoToTheMarkerLibraryWithItsColourOrder) {
    // The recorders write to globals that outlive a test, so they start from empty here.
    g_markerBegins.clear();
    g_markerEnds = 0;
    // The fixture's services are replaced before any context exists, as a context keeps using the
    // services it was created with.
    m_services = std::make_unique<MarkerServices>(&m_allocator, m_device);
    m_test->failNext(Call::QueryAnnotation, 1);
    m_context = makeContext();
    ASSERT_TRUE(m_context->setEventsEnabled(true));
    ASSERT_TRUE(m_context->beginEvent(0x11223344u, "Shadow"));
    m_context->endEvent();
    ASSERT_EQ(g_markerBegins.size(), 1u);
    // In 0x11223344 the bytes 22 and 44 change places while 11 and 33 stay, which gives
    // 0x11443322.
    EXPECT_EQ(g_markerBegins[0].first, 0x11443322u) << "first and third bytes exchanged";
    EXPECT_EQ(g_markerBegins[0].second, std::u16string(u"Shadow"));
    EXPECT_EQ(g_markerEnds, 1);
    // Switched off and on again, the functions found once are kept.
    ASSERT_TRUE(m_context->setEventsEnabled(false));
    ASSERT_TRUE(m_context->setEventsEnabled(true));
    // One load for two switches to on: the second finds the functions already there. The cast
    // holds because this test put a MarkerServices into m_services.
    EXPECT_EQ(static_cast<MarkerServices*>(m_services.get())->loads, 1);
    m_context->release();
    m_context = nullptr;
}

TEST_F(GpuFixture, DeferredContextForgetsItsBindingsAtFrameEnd) {
    platform::gpu::DeviceContext* deferredGpu = nullptr;
    ASSERT_EQ(m_device->CreateDeferredContext(0, &deferredGpu), platform::gpu::kOk);
    // The new context takes over the reference from CreateDeferredContext, so the test releases
    // only `deferred`.
    auto* deferred = new vxgl::CDX11GraphicsContext(deferredGpu);
    deferred->addRef();
    ASSERT_TRUE(deferred->initialize(vxgl::S_CONTEXT_CONFIG{}, &m_allocator, nullptr));
    ASSERT_TRUE(deferred->createResources({}, m_services.get(), 3));
    EXPECT_TRUE(deferred->isDeferred());
    const std::vector<uint8_t> pixel = dx11test::basicPixelProgram();
    vxgl::CDX11HLPixelShader* shader = vxgl::createPixelShader(m_services.get(), pixel.data(), pixel.size());
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(deferred->beginFrame());
    deferred->setPixelShader(shader);
    deferred->setTextureView(4, 0, nullptr, vxgl::kNoSamplerKey);
    deferred->endFrame();
    // The three lowest dirty bits are all set again, and the primitive code is back to none. The
    // next frame is recorded into a new list that starts from default state, so a binding believed
    // to be still there would be missing from it.
    EXPECT_EQ(deferred->getStateDirty() & 7u, 7u);
    EXPECT_EQ(deferred->getPrimitiveCode(), uint32_t(vxgl::PRIMITIVE_NONE));
    // The pixel program is forgotten: binding it again reaches the GPU context.
    m_test->clearCalls();
    deferred->setPixelShader(shader);
    // Counted on the deferred GPU context alone. Had endFrame kept its shadow, setting the same
    // program again would be filtered out and the count would be 0.
    EXPECT_EQ(m_test->countCalls(Call::SetShader, deferredGpu), 1);
    // Unbound before the release, so the context does not end up holding a released program.
    deferred->setPixelShader(nullptr);
    shader->release();
    deferred->release();
}

TEST_F(GpuFixture, AContextMadeAfterAProgramHasTheShadowBlocksItsConstantsNeed) {
    const std::vector<uint8_t> pixel = dx11test::basicPixelProgram();
    vxgl::CDX11HLPixelShader* shader = vxgl::createPixelShader(m_services.get(), pixel.data(), pixel.size());
    ASSERT_NE(shader, nullptr);
    // The services remember the size needed for each stage and slot from the programs made so far.
    // Stage 4, slot 0 needs at least the 32 bytes of the pixel program's Material block.
    const uint32_t needed = m_services->getConstantBufferSize(4, 0);
    ASSERT_GE(needed, 32u);
    platform::gpu::DeviceContext* laterGpu = nullptr;
    ASSERT_EQ(m_device->CreateDeferredContext(0, &laterGpu), platform::gpu::kOk);
    // This context did not exist when the program was made, so it could not be told to grow its
    // shadow then; it has to take the sizes from the services in createResources.
    auto* later = new vxgl::CDX11GraphicsContext(laterGpu);
    later->addRef();
    ASSERT_TRUE(later->initialize(vxgl::S_CONTEXT_CONFIG{}, &m_allocator, nullptr));
    ASSERT_TRUE(later->createResources({}, m_services.get(), 3));
    EXPECT_EQ(VxglProbe::constantShadowSize(*later, 4, 0), needed) << "the program's block, made before the context";
    // Slot 1 is compared as well, so the sizes must be taken over slot by slot and not just for
    // the slot the program uses.
    EXPECT_EQ(VxglProbe::constantShadowSize(*later, 4, 1), m_services->getConstantBufferSize(4, 1));
    shader->release();
    later->release();
}

} // namespace
