// Takes the peripheral tables' data-load entries and the skin-cloth creation step out of the
// application again, as installPeripheralTableEntries put them in.
#pragma once

#include "core/app/AppSteps.h"
#include "core/app/PeripheralTableEntries.h"
#include "core/dataload/DataLoadTable.h"

inline void removePeripheralTableEntries() {
    for (int32_t index : {kFriendDataLoadEntry, kBonusDataLoadEntry, kDayEventDataLoadEntry, kEventShadowDataLoadEntry}) {
        DataLoadTable::setEntry(index, nullptr);
        DataLoadTable::setRelease(index, nullptr);
    }
    setAppStep(APP_STEP_CREATE_SKIN_CLOTH, nullptr);
}
