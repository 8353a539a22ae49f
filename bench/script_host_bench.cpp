// One AI think step of a field enemy through the script host (the project's own data/Script
// scripts, run by name with the bound FMChara class) against the same logic written in C++
// against the field character (the overhead factor) and in Lua 5.4 with equivalent bindings (the
// named peer). Two steps: the idle step of "ai_wait" (the common case: the player is out of range
// and the wait runs) and the chase step of "ai_move" (the player is in reach).
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "NativeAiScripts.h"
#include "field/FieldProbe.h"
#include "ScriptHostBenchSupport.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "ambrix/file/PackArchive.h"
#include "ambrix/file/PathAlias.h"
#include "ambrix/file/ScriptVmHooks.h"
#include "field/brain/FMBrainBase.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "script/ScriptCore.h"
#include "script/ScriptGlobalFunctions.h"
#include "vxgl/system/System.h"

namespace {

// ---- the field: an enemy with a range brain, and the player ----

class RangeBrain final : public FMBrainBase {
public:
    // The think state is stored apart from the state set through setState. The scripts write both,
    // and stepHeld reads getState, so a change here does not show in the idle check.
    void setThinkState(int32_t state) override { m_thinkState = state; }
    int32_t getThinkState() const override { return m_thinkState; }
    float getWaitTime() const override { return 1.0f; }
    float getMoveSpeed() const override { return 100.0f; }
    Vector3 getRandomRangePosition() const override { return Vector3(100.0f, 0.0f, 0.0f); }
    // Distance is measured from the origin, not from the enemy. The idle player at (1000, 0, 1000)
    // is about 1414 away and fails both range tests; the chase player at (100, 0, 200) is about
    // 224 away and passes both.
    bool isRangeIn(const Vector3& p) const override { return distance(p) <= 300.0f; }
    bool isMaxRangeIn(const Vector3& p) const override { return distance(p) <= 600.0f; }
    void setObjectivePointInPath(const Vector3& p) override {
        (void)p;
        // The point itself is dropped and only the fact of the call is kept. The flag is not
        // cleared again, so one pass through the chase branch is enough for stepHeld to report
        // success for the rest of that Field's life.
        m_needMove = true;
    }
    bool isNeedMove() const override { return m_needMove; }

private:
    static float distance(const Vector3& p) { return std::sqrt(p.getX() * p.getX() + p.getZ() * p.getZ()); }
    int32_t m_thinkState = 0;
    bool m_needMove = false;
};

// Member order matters because the objects hold pointers to each other: brain and model are
// declared before the enemy, and core last, so core goes first on destruction and the brain
// outlives the character that uses it.
struct Field {
    // The members are fully built before this body runs, so their addresses can be handed out
    // here. Publishing the core through FMGlobal comes last, when the player and the enemy are
    // already in it.
    Field() : enemy(5, 70), player(1, 0) {
        FieldProbe::setBrain(enemy, &brain);
        enemy.setModel(&model);
        enemy.setActiveScript(true);
        core.setPlayer(&player);
        FieldProbe::addEnemy(core, &enemy);
        FMGlobal::setCharacterCore(&core);
    }
    // Runs before any member is destroyed, so the global pointer to core is dropped while core
    // still exists.
    ~Field() { FMGlobal::clear(); }
    // The idle step: state 1, a long wait running, the player far away.
    void setIdle() {
        // Keeps ai_wait on the path that writes nothing. In state 1 with the player about 1414
        // away, isRangeIn(300) is false, and a timer of 1e9 fails the "timer <= 0" test, so the
        // state stays 1 and the next iteration meets the same field.
        brain.setState(1);
        brain.setTimer(1.0e9f);
        player.setPosition(Vector3(1000.0f, 0.0f, 1000.0f));
    }
    // The chase step: the player within the largest range.
    void setChase() {
        // The player is about 224 from the origin, inside the 600 limit, so ai_move takes its else
        // branch. That branch does not write the state, and the player stays put, so the step can
        // be repeated without another set-up.
        brain.setState(2);
        player.setPosition(Vector3(100.0f, 0.0f, 200.0f));
    }
    RangeBrain brain;
    Chara model;
    FMICharacter enemy;
    FMICharacter player;
    FMCharacterCore core;
};

// ---- the script host on the data folder ----

using Host = scriptbench::DataFolderScriptHost;

// ---- the same logic in C++ ----

using scriptbench::activeChara;
using scriptbench::aiWaitNative;
using scriptbench::distanceXZ;
using scriptbench::kDegPerRad;

// Needs a living Field: the active character, its brain and the player are dereferenced without a
// test. The literals must match the constants in kLuaScripts (21 is MOTION_RUN, 0 is
// THINK_STATE_NORMAL), or the variants no longer do the same work.
void aiMoveNative() {
    FMICharacter& chara = *activeChara();
    FMBrainBase& brain = *chara.getBrain();
    const Vector3 target = FMGlobal::getPlayer()->getPosition();
    if (!brain.isMaxRangeIn(target)) {
        chara.unsetEmotionIcon();
        brain.setThinkState(0);
        brain.setState(2);
    } else {
        brain.setObjectivePointInPath(target);
        chara.moveRotationY(nspSQ::getDirY(chara.getPosition(), target) * kDegPerRad, 0.1f);
        chara.setMotionNo(21, -1, 0.2f, 1.0f, true, false);
    }
}

// ---- the same logic in Lua, with bindings shaped like the script host's ----

constexpr const char* kLuaVector = "Vector3";
// Both names are registry keys for metatables. luaL_checkudata compares a userdata's metatable
// with the one under the key, so creation and checking have to use the same constant.
constexpr const char* kLuaChara = "FMChara";

// luaL_checkudata raises a Lua error on a wrong type and does not return then, so the reference is
// valid here. It points into memory owned by Lua and holds only while the value stays reachable,
// for example as an argument on the stack.
Vector3& luaVector(lua_State* L, int idx) { return *static_cast<Vector3*>(luaL_checkudata(L, idx, kLuaVector)); }
// Copies the vector into a new userdata, so a script keeps its value even if the character moves
// later. Each call allocates, and that garbage is part of the measured Lua cost.
int pushVector(lua_State* L, const Vector3& v) {
    *static_cast<Vector3*>(lua_newuserdatauv(L, sizeof(Vector3), 0)) = v;
    luaL_setmetatable(L, kLuaVector);
    return 1;
}
// The userdata holds a serial rather than a pointer, and each method call looks the character up
// again. A handle kept past the character's life therefore ends in a Lua error instead of a stale
// pointer. luaL_error does not return, so the dereference below is reached only with a character.
FMICharacter& luaChara(lua_State* L) {
    FMICharacter* c = FMICharacter::findBySerial(*static_cast<uint32_t*>(luaL_checkudata(L, 1, kLuaChara)));
    if (c == nullptr)
        luaL_error(L, "the FMChara refers to no living character");
    return *c;
}
FMBrainBase& luaBrain(lua_State* L) {
    FMBrainBase* b = luaChara(L).getBrain();
    if (b == nullptr)
        luaL_error(L, "the character has no brain");
    return *b;
}
// A null character is stored as serial 0, so the script still receives an FMChara object; the
// lookup takes place only when a method is called on it.
int pushChara(lua_State* L, FMICharacter* c) {
    *static_cast<uint32_t*>(lua_newuserdatauv(L, sizeof(uint32_t), 0)) = c != nullptr ? c->getSerial() : 0;
    luaL_setmetatable(L, kLuaChara);
    return 1;
}
float num(lua_State* L, int idx) { return float(luaL_checknumber(L, idx)); }

// Scripts call these with a colon, so the character is argument 1 and the real arguments start at
// 2. Each function returns how many results it pushed. This must stay an array, since luaL_newlib
// takes its size, and the null pair ends the list.
const luaL_Reg kLuaCharaMethods[] = {
    {"getState", [](lua_State* L) { lua_pushinteger(L, luaBrain(L).getState()); return 1; }},
    {"setState", [](lua_State* L) { luaBrain(L).setState(int32_t(luaL_checkinteger(L, 2))); return 0; }},
    {"getTimer", [](lua_State* L) { lua_pushnumber(L, luaBrain(L).getTimer()); return 1; }},
    {"setTimer", [](lua_State* L) { luaBrain(L).setTimer(num(L, 2)); return 0; }},
    {"getWaitTime", [](lua_State* L) { lua_pushnumber(L, luaBrain(L).getWaitTime()); return 1; }},
    {"getMoveSpeed", [](lua_State* L) { lua_pushnumber(L, luaBrain(L).getMoveSpeed()); return 1; }},
    {"isRangeIn", [](lua_State* L) { lua_pushboolean(L, luaBrain(L).isRangeIn(luaVector(L, 2))); return 1; }},
    {"isMaxRangeIn", [](lua_State* L) { lua_pushboolean(L, luaBrain(L).isMaxRangeIn(luaVector(L, 2))); return 1; }},
    {"setThinkState", [](lua_State* L) { luaBrain(L).setThinkState(int32_t(luaL_checkinteger(L, 2))); return 0; }},
    {"getRandomRangePosition", [](lua_State* L) { return pushVector(L, luaBrain(L).getRandomRangePosition()); }},
    {"setCustomPos", [](lua_State* L) { luaBrain(L).setCustomPos(luaVector(L, 2)); return 0; }},
    {"getCustomPos", [](lua_State* L) { return pushVector(L, luaBrain(L).getCustomPos()); }},
    {"setObjectivePointInPath", [](lua_State* L) { luaBrain(L).setObjectivePointInPath(luaVector(L, 2)); return 0; }},
    {"getPosition", [](lua_State* L) { return pushVector(L, luaChara(L).getPosition()); }},
    {"moveRotationY", [](lua_State* L) { luaChara(L).moveRotationY(num(L, 2), num(L, 3)); return 0; }},
    {"movePosition", [](lua_State* L) { luaChara(L).movePosition(luaVector(L, 2), num(L, 3)); return 0; }},
    {"setEmotionIcon", [](lua_State* L) { luaChara(L).setEmotionIcon(int32_t(luaL_checkinteger(L, 2))); return 0; }},
    {"unsetEmotionIcon", [](lua_State* L) { luaChara(L).unsetEmotionIcon(); return 0; }},
    {"setMotionNo", [](lua_State* L) {
         // The numeric arguments raise an error when missing or of the wrong type, but
         // lua_toboolean does not check: a missing flag reads as false.
         luaChara(L).setMotionNo(int32_t(luaL_checkinteger(L, 2)), int32_t(luaL_checkinteger(L, 3)), num(L, 4), num(L, 5),
                                 lua_toboolean(L, 6), lua_toboolean(L, 7));
         return 0;
     }},
    {nullptr, nullptr},
};

// Called with a dot as SQ.name(...), so unlike the character methods the arguments start at 1.
const luaL_Reg kLuaGlobals[] = {
    {"getActiveChara", [](lua_State* L) { return pushChara(L, activeChara()); }},
    {"getPlayer", [](lua_State* L) { return pushChara(L, FMGlobal::getPlayer()); }},
    {"getDirY", [](lua_State* L) { lua_pushnumber(L, nspSQ::getDirY(luaVector(L, 1), luaVector(L, 2))); return 1; }},
    {"getXByVector3", [](lua_State* L) { lua_pushnumber(L, luaVector(L, 1).getX()); return 1; }},
    {"getZByVector3", [](lua_State* L) { lua_pushnumber(L, luaVector(L, 1).getZ()); return 1; }},
    {nullptr, nullptr},
};

// In ai_wait, state 0 starts the wait and leads to 1, an expired timer leads from 1 to walking in
// 3, and arrival leads back to 1; a player in range leads from 1 or 3 to 2. The idle step only
// reads: state, positions, range and timer.
const char* kLuaScripts = R"(
MOTION_F_WAIT, MOTION_WALK, MOTION_RUN = 0, 11, 21
EMOTION_ICON_EXCLAMATION, THINK_STATE_NORMAL, THINK_STATE_JOIN = 1, 0, 1
function radToDeg(r) return r * 57.29578 end
function distanceXZ(a, b)
  local dx = SQ.getXByVector3(b) - SQ.getXByVector3(a)
  local dz = SQ.getZByVector3(b) - SQ.getZByVector3(a)
  return math.sqrt(dx * dx + dz * dz)
end
function ai_wait()
  local chara = SQ.getActiveChara()
  local player = SQ.getPlayer()
  local state = chara:getState()
  if state == 0 then
    chara:setMotionNo(MOTION_F_WAIT, -1, 0.3, 1.0, true, false)
    chara:setTimer(chara:getWaitTime())
    chara:setState(1)
  elseif state == 1 or state == 3 then
    if chara:isRangeIn(player:getPosition()) then
      local heading = SQ.getDirY(chara:getPosition(), player:getPosition())
      chara:moveRotationY(radToDeg(heading), 0.2)
      chara:setEmotionIcon(EMOTION_ICON_EXCLAMATION)
      chara:setMotionNo(MOTION_F_WAIT, -1, 0.1, 1.5, true, true)
      chara:setThinkState(THINK_STATE_JOIN)
      chara:setState(2)
    elseif state == 1 and chara:getTimer() <= 0.0 then
      local target = chara:getRandomRangePosition()
      local heading = SQ.getDirY(chara:getPosition(), target)
      chara:moveRotationY(radToDeg(heading), 0.3)
      chara:setCustomPos(target)
      chara:movePosition(target, distanceXZ(chara:getPosition(), target) / chara:getMoveSpeed())
      chara:setMotionNo(MOTION_WALK, -1, 0.3, 1.0, true, false)
      chara:setState(3)
    elseif state == 3 and distanceXZ(chara:getPosition(), chara:getCustomPos()) < 1.0 then
      chara:setMotionNo(MOTION_F_WAIT, -1, 0.3, 1.0, true, false)
      chara:setTimer(chara:getWaitTime())
      chara:setState(1)
    end
  end
end
function ai_move()
  local chara = SQ.getActiveChara()
  local player = SQ.getPlayer()
  local target = player:getPosition()
  if not chara:isMaxRangeIn(target) then
    chara:unsetEmotionIcon()
    chara:setThinkState(THINK_STATE_NORMAL)
    chara:setState(2)
  else
    chara:setObjectivePointInPath(target)
    chara:moveRotationY(radToDeg(SQ.getDirY(chara:getPosition(), target)), 0.1)
    chara:setMotionNo(MOTION_RUN, -1, 0.2, 1.0, true, false)
  end
end
)";

