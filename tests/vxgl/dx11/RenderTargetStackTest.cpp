// Render-target stack of the executing context: refused pushes, target binding with its texture
// hazards and pixel views, viewports and scissor rectangles, clears on the GPU and drawn, copies
// by GPU copy and by drawing, and the read-back into a stream.
#include "TargetTestSupport.h"
#include "vxgl/VxglProbe.h"

#include "vxgl/file/Stream.h"

#include <gtest/gtest.h>

namespace {

using dx11test::TargetFixture;
using platform::gpu::Call;

class ReadBackSink final : public vxgl::IOutputStream {
public:
    int32_t writeByte(uint8_t byte) override {
        bytes.push_back(byte);
        return 1;
    }
    uint64_t write(const void* buffer, uint64_t offset, uint64_t count) override {
        const auto* from = static_cast<const uint8_t*>(buffer) + offset;
        bytes.insert(bytes.end(), from, from + count);
        ++rows;
        return count;
    }
    std::vector<uint8_t> bytes;
    int rows = 0;
};

using RenderTargetStackTest = TargetFixture;

TEST_F(RenderTargetStackTest, RefusedPushesLeaveTheCurrentSetBound) {
    vxgl::CDX11Surface* small = dx11test::makeTargetSurface(m_device, 4, 8);
    vxgl::CDX11Surface* arrayed = dx11test::makeTargetSurface(m_device, 8, 8);
    vxgl::CDX11Surface* sampled = dx11test::makeTargetSurface(m_device, 8, 8, true);
    arrayed->m_arraySize = 2;
    sampled->m_multisampleIndex = 1;
    pushA();
    const uint64_t boundA = m_gpuContext->state().renderTargets[0]->id();
    struct Case {
        const char* name;
        vxgl::CDX11Surface* colors[2];
        uint32_t count;
        vxgl::CDX11Surface* depth;
    } cases[] = {
        {"depth of another size", {m_colorB, nullptr}, 1, dx11test::makeTargetSurface(m_device, 8, 4, true)},
        {"colour of another size", {m_colorB, small}, 2, nullptr},
        {"another array size", {m_colorB, arrayed}, 2, nullptr},
        {"another sample count", {m_colorB, nullptr}, 1, sampled},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_context->pushRenderTargetSet(c.colors, c.depth, c.count), nullptr);
        EXPECT_FALSE(m_context->pushRenderTargets(c.colors, c.depth, c.count, true, 0, 0, 1.0f, 0));
        EXPECT_EQ(m_context->getStackIndex(), 0);
        EXPECT_EQ(m_gpuContext->state().renderTargets[0]->id(), boundA);
    }
    cases[0].depth->release();
    small->release();
    arrayed->release();
    sampled->release();
}

TEST_F(RenderTargetStackTest, TheDepthLimitRefusesFurtherPushes) {
    m_context->release();
    vxgl::S_CONTEXT_CONFIG config;
    config.renderTargetStackDepth = 2;
    m_context = makeContext(3, config);
    vxgl::CDX11Surface* a[1] = {m_colorA};
    vxgl::CDX11Surface* b[1] = {m_colorB};
    EXPECT_TRUE(m_context->pushColorTargets(a, 1, true, 0, 0));
    EXPECT_TRUE(m_context->pushColorTargets(b, 1, true, 0, 0));
    EXPECT_FALSE(m_context->pushColorTargets(a, 1, true, 0, 0));
    EXPECT_EQ(m_context->getRenderTarget(0), m_colorB);
    EXPECT_EQ(m_gpuContext->state().renderTargets[0]->id(), m_colorB->getView()->id());
    m_context->popRenderTargets();
    EXPECT_EQ(m_gpuContext->state().renderTargets[0]->id(), m_colorA->getView()->id());
}

