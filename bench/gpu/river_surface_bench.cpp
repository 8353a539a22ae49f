// The river's G-buffer surface program alone at the field's size on the seam's Vulkan executor:
// one segment laid along a 64 x 64 grid (the river's own), drawn into the five G-buffer targets in
// the render resources' formats, with a 256 x 256 wave normal map and surface texture and no
// reflection copy bound (the reflection row left zero, as the field's river draws it). The
// segment covers the whole target ("near": triangles of about 20 x 11 pixels) or a quarter of its
// width and height ("far": about 5 x 3 pixels, where the rasteriser shades many pixels a triangle
// leaves uncovered). For each, two compiled pixel programs are drawn in turn in one process (which
// goes first alternating by round): another build's, from the shader folder given on the command
// line, and this build's; a round draws four frames into four sets of targets and reads them back.
// Prints the process's processor time a frame (medians over the rounds) and how many bytes of the
// targets differ. NO_DRAW=1 leaves the draws out (the clears and read-backs alone, to subtract);
// THIS_PROGRAM=demo_river_surface_unreflected_pixel draws this build's form without the reflection
// (what the water shader draws while the reflection row is zero, as here) against the given full
// program.
// Run it against this build's own folder as well, for the spread two equal programs give.
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 12,13 river_surface_bench OTHER_BUILD/shaders
#include "GpuBenchDevice.h"
#include "GpuBenchRounds.h"

#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using namespace platform::gpu;

namespace {

constexpr int kFrames = 4;
constexpr uint32_t kGrid = 64;
constexpr uint32_t kMapSide = 256;
// The G-buffer's formats as the render resources make them: the device colour format twice,
// 16-bit unsigned normalised, 16-bit float and 8-bit blue first.
constexpr uint32_t kGBufferFormats[5] = {kFormatB8G8R8A8Unorm, kFormatB8G8R8A8Unorm, kFormatR16G16B16A16Unorm,
                                         kFormatR16G16B16A16Float, kFormatB8G8R8A8Unorm};

using Values = benchgpu::ConstantRows;

// A grid vertex as the river's draw declaration reads stream 0: the wave displacement, the packed
// wave normal, the place along the segment (0 to 1) and across it (-0.5 to 0.5).
struct GridVertex {
    float displacement[3];
    _Float16 normal[2];
    float grid[2];
};

// A wave-like texture: every texel its own mix of two ramps (alpha 255).
std::vector<uint8_t> waveTexels(uint32_t seed) {
    std::vector<uint8_t> texels(size_t(kMapSide) * kMapSide * 4);
    for (uint32_t y = 0; y < kMapSide; ++y)
        for (uint32_t x = 0; x < kMapSide; ++x) {
            uint8_t* t = &texels[(size_t(y) * kMapSide + x) * 4];
            t[0] = uint8_t(96 + (x * 5 + y * seed) % 64);
            t[1] = uint8_t(96 + (y * 3 + x * seed) % 64);
            t[2] = uint8_t(200 + (x + y) % 55);
            t[3] = 255;
        }
    return texels;
}

} // namespace

