// Display lists and 2D batches on the executing context over the GPU seam:
// - replaying a recorded segment of 5,000 commands (cull mode, blend enable, four vertex
//   constants, a draw and the depth function, 1,000 times) through the executor table, against
//   calling the same context operations directly (what decoding the words costs);
// - 10,000 rectangles in 2D mode batched, against one draw per rectangle.
// Each iteration clears the seam's draw records inside the timing, in every variant alike.
#include <benchmark/benchmark.h>

#include "BenchAlignedHeap.h"
#include "BenchSeamDevice.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/DisplayList.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/Surface.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/dx11/GpuBuffers.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Each benchmark builds its own ListBenchScene, whose constructor opens the device, binds target,
// programs, declaration and stream on the context, and records the word segment. The timed loops
// bind none of these again and rely on the constructor's bindings. One loop hands the words to
// executeDisplayList, while its counterpart makes the same five context calls per group from the
// same index formulas, so a change to recordSegment has to be repeated there. The two rectangle
// benchmarks share drawRectangles and differ only in whether it flushes after each rectangle.
constexpr int kGroups = 1000;
constexpr int kRectangles = 10000;

// Copies the bit pattern instead of converting the value, because the segment holds raw 32-bit
// words: 1.0f becomes 0x3F800000, not 1.
uint32_t listBenchFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A device, a context drawing into one 64x64 target, a vertex and a pixel program, a declaration
// and a vertex stream.
struct ListBenchScene {
    benchsupport::PaddedAlignedHeap heap;
    platform::gpu::Device* device = nullptr;
    platform::gpu::DeviceContext* gpu = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> test;
    std::unique_ptr<vxgl::CDX11DeviceServices> services;
    vxgl::CDX11GraphicsContext* context = nullptr;
    vxgl::CDX11Surface* target = nullptr;
    vxgl::CDX11HLVertexShader* vertex = nullptr;
    vxgl::CDX11HLPixelShader* pixel = nullptr;
    vxgl::CDX11VertexDeclaration* declaration = nullptr;
    vxgl::CDX11VertexStream* stream = nullptr;
    std::vector<uint32_t> segment;

    ListBenchScene() {
        // Fills device, gpu, test and services through their addresses, so it has to come before
        // everything else in the constructor.
        benchsupport::openSeamDevice(&heap, &device, &gpu, &test, &services);
        context = new vxgl::CDX11GraphicsContext(gpu);
        context->addRef();
        context->initialize(vxgl::S_CONTEXT_CONFIG{}, &heap, nullptr);
        context->createResources({}, services.get(), 3);

        platform::gpu::Texture2DDesc desc;
        desc.Width = desc.Height = 64;
        desc.Format = platform::gpu::kFormatR8G8B8A8Unorm;
        desc.BindFlags = platform::gpu::kBindRenderTarget | platform::gpu::kBindShaderResource;
        platform::gpu::Texture2D* texture = nullptr;
        platform::gpu::View* view = nullptr;
        device->CreateTexture2D(&desc, nullptr, &texture);
        device->CreateRenderTargetView(texture, nullptr, &view);
        target = new vxgl::CDX11Surface(texture, view, 28, 64, 64);
        target->addRef();
        // The creation references end here; later drawing into target relies on the surface
        // keeping the view and texture alive.
        view->Release();
        texture->Release();

        const std::vector<uint8_t> vertexBytes = platform::gpu::ProgramBuilder(0)
                                                     .constantBuffer("Transform", 64, 0)
                                                     .variable("mWVP", 0, 64)
                                                     .input("POSITION", 0, 0)
                                                     .build();
        const std::vector<uint8_t> pixelBytes =
            platform::gpu::ProgramBuilder(4).constantBuffer("Material", 16, 0).variable("vColor", 0, 16).build();
        vertex = vxgl::createVertexShader(services.get(), vertexBytes.data(), vertexBytes.size());
        pixel = vxgl::createPixelShader(services.get(), pixelBytes.data(), pixelBytes.size());
        const vxgl::S_VERTEX_ELEMENT element{0, 0, vxgl::VERTEX_TYPE_FLOAT4, 0, vxgl::VERTEX_USAGE_POSITION, 0};
        declaration = new vxgl::CDX11VertexDeclaration(nullptr, &element, 1, 0);
        declaration->addRef();
        platform::gpu::BufferDesc streamDesc;
        // Room for three vertices of 16 bytes, the stride given to setVertexBuffer below, and so
        // just enough for the three-vertex draws.
        streamDesc.ByteWidth = 16 * 3;
        streamDesc.BindFlags = platform::gpu::kBindVertexBuffer;
        platform::gpu::Buffer* streamBuffer = nullptr;
        device->CreateBuffer(&streamDesc, nullptr, &streamBuffer);
        stream = new vxgl::CDX11VertexStream(streamBuffer);
        stream->addRef();
        streamBuffer->Release();

        vxgl::CDX11Surface* colors[1] = {target};
        context->pushColorTargets(colors, 1, true, 0, 0);
        context->setVertexShader(vertex);
        context->setPixelShader(pixel);
        context->setVertexDeclaration(declaration);
        context->setVertexBuffer(0, stream, 16, 0, 1);
        recordSegment();
    }

