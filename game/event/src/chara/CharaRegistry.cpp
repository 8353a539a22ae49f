// The character registry: the four resident lists, handing characters out and back, and the
// character-id helpers over the database.
#include "event/chara/CharaRegistry.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <vector>

#include "ambrix/core/Framework.h"
#include "ambrix/model/AXEffectPackageList.h"
#include "event/chara/CharaSpeakers.h"
#include "platform/threads/Threads.h"
#include "save/party/PartyMember.h"
#include "save/sections/UserDataEvent.h"
#include "save/party/UserDataParty.h"

namespace {

// Keeps resident Chara objects in four lists under one lock and hands them out by character id. A
// request looks for a registered character first, replaces it when another base is wanted, may
// have its list built, and falls back to a new character outside the lists. List builds acquire
// their characters through the same path with list building switched off, which is what ends the
// recursion. Characters in a list are deleted by the list calls, while destroyChara only resets
// those and deletes the rest. The id helpers read the database and pass bases through an optional
// costume service.
constexpr int32_t kRegistryTagBuffer = 64;
// The master built on base 3 takes a reference on effect package 1000 for as long as it stays.
constexpr int32_t kResidentEffectBase = 3;
constexpr int32_t kResidentEffectPackage = 1000;

// One instance serves the whole program. The lock guards lists, pending and lastFoundList; the
// costume and create pointers are read and written without it.
struct RegistryState {
    std::recursive_mutex lock;
    std::array<std::vector<Chara*>, kCharaListCount> lists;
    std::array<bool, kCharaListCount> pending{};
    // Written by findChara on a hit and reset by initCharaRegistry; findCharaList and a failed
    // search leave it as it was.
    int32_t lastFoundList = 0;
    const CharaCostumeService* costume = nullptr;
    CharaCreateFunction create = nullptr;
    // The master's reference on effect package 1000 is taken: a package that cannot load stays
    // unloaded, and every later master would take another reference that nothing gives back.
    bool holdsResidentEffect = false;
};

RegistryState& registry() {
    static RegistryState state;
    return state;
}

bool isValidRegistryList(int32_t list) {
    return list >= 0 && list < kCharaListCount;
}
bool isValidBaseId(int32_t base) {
    return base >= 0 && base < kCharaBaseIdCount;
}

bool registryQuitRequested() {
    const ambrix::AXFramework* framework = ambrix::AXFramework::getInstance();
    return framework != nullptr && framework->isQuitRequested();
}

// The result is not put in a list here. Either addToRegistryList appends it or it belongs to the
// caller, who gives it back through destroyChara.
Chara* buildNewChara(int32_t loadQueue, int32_t id, int32_t base, vxgl::CScene* parent, int32_t weapon) {
    CharaCreateFunction create = registry().create;
    return create != nullptr ? create(loadQueue, id, base, parent, weapon, false)
                             : Chara::create(loadQueue, id, base, parent, weapon, false);
}

// The character ids of the squad's places, the master left out; -1 for an empty place.
std::array<int32_t, UserDataParty::kSlotCount> partyCharaIds() {
    std::array<int32_t, UserDataParty::kSlotCount> ids{};
    const int32_t* squad = UserDataParty::squad();
    const int32_t master = getMasterCharaId();
    for (int32_t place = 0; place < UserDataParty::kSlotCount; ++place) {
        // A place holds a member index, not a character id, so it takes two steps: a place with 3
        // leads to member 3 and then to that member's character id. A negative place or a null
        // member gives -1.
        const PartyMember* member = squad[place] >= 0 ? UserDataParty::getMember(squad[place]) : nullptr;
        const int32_t id = member != nullptr ? member->getCharaId() : -1;
        ids[size_t(place)] = id == master ? -1 : id;
    }
    return ids;
}

void appendToRegistryList(int32_t list, Chara* chara) {
    std::lock_guard guard(registry().lock);
    registry().lists[size_t(list)].push_back(chara);
}

// Compares pointers, not ids, so a second character with the id of a registered one is not taken
// for it.
bool isHeldByRegistry(const Chara* chara) {
    std::lock_guard guard(registry().lock);
    for (const std::vector<Chara*>& list : registry().lists)
        if (std::find(list.begin(), list.end(), chara) != list.end())
            return true;
    return false;
}

bool listHoldsId(int32_t list, int32_t id) {
    std::lock_guard guard(registry().lock);
    for (const Chara* chara : registry().lists[size_t(list)])
        if (chara->getCharaId() == id)
            return true;
    return false;
}

// Acquires one character for a list build and appends it, unless another list holds it already
// (a classmate in the party would otherwise be listed, and deleted, twice).
void addToRegistryList(int32_t list, int32_t id, int32_t base) {
    // Looks through all the lists, not just the target. If the master list holds id 4, a party
    // build that meets id 4 adds nothing.
    if (findCharaList(id) >= 0)
        return;
    // The true argument forbids a list build inside acquireCharaWithBase. Without it, acquiring a
    // listed id would call setCharaListActive again from within that list's own build.
    Chara* chara = isValidBaseId(base) ? acquireCharaWithBase(0, true, id, base, nullptr, -1)
                                       : acquireChara(0, true, id, nullptr, -1);
    appendToRegistryList(list, chara);
}

// Gives the size getters a row for any id: one that the table lacks reads the value-initialised
// default row. That row is static, so the returned reference stays valid.
const CharaDataRow& rowOrDefault(int32_t id) {
    static const CharaDataRow kDefaultRow{};
    const CharaDataRow* row = getCharaRow(id);
    return row != nullptr ? *row : kDefaultRow;
}

} // namespace

