// Flags of the install utility.
#include "core/dataload/InstallUtil.h"

int32_t InstallUtil::markArchivesMounted() {
    // Release order lets a thread that reads the flag with acquire see the writes made before this
    // call.
    m_archivesMounted.store(true, std::memory_order_release);
    return 0;
}

int32_t InstallUtil::markDataReady() {
    m_dataReady.store(true, std::memory_order_release);
    return 0;
}
