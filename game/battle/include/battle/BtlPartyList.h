// The party's turn plan; set up at battle start and reset for a restart.
#pragma once

#include <cstdint>

class GameModeBattle;

class BtlPartyList {
public:
    explicit BtlPartyList(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlPartyList() = default;
    BtlPartyList(const BtlPartyList&) = delete;
    BtlPartyList& operator=(const BtlPartyList&) = delete;

    virtual void setup() {}
    virtual void reset() {}
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
};
