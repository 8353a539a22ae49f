// The default reader table: every graphics file kind reads as nothing until its subsystem exists.
#include "ambrix/AXResourceReaders.h"

namespace ambrix {

namespace {
AXResourceReaders g_defaultReaders;
AXResourceReaders* g_readers = &g_defaultReaders;
} // namespace

AXResourceReaders* getResourceReaders() { return g_readers; }

void setResourceReaders(AXResourceReaders* readers) { g_readers = readers != nullptr ? readers : &g_defaultReaders; }

} // namespace ambrix
