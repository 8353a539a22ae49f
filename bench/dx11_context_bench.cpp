// The executing graphics context against two peers over the same GPU seam, for one frame of 1,000
// draws with state churn (cull mode every draw, texture every second draw, blending every fifth,
// a 64-byte constant upload every draw):
// - the bare seam calls the context issues for that frame, made directly with the state objects
//   resolved beforehand (the floor: what the context costs on top of the GPU calls);
// - forwarding every setter to the seam at once, without a shadow (what the shadow saves).
// Each frame's draw records are cleared inside the timing by every variant alike. Also the state
// cache's lookup against std::map over the same 100 sampler keys.
#include <benchmark/benchmark.h>

#include "BenchAlignedHeap.h"
#include "BenchSeamDevice.h"
#include "vxgl/dx11/DeviceServices.h"
#include "vxgl/dx11/GraphicsContext.h"
#include "vxgl/dx11/InputLayoutSet.h"
#include "vxgl/dx11/ShaderObjects.h"
#include "vxgl/dx11/StateCache.h"
#include "vxgl/dx11/TextureData.h"
#include "vxgl/dx11/VertexDeclaration.h"
#include "vxgl/dx11/GpuBuffers.h"

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

// Every benchmark opens its own BenchScene, which binds the render target directly on the GPU
// context and leaves it bound. The three frame variants draw the same three vertices with the same
// matrix sequence: runContextFrame goes through the context's setters, while the other two use
// objects that ResolvedStates looked up before the timing. The bare variant encodes in its index
// tests when a state changes, so those tests must follow the change periods in runContextFrame.
// The two lookup benchmarks at the end walk the same shuffled keys, generated by CacheKeys from a
// fixed seed.
constexpr int kDrawsPerFrame = 1000;

// A device with a render target, two textures, one vertex and one pixel program and a vertex
// stream, shared by the three variants.
struct BenchScene {
    benchsupport::PaddedAlignedHeap heap;
    platform::gpu::Device* device = nullptr;
    platform::gpu::DeviceContext* gpu = nullptr;
    std::unique_ptr<platform::gpu::GpuTest> test;
    std::unique_ptr<vxgl::CDX11DeviceServices> services;
    vxgl::CDX11GraphicsContext* context = nullptr;
    platform::gpu::Texture2D* target = nullptr;
    platform::gpu::View* targetView = nullptr;
    platform::gpu::Texture2D* textures[2] = {};
    vxgl::S_TEXTURE_DATA records[2] = {};
    vxgl::CDX11HLVertexShader* vertex = nullptr;
    vxgl::CDX11HLPixelShader* pixel = nullptr;
    vxgl::CDX11VertexDeclaration* declaration = nullptr;
    vxgl::CDX11VertexStream* stream = nullptr;
    // Only element 0 is ever changed, to the draw's index, so each upload differs from the one
    // before it.
    float matrix[16] = {};

    BenchScene() {
        benchsupport::openSeamDevice(&heap, &device, &gpu, &test, &services);
        context = new vxgl::CDX11GraphicsContext(gpu);
        context->addRef();
        context->initialize(vxgl::S_CONTEXT_CONFIG{}, &heap, nullptr);
        context->createResources({}, services.get(), 3);

        platform::gpu::Texture2DDesc desc;
        desc.Width = desc.Height = 4;
        desc.Format = platform::gpu::kFormatR8G8B8A8Unorm;
        desc.BindFlags = platform::gpu::kBindRenderTarget;
        device->CreateTexture2D(&desc, nullptr, &target);
        device->CreateRenderTargetView(target, nullptr, &targetView);
        // Bound past the context, straight on the GPU; none of the variants binds a target
        // afterwards, so all of them draw into this one.
        gpu->OMSetRenderTargets(1, &targetView, nullptr);
        // The description is reused for the two textures, with only the bind flags changed, so
        // they are 4x4 in the same format as the target.
        desc.BindFlags = platform::gpu::kBindShaderResource;
        for (int i = 0; i < 2; ++i) {
            device->CreateTexture2D(&desc, nullptr, &textures[i]);
            records[i].resource = textures[i];
            device->CreateShaderResourceView(textures[i], nullptr, &records[i].linearView);
            // Both records carry the same sampler key, so switching texture never calls for
            // another sampler. That is why the bare variant can set its sampler once per frame.
            records[i].samplerKey = vxgl::getDefaultTextureSamplerKey(1);
        }
        const std::vector<uint8_t> vertexBytes = platform::gpu::ProgramBuilder(0)
                                                     .constantBuffer("Transform", 64, 0)
                                                     .variable("mWVP", 0, 64)
                                                     .input("POSITION", 0, 0)
                                                     .build();
        const std::vector<uint8_t> pixelBytes =
            platform::gpu::ProgramBuilder(4).constantBuffer("Material", 16, 0).variable("vColor", 0, 16).build();
        vertex = vxgl::createVertexShader(services.get(), vertexBytes.data(), vertexBytes.size());
        pixel = vxgl::createPixelShader(services.get(), pixelBytes.data(), pixelBytes.size());
        const vxgl::S_VERTEX_ELEMENT element{0, 0, 3, 0, 0, 0};
        declaration = new vxgl::CDX11VertexDeclaration(nullptr, &element, 1, 0);
        declaration->addRef();
        platform::gpu::BufferDesc buffer;
        // 48 bytes, which is three vertices at the stride of 16 that every variant passes.
        buffer.ByteWidth = 16 * 3;
        buffer.BindFlags = platform::gpu::kBindVertexBuffer;
        platform::gpu::Buffer* vertices = nullptr;
        device->CreateBuffer(&buffer, nullptr, &vertices);
        stream = new vxgl::CDX11VertexStream(vertices);
        stream->addRef();
        vertices->Release();
    }

