// The field's marquee as the free-time parts see it.
#include "freespace/FreeTimeMarquee.h"

namespace {

FreeTimeServices g_freeTimeServices;

} // namespace

void setFreeTimeServices(const FreeTimeServices& services) { g_freeTimeServices = services; }
const FreeTimeServices& freeTimeServices() { return g_freeTimeServices; }

void queueFreeTimeMarquee(int32_t kind, int32_t value) {
    if (g_freeTimeServices.addMarqueeEntry != nullptr)
        g_freeTimeServices.addMarqueeEntry(kind, value);
}
