// A cached script's compiled closure.
#include "script/ScriptEntry.h"

namespace nspSQ {

ScriptEntry::ScriptEntry(HSQUIRRELVM vm, bool keepLoaded, bool rerunOnReload)
    : m_vm(vm), m_keepLoaded(keepLoaded), m_rerunOnReload(rerunOnReload) {
    sq_resetobject(vm, &m_closure);
}

// Releases through the VM, so an entry must be destroyed before the VM closes.
ScriptEntry::~ScriptEntry() {
    if (m_vm != nullptr && !sq_isnull(m_closure))
        sq_release(m_vm, &m_closure);
}

void ScriptEntry::takeClosure() {
    if (!sq_isnull(m_closure))
        sq_release(m_vm, &m_closure);
    // Copies the handle from the stack top uncounted; the sq_addref makes it this entry's own.
    sq_getstackobj(m_vm, -1, &m_closure);
    sq_addref(m_vm, &m_closure);
}

} // namespace nspSQ
