// The character database: what the tables under "Saves/chara/" say about character ids, base
// models, motion sets, divisions, effects, weapons, sounds and parts, and the model and face file
// names found on disk for a motion set. One instance, created on first use and filled by the
// data-load table.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "vxgl/math/Vector.h"

inline constexpr int32_t kCharaIdCount = 655; // 655 and -1 name no character
inline constexpr int32_t kCharaBaseIdCount = 737;
inline constexpr int32_t kCharaMotionSetCount = 43;
inline constexpr int32_t kCharaDivisionCount = 25;
inline constexpr int32_t kCharaResidentEffectTagCount = 32;
inline constexpr int32_t kCharaExpressionGroupCount = 5;

struct CharaDataRow {
    int32_t nameTextId = -1;
    int32_t baseId = -1;
    std::string LoadTexture;
    Vector3 Size{0.0f, 0.0f, 0.0f};
    Vector3 Color{1.0f, 1.0f, 1.0f};
    Vector3 Extra{0.0f, 0.0f, 0.0f};
    float bbScale = 1.0f;
    float EncHeight = 0.0f, High = 0.0f, Height = 0.0f, Radius = 0.0f, CamH = 0.0f, CamR = 0.0f;
    float Foot = 0.0f, Body = 0.0f, Face = 0.0f, Head = 0.0f;
    bool isHideShadow = false;
    // The character's group (the main characters are groups 3 to 14); -1 when none is given.
    int32_t group = -1;
};

struct CharaDivision {
    float start = 0.0f; // seconds
    float end = 0.0f;
    bool flag = false;
};

struct CharaDivList {
    int32_t actionNo = -1;
    std::array<CharaDivision, kCharaDivisionCount> divisions{};
};

struct CharaBaseDivision {
    int32_t actionNo = -1;
    const std::array<CharaDivision, kCharaDivisionCount>* divisions = nullptr;
};

struct CharaBaseRow {
    std::string Directory, FileHead, Model, defaultTexture, Motion1, Motion2, Motion3, Facial, Neck;
    float FMrad = 0.0f, FMhig = 0.0f, FMdepth = 0.0f; // world centimetres
    float FMslp = 0.0f;
    int32_t stageLight = 0;
    std::vector<CharaBaseDivision> divisions;
    // 0-3 motion sets, 4 the override facial motion set, 5 the action base id
    // (kCharaActionBaseSlot); -1 none.
    std::array<int32_t, 6> motionSets{-1, -1, -1, -1, -1, -1};
};
inline constexpr size_t kCharaActionBaseSlot = 5;

struct CharaMotionSetRow {
    std::string modelPathPrefix; // "Character/<Directory>/<BaseName>_"
    std::string facePathPrefix;  // "Character/<Directory>/face/<BaseName>_Face_"
    float skeletonBase = 0.0f;
    float motionSpeed = 0.0f;
};

struct CharaEffectRecord {
    int32_t charaId = -1;
    std::string node;
    bool followAlpha = false;
    bool addEffect = false;
    int32_t type = 0;
    int32_t number = 0;
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 rotation{0.0f, 0.0f, 0.0f};
    Vector3 scale{0.0f, 0.0f, 0.0f};
    Vector4 colour{0.0f, 0.0f, 0.0f, 0.0f};
};

struct CharaPartsChangeEntry {
    int32_t baseId = -1;
    int32_t groupNo = 0;
    bool pakaPaka = false;
    std::array<std::string, 4> nodes;
};

struct CharaWeaponSet {
    int32_t weaponNo = 0;
    std::array<std::string, 8> nodes;
};

struct CharaWeaponSets {
    int32_t baseId = -1;
    std::vector<CharaWeaponSet> sets;
};

struct CharaSoundEffectRecord {
    int32_t baseId = -1;
    int32_t charaId = -1;
    int32_t motion = -1;
    float frame = 0.0f;
    int32_t seId = -1;
    Vector3 randPitch{0.0f, 0.0f, 0.0f};
    bool is3DSE = false;
    float maxDistance = 0.0f, minDistance = 0.0f, volume = 0.0f;
    int32_t randPlayRate = 0;
};

struct WeaponEquipRecord {
    int32_t equipChara = -1;
    int32_t weaponChara = -1;
    std::string attach;
    int32_t startEvent = -1;
    int32_t endEvent = -1;
    int32_t sameDataChara = -1;
};

struct CharaModelFile {
    std::string fileName;
    int32_t motionNo = -1;
    bool isBaseMotion = false;
};

struct CharaModelFileList {
    std::vector<CharaModelFile> files;
    float skeletonBase = 0.0f;
};

struct CharaExpressionFile {
    std::string path;
    int32_t slot = 0;
};

struct CharaExpressionSet {
    std::string rigFile;
    std::array<std::vector<CharaExpressionFile>, kCharaExpressionGroupCount> groups;
};

struct CharaResidentEffect {
    int32_t tag = -1;
    int32_t charaId = -1;
};

class CharaDataTable {
public:
    // Whether the game's save data records an event as played; installed by the game's core.
    using EventPlayedQuery = bool (*)(int32_t eventId);

    static CharaDataTable* getInstance();
    static void destroy();
    static void setEventPlayedQuery(EventPlayedQuery query);

