// A monster's choice of action: a weighted draw over the rows of its think patterns (the normal
// one, or the advanced one while its gauge is full), each row with a condition, a weight and a
// use limit. The monster turns the drawn movement into a skill action and hands the row's target
// condition to the command selection.
#pragma once

#include <cstdint>
#include <vector>

#include "data/battle/EnemyXml.h"

class BtlCharaMonster;
class BattleContext;

// Condition kinds of a think row.
enum BtlThinkCondition : int32_t {
    BTL_THINK_NOTHING = 0,
    BTL_THINK_PAST_TURN = 1,
    BTL_THINK_REST_HP = 2,
    BTL_THINK_SET = 3,
    BTL_THINK_IS_ALIVE = 4,
    BTL_THINK_EXEC_TURN = 5,
};

class BtlThink {
public:
    BtlThink(int32_t monsterId, int32_t form) : m_monsterId(monsterId), m_form(form) {}
    virtual ~BtlThink() = default;
    BtlThink(const BtlThink&) = delete;
    BtlThink& operator=(const BtlThink&) = delete;

    void bind(BtlCharaMonster* monster, BattleContext* battle) {
        m_monster = monster;
        m_context = battle;
    }
    // Loads the form's two patterns; a pattern without a table leaves its list as it was. The
    // use counts restart.
    void loadPatterns(int32_t monsterId, int32_t form);
    // Draws a row of the advanced or normal list. When no row can be drawn the movement and the
    // target condition are 0 (and the fall-back is logged).
    void selectMovement(bool advanced, int32_t& outMovement, int32_t& outTargetCondition);
    bool checkCondition(const EnemyThinkEntry& entry) const;

    const std::vector<const EnemyThinkEntry*>& getEntries(bool advanced) const {
        return advanced ? m_advancedEntries : m_normalEntries;
    }
    const std::vector<int32_t>& getUses(bool advanced) const { return advanced ? m_advancedUses : m_normalUses; }
    int32_t getForm() const { return m_form; }

private:
    BtlCharaMonster* m_monster = nullptr;
    BattleContext* m_context = nullptr;
    int32_t m_monsterId;
    int32_t m_form;
    std::vector<const EnemyThinkEntry*> m_normalEntries;
    std::vector<const EnemyThinkEntry*> m_advancedEntries;
    std::vector<int32_t> m_normalUses;
    std::vector<int32_t> m_advancedUses;
};
