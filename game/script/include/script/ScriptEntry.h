// One cached script: its compiled closure (a VM reference held until the entry is destroyed)
// and the two flags it was first loaded with.
#pragma once

#include <squirrel.h>

namespace nspSQ {

class ScriptEntry {
public:
    ScriptEntry(HSQUIRRELVM vm, bool keepLoaded, bool rerunOnReload);
    ~ScriptEntry();
    ScriptEntry(const ScriptEntry&) = delete;
    ScriptEntry& operator=(const ScriptEntry&) = delete;

    // Takes a reference to the closure on top of the stack.
    void takeClosure();
    bool hasClosure() const { return m_closure._type == OT_CLOSURE; }
    const HSQOBJECT& getClosure() const { return m_closure; }
    bool isKeepLoaded() const { return m_keepLoaded; }
    bool isRerunOnReload() const { return m_rerunOnReload; }

private:
    HSQUIRRELVM m_vm;
    HSQOBJECT m_closure;
    bool m_keepLoaded;
    bool m_rerunOnReload;
};

} // namespace nspSQ
