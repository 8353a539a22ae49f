// The analyser a skill action hands the event manager while its effect file is read: it counts the
// file's hit-dealing marker commands, which become the hit count of the action's hit sequence.
#pragma once

#include <cstdint>

#include "event/EventAnalyzer.h"

class Chara;
class BattleContext;

class BtlEventAnalyzer final : public EventAnalyzer {
public:
    static constexpr uint32_t kSetMarker = 0x73000001u;

    explicit BtlEventAnalyzer(BattleContext* battle) : m_battle(battle) {}

    // Markers of kind 0 (a hit of the user) and 4 (a hit of a created weapon) count.
    void analyzeCommand(const EventCmdArgList& cmd) override;
    // The model of the character a reference below 10002 names (10000 the actor, 10001 the
    // target), else null.
    Chara* getCharaModel(int32_t number) const override;
    int32_t getCount() const { return m_count; }

private:
    int32_t m_count = 0;
    BattleContext* m_battle;
};
