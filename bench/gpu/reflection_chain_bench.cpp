// The reflection's mip chain at the field's sizes on the seam's Vulkan executor: two compiled chain
// programs drawn in turn in one process (which goes first alternating by round), each round one
// chain a program: a 640 x 360 texture of four 16-bit floats with six levels, made for unordered
// access as the renderer makes the reflection, each pass reading one level through a view of it
// (a linear sampler clamped to the edges, LOD bias -16, as the reflection's) and drawing the next.
// The first program is a compiled program container given on the command line (another build's
// chain), the second this build's; both run under this build's vertex program. Prints the process's
// processor time a chain (medians over the rounds) and how many bytes of levels 1 to 5 differ.
// Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 4,5 reflection_chain_bench OTHER_BUILD/shaders/demo_local_reflection_chain.ngpc
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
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
#include <string>
#include <vector>

using namespace platform::gpu;

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 360;
constexpr uint32_t kLevels = 6;

double processMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) * 1e-6;
}

struct Program {
    std::vector<uint8_t> bytes;
    Shader* shader = nullptr;
};

Program makeProgram(Device* device, int stage, std::vector<uint8_t> bytes, const std::string& name) {
    Program p{std::move(bytes), nullptr};
    if (p.bytes.empty() || device->CreateShader(stage, p.bytes.data(), p.bytes.size(), &p.shader) != kOk) {
        std::fprintf(stderr, "program %s not made\n", name.c_str());
        std::exit(1);
    }
    return p;
}

std::vector<uint8_t> embedded(const char* name) {
    const std::span<const uint8_t> bytes = shaderprograms::findProgram(name);
    return {bytes.begin(), bytes.end()};
}

