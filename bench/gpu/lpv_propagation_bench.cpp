// Light propagation over a 32 x 32 x 32 volume, 9 iterations an item, the way the field's light
// propagation volume runs it each frame:
// - the engine's propagation program ("demo_lpv_propagate") through the GPU seam on its Vulkan
//   executor: nine dispatches ping-ponging two sets of red, green and blue volumes and two
//   accumulations, recorded into one command buffer and submitted once, then one texel copied
//   back and waited for. Argument bits:16 keeps the volumes in the game's format (four 16-bit
//   floats a cell, the volume format of the light propagation volumes), bits:32 in four 32-bit
//   floats;
// - the same propagation written in plain C++ over the same volume (32-bit floats): each
//   iteration's cells split between two threads by z.
// Both check after the timing that their volumes match the other's. Besides the wall time each
// reports process_cpu_ms, the processor time of the whole process (the executor's worker threads
// or the loop's two threads) an item, which a machine busy with other work disturbs less. Run on
// two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 lpv_propagation_bench
// (LP_NUM_THREADS sizes both of the software rasterizer's thread pools, the compute one included).
#include <benchmark/benchmark.h>

#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"

#include "shaderprograms/ShaderPrograms.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <cstring>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kSide = 32;
constexpr int kCells = kSide * kSide * kSide;
constexpr int kIterations = 9;
// A group of the program covers 8 x 8 x 4 cells.
constexpr uint32_t kGroups[3] = {kSide / 8, kSide / 8, kSide / 4};
constexpr float kFluxAmplifier = 1.0f;
constexpr float kReflectAmplifier = 1.0f;
constexpr float kInterpolate = 0.5f;
constexpr int kIterateMax = 8;

using Cell = std::array<float, 4>;
using Volume = std::vector<Cell>;

int cellAt(int x, int y, int z) { return (z * kSide + y) * kSide + x; }

// The processor time of the whole process so far, in seconds.
double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The injected light: every cell a value of its own, from a small generator. The values are
// multiples of 1/1024 below 1, which a 16-bit float holds exactly, so both sides start from the
// same volume whatever its format.
std::array<Volume, 3> injected() {
    std::array<Volume, 3> out{Volume(kCells), Volume(kCells), Volume(kCells)};
    uint32_t state = 12345;
    for (Volume& volume : out)
        for (Cell& cell : volume)
            for (float& value : cell) {
                state = state * 1664525u + 1013904223u;
                value = float(state >> 22) / 1024.0f;
            }
    return out;
}

// IEEE half-precision conversions for the 16-bit volumes: float to half rounds to nearest even
// (only for the uploads, whose values are exact), half to float is exact.
uint16_t toHalf(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t sign = bits >> 16 & 0x8000u;
    const int32_t exponent = int32_t(bits >> 23 & 0xFFu) - 127 + 15;
    uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent >= 31)
        return uint16_t(sign | 0x7C00u);
    if (exponent <= 0) {
        if (exponent < -10)
            return uint16_t(sign);
        mantissa |= 0x800000u;
        const uint32_t shift = uint32_t(14 - exponent);
        const uint32_t half = mantissa >> shift;
        const uint32_t rest = mantissa & ((1u << shift) - 1);
        const uint32_t midway = 1u << (shift - 1);
        return uint16_t(sign | (half + (rest > midway || (rest == midway && (half & 1)) ? 1 : 0)));
    }
    uint32_t half = uint32_t(exponent) << 10 | mantissa >> 13;
    const uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1)))
        ++half;
    return uint16_t(sign | half);
}

float fromHalf(uint16_t half) {
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = half >> 10 & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    if (exponent == 31)
        return std::bit_cast<float>(sign | 0x7F800000u | mantissa << 13);
    if (exponent == 0) {
        const float magnitude = std::ldexp(float(mantissa), -24);
        return sign != 0 ? -magnitude : magnitude;
    }
    return std::bit_cast<float>(sign | (exponent + 112) << 23 | mantissa << 13);
}

// A volume in the texture's layout: four floats a cell of `bits` bits each.
std::vector<uint8_t> texelBytes(const Volume& cells, int bits) {
    std::vector<uint8_t> out(cells.size() * 4 * size_t(bits / 8));
    for (size_t i = 0; i < cells.size(); ++i)
        for (int c = 0; c < 4; ++c) {
            if (bits == 16) {
                const uint16_t half = toHalf(cells[i][c]);
                std::memcpy(out.data() + (i * 4 + size_t(c)) * 2, &half, 2);
            } else {
                std::memcpy(out.data() + (i * 4 + size_t(c)) * 4, &cells[i][c], 4);
            }
        }
    return out;
}