class LuaHost {
public:
    LuaHost() {
        L = luaL_newstate();
        luaL_openlibs(L);
        // The Vector3 metatable stays empty and serves as a type tag, so scripts reach the
        // components through SQ.getXByVector3 and SQ.getZByVector3. luaL_newmetatable leaves the
        // table on the stack, hence the pop.
        luaL_newmetatable(L, kLuaVector);
        lua_pop(L, 1);
        luaL_newmetatable(L, kLuaChara);
        luaL_newlib(L, kLuaCharaMethods);
        // Makes chara:getState() resolve to the method table. lua_setfield pops that table, so the
        // one pop after it removes the metatable and leaves the stack balanced.
        lua_setfield(L, -2, "__index");
        lua_pop(L, 1);
        luaL_newlib(L, kLuaGlobals);
        lua_setglobal(L, "SQ");
        // Runs the chunk once, which defines the functions as globals. Compilation thus stays out
        // of the timed loop, where call only looks a function up by name.
        m_ready = luaL_dostring(L, kLuaScripts) == LUA_OK;
    }
    ~LuaHost() { lua_close(L); }
    bool ready() const { return m_ready; }
    // The protected call turns any error raised in the bindings into a false result. A failure
    // leaves the error object on the stack, and it has to be popped or the stack would grow with
    // each failed call.
    bool call(const char* function) {
        lua_getglobal(L, function);
        const bool ok = lua_pcall(L, 0, 0, 0) == LUA_OK;
        if (!ok)
            lua_pop(L, 1);
        return ok;
    }

private:
    lua_State* L = nullptr;
    bool m_ready = false;
};

