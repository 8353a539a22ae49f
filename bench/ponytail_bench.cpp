// One frame of eight 12-joint hair chains at 120 sub-steps a second (gravity, drag, bend and twist
// springs, the length solve, the velocity projection, a swaying root) against the same chains'
// tips integrated under gravity and drag in a bare loop, without springs, frames or length solves.
// The ratio is the price of the chain solver.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/PonytailObject.h"

namespace {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint32_t kChains = 8, kJoints = 12;
constexpr float kRate = 120.0f;

struct Chains {
    ClothModelBuilder builder;
    clothtest::TestBoneSource bones{kJoints + 2};
    clothtest::TestInstance instance;
    std::vector<Matrix4> instanceBones = std::vector<Matrix4>(kJoints + 2);
    CModelData* model = nullptr;
    ClothObjectSet* set = nullptr;
    float time = 0.0f;

    Chains() {
        std::vector<int16_t> map;
        for (uint32_t b = 0; b < kJoints + 2; ++b)
            map.push_back(int16_t(b));
        builder.addVariant(map);
        const float h = std::sqrt(0.5f);
        builder.setNodeBind(2, Quaternion(0.0f, 0.0f, -h, h), Vector4(0, 0, 0, 1));
        std::vector<int32_t> joints;
        for (uint32_t b = 2; b < kJoints + 2; ++b) {
            if (b > 2)
                builder.setNodeBind(b, Quaternion(0, 0, 0, 1), Vector4(4, 0, 0, 1));
            joints.push_back(int32_t(b));
        }
        for (uint32_t c = 0; c < kChains; ++c) {
            ClothRecordSpec& spec = builder.addPonytail(1, joints);
            spec.setFloat(16, 1.0f);   // gravity
            spec.setFloat(20, 0.02f);  // drag
            spec.setFloat(28, 0.2f);   // twist
            spec.setFloat(32, 0.5f);   // bend about y
            spec.setFloat(36, 0.5f);   // bend about z
            spec.setFloat(40, 1.3f);   // most stretch
            spec.setFloat(48, kRate);
            for (S_PONYTAIL_JOINT& j : spec.joints)
                j.length = 4.0f;
        }
        model = builder.build(kJoints + 2);
        instance.primary = {0, model, instanceBones.data(), kJoints + 2};
        set = createClothObjectSet(&instance, &bones, nullptr, 0, false, false);
    }
    ~Chains() {
        destroyClothObjectSet(set);
        if (model != nullptr)
            model->release();
    }
    void sway() {
        time += kFrame;
        bones.current[1] = clothtest::rotationY(0.3f * std::sin(time * 3.0f), Vector3(10.0f * std::sin(time * 2.0f), 0, 0));
    }
};

void BM_EightPonytails12(benchmark::State& state) {
    Chains chains;
    if (chains.set == nullptr) {
        state.SkipWithError("no cloth set");
        return;
    }
    chains.set->stepAll(kFrame); // the resets
    for (auto _ : state) {
        chains.sway();
        chains.set->stepAll(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * kChains * kJoints);
}
BENCHMARK(BM_EightPonytails12);

void BM_BareTipIntegration96(benchmark::State& state) {
    const uint32_t n = kChains * kJoints;
    std::vector<Vector4> tip(n), velocity(n, Vector4(0, 0, 0, 0));
    for (uint32_t i = 0; i < n; ++i)
        tip[i] = Vector4(0.0f, -4.0f * float(i % kJoints + 1), 0.0f, 1.0f);
    const float h = 1.0f / kRate, drag = 30.0f * 0.02f, g = -980.0f;
    const uint32_t substeps = uint32_t(kRate * kFrame + 0.5f);
    for (auto _ : state) {
        for (uint32_t s = 0; s < substeps; ++s)
            for (uint32_t i = 0; i < n; ++i) {
                Vector4& v = velocity[i];
                for (int c = 0; c < 3; ++c)
                    v[c] += h * ((c == 1 ? g : 0.0f) - drag * v[c]);
                for (int c = 0; c < 3; ++c)
                    tip[i][c] += h * v[c];
            }
        benchmark::DoNotOptimize(tip.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_BareTipIntegration96);

} // namespace

BENCHMARK_MAIN();