Volume cellsOf(const std::vector<uint8_t>& bytes, int bits) {
    Volume out(kCells);
    if (bytes.size() != out.size() * 4 * size_t(bits / 8))
        return {};
    for (size_t i = 0; i < out.size(); ++i)
        for (int c = 0; c < 4; ++c) {
            if (bits == 16) {
                uint16_t half = 0;
                std::memcpy(&half, bytes.data() + (i * 4 + size_t(c)) * 2, 2);
                out[i][c] = fromHalf(half);
            } else {
                std::memcpy(&out[i][c], bytes.data() + (i * 4 + size_t(c)) * 4, 4);
            }
        }
    return out;
}

// One iteration in plain C++, cells z in [zBegin, zEnd): the program's formula (each face
// neighbour inside the volume gives a sixth of its flux; the accumulation keeps its history at
// the interpolation before the last iteration and adds the three channels' gathered light).
void propagateSlab(const std::array<Volume, 3>& from, const Volume& history, std::array<Volume, 3>& to,
                   Volume& accumulation, int iteration, int zBegin, int zEnd) {
    const float weight = kFluxAmplifier / 6.0f;
    const float keep = iteration < kIterateMax ? kInterpolate : 1.0f;
    for (int z = zBegin; z < zEnd; ++z)
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const int neighbours[6][3] = {{x - 1, y, z}, {x + 1, y, z}, {x, y - 1, z},
                                              {x, y + 1, z}, {x, y, z - 1}, {x, y, z + 1}};
                Cell sum[3] = {};
                for (const auto& n : neighbours) {
                    if (n[0] < 0 || n[1] < 0 || n[2] < 0 || n[0] >= kSide || n[1] >= kSide || n[2] >= kSide)
                        continue;
                    const int at = cellAt(n[0], n[1], n[2]);
                    for (int channel = 0; channel < 3; ++channel)
                        for (int c = 0; c < 4; ++c)
                            sum[channel][c] += from[channel][at][c] * weight;
                }
                const int at = cellAt(x, y, z);
                for (int c = 0; c < 4; ++c) {
                    for (int channel = 0; channel < 3; ++channel)
                        to[channel][at][c] = sum[channel][c];
                    accumulation[at][c] =
                        history[at][c] * keep + (sum[0][c] + sum[1][c] + sum[2][c]) * kReflectAmplifier;
                }
            }
}

// Nine iterations on two threads; the result is the last iteration's volumes.
struct CpuVolumes {
    std::array<Volume, 3> light[2];
    Volume accumulation[2];
    void reset() {
        light[0] = injected();
        light[1] = {Volume(kCells), Volume(kCells), Volume(kCells)};
        accumulation[0] = Volume(kCells);
        accumulation[1] = Volume(kCells);
    }
    void run() {
        for (int iteration = 0; iteration < kIterations; ++iteration) {
            const int a = iteration & 1, b = a ^ 1;
            std::thread half([&] { propagateSlab(light[a], accumulation[a], light[b], accumulation[b], iteration, 0, kSide / 2); });
            propagateSlab(light[a], accumulation[a], light[b], accumulation[b], iteration, kSide / 2, kSide);
            half.join();
        }
    }
    const Volume& finalAccumulation() const { return accumulation[kIterations & 1]; }
};

// The largest difference relative to the value's size, over every component.
float largestDifference(const Volume& a, const Volume& b) {
    float worst = 0;
    for (int i = 0; i < kCells; ++i)
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(a[i][c] - b[i][c]) / std::max(1.0f, std::abs(b[i][c])));
    return worst;
}