TEST_F(RenderTargetStackTest, BindingUnbindsTheTargetsTexturesAndBindsPixelViewsAboveTheColours) {
    platform::gpu::View* shaderView = nullptr;
    ASSERT_EQ(m_device->CreateShaderResourceView(m_colorA->getTexture(), nullptr, &shaderView), platform::gpu::kOk);
    platform::gpu::View* uav = nullptr;
    {
        platform::gpu::Texture2DDesc desc;
        desc.Width = desc.Height = 8;
        desc.Format = platform::gpu::kFormatR32Float;
        desc.BindFlags = platform::gpu::kBindUnorderedAccess;
        platform::gpu::Texture2D* texture = nullptr;
        ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &texture), platform::gpu::kOk);
        ASSERT_EQ(m_device->CreateUnorderedAccessView(texture, nullptr, &uav), platform::gpu::kOk);
        texture->Release();
    }
    m_context->setTextureView(4, 3, shaderView, 0x15);
    m_context->setTextureView(0, 1, shaderView, 0x15);
    m_context->setOutputUAV(2, uav);
    m_context->setMultisampleEnable(true);
    m_colorA->m_multisampleIndex = 1;
    m_depth->m_multisampleIndex = 1;
    pushA(true);
    const platform::gpu::PipelineState& state = m_gpuContext->state();
    EXPECT_FALSE(state.resources[4][3]);
    EXPECT_FALSE(state.resources[0][1]);
    EXPECT_EQ(VxglProbe::samplerKey(*m_context, 4, 3), vxgl::kNoSamplerKey);
    EXPECT_EQ(state.renderTargets[0]->id(), m_colorA->getView()->id());
    EXPECT_EQ(state.depthTarget->id(), m_depth->getView()->id());
    ASSERT_TRUE(state.outputUavs[2]);
    EXPECT_EQ(state.outputUavs[2]->id(), uav->id());
    EXPECT_NE(m_context->getRasterizerKey().bits & 16u, 0u) << "multisampling in force on a multisampled target";
    // A single-sample target turns it off while the request stays.
    vxgl::CDX11Surface* b[1] = {m_colorB};
    ASSERT_TRUE(m_context->pushColorTargets(b, 1, true, 0, 0));
    EXPECT_EQ(m_context->getRasterizerKey().bits & 16u, 0u);
    m_context->popRenderTargets();
    EXPECT_NE(m_context->getRasterizerKey().bits & 16u, 0u);
    m_context->setOutputUAV(2, nullptr);
    m_context->popRenderTargets();
    shaderView->Release();
    uav->Release();
}

TEST_F(RenderTargetStackTest, ViewportsLiveInTheSurfaceOnTheImmediateContextAndPopRestoresOnlyTheFirst) {
    pushA();
    const vxgl::S_VIEWPORT two[2] = {{4, 4, 1, 2, 0.0f, 0.5f}, {2, 2, 0, 0, 0.5f, 1.0f}};
    m_context->setViewports(2, two);
    EXPECT_EQ(m_gpuContext->state().viewportCount, 2u);
    EXPECT_EQ(m_gpuContext->state().scissorCount, 2u);
    EXPECT_EQ(m_gpuContext->state().scissors[1].right, 2);
    EXPECT_EQ(m_colorA->m_viewports[0].x, 1) << "kept in the surface";
    // A scissor list longer than the viewport count: stored, only as many applied as viewports.
    const vxgl::S_SURFACE_VIEWPORT rects[3] = {{0, 0, 1, 1}, {1, 1, 1, 1}, {2, 2, 1, 1}};
    m_context->setScissorRects(3, rects);
    EXPECT_EQ(m_gpuContext->state().scissorCount, 2u);
    EXPECT_EQ(m_context->getScissorAt(2).x, 2);

    vxgl::CDX11Surface* b[1] = {m_colorB};
    ASSERT_TRUE(m_context->pushColorTargets(b, 1, true, 0, 0));
    EXPECT_EQ(m_gpuContext->state().viewports[0].Width, 8.0f);
    m_context->popRenderTargets();
    const platform::gpu::PipelineState& state = m_gpuContext->state();
    ASSERT_EQ(state.viewportCount, 1u);
    EXPECT_EQ(state.viewports[0].TopLeftX, 1.0f);
    EXPECT_EQ(state.viewports[0].Width, 4.0f);
    EXPECT_EQ(state.viewports[0].MaxDepth, 0.5f);
    EXPECT_EQ(state.scissorCount, 1u);
    EXPECT_EQ(state.scissors[0].right, 1);
    m_context->popRenderTargets();

    // Pushed again without a reset, the surface brings its last viewport back.
    vxgl::CDX11Surface* a[1] = {m_colorA};
    ASSERT_TRUE(m_context->pushColorTargets(a, 1, false, 0, 0));
    EXPECT_EQ(m_context->getViewportAt(0).x, 1);
    m_context->popRenderTargets();
}

