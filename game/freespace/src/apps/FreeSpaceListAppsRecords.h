// The list apps' run records that FreeSpaceListApps.cpp keeps, the journal's and the stuffed
// list's. Private to the free-space screens: the apps write them, and the tests' reset
// (tests/support/freespace) clears them between cases.
#pragma once

#include "freespace/apps/FreeSpaceListApps.h"

namespace freespace::listapprecords {

extern ListAppRunRecord g_journalRecord;
extern ListAppRunRecord g_stuffedRecord;

} // namespace freespace::listapprecords
