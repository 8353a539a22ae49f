// The queued system save flag (game thread only).
#include "event/SystemSaveQueue.h"

namespace {

bool g_queued = false;

} // namespace

void setSystemSaveQueued(bool queued) { g_queued = queued; }
bool isSystemSaveQueued() { return g_queued; }
