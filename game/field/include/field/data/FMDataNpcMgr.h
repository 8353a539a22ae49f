// Which NPCs stand on the current field map now. From the NPC tables it copies the map's messages
// and appearance entries, and from the day of the school week, the time zone, the weather, the
// executed events and the mission states it builds the active entries: mission NPCs first, at
// most one entry per marker, each person once. The field creates one NPC per active entry, the
// talk states fetch messages here, and after an event the standing NPCs are given their new
// entries or sent away.
//
// The active list holds positions (mission set or entry copy, and the index there), never
// pointers, so replacing the entry copy on a map change cannot leave it pointing at freed records.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "ambrix/core/AXSingleton.h"
#include "field/data/FMDataNpcTables.h"

class FMICharacter;

class FMDataNpcMgr : public ambrix::AXSingleton<FMDataNpcMgr> {
public:
    static constexpr int32_t kFieldMapCount = 368;
    // How far two markers' standing places may lie apart on each axis and count as one place.
    static constexpr float kSameStandTolerance = 0.01f;

    // What the decisions read. The defaults read the save data and the field's sky (preset =
    // time zone x 5 + weather). A map's own entries go by the preset the sky tables pick for now;
    // the mission entries by the calendar's time zone and the weather of the sky the field shows
    // (an event may have changed it), the picked preset's weather without a sky manager. Inputs
    // that name a sky but neither mission input use that sky for the mission entries too.
    struct Inputs {
        int32_t (*dayCycle)() = nullptr;                 // 0 .. 4
        int32_t (*skyId)() = nullptr;                    // 0 .. 19, -1 none
        int32_t (*missionTimeZone)() = nullptr;          // 0 .. 3, -1 none
        int32_t (*missionWeather)() = nullptr;           // 0 .. 4, -1 none
        bool (*isEventExecuted)(int32_t event) = nullptr;  // -1 never executed
        bool (*isMissionTaken)(int32_t mission) = nullptr;
    };
    static Inputs defaultInputs();

    // Which entry an active position names.
    struct ActiveEntry {
        bool mission = false;  // the mission set's entries, else the entry copy
        int32_t index = -1;
    };

    FMDataNpcMgr();
    explicit FMDataNpcMgr(const Inputs& inputs);
    ~FMDataNpcMgr() override;

    virtual void reset() { m_messages.clear(); }
    virtual void release() { m_messages.clear(); }

    // Copies the messages and entries of the map (empty for a map without NPCs); false for an id
    // outside 0..367, which clears only the message copy.
    bool setFieldMap(int32_t fieldMapId);
    int32_t getFieldMap() const { return m_fieldMapId; }

    // The mission set first, then the message copy; null for -1 and unknown ids.
    const FMDataNpcMessage* getMessage(int32_t messageId) const;
    // The mission set first, then the map's own table; null when neither has the id.
    const FMDataNpcMarker* getMarker(int32_t fieldMapId, int32_t markerId) const;
    const FMDataNpcPeople* getNpcData(int32_t fieldMapId, int32_t peopleId) const;
    // The map's choice record of the id; null outside 0..367 or when the map has none.
    const FMDataNpcChoice* getChoice(int32_t fieldMapId, int32_t choiceId) const;

    void updateActiveEntries();
    // The clock has moved to another day of the week or time zone since the active list was last
    // built for this map (false while none has been built since the map was set).
    bool isActiveListBehindClock() const;
    // Appends the mission entries standing on the map now to the active list; names gets the name
    // of every mission NPC active today at this time, on whatever map.
    void collectMissionEntries(int32_t fieldMapId, std::vector<int32_t>& names);
    // The map's own entries active now (no name test, the active list untouched); list untouched
    // for an id outside 0..367.
    void collectEntriesOfMap(std::vector<const FMDataNpcOutput*>& list, int32_t fieldMapId) const;
    bool hasMissionEntryOnMap(int32_t fieldMapId) const;
    // Whether anyone stands on the map now: one of its own entries or a mission entry (the school
    // map's person mark).
    bool hasPeopleOnMap(int32_t fieldMapId) const;
    // Gives standing NPCs their new active entries (by people id) and sends the others away; the
    // entries nobody took are left unbound, for the field to make NPCs of.
    void bindCharacters(int32_t fieldMapId, const std::vector<FMICharacter*>& characters);

    size_t getActiveCount() const { return m_active.size(); }
    const std::vector<ActiveEntry>& getActiveEntries() const { return m_active; }
    // The entry at an active position; null outside the list.
    FMDataNpcOutput* getActiveEntry(size_t position);
    const std::vector<FMDataNpcOutput>& getEntryCopy() const { return m_entries; }

    const FMDataNpcOutput* findEntryByChara(int32_t fieldMapId, int32_t charaId) const;
    bool isCallMenuClosed(const FMDataNpcOutput& entry) const;
    int32_t getCallMenuMessageId(const FMDataNpcOutput& entry) const;
    bool isSameStandPosition(const FMDataNpcOutput& a, const FMDataNpcOutput& b) const;
    // Bit (value mod 32) of mask taken as a signed number: bit 31 and value -1 never pass.
    static bool isMaskBitSet(int32_t mask, int32_t value);

    bool passesEventWindows(const FMDataNpcOutput& entry) const;
    bool isMissionWindowOpen(const FMDataNpcOutput& entry) const;

private:
    struct Moment {
        int32_t dayCycle;
        int32_t timeZone;
        int32_t weather;
    };
    // The moment of a map's own entries, and that of the mission entries.
    Moment now() const;
    Moment missionNow() const;
    bool isExecuted(int32_t event) const { return event != -1 && m_inputs.isEventExecuted(event); }
    bool isTaken(int32_t mission) const { return m_inputs.isMissionTaken(mission); }
    // The tests every entry of a map's own set passes, after the marker and name tests.
    bool passesMapTests(const FMDataNpcOutput& entry, const Moment& moment) const;
    bool passesMissionTests(const FMDataNpcOutput& entry, const Moment& moment) const;
    FMDataNpcTables* missionTables() const;
    // Marker of the map's own set or null, without inserting a set.
    const FMDataNpcMarker* findOwnMarker(int32_t fieldMapId, int32_t markerId) const;

    Inputs m_inputs;
    std::map<int32_t, FMDataNpcMessage> m_messages;
    std::vector<FMDataNpcOutput> m_entries;
    std::vector<ActiveEntry> m_active;
    int32_t m_fieldMapId = -1;
    // The day of the week and time zone the active list was built for; no list yet while unset.
    bool m_activeBuilt = false;
    Moment m_activeMoment{-1, -1, -1};
};
