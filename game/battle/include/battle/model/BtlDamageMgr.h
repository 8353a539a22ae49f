// The battle's damage manager: turns an action into changes on its targets. At set-up it reads the
// action's effects into its effect list, works out the targets and the hit-check selector; the hit
// check decides per target whether the action lands; every hit of the action's hit sequence then
// runs the effect list against the targets (working ranges and rates, rolls, the effect switch)
// and, after the last hit of a group, settles drain, death and revival. Damage objects change the
// characters; the numbers, messages, chain hits and action names it shows go up as battle events.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/model/BtlConstants.h"
#include "battle/model/chara/BtlDamageRequests.h"

class BtlChara;
class BtlHitRecord;
class BattleContext;

// One effect of the current action, built from a skill's or a field action's effect record.
struct BtlEffectEntry {
    // 0 .. 406; -1 an empty slot.
    int32_t effectId = -1;
    // 0 .. 7 (physical, magic, auto, bless, slash, strike, spear, shoot).
    int32_t attribute = 0;
    int32_t firstRange[2] = {0, 0};
    int32_t secondRange[2] = {0, 0};
    // Level, HP, MP, ATK, DEF, SPD, LUC weights of the weighted attack.
    int32_t weights[7] = {};
    int32_t builderValue = 0;
    int32_t missFlag = 0;
    // First minimum, maximum, second minimum, maximum after the modifiers.
    int32_t workRange[4] = {};
    float rate = 1.0f;
    int32_t builderValue2 = 0;
    // -1, or the only side (0 party, 1 monster) the entry reaches.
    int32_t sideFilter = -1;
    int32_t growthRate = 0;
    int32_t growthBonus = 0;
};

struct BtlTargetInfo {
    int32_t first = 0;
    // Expands the chosen target into the target list.
    int32_t scope = 0;
    // 0 the first entry's miss flag, 1 the second's, 2 the larger.
    int32_t hitCheck = 0;
};

// Request kinds (the hit record's source kind).
enum BtlRequestKind : int32_t {
    BTL_REQUEST_SKILL = 0,
    BTL_REQUEST_ITEM = 1,
    BTL_REQUEST_SUPPORT = 2,
    BTL_REQUEST_FIELD_ACTION = 3,
};

class BtlDamageMgr {
public:
    explicit BtlDamageMgr(BattleContext* context = nullptr) : m_context(context) {}
    virtual ~BtlDamageMgr();
    BtlDamageMgr(const BtlDamageMgr&) = delete;
    BtlDamageMgr& operator=(const BtlDamageMgr&) = delete;

    BattleContext* getContext() const { return m_context; }

    // ---- an action ----
    // Fills the effect list, the target information and the target list for the request.
    void setupAction(BtlHitRecord& request);
    // 0 when the action lands on the target, 1 when it misses; the caller stores it in the
    // target's counter 1.
    int32_t checkHit(BtlChara* attacker, BtlChara* target, BtlHitRecord& request);
    // One hit of the request's hit sequence on the targets its target mode picks.
    virtual void executeHit(BtlHitRecord& request);
    // The handler a hit record takes to hand its hits to the manager (none without a manager).
    // What the characters ask of this manager; without one only a revival is carried out (it
    // heals without a message or a number).
    static BtlDamageRequests requestsTo(BtlDamageMgr* mgr);
    static std::function<void(BtlHitRecord&)> hitHandlerOf(BtlDamageMgr* mgr) {
        if (mgr == nullptr)
            return {};
        return [mgr](BtlHitRecord& request) { mgr->executeHit(request); };
    }
    void clearLists();

    const std::vector<BtlEffectEntry>& getEffectList() const { return m_effectList; }
    std::vector<BtlEffectEntry>& getEffectList() { return m_effectList; }
    const BtlTargetInfo& getTargetInfo() const { return m_targetInfo; }
    const std::vector<BtlChara*>& getTargetList() const { return m_targetList; }
    std::vector<BtlChara*>& getTargetList() { return m_targetList; }

    // ---- target counter ----
    void nextTarget() { ++m_targetsDone; }
    void resetTargetCount() { m_targetsDone = 0; }
    bool isLastTarget() const { return m_targetsDone == int32_t(m_targetList.size()); }

    // ---- output ----
    void showMessage(int32_t id, BtlChara* chara, int32_t value);

