// The event queue a game-mode manager owns: the front event is the running one. It starts events
// by event index, by file path or from an event built in code, prepares each new event's
// commands, drives the running event every frame together with the game-mode manager, opens and
// closes the event game modes of layer 2, ends events and starts the event that follows one, and
// tells the game modes when events start and end. It owns the variable character index table and,
// while a battle runs, the battle's event analyser. Its events reach it as their queue host (EventQueueHost.h).
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "core/event/Event.h"
#include "core/event/EventQueueHost.h"

class EventAnalyzer;
class EventModeHost;
class GameModeManager;
class VariIndexTable;

// Where a new event goes in the queue.
enum EventQueueMode : int32_t {
    EVENT_QUEUE_BACK = 0,
    // In front of the running event: it becomes the running one.
    EVENT_QUEUE_FRONT = 1,
    // Before the last queued event (at the back when none is queued).
    EVENT_QUEUE_BEFORE_LAST = 2,
};

// The trigger kind the end of an event asks the event check with.
inline constexpr int32_t kEventTriggerFollowUp = 11;
// Follow-up events that may start within one frame; a longer chain goes on in the next frame.
inline constexpr int32_t kEventFollowUpsPerFrame = 8;

class EventManager : public EventQueueHost {
public:
    // The event check as the manager asks it: true, with the event's record, when an event of the
    // trigger kind starts for the operand.
    using EventCheck = bool (*)(int32_t triggerKind, int32_t operand, EventStartRecord& out);

    // The game-mode manager it belongs to (handed to the event modes it makes) and the modes as
    // it tells and asks them (that manager, as the host it implements); either may be null.
    EventManager(GameModeManager* modeManager, EventModeHost* modes);
    virtual ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // The first manager registered in the program; null when none exists. The events made without
    // a queue take it (the manager installs the lookup as it is made).
    static EventManager* getFirst();
    // Installed by the event check (none: no event follows another).
    static void setEventCheck(EventCheck check);

    // Starting events (mode: EventQueueMode). By index the pre-process list (998) runs first.
    bool startEventByIndex(const EventStartRecord& record, int32_t mode);
    bool startEventByIndex(int32_t eventIndex, int32_t mode) {
        return startEventByIndex(EventStartRecord{eventIndex, 0, 1, 0}, mode);
    }
    bool startEventByIndex(int32_t eventIndex, int32_t conditionNo, int32_t mode) {
        return startEventByIndex(EventStartRecord{eventIndex, conditionNo, 1, 0}, mode);
    }
    // The script at "ROOT:Event/" + path, page 0 only.
    bool startEventFile(int32_t eventIndex, const char* path, int32_t mode);
    // Takes an event built and given its pages by the caller (null: false).
    bool startLoadedEvent(Event* event, int32_t mode);
    // The named event part "parts/<name>.ebd", in front of the running event.
    bool startEventByNumber(int32_t part) override;
    void enqueueEvent(Event* event, int32_t mode);

    Event* getRunningEvent() const { return m_events.empty() ? nullptr : m_events.front(); }
    bool isEventRunning() const { return !m_events.empty(); }
    bool isNumberedEventRunning() const { return getRunningEventIndex() != -1; }
    int32_t getRunningEventIndex() const;
    int32_t getEventCount() const { return int32_t(m_events.size()); }
    // The events queued, the running one included: what the battle's event wait compares.
    int32_t getRunningCount() const { return getEventCount(); }
    GameModeManager* getModeManager() const override { return m_modeManager; }
    EventModeHost* getModeHost() const override { return m_modes; }

    // Per frame, driven by the game-mode manager.
    bool fetchCommand(EventCmdArgList& out);
    bool pushToRunning(float dt, const EventCmdArgList& cmd);
    void processRunningQueue(float dt);
    bool queryRunning(const EventCmdArgList& cmd, EventQueryResult& result);
    // True when the frame's event work is done: no event queued, or the running one waits. False
    // when another event took over or a page end is next, so the loop goes on in this frame.
    bool update(float dt);
    // The game-mode manager calls this before the frame's event loop.
    void beginFrame() { m_followUpsThisFrame = 0; }
    // Removes and destroys the running event; when the queue is then empty, starts the follow-up
    // event or tells the modes that events have ended.
    void endEvent();

    // Finds or builds a mode of the type on layer 2 at once.
    void openEventGameMode(int32_t type) override;
    // Destroys every mode of layer 2 (types 0 to 52).
    void closeEventGameModes();

    void setAnalyzer(EventAnalyzer* analyzer);
    void clearAnalyzer() { setAnalyzer(nullptr); }
    EventAnalyzer* getAnalyzer() const { return m_analyzer.get(); }
    VariIndexTable* getIndexTable() const { return m_indexTable.get(); }

    // Resolves the variable character ids of the script before it runs: page 0 in order, each
    // sub-page call of page 0 followed once into pages 1, 2, 3 ... in the order of the calls.
    void prepareEvent(Event& event);

    int32_t getSkipAllowed() const { return m_skipAllowed; }
    void setSkipAllowed(int32_t value) override { m_skipAllowed = value; }
    bool isSkipping() const { return m_skipping; }
    void setSkipping(bool flag) { m_skipping = flag; }

    // ---- the event skip ----
    // Ends the first event started by event index early: the kept commands of the rest of its
    // main page run at once in a replacement event started at the front. True when a replacement
    // started or a skip is already in progress.
    bool skipEvent();
    // The command is kept when an event is skipped (the keep table, and the end word).
    static bool isKeptOnSkip(uint32_t code);
    // The replacement built from the kept commands of page 0 of the event from its cursor on
    // (not queued; the caller owns it), or null when nothing is left to keep.
    Event* splitKeptCommands(EventSequenceData& page0, Event& found);
    void clearRunningEventPages();

    // ---- the variable character index table ----
    void resetVariableIndex();
    void setVariableCharacter(int32_t variableId, int32_t character);
    void setVariableValue(int32_t variableId, const Vector3& value);
    // The first unassigned slot gets the character; false when all are assigned.
    bool assignVariableCharacter(int32_t character);
    void setSpecial10000(int32_t character);
    void setSpecial10001(int32_t character);
    void setSpecial10002(int32_t character);
    // The slot's character for an assigned slot id, otherwise the id itself.
    int32_t getVariableCharacter(int32_t id) const;
    Vector3 getVariableValue(int32_t id) const;
    static bool isCharacterId(int32_t n);
    static int32_t variableIdOfSlot(int32_t slot);

private:
    // The tests' window into the private state (tests/support/core): the index table.
    friend struct CoreProbe;
    void prepareAndAnalyze(Event& event);

    GameModeManager* m_modeManager;
    EventModeHost* m_modes;
    std::list<Event*> m_events;
    std::unique_ptr<EventAnalyzer> m_analyzer;
    std::unique_ptr<VariIndexTable> m_indexTable;
    int32_t m_skipAllowed = 1;
    bool m_skipping = false;
    bool m_ownsMessageLog = false;
    int32_t m_followUpsThisFrame = 0;
};