TEST_F(RenderTargetStackTest, ADeferredContextKeepsRectanglesInItsRecords) {
    platform::gpu::DeviceContext* deferred = nullptr;
    ASSERT_EQ(m_device->CreateDeferredContext(0, &deferred), platform::gpu::kOk);
    auto* context = new vxgl::CDX11GraphicsContext(deferred);
    context->addRef();
    ASSERT_TRUE(context->initialize({}, &m_allocator, nullptr));
    ASSERT_TRUE(context->createResources({}, m_services.get(), 0));
    vxgl::CDX11Surface* a[1] = {m_colorA};
    ASSERT_TRUE(context->pushColorTargets(a, 1, true, 0, 0));
    context->setViewport({2, 2, 3, 3, 0.0f, 1.0f});
    EXPECT_EQ(context->getViewportAt(0).x, 3);
    EXPECT_EQ(m_colorA->m_viewports[0].x, 0) << "the surface is not touched";
    EXPECT_EQ(context->readRenderTarget(nullptr, 0, 32), 0u);
    context->popRenderTargets();
    context->release();
}

TEST_F(RenderTargetStackTest, WholeClearsGoThroughTheGpuAndDrawNothing) {
    pushA(true);
    m_test->setLogging(true);
    m_test->clearCalls();
    m_context->clear(0, 0xFF0000FFu, 1.0f, 0);
    EXPECT_EQ(m_test->calls().size(), 0u) << "flags 0 do nothing";
    m_context->clear(vxgl::CLEAR_COLOR | vxgl::CLEAR_DEPTH | vxgl::CLEAR_STENCIL, 0x80FF0040u, 0.25f, 7);
    EXPECT_EQ(m_test->countCalls(Call::ClearRenderTargetView), 1);
    EXPECT_EQ(m_test->countCalls(Call::ClearDepthStencilView), 1);
    EXPECT_TRUE(m_test->draws().empty());
    EXPECT_EQ(texelOf(m_colorA, 7, 7), (std::vector<uint8_t>{0x40, 0x00, 0xFF, 0x80}));
}