enum class Step { Idle, Chase };

void prepare(Field& field, Step step) {
    if (step == Step::Idle)
        field.setIdle();
    else
        field.setChase();
}

// Checks the step leaves the field where the benchmark expects it, so every iteration repeats it.
bool stepHeld(const Field& field, Step step) {
    // The chase step is judged by the path flag because the state cannot tell: setChase sets 2,
    // and the out-of-range branch of ai_move also sets 2.
    return step == Step::Idle ? field.brain.getState() == 1 : field.brain.isNeedMove();
}

void BM_AiStepScriptHost(benchmark::State& state, Step step) {
    Host host;
    Field field;
    prepare(field, step);
    const char* script = step == Step::Idle ? "ai_wait" : "ai_move";
    // One untimed run proves that the step works before measuring. The order of the tests matters:
    // the script runs only on a ready host, and stepHeld looks at the field after that run.
    if (!host.ready() || host.core().runScript(script) != nspSQ::kScriptOk || !stepHeld(field, step)) {
        state.SkipWithError("the script host did not run the AI step");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(host.core().runScript(script));
}

void BM_AiStepNative(benchmark::State& state, Step step) {
    Field field;
    prepare(field, step);
    for (auto _ : state) {
        // The step is fixed for the whole run, so this branch goes the same way each time; its
        // small cost is included in the native figure.
        if (step == Step::Idle)
            aiWaitNative();
        else
            aiMoveNative();
        // The native steps return nothing, so this barrier makes the compiler treat their writes
        // to memory as observed.
        benchmark::ClobberMemory();
    }
    // Checked after the loop, unlike in the other two variants, so the native run has no extra
    // warm-up step.
    if (!stepHeld(field, step))
        state.SkipWithError("the C++ step left the expected state");
}

void BM_AiStepLua(benchmark::State& state, Step step) {
    LuaHost lua;
    Field field;
    prepare(field, step);
    const char* function = step == Step::Idle ? "ai_wait" : "ai_move";
    if (!lua.ready() || !lua.call(function) || !stepHeld(field, step)) {
        state.SkipWithError("the Lua AI step did not run");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(lua.call(function));
}

BENCHMARK_CAPTURE(BM_AiStepScriptHost, idle, Step::Idle);
BENCHMARK_CAPTURE(BM_AiStepNative, idle, Step::Idle);
BENCHMARK_CAPTURE(BM_AiStepLua, idle, Step::Idle);
BENCHMARK_CAPTURE(BM_AiStepScriptHost, chase, Step::Chase);
BENCHMARK_CAPTURE(BM_AiStepNative, chase, Step::Chase);
BENCHMARK_CAPTURE(BM_AiStepLua, chase, Step::Chase);

} // namespace

BENCHMARK_MAIN();
