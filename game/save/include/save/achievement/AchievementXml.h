// The definitions of the in-game goals, one record each of "Saves/achievement/achievement.xml"
// (stored encoded; a plain file is read when no encoded one exists). A goal's id is its record's
// position. Tag attributes are converted to indices while loading (-1: none); the work condition
// names one of 55 condition kinds, each watching one event kind of the goal manager.
//
// Loaded once on the loading thread by the data-load table, read-only afterwards; no lock.
#pragma once

#include <cstdint>
#include <vector>

// One goal definition; -1 in a field means none.
struct AchievementRecord {
    int32_t m_nameStrId = -1;
    int32_t m_iconNo = -1;
    int32_t m_startEvent = -1;
    int32_t m_endEvent = -1;
    int32_t m_startAchievement = -1;
    int32_t m_endAchievement = -1;
    int32_t m_field = -1;
    int32_t m_fieldArea = -1;
    int32_t m_mission = -1;
    int32_t m_bonus = -1;
    int32_t m_workCond = -1;
    int32_t m_prm[5] = {0, 0, 0, 0, 0};
};
static_assert(sizeof(AchievementRecord) == 16 * sizeof(int32_t));

inline constexpr int32_t kAchievementCount = 1241;
inline constexpr int32_t kAchievementParamCount = 5;
inline constexpr int32_t kAchievementWorkCondCount = 55;
inline constexpr const char* kAchievementFile = "Saves/achievement/achievement.xml";

class AchievementXml {
public:
    class Impl;

    // The table, created on first use (User heap, object category); null when it cannot be made.
    static AchievementXml* getInstance();
    // Destroys the table; ids answer the empty definition again until it is loaded anew.
    static void release();

    virtual ~AchievementXml() = default;
    virtual void onLoadBegin() {}
    virtual void onLoadEnd() {}
    // Runs the load steps in order; false at the first that fails.
    virtual bool loadAll() = 0;
    // The record of goal id; the empty definition for an id without one.
    virtual const AchievementRecord& getRecord(int32_t id) const = 0;

    // Empties the records, reserves room for every goal and loads kAchievementFile.
    virtual bool loadDefinitions() = 0;
    // Reads one goal file ("ROOT:" + path) into the records. False, with the records unchanged,
    // when it cannot be read or parsed.
    virtual bool load(const char* path) = 0;
    // Converts a document's text (no terminator needed) into the records; false when it does not
    // parse. The loader's last step, open to tools and tests.
    virtual bool parse(const void* text, uint64_t length) = 0;
    virtual int32_t getRecordCount() const = 0;
};

// The definition that ids without a record answer: fields -1, parameters 0.
const AchievementRecord& getEmptyAchievementRecord();
// The event kind the work condition watches; -1 outside 0..54.
int32_t getWorkCondEventKind(int32_t workCond);
// The icon list of a goal's icon ("battle_target_icon" for monster kills, "item_icon" for item
// and gathering goals), null for any other goal.
const char* getAchievementIconList(int32_t id);
// The icon file of a goal: its icon number's file in that list of the layout file lists; null when
// the goal has no icon list or the list no such file.
const char* getAchievementIconPath(int32_t id);
