// The live commentary of the battle; started at battle set-up.
#pragma once

#include <cstdint>

class GameModeBattle;

class BtlLiveMgr {
public:
    explicit BtlLiveMgr(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlLiveMgr() = default;
    BtlLiveMgr(const BtlLiveMgr&) = delete;
    BtlLiveMgr& operator=(const BtlLiveMgr&) = delete;

    virtual void setupForBattle() {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
