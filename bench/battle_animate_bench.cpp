// The battle character manager's animate pass: 91 characters' models updated by the manager's
// 7 workers through one shared cursor, against the same pass run on the calling thread (a job
// manager that runs its sections in place). Two model loads: the model as it is now (a few
// additions per update) and one that also rebuilds a 64-bone matrix palette per update, about
// what skinning a battle model costs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchFrameworkSupport.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/task/JobManager.h"
#include "ambrix/task/JobSection.h"
#include "battle/flow/GameModeBattle.h"
#include "battle/model/chara/BtlCharaMgr.h"
#include "core/gamemode/GameModeManager.h"
#include "core/gamemode/GameObjectHeap.h"
#include "event/chara/CharaRegistry.h"

namespace {

constexpr uint64_t kEngineBlockBytes = 16ull << 20;
constexpr ambrix::FrameworkHeapSizes kHeapSizes = {1 << 20, 1 << 20, 32 << 20, 1 << 16, 1 << 16, 1 << 16};
constexpr int32_t kCharacters = 91;
constexpr int kBones = 64;

// Runs every section on the calling thread, worker index after worker index.
class InPlaceJobManager final : public ambrix::IJobManager {
public:
    ambrix::IJobSection* findSection(const char* name) override {
        for (ambrix::IJobSection* s : m_sections)
            if (std::string(s->getName()) == name)
                return s;
        return nullptr;
    }
    void addSection(ambrix::IJobSection* section) override { m_sections.push_back(section); }
    ambrix::IJobSection* removeSection(const char* name) override {
        ambrix::IJobSection* s = findSection(name);
        if (s != nullptr)
            m_sections.erase(std::find(m_sections.begin(), m_sections.end(), s));
        return s;
    }
    void execute(float dt) override {
        for (ambrix::IJobSection* s : m_sections) {
            s->begin(false);
            s->run(0, dt);
            s->cleanup();
        }
    }
    void requestTrace() override {}
    int32_t getWorkerCount() override { return 1; }

private:
    std::vector<ambrix::IJobSection*> m_sections;
};

ambrix::IJobManager* createInPlace() { return new InPlaceJobManager(); }
void destroyInPlace(ambrix::IJobManager* manager) { delete manager; }

// A model that rebuilds a bone palette from its motion time on every update.
class SkinnedChara final : public Chara {
public:
    using Chara::Chara;
    void animateIfActive(float dt) override {
        Chara::animateIfActive(dt);
        m_time += dt;
        float t = m_time;
        for (int b = 0; b < kBones; ++b) {
            float* m = m_palette[b];
            const float s = 1.0f + 0.001f * float(b) * t;
            for (int i = 0; i < 16; ++i)
                m[i] = m[i] * 0.5f + s * float((i % 5) == 0);
            t += m[0] * 1e-6f;
        }
        benchmark::DoNotOptimize(m_palette);
    }

private:
    float m_palette[kBones][16] = {};
    float m_time = 0.0f;
};

Chara* createSkinned(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t, bool) {
    return new SkinnedChara(charaId, baseId);
}
Chara* createBare(int32_t, int32_t charaId, int32_t baseId, vxgl::CScene*, int32_t, bool) {
    return new Chara(charaId, baseId);
}

void runAnimatePass(benchmark::State& state, bool parallel, bool skinned) {
    if (!benchsupport::frameworkReady(kEngineBlockBytes, kHeapSizes)) {
        state.SkipWithError("no engine system");
        return;
    }
    if (parallel)
        BtlCharaMgr::setJobManagerFactory(nullptr, nullptr);
    else
        BtlCharaMgr::setJobManagerFactory(&createInPlace, &destroyInPlace);
    setCharaCreateFunction(skinned ? &createSkinned : &createBare);
    auto* manager = createGameObject<GameModeManager>();
    auto* battle = createGameObject<GameModeBattle>(manager, nullptr, nullptr);
    BtlCharaMgr* charas = battle->getCharaMgr();
    for (int32_t i = 0; i < kCharacters; ++i)
        charas->createEffectChara(500 + i, Vector3(0.0f, 0.0f, 0.0f));
    if (charas->getCount() != kCharacters || charas->getJobManager() == nullptr)
        state.SkipWithError("characters or workers missing");
    for (auto _ : state)
        charas->update(1.0f / 60.0f);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCharacters);
    destroyGameObject(battle);
    destroyGameObject(manager);
    setCharaCreateFunction(nullptr);
    clearAllCharaLists();
    BtlCharaMgr::setJobManagerFactory(nullptr, nullptr);
}

void BM_AnimateSevenWorkers(benchmark::State& state) { runAnimatePass(state, true, false); }
void BM_AnimateSequential(benchmark::State& state) { runAnimatePass(state, false, false); }
void BM_AnimateSevenWorkersSkinned(benchmark::State& state) { runAnimatePass(state, true, true); }
void BM_AnimateSequentialSkinned(benchmark::State& state) { runAnimatePass(state, false, true); }

BENCHMARK(BM_AnimateSevenWorkers)->UseRealTime();
BENCHMARK(BM_AnimateSequential)->UseRealTime();
BENCHMARK(BM_AnimateSevenWorkersSkinned)->UseRealTime();
BENCHMARK(BM_AnimateSequentialSkinned)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
