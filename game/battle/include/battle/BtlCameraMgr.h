// The battle camera manager: camera shots of the skills; stepped once per update pass.
#pragma once

#include <cstdint>

class GameModeBattle;

class BtlCameraMgr {
public:
    explicit BtlCameraMgr(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlCameraMgr() = default;
    BtlCameraMgr(const BtlCameraMgr&) = delete;
    BtlCameraMgr& operator=(const BtlCameraMgr&) = delete;

    virtual void update(float) {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
