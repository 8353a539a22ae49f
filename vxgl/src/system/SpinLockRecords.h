// The spin locks' sleep observer that SpinLock.cpp keeps (none by default). Private to the engine:
// a lock that backs off tells it each sleep, and the tests' control (tests/support/vxgl) sets it.
#pragma once

#include <atomic>
#include "vxgl/system/SpinLock.h"

namespace spinlockrecords {

extern std::atomic<SpinLockSleepObserver> g_sleepObserver;

} // namespace spinlockrecords