TEST_F(RenderTargetStackTest, PartialClearsDrawAQuadIntoEveryColourTarget) {
    vxgl::CDX11Surface* both[2] = {m_colorA, m_colorB};
    ASSERT_TRUE(m_context->pushColorTargets(both, 2, true, 0, 0));
    m_context->setViewport({4, 2, 1, 3, 0.0f, 1.0f});
    m_context->setBlendEnable(0, true);
    m_context->setDepthEnable(true);
    m_test->clearDraws();
    m_context->clear(vxgl::CLEAR_COLOR, 0x11223344u, 1.0f, 0);
    const auto& draws = m_test->draws();
    ASSERT_EQ(draws.size(), 2u);
    // The clear draws with the alpha test off: the colour role's twin without it.
    vxgl::CDX11HLPixelShader* colourProgram = m_services->get2DUntestedPixelShader(0);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(draws[i].call, Call::DrawIndexed);
        EXPECT_EQ(draws[i].counts[0], 6u);
        EXPECT_EQ(draws[i].programs[4], idOf(colourProgram));
        EXPECT_EQ(draws[i].blend.RenderTarget[0].BlendEnable, 0u);
        EXPECT_EQ(draws[i].renderTargets[0], both[i]->getView()->id());
    }
    const auto vertices = dx11test::boundPrimitiveVertices(*m_test, m_gpuContext);
    ASSERT_GE(vertices.size(), 4u);
    // Top-left, bottom-left, bottom-right, top-right of the area x 1-5, y 3-5.
    EXPECT_EQ(vertices[0].x, 1.0f);
    EXPECT_EQ(vertices[0].y, 3.0f);
    EXPECT_EQ(vertices[2].x, 5.0f);
    EXPECT_EQ(vertices[2].y, 5.0f);
    EXPECT_EQ(vertices[3].color, 0x11223344u);
    // Everything is as it was, and both targets are bound again.
    EXPECT_NE(m_context->getBlendKey().control & 1u, 0u);
    EXPECT_NE(m_context->getDepthStencilKey().depth & 1u, 0u);
    EXPECT_FALSE(m_context->isPrimitive2D());
    EXPECT_EQ(m_gpuContext->state().renderTargets[1]->id(), m_colorB->getView()->id());
    m_context->popRenderTargets();
}

TEST_F(RenderTargetStackTest, AScissorInsideTheViewportMakesAWholeClearADraw) {
    pushA();
    m_context->setScissorEnable(true);
    m_context->setScissorRect({2, 2, 3, 3});
    m_test->setLogging(true);
    m_context->clear(vxgl::CLEAR_COLOR, 0xFFFFFFFFu, 1.0f, 0);
    EXPECT_EQ(m_test->countCalls(Call::ClearRenderTargetView), 0);
    ASSERT_EQ(m_test->draws().size(), 1u);
    const auto vertices = dx11test::boundPrimitiveVertices(*m_test, m_gpuContext);
    EXPECT_EQ(vertices[0].x, 2.0f);
    EXPECT_EQ(vertices[2].x, 5.0f);
}

TEST_F(RenderTargetStackTest, APartialDepthClearLeavesColourUntouched) {
    pushA(true);
    m_context->setViewport({4, 4, 0, 0, 0.0f, 1.0f});
    m_test->clearDraws();
    m_context->clear(vxgl::CLEAR_DEPTH | vxgl::CLEAR_STENCIL, 0xFFFFFFFFu, 0.5f, 3);
    ASSERT_EQ(m_test->draws().size(), 1u);
    const platform::gpu::DrawRecord& draw = m_test->draws()[0];
    EXPECT_EQ(draw.blend.RenderTarget[0].RenderTargetWriteMask, 0u);
    EXPECT_EQ(draw.depthStencil.DepthEnable, 1u);
    EXPECT_EQ(draw.depthStencil.DepthFunc, platform::gpu::kComparisonAlways);
    EXPECT_EQ(draw.depthStencil.StencilEnable, 1u);
    EXPECT_EQ(draw.stencilRef, 3u);
    // The quad carries the depth as its z.
    const auto vertices = dx11test::boundPrimitiveVertices(*m_test, m_gpuContext);
    EXPECT_EQ(vertices[0].z, dx11test::floatBits(0.5f));
    EXPECT_EQ(m_context->getBlendKey().writeMasks & 15u, 15u) << "write masks restored";
}

