// The two river programs that read the scene depth at every pixel, at the field's size on the
// seam's Vulkan executor: the depth-to-colour copy (a full-screen 2D rectangle into a 32-bit float
// target) and the indirect light (its full-screen triangle into a target of four 16-bit floats,
// with the G-buffer's normal, albedo and reflectance and a 32 x 32 x 96 light volume as the
// renderer binds them). For each, two compiled pixel programs are drawn in turn in one process
// (which goes first alternating by round): another build's, from the shader folder given on the
// command line, and this build's. Each frame clears the scene-like depth (a typeless 32-bit depth
// with stencil, read through its 32-bit float view, as the renderer makes the scene depth) to a
// new value, so its readers see a changed depth, then draws; a round draws four frames into four
// targets (no draw replaces another's tiles) and reads them back. Prints the process's processor
// time a frame (medians over the rounds) and how many bytes of the targets differ.
// SAME_DEPTH=1 clears the depth in the first round only (a reader's colour copy of it then stays
// up to date); NO_DRAW=1 leaves the draws out (the clears and read-backs alone, to subtract).
// Run it against this build's own folder as well, for the spread two equal programs give: at a
// load average of 15 to 20 the indirect light's sides gave 0.88 to 1.01 with the same program
// (four runs), the copy's 1.03.
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 12,13 river_depth_reads_bench OTHER_BUILD/shaders
#include "GpuBenchDevice.h"
#include "GpuBenchRounds.h"

#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <bit>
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

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
constexpr int kFrames = 4;

struct Vertex2D {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

using Values = benchgpu::ConstantRows;

// A screen-sized texture of one texel value repeated, read through a view (made for unordered
// access where the programs load it as a storage image).
View* filledInput(benchgpu::GpuBenchDevice& gpu, uint32_t format, const uint8_t* texel, uint32_t bytes, bool storage) {
    std::vector<uint8_t> texels(size_t(kWidth) * kHeight * bytes);
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i)
        std::memcpy(&texels[i * bytes], texel, bytes);
    Texture2DDesc desc = benchgpu::GpuBenchDevice::targetDesc();
    desc.Format = format;
    desc.BindFlags = kBindShaderResource | (storage ? kBindUnorderedAccess : 0u);
    SubresourceData initial;
    initial.pSysMem = texels.data();
    initial.SysMemPitch = kWidth * bytes;
    return gpu.shaderResourceView(gpu.texture(desc, &initial));
}

} // namespace

