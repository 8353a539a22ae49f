// The menus' reset that only tests call: their data-load entries, app steps and save services
// withdrawn.
#include "MenuTableEntriesRecords.h"
#include "core/app/AppSteps.h"
#include "menu/MenuTableEntries.h"

using namespace menutablerecords;

void removeMenuTableEntries() {
    for (size_t i = 0; i < kTableEntriesCount; ++i) {
        DataLoadTable::setEntry(kTableEntries[i].index, nullptr);
        DataLoadTable::setRelease(kTableEntries[i].index, nullptr);
    }
    setAppStep(APP_STEP_CREATE_DLC_BGM, nullptr);
    setAppStep(APP_STEP_RELEASE_DLC_BGM, nullptr);
    setAppStep(APP_STEP_RELEASE_EVENT_RUNNER_AND_REINFORCEMENT, nullptr);
    installServices(false);
}
