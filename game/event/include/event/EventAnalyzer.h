// The slot through which the battle notes what an event's commands name before the event runs
// (effects to prepare, markers to count). The event manager owns the battle's analyser while a
// battle runs; the base notes nothing.
#pragma once

#include "event/EventCmdArgList.h"
#include "event/EventData.h"

class EventAnalyzer {
public:
    virtual ~EventAnalyzer() = default;
    virtual void analyzeCommand(const EventCmdArgList&) {}

    // Every page in increasing page number, cut into commands, each given to analyzeCommand.
    void analyzeEvent(EventData& data);
};
