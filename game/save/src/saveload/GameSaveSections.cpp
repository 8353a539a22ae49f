// Registration, new-game reset and new-game start of the save sections.
#include "save/GameSaveSections.h"

#include <memory>

#include "save/SaveSections.h"
#include "save/SystemData.h"
#include "save/SystemDataOption.h"
#include "save/UserDataAchievement.h"
#include "save/UserDataBonus.h"
#include "save/UserDataCostume.h"
#include "save/UserDataDLCBgm.h"
#include "save/UserDataDate.h"
#include "save/UserDataEvent.h"
#include "save/UserDataEventCheck.h"
#include "save/UserDataFMap.h"
#include "save/UserDataFMapEffect.h"
#include "save/UserDataFragment.h"
#include "save/UserDataFriend.h"
#include "save/UserDataGlobal.h"
#include "save/UserDataInfo.h"
#include "save/UserDataItem.h"
#include "save/UserDataKnowledge.h"
#include "save/UserDataLibrary.h"
#include "save/UserDataMission.h"
#include "save/UserDataMoney.h"
#include "save/UserDataParty.h"
#include "save/UserDataSNS.h"
#include "save/UserDataStagedInstall.h"
#include "save/UserDataSystem.h"
#include "save/UserDataTime.h"
#include "save/UserDataTownMap.h"

namespace {

bool g_gameDataLoaded = false;

template <class Section>
std::unique_ptr<UserDataBase> create() {
    return std::make_unique<Section>();
}

struct Registration {
    int list;
    const char* name;
    SaveSectionCreator creator;
};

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

void registerGameSaveSections() {
    for (const Registration& r : kRegistrations)
        registerSaveSection(r.list, r.name, r.creator);
}

void unregisterGameSaveSections() {
    for (const Registration& r : kRegistrations)
        registerSaveSection(r.list, r.name, nullptr);
}

void setGameDataLoaded(bool loaded) { g_gameDataLoaded = loaded; }
bool isGameDataLoaded() { return g_gameDataLoaded; }

void resetGameSections(bool resetPlayTime) {
    createFieldMapLists();
    UserDataBonus::reset();
    UserDataEvent::reset();
    UserDataKnowledge::reset();
    UserDataItem::reset();
    UserDataMoney::reset();
    if (g_gameDataLoaded)
        UserDataParty::reset();
    UserDataFMap::reset();
    UserDataFriend::reset();
    UserDataLibrary::reset();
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
    UserDataParty::joinSquad(0);
    UserDataDate::setDay(0);
}

void releaseGameSectionLists() {
    releaseFieldMapLists();
    releasePartyLists();
    UserDataSNS::releaseLists();
}
