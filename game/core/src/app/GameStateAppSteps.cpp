// Installs the game-state parts of the application's start-up, loading and shut-down.
#include "core/app/GameStateAppSteps.h"

#include "core/app/AppSteps.h"
#include "core/dataload/DataLoadQueue.h"
#include "core/dataload/DataLoadTable.h"
#include "core/gamemode/FieldTransition.h"
#include "core/rules/PartyParamsAccess.h"
#include "core/rules/SystemDataQueries.h"
#include "core/title/TitleServices.h"
#include "data/story/EventExecutedQuery.h"
#include "save/saveload/GameSaveSections.h"
#include "save/systemdata/SystemData.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataFMap.h"
#include "save/party/UserDataParty.h"

namespace {

// Returns true unconditionally, as do the other steps here, so none of them can be recorded as
// failed.
bool resetFieldTransition() {
    FieldTransition::reset();
    return true;
}
bool createFieldMapListsStep() {
    createFieldMapLists();
    return true;
}
// TernApp::loadResources() runs this after the data tables have been loaded and before the
// sections are reset.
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
    // The flag stays set until releaseSaveLists() clears it at shut-down.
    setGameDataLoaded(true);
    UserDataParty::reset();
    return true;
}
bool releaseFieldTransition() {
    FieldTransition::release();
    return true;
}
bool releaseDataTables() {
    // TernApp::finalize() calls releaseAll() once more after the field data is released, so it has
    // to tolerate a repeated call.
    DataLoadTable::releaseAll();
    return true;
}
// The party member records as the equipment screens reach them.
class PartyRecordsAccess final : public PartyParamsAccess {
public:
    bool isInParty(int32_t member) override { return UserDataParty::isMemberActive(member); }
    // A member without a record is skipped silently, here and in setParam().
    void recalcParams(int32_t member) override {
        if (PartyMember* record = UserDataParty::getMember(member))
            record->recalcParams();
    }
    int32_t getParam(int32_t member, int32_t index) override {
        const PartyMember* record = UserDataParty::getMember(member);
        // A result of 0 can mean either a missing record or a parameter that really is 0; callers
        // that must tell them apart need another check.
        return record != nullptr ? record->getParam(index) : 0;
    }
    void setParam(int32_t member, int32_t index, int32_t value) override {
        if (PartyMember* record = UserDataParty::getMember(member))
            record->setParam(index, value);
    }
};

// Installed by address, so it needs static storage: a local object in the installer would leave a
// dangling pointer behind.
PartyRecordsAccess g_partyAccess;

bool releaseSaveLists() {
    releaseGameSectionLists();
    setGameDataLoaded(false);
    return true;
}

} // namespace

// Only registers sections, queries and callbacks; the steps themselves run later.
// TernApp::initialize() runs the field-transition reset and the map-list creation, the loading
// thread runs the queue, section and party steps, and finalize() runs the releases.
void installGameStateAppSteps() {
    registerGameSaveSections();
    SystemDataQueries queries;
    queries.getEventMark = [](int32_t eventId) { return uint32_t(SystemData::getEventData(eventId)); };
    queries.getFlagRecord0 = &SystemData::getFlagRecord0;
    // Any nonzero byte becomes true, so 1 and 2 set the same flag.
    queries.setFlagRecord0 = [](uint8_t value) { SystemData::setFlagRecord0(value != 0); };
    queries.getEventFlagValue = &UserDataEvent::getFlagValue;
    setSystemDataQueries(queries);
    setEventExecutedQuery(&UserDataEvent::isExecuted);
    setPartyParamsAccess(&g_partyAccess);
    // Reads the current services, replaces three fields and writes the set back, so the other
    // fields keep what was installed before. Starting from an empty TitleServices would drop them.
    TitleServices title = getTitleServices();
    title.resetGameSections = &resetGameSections;
    title.startNewGame = &startNewGame;
    title.joinSquad = [](int32_t slot) { UserDataParty::joinSquad(slot); };
    setTitleServices(title);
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
