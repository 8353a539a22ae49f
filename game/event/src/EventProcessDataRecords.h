// The event process lists' holder that EventProcessData.cpp keeps. Private to the event library:
// its creation, load and destruction work on it, and the tests' reader (tests/support/event) hands it
// to fixtures that parse process data without files.
#pragma once

#include "event/EventProcessData.h"

namespace processdatarecords {

extern EventProcessData* g_processData;

} // namespace processdatarecords
