// The script host: VM, bindings and the cache of compiled scripts.
#include "script/ScriptCore.h"

#include <cstring>

#include <sqstdaux.h>
#include <sqstdblob.h>
#include <sqstdio.h>
#include <sqstdmath.h>
#include <sqstdstring.h>
#include <sqstdsystem.h>

#include <vector>

#include "ambrix/file/PathAlias.h"
#include "core/gamemode/GameObjectHeap.h"
#include "script/ScriptClasses.h"
#include "script/ScriptConstants.h"
#include "script/ScriptEntry.h"
#include "script/ScriptFieldChara.h"
#include "script/ScriptFileGuard.h"
#include "script/ScriptGlobalFunctions.h"
#include "script/ScriptMathTypes.h"
#include "script/ScriptProgramTables.h"
#include "vxgl/file/FileDevice.h"
#include "vxgl/system/Log.h"
#include "vxgl/system/System.h"

namespace nspSQ {

namespace {

constexpr const char* kScriptFolder = "Script/";
constexpr const char* kScriptExtension = ".nut";
// The root table slot under which scripts find the bound classes and global functions.
constexpr const char* kBindingTable = "SQ";
// Writing a compiled script: create and truncate, the file device's normal priority.
constexpr uint32_t kWriteOpenFlags = 6;
constexpr int32_t kWritePriority = 2;

// Library scripts: loaded and run at start so their functions are in the root table.
constexpr const char* kLibraryScripts[] = {"utility",      "macro_battle",   "macro_attacking",
                                           "macro_encount", "macro_production", "macro_useItem",
                                           "macro_treasure_appear"};
// AI scripts the field brains run: loaded at start, run by the brains.
constexpr const char* kStandingScripts[] = {"ai_wait",     "ai_party",     "ai_move",
                                            "ai_tracking", "ai_tracking2", "npc/PATROL_00",
                                            "npc/WALKING_STUDENT_01"};

// Has the signature of Squirrel's print function and drops the text, so print in a script shows
// nothing.
void discardPrint(HSQUIRRELVM, const SQChar*, ...) {}

// A script that does not compile is said with its file, line and column; the print channel is
// discarded, so without this nothing would tell why a script is missing.
void reportCompileError(HSQUIRRELVM, const SQChar* description, const SQChar* source, SQInteger line,
                        SQInteger column) {
    const std::string shown = source != nullptr && *source != 0 ? ScriptCore::shownScriptPath(source) : "(source text)";
    // The width of SQInteger depends on how Squirrel is built, so both numbers are cast to match
    // %lld.
    debugPrintf("script: %s:%lld:%lld: %s (the script was not loaded)\n", shown.c_str(), static_cast<long long>(line),
                static_cast<long long>(column), description != nullptr ? description : "compile error");
}

// ASCII letters, digits, '_' and '-'. Leaving out '.', ':' and '\' means a script name cannot
// spell "..", a drive or alias, or an extension of its own.
bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Calls the closure on top of the stack with the root table as 'this' and the given integers;
// pops the closure. False when the call raised an error.
bool callWithRoot(HSQUIRRELVM v, std::span<const int32_t> arguments) {
    sq_pushroottable(v);
    for (int32_t argument : arguments)
        sq_pushinteger(v, argument);
    // The root table counts as a parameter, hence the + 1: two integers make a call with 3. The
    // script's return value is not kept, and SQTrue lets the VM's error handler hear of a failure.
    const bool ok = SQ_SUCCEEDED(sq_call(v, SQInteger(arguments.size()) + 1, SQFalse, SQTrue));
    // sq_call has popped the parameters, but the closure is still there after success and failure
    // alike.
    sq_poptop(v);
    return ok;
}

// Squirrel's write callback for sq_writeclosure; user is the byte vector. It returns the full size
// because Squirrel takes any other count as a failed write.
SQInteger appendBytes(SQUserPointer user, SQUserPointer data, SQInteger size) {
    auto* bytes = static_cast<std::vector<uint8_t>*>(user);
    const auto* source = static_cast<const uint8_t*>(data);
    bytes->insert(bytes->end(), source, source + size);
    return size;
}

// True only when the open, the write of every byte and the close all succeed.
bool writeDeviceFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    vxgl::CDX11System* system = vxgl::getSystem();
    vxgl::CFileDevice* device = system != nullptr ? system->getFileDevice() : nullptr;
    if (device == nullptr)
        return false;
    uint64_t handle = 0;
    if (device->open(path.c_str(), kWriteOpenFlags, kWritePriority, &handle, 0, false) != vxgl::kFileOk)
        return false;
    uint64_t written = 0;
    const bool ok = device->write(handle, bytes.data(), bytes.size(), &written, false) == vxgl::kFileOk &&
                    written == bytes.size();
    // The close comes first in the expression so that it also runs after a failed write; with ok
    // in front, short-circuiting would leave the handle open.
    return device->close(&handle, false) == vxgl::kFileOk && ok;
}

} // namespace

