// Light propagation over a 32 x 32 x 32 volume, 9 iterations an item, the way the field's light
// propagation volume runs it each frame:
// - the engine's propagation program ("demo_lpv_propagate") through the GPU seam on its Vulkan
//   executor: nine dispatches ping-ponging two sets of red, green and blue volumes and two
//   accumulations, recorded into one command buffer and submitted once, then one texel copied
//   back and waited for. The volumes are the game's format, four 16-bit floats a cell (the
//   program declares its volumes so);
// - the same propagation written in plain C++ over the same volume, each iteration's cells split
//   between two threads by z: bits:32 holds the volumes in 32-bit floats, bits:16 in the game's
//   16-bit floats (each value converted on load and store, as the device does). To be fair to the
//   loop it is written as its author would for speed (a row at a time, no bounds checks in the
//   inner loop, a cell's four values as one vector, converted in one instruction), its second
//   thread is started once and kept, as the device keeps its compute workers, and both threads
//   are pinned one to a processor, as the executor pins its workers (the "pinned" counter says
//   whether they were);
// - a program making the propagation program's stores and nothing else, into the same volumes
//   under the same conditions (BM_ComputePassStoresOnly): what the device's stores alone cost any
//   pass that writes the declared volumes each iteration;
// - a program doing nothing (BM_ComputePassEmpty), dispatched nine times over the propagation's
//   16,384 threads in groups of 128 (the propagation's), 8 and 512 threads, or as one group a
//   dispatch: what the device charges for the dispatches, their groups and their invocations
//   before a program does any work.
// Before the timing the compute pass checks that its volume matches the 32-bit loop's, and the
// 16-bit loop that its volume does. Besides the wall time each reports process_cpu_ms, the
// processor time of the whole process (the executor's worker threads or the loop's two threads)
// an item, which a machine busy with other work disturbs less. Run on two cores as
//   LP_NUM_THREADS=2 taskset -c 0,1 lpv_propagation_bench
// (LP_NUM_THREADS sizes both of the software rasterizer's thread pools, the compute one included).
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include "GpuBenchDevice.h"
#include "platform/gpu/Gpu.h"
#include "platform/gpu/GpuExecutor.h"
#include "platform/gpu/GpuProgram.h"
#include "platform/gpu/GpuTest.h"

#include "shaderprograms/ShaderPrograms.h"
#include "shaderprograms/TestShaderPrograms.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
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
// The accumulation holds the three colours one behind the other along z.
constexpr int kAccumulationCells = 3 * kCells;
constexpr int kIterations = 9;
// A group of the program covers 8 x 8 x 4 cells.
constexpr uint32_t kGroups[3] = {kSide / 8, kSide / 8, kSide / 4};
constexpr float kFluxAmplifier = 1.0f;
constexpr float kReflectAmplifier = 1.0f;
// The first frame after a reset: no history to blend in.
constexpr float kInterpolate = 0.0f;
constexpr int kIterateMax = kIterations;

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

// A volume in the texture's layout: four 16-bit floats a cell (the injected values are exact).
std::vector<uint8_t> texelBytes(const Volume& cells) {
    std::vector<_Float16> halves(cells.size() * 4);
    for (size_t i = 0; i < cells.size(); ++i)
        for (int c = 0; c < 4; ++c)
            halves[i * 4 + size_t(c)] = _Float16(cells[i][c]);
    std::vector<uint8_t> out(halves.size() * sizeof(_Float16));
    std::memcpy(out.data(), halves.data(), out.size());
    return out;
}

Volume cellsOf(const std::vector<uint8_t>& bytes) {
    Volume out(kAccumulationCells);
    std::vector<_Float16> halves(out.size() * 4);
    if (bytes.size() != halves.size() * sizeof(_Float16))
        return {};
    std::memcpy(halves.data(), bytes.data(), bytes.size());
    for (size_t i = 0; i < out.size(); ++i)
        for (int c = 0; c < 4; ++c)
            out[i][c] = float(halves[i * 4 + size_t(c)]);
    return out;
}

// A volume as the plain loop holds it: four values a cell of type V (float, or _Float16 for the
// game's format).
template <class V> using VolumeOf = std::vector<std::array<V, 4>>;