int main(int argc, char** argv) {
    benchgpu::GpuBenchDevice gpu;
    if (const int status = benchgpu::openDeviceForOtherBuild(gpu, argc, argv); status != 0)
        return status;
    const std::string otherFolder = argv[1];
    Device* device = gpu.device();
    DeviceContext* context = gpu.context();

    // The grid as a triangle list, two triangles a cell, with a small wave on it.
    std::vector<GridVertex> grid;
    auto vertexAt = [](uint32_t u, uint32_t v) {
        GridVertex g{};
        g.displacement[1] = 0.01f * float((u * 7 + v * 3) % 5);
        g.normal[0] = _Float16(float(int32_t((u * 13 + v * 5) % 33) - 16) * 0.01f);
        g.normal[1] = _Float16(float(int32_t((u * 3 + v * 11) % 29) - 14) * 0.01f);
        g.grid[0] = float(u) / float(kGrid);
        g.grid[1] = float(v) / float(kGrid) - 0.5f;
        return g;
    };
    for (uint32_t v = 0; v < kGrid; ++v)
        for (uint32_t u = 0; u < kGrid; ++u)
            for (const auto& [du, dv] : {std::pair{0u, 0u}, {1u, 0u}, {0u, 1u}, {1u, 0u}, {1u, 1u}, {0u, 1u}})
                grid.push_back(vertexAt(u + du, v + dv));
    // The segment's record: a straight run along x from -1 to 1 (K1 = (2, 0, 0), K0 its start),
    // 2 wide at both ends (across z from -1 to 1).
    float record[22] = {};
    const float start[3] = {-1.0f, 0.0f, 0.0f};
    std::memcpy(record, start, sizeof start);
    record[4] = -9.8f;
    record[12] = 2.0f;
    std::memcpy(record + 15, start, sizeof start);
    record[18] = 2.0f;
    record[19] = 2.0f;
    record[20] = 2.0f;
    Buffer* streams[2] = {gpu.immutableBuffer(kBindVertexBuffer, grid.data(), uint32_t(grid.size() * sizeof(GridVertex))),
                          gpu.immutableBuffer(kBindVertexBuffer, record, sizeof record)};
    const InputElementDesc elements[10] = {{"POSITION", 0, kFormatR32G32B32Float, 0, 0, 0, 0},
                                           {"NORMAL", 0, kFormatR16G16Float, 0, 12, 0, 0},
                                           {"BLENDINDICES", 0, kFormatR32G32Float, 0, 16, 0, 0},
                                           {"TEXCOORD", 0, kFormatR32G32B32Float, 1, 0, 0, 0},
                                           {"TEXCOORD", 3, kFormatR32G32B32Float, 1, 12, 0, 0},
                                           {"TEXCOORD", 4, kFormatR32G32B32Float, 1, 24, 0, 0},
                                           {"TEXCOORD", 5, kFormatR32G32B32Float, 1, 36, 0, 0},
                                           {"TEXCOORD", 6, kFormatR32G32B32Float, 1, 48, 0, 0},
                                           {"TEXCOORD", 7, kFormatR32G32B32Float, 1, 60, 0, 0},
                                           {"COLOR", 0, kFormatR32G32B32A32Float, 1, 72, 0, 0}};
    const std::vector<uint8_t> vertexBytes = benchgpu::embeddedProgram("demo_river_surface_vertex");
    Shader* vertexProgram = gpu.program(0, vertexBytes);
    InputLayout* layout = gpu.inputLayout(elements, vertexBytes);

    const std::vector<uint8_t> normalTexels = waveTexels(7), surfaceTexels = waveTexels(3);
    View* waveNormal = gpu.shaderResourceView(gpu.sampledTexture(kMapSide, normalTexels.data()));
    View* surface = gpu.shaderResourceView(gpu.sampledTexture(kMapSide, surfaceTexels.data()));
    SamplerDesc wrapDesc;
    wrapDesc.Filter = kFilterMinMagMipLinear;
    wrapDesc.AddressU = wrapDesc.AddressV = wrapDesc.AddressW = kAddressWrap;
    SamplerState* wrap = gpu.samplerState(wrapDesc);
    RasterizerDesc rasterDesc;
    rasterDesc.CullMode = kCullNone;
    RasterizerState* raster = gpu.rasterizerState(rasterDesc);
    DepthStencilDesc noDepth;
    noDepth.DepthEnable = 0;
    DepthStencilState* noTest = gpu.depthStencilState(noDepth);
    BlendDesc opaque;
    BlendState* write = gpu.blendState(opaque);

    Texture2D* targets[kFrames][5] = {};
    View* targetViews[kFrames][5] = {};
    for (int frame = 0; frame < kFrames; ++frame)
        for (int i = 0; i < 5; ++i) {
            Texture2DDesc desc = benchgpu::GpuBenchDevice::targetDesc();
            desc.Format = kGBufferFormats[i];
            targets[frame][i] = gpu.texture(desc);
            targetViews[frame][i] = gpu.renderTargetView(targets[frame][i]);
        }
    const char* pixelName = "demo_river_surface_pixel";
    const char* thisName = std::getenv("THIS_PROGRAM") != nullptr ? std::getenv("THIS_PROGRAM") : pixelName;
    const std::vector<uint8_t> bytes[2] = {benchgpu::otherBuildProgram(otherFolder, pixelName),
                                           benchgpu::embeddedProgram(thisName)};
    Shader* programs[2] = {gpu.program(4, bytes[0]), gpu.program(4, bytes[1])};
    if (!gpu.allMade()) {
        std::fprintf(stderr, "a GPU object could not be made (the given folder: %s)\n", argv[1]);
        return 1;
    }

    struct Case {
        const char* name;
        float scale; // of the segment on the screen
    };
    const Case cases[] = {{"near", 1.0f}, {"far", 0.25f}};
    const int rounds = std::getenv("ROUNDS") != nullptr ? std::atoi(std::getenv("ROUNDS")) : 15;
    int status = 0;
    for (const Case& c : cases) {
        // The camera looks down: world x to clip x, world z plus height to clip y, depth 0.5.
        const float s = c.scale;
        const Values values = {{"mW2P", {s, 0, 0, 0, 0, s, 0, 0, 0, s, 0, 0, 0, 0, 0.5f, 1}},
                               {"vCameraDirXZ", {1, 0, 0, 0.0f}},
                               {"vCameraPos", {0.2f, 3.0f, -0.4f}},
                               {"clOceanColorV", {0.2f, 0.4f, 0.6f}},
                               {"clOceanColorH", {0.1f, 0.3f, 0.35f}},
                               {"clOceanDiffuse", {0.2f, 0.4f, 0.5f}},
                               {"vAlbedoColor", {0.5f, 0.5f, 0.4f, 1}},
                               {"vReflectance", {0.5f, 0.5f, 0.5f, 0}},
                               {"fRrTransparency", {0.25f}},
                               {"vSurfaceUVScale", {1, 1, 0, 0}},
                               {"vSurfaceUVOffset", {0.1f, 0.2f}},
                               {"vSurfaceNormalUVScale", {2, 2, 0, 0}},
                               {"vSurfaceNormalUVOffset", {0.3f, 0.1f}},
                               {"vSurfaceColorScale", {1, 1, 1, 0.5f}},
                               {"vWaveParam", {0.5f, 0}},
                               {"vTileSizeXZ", {0.125f, 0.125f}}};
        std::vector<double> times[2];
        std::vector<uint8_t> frames[2];
        for (int round = 0; round < rounds; ++round)
            for (int k = 0; k < 2; ++k) {
                const int p = round % 2 != 0 ? 1 - k : k;
                benchgpu::bindConstantRows(gpu, 0, {vertexBytes, nullptr}, values);
                benchgpu::bindConstantRows(gpu, 4, {bytes[p], nullptr}, values);
                const double begun = benchgpu::processMs();
                for (int frame = 0; frame < kFrames; ++frame) {
                    const float clear[4] = {0, 0, 0, 0};
                    for (View* view : targetViews[frame])
                        context->ClearRenderTargetView(view, clear);
                    const Viewport whole = benchgpu::GpuBenchDevice::targetViewport();
                    context->OMSetRenderTargets(5, targetViews[frame], nullptr);
                    context->RSSetViewports(1, &whole);
                    context->RSSetState(raster);
                    context->OMSetBlendState(write, nullptr, 0xFFFFFFFFu);
                    context->OMSetDepthStencilState(noTest, 0);
                    context->IASetInputLayout(layout);
                    context->IASetPrimitiveTopology(kTopologyTriangleList);
                    // The record is bound with stride 0: every vertex reads the same one.
                    const uint32_t strides[2] = {sizeof(GridVertex), 0}, offsets[2] = {0, 0};
                    context->IASetVertexBuffers(0, 2, streams, strides, offsets);
                    context->VSSetShader(vertexProgram);
                    context->PSSetShader(programs[p]);
                    View* inputs[8] = {waveNormal, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, surface};
                    context->PSSetShaderResources(0, 8, inputs);
                    SamplerState* samplers[8];
                    std::fill(std::begin(samplers), std::end(samplers), wrap);
                    context->PSSetSamplers(0, 8, samplers);
                    if (std::getenv("NO_DRAW") == nullptr)
                        context->Draw(uint32_t(grid.size()), 0);
                    View* none[8] = {};
                    context->PSSetShaderResources(0, 8, none);
                    context->OMSetRenderTargets(0, nullptr, nullptr);
                }
                std::vector<uint8_t> out;
                for (auto& set : targets)
                    for (Texture2D* target : set) {
                        const std::vector<uint8_t> read = GpuTest(device).subresourceBytes(target, 0);
                        out.insert(out.end(), read.begin(), read.end());
                    }
                const double each = (benchgpu::processMs() - begun) / kFrames;
                if (round > 0)
                    times[p].push_back(each);
                if (frames[p].empty())
                    frames[p] = out;
            }
        size_t differing = 0;
        for (size_t i = 0; i < std::min(frames[0].size(), frames[1].size()); ++i)
            differing += frames[0][i] != frames[1][i] ? 1 : 0;
        // The albedo's alpha is one less the transparency wherever the surface was drawn: a frame
        // whose middle texel is still clear drew nothing.
        const size_t middle = (size_t(benchgpu::kTargetHeight / 2) * benchgpu::kTargetWidth + benchgpu::kTargetWidth / 2) * 4;
        const bool drawn = frames[1].size() > middle + 3 && frames[1][middle + 3] != 0;
        double median[2] = {};
        for (int p = 0; p < 2; ++p) {
            std::sort(times[p].begin(), times[p].end());
            median[p] = times[p].empty() ? 0.0 : times[p][times[p].size() / 2];
            std::printf("%-5s %-14s processor time a frame: min %6.3f median %6.3f ms\n", c.name,
                        p == 0 ? "given program" : "this build's", times[p].empty() ? 0.0 : times[p].front(),
                        median[p]);
        }
        std::printf("%-5s this build / given %.3f; bytes of the targets: %zu, differing %zu%s\n", c.name,
                    median[0] > 0 ? median[1] / median[0] : 0.0, frames[1].size(), differing,
                    drawn || std::getenv("NO_DRAW") != nullptr ? "" : " (nothing drawn)");
        if (differing != 0 || frames[0].size() != frames[1].size() || (!drawn && std::getenv("NO_DRAW") == nullptr))
            status = 1;
    }
    return status;
}