void setCharaCostumeService(const CharaCostumeService* service) {
    registry().costume = service;
}
void setCharaCreateFunction(CharaCreateFunction function) {
    registry().create = function;
}

// ---- life cycle ----

void initCharaRegistry() {
    // Empties the lists without deleting what they hold; clearAllCharaLists is the call that
    // deletes.
    RegistryState& state = registry();
    std::lock_guard guard(state.lock);
    for (std::vector<Chara*>& list : state.lists)
        list.clear();
    state.pending.fill(false);
    state.lastFoundList = 0;
}

void finalCharaRegistry() {
    // Deletes the characters first, so that the later step only gives back the empty vectors'
    // storage.
    clearAllCharaLists();
    std::lock_guard guard(registry().lock);
    for (std::vector<Chara*>& list : registry().lists)
        list.shrink_to_fit();
    registry().pending.fill(false);
}

// ---- lookups ----

Chara* findChara(int32_t id) {
    // Lists are searched in index order and the first match wins. The lock covers the search only:
    // the returned pointer stays good until a list call deletes that character.
    RegistryState& state = registry();
    std::lock_guard guard(state.lock);
    for (int32_t list = 0; list < kCharaListCount; ++list)
        for (Chara* chara : state.lists[size_t(list)])
            if (chara->getCharaId() == id) {
                state.lastFoundList = list;
                return chara;
            }
    return nullptr;
}

bool isCharaRegistered(int32_t id) {
    return findChara(id) != nullptr;
}

// Tells where an id is held now, or -1. getCharaListKind tells where it belongs, whether or not it
// is loaded.
int32_t findCharaList(int32_t id) {
    for (int32_t list = 0; list < kCharaListCount; ++list)
        if (listHoldsId(list, id))
            return list;
    return -1;
}

Chara* getCharaInList(int32_t list, uint32_t position) {
    if (!isValidRegistryList(list))
        return nullptr;
    std::lock_guard guard(registry().lock);
    const std::vector<Chara*>& charas = registry().lists[size_t(list)];
    return position < charas.size() ? charas[position] : nullptr;
}

uint32_t getCharaListSize(int32_t list) {
    if (!isValidRegistryList(list))
        return 0;
    std::lock_guard guard(registry().lock);
    return uint32_t(registry().lists[size_t(list)].size());
}

bool isCharaListPending(int32_t list) {
    std::lock_guard guard(registry().lock);
    return isValidRegistryList(list) && registry().pending[size_t(list)];
}

// The order of the tests decides the answer. A classmate who is in the squad counts as party, and
// the master counts as master even when the id is also in the classmate table.
int32_t getCharaListKind(int32_t id) {
    if (id < 0)
        return -1;
    if (id == getMasterCharaId())
        return kCharaListMaster;
    for (int32_t partyId : partyCharaIds())
        if (partyId >= 0 && partyId == id)
            return kCharaListParty;
    for (int32_t i = 0; i < kClassmateCount; ++i)
        if (kCharaListIds[i] == id)
            return kCharaListClassmates;
    // The two table entries after the classmates are the first and last NPC id, both included.
    if (id >= kCharaListIds[kClassmateCount] && id <= kCharaListIds[kClassmateCount + 1])
        return kCharaListNpcs;
    return -1;
}

int32_t getLastFoundCharaList() {
    std::lock_guard guard(registry().lock);
    return registry().lastFoundList;
}

