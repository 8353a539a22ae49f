// The registry through which every owner of a character obtains it and gives it back: four
// resident lists (0 the master character, 1 the party, 2 twelve classmates, 3 the 65 school NPC
// models 183..247) whose characters are built once and handed out again by id, and new
// characters for every other id, deleted when given back. Beside it, the small character-id
// helpers over the character database: costume-resolved base ids, row getters and tag lookups.
//
// The lists are shared between the game thread and the loading thread (which builds list 3 at
// start-up); a character is appended under the registry's lock once it is built.
#pragma once

#include <cstdint>

#include "event/chara/Chara.h"

namespace vxgl {
class CScene;
}

inline constexpr int32_t kCharaListCount = 4;
inline constexpr int32_t kCharaListMaster = 0;
inline constexpr int32_t kCharaListParty = 1;
inline constexpr int32_t kCharaListClassmates = 2;
inline constexpr int32_t kCharaListNpcs = 3;
inline constexpr int32_t kClassmateCount = 12;
// The twelve classmates, then the first and last id of the NPC range.
inline constexpr int32_t kCharaListIds[kClassmateCount + 2] = {21, 26, 31, 36, 41, 46,  51,
                                                               56, 61, 66, 71, 76, 183, 247};
// Event flags the registry reads: the master character's id, the staged-install flag (list 1 is
// built only while it is set) and the backpack switch of the master.
inline constexpr int32_t kEventFlagCharaMaster = 4;
inline constexpr int32_t kEventFlagStagedInstall = 6;
inline constexpr int32_t kEventFlagBackpack = 17;
// The model variation of a character record (the rows name no other).
inline constexpr int32_t kCharaBaseVariation = 0;

// What the costume data answers the registry and the character build; until the costume screens
// install theirs, the feature is off and no character is a costume character.
struct CharaCostumeService {
    bool (*isFeatureActive)() = nullptr;
    bool (*isCostumeChara)(int32_t charaId) = nullptr;
    bool (*isCostumePartnerChara)(int32_t charaId) = nullptr;
    int32_t (*findCostumeCharaOfBase)(int32_t base) = nullptr;
    int32_t (*findCostumeCharaOfPartnerBase)(int32_t base) = nullptr;
    int32_t (*getWornCostume)(int32_t charaId) = nullptr;
    int32_t (*getCostumeBase)(int32_t entry) = nullptr;
    int32_t (*getCostumePartnerBase)(int32_t entry) = nullptr;
    // One of the party's 15 entries, and the model variation its costume choice gives (-1: none).
    bool (*isPartyMember)(int32_t charaId) = nullptr;
    int32_t (*getCostumeVariation)(int32_t charaId) = nullptr;
};
// The service is not owned; null puts the default back.
void setCharaCostumeService(const CharaCostumeService* service);

// How the registry builds a character it does not hold (Chara::create unless replaced).
using CharaCreateFunction = Chara* (*)(int32_t loadQueue, int32_t charaId, int32_t baseId,
                                       vxgl::CScene* scene, int32_t weapon, bool noSetup);
void setCharaCreateFunction(CharaCreateFunction function);

// ---- life cycle ----
void initCharaRegistry();
void finalCharaRegistry();

// ---- lookups ----
// Lists 0 to 3 in order; the list of a hit is remembered for getLastFoundCharaList.
Chara* findChara(int32_t id);
bool isCharaRegistered(int32_t id);
int32_t findCharaList(int32_t id);
Chara* getCharaInList(int32_t list, uint32_t position);
uint32_t getCharaListSize(int32_t list);
bool isCharaListPending(int32_t list);
// The list an id belongs to by the membership rules (master, party, classmates, NPC range), -1.
int32_t getCharaListKind(int32_t id);
int32_t getLastFoundCharaList();

// ---- handing characters out and back ----
Chara* createChara(int32_t id, vxgl::CScene* parent, int32_t reserved = -1, int32_t weapon = -1,
                   bool reservedFlag = false);
// The same for an owner that asks for a model variation, which the character keeps (-1: the
// character's default variation, getCharaDefaultVariation).
Chara* createChara(int32_t id, int32_t variation, vxgl::CScene* parent, int32_t reserved, int32_t weapon,
                   bool registered);
Chara* createCharaWithBase(int32_t id, int32_t base, vxgl::CScene* parent, int32_t reserved = -1,
                           int32_t weapon = -1, bool reservedFlag = false);
Chara* acquireChara(int32_t loadQueue, bool noListBuild, int32_t id, vxgl::CScene* parent, int32_t weapon);
Chara* acquireCharaWithBase(int32_t loadQueue, bool noListBuild, int32_t id, int32_t base,
                            vxgl::CScene* parent, int32_t weapon);
// A character a list holds (this very object) is reset for its next user; any other is deleted.
// The caller's pointer is cleared either way.
void destroyChara(Chara*& chara);

// ---- list maintenance ----
void setCharaListActive(uint32_t list, bool defer, bool onlyIfEmpty, int32_t base);
void clearCharaList(int32_t list);
// The field's start: lists 0, 1 and 2 in this order are emptied and built again at once (the
// master and the classmates are built; the party list waits for the staged-install flag).
void resetCharaLists();
void clearAllCharaLists();
void forgetCharaList(int32_t list);
void removeCharaFromList(int32_t list, int32_t id);
void buildPendingCharaLists();
void releaseIdleMotionsOfAllCharas();
void releaseMasterChara();

// ---- character-id helpers ----
bool isCostumeChara(int32_t id);
// A party member's default variation is its costume choice when it has one; otherwise the base
// variation of the character's record, -1 for an id without one.
bool isPartyMember(int32_t id);
int32_t getCharaDefaultVariation(int32_t id);
bool isCostumePartner(int32_t id);
int32_t resolveCostumeBase(int32_t base);
int32_t resolveCostumeBaseByPartner(int32_t base);
// Null for an id or base outside the tables.
const CharaDataRow* getCharaRow(int32_t id);
const CharaBaseRow* getCharaDataRecord(int32_t base);
int32_t getCharaBaseId(int32_t id);
int32_t getCharaDefaultBaseId(int32_t id);
int32_t findCharaIdByBase(int32_t base);
// Row getters: an id outside the table answers the default row's values.
Vector3 getCharaSize(int32_t id);
float getCharaHeight(int32_t id);
float getCharaRadius(int32_t id);
float getCharaCamH(int32_t id);
float getCharaCamR(int32_t id);
float getCharaFoot(int32_t id);
float getCharaBody(int32_t id);
float getCharaFace(int32_t id);
float getCharaHead(int32_t id);
Vector3 getCharaExtra(int32_t id);
int32_t getCharaNameTextId(int32_t id);
// Null outside the table.
const char* getCharaTagName(int32_t id);
int32_t findCharaBaseByTag(const char* tag);
int32_t findMotionIdByName(const char* name);
int32_t getCharaLoadTag(int32_t id);
int32_t getMasterCharaId();
