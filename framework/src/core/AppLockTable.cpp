// The application's lock table.
#include "ambrix/core/AppLockTable.h"

#include <cstring>

#include "vxgl/system/System.h"

namespace ambrix {

namespace {

// Holds a zeroed byte table, two counters and the lock handed out to callers; init must run before
// the lock is fetched.
uint8_t g_table[kAppLockTableBytes];
uint32_t g_firstCounter = 0;
uint32_t g_secondCounter = 0;
vxgl::CDX11CriticalSection* g_lock = nullptr;

} // namespace

void initAppLockTable() {
    std::memset(g_table, 0, sizeof g_table);
    g_firstCounter = 0;
    g_secondCounter = 0;
    // A repeated init clears the data but keeps the existing lock; without a system it stays null
    // until a later init.
    if (g_lock == nullptr)
        if (vxgl::CDX11System* system = vxgl::getSystem())
            g_lock = vxgl::createCriticalSection(system);
}

void releaseAppLockTable() {
    if (g_lock != nullptr)
        g_lock->release();
    g_lock = nullptr;
}

vxgl::CDX11CriticalSection* getAppLockTableLock() { return g_lock; }

} // namespace ambrix
