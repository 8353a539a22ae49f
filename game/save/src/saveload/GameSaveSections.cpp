// Registration, new-game reset and new-game start of the save sections.
#include "save/saveload/GameSaveSections.h"

#include <memory>

#include "save/archive/SaveSections.h"
#include "save/systemdata/SystemData.h"
#include "save/systemdata/SystemDataOption.h"
#include "save/sections/UserDataAchievement.h"
#include "save/sections/UserDataBonus.h"
#include "save/sections/UserDataCostume.h"
#include "save/sections/UserDataDLCBgm.h"
#include "save/sections/UserDataDate.h"
#include "save/sections/UserDataEvent.h"
#include "save/sections/UserDataEventCheck.h"
#include "save/sections/UserDataFMap.h"
#include "save/sections/UserDataFMapEffect.h"
#include "save/sections/UserDataFragment.h"
#include "save/sections/UserDataFriend.h"
#include "save/sections/UserDataGlobal.h"
#include "save/sections/UserDataInfo.h"
#include "save/sections/UserDataItem.h"
#include "save/sections/UserDataKnowledge.h"
#include "save/sections/UserDataLibrary.h"
#include "save/sections/UserDataMission.h"
#include "save/sections/UserDataMoney.h"
#include "save/party/UserDataParty.h"
#include "save/sections/UserDataSNS.h"
#include "save/sections/UserDataStagedInstall.h"
#include "save/systemdata/UserDataSystem.h"
#include "save/sections/UserDataTime.h"
#include "save/sections/UserDataTownMap.h"

namespace {

// Ties the save sections to their lists and names through one table, and drives their common life
// cycle. Registering and unregistering walk the same table, so a section added there is covered by
// both. A new game needs resetGameSections first and startNewGame after it, because the start
// builds on an emptied squad and a reset date. The flag below tells the reset whether the party
// may be initialised.
bool g_gameDataLoaded = false;

// Each instantiation is a plain function, so its address fits the creator column of the table.
template <class Section>
std::unique_ptr<UserDataBase> create() {
    return std::make_unique<Section>();
}

struct Registration {
    int list;
    const char* name;
    SaveSectionCreator creator;
};

// List and name together identify an entry, and unregistering uses the same pair. The last two
// rows belong to the system list, the others to the game list.
const Registration kRegistrations[] = {
    {kSaveListGame, "StagedInstall", create<UserDataStagedInstall>},
    {kSaveListGame, "event", create<UserDataEvent>},
    {kSaveListGame, "knowledge", create<UserDataKnowledge>},
    {kSaveListGame, "money", create<UserDataMoney>},
    {kSaveListGame, "party", create<UserDataParty>},
    {kSaveListGame, "fieldmap", create<UserDataFMap>},
    {kSaveListGame, "friend", create<UserDataFriend>},
    {kSaveListGame, "library", create<UserDataLibrary>},
    {kSaveListGame, "item", create<UserDataItem>},
    {kSaveListGame, "time", create<UserDataTime>},
    {kSaveListGame, "fieldmap_effect", create<UserDataFMapEffect>},
    {kSaveListGame, "event_check", create<UserDataEventCheck>},
    {kSaveListGame, "date", create<UserDataDate>},
    {kSaveListGame, "global", create<UserDataGlobal>},
    {kSaveListGame, "bonus", create<UserDataBonus>},
    {kSaveListGame, "system", create<UserDataSystem>},
    {kSaveListGame, "dlcbgm", create<UserDataDLCBgm>},
    {kSaveListGame, "mission", create<UserDataMission>},
    {kSaveListGame, "achievement", create<UserDataAchievement>},
    {kSaveListGame, "Fragment", create<UserDataFragment>},
    {kSaveListGame, "costume", create<UserDataCostume>},
    {kSaveListGame, "sns", create<UserDataSNS>},
    {kSaveListGame, "townmap", create<UserDataTownMap>},
    {kSaveListGame, "Info", create<UserDataInfo>},
    {kSaveListSystem, "system_data", create<SystemData>},
    {kSaveListSystem, "option", create<SystemDataOption>},
};

} // namespace

// SaveDataManager builds its lists once, in its constructor, so registering later does not reach a
// manager that already exists.
void registerGameSaveSections() {
    for (const Registration& r : kRegistrations)
        registerSaveSection(r.list, r.name, r.creator);
}

void unregisterGameSaveSections() {
    // A null creator takes the place of the one registered under this list and name.
    for (const Registration& r : kRegistrations)
        registerSaveSection(r.list, r.name, nullptr);
}

void setGameDataLoaded(bool loaded) { g_gameDataLoaded = loaded; }
bool isGameDataLoaded() { return g_gameDataLoaded; }

// Works on the sections' static state, so no section objects are needed. SystemData and
// SystemDataOption are not reset here, so a new game leaves them alone.
void resetGameSections(bool resetPlayTime) {
    // The field map lists are created before UserDataFMap is reset further down.
    createFieldMapLists();
    UserDataBonus::reset();
    UserDataEvent::reset();
    UserDataKnowledge::reset();
    UserDataItem::reset();
    UserDataMoney::reset();
    // Without loaded game data the party keeps its present state while the sections around it are
    // reset.
    if (g_gameDataLoaded)
        UserDataParty::reset();
    UserDataFMap::reset();
    UserDataFriend::reset();
    UserDataLibrary::reset();
    // The caller decides whether the play time counted so far survives the reset.
    if (resetPlayTime)
        UserDataTime::reset();
    UserDataFMapEffect::reset();
    UserDataEventCheck::reset();
    UserDataDate::reset();
    UserDataGlobal::reset();
    UserDataSystem::reset();
    UserDataDLCBgm::reset();
    UserDataAchievement::reset();
    UserDataMission::reset();
    UserDataStagedInstall::reset();
    UserDataFragment::reset();
    UserDataSNS::reset();
    UserDataCostume::reset();
}

void startNewGame() {
    // After a reset the squad is {-1, -1, -1}, so slot 0 takes the first place and becomes active.
    // If slot 0 were still in the squad, the join would change nothing.
    UserDataParty::joinSquad(0);
    UserDataDate::setDay(0);
}

// Counterpart of the list creation in resetGameSections and UserDataParty::reset.
void releaseGameSectionLists() {
    releaseFieldMapLists();
    releasePartyLists();
    UserDataSNS::releaseLists();
}
