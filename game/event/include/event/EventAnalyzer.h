// The slot through which the battle notes what an event's commands name before the event runs
// (effects to prepare, markers to count). The event manager owns the battle's analyser while a
// battle runs; the base notes nothing.
#pragma once

#include <cstdint>

#include "event/EventCmdArgList.h"
#include "event/EventData.h"

class Chara;

class EventAnalyzer {
public:
    virtual ~EventAnalyzer() = default;
    virtual void analyzeCommand(const EventCmdArgList&) {}
    // The model an event's character reference names; the base knows none.
    virtual Chara* getCharaModel(int32_t) const { return nullptr; }

    // Every page in increasing page number, cut into commands, each given to analyzeCommand.
    void analyzeEvent(EventData& data);
};
