// The support-member help prompt of the battle; stepped once per update pass.
#pragma once

#include <cstdint>

class GameModeBattle;

class BtlHelpMgr {
public:
    explicit BtlHelpMgr(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlHelpMgr() = default;
    BtlHelpMgr(const BtlHelpMgr&) = delete;
    BtlHelpMgr& operator=(const BtlHelpMgr&) = delete;

    virtual void update(float) {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