// Both loops are compiled for the processor's half-float conversions and the vector
// instructions that come with them (Mesa's compiled shaders use them on this machine too; without
// them each 16-bit conversion is a library call).
#pragma GCC push_options
#pragma GCC target("f16c")
// A cell's four values as one vector of floats, whatever the volume holds: a 16-bit cell is
// converted in one instruction (the processor's half-float conversions).
[[gnu::always_inline]] inline __m128 loadCell(const std::array<float, 4>& cell) { return _mm_loadu_ps(cell.data()); }
[[gnu::always_inline]] inline void storeCell(std::array<float, 4>& cell, __m128 value) {
    _mm_storeu_ps(cell.data(), value);
}
[[gnu::always_inline]] inline __m128 loadCell(const std::array<_Float16, 4>& cell) {
    return _mm_cvtph_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cell.data())));
}
[[gnu::always_inline]] inline void storeCell(std::array<_Float16, 4>& cell, __m128 value) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(cell.data()), _mm_cvtps_ph(value, _MM_FROUND_TO_NEAREST_INT));
}

// One iteration in plain C++, cells z in [zBegin, zEnd): the program's formula (each face
// neighbour inside the volume gives a sixth of its flux; the accumulation starts empty on the
// first iteration and adds the three channels' gathered light on each, in its first third; the
// last iteration writes the sum into all three thirds). The sums are in float whatever the
// volumes hold. Written as its author would for speed: a row at a time, the rows beside it across
// y and z found once a row (a dark row stands in beyond the volume, so the inner loop has no
// bounds checks but the row's two ends), each cell's four values added as one vector.
template <class V>
[[gnu::always_inline]] inline void propagateSlab(const std::array<VolumeOf<V>, 3>& from, const VolumeOf<V>& history,
                                                 std::array<VolumeOf<V>, 3>& to, VolumeOf<V>& accumulation,
                                                 int iteration, int zBegin, int zEnd) {
    static const std::array<V, 4> dark[kSide] = {};
    const float weight = kFluxAmplifier / 6.0f;
    const bool startsEmpty = iteration == 0;
    for (int z = zBegin; z < zEnd; ++z)
        for (int y = 0; y < kSide; ++y) {
            const int row = cellAt(0, y, z);
            const std::array<V, 4>* here[3];
            const std::array<V, 4>* beside[3][4];
            for (int channel = 0; channel < 3; ++channel) {
                const std::array<V, 4>* volume = from[channel].data();
                here[channel] = volume + row;
                beside[channel][0] = y > 0 ? volume + cellAt(0, y - 1, z) : dark;
                beside[channel][1] = y + 1 < kSide ? volume + cellAt(0, y + 1, z) : dark;
                beside[channel][2] = z > 0 ? volume + cellAt(0, y, z - 1) : dark;
                beside[channel][3] = z + 1 < kSide ? volume + cellAt(0, y, z + 1) : dark;
            }
            for (int x = 0; x < kSide; ++x) {
                __m128 total = _mm_setzero_ps();
                for (int channel = 0; channel < 3; ++channel) {
                    const std::array<V, 4>* const* rows = beside[channel];
                    __m128 sum = loadCell(rows[0][x]) + loadCell(rows[1][x]) + loadCell(rows[2][x]) +
                                loadCell(rows[3][x]);
                    if (x > 0)
                        sum += loadCell(here[channel][x - 1]);
                    if (x + 1 < kSide)
                        sum += loadCell(here[channel][x + 1]);
                    sum *= weight;
                    storeCell(to[channel][size_t(row + x)], sum);
                    total += sum;
                }
                const __m128 gathered = total * kReflectAmplifier;
                storeCell(accumulation[size_t(row + x)], startsEmpty ? gathered : loadCell(history[size_t(row + x)]) + gathered);
            }
        }
    // The last iteration's sum goes into the other two thirds as well, the slab's cells at once.
    if (iteration + 1 == kIterateMax) {
        const int first = cellAt(0, 0, zBegin), last = cellAt(0, 0, zEnd);
        for (const int third : {kCells, 2 * kCells})
            std::copy(accumulation.begin() + first, accumulation.begin() + last, accumulation.begin() + third + first);
    }
}

void propagateFloats(const std::array<Volume, 3>& from, const Volume& history, std::array<Volume, 3>& to,
                     Volume& accumulation, int iteration, int zBegin, int zEnd) {
    propagateSlab<float>(from, history, to, accumulation, iteration, zBegin, zEnd);
}

