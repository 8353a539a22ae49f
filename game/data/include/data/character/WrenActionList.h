// The action list: for every character model the actions it can play, each with the effects bound
// to its motion frames, extra models and camera animations. Read by hand from
// "Saves/wrenAction/action_dope_list.xml" (encoded) and found by character and action number.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tinyxml2.h>

#include "data/records/FileXmlLoader.h"
#include "data/character/ResidentEffectEntry.h"
#include "vxgl/math/Vector.h"

inline constexpr int32_t kCharaBaseCount = 737;  // CHARA_BASE_ values

struct WrenActionKey {
    int32_t first = -1;   // "AcF" of a model key, "LcF" of a camera key
    int32_t second = -1;  // "HdF" of a model key, "FrF" of a camera key
};

struct WrenActionModel {
    int32_t charaId = -1;  // CHARA_ value of "Name" as a whole tag
    Vector3 translation{0.0f, 0.0f, 0.0f};
    Vector4 quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    Vector3 scale{0.0f, 0.0f, 0.0f};
    std::string parentObjectName;
    int32_t warmupFrameNum = 0;
    std::vector<WrenActionKey> keys;
};

struct WrenActionCamera {
    int32_t wrF = 0;
    int32_t ofY = 0;
    std::string animationData;
    std::vector<WrenActionKey> keys;
};

struct WrenAction {
    std::string Name;
    int32_t ActNo = 0;
    int32_t BMotNo = 0;
    std::vector<ResidentEffectEntry> effects;
    std::vector<WrenActionModel> models;
    std::vector<WrenActionCamera> cameras;
};

struct WrenActionChara {
    int32_t charaBaseId = -1;  // CHARA_BASE_ value of the upper-cased name
    std::string CharaName;
    std::vector<WrenAction> actions;
};

// The character database's answer the lookups need: whether the character has a record, and its
// base-model value (a CHARA_BASE_ value; outside 0..736 means none). Installed by the character
// database; with none installed no character has a record.
using CharaBaseModelQuery = bool (*)(int32_t charaId, int32_t* baseModel);
void setCharaBaseModelQuery(CharaBaseModelQuery query);
// The action base of a character base's record after the active costume mapping: the base whose
// actions it uses (-1 none). Installed by the character database; with none installed every base
// uses its own actions.
using CharaActionBaseQuery = int32_t (*)(int32_t charaBase);
void setCharaActionBaseQuery(CharaActionBaseQuery query);

class WrenActionXmlLoader : public FileXmlLoader {
public:
    ~WrenActionXmlLoader() override = default;
    // False when the text does not parse (list then empty).
    bool parseDocument(const void* text, uint64_t length, std::vector<WrenActionChara>& list);
};

class WrenActionList {
public:
    static inline constexpr const char* kPath = "Saves/wrenAction/action_dope_list.xml";

    static WrenActionList* getInstance();
    // The list when it exists; never brings it into being (characters look actions up each time
    // they play a motion, loaded or not).
    static WrenActionList* findInstance();
    static void releaseInstance();

    bool loadAll() { return load(); }
    // Empties the list and reads it again; a missing or malformed file leaves it empty. Always true.
    bool load();

    // The actions of the first character entry whose base value is the character's key; null when
    // the character has no database record or no entry matches.
    const std::vector<WrenAction>* findActions(int32_t charaId) const;
    // The action of a character base (0 to 736) by its number: the base's record may name an
    // action base (used when it lies in 0 to 736); the first action with the number in the entries
    // of that base, in file order and through every entry of it. Null when none has it.
    const WrenAction* findAction(int32_t charaBase, int32_t actNo) const;
    const std::vector<WrenActionChara>& getList() const { return m_list; }

private:
    // The lookup key: the base model when the record gives one, else the id; -1 without record.
    static bool lookupKey(int32_t charaId, int32_t* key);

    std::vector<WrenActionChara> m_list;
};
