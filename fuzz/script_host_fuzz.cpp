// Fuzzes the script host's bindings: every input becomes a short run of calls from a script to the
// global functions and to the methods of FMChara and the math classes, each on a receiver and
// with arguments drawn from a pool of every kind of value (numbers at the edges, strings, null,
// instances of each bound class, a living character, a destroyed one, one that refers to none).
// Whatever a script passes, a call must convert its arguments or raise a script error; no call may
// touch memory it does not own. The calls are straight-line code, so every run ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "field/FieldProbe.h"
#include "ambrix/memory/Heap.h"
#include "ambrix/memory/Memory.h"
#include "field/brain/FMBrainBase.h"
#include "event/chara/Chara.h"
#include "field/character/FMCharacterCore.h"
#include "field/mode/FMGlobal.h"
#include "field/character/FMICharacter.h"
#include "script/ScriptCore.h"
#include "script/ScriptProgramTables.h"
#include "vxgl/system/System.h"

#include "FieldCharacterFrame.h"

namespace {

constexpr size_t kMaxCalls = 24;
constexpr size_t kMaxArguments = 8;

const char* const kValues[] = {
    "0", "-1", "2147483647", "-2147483647", "1.5", "-2.9", "1e30", "-1e30", "null", "\"text\"", "\"../x\"",
    "true", "false", "SQ.Vector3()", "SQ.Vector4()", "SQ.Matrix4()", "SQ.FMChara()", "__live", "__dead",
    "SQ.getPlayer()", "{}", "[]", "SQ", "SQ.Vector3", "4096", "-4097", "3",
};
constexpr size_t kValueCount = sizeof(kValues) / sizeof(kValues[0]);

// Which table a call's function comes from.
const char* const kOwners[] = {"__functions", "__charaMethods", "__vector3Methods", "__vector4Methods",
                               "__matrixMethods"};
const char* const kClasses[] = {"SQ", "SQ.FMChara", "SQ.Vector3", "SQ.Vector4", "SQ.Matrix4"};

struct World {
    World() {
        block = std::malloc(kEngineBytes);
        system = vxgl::createSystem(block, kEngineBytes, nullptr);
        if (system == nullptr || !ambrix::createFrameworkHeaps())
            return;
        ambrix::allocateHeapMemory({1 << 20, 16 << 20, 8 << 20, 1 << 19, 1 << 19, 1 << 19});
        setDefaultHeap(nullptr, nullptr, 0);
        core = std::make_unique<nspSQ::ScriptCore>();
        core->open();
        live = std::make_unique<FMICharacter>(5, 50);
        FieldProbe::setBrain(*live, &brain);
        live->setModel(&model);
        live->setActiveScript(true);
        player = std::make_unique<FMICharacter>(1, 0);
        characters.setPlayer(player.get());
        FieldProbe::addEnemy(characters, live.get());
        FMGlobal::setCharacterCore(&characters);
        auto gone = std::make_unique<FMICharacter>(9, 90);
        FieldProbe::addNpc(characters, gone.get());
        gone->setActiveScript(true);
        ready = core->runScriptSource(
                    "__live <- SQ.getActiveChara(); __live.setState(0);"
                    "__dead <- null;"
                    "function __names(table) { local names = []; foreach (k, v in table)"
                    "  if (typeof v == \"function\" && k != \"constructor\") names.append(k); return names; }"
                    "__functions <- __names(SQ); __charaMethods <- __names(SQ.FMChara);"
                    "__vector3Methods <- __names(SQ.Vector3); __vector4Methods <- __names(SQ.Vector4);"
                    "__matrixMethods <- __names(SQ.Matrix4);") == nspSQ::kScriptOk;
        // An FMChara whose character is then destroyed.
        live->setActiveScript(false);
        ready = ready && core->runScriptSource("__dead = SQ.getActiveChara();") == nspSQ::kScriptOk;
        characters.remove(gone.get());
        gone.reset();
        live->setActiveScript(true);
    }

    static constexpr size_t kEngineBytes = 8 << 20;
    void* block = nullptr;
    vxgl::CDX11System* system = nullptr;
    std::unique_ptr<nspSQ::ScriptCore> core;
    FMBrainBase brain;
    Chara model;
    FMCharacterCore characters;
    std::unique_ptr<FMICharacter> live;
    std::unique_ptr<FMICharacter> player;
    bool ready = false;
};

World& world() {
    static World instance;
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    if (!w.ready)
        return 0;
    size_t at = 0;
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    for (size_t call = 0; call < kMaxCalls && at + 3 <= size; ++call) {
        const size_t owner = next() % 5;
        const unsigned nameIndex = next();
        const char* receiver = kValues[next() % kValueCount];
        const size_t argumentCount = next() % (kMaxArguments + 1);
        // The call goes to the function found in the class (so any receiver can be tried on it).
        std::string source = std::string("try { local names = ") + kOwners[owner] + "; local f = " + kClasses[owner] +
                             "[names[" + std::to_string(nameIndex) + " % names.len()]]; f.call(" + receiver;
        for (size_t i = 0; i < argumentCount; ++i)
            source += std::string(", ") + kValues[next() % kValueCount];
        source += "); } catch (e) {}";
        w.core->runScriptSource(source);
        runCharacterFrame(*w.live, 0.1f);
    }
    nspSQ::clearProgramMacroBuffer();
    return 0;
}