    // The segment both variants replay: five commands per group.
    void recordSegment() {
        for (int i = 0; i < kGroups; ++i) {
            // A group takes 12 words, so the segment holds 12,000. Group 5, for example, records
            // cull mode 3, blend enable 1, byte offset 16 with the floats 5 to 8, a draw, and
            // depth function 5.
            segment.push_back(vxgl::DLCMD_CULL_MODE | uint32_t(1 + i % 3) << 16);
            // The flag goes in at bit 24, unlike the operands shifted by 16 in the other commands;
            // bits 16 to 23 stay zero.
            segment.push_back(vxgl::DLCMD_BLEND_ENABLE | uint32_t(i & 1) << 24);
            // The 4 counts the float words that follow the offset word, so it must change together
            // with the loop that pushes them.
            segment.push_back(vxgl::DLCMD_CONSTANTS_VS | 4u << 16);
            // The byte offset cycles through 0, 16, 32 and 48; the last write ends at byte 64,
            // exactly the size of the Transform block.
            segment.push_back(0x00000000u + uint32_t(i % 4) * 16);
            for (int k = 0; k < 4; ++k)
                segment.push_back(listBenchFloat(float(i + k)));
            // The header's 3 and the two words after it are the three arguments of draw(3, 0, 3)
            // in the direct variant.
            segment.push_back(vxgl::DLCMD_DRAW | 3u << 16);
            segment.push_back(0);
            segment.push_back(3);
            // Coming after the draw, this value first affects the next group's draw. The last
            // group's 999 % 8 = 7 carries over into the first draw of the next replay.
            segment.push_back(vxgl::DLCMD_DEPTH_FUNC | uint32_t(i % 8) << 16);
        }
    }

    ~ListBenchScene() {
        // Undoes the constructor's pushColorTargets while the context and target still exist. The
        // services are then dropped before the device they were opened with.
        context->popRenderTargets();
        context->release();
        stream->release();
        declaration->release();
        pixel->release();
        vertex->release();
        target->release();
        services.reset();
        gpu->Release();
        device->Release();
    }
};

void BM_ReplaySegmentThroughExecutors(benchmark::State& state) {
    ListBenchScene scene;
    for (auto _ : state) {
        const bool ended =
            vxgl::executeDisplayList(*scene.context, scene.segment.data(), scene.segment.data() + scene.segment.size());
        benchmark::DoNotOptimize(ended);
        scene.test->clearDraws();
    }
    // Items are commands, 5,000 per iteration; the direct variant uses the same formula, so the
    // two rates can be compared.
    state.SetItemsProcessed(state.iterations() * kGroups * 5);
}
BENCHMARK(BM_ReplaySegmentThroughExecutors);

void BM_SameOperationsCalledDirectly(benchmark::State& state) {
    ListBenchScene scene;
    vxgl::CDX11GraphicsContext& context = *scene.context;
    for (auto _ : state) {
        for (int i = 0; i < kGroups; ++i) {
            context.setCullMode(uint32_t(1 + i % 3));
            context.setBlendEnable(0, (i & 1) != 0);
            // The same four floats as recorded for group i, but converted inside the timing,
            // whereas the replay reads them ready-made.
            const float values[4] = {float(i), float(i + 1), float(i + 2), float(i + 3)};
            context.writeConstantBytes(0, uint32_t(i % 4) * 16, values, 16);
            context.draw(3, 0, 3);
            context.setDepthFunc(uint32_t(i % 8));
        }
        scene.test->clearDraws();
    }
    state.SetItemsProcessed(state.iterations() * kGroups * 5);
}
BENCHMARK(BM_SameOperationsCalledDirectly);

void drawRectangles(ListBenchScene& scene, bool flushEach) {
    vxgl::CDX11GraphicsContext& context = *scene.context;
    context.beginPrimitive2D();
    const float uv[4] = {0, 0, 1, 1};
    for (int i = 0; i < kRectangles; ++i) {
        // Positions run through a 60 by 60 grid and repeat after 3,600 rectangles. Rectangle 3725
        // gets x = 5 and y = 62 % 60 = 2. The largest edge is 59 + 4 = 63, so every rectangle
        // stays inside the 64x64 target.
        const float x = float(i % 60);
        const float y = float(i / 60 % 60);
        const float rect[4] = {x, y, x + 4, y + 4};
        // Adding i gives every rectangle its own colour value. From i = 256 the sum carries into
        // the third byte (0xFF010000), but the top byte stays 0xFF up to the last one, 0xFF01260F.
        context.fillRect(rect, uv, 0xFF00FF00u + uint32_t(i), 0);
        if (flushEach)
            context.flushPrimitives();
    }
    // Ends 2D mode before the records are cleared, so that draws issued by the ending are cleared
    // as well and do not pile up over the iterations.
    context.endPrimitive2D();
    scene.test->clearDraws();
}

void BM_RectanglesBatched(benchmark::State& state) {
    ListBenchScene scene;
    for (auto _ : state)
        drawRectangles(scene, false);
    state.SetItemsProcessed(state.iterations() * kRectangles);
}
BENCHMARK(BM_RectanglesBatched);

void BM_RectanglesOneDrawEach(benchmark::State& state) {
    ListBenchScene scene;
    for (auto _ : state)
        drawRectangles(scene, true);
    state.SetItemsProcessed(state.iterations() * kRectangles);
}
BENCHMARK(BM_RectanglesOneDrawEach);

} // namespace

BENCHMARK_MAIN();
