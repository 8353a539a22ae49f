// A frame of the effect manager with 256 live effects, each found by its handle and its world
// matrix composed from position, rotation, scale and base rotation, against a bare walk of 256
// plain records doing the same matrix work. The manager's handle look-up walks the slots from the
// most recent one, so the frame's cost over the bare walk is the look-ups and the frame's own steps.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "camera/effect/EffectManager.h"
#include "vxgl/math/Matrix4.h"

namespace {

constexpr int kEffects = 256;
constexpr float kFrameTime = 1.0f / 60.0f;

Vector3 benchPosition(int i) {
    return Vector3(float(i % 16) * 10.0f, float(i / 16) * 5.0f, float(i) * 0.5f);
}

void BM_EffectManagerFrame(benchmark::State& state) {
    auto effects = std::make_unique<EffectManager>();
    std::vector<int32_t> handles;
    for (int i = 0; i < kEffects; ++i) {
        // Ids no effect list holds: the objects live in their slots without engine effects.
        const int32_t handle = effects->createEffect(1000 + i);
        effects->setEffectRotation(handle, Vector3(0.1f * float(i), 0.2f, 0.3f));
        effects->setEffectScale(handle, Vector3(1.0f, 2.0f, 1.0f));
        handles.push_back(handle);
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += kFrameTime;
        for (int i = 0; i < kEffects; ++i) {
            EffectObject* effect = effects->getEffectObject(handles[size_t(i)]);
            effect->setPosition(benchPosition(i) + Vector3(t, 0.0f, 0.0f));
            effect->setLocalMatrix(effect->composeWorldMatrix());
            benchmark::DoNotOptimize(effect);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEffects);
}
BENCHMARK(BM_EffectManagerFrame);

struct BenchEffectRecord {
    Vector3 position;
    Vector3 rotation;
    Vector3 scale;
    Vector3 baseRotation;
    Matrix4 world;
};

void BM_BareEffectWalk(benchmark::State& state) {
    std::vector<BenchEffectRecord> records(kEffects);
    for (int i = 0; i < kEffects; ++i) {
        records[size_t(i)].rotation = Vector3(0.1f * float(i), 0.2f, 0.3f);
        records[size_t(i)].scale = Vector3(1.0f, 2.0f, 1.0f);
        records[size_t(i)].baseRotation = Vector3(0.0f, 0.0f, 0.0f);
    }
    float t = 0.0f;
    for (auto _ : state) {
        t += kFrameTime;
        for (int i = 0; i < kEffects; ++i) {
            BenchEffectRecord& r = records[size_t(i)];
            r.position = benchPosition(i) + Vector3(t, 0.0f, 0.0f);
            Matrix4 sr;
            Matrix4::setEulerAngles(&sr, r.rotation);
            const float s[3] = {r.scale.getX(), r.scale.getY(), r.scale.getZ()};
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    sr.at(row, col) *= s[row];
            Matrix4 base;
            Matrix4::setEulerAngles(&base, r.baseRotation);
            base.setTranslation(r.position);
            Matrix4::multiply(&r.world, sr, base);
            benchmark::DoNotOptimize(r.world);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEffects);
}
BENCHMARK(BM_BareEffectWalk);

} // namespace

BENCHMARK_MAIN();
