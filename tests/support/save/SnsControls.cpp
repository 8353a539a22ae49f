// The phone section's reader that only tests call: the map change count as stored.
#include "UserDataSNSRecords.h"

uint8_t UserDataSNS::getMapChangeCount() { return snsrecords::g_snsState.mapChangeCount; }
