// The places of the school map: name and description texts, the parent place, the events that
// open, close and end the place, and the parts of the day in which it is closed. Read from
// "Saves/SchoolMap/SchoolMap.xml" (encoded).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int32_t kSchoolMapPlaceCount = 29;  // SCHOOL_MAP_ values
inline constexpr int32_t kSchoolMapTimeZoneCount = 6;

struct SchoolMapEntry {
    int32_t index = 0;  // position in the file
    int32_t name_id = 0;
    int32_t comment_id = 0;
    int32_t parent = -1;    // SCHOOL_MAP_ value
    int32_t ev_begin = -1;  // EVENT_ values
    int32_t ev_end = -1;
    int32_t ev_ex = -1;
    // Set: the place is closed in that part of the day.
    std::array<uint8_t, kSchoolMapTimeZoneCount> time_zone{};
};

class SchoolMapData {
public:
    static inline constexpr const char* kPath = "Saves/SchoolMap/SchoolMap.xml";
    // Places with a fixed role in the school map menu.
    static constexpr int32_t kChangingRoom = 26;
    static constexpr int32_t kGatedPlace = 3;        // hidden until its begin event has run
    static constexpr int32_t kNoActivityPlace = 28;  // never shows the person or event marks

    // What the place queries need of the game above this table; each may be left null (an event
    // then counts as never run, the time zone as none, and no place has a destination or marks).
    struct Services {
        int32_t (*eventExecCount)(int32_t event) = nullptr;
        int32_t (*timeZone)() = nullptr;
        // The field-map number of the place's kind-3 link entry; false when it has none.
        bool (*linkedFieldMap)(int32_t index, int32_t* fieldMap) = nullptr;
        // An NPC of the field map passes its date, event-window and condition checks.
        bool (*mapHasPeople)(int32_t fieldMap) = nullptr;
        // An event starts on the way to the place: asked with its link's destination, or the empty
        // destination (map 0 at the origin) when it has no link.
        bool (*placeHasLinkEvent)(int32_t index) = nullptr;
        // An NPC's talk event waits on the field map.
        bool (*mapHasNpcEvent)(int32_t fieldMap) = nullptr;
    };
    static void setServices(const Services& services);

    static SchoolMapData* getInstance();
    static void releaseInstance();

    bool loadAll() { return load(); }
    // Replaces the list; false (list as it was) when the file cannot be read or parsed.
    bool load();

    // Null outside the list.
    const SchoolMapEntry* getEntry(int32_t index) const;
    const std::vector<SchoolMapEntry>& getEntries() const { return m_entries; }
    // Replaces the list as it stands (fixtures); indexes are renumbered by position.
    void setEntries(std::vector<SchoolMapEntry> entries);

    // ---- the place queries of the school map menu ----
    // Indexes of the places whose parent is the given one, in record order.
    std::vector<int32_t> getChildren(int32_t parent) const;
    // The text of the place's comment; null for an index outside the list.
    const char* getCommentText(int32_t index) const;
    // The field-map number the place leads to; -1 with notFound set when it leads nowhere.
    int32_t getLinkedFieldMap(int32_t index, bool* notFound) const;
    // Open: inside the list, its begin event has run (or it has none) and its end event has not
    // (or it has none), its exclusion event has not run, and it is not closed in the current part
    // of the day (a part outside 0..5 closes nothing).
    bool isOpen(int32_t index) const;
    // Some place of the list is open.
    bool isAnyPlaceOpen() const;
    // The event mark: false for a place without a link, else the installed event question.
    bool hasEventFlag(int32_t index) const;
    // The NPC mark: false for a place without a link, else whether people stand on its map now.
    bool hasPersonFlag(int32_t index) const;

private:
    std::vector<SchoolMapEntry> m_entries;
};
