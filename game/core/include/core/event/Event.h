// One story event while it runs: an executor that owns the event's script, knows which event it
// is and which event queue runs it (the queue's host, which the event manager implements), hands
// its commands out one by one, and itself runs the commands that concern the event as a whole:
// page control, labels and jumps, waits and opening game modes. It also claims and carries out
// the commands that change saved game state, sound, time and weather (EventStateCommands.cpp);
// each finishes at once, except the wait on a system save. Four of them name state the game holds nowhere yet (the save-point mode's state words,
// the scene's two switch bytes, a value of the field stage's environment block) and finish
// without effect. Every other command goes on to the executors of the game modes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/gamemode/GameModeCreateData.h"
#include "event/EventData.h"
#include "event/EventExec.h"
#include "event/EventStartRecord.h"

class EventModeHost;
class EventQueueHost;
class GameModeManager;
class SaveDataManager;

// The calendar-menu request of command 0x75000055: the hour and minute are taken as an offset
// from 0:00 (a negative minute borrows an hour, a negative hour adds a day); its first value is 1
// when both are 0.
GAMEMODE_CREATE_DATA makeClockCalendarRequest(int32_t hour, int32_t minute);

// Sub-page calls nested deeper than this are refused (a page calling itself would grow the
// page stack without end).
inline constexpr size_t kEventPageStackLimit = 64;

class Event : public EventExec {
public:
    // Without a queue the event takes the one the installed lookup answers (the first event
    // manager registered in the program), or none.
    explicit Event(EventQueueHost* queue);
    Event(const EventStartRecord& key, EventQueueHost* queue);
    ~Event() override;

    // Installed by the event manager as the first one is made: where an event made without a
    // queue finds one.
    using QueueLookup = EventQueueHost* (*)();
    static void setFirstQueueLookup(QueueLookup lookup);

    // An empty hook creators call right after construction.
    virtual void onCreated() {}

    bool isMyCommand(const EventCmdArgList& cmd) override;
    bool execCommand(const EventCmdArgList& cmd) override;
    bool updateCommand(float dt, const EventCmdArgList& cmd) override;
    // Only 0x76000010 while the event is blocked: the code of its own current command.
    bool execQuery(const EventCmdArgList& cmd, EventQueryResult& result) override;

    // Reads the event script at "ROOT:Event/" + path; true in every case.
    bool load(const char* path);
    void selectPage(int32_t page) { m_data.selectPage(page); }
    // Appends words up to their ECT_END to a page (events built in code).
    void setPageSequence(int32_t page, std::span<const uint32_t> words) {
        m_data.setPageWords(page, words, kEventWordsToEnd);
    }
    bool nextCommand(EventCmdArgList& out, bool advance);
    bool isFinished() const { return !m_data.hasPage(); }
    void clearPages() { m_data.clearPages(); }
    void update(float dt) { m_data.update(dt); }

    int32_t getEventIndex() const { return m_key.eventIndex; }
    int32_t getConditionNo() const { return m_key.conditionNo; }
    int32_t getProcessNo() const { return m_key.processNo; }
    const EventStartRecord& getKey() const { return m_key; }
    EventQueueHost* getQueueHost() const { return m_queue; }
    EventData& getData() { return m_data; }
    bool isUnmarked() const { return m_unmarked; }
    bool isPostProcessStarted() const { return m_postProcessStarted; }
    // The pages the event has handed commands out of, each once, in the order it first did.
    const std::vector<int32_t>& getPagesEntered() const { return m_pagesEntered; }
    // The frame its first command was handed out in; -1 before.
    int32_t getStartFrame() const { return m_startFrame; }
    void setStartFrame(int32_t frame) { m_startFrame = frame; }

private:
    GameModeManager* modeManager() const;
    // The modes as the event hands them its commands and requests (null without a queue).
    EventModeHost* modeHost() const;
    // Offers a command built here to the modes (queued, never started at once).
    bool send(const EventCmdArgList& cmd);
    // A wait on the modes: over once the claiming mode reports it done. A wait no one claims
    // would hold the event for good; it ends with a diagnostic instead.
    bool waitOver(const EventCmdArgList& cmd);
    bool claimedByQuery(const EventCmdArgList& cmd);
    void endPage();
    void jump(int32_t label);
    void request(int32_t layer, int32_t kind, const GAMEMODE_CREATE_DATA& data);
    bool modeOpen(int32_t type, int32_t layer) const;
    bool isFinishedNow(float dt, const EventCmdArgList& cmd);
    // The commands that change the game's state; false for any other code.
    bool execStateCommand(const EventCmdArgList& cmd);
    // Plays a sound effect and keeps it in the ring of the last ten plays.
    void playRingEffect(const EventCmdArgList& cmd);
    // Stops the most recent play of the id still in the ring.
    void stopRingEffect(int32_t id);
    void startSystemSave();
    // Over when no save runs, or when the running one has ended (it is then freed).
    bool isSystemSaveOver();

    EventStartRecord m_key;
    bool m_unmarked = false;
    bool m_postProcessStarted = false;
    EventData m_data;
    EventQueueHost* m_queue;
    std::vector<int32_t> m_pagesEntered;
    int32_t m_startFrame = -1;
    SaveDataManager* m_saveJob = nullptr;
};
