// The first-generation cloth sheet against plain loops over the same points:
// - one frame of a 24 x 24 sheet (top row pinned, bend, shear and pin springs, row and column
//   chains) at 120 sub-steps a second, against the same semi-implicit integration with the same
//   air forces and no constraints in a bare loop;
// - the exact chain projection of the sheet's 48 chains against eight Gauss-Seidel distance
//   passes over the same chains. Both start from the same stretched shape; each reports the
//   stretch it leaves ("stretch", the largest segment error as a share of the rest length).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cloth/ClothModelBuilder.h"
#include "vxgl/cloth/ClothAir.h"
#include "vxgl/cloth/ClothChains.h"
#include "vxgl/cloth/ClothObject.h"
#include "vxgl/cloth/ClothObjectSet.h"
#include "vxgl/cloth/ClothConstraints.h"

namespace {

using namespace vxgl;
using clothtest::ClothModelBuilder;
using clothtest::ClothRecordSpec;

constexpr float kFrame = 1.0f / 60.0f;
constexpr int32_t kSide = 24;
constexpr uint32_t kPoints = uint32_t(kSide * kSide);
constexpr float kSpacing = 4.0f;
constexpr float kSubstepRate = 120.0f;

std::vector<S_CLOTH_NEIGHBOR> gridNeighbours() {
    std::vector<S_CLOTH_NEIGHBOR> nb;
    for (int32_t r = 0; r < kSide; ++r)
        for (int32_t c = 0; c < kSide; ++c) {
            const int32_t i = r * kSide + c;
            nb.push_back({c > 0 ? i - 1 : -1, c + 1 < kSide ? i + 1 : -1, r > 0 ? i - kSide : -1,
                          r + 1 < kSide ? i + kSide : -1, kSpacing, kSpacing});
        }
    return nb;
}

std::vector<Vector4> gridRest() {
    std::vector<Vector4> rest;
    for (int32_t r = 0; r < kSide; ++r)
        for (int32_t c = 0; c < kSide; ++c)
            rest.push_back(Vector4(kSpacing * float(c), 0.0f, kSpacing * float(r), 1.0f));
    return rest;
}

std::vector<int32_t> chainStarts() {
    std::vector<int32_t> starts;
    for (int32_t c = 0; c < kSide; ++c)
        starts.push_back(c);
    for (int32_t r = 0; r < kSide; ++r)
        starts.push_back(r * kSide);
    return starts;
}

struct Sheet {
    ClothModelBuilder builder;
    clothtest::TestBoneSource bones{4};
    clothtest::TestInstance instance;
    Matrix4 instanceBones[4]{};
    CModelData* model = nullptr;
    ClothObjectSet* set = nullptr;

