// A counted resource that the objects it made point back at: besides its own count it keeps the
// number of those back references, and it is destroyed in place only once both are 0. A layout
// is one; its panes and groups hold the back references.
#pragma once

#include <cstdint>

#include "vxgl/system/Resource.h"

namespace vxgl::scl::prvt {

class CResourceForCircularRef : public CResource {
public:
    // Releases the contents; the object itself goes once nothing points back at it.
    void destroySelf() override {
        m_refCount.store(1);
        releaseContents();
        m_refCount.store(0);
        if (m_circularRefCount == 0)
            destroyInPlace();
    }
    virtual void releaseContents() = 0;
    virtual void destroyInPlace() = 0;

    void addCircularRef() { ++m_circularRefCount; }
    // Drops one back reference; the last one of an already released object destroys it.
    void releaseCircularRef() {
        if (m_circularRefCount == 0)
            return;
        if (--m_circularRefCount == 0 && getRefCount() == 0)
            destroyInPlace();
    }
    uint32_t getCircularRefCount() const { return m_circularRefCount; }

private:
    uint32_t m_circularRefCount = 0;
};

} // namespace vxgl::scl::prvt
