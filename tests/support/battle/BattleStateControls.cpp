// The battle states' control that only tests call: a creator registered for a state id (none for
// the ids without a state class).
#include "BtlStateMgrRecords.h"

using namespace battlestaterecords;

void BtlStateMgr::registerStateCreator(int32_t id, StateCreator creator) {
    if (id >= 0 && id < kStateIdCount && !isStatelessId(id))
        g_creators[id] = creator;
}
