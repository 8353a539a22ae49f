// The battle characters' status bookkeeping: a parameter recalculation after a status change
// (base parameters plus the changes of every entry of both status lists, the percentage steps and
// the clamps) and the status look-ups a frame makes over 91 characters, each against a bare
// baseline doing the same sums and look-ups over flat arrays.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "BenchFrameworkSupport.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlChara.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/chara/CharaRegistry.h"

namespace {

constexpr uint64_t kEngineBlockBytes = 16ull << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {1 << 20, 1 << 20, 32 << 20, 1 << 16, 1 << 16, 1 << 16};
constexpr int32_t kCharacters = 91;
// Each character carries a few effects of the kinds a battle commonly stacks.
constexpr int32_t kStatusKinds[] = {37, 38, 39, 17, 42, 4};
// The kinds a frame asks every character about (can it act, is it slowed, is it stopped).
constexpr int32_t kQueriedKinds[] = {16, 25, 26, 23};

Chara* statusBenchChara(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t, bool) {
    return new Chara(charaId, baseId);
}

// The battle with its characters, each with its status effects.
struct StatusBattle {
    GameModeManager* manager = nullptr;
    GameModeBattle* battle = nullptr;
    std::vector<BtlChara*> charas;

    bool make() {
        if (!benchsupport::frameworkReady(kEngineBlockBytes, kHeapSizes))
            return false;
        setCharaCreateFunction(&statusBenchChara);
        manager = createGameObject<GameModeManager>();
        battle = createGameObject<GameModeBattle>(manager, nullptr, nullptr);
        BtlCharaMgr* mgr = battle->getCharaMgr();
        for (int32_t i = 0; i < kCharacters; ++i) {
            BtlChara* chara = mgr->findByBattleId(mgr->createEffectChara(500 + i, Vector3(0.0f, 0.0f, 0.0f)));
            if (chara == nullptr)
                return false;
            for (int32_t p = 0; p < BtlChara::kParamCount; ++p)
                chara->setBaseParam(p, 100 + p);
            for (int32_t kind : kStatusKinds)
                chara->addStatus(kind, 10, 5000, 3);
            charas.push_back(chara);
        }
        return true;
    }
    ~StatusBattle() {
        destroyGameObject(battle);
        destroyGameObject(manager);
        setCharaCreateFunction(nullptr);
        clearAllCharaLists();
    }
};

// The flat form: per character its base parameters, its entries' kinds and their deltas.
struct FlatChara {
    std::array<int32_t, 20> base{};
    std::array<int32_t, 20> params{};
    std::vector<int32_t> kinds;
    std::vector<std::array<int32_t, 20>> deltas;
    std::vector<int32_t> values;
};

std::vector<FlatChara> makeFlatCharas() {
    std::vector<FlatChara> out(kCharacters);
    for (FlatChara& c : out) {
        for (int32_t p = 0; p < 20; ++p)
            c.base[size_t(p)] = 100 + p;
        for (int32_t kind : kStatusKinds) {
            c.kinds.push_back(kind);
            std::array<int32_t, 20> d{};
            d[5] = 10;
            c.deltas.push_back(d);
            c.values.push_back(10);
        }
    }
    return out;
}

int32_t flatValue(const FlatChara& c, int32_t kind) {
    for (size_t i = 0; i < c.kinds.size(); ++i)
        if (c.kinds[i] == kind)
            return c.values[i];
    return 0;
}

void flatRecalc(FlatChara& c) {
    const int32_t hp = c.params[1];
    const int32_t mp = c.params[2];
    c.params = c.base;
    for (const auto& d : c.deltas)
        for (size_t i = 0; i < 20; ++i)
            c.params[i] += d[i];
    c.params[3] += c.params[3] * flatValue(c, 42) / 100;
    c.params[4] += c.params[4] * flatValue(c, 43) / 100;
    c.params[1] = hp;
    c.params[2] = mp;
    c.params[0] = std::max(c.params[0], 1);
    c.params[3] = std::clamp(c.params[3], 1, 999);
    c.params[4] = std::clamp(c.params[4], 1, 999);
    c.params[1] = std::clamp(c.params[1], 0, c.params[3]);
    c.params[2] = std::clamp(c.params[2], 0, c.params[4]);
    for (size_t i = 5; i <= 8; ++i)
        c.params[i] = std::clamp(c.params[i], 1, 999);
}

void BM_RecalcParams(benchmark::State& state) {
    StatusBattle fixture;
    if (!fixture.make()) {
        state.SkipWithError("no battle");
        return;
    }
    size_t i = 0;
    for (auto _ : state) {
        BtlChara* chara = fixture.charas[i++ % fixture.charas.size()];
        chara->recalcParams();
        benchmark::DoNotOptimize(chara->getParam(5));
    }
}

void BM_RecalcParamsFlatBaseline(benchmark::State& state) {
    std::vector<FlatChara> charas = makeFlatCharas();
    size_t i = 0;
    for (auto _ : state) {
        FlatChara& c = charas[i++ % charas.size()];
        flatRecalc(c);
        benchmark::DoNotOptimize(c.params[5]);
    }
}

void BM_HasStatus91(benchmark::State& state) {
    StatusBattle fixture;
    if (!fixture.make()) {
        state.SkipWithError("no battle");
        return;
    }
    for (auto _ : state) {
        int32_t found = 0;
        for (const BtlChara* chara : fixture.charas)
            for (int32_t kind : kQueriedKinds)
                found += chara->hasStatus(kind) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCharacters);
}

void BM_HasStatus91FlatBaseline(benchmark::State& state) {
    const std::vector<FlatChara> charas = makeFlatCharas();
    for (auto _ : state) {
        int32_t found = 0;
        for (const FlatChara& c : charas)
            for (int32_t kind : kQueriedKinds)
                found += std::find(c.kinds.begin(), c.kinds.end(), kind) != c.kinds.end() ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kCharacters);
}

BENCHMARK(BM_RecalcParams);
BENCHMARK(BM_RecalcParamsFlatBaseline);
BENCHMARK(BM_HasStatus91);
BENCHMARK(BM_HasStatus91FlatBaseline);

} // namespace

BENCHMARK_MAIN();
