// Locks of the layout library's display lists and job queues.
#include "screenlayout/LayoutLock.h"

#include "vxgl/system/CriticalSection.h"
#include "vxgl/system/System.h"

namespace vxgl::scl::prvt {

// Guards data with one of two locks: a critical section made through the running system when there
// is one, otherwise one embedded in the object. enter and leave follow whichever create set up,
// and do nothing before create or after destroy.
bool CLayoutLock::create() {
    destroy();
    if (CDX11System* system = getSystem()) {
        m_shared = createCriticalSection(system);
        // A failed creation does not fall back on the embedded section.
        return m_shared != nullptr;
    }
    platform::InitializeCriticalSection(&m_own);
    m_ownCreated = true;
    return true;
}

void CLayoutLock::destroy() {
    if (m_shared != nullptr) {
        m_shared->release();
        m_shared = nullptr;
    }
    if (m_ownCreated) {
        platform::DeleteCriticalSection(&m_own);
        m_ownCreated = false;
    }
}

void CLayoutLock::enter() {
    if (m_shared != nullptr)
        m_shared->enter();
    else if (m_ownCreated)
        platform::EnterCriticalSection(&m_own);
}

void CLayoutLock::leave() {
    if (m_shared != nullptr)
        m_shared->leave();
    else if (m_ownCreated)
        platform::LeaveCriticalSection(&m_own);
}

} // namespace vxgl::scl::prvt
