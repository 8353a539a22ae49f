// The battle damage manager as far as actions go: the hits the skill actions register (recorded
// in order), the action summary values and the effect entries a built-in skill row adds to an
// action. Dealing the damage grows on it.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/BattleFieldEffects.h"

class GameModeBattle;

// One registered hit: who uses which skill on whom, and how many hits its effect file deals.
struct BtlHitRecord {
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

    void registerHit(const BtlHitRecord& record) { m_hits.push_back(record); }
    const std::vector<BtlHitRecord>& getHits() const { return m_hits; }
    // The hit count of the last registered hit (its effect file was read meanwhile).
    void setLastHitCount(int32_t count) {
        if (!m_hits.empty())
            m_hits.back().hitCount = count;
    }
    GameModeBattle* getBattle() const { return m_battle; }

    // Value every effect entry of a built-in skill carries.
    static constexpr int32_t kBuiltInEffectValue = kFieldEffectValue;

    // Sets the summary to 2, 2, 0 and appends one entry per effect record of the row (also for
    // kind -1). A row outside 0 .. 35 changes nothing.
    void applyBuiltInSkill(int32_t row);

    const int32_t* getSummary() const { return m_summary; }
    const std::vector<BtlEffectEntry>& getEffectEntries() const { return m_effects; }

private:
    GameModeBattle* m_battle;
    std::vector<BtlHitRecord> m_hits;
    int32_t m_summary[3] = {};
    std::vector<BtlEffectEntry> m_effects;
};
