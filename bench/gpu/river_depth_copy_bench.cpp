// The river's depth-to-colour copy at the field's size on the seam's Vulkan executor: two compiled
// copy programs drawn in turn in one process (which goes first alternating by round). Each frame
// clears the scene-like depth (a typeless 32-bit depth with stencil, read through its 32-bit
// float view, as the renderer makes the scene depth) to a new value, so its readers see a
// changed depth, then draws a full-screen 2D rectangle with the program reading it into a 32-bit
// float target of its size; a round draws four frames into four targets (no draw replaces
// another's tiles) and reads them back. The first program is a compiled program container given
// on the command line (another build's copy), the second this build's. Prints the process's
// processor time a frame (medians over the rounds) and how many bytes of the targets differ.
// SAME_DEPTH=1 clears the depth in the first round only (a reader's colour copy of it then stays
// up to date); NO_DRAW=1 leaves the draws out (the clears and read-backs alone, to subtract).
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 12,13 river_depth_copy_bench OTHER_BUILD/shaders/demo_copy_depth_to_color.ngpc
#include "GpuBenchDevice.h"

#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace platform::gpu;

namespace {

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;
constexpr int kFrames = 4;

double processMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

struct Vertex2D {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OTHER_COPY_PROGRAM.ngpc\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<uint8_t> other((std::istreambuf_iterator<char>(file)), {});
    benchgpu::GpuBenchDevice gpu;
    if (const std::string why = gpu.openDevice(); !why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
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
    Texture2DDesc targetDesc = benchgpu::GpuBenchDevice::targetDesc();
    targetDesc.Format = kFormatR32Float;
    Texture2D* targets[kFrames] = {};
    View* targetViews[kFrames] = {};
    for (int i = 0; i < kFrames; ++i) {
        targets[i] = gpu.texture(targetDesc);
        targetViews[i] = gpu.renderTargetView(targets[i]);
    }

    benchgpu::TexturedQuadDraw draw = gpu.texturedQuadDraw();
    BlendDesc opaque;
    BlendState* write = gpu.blendState(opaque);
    SamplerDesc pointDesc;
    pointDesc.Filter = kFilterMinMagMipPoint;
    SamplerState* point = gpu.samplerState(pointDesc);
    const float viewport[4] = {2.0f / kWidth, -2.0f / kHeight, -1.0f, 1.0f};
    Buffer* constants = gpu.immutableBuffer(kBindConstantBuffer, viewport, sizeof viewport);
    const float w = float(kWidth), h = float(kHeight);
    const Vertex2D vertices[6] = {{0, 0, 0, 1, 1, 1, 1, 0, 0}, {w, 0, 0, 1, 1, 1, 1, 1, 0}, {0, h, 0, 1, 1, 1, 1, 0, 1},
                                  {w, 0, 0, 1, 1, 1, 1, 1, 0}, {w, h, 0, 1, 1, 1, 1, 1, 1}, {0, h, 0, 1, 1, 1, 1, 0, 1}};
    Buffer* stream = gpu.immutableBuffer(kBindVertexBuffer, vertices, sizeof vertices);
    Shader* programs[2] = {gpu.program(4, other), gpu.program(4, shaderprograms::findProgram("demo_copy_depth_to_color"))};
    const char* names[2] = {"given copy", "this build's copy"};
    if (!gpu.allMade()) {
        std::fprintf(stderr, "a GPU object could not be made (the given program: %s)\n", argv[1]);
        return 1;
    }

    const int rounds = std::getenv("ROUNDS") != nullptr ? std::atoi(std::getenv("ROUNDS")) : 15;
    std::vector<double> times[2];
    std::vector<uint8_t> frames[2];
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k) {
            const int s = round % 2 != 0 ? 1 - k : k;
            const double start = processMs();
            for (int frame = 0; frame < kFrames; ++frame) {
                if (std::getenv("SAME_DEPTH") == nullptr || round == 0)
                    context->ClearDepthStencilView(depthTarget, kClearDepth | kClearStencil, 0.125f * float(frame + 1), 0);
                const uint32_t stride = sizeof(Vertex2D), offset = 0;
                const Viewport whole = benchgpu::GpuBenchDevice::targetViewport();
                context->OMSetRenderTargets(1, &targetViews[frame], nullptr);
                context->RSSetViewports(1, &whole);
                context->RSSetState(draw.rasterizer);
                context->OMSetBlendState(write, nullptr, 0xFFFFFFFFu);
                context->OMSetDepthStencilState(draw.depth, 0);
                context->IASetInputLayout(draw.layout);
                context->IASetPrimitiveTopology(kTopologyTriangleList);
                context->IASetVertexBuffers(0, 1, &stream, &stride, &offset);
                context->VSSetShader(draw.vertexProgram);
                context->VSSetConstantBuffers(0, 1, &constants);
                context->PSSetShader(programs[s]);
                context->PSSetShaderResources(0, 1, &depthRead);
                context->PSSetSamplers(0, 1, &point);
                if (std::getenv("NO_DRAW") == nullptr)
                    context->Draw(6, 0);
                View* none = nullptr;
                context->PSSetShaderResources(0, 1, &none);
                context->OMSetRenderTargets(0, nullptr, nullptr);
            }
            std::vector<uint8_t> out;
            for (Texture2D* target : targets) {
                const std::vector<uint8_t> bytes = GpuTest(device).subresourceBytes(target, 0);
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
            const double each = (processMs() - start) / kFrames;
            if (round > 0)
                times[s].push_back(each);
            if (frames[s].empty())
                frames[s] = out;
        }
    size_t differing = 0;
    for (size_t i = 0; i < std::min(frames[0].size(), frames[1].size()); ++i)
        differing += frames[0][i] != frames[1][i] ? 1 : 0;
    // The depth each frame cleared, as the first texel of its target holds it.
    float first[kFrames] = {};
    for (int frame = 0; frame < kFrames && frames[1].size() >= size_t(kFrames) * kWidth * kHeight * 4; ++frame)
        std::memcpy(&first[frame], &frames[1][size_t(frame) * kWidth * kHeight * 4], 4);
    double median[2] = {};
    for (int s = 0; s < 2; ++s) {
        std::sort(times[s].begin(), times[s].end());
        median[s] = times[s].empty() ? 0.0 : times[s][times[s].size() / 2];
        std::printf("%-18s processor time a frame: min %6.3f median %6.3f ms\n", names[s],
                    times[s].empty() ? 0.0 : times[s].front(), median[s]);
    }
    std::printf("this build / given %.3f; bytes of the targets: %zu, differing %zu; depths read %.3f %.3f %.3f %.3f\n",
                median[0] > 0 ? median[1] / median[0] : 0.0, frames[1].size(), differing, first[0], first[1], first[2],
                first[3]);
    return differing == 0 && frames[0].size() == frames[1].size() && first[0] == 0.125f ? 0 : 1;
}