// The same on 16-bit volumes.
using HalfVolume = VolumeOf<_Float16>;
void propagateHalves(const std::array<HalfVolume, 3>& from, const HalfVolume& history, std::array<HalfVolume, 3>& to,
                     HalfVolume& accumulation, int iteration, int zBegin, int zEnd) {
    propagateSlab<_Float16>(from, history, to, accumulation, iteration, zBegin, zEnd);
}
#pragma GCC pop_options

void propagateSlabOf(const std::array<Volume, 3>& from, const Volume& history, std::array<Volume, 3>& to,
                     Volume& accumulation, int iteration, int zBegin, int zEnd) {
    propagateFloats(from, history, to, accumulation, iteration, zBegin, zEnd);
}
void propagateSlabOf(const std::array<HalfVolume, 3>& from, const HalfVolume& history, std::array<HalfVolume, 3>& to,
                     HalfVolume& accumulation, int iteration, int zBegin, int zEnd) {
    propagateHalves(from, history, to, accumulation, iteration, zBegin, zEnd);
}

// The processors this process may run on, in order.
std::vector<int> allowedProcessors() {
    std::vector<int> out;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &allowed))
                out.push_back(cpu);
    return out;
}

bool pinThread(pthread_t thread, int cpu) {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    return pthread_setaffinity_np(thread, sizeof one, &one) == 0;
}

// A second thread kept for the loop's whole life, as the device keeps its compute workers: it
// waits for a slab, runs it and answers, spinning briefly before it sleeps, so no iteration pays
// for starting a thread. With two processors or more the calling thread is pinned to the first
// and the worker to the second, as the executor pins its workers one to a processor; the calling
// thread gets its old placement back at the end.
class SlabWorker {
public:
    SlabWorker() : m_processors(allowedProcessors()), m_caller(pthread_self()) {
        CPU_ZERO(&m_callerWas);
        m_pinned = m_processors.size() >= 2 &&
                   pthread_getaffinity_np(m_caller, sizeof m_callerWas, &m_callerWas) == 0;
        m_thread = std::thread([this] { serve(); });
        if (m_pinned)
            m_pinned = pinThread(m_caller, m_processors[0]) && pinThread(m_thread.native_handle(), m_processors[1]);
    }
    ~SlabWorker() {
        post(nullptr);
        m_thread.join();
        if (m_processors.size() >= 2)
            pthread_setaffinity_np(m_caller, sizeof m_callerWas, &m_callerWas);
    }
    bool pinned() const { return m_pinned; }
    // Runs job on the worker while the caller runs its own share, and returns when both are done.
    template <class Job, class Own> void runBeside(Job& job, Own&& own) {
        post([](void* j) { (*static_cast<Job*>(j))(); }, &job);
        own();
        waitFor([this] { return m_done.load(std::memory_order_acquire) == m_posted; }, m_done, m_posted - 1);
    }

private:
    using Call = void (*)(void*);
    void post(Call call, void* argument = nullptr) {
        m_call = call;
        m_argument = argument;
        m_posted = m_posted + 1;
        m_work.store(m_posted, std::memory_order_release);
        m_work.notify_one();
    }
    // Spins a while on the condition, then sleeps on the counter until it moves past seen.
    template <class Ready> static void waitFor(Ready ready, std::atomic<uint32_t>& counter, uint32_t seen) {
        for (int spin = 0; spin < 20000; ++spin) {
            if (ready())
                return;
#if defined(__x86_64__)
            __builtin_ia32_pause();
#endif
        }
        while (!ready())
            counter.wait(seen, std::memory_order_acquire);
    }
    void serve() {
        uint32_t seen = 0;
        for (;;) {
            waitFor([&] { return m_work.load(std::memory_order_acquire) != seen; }, m_work, seen);
            seen = m_work.load(std::memory_order_acquire);
            if (m_call == nullptr)
                return;
            m_call(m_argument);
            m_done.store(seen, std::memory_order_release);
            m_done.notify_one();
        }
    }

    std::vector<int> m_processors;
    pthread_t m_caller;
    cpu_set_t m_callerWas;
    bool m_pinned = false;
    Call m_call = nullptr;
    void* m_argument = nullptr;
    uint32_t m_posted = 0;
    std::atomic<uint32_t> m_work{0}, m_done{0};
    std::thread m_thread;
};

