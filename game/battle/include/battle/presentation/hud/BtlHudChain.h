// The chain counter of the battle HUD (part 10): party hits on monsters counted into a chain, with
// the battle's best chain total and length kept in battle values 34 and 35.
#pragma once

#include <cstdint>

#include "battle/presentation/hud/BtlHud.h"

class BtlChara;
class BattleView;

class BtlHudChain final : public BtlHud {
public:
    static constexpr int32_t kBestDamageValue = 34;
    static constexpr int32_t kBestCountValue = 35;

    explicit BtlHudChain(BattleView* battle) : BtlHud(0), m_battle(battle) {}

    // Hides and drops the request.
    void close(BtlHudMgr*) override {
        hide(0.25f);
        setRequested(false);
    }
    // Counts a hit of a party member on a monster; other hits change nothing.
    void addHit(const BtlChara* attacker, const BtlChara* target, int32_t damage);
    // A new chain starts; the damage dealt to monsters is kept.
    void resetChain() {
        m_chainHits = 0;
        m_chainDamage = 0;
        m_lastAttacker = nullptr;
    }

    int32_t getChainHits() const { return m_chainHits; }
    int32_t getChainDamage() const { return m_chainDamage; }
    int32_t getMonsterDamage() const { return m_monsterDamage; }
    const BtlChara* getLastAttacker() const { return m_lastAttacker; }

private:
    BattleView* m_battle;
    int32_t m_chainHits = 0;
    int32_t m_chainDamage = 0;
    int32_t m_monsterDamage = 0;
    const BtlChara* m_lastAttacker = nullptr;
};