    // Runs the fifteen load steps; true when all ran or the application is quitting.
    bool load() { return loadAll(); }
    bool loadAll();

    const std::array<CharaDataRow, kCharaIdCount>& getCharaRows() const { return m_charaRows; }
    const std::array<CharaBaseRow, kCharaBaseIdCount>& getBaseRows() const { return m_baseRows; }
    // The row of an id; null outside the table.
    const CharaDataRow* findCharaRow(int32_t charaId) const;
    const CharaBaseRow* findBaseRow(int32_t baseId) const;
    int32_t getNameTextId(int32_t charaId) const;
    static int32_t getRowBaseId(const CharaDataRow& row) { return row.baseId; }

    const std::vector<CharaDivList>* findDivList(int32_t baseId) const;
    const std::vector<CharaPartsChangeEntry>* findPartsChangeList(int32_t baseId) const;
    const CharaWeaponSets* findWeaponSets(int32_t baseId) const;
    void collectEquippedWeapons(int32_t charaId, std::vector<const WeaponEquipRecord*>& out) const;
    int32_t findWeaponChara(int32_t equipChara, int32_t sameDataChara) const;
    void collectSoundEffects(int32_t charaId, int32_t baseId, int32_t motion,
                             std::vector<const CharaSoundEffectRecord*>& out) const;
    void collectCharaEffects(int32_t charaId, std::vector<const CharaEffectRecord*>& out) const;

    const CharaModelFileList* getModelFileList(int32_t motionSet);
    const CharaExpressionSet* getExpressionSet(int32_t motionSet);
    // Drops the cached model-file lists of motion sets 18..27 (first form) or 28..32.
    void releaseModelFileLists(bool firstForm);

    bool getModelPathPrefix(int32_t motionSet, std::string& out) const;
    bool getFacePathPrefix(int32_t motionSet, std::string& out) const;
    float getSkeletonBase(int32_t motionSet) const;
    float getMotionSpeed(int32_t motionSet) const;
    const std::map<int32_t, int32_t>& getBaseMotionSet() const { return m_baseMotions; }
    // Empty text / 0 for an index outside the list.
    const std::string& getPartsModelName(int32_t index) const;
    int32_t getEmissiveGroupId(int32_t index) const;
    int32_t getPartsModelCount() const { return int32_t(m_partsModels.size()); }
    int32_t getEmissiveGroupCount() const { return int32_t(m_emissiveGroups.size()); }
    int32_t getResidentEffectChara(int32_t tag) const;
    int32_t getResidentEffectTag(int32_t charaId) const;

    const std::vector<CharaEffectRecord>& getEffectRecords() const { return m_effects; }
    const std::vector<WeaponEquipRecord>& getWeaponEquipRecords() const { return m_weaponEquips; }
    const std::vector<CharaSoundEffectRecord>& getSoundEffectRecords() const { return m_soundEffects; }

    // Name tables: null for an id outside the table.
    static const char* getCharaIdName(int32_t charaId);
    static const char* getCharaBaseName(int32_t baseId);
    static const char* getMotionName(int32_t motion);
    static int32_t findCharaIdByName(const char* name);
    static int32_t findCharaBaseByName(const char* name);
    static int32_t findMotionByName(const char* name);

    // The motion number a model file name carries: the digits after the last "_" of its last
    // path component cut at the first "."; -1 when that is not a decimal number.
    static int32_t motionNumberOfFileName(const std::string& name);

    // The fifteen steps, each answering whether its table was read.
    bool loadCharaRows();
    bool loadBaseRows();
    bool loadDivisions();
    bool loadEffects();
    bool loadPartsChanges();
    bool loadWeaponSets();
    bool loadSoundEffects();
    bool loadBaseMotions();
    bool loadMotionSets();
    bool loadWeaponEquips();
    bool loadPartsModels();
    bool loadEmissiveGroups();
    bool loadResidentEffects();

private:
    CharaDataTable() = default;
    void rebuildBaseDivisions();
    void buildModelFileList(int32_t motionSet);
    void buildExpressionSet(int32_t motionSet);

    std::array<CharaDataRow, kCharaIdCount> m_charaRows;
    std::array<CharaBaseRow, kCharaBaseIdCount> m_baseRows;
    std::map<int32_t, std::vector<CharaPartsChangeEntry>> m_partsChanges;
    std::map<int32_t, std::vector<CharaDivList>> m_divisions;
    std::vector<CharaEffectRecord> m_effects;
    std::vector<CharaSoundEffectRecord> m_soundEffects;
    std::array<CharaMotionSetRow, kCharaMotionSetCount> m_motionSets;
    std::map<int32_t, CharaWeaponSets> m_weaponSets;
    std::vector<WeaponEquipRecord> m_weaponEquips;
    std::map<int32_t, int32_t> m_baseMotions;
    std::vector<std::string> m_partsModels;
    std::vector<int32_t> m_emissiveGroups;
    std::vector<CharaResidentEffect> m_residentEffects;
    std::map<int32_t, CharaModelFileList> m_modelFileLists;
    std::map<int32_t, CharaExpressionSet> m_expressionSets;
};

// The base-model index of a character id; -1 for an id outside the table, without a base, or
// while the table does not exist.
int32_t getCharaBaseIndex(int32_t charaId);
