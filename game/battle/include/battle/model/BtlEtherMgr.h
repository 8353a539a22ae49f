// The ether gauge: the party's shared resource of 0 to 100 points. Between turns the player holds
// one of four buttons to spend it on a kind (0 charge for a bonus against the next monster
// action, 1 recovery of the party's HP and MP, 2 support members charging and refilling faster,
// 3 acceleration of party waits and slowing of monster waits); the kinds unlock in four levels
// each through story events. The gauge also pays the overdrive command and fills while a guarding
// character waits and when hits land. Kinds 0 and 1 slow the whole battle to half speed.
#pragma once

#include <cstdint>

#include "battle/model/chara/BtlEtherFacts.h"

class BtlChara;
class BattleContext;

class BtlEtherMgr {
public:
    explicit BtlEtherMgr(BattleContext* context) : m_context(context) {}
    virtual ~BtlEtherMgr() = default;
    BtlEtherMgr(const BtlEtherMgr&) = delete;
    BtlEtherMgr& operator=(const BtlEtherMgr&) = delete;

    static constexpr int32_t kKindCount = 4;
    static constexpr int32_t kChargeKind = 0;
    static constexpr int32_t kRecoveryKind = 1;
    static constexpr int32_t kSupportKind = 2;
    static constexpr int32_t kAccelKind = 3;
    // The events that unlock level j (0 .. 3) of kind i are kUnlockEventBase + 4 i + j.
    static constexpr int32_t kUnlockEventBase = 1114;
    // The overdrive levels open with these events: one, two, then three.
    static constexpr int32_t kOverDriveEvent1 = 34;
    static constexpr int32_t kOverDriveEvent2 = 70;
    static constexpr int32_t kOverDriveEvent3 = 104;
    // The pad buttons held for kinds 0 .. 3.
    static constexpr int32_t kKindButtons[kKindCount] = {13, 12, 14, 15};
    static constexpr int32_t kHeroCharaId = 0;

    // ---- set-up ----
    // At battle set-up: the unlocked levels, the kinds' rates, whether any kind is open.
    virtual void init();
    // Each kind's level is one more than its highest unlocked step; the support kind only counts
    // in a boss battle.
    void computeLevels();
    void computeRates();
    void updateEnabled();
    bool isEnabled() const { return m_enabled; }
    int32_t getLevel(int32_t kind) const { return kind >= 0 && kind < kKindCount ? m_levels[kind] : 0; }
    void setLevel(int32_t kind, int32_t level) {
        if (kind >= 0 && kind < kKindCount)
            m_levels[kind] = level;
    }
    bool isKindActive(int32_t kind) const { return getLevel(kind) > 0; }
    int32_t getKind() const { return m_kind; }

    // ---- the gauge ----
    static constexpr float kInitialGauge = 20.0f;
    static constexpr float kAdvantageGauge = 40.0f;
    float getGauge() const { return m_gauge; }
    void setGauge(float value);
    // A party advantage at battle start.
    void setGaugeForAdvantage() { setGauge(kAdvantageGauge); }
    // Rounded to the nearest hundredth, then clamped.
    void addGauge(float delta);

    // ---- selection and effects (the turn wait) ----
    // Follows the held button: a kind starts (with its post effect, hero effect, camera scene,
    // sound and voice) when the wanted kind changes; the previous one ends. True.
    bool updateSelection(float dt);
    // The wanted kind (-1 none): when it differs from the running one, the new kind starts and
    // the previous one ends.
    void selectKind(int32_t kind);
    // The time-driven effect of the running kind. True.
    bool update(float dt);
    void endSelection();
    // The charge is evaluated when a monster's or a party member's turn begins.
    void onMonsterTurn();
    void onPartyTurn();

