// One party member record: who the member is, the level, growth points and their placement in four
// growth branches, the 76 parameters from which the 17 derived stats are computed, the skill lists
// and a few flags. The three records live for the whole process and are saved by the party
// section; they read the party data tables of their slot.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "vxgl/system/SpinLock.h"

class PartyMember {
public:
    static constexpr int32_t kParamCount = 76;
    static constexpr int32_t kStatCount = 17;
    static constexpr int32_t kBranchCount = 4;
    static constexpr int32_t kBaseOffset = 2;
    static constexpr int32_t kBranchBonusOffset = 19;
    static constexpr int32_t kFragmentBonusOffset = 25;
    static constexpr int32_t kPermanentOffset = 42;
    static constexpr int32_t kDerivedOffset = 59;
    static constexpr int32_t kMaxLevel = 50;
    static constexpr int32_t kFirstSharedSkill = 20;
    static constexpr int32_t kLastSharedSkill = 43;

    PartyMember() = default;
    PartyMember(const PartyMember&) = delete;
    PartyMember& operator=(const PartyMember&) = delete;

    void init(int32_t slot);
    void createLists();
    void releaseLists();

    int32_t getCharaId() const { return m_charaId; }
    int32_t getSlot() const;
    int32_t getLevel() const { return m_level; }
    int32_t getParam(int32_t index) const;
    void setParam(int32_t index, int32_t value);
    void addParam(int32_t index, int32_t delta);
    void restoreHpMp();
    void setHp(int32_t value);
    void addHp(int32_t delta);
    void addMp(int32_t delta);
    void addPermanentBonus(int32_t index, int32_t delta);
    void setLevel(int32_t value);
    void recalcParams();
    int32_t getStatTotal(int32_t stat, const std::vector<int32_t>& offsets) const;
    void refresh();
    // The level and the derived HP, MP, attack, defence, speed and luck the member would have with
    // that distribution; the record itself is not touched.
    static constexpr int32_t kPreviewFigures = 6;
    int32_t previewGrowth(const int32_t distribution[kBranchCount], int32_t figures[kPreviewFigures]) const;

    void getDistribution(std::vector<int32_t>& list) const;
    int32_t getDistributionTotal() const;
    void setDistribution(int32_t value, int32_t branch);
    void addDistribution(int32_t delta, int32_t branch);
    void resetDistribution();
    int32_t getGrowthPoints() const { return m_gp; }
    void addGrowthPoints(int32_t n);
    void setGrowthPoints(int32_t n);
    bool getGPGainFlag() const { return m_gpGainFlag != 0; }
    void setGPGainFlag(bool on) { m_gpGainFlag = on ? 1 : 0; }

    void activate();
    void setActive(bool active);
    bool isActive() const { return m_active != 0; }
    bool isJoined() const { return m_joined != 0; }

    void rebuildSkillLists();
    int32_t getSkillCount() const;
    int32_t getSkillIdAt(int32_t i) const;
    int32_t findSkillIndex(int32_t skillId) const;
    bool isSkillUsable(int32_t i) const;
    // The skill ids of skill-table entries not learnt at the member's level but learnt at level.
    void collectSkillsLearntBy(std::vector<int32_t>& list, int32_t level) const;
    // Skill-table entries whose minimum level is at most the member's level, then the growth
    // skills the member has learned.
    void collectAvailableSkills(std::vector<int32_t>& list) const;

    int32_t getConditionValue() const { return m_conditionValue; }
    void setConditionValue(int32_t value) { m_conditionValue = value; }

private:
    friend class UserDataParty;

    void clampCurrent(int32_t index);
    static int32_t applyDistribution(int32_t slot, const int32_t distribution[kBranchCount], int32_t* params);
    int32_t slotForTables() const;

    int32_t m_charaId = 0;
    int32_t m_level = 1;
    int32_t m_params[kParamCount] = {};
    int32_t m_conditionValue = 0;
    std::unique_ptr<std::vector<int32_t>> m_baseSkills;
    std::unique_ptr<std::vector<int32_t>> m_extraSkills;
    std::unique_ptr<std::vector<int32_t>> m_skills;
    int32_t m_gp = 0;
    int32_t m_distribution[kBranchCount] = {};
    uint8_t m_gpGainFlag = 0;
    int32_t m_reservedSlots[4] = {};
    mutable SpinLock m_lock{10, 0};
    int32_t m_reservedA = 0;
    int32_t m_reservedB = 0;
    uint8_t m_joined = 0;
    uint8_t m_active = 0;
};