    Sheet() {
        builder.addVariant({0, 1, 2, 3});
        const int32_t palette = builder.addPalette({{2, 2, 2}});
        ClothRecordSpec& spec = builder.addCloth(1, 0);
        spec.setWord(0x20, uint32_t(palette));
        spec.setFloat(0x24, 1.0f);   // gravity
        spec.setFloat(0x28, 0.02f);  // air drag
        spec.setFloat(0x2C, 0.01f);  // tangential drag
        for (uint32_t off : {0x30u, 0x34u, 0x38u})
            spec.setFloat(off, 0.5f); // bend and shear
        spec.setFloat(0x3C, 1.1f);   // stretch limit
        spec.setFloat(0x44, kSubstepRate);
        spec.head[0x48] = 1;         // step multiplier
        spec.setByte(0x4B, 1);       // pin springs
        spec.setFloat(0x5C, 1.0f);   // loop relaxation
        spec.rest = gridRest();
        spec.neighbours = gridNeighbours();
        S_CLOTH_PIN pin{};
        pin.normal[1] = 1.0f;
        pin.boneCount = 1;
        pin.weight[0] = 1.0f;
        spec.pins.assign(kSide, pin);
        spec.chains = chainStarts();
        spec.setWord(0x0C, uint32_t(kSide));
        spec.setWord(0x10, uint32_t(kSide));
        model = builder.build(4);
        instance.primary = {0, model, instanceBones, 4};
        set = createClothObjectSet(&instance, &bones, nullptr, 0, false, false);
    }
    ~Sheet() {
        destroyClothObjectSet(set);
        if (model != nullptr)
            model->release();
    }
};

void BM_ClothSheet24x24(benchmark::State& state) {
    Sheet sheet;
    auto* cloth = sheet.set != nullptr ? dynamic_cast<CClothObject*>(sheet.set->getObject(kClothKindCloth, 0)) : nullptr;
    if (cloth == nullptr) {
        state.SkipWithError("no cloth");
        return;
    }
    cloth->update(kFrame, nullptr); // the reset
    for (auto _ : state)
        cloth->update(kFrame, nullptr);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ClothSheet24x24);

// The same sub-steps with the same air forces (frame at rest, no wind): normals, acceleration,
// predict and commit; no springs, chains or collision.
void BM_BareSemiImplicit24x24(benchmark::State& state) {
    const std::vector<S_CLOTH_NEIGHBOR> nb = gridNeighbours();
    std::vector<Vector4> x = gridRest(), v(kPoints, Vector4(0, 0, 0, 0)), n(kPoints), a(kPoints);
    ClothFrameMotion motion{};
    motion.gravityTerm = Vector4(0.0f, -980.0f, 0.0f, 0.0f);
    struct Even final : IClothInfluenceSource {
        float influence(uint32_t) const override { return 1.0f; }
    } even;
    const ClothAirParams air{30.0f * 0.01f, 30.0f * 0.01f, 0.0f, 0.0f, Matrix4::identity(), 0.0f};
    const float h = 1.0f / kSubstepRate;
    const uint32_t substeps = uint32_t(kSubstepRate * kFrame + 0.5f);
    for (auto _ : state) {
        for (uint32_t s = 0; s < substeps; ++s) {
            computeParticleNormals(kSide, kPoints, n.data(), x.data(), nb.data(), uint32_t(sizeof(S_CLOTH_NEIGHBOR)));
            computeAirAcceleration(kSide, kPoints, a.data(), x.data(), v.data(), n.data(), motion, air, even);
            for (uint32_t i = kSide; i < kPoints; ++i) {
                for (int c = 0; c < 3; ++c) {
                    const float next = x[i][c] + (h * a[i][c] + v[i][c]) * h;
                    v[i][c] = (next - x[i][c]) * kSubstepRate;
                    x[i][c] = next;
                }
            }
        }
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_BareSemiImplicit24x24);

// The sheet as one sub-step's prediction leaves it: stretched by 3 % along x and 2 % along z,
// with a gentle wave across it.
std::vector<Vector4> stretched() {
    std::vector<Vector4> p = gridRest();
    for (int32_t r = 0; r < kSide; ++r)
        for (int32_t c = 0; c < kSide; ++c) {
            Vector4& q = p[uint32_t(r * kSide + c)];
            q = Vector4(q[0] * 1.03f, 0.3f * std::sin(0.5f * float(r) + 0.3f * float(c)), q[2] * 1.02f, 1.0f);
        }
    return p;
}

float worstStretch(const std::vector<Vector4>& p, const std::vector<S_CLOTH_NEIGHBOR>& nb) {
    float worst = 0.0f;
    for (uint32_t i = 0; i < kPoints; ++i)
        for (const int32_t j : {nb[i].right, nb[i].down}) {
            if (j < 0)
                continue;
            const float dx = p[j][0] - p[i][0], dy = p[j][1] - p[i][1], dz = p[j][2] - p[i][2];
            worst = std::max(worst, std::fabs(std::sqrt(dx * dx + dy * dy + dz * dz) - kSpacing) / kSpacing);
        }
    return worst;
}

void BM_ChainProjection(benchmark::State& state) {
    const std::vector<S_CLOTH_NEIGHBOR> nb = gridNeighbours();
    const std::vector<int32_t> starts = chainStarts();
    uint32_t longest = 0;
    const uint32_t bytes = chainWorkspaceSize(kSide, starts.data(), nb.data(), kPoints, false, &longest) +
                           chainWorkspaceSize(kSide, starts.data() + kSide, nb.data(), kPoints, true, &longest);
    std::vector<Vector4> storage(bytes / sizeof(Vector4) + 1);
    std::vector<S_CLOTH_SOLVER_ROW> rows(longest);
    const std::vector<Vector4> start = stretched();
    std::vector<Vector4> p;
    for (auto _ : state) {
        p = start;
        auto* chains = reinterpret_cast<S_CLOTH_CHAIN*>(storage.data());
        S_CLOTH_CHAIN* end = buildColumnChains(chains, kSide, kSide, nb.data(), kPoints, starts.data());
        end = buildRowChains(end, kSide, kSide, nb.data(), kPoints, starts.data() + kSide);
        for (S_CLOTH_CHAIN* c = chains; c != end; c = c->next()) {
            measureChain(c, p.data());
            projectChainPositions(c, p.data(), rows.data(), 1.0f);
        }
        benchmark::DoNotOptimize(p.data());
    }
    state.counters["stretch"] = worstStretch(p, nb);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_ChainProjection);

void BM_GaussSeidelDistance8(benchmark::State& state) {
    const std::vector<S_CLOTH_NEIGHBOR> nb = gridNeighbours();
    const std::vector<Vector4> start = stretched();
    std::vector<Vector4> p;
    for (auto _ : state) {
        p = start;
        for (int pass = 0; pass < 8; ++pass)
            for (uint32_t i = 0; i < kPoints; ++i) {
                // The pinned top row holds; the rest of each segment moves as in the chains.
                const bool held = i < uint32_t(kSide);
                if (const int32_t d = nb[i].down; d >= 0) {
                    if (held)
                        moveToDistance(&p[d], p[i], kSpacing, 1.0f);
                    else
                        moveBothToDistance(&p[d], &p[i], kSpacing, 1.0f);
                }
                if (const int32_t r = nb[i].right; r >= 0 && !(held && r < kSide))
                    moveBothToDistance(&p[r], &p[i], kSpacing, 1.0f);
            }
        benchmark::DoNotOptimize(p.data());
    }
    state.counters["stretch"] = worstStretch(p, nb);
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_GaussSeidelDistance8);

} // namespace

BENCHMARK_MAIN();