// Nine iterations on two threads, the worker taking the lower half of z; the result is the last
// iteration's volumes.
template <class V> struct CpuVolumes {
    std::array<VolumeOf<V>, 3> light[2];
    VolumeOf<V> accumulation[2];
    SlabWorker worker;
    void reset() {
        const std::array<Volume, 3> injectedLight = injected();
        for (int channel = 0; channel < 3; ++channel) {
            light[0][channel].resize(kCells);
            for (int i = 0; i < kCells; ++i)
                for (int c = 0; c < 4; ++c)
                    light[0][channel][i][c] = V(injectedLight[channel][i][c]);
            light[1][channel].assign(kCells, {});
        }
        accumulation[0].assign(kAccumulationCells, {});
        accumulation[1].assign(kAccumulationCells, {});
    }
    void run() {
        for (int iteration = 0; iteration < kIterations; ++iteration) {
            const int a = iteration & 1, b = a ^ 1;
            auto lower = [&] { propagateSlabOf(light[a], accumulation[a], light[b], accumulation[b], iteration, 0, kSide / 2); };
            worker.runBeside(lower, [&] {
                propagateSlabOf(light[a], accumulation[a], light[b], accumulation[b], iteration, kSide / 2, kSide);
            });
        }
    }
    Volume finalAccumulation() const {
        Volume out(kAccumulationCells);
        for (int i = 0; i < kAccumulationCells; ++i)
            for (int c = 0; c < 4; ++c)
                out[i][c] = float(accumulation[kIterations & 1][i][c]);
        return out;
    }
};

// The loop's last accumulation from the injected light, its worker gone again when it answers.
template <class V> Volume loopVolume() {
    CpuVolumes<V> loop;
    loop.reset();
    loop.run();
    return loop.finalAccumulation();
}

// The largest difference relative to the value's size, over every component.
float largestDifference(const Volume& a, const Volume& b) {
    if (a.size() != b.size())
        return 1.0f;
    float worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(a[i][c] - b[i][c]) / std::max(1.0f, std::abs(b[i][c])));
    return worst;
}

// The compute passes timed: the engine's propagation program, a program that makes the same
// stores into the same volumes and nothing else (no neighbour read, no sum), the floor under any
// pass that writes the declared volumes each iteration on this device, and a program that does
// nothing, dispatched over the same threads in groups of 128 (the propagation's), 8 and 512, or as
// one group an iteration: what the dispatches, their groups and their invocations cost before any
// work. Only the first one's volume is a propagation, so only it is compared.
struct Pass {
    const char* program;
    bool engine; // an engine program (else a test one), whose volume is compared with the loop's
    uint32_t groups[3];
};
constexpr Pass kPropagation{"demo_lpv_propagate", true, {kGroups[0], kGroups[1], kGroups[2]}};
constexpr Pass kStoresOnly{"lpv_bench_stores", false, {kGroups[0], kGroups[1], kGroups[2]}};
constexpr Pass kEmpty{"lpv_bench_empty", false, {kGroups[0], kGroups[1], kGroups[2]}};
constexpr Pass kEmpty8{"lpv_bench_empty_8", false, {kSide / 8, kSide, kSide / 2}};
constexpr Pass kEmpty512{"lpv_bench_empty_512", false, {kSide / 8, kSide / 8, kSide / 16}};
constexpr Pass kEmptyOneGroup{"lpv_bench_empty", false, {1, 1, 1}};

