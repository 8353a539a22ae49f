// The battle event command interpreter: every event command that reaches the battle passes
// through it. It takes none of them yet.
#pragma once

#include <cstdint>

#include "event/EventCmdArgList.h"
#include "event/EventQueryResult.h"

class GameModeBattle;

class BtlEventCmd {
public:
    explicit BtlEventCmd(GameModeBattle* battle) : m_battle(battle) {}
    virtual ~BtlEventCmd() = default;
    BtlEventCmd(const BtlEventCmd&) = delete;
    BtlEventCmd& operator=(const BtlEventCmd&) = delete;

    virtual bool dispatch(const EventCmdArgList&) { return false; }
    virtual bool dispatchTimed(float, const EventCmdArgList&) { return false; }
    virtual void update(float) {}
    virtual bool checkWait(const EventCmdArgList&, bool&) { return false; }
    virtual bool query(const EventCmdArgList&, EventQueryResult&) { return false; }
    // The base of the event-character slots that special ids 10005 .. 10064 name.
    int32_t getEventTableBase() const { return m_eventTableBase; }
    void setEventTableBase(int32_t base) { m_eventTableBase = base; }
    GameModeBattle* getBattle() const { return m_battle; }

private:
    GameModeBattle* m_battle;
    int32_t m_eventTableBase = 0;
};
