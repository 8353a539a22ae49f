// The reflection's march at the field's sizes on the seam's Vulkan executor: two builds' compiled
// march programs (each build's vertex and pixel program of the march) drawn in turn in one process,
// which goes first alternating by round. Each round draws four marches a side, each into a target
// of its own (a later full-screen draw into the same target would let the device drop the earlier
// one's work), and reads them back. The inputs are made as the renderer makes them: a 640 x 360
// 32-bit float depth made for unordered access, the scene colour (8-bit, 1280 x 720) and the
// G-buffer's normal target (four 16-bit unsigned normalised channels, 1280 x 720, made for unordered
// access), the field's reflection settings (32 samples, 2 pixels a step, its fades) and a camera
// looking down at a ground with blocks standing on it, a band of the screen holding no surface.
// Prints the process's processor time a march (medians over the rounds) and how many bytes of the
// two sides' reflections differ. Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 4,5 reflection_march_bench OTHER_BUILD/shaders [SECOND_BUILD/shaders]
// (without the second directory the second side is this build's embedded programs; DUMP=path
// writes the second side's reflection to a file).
#include "GpuBenchDevice.h"
#include "GpuBenchRounds.h"

#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"
#include "shaderprograms/ShaderPrograms.h"

#include <algorithm>
#include <cmath>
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

constexpr uint32_t kScreenWidth = 1280;
constexpr uint32_t kScreenHeight = 720;
constexpr uint32_t kWidth = kScreenWidth / 2;
constexpr uint32_t kHeight = kScreenHeight / 2;
constexpr int kTargets = 4;

using Values = std::map<std::string, std::vector<float>>;

double processMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<uint8_t> embedded(const char* name) {
    const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
    return {bytes.begin(), bytes.end()};
}

struct Side {
    std::string name;
    std::vector<uint8_t> vertexBytes;
    std::vector<uint8_t> pixelBytes;
    Shader* vertex = nullptr;
    Shader* pixel = nullptr;
    std::vector<Buffer*> blocks[2]; // per stage, indexed by slot
};

// Each constant block a program declares, filled with the values its variables name, at the slot
// the program reads it from.
std::vector<Buffer*> constantBlocks(benchgpu::GpuBenchDevice& bench, const std::vector<uint8_t>& bytes,
                                    const Values& values) {
    ProgramImage image;
    readProgram(bytes.data(), bytes.size(), image);
    std::vector<Buffer*> slots;
    for (const ProgramConstantBuffer& block : image.constantBuffers) {
        std::vector<uint8_t> data((block.size + 15) / 16 * 16);
        for (const ProgramVariable& variable : block.variables)
            if (const auto value = values.find(variable.name); value != values.end())
                std::memcpy(data.data() + variable.offset, value->second.data(),
                            std::min<size_t>(value->second.size() * 4, variable.size));
        for (const ProgramResource& resource : image.resources)
            if (resource.type == kInputCBuffer && resource.name == block.name) {
                if (slots.size() <= resource.bindPoint)
                    slots.resize(resource.bindPoint + 1, nullptr);
                slots[resource.bindPoint] = bench.immutableBuffer(kBindConstantBuffer, data.data(), uint32_t(data.size()));
            }
    }
    return slots;
}

// The camera: 700 units up, looking down at 50 degrees, a vertical half-angle of atan(0.41421).
struct Scene {
    std::vector<float> depth;          // the half-size depth-buffer values
    std::vector<uint32_t> colour;      // the scene colour
    std::vector<uint16_t> gbuffer;     // the G-buffer's normal target, four channels
    Values values;
};

