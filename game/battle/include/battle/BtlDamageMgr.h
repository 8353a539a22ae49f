// The battle damage manager as far as actions go: the skill uses the skill actions register and
// the hits their sequences deal (recorded in order, with the targets each hit lands on), the
// action summary values and the effect entries a built-in skill row adds to an action. Working the
// damage out grows on it.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/BattleFieldEffects.h"

class BtlChara;
class BtlHitRecord;
class GameModeBattle;

// The HP and MP changes a character's own upkeep causes (poison, regeneration, revival, buffs),
// as the damage manager runs them.
enum class BtlUpkeepKind : int32_t {
    HpPoison,
    MpPoison,
    RecoveryHp,
    RecoveryMp,
    // amount: percent of maximum HP; extra: the mode (0 automatic, 1 by a skill).
    Revive,
    // extra: the buff kind (a status kind) given with the amount as its value.
    Buff,
};

struct BtlUpkeep {
    BtlUpkeepKind kind = BtlUpkeepKind::HpPoison;
    int32_t sourceBattleId = -1;
    int32_t targetBattleId = -1;
    int32_t amount = 0;
    int32_t extra = 0;
};

// One registered skill use: who uses which skill on whom, and how many hits its effect file deals.
struct BtlSkillUse {
    int32_t userId = -1;
    int32_t targetId = -1;
    int32_t skillIndex = -1;
    int32_t skillId = -1;
    int32_t requestedKind = 0;
    int32_t partnerIndex = -1;
    int32_t hitCount = 0;
    // The hits keep the rate they are given (a monster's basic attack).
    bool keepRate = false;
};

class BtlDamageMgr {
public:
    explicit BtlDamageMgr(GameModeBattle* battle = nullptr) : m_battle(battle) {}

    void registerSkillUse(const BtlSkillUse& record) { m_skillUses.push_back(record); }
    const std::vector<BtlSkillUse>& getSkillUses() const { return m_skillUses; }
    // The hit count of the last registered skill use (its effect file was read meanwhile).
    void setLastHitCount(int32_t count) {
        if (!m_skillUses.empty())
            m_skillUses.back().hitCount = count;
    }

    // One hit landing on one character.
    struct DealtHit {
        int32_t userBattleId = -1;
        int32_t targetBattleId = -1;
        int32_t sourceKind = 0;
        int32_t skillNo = 0;
        float rate = 0.0f;
    };
    // A hit of a sequence: target mode 1 lands on the manager's target, 3 on one character of the
    // command selection's targets drawn at random, the others on every one of them (the manager's
    // target when the list is empty).
    void applyHit(const BtlHitRecord& record);
    const std::vector<DealtHit>& getDealtHits() const { return m_dealtHits; }
    GameModeBattle* getBattle() const { return m_battle; }

    // Value every effect entry of a built-in skill carries.
    static constexpr int32_t kBuiltInEffectValue = kFieldEffectValue;

    // Sets the summary to 2, 2, 0 and appends one entry per effect record of the row (also for
    // kind -1). A row outside 0 .. 35 changes nothing.
    void applyBuiltInSkill(int32_t row);

    // Runs one upkeep change on the target at once and records it.
    void runUpkeep(BtlUpkeepKind kind, BtlChara* source, BtlChara* target, int32_t amount, int32_t extra = 0);
    const std::vector<BtlUpkeep>& getUpkeeps() const { return m_upkeeps; }

    const int32_t* getSummary() const { return m_summary; }
    const std::vector<BtlEffectEntry>& getEffectEntries() const { return m_effects; }

private:
    GameModeBattle* m_battle;
    std::vector<BtlSkillUse> m_skillUses;
    std::vector<DealtHit> m_dealtHits;
    std::vector<BtlUpkeep> m_upkeeps;
    int32_t m_summary[3] = {};
    std::vector<BtlEffectEntry> m_effects;
};