// The newest ScriptCore becomes the one getInstance users reach. No VM exists yet; open makes it.
ScriptCore::ScriptCore() {
    s_instance = this;
    sq_resetobject(nullptr, &m_rootTable);
    clearProgramMacroBuffer();
}

ScriptCore::~ScriptCore() {
    close();
    releaseAll();
    // A later ScriptCore may have taken the slot, and its pointer must survive this destructor.
    if (s_instance == this)
        s_instance = nullptr;
}

// Gives the address of the slot, not the VM, so a holder of the address sees the VM change as open
// fills the slot and close empties it.
HSQUIRRELVM* getDefaultVmSlot() {
    static HSQUIRRELVM slot = nullptr;
    return &slot;
}

// Does nothing when a VM is already open. If sq_open fails, m_vm stays null and the load, run and
// call methods answer with an error code.
void ScriptCore::open() {
    if (m_vm != nullptr)
        return;
    m_vm = sq_open(kScriptStackSize);
    if (m_vm == nullptr)
        return;
    *getDefaultVmSlot() = m_vm;
    // Goes in before the io library is registered and before a script can run, so no script opens
    // a file past the guard.
    installScriptFileGuard();
    sq_pushroottable(m_vm);
    sq_getstackobj(m_vm, -1, &m_rootTable);
    // sq_getstackobj does not count a reference; this one keeps m_rootTable valid until close
    // releases it.
    sq_addref(m_vm, &m_rootTable);
    sq_setprintfunc(m_vm, discardPrint);
    // Each sqstd_register call adds to the table on top of the stack, so the root table has to
    // stay there until the last one.
    sqstd_register_iolib(m_vm);
    sqstd_register_bloblib(m_vm);
    sqstd_register_mathlib(m_vm);
    sqstd_register_systemlib(m_vm);
    sqstd_register_stringlib(m_vm);
    sqstd_seterrorhandlers(m_vm);
    // Must follow sqstd_seterrorhandlers, which installs a compile error handler of its own and
    // would replace this one.
    sq_setcompilererrorhandler(m_vm, reportCompileError);
    sq_poptop(m_vm);
    registerBindings();
}

// Builds the SQ table with the root table and the key below it. The three register calls add their
// classes and functions to the table on top, so each must leave the stack as it found it, or
// sq_newslot at -3 would miss the root table.
void ScriptCore::registerBindings() {
    sq_pushroottable(m_vm);
    sq_pushstring(m_vm, kBindingTable, -1);
    sq_newtable(m_vm);
    registerMathTypes(m_vm);
    registerFieldChara(m_vm);
    registerGlobalFunctions(m_vm);
    sq_newslot(m_vm, -3, SQFalse);
    sq_poptop(m_vm);
    registerScriptConstants(m_vm);
}

// Takes down in reverse what open built. Whatever holds references into the VM goes first, since
// releasing a reference after sq_close would touch freed memory. A second call finds m_vm null and
// returns.
void ScriptCore::close() {
    if (m_vm == nullptr)
        return;
    // Each entry's destructor releases its closure through the VM, so the cache is emptied while
    // the VM is open.
    releaseAll();
    discardScriptClassRegistrations(m_vm);
    sq_release(m_vm, &m_rootTable);
    sq_resetobject(m_vm, &m_rootTable);
    sq_close(m_vm);
    // Cleared only if it still names this VM; another ScriptCore may have opened its own since.
    if (*getDefaultVmSlot() == m_vm)
        *getDefaultVmSlot() = nullptr;
    m_vm = nullptr;
    // Removed last, when the closed VM can no longer open a file through the hooks.
    removeScriptFileGuard();
}

