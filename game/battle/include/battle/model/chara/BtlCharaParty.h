// A party member in battle: built from the member's save record, whose parameters it takes at
// the start (each at most 999, a fallen member entering with 1 HP) and writes its HP and MP back
// to at the end. Its skill queries forward to the record and the skill data; under status 27 it
// chooses its own actions.
#pragma once

#include "battle/model/chara/BtlChara.h"
#include "data/items/RandomRange.h"

class PartyMember;

class BtlCharaParty : public BtlChara {
public:
    // Save-record parameters the battle parameters 3 .. 19 come from (maximum HP and MP, attack,
    // defence, speed, luck and the further values).
    static constexpr int32_t kRecordMaxHp = 59;
    // Skill indexes 18 .. 43 are the member's command slots, never skills of the battle menus.
    static constexpr int32_t kFirstCommandIndex = 18;
    static constexpr int32_t kLastCommandIndex = 43;
    // The endure chance never rolls above this without a guaranteed survival.
    static constexpr int32_t kEndureLimit = 75;

    // memberNo: the member's save slot 0 .. 2.
    BtlCharaParty(BattleContext* battle, int32_t memberNo);

    int32_t getSide() const override { return BTL_SIDE_PARTY; }
    void initParams() override {}
    void storeParams() override;
    void decideAction() override;
    bool canUseSkill(int32_t index, int32_t category) override;
    bool hasSkillEffect(int32_t effectId) const override;
    int32_t getSkillEffectTotal(int32_t effectId, int32_t column) const override;
    int32_t getSkillCount() const override;
    int32_t getSkillId(int32_t index) const override;
    void getSkillEffects(int32_t index, std::vector<SkillEffect>& list) const override;
    void getSkillEffectRecords(int32_t index, std::vector<RandomRange>& list) const override;
    int32_t getSkillCategory(int32_t index) const override;
    int32_t getSkillHitCheck(int32_t index) const override;
    int32_t getSkillTag(int32_t index) const override;
    bool isSkillAvailable(int32_t index) const override;
    int32_t getSkillCost(int32_t index) const override;
    int32_t getSkillWait(int32_t index) const override;
    bool isSkillTargetless(int32_t index) const override;
    int32_t countUsableSkills(int32_t category) const override;
    int32_t findSkillIndex(int32_t skillId) const override;
    int32_t getExtraActionRate() const override;
    bool tryEndure() override;
    bool advanceTime(float units) override;
    BtlSupportChara* findSupport(int32_t supportId) const override;
    int32_t countActiveSupports() const override;
    int32_t countInactiveSupports() const override;
    void damageSupports(int32_t amount, bool direct) override;
    void healSupports(int32_t amount) override;
    void updateSupports(float units) override;
    void onTurnStartSupports() override;
    void payCost(int32_t index) override;
    void refundCost(int32_t index) override;
    int32_t getSkillEffectTotalAll(int32_t effectId, int32_t column) const override;
    void collectSkillEffectEntries(std::vector<SkillEffect>& list, int32_t effectId) const override;
    void collectResistances(std::vector<int32_t>& list) const override;
    void collectAttackAttributes(std::vector<int32_t>& list) const override;
    bool skillHasEffect(int32_t index, int32_t effectId) const override;
    int32_t sumSkillEffectValue(int32_t effectId, int32_t column) const override;
    int32_t getSkillEffectValue(int32_t index, int32_t effectId, int32_t column) const override;
    int32_t countSkillAttachments(int32_t index) const override;
    int32_t getHitBonus(bool ignoreSkill, int32_t index) const override;
    void initReactions() override;
    void onDefeated(bool instant) override;
    void onRevived() override;
    bool setupModel() override;

    // Takes the member's parameters into the battle (construction).
    void loadParams();
    // The battle skill list: the member's skills, each replaced by its battle form when a growth
    // effect 397 of the skill asks for it.
    void buildSkillList();
    // The member's equipped support members take part in boss battles.
    void createSupports();
    // Puts the model on the stage's formation point of its party position (the outer two further
    // back), facing the monsters; the origin without a stage.
    void placeOnFormation();
    // A random usable skill index the turn plan can afford; 0 when there is none.
    int32_t chooseRandomSkill();
    int32_t getMemberNo() const { return m_memberNo; }
    PartyMember* getMember() const;

private:
    // The skill id before replacements: the forced skill (variable 30) or the record's skill.
    int32_t rawSkillId(int32_t index) const;
    // The growth effect entries of this character and a skill id.
    std::vector<RandomRange> growthEffects(int32_t skillId) const;

    int32_t m_memberNo;
    std::vector<int32_t> m_skills;
};