// The chain's one row both stages read: the source level's texel size, the whole source.
void bindMipParam(Device* device, DeviceContext* context, int stage, const Program& p, const float (&row)[4]) {
    ProgramImage image;
    readProgram(p.bytes.data(), p.bytes.size(), image);
    for (const ProgramConstantBuffer& block : image.constantBuffers) {
        std::vector<uint8_t> data((block.size + 15) / 16 * 16);
        for (const ProgramVariable& variable : block.variables)
            if (variable.name == "vMipMapParam")
                std::memcpy(data.data() + variable.offset, row, std::min<size_t>(sizeof row, variable.size));
        uint32_t slot = ~0u;
        for (const ProgramResource& resource : image.resources)
            if (resource.type == kInputCBuffer && resource.name == block.name)
                slot = resource.bindPoint;
        BufferDesc desc;
        desc.ByteWidth = uint32_t(data.size());
        desc.BindFlags = kBindConstantBuffer;
        SubresourceData initial;
        initial.pSysMem = data.data();
        Buffer* buffer = nullptr;
        device->CreateBuffer(&desc, &initial, &buffer);
        context->SetConstantBuffers(stage, slot, 1, &buffer);
        buffer->Release();
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OTHER_CHAIN_PROGRAM.ngpc\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::vector<uint8_t> other((std::istreambuf_iterator<char>(file)), {});
    Device* device = nullptr;
    if (CreateDevice(&device, Executor::Vulkan) != kOk)
        return 1;
    DeviceContext* context = nullptr;
    device->GetImmediateContext(&context);

    // Level 0 as a march leaves it: most texels without a reflection, patches with one.
    std::vector<_Float16> texels(size_t(kWidth) * kHeight * 4);
    uint32_t seed = 5;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            seed = 1664525u * seed + 1013904223u;
            const bool patch = (x / 40 + y / 30) % 3 == 0;
            _Float16* t = &texels[(size_t(y) * kWidth + x) * 4];
            for (int c = 0; c < 4; ++c)
                t[c] = patch ? _Float16(float(seed >> (8 * c) & 255) / 97.0f) : _Float16(0.0f);
        }
    Texture2DDesc desc;
    desc.Width = kWidth;
    desc.Height = kHeight;
    desc.MipLevels = kLevels;
    desc.Format = kFormatR16G16B16A16Float;
    desc.BindFlags = kBindShaderResource | kBindRenderTarget | kBindUnorderedAccess;
    std::vector<SubresourceData> initial(kLevels);
    std::vector<std::vector<_Float16>> blank(kLevels);
    for (uint32_t level = 0; level < kLevels; ++level) {
        const uint32_t w = std::max(kWidth >> level, 1u), h = std::max(kHeight >> level, 1u);
        blank[level].assign(size_t(w) * h * 4, _Float16(0.0f));
        initial[level].pSysMem = level == 0 ? texels.data() : blank[level].data();
        initial[level].SysMemPitch = w * 8;
    }
    Texture2D* reflection = nullptr;
    if (device->CreateTexture2D(&desc, initial.data(), &reflection) != kOk)
        return 1;
    std::vector<View*> reads(kLevels), writes(kLevels);
    for (uint32_t level = 0; level < kLevels; ++level) {
        ViewDesc read;
        read.MostDetailedMip = level;
        device->CreateShaderResourceView(reflection, &read, &reads[level]);
        ViewDesc write;
        write.MostDetailedMip = level;
        device->CreateRenderTargetView(reflection, &write, &writes[level]);
    }
    RasterizerDesc raster;
    raster.CullMode = kCullNone;
    RasterizerState* rasterizer = nullptr;
    device->CreateRasterizerState(&raster, &rasterizer);
    SamplerDesc linear;
    linear.Filter = kFilterMinMagMipLinear;
    linear.AddressU = linear.AddressV = kAddressClamp;
    linear.MipLODBias = -16.0f;
    SamplerState* sampler = nullptr;
    device->CreateSamplerState(&linear, &sampler);

    const Program vertex = makeProgram(device, 0, embedded("demo_local_reflection_vertex"), "vertex");
    const Program pixel[2] = {makeProgram(device, 4, other, argv[1]),
                              makeProgram(device, 4, embedded("demo_local_reflection_chain"), "this build's chain")};
    const char* names[2] = {"given chain", "this build's chain"};
    const int rounds = std::getenv("ROUNDS") != nullptr ? std::atoi(std::getenv("ROUNDS")) : 15;
    const int chains = 4;
    std::vector<double> times[2];
    std::vector<uint8_t> levels[2];
    for (int round = 0; round < rounds; ++round)
        for (int k = 0; k < 2; ++k) {
            const int s = round % 2 != 0 ? 1 - k : k;
            const double start = processMs();
            for (int chain = 0; chain < chains; ++chain)
                for (uint32_t level = 1; level < kLevels; ++level) {
                    const uint32_t w = std::max(kWidth >> level, 1u), h = std::max(kHeight >> level, 1u);
                    const float sourceW = float(std::max(kWidth >> (level - 1), 1u));
                    const float sourceH = float(std::max(kHeight >> (level - 1), 1u));
                    const float row[4] = {1.0f / sourceW, 1.0f / sourceH, 1.0f, 1.0f};
                    bindMipParam(device, context, 0, vertex, row);
                    bindMipParam(device, context, 4, pixel[s], row);
                    context->OMSetRenderTargets(1, &writes[level], nullptr);
                    const Viewport whole{0, 0, float(w), float(h), 0, 1};
                    context->RSSetViewports(1, &whole);
                    context->RSSetState(rasterizer);
                    context->IASetInputLayout(nullptr);
                    context->IASetPrimitiveTopology(kTopologyTriangleList);
                    context->VSSetShader(vertex.shader);
                    context->PSSetShader(pixel[s].shader);
                    context->PSSetShaderResources(0, 1, &reads[level - 1]);
                    context->PSSetSamplers(0, 1, &sampler);
                    context->Draw(3, 0);
                    context->OMSetRenderTargets(0, nullptr, nullptr);
                    View* none = nullptr;
                    context->PSSetShaderResources(0, 1, &none);
                }
            std::vector<uint8_t> out;
            for (uint32_t level = 1; level < kLevels; ++level) {
                const std::vector<uint8_t> bytes = GpuTest(device).subresourceBytes(reflection, level);
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
            const double each = (processMs() - start) / chains;
            if (round > 0)
                times[s].push_back(each);
            if (levels[s].empty())
                levels[s] = out;
        }
    size_t differing = 0; // bytes, counted by whole 16-bit values
    std::string perLevel;
    size_t offset = 0;
    for (uint32_t level = 1; level < kLevels; ++level) {
        const size_t bytes = size_t(std::max(kWidth >> level, 1u)) * std::max(kHeight >> level, 1u) * 8;
        size_t here = 0;
        // The largest difference between the two and the largest relative to the value.
        float widest = 0.0f, relative = 0.0f;
        for (size_t i = offset; i + 1 < offset + bytes && i + 1 < levels[0].size() && i + 1 < levels[1].size(); i += 2) {
            _Float16 a, b;
            std::memcpy(&a, &levels[0][i], 2);
            std::memcpy(&b, &levels[1][i], 2);
            const float gap = std::fabs(float(a) - float(b));
            here += levels[0][i] != levels[1][i] || levels[0][i + 1] != levels[1][i + 1] ? 2 : 0;
            widest = std::max(widest, gap);
            relative = std::max(relative, gap / std::max(std::fabs(float(a)), 1e-3f));
        }
        char line[96];
        std::snprintf(line, sizeof line, " %zu (at most %.2g, %.2g of the value)", here, double(widest), double(relative));
        perLevel += line;
        differing += here;
        offset += bytes;
    }
    double median[2] = {};
    for (int s = 0; s < 2; ++s) {
        std::sort(times[s].begin(), times[s].end());
        median[s] = times[s][times[s].size() / 2];
        std::printf("%-20s processor time a chain: min %6.3f median %6.3f ms\n", names[s], times[s].front(), median[s]);
    }
    std::printf("this build / given %.3f; bytes of levels 1-5: %zu, differing %zu (by level:%s)\n",
                median[1] / median[0], levels[1].size(), differing, perLevel.c_str());
    return 0;
}