    ~BenchScene() {
        // The context goes first, while the stream, declaration, programs and textures it was
        // given still exist. The services and the test access are dropped before the device
        // itself.
        context->release();
        stream->release();
        declaration->release();
        pixel->release();
        vertex->release();
        for (auto& record : records)
            record.linearView->Release();
        for (auto* texture : textures)
            texture->Release();
        targetView->Release();
        target->Release();
        services.reset();
        test.reset();
        gpu->Release();
        device->Release();
    }
};

// With clear set to false the frame's draw records stay in place, so that the caller can count and
// check them; the caller then has to clear them itself.
void runContextFrame(BenchScene& scene, bool clear = true) {
    vxgl::CDX11GraphicsContext& context = *scene.context;
    context.setVertexShader(scene.vertex);
    context.setPixelShader(scene.pixel);
    context.setVertexDeclaration(scene.declaration);
    context.setVertexBuffer(0, scene.stream, 16, 0, 1);
    for (int i = 0; i < kDrawsPerFrame; ++i) {
        // All three state setters are called on every draw, whether or not the value changes. Cull
        // mode alternates between 2 and 3.
        context.setCullMode(i % 2 == 0 ? 2 : 3);
        // Draws 0 and 1 use record 0, draws 2 and 3 record 1, then record 0 again. The frame ends
        // on record 1, so the next frame begins with a change.
        context.setTexture(4, 0, &scene.records[(i / 2) % 2]);
        // Off for draws 0 to 4, on for 5 to 9, and so on. Draw 999 has blending on, so draw 0 of
        // the next frame switches it off again.
        context.setBlendEnable(0, (i / 5) % 2 == 1);
        scene.matrix[0] = float(i);
        // Four registers of four floats each make up the 64 bytes of the matrix, the whole
        // Transform block.
        context.writeConstantRegisters(0, vxgl::makeConstantHandle(0, 0, 4), 0, 4, scene.matrix);
        context.draw(vxgl::PRIMITIVE_TRIANGLE_LIST, 0, 3);
    }
    if (clear)
        scene.test->clearDraws();
}

void BM_ContextFrameWithStateChurn(benchmark::State& state) {
    BenchScene scene;
    // Every draw of the frame must reach the GPU cleanly, or the comparison means nothing.
    runContextFrame(scene, false);
    // Both tests are needed: the count catches draws that were dropped, the error list catches
    // draws that were recorded but invalid. The return comes before the timed loop, so no time is
    // reported for a broken frame.
    if (scene.test->draws().size() != size_t(kDrawsPerFrame) || !scene.test->validationErrors().empty()) {
        state.SkipWithError("the context's frame did not draw cleanly");
        return;
    }
    // Drops the 1,000 records of the check, which would otherwise be cleared within the first
    // timed frame.
    scene.test->clearDraws();
    for (auto _ : state)
        runContextFrame(scene);
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_ContextFrameWithStateChurn)->Unit(benchmark::kMicrosecond);