// ---- handing characters out and back ----

Chara* createChara(int32_t id, vxgl::CScene* parent, int32_t reserved, int32_t weapon, bool reservedFlag) {
    return createCharaWithBase(id, getCharaBaseId(id), parent, reserved, weapon, reservedFlag);
}

Chara* createChara(int32_t id, int32_t variation, vxgl::CScene* parent, int32_t reserved, int32_t weapon,
                   bool registered) {
    Chara* chara = createCharaWithBase(id, getCharaBaseId(id), parent, reserved, weapon, registered);
    // A variation of -1 asks for the character's default one; other values are passed on as they
    // are.
    if (chara != nullptr)
        chara->setVariation(variation != -1 ? variation : getCharaDefaultVariation(id));
    return chara;
}

Chara* createCharaWithBase(int32_t id, int32_t base, vxgl::CScene* parent, int32_t, int32_t weapon, bool) {
    // Resolved before acquiring, because there -1 means that whatever base a registered character
    // has will do, and a new character would be built with -1. An id without a row still gives -1.
    if (base == -1)
        base = getCharaBaseId(id);
    return acquireCharaWithBase(0, false, id, base, parent, weapon);
}

Chara* acquireChara(int32_t loadQueue, bool noListBuild, int32_t id, vxgl::CScene* parent, int32_t weapon) {
    return acquireCharaWithBase(loadQueue, noListBuild, id, getCharaBaseId(id), parent, weapon);
}

// Returns either a registered character made ready for a new user or a fresh one outside the
// lists. With noListBuild set, a missing character is built directly and its list is left alone.
Chara* acquireCharaWithBase(int32_t loadQueue, bool noListBuild, int32_t id, int32_t base,
                            vxgl::CScene* parent, int32_t weapon) {
    Chara* found = findChara(id);
    // Done before the comparison below, so that a costume character is measured against the base
    // it wears and not rebuilt for the plain one.
    if (isCostumeChara(id))
        base = resolveCostumeBase(base);
    if (found != nullptr) {
        found->resetDefaultMeshGroups();
        // A registered character cannot change its base here, so a different one means deleting
        // and rebuilding. With a registered base of 7, a request for 7 or -1 reuses it, while 9
        // replaces it.
        if (base != -1 && base != found->getBaseId()) {
            // The master's base 3 model keeps its effect package while it is resident.
            if (found->getBaseId() == kResidentEffectBase && registry().holdsResidentEffect) {
                ambrix::unloadEffectPackage(kResidentEffectPackage, false);
                // Cleared together with the unload, so that a later base 3 master can take the
                // reference again and it is not given back twice.
                registry().holdsResidentEffect = false;
            }
            // A classmate is removed alone, since the classmate build fills in just the missing
            // ids. For other kinds the whole list holding the id is deleted, so pointers to its
            // other characters end here too.
            if (getCharaListKind(id) == kCharaListClassmates)
                removeCharaFromList(kCharaListClassmates, id);
            else
                clearCharaList(findCharaList(id));
            found = nullptr;
        }
    }
    if (!noListBuild && found == nullptr) {
        if (id == getMasterCharaId()) {
            // The master list is built only when it is empty. If it still holds a character of
            // another id, nothing is added, the search below finds nothing, and the master is
            // built outside the lists.
            setCharaListActive(kCharaListMaster, false, false, base);
            found = findChara(id);
            // The info look-up, not isEffectPackageLoaded, which adds an entry for an unlisted number.
            if (base == kResidentEffectBase && !registry().holdsResidentEffect &&
                !ambrix::getEffectPackageInfo(kResidentEffectPackage).loaded)
                registry().holdsResidentEffect = ambrix::loadEffectPackage(kResidentEffectPackage, false) > 0;
        } else if (const int32_t kind = getCharaListKind(id); kind != -1) {
            // Party and NPC builds get -1, which makes addToRegistryList take each id's own base.
            // The build may return early, as the party's does while its event flag is 0, so the id
            // is searched again afterwards.
            setCharaListActive(uint32_t(kind), false, false, kind == kCharaListClassmates ? base : -1);
            found = findChara(id);
        }
    }
    // Reached when the id has no list, when building was forbidden, or when the build did not
    // bring it in.
    if (found == nullptr)
        return buildNewChara(loadQueue, id, base, parent, weapon);
    // Readies a reused character for its new user, the counterpart of the releaseAll in
    // destroyChara. Setup is completed only when there is a parent scene.
    found->build(parent);
    if (parent != nullptr)
        found->completeSetup();
    if (id == getMasterCharaId())
        found->updateBackpackPart();
    found->setWeaponNo(weapon);
    found->setViewCulling(false);
    return found;
}

