// The fixed data of the three party members and the twelve support members: who they are, their
// starting growth, base parameters per level, growth per rank, the skills they learn and the
// support members' parameter curves. Seven encoded tables under "Saves/party/".
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int32_t kPartyMemberCount = 3;
inline constexpr int32_t kPartyGrowthCategoryCount = 4;  // attack, defence, support, technique
inline constexpr int32_t kPartyParamColumnCount = 6;     // MHP, MMP, ATK, DEF, SPD, LUC
inline constexpr int32_t kPartyParamRowCount = 99;       // levels 1 to 99
inline constexpr int32_t kPartyGrowthRowCount = 30;      // growth ranks 1 to 30
inline constexpr int32_t kSupportMemberCount = 12;
inline constexpr int32_t kSupportParamColumnCount = 2;
inline constexpr int32_t kSupportParamRowCount = 100;
inline constexpr int kPartyFileCount = 7;

struct PartyDataRecord {
    int32_t charaId = -1;  // CHARA_ value
    int32_t startGrowthPoints = 0;
    std::array<int32_t, kPartyGrowthCategoryCount> growth{};  // starting ranks
    int32_t gender = -1;  // GENDER_ value
};

// Rows the file does not reach hold -1 in every column; storedRows says how many it reached.
template <int Rows, int Columns>
struct PartyValueTable {
    std::array<std::array<int32_t, Columns>, Rows> rows;
    int32_t storedRows = 0;
    PartyValueTable() {
        for (auto& row : rows)
            row.fill(-1);
    }
};
using PartyParamTable = PartyValueTable<kPartyParamRowCount, kPartyParamColumnCount>;
using PartyGrowthTable = PartyValueTable<kPartyGrowthRowCount, kPartyParamColumnCount>;
using SupportParamTable = PartyValueTable<kSupportParamRowCount, kSupportParamColumnCount>;

struct PartySkillRecord {
    int32_t skillId = -1;       // SKILL_ value
    int32_t fragmentSlot = -1;  // -1 for general skills
    // The low 8 bits of "lv", signed; -1 binds the skill to events instead of a level.
    int8_t level = 0;
    int32_t startEvent = -1;  // EVENT_ value
    int32_t endEvent = -1;    // EVENT_ value
};

// The defaults are what support lookups answer for an index outside the table.
struct SupportDataRecord {
    int32_t charaId = -1;         // CHARA_ value
    int32_t fullNameTextId = -1;  // text id
    int32_t recoveryTurn = 999;
    int32_t chargeTime = 0;
    int32_t escapeSkill = -1;  // SKILL_COMMON_ value
    int32_t returnSkill = -1;  // SKILL_COMMON_ value
};

class PartyData {
public:
    static PartyData* getInstance();
    // The tables when they exist; never creates them (queries of tables nobody loaded answer
    // nothing and leave no empty tables behind).
    static PartyData* findInstance();
    static void releaseInstance();

    PartyData();
    ~PartyData();
    PartyData(const PartyData&) = delete;
    PartyData& operator=(const PartyData&) = delete;

    // Steps 0 to 6 in order; false at the first that fails (later tables stay empty).
    bool loadAll();
    // One step 0 to 6; false for any other number.
    bool loadTable(int step);
    // Each step answers false when its file cannot be read or parsed, or when its rows do not fit
    // the table (fewer than three party rows, more parameter rows than levels); rows that fit are
    // kept then.
    bool loadPartyData();
    bool loadPartyParam();
    bool loadGrowthParam();
    bool loadPartySkill();
    bool loadGeneralSkill();
    bool loadSupportData();
    bool loadSupportParam();

    // Null outside the loaded tables.
    const PartyDataRecord* getPartyData(int32_t index) const;
    const PartyParamTable* getPartyParam(int32_t member) const;
    const PartyGrowthTable* getGrowthTable(int32_t member) const;
    const SupportDataRecord* getSupportData(int32_t index) const;
    const SupportParamTable* getSupportParam(int32_t index) const;
    // The member's skills (own skills in file order, then the general skills); an empty list
    // outside 0..2.
    const std::vector<PartySkillRecord>& getSkillList(int32_t member) const;

    int32_t getPartyCount() const { return int32_t(m_party.size()); }
    int32_t getSupportCount() const { return int32_t(m_support.size()); }
    // The party index 0..2 of a character: its position among the first three party rows; -1 when
    // it is not one of them.
    int32_t findPartySlot(int32_t charaId) const;

private:
    std::vector<PartyDataRecord> m_party;
    std::vector<PartyParamTable> m_params;
    std::array<std::vector<PartySkillRecord>, kPartyMemberCount> m_skills;
    std::vector<PartyGrowthTable> m_growth;
    std::vector<SupportDataRecord> m_support;
    std::vector<SupportParamTable> m_supportParams;
};
