// Reference counts of engine objects.
#include "vxgl/system/Resource.h"

#include "vxgl/system/System.h"

namespace vxgl {

uint32_t CResource::addRef() {
    return static_cast<uint32_t>(m_refCount.fetch_add(1, std::memory_order_acq_rel) + 1);
}

uint32_t CResource::release() {
    const int32_t count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        destroySelf();
    return static_cast<uint32_t>(count);
}

uint32_t CSafeResource::addRef() {
    SystemLockScope scope;
    return static_cast<uint32_t>(m_refCount.fetch_add(1, std::memory_order_acq_rel) + 1);
}

uint32_t CSafeResource::release() {
    int32_t count;
    {
        SystemLockScope scope;
        count = m_refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    // Outside the lock: destroying the system deletes that very lock.
    if (count == 0)
        destroySelf();
    return static_cast<uint32_t>(count);
}

} // namespace vxgl