// Turns the expanded root at the start of a path back into the alias, for messages. A path that
// does not begin with it is returned unchanged, as is any path when the alias expands to nothing.
std::string ScriptCore::shownScriptPath(const char* path) {
    // The file device's form of ROOT (a drive letter, lower case) is not what the person wrote.
    const std::string root = ambrix::expandPathAlias(ambrix::kAliasRoot);
    if (!root.empty() && std::strncmp(path, root.c_str(), root.size()) == 0)
        return std::string(ambrix::kAliasRoot) + (path + root.size());
    return path;
}

// The name "npc/PATROL_00" becomes the root followed by "/Script/npc/PATROL_00.nut". If the alias
// does not expand, the alias text itself stands in as the root. Names are not checked here;
// loadScript does that first.
std::string ScriptCore::makeScriptPath(const std::string& name) {
    std::string root = ambrix::expandPathAlias(ambrix::kAliasRoot);
    if (root.empty())
        root = ambrix::kAliasRoot;
    return root + "/" + kScriptFolder + name + kScriptExtension;
}

// Accepts name characters in parts separated by single slashes. "npc/PATROL_00" passes, while
// "/ai_move", "npc/" and "npc//x" fail on their slashes and "../x" on its first dot.
bool ScriptCore::isValidScriptName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return false;
    char previous = 0;
    for (char c : name) {
        // A slash is refused only right after another slash; anything else must be a name
        // character.
        if (c == '/' ? previous == '/' : !isNameCharacter(c))
            return false;
        previous = c;
    }
    return true;
}

void ScriptCore::destroyEntry(ScriptEntry* entry) { destroyGameObject(entry); }

// Compiles a script and caches its closure without running it. An empty name gives
// kScriptNotFound; a bad name, no VM or a failed compile gives kScriptLoadFailed, and nothing is
// cached.
int32_t ScriptCore::loadScript(const std::string& name, bool keepLoaded, bool rerunOnReload) {
    if (name.empty())
        return kScriptNotFound;
    if (m_vm == nullptr || !isValidScriptName(name))
        return kScriptLoadFailed;
    // A cached script is not read again, and the entry keeps the flags of its first load: loading
    // "utility" later with keepLoaded false leaves it kept.
    if (isCached(name))
        return kScriptOk;
    ScriptEntry* entry = createGameObject<ScriptEntry>(m_vm, keepLoaded, rerunOnReload);
    if (entry == nullptr)
        return kScriptLoadFailed;
    const SQInteger top = sq_gettop(m_vm);
    // SQTrue asks for compile errors to be reported, which brings them to reportCompileError. On
    // success the closure is on top of the stack.
    if (SQ_FAILED(sqstd_loadfile(m_vm, makeScriptPath(name).c_str(), SQTrue))) {
        sq_settop(m_vm, top);
        destroyEntry(entry);
        return kScriptLoadFailed;
    }
    // Must come before sq_settop: until the entry holds its own reference, the stack is all that
    // keeps the closure alive.
    entry->takeClosure();
    sq_settop(m_vm, top);
    m_scripts.emplace(name, entry);
    return kScriptOk;
}

// Runs the top-level code of a script that loadScript has cached; it never loads one itself. Each
// call runs that code again, so its definitions in the root table are made anew.
int32_t ScriptCore::runScript(const std::string& name) {
    auto found = m_scripts.find(name);
    if (found == m_scripts.end() || m_vm == nullptr)
        return kScriptNotFound;
    if (!found->second->hasClosure())
        return kScriptRunFailed;
    const SQInteger top = sq_gettop(m_vm);
    sq_pushobject(m_vm, found->second->getClosure());
    const bool ok = callWithRoot(m_vm, {});
    sq_settop(m_vm, top);
    return ok ? kScriptOk : kScriptRunFailed;
}

// Returns kScriptOk whatever the two steps gave. After a failed load runScript finds no entry and
// does nothing. A caller that needs the outcome calls loadScript and runScript itself.
int32_t ScriptCore::loadAndRunScript(const std::string& name, bool keepLoaded, bool rerunOnReload) {
    loadScript(name, keepLoaded, rerunOnReload);
    runScript(name);
    return kScriptOk;
}

