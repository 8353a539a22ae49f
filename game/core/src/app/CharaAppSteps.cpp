// The character registry in the application's start-up (its lists created), loading (the NPC
// list built on the loading thread), the restore of a saved game (the master let go) and
// shut-down (every resident character deleted), and the text table's name text ids of
// characters and party members.
#include "core/app/CharaAppSteps.h"

#include "core/app/AppSteps.h"
#include "data/text/TextTable.h"
#include "event/chara/CharaRegistry.h"
#include "event/chara/UiModelCharacters.h"
#include "save/archive/SaveSectionServices.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/UserDataParty.h"

namespace {

CharaListCounts g_charaListCounts;

bool createCharaLists() {
    initCharaRegistry();
    // The UI scenes' model nodes get their characters from the registry.
    installUiModelCharacters();
    return true;
}

// Builds the NPC list; the loading thread runs it once the data tables are loaded.
bool buildNpcCharaList() {
    setCharaListActive(kCharaListNpcs, false, false, -1);
    return true;
}

bool releaseCharaLists() {
    g_charaListCounts.master = int32_t(getCharaListSize(kCharaListMaster));
    g_charaListCounts.party = int32_t(getCharaListSize(kCharaListParty));
    g_charaListCounts.classmates = int32_t(getCharaListSize(kCharaListClassmates));
    g_charaListCounts.npcs = int32_t(getCharaListSize(kCharaListNpcs));
    g_charaListCounts.recorded = true;
    removeUiModelCharacters();
    finalCharaRegistry();
    return true;
}

// A member joined the squad: the party list is built again when next needed.
void markPartyListPending() {
    setCharaListActive(kCharaListParty, true, false, -1);
}

// The character of a party slot's member record; -1 outside the three slots.
int32_t partyMemberChara(int32_t slot) {
    const PartyMember* member = UserDataParty::getMember(slot);
    return member != nullptr ? member->getCharaId() : -1;
}

} // namespace

void installCharaAppSteps() {
    setAppStep(APP_STEP_CREATE_CHARA_LISTS, &createCharaLists);
    setAppStep(APP_STEP_DEACTIVATE_EVENT_CHARA_LIST, &buildNpcCharaList);
    setAppStep(APP_STEP_RELEASE_CHARA_LISTS, &releaseCharaLists);
    UserDataParty::setSquadJoinedHook(&markPartyListPending);
    CharaDataTable::setEventPlayedQuery(&UserDataEvent::isExecuted);
    installCharaLoadedGameStep(true);
    installCharaNameLookups(true);
}

void installCharaLoadedGameStep(bool install) {
    // A loaded game brings its own master character.
    saveServices().onGameLoadedCharas = install ? &releaseMasterChara : nullptr;
}

void installCharaNameLookups(bool install) {
    TextTable::setCharaNameIdLookup(install ? &getCharaNameTextId : nullptr);
    TextTable::setPartyMemberCharaLookup(install ? &partyMemberChara : nullptr);
}

const CharaListCounts& getCharaListCountsAtRelease() {
    return g_charaListCounts;
}