int main(int argc, char** argv) {
    benchgpu::GpuBenchDevice gpu;
    if (const int status = benchgpu::openDeviceForOtherBuild(gpu, argc, argv); status != 0)
        return status;
    const std::string otherFolder = argv[1];
    Device* device = gpu.device();
    DeviceContext* context = gpu.context();

    Texture2DDesc depthDesc;
    depthDesc.Width = kWidth;
    depthDesc.Height = kHeight;
    depthDesc.Format = 19; // R32G8X24_TYPELESS
    depthDesc.BindFlags = kBindDepthStencil | kBindShaderResource;
    Texture2D* depth = gpu.texture(depthDesc);
    View* depthTarget = nullptr;
    View* depthRead = nullptr;
    if (depth != nullptr) {
        ViewDesc drawn;
        drawn.Format = kFormatD32FloatS8X24Uint;
        drawn.Dimension = kDsvTexture2D;
        device->CreateDepthStencilView(depth, &drawn, &depthTarget);
        ViewDesc read;
        read.Format = 21; // R32_FLOAT_X8X24_TYPELESS
        device->CreateShaderResourceView(depth, &read, &depthRead);
        gpu.keep(depthTarget);
        gpu.keep(depthRead);
    }

    // The G-buffer inputs of the indirect light: an up-facing normal, an albedo, a reflectance.
    const uint16_t up[4] = {32768, 65535, 32768, 65535};
    const uint8_t albedo[4] = {200, 100, 50, 255};
    const uint8_t reflectance[4] = {0, 0, 0, 128};
    View* normal = filledInput(gpu, kFormatR16G16B16A16Unorm, reinterpret_cast<const uint8_t*>(up), 8, true);
    View* colour = filledInput(gpu, kFormatR8G8B8A8Unorm, albedo, 4, true);
    View* gbuffer2 = filledInput(gpu, kFormatR8G8B8A8Unorm, reflectance, 4, false);
    // The light volume: the three colours' 32 slices one behind the other, some light in each cell.
    Texture3DDesc volumeDesc;
    volumeDesc.Width = volumeDesc.Height = 32;
    volumeDesc.Depth = 96;
    volumeDesc.Format = kFormatR16G16B16A16Float;
    volumeDesc.BindFlags = kBindShaderResource;
    std::vector<_Float16> cells(size_t(32) * 32 * 96 * 4);
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = _Float16(float(i % 7) / 9.0f);
    SubresourceData volumeData;
    volumeData.pSysMem = cells.data();
    volumeData.SysMemPitch = 32 * 8;
    volumeData.SysMemSlicePitch = 32 * 32 * 8;
    Texture3D* volumeTexture = nullptr;
    device->CreateTexture3D(&volumeDesc, &volumeData, &volumeTexture);
    gpu.keep(volumeTexture);
    ViewDesc volumeView;
    volumeView.Dimension = kViewTexture3D;
    View* volume = nullptr;
    if (volumeTexture != nullptr)
        device->CreateShaderResourceView(volumeTexture, &volumeView, &volume);
    gpu.keep(volume);

    benchgpu::TexturedQuadDraw draw = gpu.texturedQuadDraw();
    BlendDesc opaque;
    BlendState* write = gpu.blendState(opaque);
    SamplerDesc pointDesc;
    pointDesc.Filter = kFilterMinMagMipPoint;
    SamplerState* point = gpu.samplerState(pointDesc);
    SamplerDesc linearDesc;
    linearDesc.Filter = kFilterMinMagMipLinear;
    linearDesc.AddressU = linearDesc.AddressV = linearDesc.AddressW = kAddressClamp;
    SamplerState* linear = gpu.samplerState(linearDesc);
    const float viewport[4] = {2.0f / kWidth, -2.0f / kHeight, -1.0f, 1.0f};
    Buffer* viewportRow = gpu.immutableBuffer(kBindConstantBuffer, viewport, sizeof viewport);
    const float w = float(kWidth), h = float(kHeight);
    const Vertex2D vertices[6] = {{0, 0, 0, 1, 1, 1, 1, 0, 0}, {w, 0, 0, 1, 1, 1, 1, 1, 0}, {0, h, 0, 1, 1, 1, 1, 0, 1},
                                  {w, 0, 0, 1, 1, 1, 1, 1, 0}, {w, h, 0, 1, 1, 1, 1, 1, 1}, {0, h, 0, 1, 1, 1, 1, 0, 1}};
    Buffer* stream = gpu.immutableBuffer(kBindVertexBuffer, vertices, sizeof vertices);
    const std::vector<uint8_t> indirectVertexBytes = benchgpu::embeddedProgram("demo_write_indirect_vertex");
    Shader* indirectVertex = gpu.program(0, indirectVertexBytes);
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Values indirectValues = {{"mW2P", identity},
                                   {"mP2W", identity},
                                   {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}},
                                   {"vAmdLerpParam", {0.5f, 0.25f, 0}},
                                   {"vAmbParam", {1, 0, 0, 0}},
                                   {"vAmbDifScl", {0.25f, 0.25f, 0.25f, 1}},
                                   {"bUseDiffuseInterreflection", {std::bit_cast<float>(1u)}},
                                   {"fDiffuseScale", {0.5f}},
                                   {"mTrsW2LPV", {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0.5f, 1}},
                                   {"nLPV3DDepth", {std::bit_cast<float>(32)}}};

    struct Case {
        const char* name;
        const char* program;
        uint32_t targetFormat;
    };
    const Case cases[] = {{"depth-to-colour", "demo_copy_depth_to_color", kFormatR32Float},
                          {"indirect light", "demo_write_indirect_pixel", kFormatR16G16B16A16Float}};
    const int rounds = std::getenv("ROUNDS") != nullptr ? std::atoi(std::getenv("ROUNDS")) : 15;
    int status = 0;
    for (const Case& c : cases) {
        Texture2DDesc targetDesc = benchgpu::GpuBenchDevice::targetDesc();
        targetDesc.Format = c.targetFormat;
        Texture2D* targets[kFrames] = {};
        View* targetViews[kFrames] = {};
        for (int i = 0; i < kFrames; ++i) {
            targets[i] = gpu.texture(targetDesc);
            targetViews[i] = gpu.renderTargetView(targets[i]);
        }
        const std::vector<uint8_t> bytes[2] = {benchgpu::otherBuildProgram(otherFolder, c.program),
                                               benchgpu::embeddedProgram(c.program)};
        Shader* programs[2] = {gpu.program(4, bytes[0]), gpu.program(4, bytes[1])};
        if (!gpu.allMade()) {
            std::fprintf(stderr, "a GPU object could not be made (%s, the given folder: %s)\n", c.name, argv[1]);
            return 1;
        }
        const bool indirect = c.targetFormat != kFormatR32Float;
        std::vector<double> times[2];
        std::vector<uint8_t> frames[2];
        for (int round = 0; round < rounds; ++round)
            for (int k = 0; k < 2; ++k) {
                const int s = round % 2 != 0 ? 1 - k : k;
                if (indirect) {
                    benchgpu::bindConstantRows(gpu, 0, {indirectVertexBytes, nullptr}, indirectValues);
                    benchgpu::bindConstantRows(gpu, 4, {bytes[s], nullptr}, indirectValues);
                }
                const double start = benchgpu::processMs();
                for (int frame = 0; frame < kFrames; ++frame) {
                    if (std::getenv("SAME_DEPTH") == nullptr || round == 0)
                        context->ClearDepthStencilView(depthTarget, kClearDepth | kClearStencil,
                                                       0.125f * float(frame + 1), 0);
                    const Viewport whole = benchgpu::GpuBenchDevice::targetViewport();
                    context->OMSetRenderTargets(1, &targetViews[frame], nullptr);
                    context->RSSetViewports(1, &whole);
                    context->RSSetState(draw.rasterizer);
                    context->OMSetBlendState(write, nullptr, 0xFFFFFFFFu);
                    context->OMSetDepthStencilState(draw.depth, 0);
                    context->PSSetShader(programs[s]);
                    View* inputs[6] = {depthRead, normal, colour, gbuffer2, volume, nullptr};
                    if (indirect) {
                        context->IASetInputLayout(nullptr);
                        context->IASetPrimitiveTopology(kTopologyTriangleList);
                        context->VSSetShader(indirectVertex);
                        context->PSSetShaderResources(0, 6, inputs);
                        SamplerState* samplers[6] = {point, point, point, point, linear, linear};
                        context->PSSetSamplers(0, 6, samplers);
                        if (std::getenv("NO_DRAW") == nullptr)
                            context->Draw(3, 0);
                    } else {
                        const uint32_t stride = sizeof(Vertex2D), offset = 0;
                        context->IASetInputLayout(draw.layout);
                        context->IASetPrimitiveTopology(kTopologyTriangleList);
                        context->IASetVertexBuffers(0, 1, &stream, &stride, &offset);
                        context->VSSetShader(draw.vertexProgram);
                        context->VSSetConstantBuffers(0, 1, &viewportRow);
                        context->PSSetShaderResources(0, 1, &depthRead);
                        context->PSSetSamplers(0, 1, &point);
                        if (std::getenv("NO_DRAW") == nullptr)
                            context->Draw(6, 0);
                    }
                    View* none[6] = {};
                    context->PSSetShaderResources(0, 6, none);
                    context->OMSetRenderTargets(0, nullptr, nullptr);
                }
                std::vector<uint8_t> out;
                for (Texture2D* target : targets) {
                    const std::vector<uint8_t> read = GpuTest(device).subresourceBytes(target, 0);
                    out.insert(out.end(), read.begin(), read.end());
                }
                const double each = (benchgpu::processMs() - start) / kFrames;
                if (round > 0)
                    times[s].push_back(each);
                if (frames[s].empty())
                    frames[s] = out;
            }
        size_t differing = 0;
        for (size_t i = 0; i < std::min(frames[0].size(), frames[1].size()); ++i)
            differing += frames[0][i] != frames[1][i] ? 1 : 0;
        double median[2] = {};
        for (int s = 0; s < 2; ++s) {
            std::sort(times[s].begin(), times[s].end());
            median[s] = times[s].empty() ? 0.0 : times[s][times[s].size() / 2];
            std::printf("%-16s %-18s processor time a frame: min %6.3f median %6.3f ms\n", c.name,
                        s == 0 ? "given program" : "this build's", times[s].empty() ? 0.0 : times[s].front(),
                        median[s]);
        }
        // The depth-to-colour copy's first frame holds its depth, 0.125, at every texel.
        float first = 0.0f;
        if (!indirect && frames[1].size() >= 4)
            std::memcpy(&first, frames[1].data(), 4);
        std::printf("%-16s this build / given %.3f; bytes of the targets: %zu, differing %zu\n", c.name,
                    median[0] > 0 ? median[1] / median[0] : 0.0, frames[1].size(), differing);
        if (differing != 0 || frames[0].size() != frames[1].size() || (!indirect && first != 0.125f &&
                                                                       std::getenv("NO_DRAW") == nullptr))
            status = 1;
    }
    return status;
}