// Takes the pointer by reference and nulls it, so a second call with the same variable does
// nothing. Other copies of the pointer are not changed.
void destroyChara(Chara*& chara) {
    if (chara == nullptr)
        return;
    // By the object: an older character of a registered id is not in a list and is deleted.
    if (isHeldByRegistry(chara)) {
        chara->releaseAll();
        // The next user must not inherit this user's look-at (its angles and followed target).
        chara->clearLook();
        chara->resetDefaultMeshGroups();
    } else {
        delete chara;
    }
    chara = nullptr;
}

// ---- list maintenance ----

void setCharaListActive(uint32_t list, bool defer, bool onlyIfEmpty, int32_t base) {
    // The unsigned type lets one test cover both ends: -1 cast by a caller becomes 4294967295 and
    // is refused.
    if (list >= uint32_t(kCharaListCount))
        return;
    const int32_t index = int32_t(list);
    // Returns before the pending mark is touched, so a party request made while the flag is 0 is
    // neither built nor remembered.
    if (index == kCharaListParty && UserDataEvent::getFlagValue(kEventFlagStagedInstall) == 0)
        return;
    const bool empty = getCharaListSize(index) == 0;
    // This mode never builds at once: an empty list is only marked pending, and a filled one is
    // left with its mark unchanged.
    if (onlyIfEmpty) {
        if (!empty)
            return;
        defer = true;
    }
    {
        // The inner scope releases the lock before the build, which loads characters and sleeps. A
        // call that goes on to build also clears the mark here, first.
        std::lock_guard guard(registry().lock);
        registry().pending[list] = defer;
    }
    if (defer)
        return;
    // A filled party is deleted and built anew, since the squad may have changed. Classmates are
    // topped up, and master and NPC lists that hold anything stay as they are.
    if (!empty) {
        if (index == kCharaListParty)
            clearCharaList(kCharaListParty);
        else if (index != kCharaListClassmates)
            return;
    }
    switch (index) {
    case kCharaListMaster:
        addToRegistryList(kCharaListMaster, getMasterCharaId(), base);
        break;
    case kCharaListParty: {
        for (int32_t id : partyCharaIds()) {
            // A quit request ends the build at once, leaving the characters added so far in the
            // list.
            if (registryQuitRequested())
                return;
            if (id >= 0)
                addToRegistryList(kCharaListParty, id, -1);
            platform::Sleep(0);
        }
        break;
    }
    case kCharaListClassmates:
        for (int32_t i = 0; i < kClassmateCount; ++i) {
            const int32_t id = kCharaListIds[i];
            // Skips those already listed, so after one classmate was removed for a new base only
            // that one is built again.
            if (listHoldsId(kCharaListClassmates, id))
                continue;
            addToRegistryList(kCharaListClassmates, id, base);
            platform::Sleep(0);
        }
        break;
    default:
        for (int32_t id = kCharaListIds[kClassmateCount]; id <= kCharaListIds[kClassmateCount + 1]; ++id) {
            addToRegistryList(kCharaListNpcs, id, -1);
            platform::Sleep(0);
        }
        break;
    }
}

// Deletes every character of the list, so a caller must not keep pointers into it.
void clearCharaList(int32_t list) {
    if (!isValidRegistryList(list))
        return;
    std::vector<Chara*> charas;
    {
        std::lock_guard guard(registry().lock);
        // Swapped out under the lock and deleted after it is released: other threads already see
        // an empty list and do not wait for the destructors.
        charas.swap(registry().lists[size_t(list)]);
    }
    for (Chara* chara : charas)
        delete chara;
}

void resetCharaLists() {
    for (int32_t list = kCharaListMaster; list <= kCharaListClassmates; ++list) {
        // Clearing first is what makes the next call build, as a filled master list would be left
        // alone.
        clearCharaList(list);
        setCharaListActive(uint32_t(list), false, false, -1);
    }
}

void clearAllCharaLists() {
    for (int32_t list = 0; list < kCharaListCount; ++list)
        clearCharaList(list);
}

// Drops the pointers without deleting. The characters live on, but the registry no longer knows
// them, so destroyChara would now delete such a character instead of keeping it.
void forgetCharaList(int32_t list) {
    if (!isValidRegistryList(list))
        return;
    std::lock_guard guard(registry().lock);
    registry().lists[size_t(list)].clear();
}