// The GPU objects the context would resolve, made once.
struct ResolvedStates {
    platform::gpu::RasterizerState* rasterizer[2];
    platform::gpu::BlendState* blend[2];
    platform::gpu::DepthStencilState* depth;
    platform::gpu::SamplerState* sampler;
    platform::gpu::InputLayout* layout;

    // The members are plain pointers, and the struct has no destructor and releases nothing. The
    // benchmarks declare it after the scene, so it is gone before the scene closes the device.
    explicit ResolvedStates(BenchScene& scene) {
        // Index 0 serves the even draws and index 1 the odd ones, where runContextFrame sets cull
        // mode 2 and 3.
        rasterizer[0] = scene.context->findRasterizerState(vxgl::packRasterizerKey({4, 0}));
        rasterizer[1] = scene.context->findRasterizerState(vxgl::packRasterizerKey({6, 0}));
        // A local copy of the context's current key, so setting the bit below leaves the context
        // alone. The first lookup has to come before that change, otherwise both entries would be
        // found with the same key.
        vxgl::S_BLEND_KEY blendKey = scene.context->getBlendKey();
        blend[0] = scene.context->findBlendState(blendKey);
        blendKey.control |= 1;
        blend[1] = scene.context->findBlendState(blendKey);
        depth = scene.context->findDepthStencilState(vxgl::packDepthStencilKey(scene.context->getDepthStencilKey()));
        sampler = scene.context->findSamplerState(vxgl::getDefaultTextureSamplerKey(1));
        // getInputLayout receives the whole array, so all 32 entries are set although only slot 0
        // has a stream.
        int32_t steps[32];
        for (int32_t& step : steps)
            step = 1;
        layout = scene.vertex->getInputLayoutSet()->getInputLayout(scene.declaration, steps, scene.vertex);
    }
};

// Maps the first constant block of the vertex program and overwrites all 64 bytes. A discarding
// map does not keep the old contents, so a partial copy would leave the rest undefined. If mapping
// fails, both the copy and the unmap are skipped and the caller's draw still goes ahead.
void uploadMatrix(BenchScene& scene, int draw) {
    platform::gpu::Buffer* buffer = scene.vertex->getBlocks()[0].buffer;
    platform::gpu::MappedSubresource mapped;
    scene.matrix[0] = float(draw);
    if (platform::gpu::succeeded(scene.gpu->Map(buffer, 0, platform::gpu::kMapWriteDiscard, 0, &mapped))) {
        std::memcpy(mapped.pData, scene.matrix, 64);
        scene.gpu->Unmap(buffer, 0);
    }
}

void BM_BareSeamCallsOfTheSameFrame(benchmark::State& state) {
    BenchScene scene;
    ResolvedStates resolved(scene);
    platform::gpu::Buffer* vertices = scene.stream->getBuffer();
    platform::gpu::Buffer* constants = scene.vertex->getBlocks()[0].buffer;
    const uint32_t stride = 16, offset = 0;
    for (auto _ : state) {
        // These eight calls are made once per frame but inside the timing, because their values
        // hold for all 1,000 draws.
        scene.gpu->VSSetShader(scene.vertex->getShader());
        scene.gpu->PSSetShader(scene.pixel->getShader());
        scene.gpu->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
        scene.gpu->IASetPrimitiveTopology(platform::gpu::kTopologyTriangleList);
        scene.gpu->IASetInputLayout(resolved.layout);
        scene.gpu->OMSetDepthStencilState(resolved.depth, 0);
        // One binding is enough, since uploadMatrix rewrites the contents of this same buffer
        // object for each draw.
        scene.gpu->VSSetConstantBuffers(0, 1, &constants);
        scene.gpu->PSSetSamplers(0, 1, &resolved.sampler);
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            scene.gpu->RSSetState(resolved.rasterizer[i % 2]);
            // The texture index (i / 2) % 2 can only change at an even i: draw 0 sets view 0, draw
            // 2 view 1, draw 4 view 0.
            if (i % 2 == 0)
                scene.gpu->PSSetShaderResources(0, 1, &scene.records[(i / 2) % 2].linearView);
            // Blending changes at multiples of five: off at draw 0, on at 5, off at 10. Together
            // with the eight calls above, a frame makes 8 + 1,000 + 500 + 200 = 1,708 state calls.
            if (i % 5 == 0)
                scene.gpu->OMSetBlendState(resolved.blend[(i / 5) % 2], nullptr, 0xFFFFFFFFu);
            uploadMatrix(scene, i);
            scene.gpu->Draw(3, 0);
        }
        scene.test->clearDraws();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_BareSeamCallsOfTheSameFrame)->Unit(benchmark::kMicrosecond);

