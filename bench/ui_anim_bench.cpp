// UI animation curves against their peer in the same run: evaluating 1,000 spline curves with
// easing and edging at one time against a bare linear interpolation over the same keys (the
// same segment search, a lerp of four floats). Their ratio is what the spline's tangents, Hermite
// basis and edging blend add to a key lookup.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "ui/scene/UIAnimCurve.h"

namespace {

constexpr int kCurves = 1000;
constexpr int kKeysPerCurve = 6;
constexpr float kEvalTime = 0.7f;

std::vector<UIAnimCurve> splineCurves() {
    std::vector<UIAnimCurve> curves(kCurves);
    for (int c = 0; c < kCurves; ++c) {
        curves[size_t(c)].setAttribute(UI_ANIM_ATTR_POS);
        curves[size_t(c)].setKind(UI_CURVE_SPLINE);
        for (int k = 0; k < kKeysPerCurve; ++k) {
            const float v = float((c * 7 + k * 13) % 50);
            curves[size_t(c)].addKey(UIAnimKey{0.25f * float(k), {v, -v, 0.5f * v, 1.0f}, 0.3f, k == 3 ? 1.0f : 0.2f});
        }
    }
    return curves;
}

void BM_SplineCurvesWithEasing1000(benchmark::State& state) {
    const std::vector<UIAnimCurve> curves = splineCurves();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const UIAnimCurve& curve : curves)
            sum += curve.evaluate(kEvalTime)[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCurves);
}
BENCHMARK(BM_SplineCurvesWithEasing1000);

// The peer: the same keys as plain records, a linear scan for the segment and a lerp.
void BM_BareLinearOverTheSameKeys1000(benchmark::State& state) {
    struct Key {
        float time;
        std::array<float, 4> value;
    };
    std::vector<std::vector<Key>> curves;
    for (const UIAnimCurve& curve : splineCurves()) {
        std::vector<Key>& keys = curves.emplace_back();
        for (const UIAnimKey& key : curve.getKeys())
            keys.push_back(Key{key.time, key.value});
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (const std::vector<Key>& keys : curves) {
            size_t i = 1;
            while (i + 1 < keys.size() && keys[i].time < kEvalTime)
                ++i;
            const Key& a = keys[i - 1];
            const Key& b = keys[i];
            const float u = (kEvalTime - a.time) / (b.time - a.time);
            std::array<float, 4> v;
            for (size_t j = 0; j < 4; ++j)
                v[j] = a.value[j] + (b.value[j] - a.value[j]) * u;
            sum += v[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kCurves);
}
BENCHMARK(BM_BareLinearOverTheSameKeys1000);

} // namespace

BENCHMARK_MAIN();