    // Working ranges and rates of every entry for one target (hitRate: the hit's share).
    void applyModifiers(BtlChara* attacker, BtlChara* target, BtlHitRecord& request, float hitRate);
    // The two rolls of an entry from its working ranges (the growth shift is stored back).
    void rollEntry(BtlEffectEntry& entry, int32_t& first, int32_t& second) const;
    // The entry's rate with its attribute factor, the link rate and the boss-part factor; the
    // attribute factor is also given back.
    float effectiveRate(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request, const BtlEffectEntry& entry,
                        float& attributeFactorOut);
    float attributeFactor(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request,
                          const BtlEffectEntry& entry);

    // The roll of a damage-family power by its effect id.
    int32_t adjustPower(BtlChara* attacker, BtlChara* target, int32_t id, int32_t power, int32_t second, float rate,
                        int32_t flat);

    // ---- battle services the damage code reads ----
    int32_t getBtlValue(int32_t n) const;
    void setBtlValue(int32_t n, int32_t value);
    int32_t addBtlValue(int32_t n, int32_t value);
    bool isBossActive() const;
    bool isLastHitOfGroup(const BtlHitRecord& request) const;

private:
    // What one pass over a target's entries records for the end of the target.
    struct TargetPass {
        bool dealt = false;
        bool cutUsed = false;
        int32_t drainPercent = 0;
    };
    // The action's name on the message line at the end of a hit group: a field action's (unless
    // the field action manager suppresses it) or the command of an acting monster.
    void showActionName(const BtlChara* attacker, const BtlHitRecord& request);
    void applyToTarget(BtlChara* attacker, BtlChara* target, BtlHitRecord& request);
    void applyEffects(BtlChara* attacker, BtlChara* target, BtlHitRecord& request);
    void finishTarget(BtlChara* attacker, BtlChara* target, BtlHitRecord& request, const TargetPass& pass,
                      int32_t hpBefore, float attributeProduct);
    int32_t playHitSound(BtlChara* attacker, const BtlHitRecord& request) const;
    void applyEffect(BtlEffectEntry& entry, BtlChara* attacker, BtlChara* target, BtlHitRecord& request, int32_t k1,
                     int32_t k2, float rate, int32_t flat, int32_t hitSound, TargetPass& pass);
    void applyDamageFamily(BtlEffectEntry& entry, BtlChara* attacker, BtlChara* target, BtlHitRecord& request,
                           int32_t k1, int32_t k2, float rate, int32_t flat, int32_t hitSound, TargetPass& pass);
    float damageCutPercent(const BtlHitRecord& request, BtlChara* target, TargetPass& pass);
    void drainAfterDamage(BtlChara* attacker, const BtlHitRecord& request, int32_t id, int32_t amount,
                          int32_t second);
    void buff(BtlChara* attacker, BtlChara* target, int32_t id, int32_t value, int32_t turns, int32_t extra);
    float etherGauge() const;
    void changeEther(float delta);
    int32_t countLiveTimelineEntries(int32_t side) const;
    static void notifyStruck(BtlChara* chara);

    int32_t attackerBonus(BtlChara* attacker, BtlChara* target) const;
    int32_t defenderReduction(BtlChara* attacker, BtlChara* target) const;
    int32_t powerBonus(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request) const;
    int32_t skillBonusPercent(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request) const;
    // One modifier entry's bonus to the percent column, or (flat) to the flat one.
    int32_t entryBonus(BtlChara* attacker, BtlChara* target, int32_t id, const BtlEffectEntry& modifier,
                       const BtlHitRecord& request, bool flat);
    float computeEntryRate(BtlChara* attacker, BtlChara* target, const BtlHitRecord& request, int32_t id,
                           int32_t attackPercent, int32_t powerPercent) const;
    float bossPartFactor(BtlChara* target) const;
    // The party plan's chain: its damage scale, its step (the link level) and the actions it held
    // when the current skill was prepared (the overdrive count).
    float linkDamageRate() const;
    int32_t linkLevel() const;
    int32_t overdriveCount() const;
    // The timeline's remaining-time value; negative when there is none.
    int32_t timelineTimeLeft() const;

    BattleContext* m_context;
    std::vector<BtlEffectEntry> m_effectList;
    BtlTargetInfo m_targetInfo;
    std::vector<BtlChara*> m_targetList;
    int32_t m_targetsDone = 0;
};