TEST_F(RenderTargetStackTest, EqualCopiesUseOneGpuCopyAndRectanglesAreClipped) {
    pushA();
    m_context->clear(vxgl::CLEAR_COLOR, 0xFF0000FFu, 1.0f, 0);
    m_test->setLogging(true);
    const vxgl::S_SURFACE_RECT source{6, 6, 10, 10}; // 2 x 2 inside the target
    const vxgl::S_SURFACE_RECT destination{0, 0, 2, 2};
    m_context->copyRenderTarget(0, &source, m_colorB, &destination);
    EXPECT_EQ(m_test->countCalls(Call::CopySubresourceRegion), 1);
    EXPECT_TRUE(m_test->draws().empty());
    EXPECT_EQ(texelOf(m_colorB, 1, 1), (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
    EXPECT_EQ(texelOf(m_colorB, 2, 2), (std::vector<uint8_t>{0, 0, 0, 0}));

    m_test->clearCalls();
    const vxgl::S_SURFACE_RECT outside{9, 9, 12, 12};
    m_context->copyRenderTarget(0, &outside, m_colorB, nullptr);
    EXPECT_EQ(m_test->countCalls(Call::CopySubresourceRegion), 0) << "nothing left after clipping";
    EXPECT_TRUE(m_test->draws().empty());
    m_context->popRenderTargets();
}

TEST_F(RenderTargetStackTest, ScaledCopiesAreDrawnAndRestoreEverything) {
    pushA();
    m_context->setViewport({5, 5, 1, 1, 0.25f, 0.75f});
    m_context->setBlendEnable(0, true);
    m_context->setAlphaTestEnable(true);
    const vxgl::S_SURFACE_RECT source{0, 0, 4, 4};
    const vxgl::S_SURFACE_RECT destination{0, 0, 8, 8};
    m_test->clearDraws();
    m_context->copyRenderTarget(0, &source, m_colorB, &destination);
    ASSERT_EQ(m_test->draws().size(), 1u);
    const platform::gpu::DrawRecord& draw = m_test->draws()[0];
    EXPECT_EQ(draw.renderTargets[0], m_colorB->getView()->id());
    EXPECT_EQ(draw.programs[4], idOf(m_services->get2DUntestedPixelShader(3))) << "the copy turns the alpha test off";
    ASSERT_NE(m_colorA->m_shaderView, nullptr) << "the view is kept on the target";
    EXPECT_EQ(draw.pixelResources[0], m_colorA->m_shaderView->id());
    EXPECT_EQ(draw.blend.RenderTarget[0].BlendEnable, 0u);
    const auto vertices = dx11test::boundPrimitiveVertices(*m_test, m_gpuContext);
    EXPECT_EQ(vertices[2].x, 8.0f);
    EXPECT_EQ(vertices[2].u, 0.5f);
    EXPECT_EQ(vertices[0].color, 0xFFFFFFFFu);

    EXPECT_EQ(m_context->getRenderTarget(0), m_colorA);
    const vxgl::S_VIEWPORT viewport = m_context->getViewportAt(0);
    EXPECT_EQ(viewport.x, 1);
    EXPECT_EQ(viewport.width, 5);
    EXPECT_EQ(viewport.maxDepth, 0.75f);
    EXPECT_NE(m_context->getBlendKey().control & 1u, 0u);
    EXPECT_FALSE(m_gpuContext->state().resources[4][0]) << "pixel slot 0 empty again";
    EXPECT_FALSE(m_gpuContext->state().shaders[4]) << "no pixel program was bound before";

    // A second drawn copy reuses the view.
    platform::gpu::View* view = m_colorA->m_shaderView;
    m_context->copyRenderTarget(0, &source, m_colorB, &destination);
    EXPECT_EQ(m_colorA->m_shaderView, view);
    m_context->popRenderTargets();
}

TEST_F(RenderTargetStackTest, ArraySliceTargetsAreCopiedWithTheArrayProgram) {
    platform::gpu::Texture2DDesc desc;
    desc.Width = desc.Height = 8;
    desc.ArraySize = 2;
    desc.Format = platform::gpu::kFormatR8G8B8A8Unorm;
    desc.BindFlags = platform::gpu::kBindRenderTarget | platform::gpu::kBindShaderResource;
    platform::gpu::Texture2D* texture = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &texture), platform::gpu::kOk);
    platform::gpu::ViewDesc sliceDesc;
    sliceDesc.Dimension = platform::gpu::kViewTexture2DArray;
    sliceDesc.FirstArraySlice = 1;
    sliceDesc.ArraySize = 1;
    platform::gpu::View* slice = nullptr;
    ASSERT_EQ(m_device->CreateRenderTargetView(texture, &sliceDesc, &slice), platform::gpu::kOk);
    auto* surface = new vxgl::CDX11Surface(texture, slice, 28, 8, 8);
    surface->addRef();
    surface->m_subresource = 1;
    slice->Release();
    texture->Release();
    vxgl::CDX11Surface* colors[1] = {surface};
    ASSERT_TRUE(m_context->pushColorTargets(colors, 1, true, 0, 0));
    const vxgl::S_SURFACE_RECT half{0, 0, 4, 4};
    m_test->clearDraws();
    m_context->copyRenderTarget(0, &half, m_colorB, nullptr);
    ASSERT_EQ(m_test->draws().size(), 1u);
    EXPECT_EQ(m_test->draws()[0].programs[4], idOf(m_services->get2DPixelShader(vxgl::kArrayCopyPixelProgram)));
    ASSERT_NE(surface->m_shaderView, nullptr);
    EXPECT_TRUE(surface->m_shaderViewArray);
    EXPECT_EQ(surface->m_shaderView->desc().FirstArraySlice, 1u);
    m_context->popRenderTargets();
    surface->release();
}

