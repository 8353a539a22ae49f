// The resource cache's readers and control that only tests call: the number of cached entries, a
// channel's thread, and the id counter set near its wrap.
#include "ResourceLoaderRecords.h"

namespace ambrix {

using namespace loaderrecords;

uint32_t getResourceEntryCount() {
    LoaderLock lock;
    return g_loaderState.entries != nullptr ? uint32_t(g_loaderState.entries->size()) : 0;
}

vxgl::CDX11SimpleThread* getLoadChannelThread(int32_t channel) {
    return validChannel(channel) ? g_loaderState.channels[channel].thread : nullptr;
}

void setResourceIdCounter(uint32_t value) {
    LoaderLock lock;
    g_loaderState.idCounter = value;
}

} // namespace ambrix