    // ---- overdrive ----
    float getOverDriveCost(int32_t n, const BtlChara* chara) const;
    int32_t getOverDriveLevels() const;
    bool isEtherUnlocked() const;
    bool canOverDrive(const BtlChara* chara) const;
    // Pays n levels when the gauge holds their cost; false (nothing paid) otherwise.
    bool payOverDrive(int32_t n, const BtlChara* chara);
    void refundOverDrive(int32_t n, const BtlChara* chara);

    // ---- queries ----
    // The wait scale of the party (true) or the monster side: the acceleration's scales while it
    // runs, else 1.
    virtual float getTimeScale(bool partySide) const;
    float getSupportSpeedScale() const { return m_supportActive ? m_supportSpeed : 1.0f; }
    float getChargeBonus() const { return m_chargeBonus; }
    bool isJustCharge() const { return m_levels[kChargeKind] > 3 && m_justState == 1; }
    void consumeJustCharge();
    // What the characters ask of this manager (empty for none).
    static BtlEtherFacts factsOf(BtlEtherMgr* ether);
    // The guard gain: a guarding party member's wait running down fills the gauge and its MP.
    virtual void onWaitTick(BtlChara* chara, float delta);

    bool isSlowMotion() const { return m_slowMotion; }
    void setSlowMotion(bool flag) { m_slowMotion = flag; }
    bool getChainFlag() const { return m_chainFlag; }
    void setChainFlag(bool flag) { m_chainFlag = flag; }
    float getCharge() const { return m_charge; }
    float getChargePercent() const { return m_chargePercent; }
    int32_t getJustState() const { return m_justState; }
    int32_t getLastKindWasRecovery() const { return m_lastKindWasRecovery; }
    void setLastKindWasRecovery(int32_t value) { m_lastKindWasRecovery = value; }
    float getPressMark() const { return m_pressMark; }
    float getChargeRate() const { return m_chargeRate; }
    float getHpRate() const { return m_hpRate; }
    float getMpRate() const { return m_mpRate; }
    float getSupportCharge() const { return m_supportCharge; }
    // The wait of the timeline's next entry when the charge button was pressed (-1 none).
    void setPressMark(float wait) { m_pressMark = wait; }
    bool isSupportActive() const { return m_supportActive; }
    bool isAccelActive() const { return m_accelActive; }
    int32_t getEffectHandle() const { return m_effectHandle; }
    // The charge as the damage code reads it: the bonus cuts the damage of the monster action it
    // was evaluated for (percent), a just charge strikes back, and the cut ends with that action's
    // last hit, spending the charge.
    virtual float getDamageCut() const { return getChargeBonus(); }
    virtual bool isCounterReady() const { return isJustCharge(); }
    virtual void finishCut() { consumeJustCharge(); }
    BattleContext* getContext() const { return m_context; }

private:
    // The HUD's ether-kind buttons (part 16); null without a HUD.
    void startKindPostEffect();
    void startKindEffect();
    void stopKindEffect();
    void startKindCamera();
    void playKindSe();
    void playKindVoice();
    void endKind(int32_t kind);
    void runRecovery(float dt);
    void runSupport(float dt);

    BattleContext* m_context;
    int32_t m_kind = -1;
    float m_gauge = kInitialGauge;
    int32_t m_levels[kKindCount] = {};
    float m_chargeRate = 0.0f;
    float m_hpRate = 0.0f;
    float m_mpRate = 0.0f;
    float m_supportSpeed = 1.0f;
    float m_supportCharge = 0.0f;
    float m_partyScale = 1.0f;
    float m_monsterScale = 1.0f;
    float m_charge = 0.0f;
    float m_chargePercent = 0.0f;
    float m_chargeBonus = 0.0f;
    float m_hpAccum[3] = {};
    float m_mpAccum[3] = {};
    float m_pressMark = -1.0f;
    int32_t m_effectHandle = -1;
    bool m_supportActive = false;
    bool m_accelActive = false;
    bool m_enabled = false;
    bool m_chainFlag = false;
    bool m_slowMotion = false;
    int32_t m_justState = -1;
    int32_t m_lastKindWasRecovery = 0;
};
