// A process-wide table the application clears at the start of its initialisation and whose lock
// it releases at the end of its finalisation. Nothing else in the program uses it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vxgl/system/CriticalSection.h"

namespace ambrix {

inline constexpr size_t kAppLockTableBytes = 15360;

// Clears the table and its two counters and makes its critical section through the engine system.
void initAppLockTable();
// Releases the critical section; a table that was never set up is left as it is.
void releaseAppLockTable();
vxgl::CDX11CriticalSection* getAppLockTableLock();

} // namespace ambrix