void BM_ComputePassPropagates(benchmark::State& state) {
    using namespace platform::gpu;
    const int bits = int(state.range(0));
    const Format format = bits == 16 ? kFormatR16G16B16A16Float : kFormatR32G32B32A32Float;
    const uint32_t texelSize = uint32_t(bits / 2);
    std::string why;
    if (!executorAvailable(Executor::Vulkan, &why)) {
        state.SkipWithError(("no Vulkan device: " + why).c_str());
        return;
    }
    setDeviceRecords(false);
    Device* device = nullptr;
    if (CreateDevice(&device, Executor::Vulkan) != kOk) {
        state.SkipWithError("the Vulkan device could not be made");
        return;
    }
    DeviceContext* context = nullptr;
    device->GetImmediateContext(&context);
    std::vector<Object*> made;
    auto keep = [&made](auto* object) {
        made.push_back(object);
        return object;
    };

    const std::span<const uint8_t> bytes = shaderprograms::findProgram("demo_lpv_propagate");
    ProgramImage image;
    Shader* program = nullptr;
    if (bytes.empty() || !readProgram(bytes.data(), bytes.size(), image) ||
        device->CreateShader(5, bytes.data(), bytes.size(), &program) != kOk) {
        state.SkipWithError("the propagation program could not be made");
        return;
    }
    keep(program);

    // Two sets of volumes: set s holds red, green, blue and the accumulation.
    const std::array<Volume, 3> light = injected();
    const Volume dark(kCells);
    const std::vector<uint8_t> lightBytes[3] = {texelBytes(light[0], bits), texelBytes(light[1], bits),
                                                texelBytes(light[2], bits)};
    const std::vector<uint8_t> darkBytes = texelBytes(dark, bits);
    Texture3D* volumes[2][4] = {};
    View* reads[2][4] = {};
    View* writes[2][4] = {};
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 4; ++i) {
            Texture3DDesc desc;
            desc.Width = desc.Height = desc.Depth = kSide;
            desc.Format = format;
            desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
            const std::vector<uint8_t>& cells = set == 0 && i < 3 ? lightBytes[i] : darkBytes;
            const SubresourceData data{cells.data(), kSide * texelSize, kSide * kSide * texelSize};
            device->CreateTexture3D(&desc, &data, &volumes[set][i]);
            keep(volumes[set][i]);
            ViewDesc view;
            view.Dimension = kViewTexture3D;
            if (volumes[set][i] != nullptr) {
                device->CreateShaderResourceView(volumes[set][i], &view, &reads[set][i]);
                device->CreateUnorderedAccessView(volumes[set][i], &view, &writes[set][i]);
            }
            keep(reads[set][i]);
            keep(writes[set][i]);
        }

    // One constant block an iteration (only the iteration count differs).
    const ProgramConstantBuffer* block = image.constantBuffers.empty() ? nullptr : &image.constantBuffers[0];
    uint32_t slot = 0;
    for (const ProgramResource& resource : image.resources)
        if (block != nullptr && resource.type == kInputCBuffer && resource.name == block->name)
            slot = resource.bindPoint;
    Buffer* constants[kIterations] = {};
    for (int iteration = 0; block != nullptr && iteration < kIterations; ++iteration) {
        std::vector<uint8_t> data((block->size + 15) / 16 * 16);
        auto put = [&](const char* name, uint32_t word) {
            for (const ProgramVariable& variable : block->variables)
                if (variable.name == name)
                    std::memcpy(data.data() + variable.offset, &word, 4);
        };
        put("fFluxAmplifier", std::bit_cast<uint32_t>(kFluxAmplifier));
        put("fReflectAmplifier", std::bit_cast<uint32_t>(kReflectAmplifier));
        put("fInterpolate", std::bit_cast<uint32_t>(kInterpolate));
        put("nLPV3DDepth", uint32_t(kSide));
        put("nIterateCount", uint32_t(iteration));
        put("nIterateMax", uint32_t(kIterateMax));
        put("periFadeStart", uint32_t(-1));
        put("periFadeFactor", std::bit_cast<uint32_t>(1.0f));
        BufferDesc desc;
        desc.ByteWidth = uint32_t(data.size());
        desc.Usage = kUsageImmutable;
        desc.BindFlags = kBindConstantBuffer;
        const SubresourceData initial{data.data(), 0, 0};
        device->CreateBuffer(&desc, &initial, &constants[iteration]);
        keep(constants[iteration]);
    }
    Texture3DDesc readDesc;
    readDesc.Width = readDesc.Height = readDesc.Depth = 1;
    readDesc.Format = format;
    readDesc.Usage = kUsageStaging;
    readDesc.CPUAccessFlags = kCpuAccessRead;
    Texture3D* readBack = nullptr;
    device->CreateTexture3D(&readDesc, nullptr, &readBack);
    keep(readBack);
    for (Object* object : made)
        if (object == nullptr) {
            state.SkipWithError("a GPU object could not be made");
            return;
        }

    // The texel copied back: the middle of the volume, in the last accumulation.
    const Box middle{kSide / 2, kSide / 2, kSide / 2, kSide / 2 + 1, kSide / 2 + 1, kSide / 2 + 1};
    View* const none[4] = {};
    auto propagate = [&] {
        context->CSSetShader(program);
        for (int iteration = 0; iteration < kIterations; ++iteration) {
            const int a = iteration & 1, b = a ^ 1;
            context->CSSetUnorderedAccessViews(0, 4, none, nullptr);
            context->CSSetShaderResources(0, 4, reads[a]);
            context->CSSetUnorderedAccessViews(0, 4, writes[b], nullptr);
            context->CSSetConstantBuffers(slot, 1, &constants[iteration]);
            context->Dispatch(kGroups[0], kGroups[1], kGroups[2]);
        }
        context->CSSetShaderResources(0, 4, none);
        context->CSSetUnorderedAccessViews(0, 4, none, nullptr);
    };
    std::array<uint8_t, 16> middleBytes{};
    // The first dispatches build the pipeline; that is not part of the timing.
    propagate();
    context->Flush();
    GpuTest(device).subresourceBytes(volumes[kIterations & 1][3], 0);
    const double cpuStart = processSeconds();
    for (auto _ : state) {
        // Each item goes on from what the last one left; every cell is computed every
        // iteration, so each item's work is the same.
        propagate();
        context->CopySubresourceRegion(readBack, 0, 0, 0, 0, volumes[kIterations & 1][3], 0, &middle);
        context->Flush();
        MappedSubresource mapped;
        if (context->Map(readBack, 0, kMapRead, 0, &mapped) == kOk) {
            std::memcpy(middleBytes.data(), mapped.pData, texelSize);
            context->Unmap(readBack, 0);
        }
        benchmark::DoNotOptimize(middleBytes);
    }
    state.counters["process_cpu_ms"] = (processSeconds() - cpuStart) * 1e3 / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["cells"] = kCells;

    // Set 0 was overwritten by the even iterations; put the injected light back and run once more,
    // then compare the whole last accumulation with the plain loop's.
    for (int i = 0; i < 3; ++i)
        context->UpdateSubresource(volumes[0][i], 0, nullptr, lightBytes[i].data(), kSide * texelSize,
                                   kSide * kSide * texelSize);
    context->UpdateSubresource(volumes[0][3], 0, nullptr, darkBytes.data(), kSide * texelSize, kSide * kSide * texelSize);
    propagate();
    context->Flush();
    const Volume gpu = cellsOf(GpuTest(device).subresourceBytes(volumes[kIterations & 1][3], 0), bits);
    CpuVolumes cpu;
    cpu.reset();
    cpu.run();
    if (gpu.empty()) {
        state.SkipWithError("the accumulation could not be read back");
    } else {
        const float worst = largestDifference(gpu, cpu.finalAccumulation());
        state.counters["largest_difference"] = worst;
        state.counters["checked_middle_red"] = gpu[cellAt(kSide / 2, kSide / 2, kSide / 2)][0];
        // A 16-bit float keeps 11 significant bits: each iteration's stored volumes may be off by
        // up to 2^-10 of their size, and nine iterations add up to below 1 %.
        if (worst > (bits == 16 ? 1e-2f : 1e-4f))
            state.SkipWithError("the compute pass's volume differs from the plain loop's");
    }
    context->ClearState();
    for (auto it = made.rbegin(); it != made.rend(); ++it)
        (*it)->Release();
    context->Release();
    device->Release();
}

void BM_PlainLoopPropagates(benchmark::State& state) {
    CpuVolumes cpu;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cpu.reset();
        state.ResumeTiming();
        const double start = processSeconds();
        cpu.run();
        cpuSeconds += processSeconds() - start;
        benchmark::DoNotOptimize(cpu.finalAccumulation().data());
    }
    state.counters["process_cpu_ms"] = cpuSeconds * 1e3 / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["cells"] = kCells;
}

} // namespace

BENCHMARK(BM_ComputePassPropagates)->ArgName("bits")->Arg(16)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoopPropagates)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