TEST_F(RenderTargetStackTest, PoppingWithTheDepthFlagCopiesTheDepthTarget) {
    platform::gpu::Texture2DDesc desc = m_depth->getTexture()->GetDesc();
    desc.BindFlags = 0;
    platform::gpu::Texture2D* copy = nullptr;
    ASSERT_EQ(m_device->CreateTexture2D(&desc, nullptr, &copy), platform::gpu::kOk);
    m_depth->m_secondResource = copy; // the surface releases it
    vxgl::CDX11Surface* colors[1] = {m_colorA};
    ASSERT_TRUE(m_context->pushRenderTargets(colors, m_depth, 1, true, vxgl::CLEAR_DEPTH | vxgl::CLEAR_STENCIL, 0,
                                             0.25f, 9));
    const std::vector<uint8_t> depthTexel = texelOf(m_depth, 1, 1);
    ASSERT_NE(depthTexel, std::vector<uint8_t>(depthTexel.size(), 0));
    EXPECT_EQ(m_test->texel(copy, 0, 1, 1), std::vector<uint8_t>(depthTexel.size(), 0));
    m_context->popRenderTargets(vxgl::kPopCopyDepth);
    EXPECT_EQ(m_test->texel(copy, 0, 1, 1), depthTexel);
}

TEST_F(RenderTargetStackTest, ReadBackPadsRowsWithZeros) {
    vxgl::CDX11Surface* small = dx11test::makeTargetSurface(m_device, 2, 2);
    vxgl::CDX11Surface* colors[1] = {small};
    ASSERT_TRUE(m_context->pushColorTargets(colors, 1, true, vxgl::CLEAR_COLOR, 0x04030201u));
    ReadBackSink sink;
    EXPECT_EQ(m_context->readRenderTarget(&sink, 0, 12), 24u);
    EXPECT_EQ(sink.rows, 2);
    const std::vector<uint8_t> row = {1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 0, 0};
    std::vector<uint8_t> expected = row;
    expected.insert(expected.end(), row.begin(), row.end());
    EXPECT_EQ(sink.bytes, expected);
    // Shorter rows are cut; a missing target or a refused staging texture gives 0.
    ReadBackSink shortSink;
    EXPECT_EQ(m_context->readRenderTarget(&shortSink, 0, 4), 8u);
    EXPECT_EQ(shortSink.bytes.size(), 8u);
    EXPECT_EQ(m_context->readRenderTarget(&shortSink, 1, 4), 0u);
    m_test->failNext(Call::CreateTexture2D);
    EXPECT_EQ(m_context->readRenderTarget(&shortSink, 0, 4), 0u);
    m_context->popRenderTargets();
    small->release();
}

} // namespace