Scene makeScene() {
    Scene s;
    const float t = 0.41421f, aspect = float(kScreenWidth) / float(kScreenHeight);
    const float n = 1.0f, f = 10000.0f;
    const float ys = 1.0f / t, xs = ys / aspect, a = f / (n - f), b = n * f / (n - f);
    // The view depth under a place on the screen: the ground, and blocks standing nearer the eye.
    auto viewDepth = [&](float u, float v) {
        const float y = 1.0f - 2.0f * v;
        float z = 700.0f / (0.766f - 0.643f * y * t);
        if (std::fmod(u * 16.0f, 4.0f) < 0.6f && std::fmod(v * 9.0f, 3.0f) < 1.2f)
            z -= 80.0f;
        return z;
    };
    s.depth.resize(size_t(kWidth) * kHeight);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            s.depth[y * kWidth + x] = f / (f - n) - f * n / (f - n) / viewDepth((x + 0.5f) / kWidth, (y + 0.5f) / kHeight);
    s.colour.resize(size_t(kScreenWidth) * kScreenHeight);
    s.gbuffer.resize(size_t(kScreenWidth) * kScreenHeight * 4);
    for (uint32_t y = 0; y < kScreenHeight; ++y)
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            const uint32_t i = y * kScreenWidth + x;
            s.colour[i] = 0xFF000000u | (i * 2654435761u >> 8);
            uint16_t* g = &s.gbuffer[size_t(i) * 4];
            g[0] = 0x8000;
            g[1] = 0xFFFF;
            g[2] = 0x8000;
            // A band of no surface across the screen, with a soft edge.
            g[3] = y >= 200 && y < 240 ? uint16_t(y < 204 ? 0x4000 * (204 - y) : 0) : 0xFFFF;
        }
    int32_t samplesBits = 32;
    float samples = 0.0f;
    std::memcpy(&samples, &samplesBits, 4);
    // The field's settings: 32 samples, their fade from the 19th, 2 pixels a step, the view fade
    // 0.2 to 0.8, the depth fade 100 to 2000 and an edge fade of 0.1.
    s.values = {{"mP2V", {1 / xs, 0, 0, 0, 0, 1 / ys, 0, 0, 0, 0, 0, 1 / b, 0, 0, -1, a / b}},
                {"mV2P", {xs, 0, 0, 0, 0, ys, 0, 0, 0, 0, a, -1, 0, 0, b, 0}},
                {"nMaxRaySmpl", {samples}},
                {"vReflParam", {4.0f / float(kHeight), float(kWidth) / float(kHeight), 1.0f / 0.6f, -0.2f / 0.6f}},
                {"vDepthParam", {(n - f) / (f * n), 1.0f / n, 0, 0}},
                {"vDepthFadeParam", {2000, 1.0f / 1900, -100.0f / 1900, 0}},
                {"vSampleEdgeFadeParam", {1.0f / 13, -19.0f / 13, 20, -9}},
                {"vMipMapParam", {0, 0, 1, 1}},
                {"fExtRLRMergeThreshold", {0}}};
    return s;
}

} // namespace