void removeCharaFromList(int32_t list, int32_t id) {
    if (!isValidRegistryList(list))
        return;
    Chara* removed = nullptr;
    {
        std::lock_guard guard(registry().lock);
        std::vector<Chara*>& charas = registry().lists[size_t(list)];
        // Searches from the back and stops at the first match, so one call removes at most one
        // character.
        for (size_t i = charas.size(); i-- > 0;)
            if (charas[i]->getCharaId() == id) {
                removed = charas[i];
                charas.erase(charas.begin() + std::ptrdiff_t(i));
                break;
            }
    }
    // The entry is already out of the list, so no look-up can return the character while it is
    // being destroyed. Without a match this deletes null, which does nothing.
    delete removed;
}

void buildPendingCharaLists() {
    // Building a list clears its mark, except for a party call refused by its event flag: that
    // mark stays and is tried at the next call.
    for (int32_t list = 0; list < kCharaListCount; ++list)
        if (isCharaListPending(list))
            setCharaListActive(uint32_t(list), false, false, -1);
}

void releaseIdleMotionsOfAllCharas() {
    // Held for the whole walk, so no other thread can change a list or delete one of its
    // characters through the registry meanwhile.
    std::lock_guard guard(registry().lock);
    for (const std::vector<Chara*>& list : registry().lists)
        for (Chara* chara : list)
            chara->m_motion.unloadTemporary();
}

void releaseMasterChara() {
    Chara* master = getCharaInList(kCharaListMaster, 0);
    if (master == nullptr)
        return;
    // A master whose setup is done is only dropped from the list and stays alive for whoever still
    // points to it; an unfinished one is deleted.
    if (master->isSetupDone())
        forgetCharaList(kCharaListMaster);
    else
        clearCharaList(kCharaListMaster);
}

// ---- character-id helpers ----

bool isCostumeChara(int32_t id) {
    const CharaCostumeService* costume = registry().costume;
    return costume != nullptr && costume->isCostumeChara != nullptr && costume->isCostumeChara(id);
}

bool isPartyMember(int32_t id) {
    const CharaCostumeService* costume = registry().costume;
    return costume != nullptr && costume->isPartyMember != nullptr && costume->isPartyMember(id);
}

int32_t getCharaDefaultVariation(int32_t id) {
    const CharaCostumeService* costume = registry().costume;
    // isPartyMember is true only when there is a service, which is why costume needs no null test
    // of its own here.
    if (isPartyMember(id) && costume->getCostumeVariation != nullptr) {
        const int32_t chosen = costume->getCostumeVariation(id);
        if (chosen >= 0)
            return chosen;
    }
    // Without a chosen costume variation, an id in the table gets the base variation and an
    // unknown id gets -1.
    return getCharaRow(id) != nullptr ? kCharaBaseVariation : -1;
}

bool isCostumePartner(int32_t id) {
    const CharaCostumeService* costume = registry().costume;
    return costume != nullptr && costume->isCostumePartnerChara != nullptr &&
           costume->isCostumePartnerChara(id);
}

// Goes from the base to the character it belongs to, then to the costume worn and that costume's
// base. If base 12 belongs to character 5, who wears costume 2 with valid base 40, the result is
// 40. Whenever a step has no answer, the given base comes back unchanged.
int32_t resolveCostumeBase(int32_t base) {
    const CharaCostumeService* costume = registry().costume;
    if (costume == nullptr || costume->isFeatureActive == nullptr || !costume->isFeatureActive() ||
        costume->findCostumeCharaOfBase == nullptr || costume->getWornCostume == nullptr ||
        costume->getCostumeBase == nullptr)
        return base;
    const int32_t owner = costume->findCostumeCharaOfBase(base);
    if (owner < 0)
        return base;
    const int32_t worn = costume->getWornCostume(owner);
    const int32_t wornBase = worn >= 0 ? costume->getCostumeBase(worn) : -1;
    return isValidBaseId(wornBase) ? wornBase : base;
}

// Same route as resolveCostumeBase, but it starts from a partner's base and ends at the partner
// base of the costume that the owner wears.
int32_t resolveCostumeBaseByPartner(int32_t base) {
    const CharaCostumeService* costume = registry().costume;
    if (costume == nullptr || costume->isFeatureActive == nullptr || !costume->isFeatureActive() ||
        costume->findCostumeCharaOfPartnerBase == nullptr || costume->getWornCostume == nullptr ||
        costume->getCostumePartnerBase == nullptr)
        return base;
    const int32_t owner = costume->findCostumeCharaOfPartnerBase(base);
    if (owner < 0)
        return base;
    const int32_t worn = costume->getWornCostume(owner);
    const int32_t partnerBase = worn >= 0 ? costume->getCostumePartnerBase(worn) : -1;
    return isValidBaseId(partnerBase) ? partnerBase : base;
}

