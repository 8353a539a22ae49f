// The field transition's reader that only tests call: the last map entry as set.
#include "FieldTransitionRecords.h"

#include <cstring>

void FieldTransition::getLastMapEntry(uint8_t out[kMapEntryBytes]) {
    std::memcpy(out, fieldtransitionrecords::g_state.lastMapEntry, kMapEntryBytes);
}
