// Loading a field's environment section through a container section's resource stream: the
// loader's one read per run of a stored record (180 calls) against the peer of one four-byte read
// per stored value (29,100 calls), both straight into the fields. Compare the two rows' times for
// the ratio.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "ambrix/env/AXResourceEnv.h"
#include "ambrix/resource/AXResourceInputStream.h"
#include "vxgl/file/ByteArrayInputStream.h"

namespace {

std::vector<uint8_t> section() {
    std::vector<uint8_t> bytes(ambrix::kEnvSectionBytes);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31 + 7);
    return bytes;
}

// The section as the container reader hands it over: a bounded view of the container's stream.
struct SectionStream {
    explicit SectionStream(const std::vector<uint8_t>& bytes) {
        inner.setBuffer(bytes.data(), 0, bytes.size());
        view.setView(&inner, 0, bytes.size());
    }
    vxgl::CByteArrayInputStream inner;
    ambrix::AXResourceInputStream view;
};

void BM_EnvironmentRunReads(benchmark::State& state) {
    const std::vector<uint8_t> bytes = section();
    for (auto _ : state) {
        SectionStream stream(bytes);
        ambrix::AXResourceEnvPtr env(ambrix::loadEnvironmentResource(&stream.view, nullptr));
        benchmark::DoNotOptimize(env.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_EnvironmentRunReads);

void BM_EnvironmentFourByteReads(benchmark::State& state) {
    const std::vector<uint8_t> bytes = section();
    for (auto _ : state) {
        SectionStream stream(bytes);
        ambrix::AXResourceEnvPtr env(ambrix::AXResourceEnv::create(nullptr));
        for (auto& row : env->presets)
            for (ambrix::EnvData& preset : row) {
                auto* fields = reinterpret_cast<uint8_t*>(&preset);
                for (const ambrix::EnvStoredRun& run : ambrix::kEnvStoredRuns)
                    for (uint32_t v = 0; v < run.values; ++v)
                        stream.view.read(fields + run.offset + v * 4, 0, 4);
            }
        env->resetWorkingBlocks();
        benchmark::DoNotOptimize(env.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_EnvironmentFourByteReads);

} // namespace

BENCHMARK_MAIN();