// Compiles and runs text once. The closure is not cached, so the text is compiled again on each
// call.
int32_t ScriptCore::runScriptSource(const std::string& source) {
    if (m_vm == nullptr)
        return kScriptLoadFailed;
    const SQInteger top = sq_gettop(m_vm);
    if (SQ_FAILED(sq_compilebuffer(m_vm, source.c_str(), SQInteger(source.size()), "", SQTrue))) {
        sq_settop(m_vm, top);
        return kScriptLoadFailed;
    }
    const bool ok = callWithRoot(m_vm, {});
    sq_settop(m_vm, top);
    return ok ? kScriptOk : kScriptRunFailed;
}

// Calls a function that a script has put in the root table, with integers as its arguments; the
// function's return value is dropped. A name that is missing or holds null gives kScriptNotFound,
// and an error inside the call gives kScriptRunFailed.
int32_t ScriptCore::callFunctionWith(const char* name, std::span<const int32_t> arguments) {
    if (m_vm == nullptr || name == nullptr)
        return kScriptNotFound;
    const SQInteger top = sq_gettop(m_vm);
    sq_pushroottable(m_vm);
    sq_pushstring(m_vm, name, -1);
    if (SQ_FAILED(sq_get(m_vm, -2)) || sq_gettype(m_vm, -1) == OT_NULL) {
        sq_settop(m_vm, top);
        return kScriptNotFound;
    }
    // Removes the root table from under the function, leaving the closure on top as callWithRoot
    // expects.
    sq_remove(m_vm, -2);
    const bool ok = callWithRoot(m_vm, arguments);
    sq_settop(m_vm, top);
    return ok ? kScriptOk : kScriptRunFailed;
}

// Serialises the cached closure to memory first and opens the file only if that worked, so a
// failed serialisation does not truncate an existing file.
int32_t ScriptCore::writeCompiledScript(const std::string& name, const std::string& path) {
    auto found = m_scripts.find(name);
    if (found == m_scripts.end() || m_vm == nullptr || !found->second->hasClosure())
        return kScriptNotFound;
    std::vector<uint8_t> bytes;
    const SQInteger top = sq_gettop(m_vm);
    sq_pushobject(m_vm, found->second->getClosure());
    const bool serialised = SQ_SUCCEEDED(sq_writeclosure(m_vm, appendBytes, &bytes));
    sq_settop(m_vm, top);
    return serialised && writeDeviceFile(path, bytes) ? kScriptOk : kScriptLoadFailed;
}

int32_t ScriptCore::reloadAll() {
    std::vector<std::string> names;
    for (const auto& cached : m_scripts)
        names.push_back(cached.first);
    for (const std::string& name : names)
        loadScript(name, false, true);
    return kScriptOk;
}

// Drops the cache's references only. Functions that the scripts have defined in the root table are
// held by that table and can still be called.
int32_t ScriptCore::releaseAll() {
    for (auto& cached : m_scripts)
        destroyEntry(cached.second);
    m_scripts.clear();
    return kScriptOk;
}

// Releases the scripts loaded without keepLoaded, such as those a script imports; the preloaded
// ones stay.
int32_t ScriptCore::releaseTransient() {
    for (auto it = m_scripts.begin(); it != m_scripts.end();) {
        if (it->second->isKeepLoaded()) {
            ++it;
            continue;
        }
        destroyEntry(it->second);
        // erase gives the next valid iterator, which is why the loop header does not advance.
        it = m_scripts.erase(it);
    }
    return kScriptOk;
}

int32_t ScriptCore::releaseScript(const std::string& name) {
    auto found = m_scripts.find(name);
    if (found == m_scripts.end())
        return kScriptNotFound;
    destroyEntry(found->second);
    m_scripts.erase(found);
    return kScriptOk;
}

// Squirrel counts references, so this is for objects that refer to each other in a cycle and would
// not be freed by counting. Gives the collector's result, or 0 without a VM.
int32_t ScriptCore::collectGarbage() { return m_vm != nullptr ? int32_t(sq_collectgarbage(m_vm)) : 0; }

// A script that fails to load or run does not stop the ones after it. All are marked to be kept,
// so releaseTransient passes them over.
void ScriptCore::preloadScripts() {
    for (const char* name : kLibraryScripts)
        loadAndRunScript(name, true, true);
    for (const char* name : kStandingScripts)
        loadScript(name, true, false);
}

} // namespace nspSQ
