// A critical section goes back to its system's heap at its last release.
#include "vxgl/system/CriticalSection.h"

#include "vxgl/system/System.h"

namespace vxgl {

void CDX11CriticalSection::destroySelf() {
    m_system->destroyCriticalSection(this);
}

} // namespace vxgl
