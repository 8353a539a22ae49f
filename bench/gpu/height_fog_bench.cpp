// The height fog's scene draw at the field's size on the seam's Vulkan executor: two compiled fog
// pixel programs drawn in turn in one process (which goes first alternating by round), each under
// this build's vertex program. The draw is the game's: a 1280 x 720 target of packed 11-11-10
// float with the scene's depth (32-bit float, a typeless format read through a float view) bound
// as its depth target without depth or stencil tests, the depth read at t0 and a scene colour of
// the target's format, made for unordered access, at t1. Before each draw the depth is written
// again (the same bytes), as the frame's G-buffer writes it before the fog, so a program that
// reads a copy of the depth pays for the copy in every frame (KEEP_DEPTH=1 leaves it as it is). The first program is a compiled
// program container given on the command line (another build's), the second this build's. Prints
// the process's processor time and the real time a draw (medians over the rounds) and how many bytes of the fogged
// target differ. START_TEST=1 draws this build's side as the game does where the fog fades in
// from its start: the scene copied into the target, then the plane at the start's depth under a
// less-or-equal depth test (no write), so the pixels nearer than the start keep the copy. Run on
// two cores as
//   LP_NUM_THREADS=2 taskset -c 2,3 height_fog_bench OTHER_BUILD/shaders/demo_height_fog_pixel.ngpc
#include "GpuBenchDevice.h"

#include "platform/gpu/Gpu.h"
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

constexpr uint32_t kWidth = benchgpu::kTargetWidth;
constexpr uint32_t kHeight = benchgpu::kTargetHeight;

double wallMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

double processMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

using Values = std::map<std::string, std::vector<float>>;

// Fills each constant block of the program with the named values and binds it at its register.
bool bindConstants(benchgpu::GpuBenchDevice& gpu, int stage, std::span<const uint8_t> bytes, const Values& values) {
    ProgramImage image;
    if (!readProgram(bytes.data(), bytes.size(), image))
        return false;
    for (const ProgramConstantBuffer& block : image.constantBuffers) {
        std::vector<uint8_t> data((block.size + 15) / 16 * 16);
        for (const ProgramVariable& variable : block.variables)
            if (auto found = values.find(variable.name); found != values.end())
                std::memcpy(data.data() + variable.offset, found->second.data(),
                            std::min<size_t>(found->second.size() * 4, variable.size));
        uint32_t slot = ~0u;
        for (const ProgramResource& resource : image.resources)
            if (resource.type == kInputCBuffer && resource.name == block.name)
                slot = resource.bindPoint;
        Buffer* buffer = gpu.immutableBuffer(kBindConstantBuffer, data.data(), uint32_t(data.size()));
        if (buffer == nullptr || slot == ~0u)
            return false;
        gpu.context()->SetConstantBuffers(stage, slot, 1, &buffer);
    }
    return true;
}

