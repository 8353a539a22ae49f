// The event list a game-mode manager owns: events queued by the story and scripts, the running
// one at the front. The manager asks it whether events run, takes the running event's commands
// from it, and is told when events start, end, are queued or removed. The event system grows the
// events' own executors and command files on this base; here an event is a number and a list of
// commands handed out in order, finished once all of them have been handed out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "core/EventCmdArgList.h"

class GameModeManager;

// The slot through which the battle notes what an event file's commands name while the file is
// read (hits to count). The manager owns the attached analyser; the base notes nothing.
class EventAnalyzer {
public:
    virtual ~EventAnalyzer() = default;
    virtual void analyzeCommand(const EventCmdArgList&) {}
};

// Reads the event script at a path under "ROOT:Event/" as its command words; false when it cannot.
using EventFileReader = bool (*)(const char* path, std::vector<uint32_t>& words);

// Code of the command that makes the manager's event step hand the frame back to the modes.
inline constexpr uint32_t kEventCmdYield = 0x7F000000;

// Where startLoadedEvent puts an event.
enum EventQueueMode : int32_t {
    EVENT_QUEUE_BACK = 0,
    EVENT_QUEUE_FRONT = 1,
    EVENT_QUEUE_BEHIND_RUNNING = 2,
};

class EventManager {
public:
    explicit EventManager(GameModeManager* manager) : m_manager(manager) {}
    virtual ~EventManager() = default;
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    virtual void initialize() {}
    // Queues an event (-1: an unnumbered one) and tells the manager.
    virtual void startEvent(int32_t number, std::vector<EventCmdArgList> commands);
    // Queues an event built in memory: EVENT_QUEUE_BACK as startEvent, EVENT_QUEUE_FRONT before
    // the running event (it becomes the running one), EVENT_QUEUE_BEHIND_RUNNING right behind it.
    virtual void startLoadedEvent(int32_t number, std::vector<EventCmdArgList> commands, int32_t queueMode);
    // Loads the event script "ROOT:Event/" + path through the installed reader, shows each command
    // to the attached analyser and queues the event as startLoadedEvent does; false (nothing
    // queued) when no reader is installed or the file cannot be read.
    bool startEventFile(int32_t number, const char* path, int32_t queueMode);
    static void setEventFileReader(EventFileReader reader);
    // Takes the analyser over (deleting the one attached before); null detaches and deletes.
    void setAnalyzer(EventAnalyzer* analyzer) { m_analyzer.reset(analyzer); }
    void clearAnalyzer() { m_analyzer.reset(); }
    EventAnalyzer* getAnalyzer() const { return m_analyzer.get(); }
    // The events queued, the running one included (what the battle's event wait compares).
    int32_t getRunningCount() const { return int32_t(m_events.size()); }
    virtual bool isEventRunning() const { return !m_events.empty(); }
    virtual bool isNumberedEventRunning() const { return !m_events.empty() && m_events.front().number != -1; }
    // 1 when no event runs. A finished running event is removed (the manager is told); the answer
    // is 0 when another event has become the running one. Otherwise 0 when the running event's
    // next command is the yield command, else 1.
    virtual int32_t advance(float dt);
    // Ends and removes the running event (the manager is told, as when it finishes); false when
    // no event runs.
    virtual bool finishFrontEvent();
    // The running event's next command; true when out holds one.
    virtual bool nextCommand(EventCmdArgList& out);
    // The running event's own executor; false when no event runs or it does not take the command.
    virtual bool execCommand(float dt, const EventCmdArgList& cmd) { return false; }
    virtual bool queryCommand(const EventCmdArgList& cmd, EventQueryResult& result) { return false; }
    virtual void stepRunningEvent(float dt) {}

    GameModeManager* getManager() const { return m_manager; }
    size_t getEventCount() const { return m_events.size(); }

private:
    struct Event {
        int32_t number = -1;
        std::vector<EventCmdArgList> commands;
        size_t position = 0;
    };

    GameModeManager* m_manager;
    std::deque<Event> m_events;
    std::unique_ptr<EventAnalyzer> m_analyzer;
};
