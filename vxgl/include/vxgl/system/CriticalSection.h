// A reference-counted critical section made by the engine system; it goes back to the system's
// heap at its last release.
#pragma once

#include "vxgl/system/Resource.h"

#include "platform/threads/Threads.h"

namespace vxgl {

class CDX11System;

class CDX11CriticalSection final : public CSafeResource {
public:
    void enter() { platform::EnterCriticalSection(&m_section); }
    void leave() { platform::LeaveCriticalSection(&m_section); }

    platform::CRITICAL_SECTION* getNativeSection() { return &m_section; }

    void destroySelf() override;

private:
    friend class CDX11System;
    friend CDX11CriticalSection* createCriticalSection(CDX11System* system);

    explicit CDX11CriticalSection(CDX11System* system) : m_system(system) {}
    ~CDX11CriticalSection() override = default;

    platform::CRITICAL_SECTION m_section;
    CDX11System* m_system;
};

// Holds a critical section for its own lifetime (nothing for a null one).
class CriticalSectionGuard {
public:
    explicit CriticalSectionGuard(CDX11CriticalSection* section) : m_section(section) {
        if (m_section != nullptr)
            m_section->enter();
    }
    ~CriticalSectionGuard() {
        if (m_section != nullptr)
            m_section->leave();
    }
    CriticalSectionGuard(const CriticalSectionGuard&) = delete;
    CriticalSectionGuard& operator=(const CriticalSectionGuard&) = delete;

private:
    CDX11CriticalSection* m_section;
};

} // namespace vxgl
