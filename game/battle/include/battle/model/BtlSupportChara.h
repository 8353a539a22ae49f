// One support member attached to a party battle character: its values come from the support-member
// tables by the owner's level. It carries a gauge (lowered by damage to its owner, raised by
// healing), a charge that grows with battle time until the member is ready for its support
// attack, and the turn counter that brings it back after it has left.
#pragma once

#include <cstdint>

class BtlChara;

class BtlSupportChara {
public:
    BtlSupportChara(BtlChara* owner, int32_t supportId);
    virtual ~BtlSupportChara() = default;
    BtlSupportChara(const BtlSupportChara&) = delete;
    BtlSupportChara& operator=(const BtlSupportChara&) = delete;

    // Reads the member's record and its level row for the owner's level.
    void initParams();

    // Gauge, charge and turn changes below act only while the member is active where stated.
    void addCharge(float amount);
    bool advance(float amount) {
        addCharge(amount);
        return true;
    }
    bool isCharged() const { return m_active && m_charge >= m_chargeLimit; }
    void resetCharge() { m_charge = 0.0f; }
    void damage(int32_t n);
    void heal(int32_t n);
    // Carries fractions over so the gauge refills smoothly by whole points.
    void regenerate(float amount);
    void updateActive() { m_active = m_gauge > 0; }
    void resetTurns() { m_turns = 0; }
    void revive();
    // 1 while active; otherwise counts one more turn away and answers the count.
    int32_t countTurn();
    bool isReadyToReturn() const { return !m_active && m_turns >= m_returnTurns; }
    bool willReturnNextTurn() const { return !m_active && m_turns + 1 >= m_returnTurns; }

    BtlChara* getOwner() const { return m_owner; }
    int32_t getSupportId() const { return m_supportId; }
    int32_t getCharaId() const { return m_charaId; }
    float getCharge() const { return m_charge; }
    float getChargeLimit() const { return m_chargeLimit; }
    int32_t getTurns() const { return m_turns; }
    int32_t getReturnTurns() const { return m_returnTurns; }
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    int32_t getLevel() const { return m_level; }
    int32_t getGauge() const { return m_gauge; }
    int32_t getGaugeMax() const { return m_gaugeMax; }
    int32_t getLevelValue() const { return m_levelValue; }
    // The battle macros the member plays when it leaves and when it comes back (-1 none).
    int32_t getEscapeMacro() const { return m_escapeMacro; }
    int32_t getReturnMacro() const { return m_returnMacro; }

private:
    BtlChara* m_owner;
    int32_t m_supportId;
    int32_t m_charaId = -1;
    float m_charge = 0.0f;
    float m_chargeLimit = 0.0f;
    float m_fraction = 0.0f;
    int32_t m_turns = 0;
    int32_t m_returnTurns = 0;
    bool m_active = true;
    int32_t m_level = 0;
    int32_t m_gauge = 0;
    int32_t m_gaugeMax = 0;
    int32_t m_levelValue = 0;
    int32_t m_escapeMacro = -1;
    int32_t m_returnMacro = -1;
};
