// The ether gauge of the battle as the timeline and the mode read it: the slow-motion flag that
// halves the battle's frame time and the wait scale of each side (1 while no ether effect runs).
#pragma once

#include <cstdint>

class GameModeBattle;

class BtlEtherMgr {
public:
    explicit BtlEtherMgr(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlEtherMgr() = default;
    BtlEtherMgr(const BtlEtherMgr&) = delete;
    BtlEtherMgr& operator=(const BtlEtherMgr&) = delete;

    static constexpr int32_t kKindCount = 4;
    // The events that unlock level j (0 .. 3) of kind i are kUnlockEventBase + 4 i + j.
    static constexpr int32_t kUnlockEventBase = 1114;
    static constexpr int32_t kSupportKind = 2;

    // At battle set-up: the unlocked level of each kind.
    virtual void init() { computeLevels(); }
    // Each kind's level is one more than its highest unlocked step; the support kind only counts
    // in a boss battle.
    void computeLevels();
    int32_t getLevel(int32_t kind) const { return kind >= 0 && kind < kKindCount ? m_levels[kind] : 0; }
    bool isKindActive(int32_t kind) const { return getLevel(kind) > 0; }

    // The party's shared gauge, 0 .. 100 (20 when the battle is built).
    static constexpr float kInitialGauge = 20.0f;
    static constexpr float kAdvantageGauge = 40.0f;
    float getGauge() const { return m_gauge; }
    void setGauge(float value);
    // A party advantage at battle start.
    void setGaugeForAdvantage() { setGauge(kAdvantageGauge); }
    // Rounded to the nearest hundredth, then clamped.
    void addGauge(float delta);
    bool isSlowMotion() const { return m_slowMotion; }
    void setSlowMotion(bool flag) { m_slowMotion = flag; }
    // The wait scale of the party (true) or the monster side.
    virtual float getTimeScale(bool partySide) const { return partySide ? m_partyScale : m_monsterScale; }
    void setTimeScale(bool partySide, float scale) { (partySide ? m_partyScale : m_monsterScale) = scale; }
    virtual void onWaitTick(class BtlChara*, float) {}
    // The damage cut the ether gives the party (percent) and its counter, as the damage code
    // reads them.
    virtual float getDamageCut() const { return m_damageCut; }
    void setDamageCut(float percent) { m_damageCut = percent; }
    virtual bool isCounterReady() const { return false; }
    virtual void finishCut() {}
    bool getChainFlag() const { return m_chain; }
    void setChainFlag(bool flag) { m_chain = flag; }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    bool m_slowMotion = false;
    bool m_chain = false;
    float m_partyScale = 1.0f;
    float m_monsterScale = 1.0f;
    int32_t m_levels[kKindCount] = {};
    float m_gauge = kInitialGauge;
    float m_damageCut = 0.0f;
};
