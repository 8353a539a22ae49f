// The spin locks' control that only tests call: the observer told of each back-off sleep.
#include "SpinLockRecords.h"

using namespace spinlockrecords;

void setSpinLockSleepObserver(SpinLockSleepObserver observer) {
    g_sleepObserver.store(observer, std::memory_order_release);
}