int main(int argc, char** argv) {
    benchgpu::GpuBenchDevice bench;
    if (const int status = benchgpu::openDeviceForOtherBuild(bench, argc, argv,
                                                             "OTHER_BUILD/shaders [SECOND_BUILD/shaders]");
        status != 0)
        return status;
    Device* device = bench.device();
    DeviceContext* context = bench.context();
    const Scene scene = makeScene();

    Side sides[2];
    sides[0].name = argv[1];
    sides[0].vertexBytes = fileBytes(std::string(argv[1]) + "/demo_local_reflection_vertex.ngpc");
    sides[0].pixelBytes = fileBytes(std::string(argv[1]) + "/demo_local_reflection_pixel.ngpc");
    if (argc > 2) {
        sides[1].name = argv[2];
        sides[1].vertexBytes = fileBytes(std::string(argv[2]) + "/demo_local_reflection_vertex.ngpc");
        sides[1].pixelBytes = fileBytes(std::string(argv[2]) + "/demo_local_reflection_pixel.ngpc");
    } else {
        sides[1].name = "this build";
        sides[1].vertexBytes = embedded("demo_local_reflection_vertex");
        sides[1].pixelBytes = embedded("demo_local_reflection_pixel");
    }
    for (Side& side : sides) {
        side.vertex = bench.program(0, side.vertexBytes);
        side.pixel = bench.program(4, side.pixelBytes);
        side.blocks[0] = constantBlocks(bench, side.vertexBytes, scene.values);
        side.blocks[1] = constantBlocks(bench, side.pixelBytes, scene.values);
    }

    Texture2DDesc depthDesc;
    depthDesc.Width = kWidth;
    depthDesc.Height = kHeight;
    depthDesc.Format = kFormatR32Float;
    depthDesc.BindFlags = kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess;
    const SubresourceData depthTexels{scene.depth.data(), kWidth * 4, 0};
    Texture2D* depth = bench.texture(depthDesc, &depthTexels);
    Texture2DDesc colourDesc = depthDesc;
    colourDesc.Width = kScreenWidth;
    colourDesc.Height = kScreenHeight;
    colourDesc.Format = kFormatB8G8R8A8Unorm;
    colourDesc.BindFlags = kBindShaderResource | kBindRenderTarget;
    const SubresourceData colourTexels{scene.colour.data(), kScreenWidth * 4, 0};
    Texture2D* colour = bench.texture(colourDesc, &colourTexels);
    Texture2DDesc gbufferDesc = colourDesc;
    gbufferDesc.Format = kFormatR16G16B16A16Unorm;
    gbufferDesc.BindFlags = kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess;
    const SubresourceData gbufferTexels{scene.gbuffer.data(), kScreenWidth * 8, 0};
    Texture2D* gbuffer = bench.texture(gbufferDesc, &gbufferTexels);
    Texture2DDesc reflectionDesc = depthDesc;
    reflectionDesc.Format = kFormatR16G16B16A16Float;
    reflectionDesc.BindFlags = kBindShaderResource | kBindRenderTarget;
    Texture2D* targets[kTargets] = {};
    View* targetViews[kTargets] = {};
    for (int i = 0; i < kTargets; ++i) {
        targets[i] = bench.texture(reflectionDesc);
        targetViews[i] = bench.renderTargetView(targets[i]);
    }
    View* inputs[3] = {bench.shaderResourceView(depth), bench.shaderResourceView(colour), bench.shaderResourceView(gbuffer)};
    SamplerDesc point;
    point.Filter = kFilterMinMagMipPoint;
    point.AddressU = point.AddressV = kAddressClamp;
    // The scene colour is read filtered and clamped to the edges, the G-buffer at its nearest texel
    // and wrapped, as the game's targets and the pass set them.
    SamplerDesc clamped;
    clamped.Filter = kFilterMinMagMipLinear;
    clamped.AddressU = clamped.AddressV = kAddressClamp;
    SamplerDesc wrapped;
    wrapped.Filter = kFilterMinMagMipPoint;
    wrapped.AddressU = wrapped.AddressV = kAddressWrap;
    SamplerState* samplers[3] = {bench.samplerState(point), bench.samplerState(clamped), bench.samplerState(wrapped)};
    RasterizerDesc raster;
    raster.CullMode = kCullNone;
    RasterizerState* rasterizer = bench.rasterizerState(raster);
    if (!bench.allMade()) {
        std::fprintf(stderr, "a program or an input was not made\n");
        return 1;
    }

    const int rounds = std::getenv("ROUNDS") != nullptr ? std::atoi(std::getenv("ROUNDS")) : 13;
    std::vector<double> times[2];
    std::vector<uint8_t> pictures[2];
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k) {
            const int s = round % 2 != 0 ? 1 - k : k;
            Side& side = sides[s];
            const double start = processMs();
            for (int i = 0; i < kTargets; ++i) {
                context->OMSetRenderTargets(1, &targetViews[i], nullptr);
                const Viewport whole{0, 0, float(kWidth), float(kHeight), 0, 1};
                context->RSSetViewports(1, &whole);
                context->RSSetState(rasterizer);
                context->IASetInputLayout(nullptr);
                context->IASetPrimitiveTopology(kTopologyTriangleList);
                context->VSSetShader(side.vertex);
                context->PSSetShader(side.pixel);
                for (int stage : {0, 4}) {
                    const std::vector<Buffer*>& blocks = side.blocks[stage == 0 ? 0 : 1];
                    for (uint32_t slot = 0; slot < blocks.size(); ++slot)
                        if (blocks[slot] != nullptr)
                            context->SetConstantBuffers(stage, slot, 1, &blocks[slot]);
                }
                context->PSSetShaderResources(0, 3, inputs);
                context->PSSetSamplers(0, 3, samplers);
                context->Draw(3, 0);
                context->OMSetRenderTargets(0, nullptr, nullptr);
                View* none[3] = {};
                context->PSSetShaderResources(0, 3, none);
            }
            std::vector<uint8_t> picture;
            for (int i = 0; i < kTargets; ++i) {
                const std::vector<uint8_t> bytes = GpuTest(device).subresourceBytes(targets[i], 0);
                if (i == 0)
                    picture = bytes;
            }
            const double each = (processMs() - start) / kTargets;
            if (round > 0)
                times[s].push_back(each);
            if (pictures[s].empty())
                pictures[s] = picture;
        }
    double median[2] = {};
    for (int s = 0; s < 2; ++s) {
        std::sort(times[s].begin(), times[s].end());
        median[s] = times[s][times[s].size() / 2];
        std::printf("%-40s processor time a march: min %6.3f median %6.3f ms\n", sides[s].name.c_str(),
                    times[s].front(), median[s]);
    }
    // The reflection's texels: four 16-bit floats; count the texels that differ and how far.
    size_t differing = 0, reflecting = 0;
    float widest = 0.0f;
    const size_t texels = std::min(pictures[0].size(), pictures[1].size()) / 8;
    for (size_t i = 0; i < texels; ++i) {
        bool differs = false;
        for (int c = 0; c < 4; ++c) {
            _Float16 a, b;
            std::memcpy(&a, &pictures[0][i * 8 + c * 2], 2);
            std::memcpy(&b, &pictures[1][i * 8 + c * 2], 2);
            differs = differs || std::memcmp(&a, &b, 2) != 0;
            widest = std::max(widest, std::fabs(float(a) - float(b)));
            if (c == 3 && float(b) > 0.0f)
                ++reflecting;
        }
        differing += differs ? 1 : 0;
    }
    // DUMP=path writes the second side's reflection there (640 x 360, four 16-bit floats a texel).
    if (const char* dump = std::getenv("DUMP"); dump != nullptr) {
        std::ofstream out(dump, std::ios::binary);
        out.write(reinterpret_cast<const char*>(pictures[1].data()), std::streamsize(pictures[1].size()));
    }
    std::printf("second / first %.3f; texels %zu, reflecting (second) %zu, differing %zu, largest difference %.3g\n",
                median[1] / median[0], texels, reflecting, differing, double(widest));
    return 0;
}
