// Particle emission against a bare loop in the same run: 100 emitters, each spreading 1,000 births
// over the frame from a sphere sector through two attribute modules into its own node, against a
// loop that draws the same sphere points from the same generator and writes a record of the same
// size for each. Both clear their records every frame. The pair's times give the cost as a ratio.
#include <benchmark/benchmark.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

#include "ParticleWriter.h"
#include "vxgl/effect/EffectElement.h"
#include "vxgl/effect/EffectNoise.h"
#include "vxgl/effect/ParticleEffect.h"
#include "vxgl/effect/ParticleEmitter.h"
#include "vxgl/effect/ParticleModule.h"
#include "vxgl/effect/ParticleExpression.h"

namespace {

using namespace vxgl;

constexpr int kEmitters = 100;
constexpr int kBirths = 1000;
constexpr float kFrame = 1.0f / 60.0f;

class EmitBenchHeap final : public IMemoryAllocator {
public:
    void* allocate(uint64_t size, const S_ALLOC_TAG&) override { return std::malloc(size); }
    void free(void* p) override { std::free(p); }
};

// A module of kind 6 adding constant × dt to the float at destination.
std::vector<uint8_t> integrateModule(int32_t destination, float perSecond) {
    std::vector<uint8_t> m(36, 0);
    const uint32_t words[9] = {36, 6, uint32_t(destination), 0, 0, 0, 0, uint32_t(SCALAR_CONST),
                               std::bit_cast<uint32_t>(perSecond)};
    std::memcpy(m.data(), words, sizeof words);
    return m;
}

std::vector<uint8_t> emitBenchRecord() {
    particlefile::ParticleBlock block;
    for (int i = 0; i < kEmitters; ++i) {
        particlefile::EmitterDesc desc;
        desc.flags = 0x10 | 0x40; // per update, enabled, spread births
        desc.rate = float(kBirths);
        desc.shapeKind = SHAPE_SPHERE_SECTOR;
        desc.targets = {i};
        desc.modules = {integrateModule(int32_t(kEmitterParameters), 1.0f),
                        integrateModule(int32_t(kEmitterParameters + 4), -1.0f)};
        block.emitters.push_back(particlefile::makeEmitter(desc));
        particlefile::ParticleElement node = particlefile::makeNode(0, 0);
        const uint32_t perBlock = 1024;
        std::memcpy(node.payload.data() + kElementPerBlock - 8, &perBlock, 4);
        block.nodes.push_back(node);
        block.generators.push_back(particlefile::makeSpawner(0, i, 1.0f));
    }
    return particlefile::buildParticleRecord(block);
}

void BM_EmitterFrame(benchmark::State& state) {
    EmitBenchHeap heap;
    const std::vector<uint8_t> record = emitBenchRecord();
    CParticleEffect* effect = CParticleEffect::createFromRecord(record.data(), record.size(), &heap, nullptr, nullptr);
    if (effect == nullptr) {
        state.SkipWithError("the benchmark record was refused");
        return;
    }
    S_PARTICLE_SYSTEM* system = effect->getSystem();
    for (auto _ : state) {
        for (int i = 0; i < kEmitters; ++i)
            updateEmission(particleElement(system, ParticleList::Emitters, uint32_t(i)), kFrame);
        for (int i = 0; i < kEmitters; ++i)
            resetElement(particleElement(system, ParticleList::Nodes, uint32_t(i)));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEmitters * kBirths);
    effect->release();
}
BENCHMARK(BM_EmitterFrame)->Unit(benchmark::kMillisecond);

void BM_BareLoopFrame(benchmark::State& state) {
    constexpr float pi = std::numbers::pi_v<float>;
    std::vector<uint8_t> records(size_t(kEmitters) * kBirths * 56);
    for (auto _ : state) {
        uint8_t* out = records.data();
        for (int e = 0; e < kEmitters; ++e) {
            for (int k = kBirths - 1; k >= 0; --k) {
                const float phi = -pi + randomUnit() * 2.0f * pi;
                const float c = -1.0f + randomUnit() * 2.0f;
                const float l = std::cbrt(randomUnit());
                const float s = std::sqrt(std::max(0.0f, 1.0f - c * c));
                const float p[4] = {100.0f * l * s * std::sin(phi), 100.0f * l * c, 100.0f * l * s * std::cos(phi), 1.0f};
                const float age = float(k) * kFrame / float(kBirths);
                std::memcpy(out, p, 16);
                std::memcpy(out + 16, &age, 4);
                out += 56;
            }
        }
        benchmark::DoNotOptimize(records.data());
        std::memset(records.data(), 0, records.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kEmitters * kBirths);
}
BENCHMARK(BM_BareLoopFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
