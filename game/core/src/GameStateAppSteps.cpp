// Installs the game-state parts of the application's start-up, loading and shut-down.
#include "core/GameStateAppSteps.h"

#include "core/AppSteps.h"
#include "core/DataLoadQueue.h"
#include "core/DataLoadTable.h"
#include "core/FieldTransition.h"
#include "core/SystemDataQueries.h"
#include "data/EventExecutedQuery.h"
#include "save/GameSaveSections.h"
#include "save/SystemData.h"
#include "save/UserDataEvent.h"
#include "save/UserDataFMap.h"
#include "save/UserDataParty.h"

namespace {

bool resetFieldTransition() {
    FieldTransition::reset();
    return true;
}
bool createFieldMapListsStep() {
    createFieldMapLists();
    return true;
}
bool finishDataLoadQueue() {
    DataLoadQueue::finish();
    return true;
}
// Before the title: every section gets its new-game state (the party waits for its tables).
bool resetSections() {
    resetGameSections(true);
    return true;
}
// The end of loading: the party tables are in, so the party gets its new-game state too.
bool resetParty() {
    setGameDataLoaded(true);
    UserDataParty::reset();
    return true;
}
bool releaseFieldTransition() {
    FieldTransition::release();
    return true;
}
bool releaseDataTables() {
    DataLoadTable::releaseAll();
    return true;
}
bool releaseSaveLists() {
    releaseGameSectionLists();
    setGameDataLoaded(false);
    return true;
}

} // namespace

void installGameStateAppSteps() {
    registerGameSaveSections();
    SystemDataQueries queries;
    queries.getEventMark = [](int32_t eventId) { return uint32_t(SystemData::getEventData(eventId)); };
    queries.getFlagRecord0 = &SystemData::getFlagRecord0;
    queries.setFlagRecord0 = [](uint8_t value) { SystemData::setFlagRecord0(value != 0); };
    queries.getEventFlagValue = &UserDataEvent::getFlagValue;
    setSystemDataQueries(queries);
    setEventExecutedQuery(&UserDataEvent::isExecuted);
    DataLoadTable::installEntries();
    setAppStep(APP_STEP_RESET_FIELD_TRANSITION, &resetFieldTransition);
    setAppStep(APP_STEP_CREATE_FIELD_MAP_LISTS, &createFieldMapListsStep);
    setAppStep(APP_STEP_FINISH_DATA_LOAD_QUEUE, &finishDataLoadQueue);
    setAppStep(APP_STEP_RESET_GAME_SECTIONS, &resetSections);
    setAppStep(APP_STEP_RESET_PARTY, &resetParty);
    setAppStep(APP_STEP_RELEASE_FIELD_TRANSITION, &releaseFieldTransition);
    setAppStep(APP_STEP_RELEASE_DATA_TABLES, &releaseDataTables);
    setAppStep(APP_STEP_RELEASE_SAVE_LISTS, &releaseSaveLists);
}
