// A monster in battle (or a part of a boss, which has no model of its own): its parameters,
// skills and reactions come from its enemy record's current form, with growth and difficulty
// applied; its thinking chooses its actions, and an action gauge filled on each turn makes it
// think from its advanced pattern while full.
#pragma once

#include "battle/model/BtlThink.h"
#include "battle/model/chara/BtlChara.h"

class BtlCharaMonster : public BtlChara {
public:
    BtlCharaMonster(BattleContext* battle, int32_t enemyIndex, bool part);
    ~BtlCharaMonster() override = default;

    int32_t getSide() const override { return BTL_SIDE_MONSTER; }
    int32_t getIndex() const override { return m_index + 13; }
    void initParams() override;
    void decideAction() override;
    bool isBoss() const override;
    bool hasSkillEffect(int32_t effectId) const override;
    int32_t getSkillEffectTotal(int32_t effectId, int32_t column) const override;
    int32_t getSkillId(int32_t index) const override;
    int32_t getSkillCategory(int32_t index) const override;
    int32_t getSkillHitCheck(int32_t index) const override;
    int32_t getSkillCount() const override;
    int32_t getSkillTag(int32_t index) const override;
    int32_t getSkillWait(int32_t index) const override;
    bool isSkillTargetless(int32_t index) const override;
    void collectResistances(std::vector<int32_t>& list) const override;
    int32_t findSkillIndex(int32_t skillId) const override;
    int32_t getRace() const override;
    void onDefeated(bool instant) override;
    bool changeForm(int32_t form) override;
    void chargeGauge() override;
    bool isGaugeFull() const override { return m_gauge >= m_gaugeMax; }
    int32_t getHitBonus(bool ignoreSkill, int32_t index) const override;
    bool rollDrop(int32_t index, std::vector<int32_t>& list) override;
    void giveDrop(int32_t index) override;
    void initReactions() override;
    void addGauge(int32_t amount) override;
    int32_t getForm() const override { return m_form; }
    bool setupModel() override;
    bool isAtHpFloor() const override;
    void adjustHp(int32_t& hp) override;
    void getSkillEffects(int32_t index, std::vector<SkillEffect>& list) const override;
    void getSkillEffectRecords(int32_t index, std::vector<RandomRange>& list) const override;
    // The entries of that effect over the current form's skills, in skill order.
    void collectSkillEffectEntries(std::vector<SkillEffect>& list, int32_t effectId) const override;
    void setMonsterFlag(bool value) override { m_monsterFlag = value; }
    bool getMonsterFlag() const override { return m_monsterFlag; }

    // The form of the battle's chain stage (boss battles), else form 0.
    void applyChainStage();
    // The battle set-up's forced HP and MP (values below 0 are not forced).
    void applyHpMpOverride(int32_t hp, int32_t mp);
    // The skill slot a movement of the current form uses; -1 for none (running away, defence).
    int32_t getMovementSkillIndex(int32_t movement) const;

    int32_t getEnemyIndex() const { return m_index; }
    bool isPart() const { return m_part; }
    BtlThink& getThink() { return m_think; }
    int32_t getGauge() const { return m_gauge; }
    int32_t getGaugeRate() const { return m_gaugeRate; }
    int32_t getGaugeMax() const { return m_gaugeMax; }
    bool isHpOverridden() const { return m_hpOverridden; }

private:
    // The skill data entry of a skill slot of the current form (-1 outside).
    int32_t skillIdOf(int32_t index) const;
    // The highest HP floor the character's floor rules give (0 when none applies).
    int32_t hpFloor() const;

    bool m_part;
    int32_t m_form = 0;
    BtlThink m_think;
    int32_t m_gauge = 0;
    int32_t m_gaugeRate = 0;
    int32_t m_gaugeMax = 100;
    bool m_hpOverridden = false;
    bool m_monsterFlag = true;
};
