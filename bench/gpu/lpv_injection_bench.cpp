// The light propagation volume's injection draw alone on the Vulkan executor, with the engine's
// programs: one point per texel of a 256 x 256 reflective shadow map (flux and normal in 16-bit
// floats, as the game's map holds them, depth in 32-bit floats) into the red, green and blue
// volumes (four 16-bit floats a cell, each attached as the array of its slices), added as the
// scatter injection blends, for maps of which one, four and seven texels in eight are lit. Each
// item is the targets' clears, the draw, a flush and a one-texel read-back; each reports a hash of
// the three volumes its first draw made, for comparing a changed program with the one before.
// Besides the engine's programs (form 0), two other forms of its vertex program draw the same
// points (test/LightInjectionForms.hlsl): the map read as storage images (form 1), and the point's
// slice written by the vertex program with no geometry program (form 2); a form that draws the
// same reports the engine's hash for the same map.
//
// The volumes are the game's 32 x 32 x 32 cells, and, as a measure of what that size costs on the
// software rasterizer, 128 cells wide with the same points spread over them: that device bins a
// draw by 64 x 64 pixel tiles across every layer, so all the points drawn into a 32-wide slice
// land in one tile and are rasterized by one of its threads, however many it has.
// Run pinned, as the game runs on the software device:
//   LP_NUM_THREADS=2 taskset -c 0,1 lpv_injection_bench --benchmark_enable_random_interleaving=true
#include "GpuBenchDevice.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"
#include "shaderprograms/TestShaderPrograms.h"

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace platform::gpu;

constexpr uint32_t kMap = 256;
constexpr uint32_t kSide = 32; // the volumes' height and depth, and the game's width

float word(int32_t value) { return std::bit_cast<float>(value); }

// The 16-bit float of a value (the mantissa rounded to nearest); magnitudes below the normal range
// become 0, which the map's values (0 to 1) lose nothing by.
uint16_t halfBits(float value) {
    if (std::fabs(value) < 6.103515625e-05f)
        return 0;
    int exponent = 0;
    const float mantissa = std::frexp(std::fabs(value), &exponent);
    const uint32_t fraction = uint32_t(std::lround((mantissa * 2.0f - 1.0f) * 1024.0f));
    const uint32_t bits = (uint32_t(exponent - 1 + 15) << 10) + fraction;
    return uint16_t((value < 0.0f ? 0x8000u : 0u) | bits);
}

// A map of which `litEighths` texels in eight are lit (the others carry no light, as where the map
// saw nothing), with normals turning across it and depths spread through the cascade.
struct MapTexels {
    std::vector<float> flux, normal, depth;
};
MapTexels makeMap(uint32_t litEighths) {
    MapTexels m;
    for (uint32_t y = 0; y < kMap; ++y)
        for (uint32_t x = 0; x < kMap; ++x) {
            const bool lit = (x * 7 + y * 3) % 8 < litEighths;
            const float a = float(x) * 0.05f, b = float(y) * 0.03f;
            m.flux.insert(m.flux.end(), {lit ? 0.5f + 0.002f * float(x % 97) : 0.0f, lit ? 0.3f : 0.0f,
                                         lit ? 0.1f + 0.003f * float(y % 61) : 0.0f, 1.0f});
            const float nx = std::sin(a) * std::cos(b), ny = std::cos(a), nz = std::sin(a) * std::sin(b);
            m.normal.insert(m.normal.end(), {nx * 0.5f + 0.5f, ny * 0.5f + 0.5f, nz * 0.5f + 0.5f, 0.0f});
            m.depth.push_back(0.05f + 0.9f * float((x * 13 + y * 29) % 256) / 256.0f);
        }
    return m;
}