void BM_ForwardingEverySetter(benchmark::State& state) {
    BenchScene scene;
    ResolvedStates resolved(scene);
    platform::gpu::Buffer* vertices = scene.stream->getBuffer();
    platform::gpu::Buffer* constants = scene.vertex->getBlocks()[0].buffer;
    const uint32_t stride = 16, offset = 0;
    for (auto _ : state) {
        // Eleven state calls go out for every draw, 11,000 per frame, and most of them repeat the
        // value already set. The index formulas are those of the bare variant, so the GPU sees the
        // same state at each draw.
        for (int i = 0; i < kDrawsPerFrame; ++i) {
            scene.gpu->VSSetShader(scene.vertex->getShader());
            scene.gpu->PSSetShader(scene.pixel->getShader());
            scene.gpu->IASetVertexBuffers(0, 1, &vertices, &stride, &offset);
            scene.gpu->IASetInputLayout(resolved.layout);
            scene.gpu->RSSetState(resolved.rasterizer[i % 2]);
            scene.gpu->PSSetShaderResources(0, 1, &scene.records[(i / 2) % 2].linearView);
            scene.gpu->PSSetSamplers(0, 1, &resolved.sampler);
            scene.gpu->OMSetBlendState(resolved.blend[(i / 5) % 2], nullptr, 0xFFFFFFFFu);
            scene.gpu->OMSetDepthStencilState(resolved.depth, 0);
            uploadMatrix(scene, i);
            scene.gpu->VSSetConstantBuffers(0, 1, &constants);
            scene.gpu->IASetPrimitiveTopology(platform::gpu::kTopologyTriangleList);
            scene.gpu->Draw(3, 0);
        }
        scene.test->clearDraws();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerFrame);
}
BENCHMARK(BM_ForwardingEverySetter)->Unit(benchmark::kMicrosecond);

// 100 sampler keys, looked up in a shuffled order.
struct CacheKeys {
    std::vector<uint64_t> keys;
    std::vector<uint64_t> order;
    CacheKeys() {
        // The fixed seed gives both lookup benchmarks the same keys in the same order.
        std::mt19937_64 random(7);
        // The mask keeps the low 23 bits. Duplicates are not filtered out; a repeated key would
        // leave std::map with fewer than 100 entries, as emplace keeps the first.
        for (int i = 0; i < 100; ++i)
            keys.push_back(random() & 0x00000000007FFFFFull);
        order = keys;
        std::shuffle(order.begin(), order.end(), random);
    }
};

void BM_StateCacheLookup(benchmark::State& state) {
    BenchScene scene;
    CacheKeys keys;
    // Declared after the scene and therefore destroyed before it, while the heap and the device
    // still exist.
    vxgl::CDX11StateCache<platform::gpu::SamplerState> cache;
    // The 100 matches the number of keys made by CacheKeys, so the two should be changed together.
    cache.init(&scene.heap, 100, false);
    platform::gpu::SamplerState* sampler = scene.services->getDefaultSampler();
    for (uint64_t key : keys.keys) {
        // All 100 entries share one sampler, so the loop takes one reference for each entry it
        // inserts.
        sampler->AddRef();
        cache.insert(key, nullptr, sampler);
    }
    size_t at = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.find(keys.order[at], nullptr));
        // Wraps by comparison, from index 99 back to 0. Every key looked up was inserted above, so
        // only hits are timed.
        at = at + 1 == keys.order.size() ? 0 : at + 1;
    }
}
BENCHMARK(BM_StateCacheLookup);

void BM_StdMapLookup(benchmark::State& state) {
    BenchScene scene;
    CacheKeys keys;
    std::map<uint64_t, platform::gpu::SamplerState*> map;
    // The map stores bare pointers and takes no references, so the sampler has to be kept alive by
    // the scene.
    for (uint64_t key : keys.keys)
        map.emplace(key, scene.services->getDefaultSampler());
    size_t at = 0;
    for (auto _ : state) {
        auto found = map.find(keys.order[at]);
        // The end test is part of the timed work; it turns a miss into null rather than
        // dereferencing the end iterator.
        benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
        at = at + 1 == keys.order.size() ? 0 : at + 1;
    }
}
BENCHMARK(BM_StdMapLookup);

} // namespace

BENCHMARK_MAIN();