const CharaDataRow* getCharaRow(int32_t id) {
    return CharaDataTable::getInstance()->findCharaRow(id);
}

const CharaBaseRow* getCharaDataRecord(int32_t base) {
    return CharaDataTable::getInstance()->findBaseRow(resolveCostumeBase(base));
}

// The base to show, with the worn costume applied; getCharaDefaultBaseId gives the one in the
// table.
int32_t getCharaBaseId(int32_t id) {
    const CharaDataRow* row = getCharaRow(id);
    return row != nullptr ? resolveCostumeBase(row->baseId) : -1;
}

int32_t getCharaDefaultBaseId(int32_t id) {
    const CharaDataRow* row = getCharaRow(id);
    return row != nullptr ? row->baseId : -1;
}

// Compares table bases without costumes, so a base known only as a costume's is not found through
// its wearer. If several ids share a base, the lowest is returned.
int32_t findCharaIdByBase(int32_t base) {
    if (base < 0)
        return -1;
    const auto& rows = CharaDataTable::getInstance()->getCharaRows();
    for (int32_t id = 0; id < kCharaIdCount; ++id)
        if (rows[size_t(id)].baseId == base)
            return id;
    return -1;
}

Vector3 getCharaSize(int32_t id) {
    return rowOrDefault(id).Size;
}
float getCharaHeight(int32_t id) {
    return rowOrDefault(id).Height;
}
float getCharaRadius(int32_t id) {
    return rowOrDefault(id).Radius;
}
float getCharaCamH(int32_t id) {
    return rowOrDefault(id).CamH;
}
float getCharaCamR(int32_t id) {
    return rowOrDefault(id).CamR;
}
float getCharaFoot(int32_t id) {
    return rowOrDefault(id).Foot;
}
float getCharaBody(int32_t id) {
    return rowOrDefault(id).Body;
}
float getCharaFace(int32_t id) {
    return rowOrDefault(id).Face;
}
float getCharaHead(int32_t id) {
    return rowOrDefault(id).Head;
}
Vector3 getCharaExtra(int32_t id) {
    return rowOrDefault(id).Extra;
}

// A speaker name takes precedence; the table's name is used only when the speaker look-up gives
// -1.
int32_t getCharaNameTextId(int32_t id) {
    const int32_t speaker = getSpeakerNameTextId(id);
    if (speaker != -1)
        return speaker;
    return CharaDataTable::getInstance()->getNameTextId(id);
}

const char* getCharaTagName(int32_t id) {
    return CharaDataTable::getCharaIdName(id);
}

int32_t findCharaBaseByTag(const char* tag) {
    if (tag == nullptr)
        return -1;
    char name[kRegistryTagBuffer];
    const int written = std::snprintf(name, sizeof(name), "CHARA_BASE_%s", tag);
    // snprintf returns the length it needed, so a cut-off name is refused instead of being looked
    // up in part. The prefix takes 11 of the 63 usable characters, leaving 52 for the tag.
    if (written < 0 || size_t(written) >= sizeof(name))
        return -1;
    return CharaDataTable::findCharaBaseByName(name);
}

int32_t findMotionIdByName(const char* name) {
    if (name == nullptr)
        return -1;
    char tag[kRegistryTagBuffer];
    const int written = std::snprintf(tag, sizeof(tag), "MOTION_%s", name);
    // As above, but the prefix has 7 characters, so names of up to 56 fit.
    if (written < 0 || size_t(written) >= sizeof(tag))
        return -1;
    return CharaDataTable::findMotionByName(tag);
}

int32_t getCharaLoadTag(int32_t id) {
    // Slot 0 is left out, so a character found only there gets the default tag.
    for (int32_t slot = 1; slot < UserDataParty::kSlotCount; ++slot) {
        const PartyMember* member = UserDataParty::getMember(slot);
        if (member != nullptr && member->getCharaId() == id)
            return Chara::kLoadTagPartner;
    }
    return Chara::kLoadTagDefault;
}

// Read from the event flag on each call, so changing the flag moves the master role at once, even
// while the old master is still in the list.
int32_t getMasterCharaId() {
    return UserDataEvent::getFlagValue(kEventFlagCharaMaster);
}