// 11-11-10 float bits of a colour whose channels are each in [2^-14, 2): a value's exponent and
// the top of its mantissa.
uint32_t packed111110(float r, float g, float b) {
    auto channel = [](float v, int mantissaBits) {
        int exponent = 0;
        const float m = std::frexp(v, &exponent); // v = m x 2^exponent, m in [0.5, 1)
        const uint32_t e = uint32_t(exponent - 1 + 15);
        const uint32_t f = uint32_t((m * 2.0f - 1.0f) * float(1 << mantissaBits));
        return e << mantissaBits | f;
    };
    return channel(r, 6) | channel(g, 6) << 11 | channel(b, 5) << 22;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OTHER_FOG_PIXEL_PROGRAM.ngpc\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::vector<uint8_t> other((std::istreambuf_iterator<char>(file)), {});
    benchgpu::GpuBenchDevice gpu;
    if (const std::string error = gpu.openDevice(); !error.empty()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    Device* device = gpu.device();
    DeviceContext* context = gpu.context();

    // The field's camera: near 50, far 100,000; the view's depths run from 0.5 at the bottom of the
    // screen to 0.999 at its top, with a ripple across it, and the scene's colours vary alike.
    const float n = 50.0f, f = 100000.0f;
    const float a = f / (n - f), b = f * n / (f - n);
    std::vector<float> depths(size_t(kWidth) * kHeight);
    std::vector<uint32_t> colours(depths.size());
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const float t = float(kHeight - 1 - y) / float(kHeight - 1);
            depths[size_t(y) * kWidth + x] = 0.5f + 0.499f * t - 0.002f * float((x * 7 + y * 3) % 11) * (1.0f - t);
            colours[size_t(y) * kWidth + x] = packed111110(0.1f + 0.8f * float(x) / float(kWidth),
                                                           0.2f + 0.5f * t, 0.3f + 0.01f * float(x % 50));
        }
    Texture2DDesc depthDesc;
    depthDesc.Width = kWidth;
    depthDesc.Height = kHeight;
    depthDesc.Format = 39; // R32_TYPELESS
    depthDesc.BindFlags = kBindDepthStencil | kBindShaderResource;
    SubresourceData depthBytes;
    depthBytes.pSysMem = depths.data();
    depthBytes.SysMemPitch = kWidth * 4;
    Texture2D* depth = gpu.texture(depthDesc, &depthBytes);
    Texture2DDesc colourDesc = depthDesc;
    colourDesc.Format = kFormatR11G11B10Float;
    colourDesc.BindFlags = kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess;
    SubresourceData colourBytes;
    colourBytes.pSysMem = colours.data();
    colourBytes.SysMemPitch = kWidth * 4;
    Texture2D* scene = gpu.texture(colourDesc, &colourBytes);
    Texture2D* fogged = gpu.texture(colourDesc);
    if (!gpu.allMade())
        return 1;
    ViewDesc depthTargetDesc;
    depthTargetDesc.Format = kFormatD32Float;
    depthTargetDesc.Dimension = 3; // a 2D depth view
    View* depthTarget = nullptr;
    ViewDesc depthReadDesc;
    depthReadDesc.Format = kFormatR32Float;
    View* depthRead = nullptr;
    if (device->CreateDepthStencilView(depth, &depthTargetDesc, &depthTarget) != kOk ||
        device->CreateShaderResourceView(depth, &depthReadDesc, &depthRead) != kOk)
        return 1;
    gpu.keep(depthTarget);
    gpu.keep(depthRead);
    View* sceneRead = gpu.shaderResourceView(scene);
    View* foggedTarget = gpu.renderTargetView(fogged);
    DepthStencilDesc untested;
    untested.DepthEnable = 0;
    untested.DepthWriteMask = kDepthWriteZero;
    DepthStencilState* noTests = gpu.depthStencilState(untested);
    DepthStencilDesc fromStart = untested;
    fromStart.DepthEnable = 1;
    fromStart.DepthFunc = 4; // less or equal
    DepthStencilState* startTest = gpu.depthStencilState(fromStart);
    RasterizerDesc raster;
    raster.CullMode = kCullNone;
    RasterizerState* rasterizer = gpu.rasterizerState(raster);
    SamplerDesc point;
    point.Filter = kFilterMinMagMipPoint;
    point.AddressU = point.AddressV = kAddressClamp;
    SamplerState* sampler = gpu.samplerState(point);

    const std::span<const uint8_t> vertexBytes = shaderprograms::findProgram("demo_height_fog_vertex");
    const std::span<const uint8_t> pixelBytes[2] = {other, shaderprograms::findProgram("demo_height_fog_pixel")};
    Shader* vertex = gpu.program(0, vertexBytes);
    Shader* pixel[2] = {gpu.program(4, pixelBytes[0]), gpu.program(4, pixelBytes[1])};
    const InputElementDesc position{"POSITION", 0, kFormatR32G32Float, 0, 0, 0, 0};
    InputLayout* layout = gpu.inputLayout({&position, 1}, vertexBytes);
    const float quad[8] = {-1, 1, -1, -1, 1, 1, 1, -1};
    Buffer* plane = gpu.immutableBuffer(kBindVertexBuffer, quad, sizeof quad);
    if (!gpu.allMade()) {
        std::fprintf(stderr, "a program or state was not made\n");
        return 1;
    }
    // Two layers as an environment sets them (a low white one from 150 down to -1, a thin blue one
    // from 40 to 10) with the fade-in from the start to 1000, the eye 30 up looking along the ground.
    // The start's depth: the depth-buffer value at the fade-in's start distance (B / (-A - z) =
    // start). FOG_START moves the start (410: 76 % of the pixels lie nearer; 208: 52 %, as many
    // as of the field's walk).
    const float fogStart =
        std::clamp(std::getenv("FOG_START") != nullptr ? float(std::atof(std::getenv("FOG_START"))) : 410.0f, n, 999.0f);
    const float fadeScale = 1.0f / (1000.0f - fogStart);
    const Values values = {{"hfogStart", {-a - b / fogStart}},
                           {"vP2V", {a, b, 0.7f * 16.0f / 9.0f, 0.7f}},
                           {"mV2W", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 30, 0, 1}},
                           {"hfogFadeIn", {fadeScale, -fogStart * fadeScale}},
                           {"hfogParams", {-1.0f / 151.0f, 150.0f / 151.0f, 0, 0, -1.0f / 30.0f, 40.0f / 30.0f, 0, 0}},
                           {"hfogColors", {1, 1, 1, 0.8f, 0.2f, 0.3f, 0.9f, 0.5f}},
                           {"uvOffset", {0, 0}}};
    if (!bindConstants(gpu, 0, vertexBytes, values)) {
        std::fprintf(stderr, "the fog's constants could not be bound\n");
        return 1;
    }
    const Viewport whole{0, 0, float(kWidth), float(kHeight), 0, 1};

    const char* names[2] = {"given fog", "this build's fog"};
    const int rounds = std::getenv("ROUNDS") != nullptr ? std::atoi(std::getenv("ROUNDS")) : 15;
    const int draws = 4;
    // KEEP_DEPTH=1: the depth is written once, so a copy of it is made once (the programs alone).
    const bool rewrite = std::getenv("KEEP_DEPTH") == nullptr || std::atoi(std::getenv("KEEP_DEPTH")) == 0;
    // START_TEST=2: the tested draw without the copy, for the copy's share (its skipped pixels keep
    // what the other side drew, so its bytes prove nothing).
    const int startMode = std::getenv("START_TEST") != nullptr ? std::atoi(std::getenv("START_TEST")) : 0;
    const bool testStart = startMode != 0;
    if (testStart)
        names[1] = startMode == 2 ? "start tested alone" : "copy, start tested";
    std::vector<double> times[2], walls[2];
    std::vector<uint8_t> pictures[2];
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k) {
            const int s = round % 2 != 0 ? 1 - k : k;
            const double start = processMs();
            const double wallStart = wallMs();
            for (int draw = 0; draw < draws; ++draw) {
                if (rewrite)
                    context->UpdateSubresource(depth, 0, nullptr, depths.data(), kWidth * 4, 0);
                const bool tested = testStart && s == 1;
                if (tested && startMode != 2)
                    context->CopyResource(fogged, scene);
                context->OMSetRenderTargets(1, &foggedTarget, depthTarget);
                context->OMSetDepthStencilState(tested ? startTest : noTests, 0);
                context->RSSetViewports(1, &whole);
                context->RSSetState(rasterizer);
                context->IASetInputLayout(layout);
                context->IASetPrimitiveTopology(kTopologyTriangleStrip);
                const uint32_t stride = 8, offset = 0;
                context->IASetVertexBuffers(0, 1, &plane, &stride, &offset);
                context->VSSetShader(vertex);
                context->PSSetShader(pixel[s]);
                View* inputs[2] = {depthRead, sceneRead};
                context->PSSetShaderResources(0, 2, inputs);
                SamplerState* samplers[2] = {sampler, sampler};
                context->PSSetSamplers(0, 2, samplers);
                context->Draw(4, 0);
                View* none[2] = {nullptr, nullptr};
                context->PSSetShaderResources(0, 2, none);
                context->OMSetRenderTargets(0, nullptr, nullptr);
            }
            const std::vector<uint8_t> picture = GpuTest(device).subresourceBytes(fogged, 0);
            const double each = (processMs() - start) / draws;
            if (round > 0) {
                times[s].push_back(each);
                walls[s].push_back((wallMs() - wallStart) / draws);
            }
            if (pictures[s].empty())
                pictures[s] = picture;
        }
    size_t differing = 0;
    for (size_t i = 0; i < std::min(pictures[0].size(), pictures[1].size()); ++i)
        differing += pictures[0][i] != pictures[1][i] ? 1 : 0;
    double median[2] = {}, wall[2] = {};
    for (int s = 0; s < 2; ++s) {
        std::sort(times[s].begin(), times[s].end());
        std::sort(walls[s].begin(), walls[s].end());
        median[s] = times[s][times[s].size() / 2];
        wall[s] = walls[s][walls[s].size() / 2];
        std::printf("%-18s processor time a draw: min %6.3f median %6.3f ms; real time median %6.3f ms\n", names[s],
                    times[s].front(), median[s], wall[s]);
    }
    std::printf("this build / given %.3f (real time %.3f); bytes of the fogged target: %zu, differing %zu\n", median[1] / median[0],
                wall[1] / wall[0], pictures[1].size(), differing);
    return 0;
}
