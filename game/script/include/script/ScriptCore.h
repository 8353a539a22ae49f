// The game's script host: one script VM for the whole run with the standard libraries, the table
// "SQ" of bound classes and functions, the constant table, and the cache of compiled scripts by
// name. The application creates and opens it; the loading sequence preloads the standing
// scripts; field brains, gimmicks, states and the battle load, run and call scripts afterwards,
// all on one thread at a time.
//
// Results: 0 done, 1 the script did not compile or its file did not open (or its name is not
// allowed), 2 the run failed, 3 empty name or name not cached. Script output and error reports go
// through the VM's print function, which discards them.
#pragma once

#include <squirrel.h>

#include <cstdint>
#include <map>
#include <span>
#include <string>

namespace nspSQ {

class ScriptEntry;

inline constexpr int32_t kScriptOk = 0;
inline constexpr int32_t kScriptLoadFailed = 1;
inline constexpr int32_t kScriptRunFailed = 2;
inline constexpr int32_t kScriptNotFound = 3;
// Initial stack of the VM, in slots.
inline constexpr SQInteger kScriptStackSize = 0x40000;

// The process-wide slot of the default script VM: the open script core stores its VM there and
// clears it when it closes; code without a script core at hand reads the VM through it.
HSQUIRRELVM* getDefaultVmSlot();

class ScriptCore {
public:
    ScriptCore();
    ~ScriptCore();
    ScriptCore(const ScriptCore&) = delete;
    ScriptCore& operator=(const ScriptCore&) = delete;

    // The live script core, null when none exists.
    static ScriptCore* getInstance() { return s_instance; }

    // Creates the VM with its libraries, error handlers and bindings.
    void open();
    // Releases every script and the bindings' registrations and closes the VM.
    void close();
    bool isOpen() const { return m_vm != nullptr; }
    HSQUIRRELVM getVm() const { return m_vm; }
    // The VM in the default slot (this core's while it is open), null when none is open.
    static HSQUIRRELVM getDefaultVm() { return *getDefaultVmSlot(); }

    // Compiles "ROOT:" + "/Script/" + name + ".nut" (archives first, then the disk) unless the
    // name is cached already (then nothing changes). Names are relative paths of letters,
    // digits, '_', '-' and '/' separators; any other name fails with 1 without touching a file.
    int32_t loadScript(const std::string& name, bool keepLoaded, bool rerunOnReload);
    // Runs a cached script with the root table as 'this'.
    int32_t runScript(const std::string& name);
    int32_t loadAndRunScript(const std::string& name, bool keepLoaded, bool rerunOnReload);
    // Compiles and runs a text once.
    int32_t runScriptSource(const std::string& source);

    // Calls a function of the root table with the root table as 'this' and the integers as
    // arguments: 0 it ran, 2 it raised an error, 3 no such function. The VM stack is left as it was.
    int32_t callFunction(const char* name) { return callFunctionWith(name, {}); }
    int32_t callFunction(const char* name, int32_t a) { return callFunctionWith(name, {{a}}); }
    int32_t callFunction(const char* name, int32_t a, int32_t b) { return callFunctionWith(name, {{a, b}}); }
    int32_t callFunction(const char* name, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
        return callFunctionWith(name, {{a, b, c, d, e}});
    }
    int32_t callFunction(const char* name, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                         int32_t g, int32_t h) {
        return callFunctionWith(name, {{a, b, c, d, e, f, g, h}});
    }
    int32_t callFunctionWith(const char* name, std::span<const int32_t> arguments);

    // Writes a cached script's compiled form to a file: 0 written, 1 the file could not be
    // written, 3 not cached.
    int32_t writeCompiledScript(const std::string& name, const std::string& path);
    int32_t reloadAll();
    int32_t releaseAll();
    // Releases the scripts not loaded with keepLoaded.
    int32_t releaseTransient();
    int32_t releaseScript(const std::string& name);
    // Runs the VM's cycle collector; answers the cycles freed.
    int32_t collectGarbage();
    // Loads and runs the library scripts, then loads the standing AI scripts.
    void preloadScripts();

    bool isCached(const std::string& name) const { return m_scripts.find(name) != m_scripts.end(); }
    size_t getCachedCount() const { return m_scripts.size(); }
    // The file path of a script name (no check of the name).
    static std::string makeScriptPath(const std::string& name);
    // A script path as a person names it: ROOT's directory as the file device holds it given back
    // as "ROOT:" ("ROOT:/Script/ai_move.nut"); any other path as it is.
    static std::string shownScriptPath(const char* path);
    // True for names a script may be loaded by.
    static bool isValidScriptName(const std::string& name);

private:
    void registerBindings();
    void destroyEntry(ScriptEntry* entry);

    static inline ScriptCore* s_instance = nullptr;
    HSQUIRRELVM m_vm = nullptr;
    // The root table, held while the VM is open.
    HSQOBJECT m_rootTable;
    std::map<std::string, ScriptEntry*> m_scripts;
};

} // namespace nspSQ
