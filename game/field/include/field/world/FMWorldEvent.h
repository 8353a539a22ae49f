// The field world's event-command executor, first in the world's chain of executors: map changes,
// dungeon entry and exit, NPC and enemy resets, map visibility and animation, lights, fog, field
// colour and the feeling gauge, and the position queries scripts ask about field characters.
// Every command it takes starts and finishes in the same frame; the waits on the field colour and
// the feeling gauge are answered by the world itself.
#pragma once

#include <cstdint>

#include "event/EventExec.h"

class FMWorldEventHost;

class FMWorldEvent : public EventExec {
public:
    explicit FMWorldEvent(FMWorldEventHost* host) : m_host(host) {}

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool isMyWaitCommand(const EventCmdArgList&) override { return false; }
    bool isMyQueryCommand(const EventCmdArgList& cmd) override;
    bool execImmediate(const EventCmdArgList&) override { return false; }
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override;

    // The return map a dungeon entry stores when its return map word is -1.
    static constexpr int32_t kDefaultReturnMap = 61;

    // Set when an event deleted every field character: a talk with one of them cannot go on.
    bool isCharactersDeleted() const { return m_charactersDeleted; }
    void clearCharactersDeleted() { m_charactersDeleted = false; }
    // How many commands this executor has run since it was made.
    int32_t getCommandsTaken() const { return m_commandsTaken; }

private:
    FMWorldEventHost* m_host;
    int32_t m_commandsTaken = 0;
    bool m_charactersDeleted = false;
};

// (0, 0, 1) turned about the x axis by angleX and then about the y axis by angleY (degrees),
// normalised: the direction of a parallel light set by an event.
Vector3 fieldEventLightDirection(float angleXDegrees, float angleYDegrees);