void BM_InjectionDraw(benchmark::State& state) {
    const uint32_t litEighths = uint32_t(state.range(0));
    const uint32_t width = uint32_t(state.range(1));
    const int64_t form = state.range(2);
    // Released, with all it keeps, when the case returns.
    benchgpu::GpuBenchDevice fixture;
    if (const std::string why = fixture.openDevice(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    Device* device = fixture.device();
    DeviceContext* context = fixture.context();
    auto keep = [&fixture](auto* object) { return fixture.keep(object); };
    // The constants: the map's clip space onto the cascade's box (x and y halved and centred,
    // depth as z), half a cell along the normal, cascade 0.
    const std::map<std::string, std::vector<float>> values = {
        {"mP2LPV", {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1}},
        {"nRSMWidth", {word(kMap)}},
        {"nRSMHeight", {word(kMap)}},
        {"nLPV3DWidth", {word(int32_t(width))}},
        {"nLPV3DHeight", {word(kSide)}},
        {"nLPV3DDepth", {word(kSide)}},
        {"fDisplacement", {1.0f}},
        {"nCasLevel", {word(0)}},
        {"nFace", {word(0)}},
        {"nArraySlice", {word(-1)}},
        {"fFluxScale", {1.0f}},
        {"fScatterInjection", {0.0f}}};
    bool failed = false;
    auto program = [&](int stage, const char* name) -> Shader* {
        const std::span<const uint8_t> bytes =
            std::string_view(name).starts_with("lpv_bench") ? shaderprograms::test::findProgram(name)
                                                            : shaderprograms::findProgram(name);
        Shader* shader = nullptr;
        ProgramImage image;
        if (bytes.empty() || device->CreateShader(stage, bytes.data(), bytes.size(), &shader) != kOk ||
            !readProgram(bytes.data(), bytes.size(), image)) {
            failed = true;
            return nullptr;
        }
        keep(shader);
        for (const ProgramConstantBuffer& block : image.constantBuffers) {
            std::vector<uint8_t> data((block.size + 15) / 16 * 16);
            for (const ProgramVariable& variable : block.variables)
                if (const auto value = values.find(variable.name); value != values.end())
                    std::memcpy(data.data() + variable.offset, value->second.data(),
                                std::min<size_t>(value->second.size() * 4, variable.size));
            for (const ProgramResource& resource : image.resources)
                if (resource.type == kInputCBuffer && resource.name == block.name) {
                    BufferDesc desc;
                    desc.ByteWidth = uint32_t(data.size());
                    desc.BindFlags = kBindConstantBuffer;
                    SubresourceData initial;
                    initial.pSysMem = data.data();
                    Buffer* buffer = nullptr;
                    if (device->CreateBuffer(&desc, &initial, &buffer) != kOk) {
                        failed = true;
                        continue;
                    }
                    keep(buffer);
                    context->SetConstantBuffers(stage, resource.bindPoint, 1, &buffer);
                }
        }
        return shader;
    };
    const char* const vertexNames[] = {"demo_lpv_inject_vertex", "lpv_bench_inject_storage",
                                       "lpv_bench_inject_layered"};
    Shader* vertex = program(0, vertexNames[form]);
    const bool layered = form == 2;
    Shader* geometry = layered ? nullptr : program(3, "demo_lpv_inject_geometry");
    Shader* pixel = program(4, "demo_lpv_inject_pixel");

    const MapTexels texels = makeMap(litEighths);
    // The maps are made for unordered access, as the game's normal map is, so that the storage form
    // can read them; the other forms sample them as textures.
    auto map = [&](const std::vector<float>& words, Format format) -> View* {
        const bool half = format == kFormatR16G16B16A16Float;
        std::vector<uint16_t> halves;
        for (float value : words)
            halves.push_back(halfBits(value));
        Texture2DDesc desc;
        desc.Width = kMap;
        desc.Height = kMap;
        desc.Format = format;
        desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
        SubresourceData data;
        data.pSysMem = half ? static_cast<const void*>(halves.data()) : words.data();
        data.SysMemPitch = kMap * (half ? 8u : 4u);
        Texture2D* texture = nullptr;
        View* view = nullptr;
        if (device->CreateTexture2D(&desc, &data, &texture) != kOk ||
            device->CreateShaderResourceView(keep(texture), nullptr, &view) != kOk) {
            failed = true;
            return nullptr;
        }
        return keep(view);
    };
    std::array<View*, 3> inputs = {map(texels.flux, kFormatR16G16B16A16Float),
                                   map(texels.normal, kFormatR16G16B16A16Float), map(texels.depth, kFormatR32Float)};
    std::array<Texture3D*, 3> volumes{};
    std::array<View*, 3> targets{};
    for (int i = 0; i < 3; ++i) {
        Texture3DDesc desc;
        desc.Width = width;
        desc.Height = kSide;
        desc.Depth = kSide;
        desc.Format = kFormatR16G16B16A16Float;
        desc.BindFlags = kBindShaderResource | kBindRenderTarget;
        ViewDesc view;
        view.Dimension = kViewTexture3D;
        view.ArraySize = kSide;
        if (device->CreateTexture3D(&desc, nullptr, &volumes[i]) != kOk ||
            device->CreateRenderTargetView(keep(volumes[i]), &view, &targets[i]) != kOk) {
            failed = true;
            break;
        }
        keep(targets[i]);
    }
    BlendDesc blendDesc;
    for (int i = 0; i < 3; ++i) {
        blendDesc.RenderTarget[i].BlendEnable = true;
        blendDesc.RenderTarget[i].SrcBlend = kBlendOne;
        blendDesc.RenderTarget[i].DestBlend = kBlendOne;
        blendDesc.RenderTarget[i].SrcBlendAlpha = kBlendOne;
        blendDesc.RenderTarget[i].DestBlendAlpha = kBlendOne;
    }
    blendDesc.IndependentBlendEnable = true;
    BlendState* blend = nullptr;
    Texture3DDesc readDesc;
    readDesc.Width = readDesc.Height = readDesc.Depth = 1;
    readDesc.Format = kFormatR16G16B16A16Float;
    readDesc.Usage = kUsageStaging;
    readDesc.CPUAccessFlags = kCpuAccessRead;
    Texture3D* readBack = nullptr;
    if (failed || vertex == nullptr || pixel == nullptr || (geometry == nullptr && !layered) ||
        device->CreateBlendState(&blendDesc, &blend) != kOk || device->CreateTexture3D(&readDesc, nullptr, &readBack) != kOk) {
        state.SkipWithError("the injection's programs or resources could not be made");
    } else {
        keep(blend);
        keep(readBack);
        context->VSSetShader(vertex);
        context->GSSetShader(geometry);
        context->PSSetShader(pixel);
        context->VSSetShaderResources(0, 3, inputs.data());
        context->OMSetRenderTargets(3, targets.data(), nullptr);
        context->OMSetBlendState(blend, nullptr, 0xFFFFFFFFu);
        const Viewport viewport{0, 0, float(width), float(kSide), 0, 1};
        context->RSSetViewports(1, &viewport);
        context->IASetPrimitiveTopology(kTopologyPointList);
        const float zero[4] = {0, 0, 0, 0};
        // The first draw builds the pipeline; its volumes are what the timed draws make again.
        for (View* target : targets)
            context->ClearRenderTargetView(target, zero);
        context->Draw(kMap * kMap, 0);
        context->Flush();
        uint64_t sum = 0;
        for (Texture3D* volume : volumes)
            for (uint8_t b : GpuTest(device).subresourceBytes(volume, 0))
                sum = sum * 31 + b;
        state.counters["volumes_hash"] = double(sum % 1000000007u);
        const Box middle{width / 2, kSide / 2, kSide / 2, width / 2 + 1, kSide / 2 + 1, kSide / 2 + 1};
        std::array<uint8_t, 8> middleBytes{};
        for (auto _ : state) {
            for (View* target : targets)
                context->ClearRenderTargetView(target, zero);
            context->Draw(kMap * kMap, 0);
            context->CopySubresourceRegion(readBack, 0, 0, 0, 0, volumes[0], 0, &middle);
            context->Flush();
            MappedSubresource mapped;
            if (context->Map(readBack, 0, kMapRead, 0, &mapped) == kOk) {
                std::memcpy(middleBytes.data(), mapped.pData, middleBytes.size());
                context->Unmap(readBack, 0);
            }
            benchmark::DoNotOptimize(middleBytes);
        }
        state.SetItemsProcessed(int64_t(state.iterations()));
    }
}

} // namespace

// The lit share of the map (one, four and seven texels in eight), the volumes' width in cells and
// the vertex program's form.
BENCHMARK(BM_InjectionDraw)
    ->ArgNames({"lit_eighths", "width", "form"})
    ->ArgsProduct({{1, 4, 7}, {32, 128}, {0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_InjectionDraw)
    ->ArgNames({"lit_eighths", "width", "form"})
    ->ArgsProduct({{1, 4, 7}, {32}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
