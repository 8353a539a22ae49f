// Fifty field enemies thinking for one frame through their brains: each brain runs its think
// step, which runs the enemy's script by name through the script host (the project's "ai_wait",
// idling with its wait running while the player is far), against the same fifty brains whose
// script step is the same logic written in C++ (the named peer). Both go through the field's
// locked script calls and mark the active character the same way; only the script's body differs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "NativeAiScripts.h"
#include "field/FieldProbe.h"
#include "ScriptHostBenchSupport.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/file/ScriptVmHooks.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/data/FMDataEnemy.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "field/brain/FMBrainEnemy.h"
#include "field/brain/FMScriptCall.h"
#include "script/ScriptCore.h"
#include "script/ScriptGlobalFunctions.h"
#include "vxgl/system/System.h"

namespace {

constexpr int32_t kEnemies = 50;

// ---- the script host on the data folder ----

using Host = scriptbench::DataFolderScriptHost;
using scriptbench::aiWaitNative;

Host* g_host = nullptr;

int32_t runHostScript(const char* name) { return g_host->core().runScript(name); }
int32_t loadNothingHere(const char*) { return 0; }
int32_t runNativeScript(const char* name) {
    if (std::strcmp(name, "ai_wait") == 0)
        aiWaitNative();
    return 0;
}

// Fifty enemies in a row with their brains, waiting with a long timer; the player far away.
struct EnemyField {
    EnemyField() : player(1, 0) {
        definition.walkSpeed = 1.0f;
        definition.chaseSpeed = 2.0f;
        definition.waitTime = 5.0f;
        definition.roamRadius = 5.0f;
        definition.territoryRadius = 30.0f;
        definition.sightDistance = 8.0f;
        definition.sightAngle = 360.0f;
        definition.sightScript = "ai_wait";
        definition.roamScript = "ai_wait";
        core.setPlayer(&player);
        player.setPosition(Vector3(100000.0f, 0.0f, 100000.0f));
        placement.position = Vector3(0.0f);
        for (int32_t i = 0; i < kEnemies; ++i) {
            enemies.push_back(std::make_unique<FMICharacter>(10 + i, 70));
            models.push_back(std::make_unique<Chara>());
            FMICharacter& enemy = *enemies.back();
            enemy.setModel(models.back().get());
            brains.push_back(std::make_unique<FMBrainEnemy>(enemy, &definition));
            FMBrainEnemy& brain = *brains.back();
            brain.setEncountData(&placement);
            brain.bind(Vector3(float(i) * 100.0f, 0.0f, 0.0f), Vector3(0.0f), Vector3(1.0f), 0);
            brain.setState(1);
            brain.setTimer(1.0e9f);
            FieldProbe::setBrain(enemy, &brain);
            FieldProbe::addEnemy(core, &enemy);
        }
        FMGlobal::setCharacterCore(&core);
    }
    ~EnemyField() {
        for (auto& enemy : enemies)
            core.remove(enemy.get());
        core.setPlayer(nullptr);
        FMGlobal::clear();
    }
    void frame() {
        for (auto& brain : brains)
            brain->update(1.0f / 60.0f);
    }
    FMEnemyDefinition definition;
    FMEnemyPlacement placement;
    FMICharacter player;
    FMCharacterCore core;
    std::vector<std::unique_ptr<FMICharacter>> enemies;
    std::vector<std::unique_ptr<Chara>> models;
    std::vector<std::unique_ptr<FMBrainEnemy>> brains;
};

void BM_FiftyEnemyBrainsWithScripts(benchmark::State& state) {
    Host host;
    if (!host.ready()) {
        state.SkipWithError("the project's scripts did not load");
        return;
    }
    g_host = &host;
    setFieldScriptHost(FMScriptHost{nullptr, &runHostScript, &loadNothingHere});
    {
        EnemyField field;
        for (auto _ : state)
            field.frame();
    }
    setFieldScriptHost(FMScriptHost{});
    g_host = nullptr;
}

void BM_FiftyEnemyBrainsInCpp(benchmark::State& state) {
    Host host; // the same heaps under the field
    setFieldScriptHost(FMScriptHost{nullptr, &runNativeScript, &loadNothingHere});
    {
        EnemyField field;
        for (auto _ : state)
            field.frame();
    }
    setFieldScriptHost(FMScriptHost{});
}

BENCHMARK(BM_FiftyEnemyBrainsWithScripts);
BENCHMARK(BM_FiftyEnemyBrainsInCpp);

} // namespace

BENCHMARK_MAIN();