void BM_ComputePass(benchmark::State& state, const Pass& pass) {
    using namespace platform::gpu;
    const Format format = kFormatR16G16B16A16Float;
    const uint32_t texelSize = 8;
    // Released, with all it keeps, when the case returns.
    benchgpu::GpuBenchDevice fixture;
    if (const std::string why = fixture.openDevice(); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    Device* device = fixture.device();
    DeviceContext* context = fixture.context();
    auto keep = [&fixture](auto* object) { return fixture.keep(object); };

    const std::span<const uint8_t> bytes =
        pass.engine ? shaderprograms::findProgram(pass.program) : shaderprograms::test::findProgram(pass.program);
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
    const Volume dark(kCells), darkAccumulation(kAccumulationCells);
    const std::vector<uint8_t> lightBytes[3] = {texelBytes(light[0]), texelBytes(light[1]), texelBytes(light[2])};
    const std::vector<uint8_t> darkBytes = texelBytes(dark), darkAccumulationBytes = texelBytes(darkAccumulation);
    Texture3D* volumes[2][4] = {};
    View* reads[2][4] = {};
    View* writes[2][4] = {};
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 4; ++i) {
            Texture3DDesc desc;
            desc.Width = desc.Height = kSide;
            desc.Depth = i < 3 ? kSide : 3 * kSide;
            desc.Format = format;
            desc.BindFlags = kBindShaderResource | kBindUnorderedAccess;
            const std::vector<uint8_t>& cells = i == 3 ? darkAccumulationBytes : set == 0 ? lightBytes[i] : darkBytes;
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
    if (!fixture.allMade()) {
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
            context->Dispatch(pass.groups[0], pass.groups[1], pass.groups[2]);
        }
        context->CSSetShaderResources(0, 4, none);
        context->CSSetUnorderedAccessViews(0, 4, none, nullptr);
    };
    std::array<uint8_t, 16> middleBytes{};
    // The first dispatches build the pipeline, from the injected light; that is not part of the
    // timing. Their whole last accumulation is compared with the plain loop's before anything is
    // timed (a pass whose answer differs is not timed).
    propagate();
    context->Flush();
    const Volume gpu = cellsOf(GpuTest(device).subresourceBytes(volumes[kIterations & 1][3], 0));
    if (gpu.empty()) {
        state.SkipWithError("the accumulation could not be read back");
    } else if (pass.engine) {
        const float worst = largestDifference(gpu, loopVolume<float>());
        state.counters["largest_difference"] = worst;
        state.counters["checked_middle_red"] = gpu[cellAt(kSide / 2, kSide / 2, kSide / 2)][0];
        // A 16-bit float keeps 11 significant bits: each iteration's stored volumes may be off by
        // up to 2^-10 of their size, and nine iterations add up to below 1 %.
        if (worst > 1e-2f)
            state.SkipWithError("the compute pass's volume differs from the plain loop's");
    }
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
    if (state.iterations() > 0)
        state.counters["process_cpu_ms"] = (processSeconds() - cpuStart) * 1e3 / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["cells"] = kCells;
}

template <class V> void BM_PlainLoopPropagates(benchmark::State& state) {
    // The 16-bit loop rounds each stored value as the device does; it stays close to the 32-bit
    // one. Compared before the timing, one loop after the other, each with its own worker, gone
    // again before the next is made.
    const Volume ours = loopVolume<V>();
    const Volume floats = loopVolume<float>();
    const float worst = largestDifference(ours, floats);
    state.counters["largest_difference"] = worst;
    if (worst > 1e-2f) {
        state.SkipWithError("the 16-bit loop's volume differs from the 32-bit loop's");
        return;
    }
    CpuVolumes<V> cpu;
    double cpuSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        cpu.reset();
        state.ResumeTiming();
        const double start = processSeconds();
        cpu.run();
        cpuSeconds += processSeconds() - start;
        benchmark::DoNotOptimize(cpu.accumulation[kIterations & 1].data());
    }
    state.counters["process_cpu_ms"] = cpuSeconds * 1e3 / double(state.iterations());
    state.counters["pinned"] = cpu.worker.pinned() ? 1 : 0;
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.counters["cells"] = kCells;
}

} // namespace

BENCHMARK_CAPTURE(BM_ComputePass, Propagation, kPropagation)
    ->Name("BM_ComputePassPropagates")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ComputePass, StoresOnly, kStoresOnly)
    ->Name("BM_ComputePassStoresOnly")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ComputePass, Empty, kEmpty)->Name("BM_ComputePassEmpty/group:128")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ComputePass, Empty8, kEmpty8)->Name("BM_ComputePassEmpty/group:8")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ComputePass, Empty512, kEmpty512)->Name("BM_ComputePassEmpty/group:512")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ComputePass, EmptyOneGroup, kEmptyOneGroup)
    ->Name("BM_ComputePassEmpty/one_group")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PlainLoopPropagates<float>)->Name("BM_PlainLoopPropagates/bits:32")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainLoopPropagates<_Float16>)->Name("BM_PlainLoopPropagates/bits:16")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
